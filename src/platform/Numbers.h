#pragma once

#include <QString>
#include <QVariant>

// Number conversions and rounding shared by every layer.

// Blank text gives 0; any other text must be a decimal number or AppError is thrown.
// The decimal point is always '.', whatever the regional settings.
int StrToIntOrZero(const QString& text);
double StrToFloatOrZero(const QString& text);

// A null or invalid variant gives 0; text goes through the Str conversions above.
int VarToIntOrZero(const QVariant& value);
double VarToFloatOrZero(const QVariant& value);

// 0 becomes a null variant so that an empty numeric column is stored as NULL.
QVariant FloatToVarNull(double value);

// Rounds x to `decimals` places: the exact value is first cut to 18 significant digits
// (nearest, ties to even), then rounded half away from zero on its decimal digits.
double RoundDecimals(double x, int decimals);

// The same rounding written on the decimal text of x: slower, kept as the reference RoundDecimals
// must agree with and for the few values outside its integer range.
double RoundDecimalsThroughText(double x, int decimals);

// Optional sign followed by ASCII digits only.
bool IsDecimalInteger(const QString& text);

// Decimal text of n, zero-padded in front to `width` characters; a sign stays in front.
QString ZeroPadInt(int n, int width);
