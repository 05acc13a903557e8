// The fields dialog layout: the tab order over the rows and buttons, what OK and cancel do with
// and without an OK handler, and the captions and widths of the two looks.
#include "kit/FieldsDialog.h"
#include "kit/ModalBase.h"
#include "shell/Application.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Two fields made in the reverse of their row order.
struct Dialog : TfrmModalBase {
    // second is created before first, so the creation order alone would give the wrong tab order;
    // the test shows the layout follows the rows instead.
    explicit Dialog(FieldsLook look, std::function<void()> onOk = {})
    {
        second = new QLineEdit(this);
        first = new QLineEdit(this);
        buttons = LayOutFieldsDialog(this, {.name = QStringLiteral("frmTest"),
                                            .title = QStringLiteral("测试"),
                                            .rows = {{QStringLiteral("第一"), first}, {QStringLiteral("第二"), second}},
                                            .okName = QStringLiteral("btnYes"),
                                            .okCaption = QStringLiteral("保存"),
                                            .onOk = std::move(onOk),
                                            .look = look,
                                            .fixedSize = QSize(300, 160)});
    }
    QLineEdit* first = nullptr;
    QLineEdit* second = nullptr;
    FieldsDialogButtons buttons;
};

} // namespace

Q_DECLARE_METATYPE(FieldsLook)

class TestFieldsDialog : public QObject {
    Q_OBJECT
private slots:
    void tabOrderFollowsTheRows_data();
    void tabOrderFollowsTheRows();
    void okAndCancel();
    void looks();
};

void TestFieldsDialog::tabOrderFollowsTheRows_data()
{
    QTest::addColumn<FieldsLook>("look");
    QTest::newRow("compact") << FieldsLook::Compact;
    QTest::newRow("form") << FieldsLook::Form;
}

void TestFieldsDialog::tabOrderFollowsTheRows()
{
    QFETCH(FieldsLook, look);
    Dialog d(look);
    QCOMPARE(d.objectName(), QStringLiteral("frmTest"));
    QCOMPARE(d.windowTitle(), QStringLiteral("测试"));
    QCOMPARE(d.buttons.ok->objectName(), QStringLiteral("btnYes"));
    QCOMPARE(d.buttons.ok->text(), QStringLiteral("保存"));
    QCOMPARE(d.buttons.cancel->objectName(), QStringLiteral("btnCancel"));
    QCOMPARE(d.buttons.cancel->text(), QStringLiteral("取消"));
    // Tab goes through the rows in their order and then to OK and cancel.
    QCOMPARE(d.first->nextInFocusChain(), static_cast<QWidget*>(d.second));
    QCOMPARE(d.second->nextInFocusChain(), static_cast<QWidget*>(d.buttons.ok));
    QCOMPARE(d.buttons.ok->nextInFocusChain(), static_cast<QWidget*>(d.buttons.cancel));
}

void TestFieldsDialog::okAndCancel()
{
    // Without a handler OK accepts.
    Dialog plain(FieldsLook::Compact);
    plain.show();
    // With no handler, OK accepts and hides the dialog.
    plain.buttons.ok->click();
    QCOMPARE(plain.result(), int(QDialog::Accepted));
    QVERIFY(!plain.isVisible());

    // With one, the handler decides; cancel rejects.
    int asked = 0;
    Dialog checked(FieldsLook::Form, [&] { ++asked; });
    checked.show();
    checked.buttons.ok->click();
    QCOMPARE(asked, 1);
    // With a handler, OK only calls it and the dialog stays open; the handler is left to close it.
    QVERIFY(checked.isVisible());
    checked.buttons.cancel->click();
    QCOMPARE(checked.result(), int(QDialog::Rejected));
    // Cancel rejects without calling the handler.
    QCOMPARE(asked, 1);
}

void TestFieldsDialog::looks()
{
    Dialog compact(FieldsLook::Compact);
    // The compact look takes the fixed size given in the layout spec.
    QCOMPARE(compact.size(), QSize(300, 160));
    QStringList captions;
    for (const QLabel* l : compact.findChildren<QLabel*>())
        captions << l->text();
    // The captions are plain labels, in row order.
    QCOMPARE(captions, (QStringList{"第一", "第二"}));

    Dialog form(FieldsLook::Form);
    QVERIFY(form.minimumSize() != form.maximumSize());   // a form dialog keeps its natural size
    // The form look puts its rows in a QFormLayout with each field at least 200 wide, and its size
    // is not fixed.
    QCOMPARE(form.first->minimumWidth(), 200);
    auto* rows = form.findChild<QFormLayout*>();
    QVERIFY(rows);
    QCOMPARE(rows->labelForField(form.second)->property("text").toString(), QStringLiteral("第二"));
}

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    app.setUp();
    TestFieldsDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fieldsdialog.moc"
