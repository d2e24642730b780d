// Text forms of numbers for the script library and the order formulas.

#include "script/numbertext.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vellumix::script {

// Converts numbers to text and back with a decimal separator that the caller passes in;
// decimalSeparator takes it from a locale as the first character, or '.' if there is none.
// formatFloat lets snprintf round to 15 significant digits and then places the separator and zeros
// by exponent. parseFloat and parseInt scan the text by hand, return false for what they don't
// accept and write *out only on success. The two directions aren't symmetric: parseFloat needs a
// digit, so it rejects the "INF" and "NAN" that formatFloat produces.
QChar decimalSeparator(const QLocale &locale)
{
    const QString d = locale.decimalPoint();
    return d.isEmpty() ? QChar(u'.') : d.at(0);
}

QString formatFloat(double value, QChar decimalPoint)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Negative zero also compares equal to 0, so it prints without a sign.
    if (value == 0)
        return QStringLiteral("0");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", value);
    // buf: [-]d.dddddddddddddde[+-]XX
    const char *p = buf;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    QString digits;
    while (*p && *p != 'e') {
        if (*p != '.')
            digits.append(QLatin1Char(*p));
        ++p;
    }
    // The exponent is read after rounding, so a carry is already in it: 999999999999999.9 becomes
    // 1.00000000000000e+15 in buf and comes out as "1E15".
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    // One digit must stay, because the scientific branch reads digits.at(0).
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);
    QString r;
    if (negative)
        r.append(u'-');
    if (exponent >= 15 || exponent < -5) {
        r.append(digits.at(0));
        if (digits.size() > 1) {
            r.append(decimalPoint);
            r.append(QStringView(digits).mid(1));
        }
        r.append(u'E');
        r.append(QString::number(exponent));
        return r;
    }
    if (exponent < 0) {
        r.append(u'0');
        r.append(decimalPoint);
        // 0.00012 has digits "12" and exponent -4, so three zeros follow the separator.
        r.append(QString(-exponent - 1, u'0'));
        r.append(digits);
        return r;
    }
    const int intDigits = exponent + 1;
    // 120 has digits "12" and intDigits 3, so one stripped zero is put back; 1234.5 has "12345"
    // and 4, so it splits into "1234" and "5".
    if (digits.size() <= intDigits) {
        r.append(digits);
        r.append(QString(intDigits - digits.size(), u'0'));
    } else {
        r.append(QStringView(digits).left(intDigits));
        r.append(decimalPoint);
        r.append(QStringView(digits).mid(intDigits));
    }
    return r;
}

static bool isBlank(QChar c)
{
    // Tabs, line feeds and other control characters count as blank; a no-break space doesn't.
    return c.unicode() <= 32;
}

bool parseFloat(const QString &text, QChar decimalPoint, double *out)
{
    qsizetype b = 0, e = text.size();
    while (b < e && isBlank(text.at(b)))
        ++b;
    while (e > b && isBlank(text.at(e - 1)))
        --e;
    // c collects the number with '.' in place of decimalPoint, so strtod gets the same form for
    // each locale.
    QByteArray c;
    qsizetype i = b;
    if (i < e && (text.at(i) == u'+' || text.at(i) == u'-'))
        c.append(char(text.at(i++).unicode()));
    int mantissaDigits = 0;
    while (i < e && text.at(i) >= u'0' && text.at(i) <= u'9') {
        c.append(char(text.at(i++).unicode()));
        ++mantissaDigits;
    }
    if (i < e && text.at(i) == decimalPoint) {
        ++i;
        c.append('.');
        while (i < e && text.at(i) >= u'0' && text.at(i) <= u'9') {
            c.append(char(text.at(i++).unicode()));
            ++mantissaDigits;
        }
    }
    // Digits on one side of the separator are enough: "5." and ".5" pass, a lone sign or separator
    // fails.
    if (mantissaDigits == 0)
        return false;
    if (i < e && (text.at(i) == u'e' || text.at(i) == u'E')) {
        c.append('e');
        ++i;
        if (i < e && (text.at(i) == u'+' || text.at(i) == u'-'))
            c.append(char(text.at(i++).unicode()));
        int expDigits = 0;
        while (i < e && text.at(i) >= u'0' && text.at(i) <= u'9') {
            c.append(char(text.at(i++).unicode()));
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    if (i != e)
        return false;
    *out = std::strtod(c.constData(), nullptr);
    return true;
}

bool parseInt(const QString &text, qint64 *out)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlank(text.at(i)))
        ++i;
    bool negative = false;
    // The sign comes before the base prefix, so "-$10" is -16 and "$-10" fails.
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-'))
        negative = text.at(i++) == u'-';
    int base = 10;
    if (i < n && text.at(i) == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && text.at(i) == u'0' && (text.at(i + 1) == u'x' || text.at(i + 1) == u'X')) {
        base = 16;
        i += 2;
    }
    // Catches empty text, a lone sign, and "$" or "0x" with no digit after it.
    if (i >= n)
        return false;
    quint64 v = 0;
    for (; i < n; ++i) {
        const char16_t ch = text.at(i).unicode();
        int digit;
        if (ch >= u'0' && ch <= u'9')
            digit = ch - u'0';
        else if (base == 16 && ch >= u'a' && ch <= u'f')
            digit = ch - u'a' + 10;
        else if (base == 16 && ch >= u'A' && ch <= u'F')
            digit = ch - u'A' + 10;
        else
            return false;
        v = v * quint64(base) + quint64(digit);
        if (v > (quint64(1) << 63))
            return false;
    }
    // v is the magnitude, and 2^63 fits only as a negative number: -9223372036854775808 passes,
    // the same digits without the minus fail.
    if (!negative && v > quint64(INT64_MAX))
        return false;
    *out = negative ? qint64(0 - v) : qint64(v);
    return true;
}

} // namespace vellumix::script
