// The "[code]name" lookup field: typed lookups resolving to none, one or several entries, the
// picker from the button and from Enter, and the keys that empty it.
#include "MessageRecorder.h"
#include "ModalDriver.h"

#include "kit/LookupField.h"
#include "kit/PickerBase.h"
#include "platform/ClientDataSet.h"
#include "platform/widgets/DBGrid.h"
#include "shell/Application.h"
#include "kit/ModalBase.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A small catalogue in memory: the field does not care where its rows come from.
ResultSet catalogue()
{
    // A01 is a prefix of A011 and 张三 is a prefix of 张三丰, so typed text can match one entry or
    // several.
    ResultSet rs;
    rs.columns = {QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("hlp"), QStringLiteral("price")};
    rs.types = {QMetaType::fromType<QString>(), QMetaType::fromType<QString>(), QMetaType::fromType<QString>(),
                QMetaType::fromType<double>()};
    const QList<QVariantList> rows = {
        {"A01", "张三", "ZS", 1.5},
        {"A011", "张三丰", "ZSF", 2.5},
        {"B02", "李四", "LS", 3.0},
    };
    for (const QVariantList& row : rows)
        rs.rows.push_back(row);
    return rs;
}

// Keeps each row in which code, name or hlp contains the text, ignoring case, and adds a row only
// once, at its first matching column. For example, "ls" finds only B02 through its hlp, "a01"
// finds A01 and A011, and "张三" finds A01 and A011.
ResultSet search(const QString& text)
{
    ResultSet all = catalogue();
    ResultSet found = all;
    found.rows.clear();
    for (const QVariantList& row : all.rows) {
        for (int c = 0; c < 3; ++c) {
            if (row[c].toString().contains(text, Qt::CaseInsensitive)) {
                found.rows.push_back(row);
                break;
            }
        }
    }
    return found;
}

// The picker loads the whole catalogue and searches its code, name and hlp columns.
PickerSetup pickerSetup()
{
    return {
        .title = QStringLiteral("选择"),
        .searchLabel = QStringLiteral("输入编码、名称或简码"),
        .listCaption = QStringLiteral("列表(F3)"),
        .columns = {{.field = QStringLiteral("code")}, {.field = QStringLiteral("name")}},
        .loadRows = [] { return catalogue(); },
        .searchFields = {QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("hlp")},
    };
}

// Without typed, search stays unset, and the pick-only test expects the field to be read-only
// then.
LookupSource source(bool typed)
{
    LookupSource s{
        .codeField = QStringLiteral("code"),
        .nameField = QStringLiteral("name"),
        .pick = [](QWidget* owner, const QString& text) {
            TfrmPickerBase picker(pickerSetup(), owner);
            return RunPicker(picker, text);
        },
        .notFoundMessage = QStringLiteral("没有这个编码"),
    };
    if (typed)
        s.search = search;
    return s;
}

// A dialog holding the field and a plain edit after it, shown and active so that focus moves.
struct Host {
    explicit Host(bool typed = true) : Host(source(typed)) {}
    explicit Host(const LookupSource& source)
    {
        // next is created after field, so focus moves from field to next. The tests read "moved
        // on" as focus landing on next.
        field = new LookupField(source, &dialog);
        field->setObjectName(QStringLiteral("edtPs"));
        next = new QLineEdit(&dialog);
        next->setObjectName(QStringLiteral("edtNext"));
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(field);
        layout->addWidget(next);
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        field->setFocus();
    }
    TfrmModalBase dialog;
    LookupField* field = nullptr;
    QLineEdit* next = nullptr;
};

// Answers the next picker: checks the text it was opened with, then chooses the row with the
// given code, or cancels when code is empty.
void answerPicker(const QString& expectedText, const QString& code)
{
    // OnNextModal answers the next modal dialog, so this must be called before the key or action
    // that opens the picker. The search edit "edt" must hold the text the picker was opened with.
    OnNextModal([=](QWidget* dialog) {
        auto* picker = qobject_cast<TfrmPickerBase*>(dialog);
        QVERIFY(picker);
        QCOMPARE(picker->findChild<QLineEdit*>(QStringLiteral("edt"))->text(), expectedText);
        if (code.isEmpty()) {
            picker->reject();
            return;
        }
        auto* grid = picker->findChild<DBGrid*>(QStringLiteral("grid"));
        // locate gives the grid index of the code; a code missing from the catalogue fails the
        // check.
        const int row = grid->dataSet()->locate(QStringLiteral("code"), code);
        QVERIFY(row >= 0);
        grid->setCurrentRow(row);
        picker->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    });
}

} // namespace

class TestLookupField : public QObject {
    Q_OBJECT
private slots:
    void init() { boxes_ = std::make_unique<MessageRecorder>(); }
    void cleanup() { boxes_.reset(); }

    void typedTextResolves_data();
    void typedTextResolves();
    void leavingTheFieldResolvesToo();
    void enterInTheEmptyFieldOpensThePicker();
    void enterInAnEmptyFieldWithoutPickerMovesOn_data();
    void enterInAnEmptyFieldWithoutPickerMovesOn();
    void buttonOpensThePickerWithTypedText();
    void clearingKeys();
    void pickOnlyFieldTakesNoTyping();
    void programSetValueIsSilentAndCarriesNoRow();

private:
    std::unique_ptr<MessageRecorder> boxes_;
};

void TestLookupField::typedTextResolves_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pickerChoice");   // "-": no picker expected; "": picker cancelled
    QTest::addColumn<QString>("code");           // held afterwards
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("movedOn");

    // "ls" finds one entry, B02 by its hlp, so it is taken without a picker.
    QTest::newRow("one by mnemonic, any case") << "ls" << "-" << "B02" << "[B02]李四" << "" << true;
    // search finds A01 and A011 here, and the test expects the entry whose whole code is the typed
    // text to win without a picker.
    QTest::newRow("whole code inside a longer one") << "a01" << "-" << "A01" << "[A01]张三" << "" << true;
    QTest::newRow("none empties with the message") << "ZZZ" << "-" << "" << "" << "没有这个编码" << false;
    QTest::newRow("several: picker choice") << "张三" << "A011" << "A011" << "[A011]张三丰" << "" << true;
    // Cancelling keeps the B02 value set before typing, with no change signal.
    QTest::newRow("several: cancel keeps previous") << "张三" << "" << "B02" << "[B02]李四" << "" << false;
}

void TestLookupField::typedTextResolves()
{
    QFETCH(QString, typed);
    QFETCH(QString, pickerChoice);
    QFETCH(QString, code);
    QFETCH(QString, shown);
    QFETCH(QString, message);
    QFETCH(bool, movedOn);

    Host host;
    // The value is set before the spy is made, so the spy counts only what the typing and the
    // Enter cause.
    host.field->setValue(QStringLiteral("B02"), QStringLiteral("李四"));
    QSignalSpy changed(host.field, &LookupField::changed);
    host.field->setText(typed);
    // The picker is answered only in the rows that expect one; in the others any picker would
    // block.
    if (pickerChoice != QLatin1String("-"))
        answerPicker(typed, pickerChoice);
    QTest::keyClick(host.field, Qt::Key_Return);

    QCOMPARE(host.field->code(), code);
    QCOMPARE(host.field->text(), shown);
    QCOMPARE(boxes_->count(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QCOMPARE(boxes_->last().text, message);
    // Focus on next means the field accepted its text and moved on; after no match or a cancelled
    // picker, focus stays in the field.
    QCOMPARE(host.dialog.focusWidget() == host.next, movedOn);
    // Cancelling a picker changed nothing; everything else did.
    QCOMPARE(changed.count(), pickerChoice.isEmpty() ? 0 : 1);
    // A looked-up entry brings its row along.
    if (!code.isEmpty() && !pickerChoice.isEmpty())
        QVERIFY(host.field->value(QStringLiteral("price")).isValid());
}

void TestLookupField::leavingTheFieldResolvesToo()
{
    Host host;
    // "zsf" finds only A011 by hlp, so Tab alone resolves it and brings along its row, price
    // included.
    host.field->setText(QStringLiteral("zsf"));
    QTest::keyClick(host.field, Qt::Key_Tab);
    QCOMPARE(host.field->code(), QStringLiteral("A011"));
    QCOMPARE(host.field->name(), QStringLiteral("张三丰"));
    QCOMPARE(host.field->value(QStringLiteral("price")).toDouble(), 2.5);
    QVERIFY(host.dialog.focusWidget() == host.next);

    // Passing through without typing looks nothing up again.
    host.field->setFocus();
    QTest::keyClick(host.field, Qt::Key_Tab);
    QCOMPARE(host.field->code(), QStringLiteral("A011"));
    QCOMPARE(boxes_->count(), 0);
}

void TestLookupField::enterInTheEmptyFieldOpensThePicker()
{
    Host host;
    QSignalSpy changed(host.field, &LookupField::changed);
    // Enter in an empty field opens the picker with no text; here it is cancelled.
    answerPicker(QString(), QString());
    QTest::keyClick(host.field, Qt::Key_Return);
    QVERIFY(host.field->isEmpty());
    QVERIFY(host.dialog.focusWidget() == host.field);   // cancelled: stays for another try

    // The keypad's Enter is Enter too.
    answerPicker(QString(), QStringLiteral("B02"));
    // The keypad's Enter arrives as Key_Enter with the keypad modifier.
    QTest::keyClick(host.field, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(host.field->text(), QStringLiteral("[B02]李四"));
    QCOMPARE(host.field->value(QStringLiteral("price")).toDouble(), 3.0);
    // Only the chosen entry counts as a change; the cancel before it gave none.
    QCOMPARE(changed.count(), 1);
    QVERIFY(host.dialog.focusWidget() == host.next);

    // Enter on a held value just moves on.
    host.field->setFocus();
    QTest::keyClick(host.field, Qt::Key_Return);
    QVERIFY(host.dialog.focusWidget() == host.next);
    QCOMPARE(changed.count(), 1);
}

void TestLookupField::enterInAnEmptyFieldWithoutPickerMovesOn_data()
{
    QTest::addColumn<bool>("freeText");
    QTest::newRow("typed text kept as typed") << true;
    QTest::newRow("looked-up code") << false;
}

// An order number typed as plain text, or a box with only a search: an empty box is passed by Enter
// like any other field, not held.
void TestLookupField::enterInAnEmptyFieldWithoutPickerMovesOn()
{
    QFETCH(bool, freeText);
    LookupSource noPicker = source(true);
    // An empty function leaves the field with no picker, and freeText decides whether text is kept
    // as typed or looked up.
    noPicker.pick = {};
    noPicker.freeText = freeText;
    Host host(noPicker);
    QTest::keyClick(host.field, Qt::Key_Return);
    QVERIFY(host.dialog.focusWidget() == host.next);
    QVERIFY(host.field->isEmpty());
}

void TestLookupField::buttonOpensThePickerWithTypedText()
{
    Host host;
    host.field->setValue(QStringLiteral("B02"), QStringLiteral("李四"));
    host.field->setText(QStringLiteral("zs"));
    answerPicker(QStringLiteral("zs"), QString());
    // Triggering the action opens the picker with the typed "zs"; cancelling brings the held B02
    // display back.
    host.field->pickAction()->trigger();
    QCOMPARE(host.field->text(), QStringLiteral("[B02]李四"));

    // The field now shows "[B02]李四", yet the picker is expected to open with empty text: the shown
    // value is not passed as search text.
    answerPicker(QString(), QStringLiteral("A01"));
    host.field->pickAction()->trigger();
    QCOMPARE(host.field->code(), QStringLiteral("A01"));
}

void TestLookupField::clearingKeys()
{
    // On a held value each of the two keys empties the field and emits changed once. Each key gets
    // its own dialog.
    for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete}) {
        Host host;
        host.field->setValue(QStringLiteral("A01"), QStringLiteral("张三"));
        QSignalSpy changed(host.field, &LookupField::changed);
        QTest::keyClick(host.field, key);
        QVERIFY(host.field->isEmpty());
        QCOMPARE(host.field->text(), QString());
        QCOMPARE(changed.count(), 1);
    }

    // While a search text is being typed, Backspace edits it.
    Host host;
    host.field->setValue(QStringLiteral("A01"), QStringLiteral("张三"));
    host.field->setText(QStringLiteral("ls"));
    // With typed text in place and the cursor at its end, Backspace deletes one character and the
    // held A01 is kept.
    host.field->setCursorPosition(2);
    QTest::keyClick(host.field, Qt::Key_Backspace);
    QCOMPARE(host.field->text(), QStringLiteral("l"));
    QCOMPARE(host.field->code(), QStringLiteral("A01"));

    // A field that must not be emptied by key.
    host.field->setValue(QStringLiteral("A01"), QStringLiteral("张三"));
    // An empty key list turns off emptying by key, so Delete leaves A01.
    host.field->setClearKeys({});
    QTest::keyClick(host.field, Qt::Key_Delete);
    QCOMPARE(host.field->code(), QStringLiteral("A01"));
}

void TestLookupField::pickOnlyFieldTakesNoTyping()
{
    Host host(false);
    QVERIFY(host.field->isReadOnly());
    // Typing into the read-only field adds nothing.
    QTest::keyClicks(host.field, QStringLiteral("ls"));
    QCOMPARE(host.field->text(), QString());

    answerPicker(QString(), QStringLiteral("B02"));
    // Enter in the empty pick-only field opens the picker with no text.
    QTest::keyClick(host.field, Qt::Key_Return);
    QCOMPARE(host.field->code(), QStringLiteral("B02"));

    // NameOnly shows the name without the "[code]" part.
    host.field->setDisplay(LookupDisplay::NameOnly);
    QCOMPARE(host.field->text(), QStringLiteral("李四"));
    // Clear keys can be any keys, Period included.
    host.field->setClearKeys({Qt::Key_Backspace, Qt::Key_Period});
    QTest::keyClick(host.field, Qt::Key_Period);
    QVERIFY(host.field->isEmpty());
}

// setValue and clear called by the program emit nothing. The row values are only the ones passed
// in, so a field that was never given, such as unit, reads as an invalid QVariant.
void TestLookupField::programSetValueIsSilentAndCarriesNoRow()
{
    Host host;
    QSignalSpy changed(host.field, &LookupField::changed);
    host.field->setValue(QStringLiteral("B02"), QStringLiteral("李四"));
    host.field->clear();
    host.field->setValue(QStringLiteral("B02"), QStringLiteral("李四"), {{QStringLiteral("price"), 3.0}});
    QCOMPARE(changed.count(), 0);
    QCOMPARE(host.field->text(), QStringLiteral("[B02]李四"));
    QCOMPARE(host.field->value(QStringLiteral("price")).toDouble(), 3.0);
    QVERIFY(!host.field->value(QStringLiteral("unit")).isValid());
}

// The application object is created and set up before the test object runs.
int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    app.setUp();
    TestLookupField test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lookupfield.moc"
