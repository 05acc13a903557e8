#include "platform/ExParser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

using ExCode::Instr;
using ExCode::Op;
using ExCode::Operand;

ExValue ExValue::outOfRange() { return error(QStringLiteral("数值超出范围")); }

ExValue ExValue::error(const QString& message)
{
    ExValue v;
    v.kind_ = Kind::Error;
    v.error_ = message;
    return v;
}

namespace {

// Parentheses, signs and calls inside one another, which bounds the recursion of parsing; and the
// depth of the tree, which a long chain like f01+f02+…+f99 builds up. Both are limits of the
// language: a formula beyond them is refused when it is written, not when a sheet is calculated.
constexpr int kMaxNesting = 100;
constexpr int kMaxTreeDepth = 400;

enum class Tok { Number, Name, LParen, RParen, Comma, Plus, Minus, Star, Slash, Eq, Ne, Lt, Le, Gt, Ge, End };

struct Token {
    Tok kind = Tok::End;
    int pos = 0;
    double number = 0;
    QString text;
};

struct SyntaxError {
    int pos;
    QString what;
};

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool isNameStart(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || c == QLatin1Char('_');
}
bool isNameChar(QChar c) { return isNameStart(c) || isDigit(c); }
// Full-width forms of ASCII signs, as a Chinese input method types them: （ ） ， ＋ ＞ and so on.
bool isFullWidth(QChar c) { return c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E; }

std::vector<Token> tokenize(const QString& s)
{
    std::vector<Token> out;
    const int n = int(s.size());
    int i = 0;
    auto single = [&](Tok kind, int length) {
        out.push_back({kind, i, 0, {}});
        i += length;
    };
    while (i < n) {
        const QChar c = s[i];
        const QChar next = i + 1 < n ? s[i + 1] : QChar();
        if (c.isSpace()) {
            ++i;
        } else if (isDigit(c) || (c == QLatin1Char('.') && isDigit(next))) {
            const int start = i;
            while (i < n && isDigit(s[i]))
                ++i;
            if (i < n && s[i] == QLatin1Char('.')) {
                ++i;
                while (i < n && isDigit(s[i]))
                    ++i;
            }
            if (i < n && s[i] == QLatin1Char('.'))
                throw SyntaxError{start, QStringLiteral("数值格式有误")};
            const std::string digits = s.mid(start, i - start).toStdString();
            double value = 0;
            const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            if (result.ec == std::errc::result_out_of_range || !std::isfinite(value))
                throw SyntaxError{start, QStringLiteral("数值超出范围")};
            if (result.ec != std::errc() || result.ptr != digits.data() + digits.size())
                throw SyntaxError{start, QStringLiteral("数值格式有误")};
            out.push_back({Tok::Number, start, value, {}});
        } else if (isNameStart(c)) {
            const int start = i;
            while (i < n && isNameChar(s[i]))
                ++i;
            out.push_back({Tok::Name, start, 0, s.mid(start, i - start)});
        } else if (c == QLatin1Char('(')) {
            single(Tok::LParen, 1);
        } else if (c == QLatin1Char(')')) {
            single(Tok::RParen, 1);
        } else if (c == QLatin1Char(',')) {
            single(Tok::Comma, 1);
        } else if (c == QLatin1Char('+')) {
            single(Tok::Plus, 1);
        } else if (c == QLatin1Char('-')) {
            single(Tok::Minus, 1);
        } else if (c == QLatin1Char('*')) {
            single(Tok::Star, 1);
        } else if (c == QLatin1Char('/')) {
            single(Tok::Slash, 1);
        } else if (c == QLatin1Char('=')) {
            single(Tok::Eq, 1);
        } else if (c == QLatin1Char('<')) {
            if (next == QLatin1Char('='))
                single(Tok::Le, 2);
            else if (next == QLatin1Char('>'))
                single(Tok::Ne, 2);
            else
                single(Tok::Lt, 1);
        } else if (c == QLatin1Char('>')) {
            if (next == QLatin1Char('='))
                single(Tok::Ge, 2);
            else
                single(Tok::Gt, 1);
        } else if (isFullWidth(c)) {
            throw SyntaxError{i, QStringLiteral("有全角字符“%1”，请改用半角字符").arg(c)};
        } else {
            throw SyntaxError{i, QStringLiteral("有无法识别的字符“%1”").arg(c)};
        }
    }
    out.push_back({Tok::End, n, 0, {}});
    return out;
}

} // namespace

// Recursive descent over the tokens, one function per precedence level, writing the postfix
// code as it goes. Each level returns the depth of the tree its text describes.
class ExParserBuilder {
public:
    ExParserBuilder(ExParser& target, std::vector<Token> tokens) : p_(target), tokens_(std::move(tokens)) {}

    void build()
    {
        expression();
        const Token& t = peek();
        if (t.kind == Tok::RParen)
            throw SyntaxError{t.pos, QStringLiteral("有多余的右括号")};
        if (t.kind == Tok::Comma)
            throw SyntaxError{t.pos, QStringLiteral("的逗号只能用在函数的参数之间")};
        if (t.kind != Tok::End)
            throw SyntaxError{t.pos, QStringLiteral("缺少运算符")};
    }

private:

    const Token& peek() const { return tokens_[at_]; }
    const Token& take() { return tokens_[at_++]; }

    void enter(int pos)
    {
        if (++nesting_ > kMaxNesting)
            throw SyntaxError{pos, QStringLiteral("括号嵌套层数过多")};
    }
    void leave() { --nesting_; }

    // Appends an instruction that leaves `pushed` more operands on the stack (fewer when negative).
    int append(const Instr& instr, int depth, int pos, int pushed)
    {
        if (depth > kMaxTreeDepth)
            throw SyntaxError{pos, QStringLiteral("运算层次过多")};
        p_.code_.push_back(instr);
        height_ += pushed;
        p_.stackSize_ = std::max(p_.stackSize_, height_);
        return depth;
    }

    int binary(Op op, int left, int right, int pos)
    {
        return append({op, Operand::Stack, -1, 0, 0}, 1 + std::max(left, right), pos, -1);
    }

    static bool comparison(Tok t, Op* op)
    {
        switch (t) {
        case Tok::Eq: *op = Op::Eq; return true;
        case Tok::Ne: *op = Op::Ne; return true;
        case Tok::Lt: *op = Op::Lt; return true;
        case Tok::Le: *op = Op::Le; return true;
        case Tok::Gt: *op = Op::Gt; return true;
        case Tok::Ge: *op = Op::Ge; return true;
        default: return false;
        }
    }

    int expression()
    {
        int left = additive();
        Op op;
        while (comparison(peek().kind, &op)) {
            const int pos = take().pos;
            left = binary(op, left, additive(), pos);
        }
        return left;
    }

    int additive()
    {
        int left = term();
        while (peek().kind == Tok::Plus || peek().kind == Tok::Minus) {
            const Token& t = take();
            const Op op = t.kind == Tok::Plus ? Op::Add : Op::Sub;
            left = binary(op, left, term(), t.pos);
        }
        return left;
    }

    int term()
    {
        int left = unary();
        while (peek().kind == Tok::Star || peek().kind == Tok::Slash) {
            const Token& t = take();
            const Op op = t.kind == Tok::Star ? Op::Mul : Op::Div;
            left = binary(op, left, unary(), t.pos);
        }
        return left;
    }

    int unary()
    {
        if (peek().kind != Tok::Minus && peek().kind != Tok::Plus)
            return primary();
        const Token& t = take();
        enter(t.pos);
        const int operand = unary();
        leave();
        if (t.kind == Tok::Plus)
            return operand;
        return append({Op::Negate, Operand::Stack, -1, 0, 0}, 1 + operand, t.pos, 0);
    }

    int primary()
    {
        const Token& t = take();
        switch (t.kind) {
        case Tok::Number:
            return append({Op::Number, Operand::Stack, -1, 0, t.number}, 1, t.pos, 1);
        case Tok::Name:
            if (peek().kind == Tok::LParen)
                return call(t);
            return name(t);
        case Tok::LParen: {
            enter(t.pos);
            const int inner = expression();
            closing();
            leave();
            return inner;
        }
        default:
            throw SyntaxError{t.pos, QStringLiteral("缺少运算数")};
        }
    }

    // After a complete operand inside parentheses: the ')' that must follow.
    void closing()
    {
        const Token& t = peek();
        if (t.kind == Tok::RParen) {
            take();
            return;
        }
        if (t.kind == Tok::End)
            throw SyntaxError{t.pos, QStringLiteral("缺少右括号")};
        if (t.kind == Tok::Comma)
            throw SyntaxError{t.pos, QStringLiteral("的逗号只能用在函数的参数之间")};
        throw SyntaxError{t.pos, QStringLiteral("缺少运算符")};
    }

    int name(const Token& t)
    {
        int index = int(p_.names_.indexOf(t.text));
        if (index < 0) {
            p_.names_ << t.text;
            index = int(p_.names_.size()) - 1;
        }
        return append({Op::Name, Operand::Stack, index, 0, 0}, 1, t.pos, 1);
    }

    int call(const Token& nameToken)
    {
        enter(take().pos);   // '('
        int count = 0;
        int depth = 0;
        QStringList argNames;
        if (peek().kind == Tok::RParen) {
            take();
        } else {
            for (;;) {
                const size_t start = at_;
                depth = std::max(depth, expression());
                ++count;
                argNames << (at_ == start + 1 && tokens_[start].kind == Tok::Name ? tokens_[start].text : QString());
                if (peek().kind == Tok::Comma) {
                    take();
                    continue;
                }
                closing();
                break;
            }
        }
        leave();
        const int index = int(p_.calls_.size());
        p_.calls_.push_back({nameToken.text, count, nameToken.pos, argNames});
        return append({Op::Call, Operand::Stack, index, count, 0}, 1 + depth, nameToken.pos, 1 - count);
    }

    ExParser& p_;
    std::vector<Token> tokens_;
    size_t at_ = 0;
    int nesting_ = 0;
    int height_ = 0;
};

bool ExParser::parse(const QString& text)
{
    text_ = text;
    ok_ = false;
    code_.clear();
    stackSize_ = 0;
    names_.clear();
    calls_.clear();
    try {
        if (text.trimmed().isEmpty())
            throw SyntaxError{0, QString()};
        ExParserBuilder builder(*this, tokenize(text));
        builder.build();
        ok_ = true;
        error_ = {};
    } catch (const SyntaxError& e) {
        code_.clear();
        stackSize_ = 0;
        names_.clear();
        calls_.clear();
        QString message;
        if (e.what.isEmpty())
            message = QStringLiteral("表达式为空");
        else if (e.pos < text.size())
            message = QStringLiteral("第%1个字符处").arg(e.pos + 1) + e.what;
        else
            message = QStringLiteral("末尾") + e.what;
        error_ = {message, e.pos};
    }
    return ok_;
}

namespace {

// Amounts that differ only by the error of binary fractions (3000*1.1 against 3300) compare equal.
int compare(double x, double y)
{
    const double scale = std::max({1.0, std::fabs(x), std::fabs(y)});
    if (std::fabs(x - y) <= 1e-9 * scale)
        return 0;
    return x < y ? -1 : 1;
}

// An operand on the evaluation stack: a number, or empty (counted as 0 by every operator).
using Cell = ExArgument;

// Errors never reach the stack: the first one ends the evaluation.
bool load(const ExValue& v, Cell& out, ExValue& failure)
{
    switch (v.kind()) {
    case ExValue::Kind::Number:
        out = {v.number(), false};
        return true;
    case ExValue::Kind::Empty:
        out = {0.0, true};
        return true;
    case ExValue::Kind::Error:
        break;
    }
    failure = v;
    return false;
}

ExValue valueOf(const Cell& c) { return c.empty ? ExValue::empty() : ExValue::number(c.number); }

QString unknownName(const QString& name) { return QStringLiteral("无法识别的名称 ") + name; }
QString unknownFunction(const QString& name) { return QStringLiteral("无法识别的函数 ") + name; }

// Names and calls answered by the caller's handlers at each use.
struct HandlerSource {
    const ExParser::NameHandler& names;
    const ExParser::FunctionHandler& functions;
    const QStringList& nameList;
    const std::vector<ExCall>& calls;

    bool name(int index, Cell& out, ExValue& failure) const
    {
        std::optional<ExValue> v;
        if (names)
            v = names(index);
        if (!v) {
            failure = ExValue::error(unknownName(nameList[index]));
            return false;
        }
        return load(*v, out, failure);
    }
    bool slot(int, Cell&, ExValue&) const { return false; }   // handlers have no slots
    bool number(int, double&, ExValue&) const { return false; }
    const ExValue& failure(int) const { static const ExValue none; return none; }
    bool call(int index, int count, const Cell* args, Cell& out, ExValue& failure) const
    {
        std::vector<ExValue> argv;
        argv.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            argv.push_back(valueOf(args[i]));
        const QString& name = calls[size_t(index)].name;
        std::optional<ExValue> r;
        if (functions)
            r = functions(name, argv);
        if (!r) {
            failure = ExValue::error(unknownFunction(name));
            return false;
        }
        return load(*r, out, failure);
    }
};

// One case per instruction and, for a binary operator, per place of its right operand.
constexpr int dispatch(Op op, Operand right) { return int(op) * 3 + int(right); }

// x = x op y, or false with the failure: division by zero, or a result that is not finite.
template <Op op>
inline bool apply(Cell& x, double y, ExValue& failure)
{
    double r = 0;
    if constexpr (op == Op::Add) {
        r = x.number + y;
    } else if constexpr (op == Op::Sub) {
        r = x.number - y;
    } else if constexpr (op == Op::Mul) {
        r = x.number * y;
    } else if constexpr (op == Op::Div) {
        if (y == 0) {
            failure = ExValue::error(QStringLiteral("除数为零"));
            return false;
        }
        r = x.number / y;
    } else {
        const int c = compare(x.number, y);
        if constexpr (op == Op::Eq)
            r = c == 0;
        else if constexpr (op == Op::Ne)
            r = c != 0;
        else if constexpr (op == Op::Lt)
            r = c < 0;
        else if constexpr (op == Op::Le)
            r = c <= 0;
        else if constexpr (op == Op::Gt)
            r = c > 0;
        else
            r = c >= 0;
        x = {r, false};
        return true;
    }
    if (!std::isfinite(r)) {
        failure = ExValue::number(r);   // the overflow error
        return false;
    }
    x = {r, false};
    return true;
}

#define EX_BINARY_CASES(OP)                                                                \
    case dispatch(Op::OP, Operand::Stack):                                                 \
        --top;                                                                             \
        if (!apply<Op::OP>(top[-1], top->number, failure))                                 \
            return failure;                                                                \
        continue;                                                                          \
    case dispatch(Op::OP, Operand::Number):                                                \
        if (!apply<Op::OP>(top[-1], in.value, failure))                                    \
            return failure;                                                                \
        continue;                                                                          \
    case dispatch(Op::OP, Operand::Slot): {                                                \
        double y = 0;                                                                      \
        if (!source.number(in.index, y, failure) || !apply<Op::OP>(top[-1], y, failure))   \
            return failure;                                                                \
        continue;                                                                          \
    }

// Runs the postfix code: every way of supplying names and calls shares this one definition of
// the operators. Source answers names (with handlers), slots and fixed failures (compiled), calls.
template <class Source>
ExValue run(const std::vector<Instr>& code, int stackSize, const Source& source)
{
    constexpr int kInlineStack = 32;
    Cell inlineStack[kInlineStack];
    std::unique_ptr<Cell[]> heapStack;
    Cell* top = inlineStack;   // one past the last operand
    if (stackSize > kInlineStack) {
        heapStack = std::make_unique<Cell[]>(size_t(stackSize));
        top = heapStack.get();
    }
    ExValue failure;
    for (const Instr& in : code) {
        switch (dispatch(in.op, in.right)) {
        case dispatch(Op::Number, Operand::Stack):
            *top++ = {in.value, false};
            continue;
        case dispatch(Op::Empty, Operand::Stack):
            *top++ = {0.0, true};
            continue;
        case dispatch(Op::Name, Operand::Stack):
            if (!source.name(in.index, *top, failure))
                return failure;
            ++top;
            continue;
        case dispatch(Op::Slot, Operand::Stack):
            if (!source.slot(in.index, *top, failure))
                return failure;
            ++top;
            continue;
        case dispatch(Op::Fail, Operand::Stack):
            return source.failure(in.index);
        case dispatch(Op::Negate, Operand::Stack):
            top[-1] = {0.0 - top[-1].number, false};
            continue;
        case dispatch(Op::Call, Operand::Stack):
            top -= in.count;
            if (!source.call(in.index, in.count, top, *top, failure))
                return failure;
            ++top;
            continue;
        EX_BINARY_CASES(Add)
        EX_BINARY_CASES(Sub)
        EX_BINARY_CASES(Mul)
        EX_BINARY_CASES(Div)
        EX_BINARY_CASES(Eq)
        EX_BINARY_CASES(Ne)
        EX_BINARY_CASES(Lt)
        EX_BINARY_CASES(Le)
        EX_BINARY_CASES(Gt)
        EX_BINARY_CASES(Ge)
        default:
            return ExValue::error(QStringLiteral("无效的运算"));
        }
    }
    return valueOf(top[-1]);
}

#undef EX_BINARY_CASES

} // namespace

ExValue ExParser::evaluate(const NameHandler& names, const FunctionHandler& functions) const
{
    if (!ok_)
        return ExValue::error(error_.message);
    return run(code_, stackSize_, HandlerSource{names, functions, names_, calls_});
}

// ---- compiled form

ExBinding ExBinding::slot(int index)
{
    ExBinding b;
    b.slot_ = index;
    b.known_ = index >= 0;
    return b;
}

ExBinding ExBinding::fixed(const ExValue& value)
{
    ExBinding b;
    b.known_ = true;
    b.value_ = value;
    return b;
}

namespace {

// Names read slots of the given values; calls go to the functions bound at compile time.
struct SlotSource {
    const ExValue* values;
    const std::vector<ExValue>& failures;
    const std::vector<ExFunction>& functions;

    bool name(int, Cell&, ExValue&) const { return false; }   // compiled away
    bool slot(int index, Cell& out, ExValue& failure) const { return load(values[index], out, failure); }
    // A slot as an operator's operand, where empty counts as 0.
    bool number(int index, double& out, ExValue& failure) const
    {
        const ExValue& v = values[index];
        if (v.isError()) {
            failure = v;
            return false;
        }
        out = v.number();
        return true;
    }
    const ExValue& failure(int index) const { return failures[size_t(index)]; }
    // The arguments are handed over where they lie on the stack.
    bool call(int index, int count, const Cell* args, Cell& out, ExValue& failure) const
    {
        return load(functions[size_t(index)](std::span<const ExArgument>(args, size_t(count))), out, failure);
    }
};

} // namespace

ExProgram::ExProgram() : ExProgram(ExParser(), {}, {}) {}

ExProgram::ExProgram(const ExParser& parser, const NameBinder& names, const FunctionBinder& functions)
{
    if (!parser.ok()) {
        failures_.push_back(ExValue::error(parser.error().message));
        code_.push_back({Op::Fail, Operand::Stack, 0, 0, 0});
        return;
    }
    auto failWith = [this](const ExValue& error) {
        failures_.push_back(error);
        return Instr{Op::Fail, Operand::Stack, int(failures_.size()) - 1, 0, 0};
    };
    const auto isBinary = [](Op op) { return op >= Op::Add && op <= Op::Ge; };
    // What each use of a name becomes, decided once per name.
    std::vector<Instr> nameCode;
    for (const QString& name : parser.names()) {
        const ExBinding b = names ? names(name) : ExBinding::unknown();
        if (!b.known_) {
            nameCode.push_back(failWith(ExValue::error(unknownName(name))));
        } else if (b.slot_ >= 0) {
            nameCode.push_back({Op::Slot, Operand::Stack, b.slot_, 0, 0});
            slotCount_ = std::max(slotCount_, size_t(b.slot_) + 1);
        } else if (b.value_.isError()) {
            nameCode.push_back(failWith(b.value_));
        } else {
            nameCode.push_back({b.value_.isEmpty() ? Op::Empty : Op::Number, Operand::Stack, -1, 0, b.value_.number()});
        }
    }
    code_.reserve(parser.code_.size());
    for (const Instr& in : parser.code_) {
        if (in.op == Op::Name) {
            code_.push_back(nameCode[size_t(in.index)]);
        } else if (in.op == Op::Call) {
            const ExCall& call = parser.calls_[size_t(in.index)];
            ExFunction f = functions ? functions(call) : ExFunction();
            if (!f) {
                // Its arguments still run first: an error among them wins.
                code_.push_back(failWith(ExValue::error(unknownFunction(call.name))));
                continue;
            }
            functions_.push_back(std::move(f));
            code_.push_back({Op::Call, Operand::Stack, int(functions_.size()) - 1, in.count, 0});
        } else if (isBinary(in.op) && (code_.back().op == Op::Slot || code_.back().op == Op::Number
                                       || code_.back().op == Op::Empty)) {
            // The instruction before an operator ends its right operand; a single one is the operand.
            Instr& last = code_.back();
            const bool slot = last.op == Op::Slot;
            last = {in.op, slot ? Operand::Slot : Operand::Number, slot ? last.index : -1, 0, slot ? 0.0 : last.value};
        } else {
            code_.push_back(in);
        }
    }
    stackSize_ = parser.stackSize_;
}

ExValue ExProgram::evaluate(std::span<const ExValue> values) const
{
    if (values.size() < slotCount_)
        throw std::out_of_range("ExProgram::evaluate: fewer values than slots");
    return run(code_, stackSize_, SlotSource{values.data(), failures_, functions_});
}
