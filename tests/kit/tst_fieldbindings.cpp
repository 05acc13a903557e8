// Binding a record's fields to a dialog's edits: what each kind of edit shows and gives back, what
// a blank entry looks like, unreadable numbers, and tables that pair an edit with a field it
// cannot show.
#include "kit/DateField.h"
#include "kit/FieldBindings.h"
#include "kit/LookupField.h"
#include "platform/AppError.h"
#include "shell/Application.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

namespace {

// The defaulted == lets QCOMPARE compare whole records; Q_DECLARE_METATYPE below lets Sample be a
// column in the data tables.
struct Sample {
    QString code;
    double price = 0;
    int age = 0;
    QString born;
    QString sex;
    int state = 0;
    bool active = false;
    QString bmno;
    QString bmname;
    bool operator==(const Sample&) const = default;
};

// One edit of each kind, bound to Sample.
struct Edits {
    // Declared first so it is constructed before the edits that take it as parent, and it deletes
    // them when Edits goes away.
    QWidget owner;
    QLineEdit* code = new QLineEdit(&owner);
    QLineEdit* price = new QLineEdit(&owner);
    QLineEdit* age = new QLineEdit(&owner);
    DateField* born = new DateField(&owner);
    QComboBox* sex = new QComboBox(&owner);
    QComboBox* state = new QComboBox(&owner);
    QCheckBox* active = new QCheckBox(&owner);
    LookupField* bm = new LookupField(LookupSource{}, &owner);
    FieldBindings<Sample> fields;

    Edits()
    {
        // The sex box starts with an empty entry; each state entry carries its number as item
        // data.
        sex->addItems({QString(), QStringLiteral("男"), QStringLiteral("女")});
        state->addItem(QStringLiteral("在职"), 0);
        state->addItem(QStringLiteral("离职"), 1);
        // Each entry pairs a field name, an edit and a member; the lookup takes two members, the
        // code and then the name.
        fields = {{"code", code, &Sample::code},          {"price", price, &Sample::price},
                  {"age", age, &Sample::age},             {"born", born, &Sample::born},
                  {"sex", sex, &Sample::sex},             {"state", state, &Sample::state},
                  {"active", active, &Sample::active},    {"bmno", bm, &Sample::bmno, &Sample::bmname}};
    }

    Sample read() const
    {
        Sample s;
        fields.read(s);
        return s;
    }
};

Sample sample(const QString& code, double price, int age, const QString& born, const QString& sex, int state,
              bool active, const QString& bmno, const QString& bmname)
{
    return {code, price, age, born, sex, state, active, bmno, bmname};
}

} // namespace

Q_DECLARE_METATYPE(Sample)

class TestFieldBindings : public QObject {
    Q_OBJECT
private slots:
    void fillThenRead_data();
    void fillThenRead();
    void blankEntry();
    void unreadableNumbersThrow_data();
    void unreadableNumbersThrow();
    void editThatCannotShowItsFieldIsRefused();
};

void TestFieldBindings::fillThenRead_data()
{
    QTest::addColumn<Sample>("filled");
    QTest::addColumn<Sample>("read");
    const Sample full = sample("P01", 12.5, 31, "1990-02-28", "女", 1, true, "0101", "裁剪组");
    QTest::newRow("every kind comes back") << full << full;
    // A default Sample also survives the round trip, so empty edits read back as zero, false and
    // empty texts.
    QTest::newRow("nothing comes back as nothing") << Sample{} << Sample{};
    QTest::newRow("texts lose their blanks") << sample(" P01 ", 0, 0, "", "", 0, false, "", "")
                                             << sample("P01", 0, 0, "", "", 0, false, "", "");
    QTest::newRow("a sex in other words is kept") << sample("P01", 0, 0, "", "未知", 0, false, "", "")
                                                  << sample("P01", 0, 0, "", "未知", 0, false, "", "");
    // 7 matches no item data, so the first entry is shown and its 0 is read back.
    QTest::newRow("an unknown state shows the first entry") << sample("P01", 0, 0, "", "", 7, false, "", "")
                                                            << sample("P01", 0, 0, "", "", 0, false, "", "");
    // A name without a code gives an empty lookup, so both members read back empty.
    QTest::newRow("a name without a code is no entry") << sample("P01", 0, 0, "", "", 0, false, "", "裁剪组")
                                                       << sample("P01", 0, 0, "", "", 0, false, "", "");
    // There is no 30 February, so the date field stays empty.
    QTest::newRow("an unreadable date is no date") << sample("P01", 0, 0, "1990-02-30", "", 0, false, "", "")
                                                   << sample("P01", 0, 0, "", "", 0, false, "", "");
    // 0.00001 must survive showing and reading, so a price keeps at least five decimal places.
    QTest::newRow("fractions to the fifth place") << sample("P01", 0.00001, 0, "", "", 0, false, "", "")
                                                  << sample("P01", 0.00001, 0, "", "", 0, false, "", "");
}

void TestFieldBindings::fillThenRead()
{
    QFETCH(Sample, filled);
    QFETCH(Sample, read);
    Edits e;
    e.fields.fill(filled);
    QCOMPARE(e.read(), read);
}

void TestFieldBindings::blankEntry()
{
    Edits e;
    e.fields.fill(sample("P01", 12.5, 31, "1990-02-28", "女", 1, true, "0101", "裁剪组"));
    // Each bound edit can be blanked; the owner is bound to no field, so blank returns false for
    // it.
    for (QWidget* edit : e.fields.edits())
        QVERIFY(e.fields.blank(edit));
    // A price starts at 0, an age empty; the state is the first entry, the sex the empty one.
    QCOMPARE(e.price->text(), QStringLiteral("0"));
    QCOMPARE(e.age->text(), QString());
    QCOMPARE(e.sex->currentIndex(), 0);
    QCOMPARE(e.bm->text(), QString());
    QVERIFY(e.born->isEmpty());
    QCOMPARE(e.read(), Sample{});
    QVERIFY(!e.fields.blank(&e.owner));
}

void TestFieldBindings::unreadableNumbersThrow_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("text");
    // Two decimal points cannot be read as a price, and 3.5 is no whole number for the integer
    // age; either makes read throw.
    QTest::newRow("price") << "price" << "1.2.3";
    QTest::newRow("age with a fraction") << "age" << "3.5";
}

void TestFieldBindings::unreadableNumbersThrow()
{
    QFETCH(QString, edit);
    QFETCH(QString, text);
    Edits e;
    (edit == QLatin1String("price") ? e.price : e.age)->setText(text);
    QVERIFY_THROWS_EXCEPTION(AppError, e.read());
}

void TestFieldBindings::editThatCannotShowItsFieldIsRefused()
{
    Edits e;
    using Fields = FieldBindings<Sample>;
    // Each table is checked as it is built: a check box cannot show a number, and a line edit
    // cannot show a bool.
    QVERIFY_THROWS_EXCEPTION(AppError, (Fields{{"price", e.active, &Sample::price}}));
    QVERIFY_THROWS_EXCEPTION(AppError, (Fields{{"active", e.code, &Sample::active}}));
    // A lookup holds a code and a name; one without the other is a mistake in the table.
    QVERIFY_THROWS_EXCEPTION(AppError, (Fields{{"bmno", e.bm, &Sample::bmno}}));
    // A plain line edit given a second member is refused just like a lookup given only one.
    QVERIFY_THROWS_EXCEPTION(AppError, (Fields{{"code", e.code, &Sample::code, &Sample::bmname}}));
}

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    app.setUp();
    TestFieldBindings test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fieldbindings.moc"
