#include "platform/Numbers.h"

#include "platform/AppError.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <climits>
#include <cmath>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void throwNotInteger(const QString& text)
{
    throw AppError(QStringLiteral("'%1' 不是有效的整数").arg(text));
}

[[noreturn]] void throwNotNumber(const QString& text)
{
    throw AppError(QStringLiteral("'%1' 不是有效的数值").arg(text));
}

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool isSign(QChar c) { return c == QLatin1Char('+') || c == QLatin1Char('-'); }

// Optional sign followed by ASCII digits only.
bool isDecimalInteger(const QString& text)
{
    qsizetype i = (!text.isEmpty() && isSign(text.front())) ? 1 : 0;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i)
        if (!isAsciiDigit(text[i]))
            return false;
    return true;
}

// Optional sign, digits with at most one '.', at least one digit, optional exponent.
bool isDecimalNumber(const QString& text)
{
    qsizetype i = (!text.isEmpty() && isSign(text.front())) ? 1 : 0;
    int mantissaDigits = 0;
    bool seenPoint = false;
    for (; i < text.size(); ++i) {
        if (isAsciiDigit(text[i])) {
            ++mantissaDigits;
        } else if (text[i] == QLatin1Char('.') && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (mantissaDigits == 0)
        return false;
    if (i == text.size())
        return true;
    if (text[i] != QLatin1Char('e') && text[i] != QLatin1Char('E'))
        return false;
    ++i;
    if (i < text.size() && isSign(text[i]))
        ++i;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i)
        if (!isAsciiDigit(text[i]))
            return false;
    return true;
}

// Locale-independent conversion of text already checked by isDecimalNumber.
bool parseDouble(const std::string& text, double* value)
{
    std::string_view digits(text);
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), *value);
    return result.ec == std::errc() && result.ptr == digits.data() + digits.size();
}

int intFromDouble(double value, const QVariant& original)
{
    // Whole numbers stored as floating values; a fraction rounds half away from zero.
    if (!(value > double(INT_MIN) - 0.5 && value < double(INT_MAX) + 0.5))
        throwNotInteger(original.toString());
    return static_cast<int>(std::lround(value));
}

[[noreturn]] void throwNotConvertible(const QVariant& value)
{
    throw AppError(QStringLiteral("无法把 %1 类型的值转换为数值").arg(QString::fromLatin1(value.typeName())));
}
} // namespace

bool IsDecimalInteger(const QString& text) { return isDecimalInteger(text); }

int StrToIntOrZero(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    if (!isDecimalInteger(trimmed))
        throwNotInteger(trimmed);
    bool ok = false;
    const qlonglong value = trimmed.toLongLong(&ok, 10);
    if (!ok || value < INT_MIN || value > INT_MAX)
        throwNotInteger(trimmed);
    return int(value);
}

double StrToFloatOrZero(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    double value = 0;
    if (!isDecimalNumber(trimmed) || !parseDouble(trimmed.toStdString(), &value))
        throwNotNumber(trimmed);
    return value;
}

int VarToIntOrZero(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::QString:
        return StrToIntOrZero(value.toString());
    case QMetaType::QByteArray:
        return StrToIntOrZero(QString::fromUtf8(value.toByteArray()));
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Double:
    case QMetaType::Float:
        return intFromDouble(value.toDouble(), value);
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        bool ok = false;
        const qulonglong n = value.toULongLong(&ok);
        if (!ok || n > qulonglong(INT_MAX))
            throwNotInteger(value.toString());
        return int(n);
    }
    default: {
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        if (!ok)
            throwNotConvertible(value);
        if (n < INT_MIN || n > INT_MAX)
            throwNotInteger(value.toString());
        return int(n);
    }
    }
}

double VarToFloatOrZero(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::QString:
        return StrToFloatOrZero(value.toString());
    case QMetaType::QByteArray:
        return StrToFloatOrZero(QString::fromUtf8(value.toByteArray()));
    default: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok)
            throwNotConvertible(value);
        return d;
    }
    }
}

QVariant FloatToVarNull(double value)
{
    return value == 0 ? QVariant() : QVariant(value);
}

double RoundDecimalsThroughText(double x, int decimals)
{
    if (!std::isfinite(x))
        return x;
    if (x == 0)
        return 0.0; // no negative zero
    if (decimals < 0)
        decimals = 0;

    // 18 significant digits of |x|, correctly rounded: "d.ddddddddddddddddde±x".
    char buf[40];
    const auto printed = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 17);
    const std::string_view text(buf, static_cast<std::size_t>(printed.ptr - buf));
    std::string digits;
    digits += text[0];
    digits.append(text.substr(2, 17));
    const std::size_t e = text.find('e');
    std::string_view expText = text.substr(e + 1);
    const bool negativeExp = expText.front() == '-';
    expText.remove_prefix(1);
    int exponent = 0;
    std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
    if (negativeExp)
        exponent = -exponent;

    // digits[k] stands for 10^(exponent - k); keep the ones down to 10^-decimals.
    const long long keep = static_cast<long long>(exponent) + decimals + 1;
    if (keep >= static_cast<long long>(digits.size()))
        return x; // nothing after the 18th digit to round, and 18 digits give x back exactly
    std::string kept = keep > 0 ? digits.substr(0, static_cast<std::size_t>(keep)) : std::string();
    if (keep >= 0 && digits[static_cast<std::size_t>(keep)] >= '5') {
        auto it = kept.rbegin();
        for (; it != kept.rend() && *it == '9'; ++it)
            *it = '0';
        if (it == kept.rend())
            kept.insert(kept.begin(), '1');
        else
            ++*it;
    }
    if (kept.find_first_not_of('0') == std::string::npos)
        return 0.0; // no negative zero

    // The kept digits form an integer N; the result is N * 10^-decimals.
    const std::string rounded = kept + "e-" + std::to_string(decimals);
    double result = 0;
    std::from_chars(rounded.data(), rounded.data() + rounded.size(), result);
    return x < 0 ? -result : result;
}

namespace {

using u128 = unsigned __int128;

constexpr std::uint64_t kPow10[] = {1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL, 10000000ULL,
                                    100000000ULL, 1000000000ULL, 10000000000ULL, 100000000000ULL,
                                    1000000000000ULL, 10000000000000ULL, 100000000000000ULL,
                                    1000000000000000ULL, 10000000000000000ULL, 100000000000000000ULL,
                                    1000000000000000000ULL};

constexpr double kPow10Double[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

constexpr int kMaxPow5 = 31; // 5^31 * 2^53 still fits in 128 bits

constexpr u128 pow5(int n)
{
    u128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 5;
    return p;
}

// |x| * 10^a cut to an integer: the floor, and whether the cut-off part is below, at or above a half.
struct Scaled {
    u128 floor = 0;
    int fraction = 0; // -1 below half (or nothing cut), 0 exactly half, 1 above half
};

// |x| = mantissa * 2^-shift exactly; 10^a = 2^a * 5^a.
Scaled scaleByPow10(std::uint64_t mantissa, int shift, int a)
{
    static const auto powers = [] {
        std::array<u128, kMaxPow5 + 1> p{};
        for (int i = 0; i <= kMaxPow5; ++i)
            p[std::size_t(i)] = pow5(i);
        return p;
    }();
    const u128 product = u128(mantissa) * powers[std::size_t(a)];
    const int right = shift - a;
    if (right <= 0)
        return {product << -right, -1};
    if (right >= 127)
        return {0, -1}; // not reached for the exponents allowed here
    const u128 cut = product & ((u128(1) << right) - 1);
    const u128 half = u128(1) << (right - 1);
    return {product >> right, cut < half ? -1 : (cut == half ? 0 : 1)};
}

} // namespace

// Integer form of the text rounding below: the 18 significant digits are the scaled value
// rounded to an integer (ties to even), the kept digits are those rounded half up, and the
// result is the nearest double to kept / 10^decimals. Values whose scaled digits leave 53 bits
// or 128-bit arithmetic take the text route; none of them is a sum of money.
double RoundDecimals(double x, int decimals)
{
    if (!std::isfinite(x))
        return x;
    if (x == 0)
        return 0.0; // no negative zero
    if (decimals < 0)
        decimals = 0;
    if (decimals > 22)
        return RoundDecimalsThroughText(x, decimals);

    // |x| = mantissa * 2^-shift, read off the bits.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    const int biased = int((bits >> 52) & 0x7FF);
    if (biased == 0)
        return RoundDecimalsThroughText(x, decimals); // subnormal
    const std::uint64_t mantissa = (bits & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52);
    const int shift = 1075 - biased;
    if (shift <= 0 || (shift < 53 && (mantissa & ((std::uint64_t(1) << shift) - 1)) == 0))
        return x; // whole numbers keep every digit at any number of decimals

    // 2^(b-1) <= |x| < 2^b puts the decimal exponent at about (b-1) log10 2; the exact floor of
    // the scaled value settles it.
    int exponent = ((52 - shift) * 78913) >> 18;
    if (exponent + 2 + decimals + 1 < 0)
        return 0.0; // the first digit lies two places or more below the last kept one
    Scaled scaled;
    for (;;) {
        const int scale = 17 - exponent;
        if (scale < 0 || scale > kMaxPow5)
            return RoundDecimalsThroughText(x, decimals);
        scaled = scaleByPow10(mantissa, shift, scale);
        if (scaled.floor >= kPow10[18])
            ++exponent;
        else if (scaled.floor < kPow10[17])
            --exponent;
        else
            break;
    }
    // 18 significant digits, ties to even.
    auto digits = static_cast<std::uint64_t>(scaled.floor);
    if (scaled.fraction > 0 || (scaled.fraction == 0 && (digits & 1)))
        ++digits;
    if (digits == kPow10[18]) {
        digits = kPow10[17];
        ++exponent;
    }

    const long long cut = 17LL - exponent - decimals; // digits below 10^-decimals
    if (cut <= 0)
        return x; // nothing after the 18th digit to round, and 18 digits give x back exactly
    if (cut > 18)
        return 0.0;
    const std::uint64_t unit = kPow10[cut];
    const std::uint64_t kept = (digits + unit / 2) / unit; // half away from zero on the magnitude
    if (kept == 0)
        return 0.0; // no negative zero
    if (kept > (std::uint64_t(1) << 53))
        return RoundDecimalsThroughText(x, decimals);
    // Both operands are exact, so the quotient is the nearest double to kept / 10^decimals.
    const double result = double(kept) / kPow10Double[decimals];
    return x < 0 ? -result : result;
}

QString ZeroPadInt(int n, int width)
{
    const QString digits = QString::number(qAbs(qlonglong(n)));
    const QString sign = n < 0 ? QStringLiteral("-") : QString();
    const qsizetype padding = width - sign.size() - digits.size();
    return sign + QString(qMax<qsizetype>(padding, 0), QLatin1Char('0')) + digits;
}
