#pragma once

#include <QString>
#include <QStringList>

#include <cmath>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// The evaluator of wage formulas and conditions. A text is parsed once and then evaluated for as
// many rows as needed: with handlers that answer its names and functions at each use, or, faster,
// compiled into an ExProgram whose names read slots of a row's values.
//
// Language: decimal numbers written with '.' ("12", "0.5", ".5", "3."), names (an ASCII letter or
// '_' followed by letters, digits or '_'; compared with regard to case), function calls
// name(arg, ...), parentheses, + - * /, unary - and +, and the comparisons > < = >= <= <> which
// give 1 when true and 0 when false. Blanks are ignored.
// Precedence, lowest first: comparisons, then + -, then * /, then unary signs; binary operators
// group from the left ("1<2<3" is "(1<2)<3", "8/4/2" is 1). Comparisons take two numbers that
// differ by less than a billionth of their size as equal, so that 3000*1.1 = 3300 holds.
//
// Values are a number, empty or an error:
// - an empty operand (a function that gave nothing) counts as 0 wherever it meets an operator;
// - any operand that is an error makes the whole result that error (the leftmost one wins), and
//   a call whose argument is an error is not made;
// - division by zero is an error, so that the cell it fills shows empty instead of a figure
//   nobody can trust;
// - a name or function the handlers do not answer is an error, always;
// - a result that is not finite (overflow) is an error, and so is a literal too large for a double.

class ExValue {
public:
    enum class Kind { Number, Empty, Error };

    ExValue() = default;                          // empty
    static ExValue number(double value)           // a value that is not finite becomes an error
    {
        if (!std::isfinite(value))
            return outOfRange();
        ExValue v;
        v.kind_ = Kind::Number;
        v.number_ = value;
        return v;
    }
    static ExValue empty() { return ExValue(); }
    static ExValue error(const QString& message);

    Kind kind() const { return kind_; }
    bool isNumber() const { return kind_ == Kind::Number; }
    bool isEmpty() const { return kind_ == Kind::Empty; }
    bool isError() const { return kind_ == Kind::Error; }
    double number() const { return number_; }    // 0 unless a number
    const QString& errorText() const { return error_; }

private:
    static ExValue outOfRange();

    Kind kind_ = Kind::Empty;
    double number_ = 0;
    QString error_;
};

// A syntax error: a message in the user's words that already names the place, and the place
// (0-based character index; the text's length when the text ended too early).
struct ExParseError {
    QString message;
    int position = 0;
};

// One function call in the text, for checks made before a formula is stored.
struct ExCall {
    QString name;         // as written
    int argCount = 0;
    int position = 0;     // of the name
    QStringList argNames = {};   // per argument: the name when the argument is a name alone, else empty
};

// The evaluator's instructions, shared by ExParser and ExProgram and used nowhere else. A text is
// kept in postfix order: operands before their operator, arguments before their call. Evaluating
// left to right and stopping at the first error is the order and the failure the language
// defines, so one instruction list serves every way of supplying names.
namespace ExCode {
enum class Op : unsigned char {
    Number, Empty, Name, Slot, Fail, Negate, Call,
    Add, Sub, Mul, Div, Eq, Ne, Lt, Le, Gt, Ge   // the binary operators, in this order
};
// Where a binary operator finds its right operand: on the stack, or, in compiled code, in the
// instruction itself (a slot or a number), which saves a push and a pop on each use of a name.
enum class Operand : unsigned char { Stack, Slot, Number };
struct Instr {
    Op op = Op::Number;
    Operand right = Operand::Stack;
    int index = -1;      // name, slot, failure or call index
    int count = 0;       // argument count of a call
    double value = 0;
};
} // namespace ExCode

class ExParser {
public:
    // Asked for the value of names()[nameIndex]; nullopt when the name is unknown.
    using NameHandler = std::function<std::optional<ExValue>(int nameIndex)>;
    // Asked to call a function with its evaluated arguments; nullopt when there is no such function.
    using FunctionHandler = std::function<std::optional<ExValue>(const QString& name, const std::vector<ExValue>& args)>;

    ExParser() = default;
    explicit ExParser(const QString& text) { parse(text); }

    // Replaces the parsed form. False on a syntax error, described by error().
    bool parse(const QString& text);

    bool ok() const { return ok_; }
    const QString& text() const { return text_; }
    const ExParseError& error() const { return error_; }
    const QStringList& names() const { return names_; }       // distinct, in order of first use
    const std::vector<ExCall>& calls() const { return calls_; }

    // The value of the parsed text; the syntax error's message as an error value when it did not parse.
    // The handlers are asked at each use of a name or call, left to right, until the first error.
    ExValue evaluate(const NameHandler& names, const FunctionHandler& functions) const;

private:
    friend class ExParserBuilder;
    friend class ExProgram;

    QString text_;
    bool ok_ = false;
    ExParseError error_{QStringLiteral("表达式为空"), 0};
    std::vector<ExCode::Instr> code_;
    int stackSize_ = 0;   // operands on the stack at most
    QStringList names_;
    std::vector<ExCall> calls_;
};

// What a name of a compiled formula stands for: a slot of the values given to each evaluation,
// a fixed value (an error too), or nothing, which fails as "无法识别的名称 …" where it is used.
class ExBinding {
public:
    static ExBinding slot(int index);
    static ExBinding fixed(const ExValue& value);
    static ExBinding unknown() { return ExBinding(); }

private:
    friend class ExProgram;
    int slot_ = -1;
    bool known_ = false;
    ExValue value_;
};

// An evaluated argument of a call in a compiled formula: a number, or empty (number 0). An
// argument that fails never reaches the call.
struct ExArgument {
    double number;
    bool empty;
};
// A function bound to one call of a compiled formula; it gets the call's evaluated arguments.
using ExFunction = std::function<ExValue(std::span<const ExArgument> args)>;

// A parsed text with its names and functions resolved once, for evaluating the same formula on
// many rows: an evaluation reads its values by slot and asks no handler, and builds no text
// unless it fails. It gives exactly what ExParser::evaluate gives with handlers that answer the
// same values. It does not refer to the parser it was made from.
class ExProgram {
public:
    // Asked once for each distinct name.
    using NameBinder = std::function<ExBinding(const QString& name)>;
    // Asked once for each call; an empty function is a function that does not exist.
    using FunctionBinder = std::function<ExFunction(const ExCall& call)>;

    ExProgram();   // evaluates to "表达式为空"
    ExProgram(const ExParser& parser, const NameBinder& names, const FunctionBinder& functions);

    // Reads values[slot] for each slot a name was bound to; fewer values than that is a fault of the
    // caller and throws std::out_of_range.
    ExValue evaluate(std::span<const ExValue> values) const;

private:
    std::vector<ExCode::Instr> code_;
    int stackSize_ = 0;
    size_t slotCount_ = 0;
    std::vector<ExValue> failures_;
    std::vector<ExFunction> functions_;
};
