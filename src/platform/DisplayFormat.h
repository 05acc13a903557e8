#pragma once

#include <QString>
#include <QVariant>

// Display formats of grid columns and footers, in the notation of the forms' descriptions:
// "0.00" (amounts), "0.00000" (prices), "0" (whole numbers), "#,##0.00" (thousands grouped),
// "0.##" (up to two decimals, trailing zeros dropped); a format holding "yyyy", "MM" or "dd"
// formats dates. An empty format shows the value plainly.

// The number under a numeric format; rounded half away from zero like every amount of the
// program. Text in the format around the digits (a unit, a percent sign) is kept as it stands.
QString FormatNumber(double value, const QString& format);

// A number without format: whole numbers without decimals, others with up to 15 significant
// digits, never in exponent notation.
QString PlainNumberText(double value);

// What a cell shows: empty for an empty value; numbers (and numeric text) under a numeric
// format; dates and date texts ("yyyy-MM-dd[ HH:mm:ss]") under a date format; text as it is.
QString DisplayText(const QVariant& value, const QString& format);

// Whether the format is one for numbers (as opposed to dates or nothing).
bool IsNumberFormat(const QString& format);

// The signs a date format of the fields yyyy, MM, dd, HH, mm, ss and zzz alone writes between its
// digits ("-", ":", " "): every date it shows is digits and these. Null for other formats (month
// names, quoted text), which may show anything.
QString DateFormatSigns(const QString& format);
