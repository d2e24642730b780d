#pragma once
// Numbers as text the way the script library and the order formulas show and read them: the
// general 15-digit form of FloatToStr and the StrToFloat/StrToInt rules, with the decimal
// separator of the user's number format (a QLocale, injectable for tests).

#include <QLocale>
#include <QString>

namespace vellumix::script {

// The decimal separator of the locale's number format.
QChar decimalSeparator(const QLocale &locale);

// FloatToStr: up to 15 significant digits, fixed notation for exponents -5..14, otherwise
// "1.5E20" / "1E-6"; "INF", "-INF", "NAN" for the special values.
QString formatFloat(double value, QChar decimalPoint);

// StrToFloat with the program's number rules: surrounding blanks ignored, optional sign, digits
// with the locale's decimal separator (no group separators), optional exponent. Empty text fails.
bool parseFloat(const QString &text, QChar decimalPoint, double *out);

// StrToInt: leading blanks, optional sign, decimal digits or "$"/"0x" hexadecimal; nothing after.
bool parseInt(const QString &text, qint64 *out);

} // namespace vellumix::script
