// The compiled form of a formula: the same value as the evaluation with handlers, for every kind
// of text, with names read from slots that change from row to row.
#include "platform/ExParser.h"

#include <QtTest>

namespace {

// Slots of one row: a = 2, b = 3, e empty, bad an error, big 1e308.
std::vector<ExValue> row(double a, double b)
{
    return {ExValue::number(a), ExValue::number(b), ExValue::empty(), ExValue::error(QStringLiteral("坏值")),
            ExValue::number(1e308)};
}

const QStringList kSlotNames = {"a", "b", "e", "bad", "big"};

// k and z are fixed values, miss a fixed error; any other name is unknown.
ExBinding bind(const QString& name)
{
    if (kSlotNames.contains(name))
        return ExBinding::slot(int(kSlotNames.indexOf(name)));
    if (name == QLatin1String("k"))
        return ExBinding::fixed(ExValue::number(7));
    if (name == QLatin1String("z"))
        return ExBinding::fixed(ExValue::empty());
    if (name == QLatin1String("miss"))
        return ExBinding::fixed(ExValue::error(QStringLiteral("缺项")));
    return ExBinding::unknown();
}

int g_sumCalls = 0;

// Sum adds its arguments and counts its calls; Nothing gives empty; IsEmpty tells an empty argument.
ExFunction bindFunction(const ExCall& call)
{
    if (call.name.compare(QLatin1String("sum"), Qt::CaseInsensitive) == 0) {
        return [](std::span<const ExArgument> args) {
            ++g_sumCalls;
            double total = 0;
            for (const ExArgument& a : args)
                total += a.number;
            return ExValue::number(total);
        };
    }
    if (call.name == QLatin1String("Nothing"))
        return [](std::span<const ExArgument>) { return ExValue::empty(); };
    if (call.name == QLatin1String("IsEmpty") && call.argCount == 1)
        return [](std::span<const ExArgument> args) { return ExValue::number(args[0].empty ? 1 : 0); };
    return {};
}

// The same names and functions as handlers, for the value the compiled form must equal.
ExValue withHandlers(const ExParser& p, const std::vector<ExValue>& values)
{
    return p.evaluate(
        [&](int i) -> std::optional<ExValue> {
            const QString& name = p.names()[i];
            if (kSlotNames.contains(name))
                return values[size_t(kSlotNames.indexOf(name))];
            if (name == QLatin1String("k"))
                return ExValue::number(7);
            if (name == QLatin1String("z"))
                return ExValue::empty();
            if (name == QLatin1String("miss"))
                return ExValue::error(QStringLiteral("缺项"));
            return std::nullopt;
        },
        [&](const QString& name, const std::vector<ExValue>& args) -> std::optional<ExValue> {
            const ExFunction f = bindFunction({name, int(args.size()), 0});
            if (!f)
                return std::nullopt;
            std::vector<ExArgument> plain;
            for (const ExValue& v : args)
                plain.push_back({v.number(), v.isEmpty()});
            return f(plain);
        });
}

// a+(a+(…(b)…)): every a waits on the stack for the rest.
QString rightNested(int depth)
{
    QString text = QStringLiteral("b");
    for (int i = 0; i < depth; ++i)
        text = QStringLiteral("a+(") + text + QLatin1Char(')');
    return text;
}

} // namespace

class TestExProgram : public QObject {
    Q_OBJECT
private slots:
    void sameValueAsWithHandlers_data();
    void sameValueAsWithHandlers();
    void eachRowReadsItsOwnValues();
    void functionsAreBoundOncePerCall();
    void textsThatDoNotParse();
    void tooFewValuesIsAFault();
};

void TestExProgram::sameValueAsWithHandlers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");   // the value, written out, as a check on the pair

    auto add = [](const char* tag, const QString& text, const char* expected) {
        QTest::newRow(tag) << text << QString::fromUtf8(expected);
    };
    add("operators and precedence", QStringLiteral("a+b*2-8/4"), "6");
    add("names as right operands", QStringLiteral("a*b-b/a+a"), "6.5");
    add("constant as right operand", QStringLiteral("a*1.5+k"), "10");
    add("negation", QStringLiteral("-a*-b"), "6");
    add("negative zero stays positive", QStringLiteral("-(a-a)"), "0");
    add("comparisons", QStringLiteral("(a<b)+(a>=b)*10+(3000*1.1=3300)*100+(a<>a)*1000"), "101");
    add("empty alone", QStringLiteral("e"), "empty");
    add("fixed empty alone", QStringLiteral("z"), "empty");
    add("empty under operators", QStringLiteral("e+1+z*b-e"), "1");
    add("empty as an argument", QStringLiteral("IsEmpty(e)+IsEmpty(Nothing())*10+IsEmpty(a)*100"), "11");
    add("empty function result alone", QStringLiteral("Nothing()"), "empty");
    add("function with many arguments", QStringLiteral("Sum(a,b,a,b,a,b,1)*2"), "32");
    add("function in a comparison", QStringLiteral("SUM(a,b)=5"), "1");
    add("division by a zero slot difference", QStringLiteral("a/(b-3)"), "除数为零");
    add("division by empty", QStringLiteral("a/e"), "除数为零");
    add("overflow", QStringLiteral("big*10"), "数值超出范围");
    add("overflow before a comparison", QStringLiteral("big*10>0"), "数值超出范围");
    add("slot error as right operand", QStringLiteral("a+bad"), "坏值");
    add("leftmost error wins", QStringLiteral("bad+1/0"), "坏值");
    add("leftmost error wins 2", QStringLiteral("1/0+bad"), "除数为零");
    add("fixed error", QStringLiteral("a+miss"), "缺项");
    add("unknown name", QStringLiteral("x+1"), "无法识别的名称 x");
    add("unknown function", QStringLiteral("Foo(a)"), "无法识别的函数 Foo");
    add("error in an argument of an unknown function", QStringLiteral("Foo(bad)"), "坏值");
    add("error in an argument", QStringLiteral("Sum(a,1/0,bad)"), "除数为零");
    add("deeper than the inline stack", rightNested(60), "123");
    add("long chain", QStringLiteral("a") + QStringLiteral("+b").repeated(300), "902");
}

void TestExProgram::sameValueAsWithHandlers()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    const ExParser parser(text);
    QVERIFY2(parser.ok(), qPrintable(parser.error().message));
    const ExProgram program(parser, bind, bindFunction);
    const std::vector<ExValue> values = row(2, 3);
    const ExValue got = program.evaluate(values);
    const ExValue want = withHandlers(parser, values);

    QCOMPARE(got.kind(), want.kind());
    QCOMPARE(got.errorText(), want.errorText());
    QCOMPARE(got.number(), want.number());
    QCOMPARE(std::signbit(got.number()), std::signbit(want.number()));
    const QString shown = got.isError() ? got.errorText() : got.isEmpty() ? QStringLiteral("empty")
                                                                          : QString::number(got.number());
    QCOMPARE(shown, expected);
}

void TestExProgram::eachRowReadsItsOwnValues()
{
    const ExProgram program(ExParser(QStringLiteral("a*1.1+b-a")), bind, bindFunction);   // the parser is gone
    QCOMPARE(program.evaluate(row(3000, 5)).number(), 3000 * 1.1 + 5 - 3000);
    QCOMPARE(program.evaluate(row(10, 0)).number(), 10 * 1.1 + 0 - 10);
    std::vector<ExValue> failing = row(1, 1);
    failing[1] = ExValue::error(QStringLiteral("不是数值"));
    QCOMPARE(program.evaluate(failing).errorText(), QStringLiteral("不是数值"));
}

void TestExProgram::functionsAreBoundOncePerCall()
{
    const ExParser parser(QStringLiteral("Sum(a,b)+Sum(bad)+Sum(a)"));
    QStringList bound;
    const ExProgram program(parser, bind, [&](const ExCall& call) {
        bound << call.name + QString::number(call.argCount);
        return bindFunction(call);
    });
    QCOMPARE(bound, (QStringList{"Sum2", "Sum1", "Sum1"}));

    // A call whose argument fails is not made, nor is any call after it.
    g_sumCalls = 0;
    QCOMPARE(program.evaluate(row(2, 3)).errorText(), QStringLiteral("坏值"));
    QCOMPARE(g_sumCalls, 1);
}

void TestExProgram::textsThatDoNotParse()
{
    const ExParser broken(QStringLiteral("a+"));
    const ExProgram program(broken, bind, bindFunction);
    QCOMPARE(program.evaluate({}).errorText(), QStringLiteral("末尾缺少运算数"));
    QCOMPARE(ExProgram().evaluate({}).errorText(), QStringLiteral("表达式为空"));
}

void TestExProgram::tooFewValuesIsAFault()
{
    const ExProgram program(ExParser(QStringLiteral("bad")), bind, bindFunction);   // slot 3
    const std::vector<ExValue> three(3);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, program.evaluate(three));
}

QTEST_GUILESS_MAIN(TestExProgram)
#include "tst_exprogram.moc"
