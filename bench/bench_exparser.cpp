// The formula evaluator on wage formulas: nanoseconds per evaluation of the same formulas on the
// same values, ours beside muparser (when the build found it). Each formula is parsed once and
// then evaluated many times, as a sheet calculation does row after row: ours compiled to slots
// (what the calculation uses) and with name and function handlers (the general form).
#include "platform/ExParser.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#ifdef TQSL_HAVE_MUPARSER
#include <muParser.h>
#endif

namespace {

// Slots 0 to 39 hold f01 to f40, slot 40 holds JJe and slot 41 holds SJe, as slotOf and
// sampleValues lay them out.
constexpr int kItems = 40;
// nsPerEvaluation divides by this value, so main clamps it to at least 1.
int g_evaluations = 1000000;   // per run; the first argument changes it
// With seven runs, the median is the fourth time after sorting (index 7/2 = 3).
constexpr int kRuns = 7;

// Our formula and the same in muparser's syntax (= is ==, <> is !=).
struct Formula {
    const char* label;
    const char* ours;
    const char* muparser;
};

// Builds "f01+f02+…+f20". The first term gets no plus: i=1 gives "f01" and i=2 gives "+f02". All
// twenty names fall in the f01–f40 range that slotOf accepts.
QString manyNames()
{
    QString text;
    for (int i = 1; i <= 20; ++i)
        text += QStringLiteral("%1f%2").arg(i == 1 ? QString() : QStringLiteral("+")).arg(i, 2, 10, QLatin1Char('0'));
    return text;
}

// Names: f01…f40, then JJe and SJe.
struct Values {
    std::vector<double> numbers;
    // Maps a name to an index into numbers: f01 gives 0, f40 gives 39, JJe gives 40 and SJe gives
    // 41. Any other name gives -1. Only three-character names that start with a lowercase f are
    // tried, so "f1", "f001", "F01" and "f00" all give -1.
    int slotOf(const QString& name) const
    {
        if (name == QLatin1String("JJe"))
            return kItems;
        if (name == QLatin1String("SJe"))
            return kItems + 1;
        if (name.size() == 3 && name.startsWith(QLatin1Char('f'))) {
            bool ok = false;
            const int n = name.mid(1).toInt(&ok);
            if (ok && n >= 1 && n <= kItems)
                return n - 1;
        }
        return -1;
    }
};

// Fills the 42 numbers in slotOf's order. For example, i=4 gives 1000 + 149 + 0.5 = 1149.5.
Values sampleValues()
{
    Values v;
    for (int i = 0; i < kItems; ++i)
        v.numbers.push_back(1000.0 + 37.25 * i + (i % 3) * 0.5);
    v.numbers.push_back(4321.75);   // JJe
    v.numbers.push_back(286.4);     // SJe
    return v;
}

// Max and Min as the wage sheet defines them: the first two arguments rounded half to even.
double roundHalfEven(double x)
{
    // Only an exact .5 fraction goes to the even neighbour: 2.5 gives 2·round(1.25) = 2, 3.5 gives
    // 2·round(1.75) = 4, and -2.5 gives -2. Every other value uses std::round.
    if (std::fabs(x - std::trunc(x)) == 0.5)
        return 2.0 * std::round(x / 2.0);
    return std::round(x);
}
// Both arguments are rounded before the comparison, so the result is the rounded value: Max(2.4,
// 2.6) gives 3.
double wageMax(double a, double b) { return std::max(roundHalfEven(a), roundHalfEven(b)); }
double wageMin(double a, double b) { return std::min(roundHalfEven(a), roundHalfEven(b)); }

// One way of evaluating a formula: its result, and a batch of n evaluations giving their sum.
struct Contender {
    // The result of one evaluation, used in main to check that the forms agree.
    double value = 0;
    // Returns the sum of the n results; main stores it in g_sink so the evaluations count as used.
    std::function<double(int n)> batch;
};

// Resolves names and functions through callbacks on every evaluation. slotOfName is built once, in
// the order of the parser's names(), so the name handler only indexes a vector, and an unknown
// name yields nullopt. A parse failure is printed and evaluation goes on. The shared pointers keep
// the parser and cells alive inside the batch lambda after this returns.
Contender withHandlers(const QString& text, const Values& values)
{
    auto parser = std::make_shared<ExParser>(text);
    if (!parser->ok())
        std::printf("  does not parse: %s\n", qUtf8Printable(parser->error().message));
    auto cells = std::make_shared<std::vector<ExValue>>();
    for (double d : values.numbers)
        cells->push_back(ExValue::number(d));
    std::vector<int> slotOfName;
    for (const QString& name : parser->names())
        slotOfName.push_back(values.slotOf(name));
    const ExParser::NameHandler names = [cells, slotOfName](int index) -> std::optional<ExValue> {
        const int slot = slotOfName[size_t(index)];
        if (slot < 0)
            return std::nullopt;
        return (*cells)[size_t(slot)];
    };
    // Accepts Max or Min in any case, with at least two arguments; further arguments are ignored.
    // Any other call gets nullopt.
    const ExParser::FunctionHandler functions = [](const QString& name, const std::vector<ExValue>& args)
        -> std::optional<ExValue> {
        const bool max = name.compare(QLatin1String("Max"), Qt::CaseInsensitive) == 0;
        if ((!max && name.compare(QLatin1String("Min"), Qt::CaseInsensitive) != 0) || args.size() < 2)
            return std::nullopt;
        const double a = args[0].number();
        const double b = args[1].number();
        return ExValue::number(max ? wageMax(a, b) : wageMin(a, b));
    };
    Contender c;
    c.value = parser->evaluate(names, functions).number();
    c.batch = [parser, names, functions](int n) {
        double sum = 0;
        for (int i = 0; i < n; ++i)
            sum += parser->evaluate(names, functions).number();
        return sum;
    };
    return c;
}

// The form a sheet calculation uses: names bound to slots once, then evaluated without handlers.
Contender compiled(const QString& text, const Values& values)
{
    // Names are bound to slots and calls to functions once, when the ExProgram is built. Any call
    // other than Max or Min, or one with fewer than two arguments, gets an empty ExFunction.
    auto cells = std::make_shared<std::vector<ExValue>>();
    for (double d : values.numbers)
        cells->push_back(ExValue::number(d));
    auto program = std::make_shared<ExProgram>(
        ExParser(text),
        [&](const QString& name) {
            const int slot = values.slotOf(name);
            return slot < 0 ? ExBinding::unknown() : ExBinding::slot(slot);
        },
        [](const ExCall& call) -> ExFunction {
            const bool max = call.name.compare(QLatin1String("Max"), Qt::CaseInsensitive) == 0;
            if ((!max && call.name.compare(QLatin1String("Min"), Qt::CaseInsensitive) != 0) || call.argCount < 2)
                return {};
            return [max](std::span<const ExArgument> args) {
                const double a = args[0].number;
                const double b = args[1].number;
                return ExValue::number(max ? wageMax(a, b) : wageMin(a, b));
            };
        });
    Contender c;
    // The slots from slotOf index cells, which were built in the same order as values.numbers.
    c.value = program->evaluate(*cells).number();
    c.batch = [program, cells](int n) {
        double sum = 0;
        for (int i = 0; i < n; ++i)
            sum += program->evaluate(*cells).number();
        return sum;
    };
    return c;
}

#ifdef TQSL_HAVE_MUPARSER
// Each variable is bound to the address of an element of values.numbers. The values, and that
// vector's storage, must therefore stay in place while the batch runs. Names are padded to two
// digits, matching slotOf. If SetExpr throws, value stays 0 and main reports a mismatch unless
// ours is 0 too.
Contender muparser(const char* text, Values& values)
{
    auto parser = std::make_shared<mu::Parser>();
    for (int i = 0; i < kItems; ++i) {
        const QString name = QStringLiteral("f%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        parser->DefineVar(name.toStdString(), &values.numbers[size_t(i)]);
    }
    parser->DefineVar("JJe", &values.numbers[kItems]);
    parser->DefineVar("SJe", &values.numbers[kItems + 1]);
    parser->DefineFun("Max", wageMax);
    parser->DefineFun("Min", wageMin);
    Contender c;
    try {
        parser->SetExpr(text);
        c.value = parser->Eval();
    } catch (const mu::Parser::exception_type& e) {
        std::printf("  muparser: %s\n", e.GetMsg().c_str());
    }
    // Only Eval runs per evaluation; the expression was set once above.
    c.batch = [parser](int n) {
        double sum = 0;
        for (int i = 0; i < n; ++i)
            sum += parser->Eval();
        return sum;
    };
    return c;
}
#endif

// Being volatile, each store of a batch sum has to happen, so the batches cannot be dropped.
volatile double g_sink = 0;

// The contenders take turns within each run, so that a change in the machine's load between
// runs falls on all of them; the median of the runs for each.
std::vector<double> nsPerEvaluation(const std::vector<Contender>& contenders)
{
    // Holds one time per run per contender, in nanoseconds per evaluation: the elapsed time
    // divided by g_evaluations.
    std::vector<std::vector<double>> times(contenders.size());
    for (int run = 0; run < kRuns; ++run) {
        for (size_t i = 0; i < contenders.size(); ++i) {
            QElapsedTimer clock;
            clock.start();
            g_sink = contenders[i].batch(g_evaluations);
            times[i].push_back(double(clock.nsecsElapsed()) / g_evaluations);
        }
    }
    std::vector<double> medians;
    for (std::vector<double>& t : times) {
        std::sort(t.begin(), t.end());
        medians.push_back(t[t.size() / 2]);
    }
    return medians;
}

} // namespace

int main(int argc, char** argv)
{
    // atoi gives 0 for text that is not a number; max(1, …) turns that, and any negative, into 1.
    if (argc > 1)
        g_evaluations = std::max(1, std::atoi(argv[1]));
    // Kept in a named array so the constData pointers in formulas stay valid through the loop.
    const QByteArray many = manyNames().toLatin1();
    const std::vector<Formula> formulas = {
        {"three names and a constant", "f01*1.1+f02-f03", "f01*1.1+f02-f03"},
        {"twenty names", many.constData(), many.constData()},
        {"a typical net pay", "(f07+f08+f09)*1.08-(f10+f11)/2+f12*0.06-f13",
         "(f07+f08+f09)*1.08-(f10+f11)/2+f12*0.06-f13"},
        {"Max and Min", "Max(f04*0.3,f05)+Min(f06,JJe)-SJe*0.05", "Max(f04*0.3,f05)+Min(f06,JJe)-SJe*0.05"},
        {"comparisons", "(JJe+SJe>3000)*200+(f14<=f15)*f16+(f17=0)*f18+(f19<>f20)*f21",
         "(JJe+SJe>3000)*200+(f14<=f15)*f16+(f17==0)*f18+(f19!=f20)*f21"},
    };
    Values values = sampleValues();
    std::printf("ns per evaluation, median of %d runs of %d evaluations\n", kRuns, g_evaluations);
    std::printf("speed = muparser's time / ours: 1 as fast, 0.5 half as fast (h.: ours with handlers)\n");
    std::printf("%-28s %10s %10s %10s %8s %8s\n", "formula", "compiled", "handlers", "muparser", "speed", "h. speed");
    int mismatches = 0;
    for (const Formula& f : formulas) {
        const QString text = QString::fromLatin1(f.ours);
        // The order is relied on: index 0 is compiled, 1 is with handlers, and 2 is muparser, for
        // the printed columns and the speed ratios.
        std::vector<Contender> contenders = {compiled(text, values), withHandlers(text, values)};
        // Our two forms must agree exactly. Muparser is compared with a relative tolerance of
        // 1e-9·max(1, |mu|); for mu = 5000 that is 5e-6.
        if (contenders[0].value != contenders[1].value) {
            ++mismatches;
            std::printf("  %s: compiled %.17g, with handlers %.17g\n", f.label, contenders[0].value,
                        contenders[1].value);
        }
#ifdef TQSL_HAVE_MUPARSER
        contenders.push_back(muparser(f.muparser, values));
        const double mu = contenders[2].value;
        if (std::fabs(contenders[0].value - mu) > 1e-9 * std::max(1.0, std::fabs(mu))) {
            ++mismatches;
            std::printf("  %s: ours %.17g, muparser %.17g\n", f.label, contenders[0].value, mu);
        }
#endif
        const std::vector<double> ns = nsPerEvaluation(contenders);
#ifdef TQSL_HAVE_MUPARSER
        // Speed is muparser's time over ours: muparser at 20 ns against ours at 40 ns gives 0.5.
        std::printf("%-28s %10.1f %10.1f %10.1f %8.2f %8.2f\n", f.label, ns[0], ns[1], ns[2], ns[2] / ns[0],
                    ns[2] / ns[1]);
#else
        std::printf("%-28s %10.1f %10.1f %10s %8s %8s\n", f.label, ns[0], ns[1], "-", "-", "-");
#endif
    }
#ifndef TQSL_HAVE_MUPARSER
    std::printf("muparser was not found when this was built: install libmuparser-dev and reconfigure\n");
#endif
    // Exits with status 1 when any formula's results disagreed.
    return mismatches == 0 ? 0 : 1;
}
