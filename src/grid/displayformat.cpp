// FormatFloat-style rendering: the pattern is split into sections once, each rendered per value.
#include "displayformat.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace vellumix {

namespace {

// Splits on ';' outside quotes.
QStringList splitSections(const QString &pattern)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            cur += c;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            cur += c;
        } else if (c == u';') {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

} // namespace

DisplayFormat::DisplayFormat(const QString &pattern) : m_pattern(pattern)
{
    if (pattern.isEmpty())
        return;
    const QStringList parts = splitSections(pattern);
    for (int i = 0; i < qMin(3, int(parts.size())); ++i) {
        m_sections << parseSection(parts[i]);
        m_sectionEmpty << parts[i].isEmpty();
    }
}

DisplayFormat::Section DisplayFormat::parseSection(const QString &text)
{
    Section s;
    bool inNumber = false;
    bool afterPoint = false;
    bool afterNumber = false;
    QString pendingLiteral; // literal text met between placeholders goes after the number
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"') {
            const int end = text.indexOf(c, i + 1);
            const QString lit = text.mid(i + 1, (end < 0 ? text.size() : end) - i - 1);
            (inNumber || afterNumber ? pendingLiteral : s.prefix) += lit;
            if (inNumber)
                afterNumber = true;
            i = end < 0 ? text.size() : end;
            continue;
        }
        if (!s.scientific && (c == u'0' || c == u'#')) {
            if (afterNumber && !pendingLiteral.isEmpty() && !inNumber) {
                // A second number run after literal text: keep it simple and treat as continuation.
            }
            inNumber = true;
            s.hasDigits = true;
            if (afterPoint) {
                ++s.maxDec;
                if (c == u'0')
                    s.minDec = s.maxDec;
            } else if (c == u'0') {
                ++s.minInt;
            } else if (s.minInt > 0) {
                ++s.minInt; // '#' after a '0' in the integer part still counts like Delphi does
            }
            continue;
        }
        if (c == u'.' && !afterPoint && (inNumber || i + 1 < text.size())) {
            afterPoint = true;
            inNumber = true;
            continue;
        }
        if (c == u',' && !afterPoint) {
            s.grouping = true;
            inNumber = true;
            continue;
        }
        if ((c == u'E' || c == u'e') && inNumber && i + 1 < text.size() &&
            (text[i + 1] == u'+' || text[i + 1] == u'-')) {
            s.scientific = true;
            s.expPlus = text[i + 1] == u'+';
            i += 2;
            while (i < text.size() && text[i] == u'0') {
                ++s.expDigits;
                ++i;
            }
            --i;
            continue;
        }
        if (inNumber) {
            pendingLiteral += c;
            afterNumber = true;
            inNumber = false;
        } else if (afterNumber) {
            pendingLiteral += c;
        } else {
            s.prefix += c;
        }
    }
    s.suffix = pendingLiteral;
    return s;
}

QString DisplayFormat::render(const Section &s, double v, const QLocale &locale)
{
    if (!s.hasDigits)
        return s.prefix + s.suffix;
    QString number;
    if (s.scientific) {
        int exp = v == 0 ? 0 : int(std::floor(std::log10(v)));
        double mant = v / std::pow(10.0, exp);
        const double scale = std::pow(10.0, s.maxDec);
        mant = std::round(mant * scale) / scale;
        if (mant >= 10.0) {
            mant /= 10.0;
            ++exp;
        }
        Section m = s;
        m.scientific = false;
        m.prefix.clear();
        m.suffix.clear();
        number = render(m, mant, locale);
        QString e = QString::number(std::abs(exp)).rightJustified(qMax(1, s.expDigits), u'0');
        number += u'E' + QString(exp < 0 ? u"-"_s : (s.expPlus ? u"+"_s : QString())) + e;
        return s.prefix + number + s.suffix;
    }
    const double scale = std::pow(10.0, s.maxDec);
    const double rounded = std::round(v * scale) / scale;
    QString digits = QString::number(rounded, 'f', s.maxDec);
    QString intPart = digits;
    QString decPart;
    const int dot = digits.indexOf(u'.');
    if (dot >= 0) {
        intPart = digits.left(dot);
        decPart = digits.mid(dot + 1);
    }
    while (decPart.size() > s.minDec && decPart.endsWith(u'0'))
        decPart.chop(1);
    if (intPart == u"0"_s && s.minInt == 0)
        intPart.clear();
    if (intPart.size() < s.minInt)
        intPart = intPart.rightJustified(s.minInt, u'0');
    if (s.grouping && intPart.size() > 3) {
        const QString sep = locale.groupSeparator();
        QString grouped;
        const int n = intPart.size();
        for (int i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0)
                grouped += sep;
            grouped += intPart[i];
        }
        intPart = grouped;
    }
    number = intPart;
    if (!decPart.isEmpty())
        number += locale.decimalPoint() + decPart;
    return s.prefix + number + s.suffix;
}

QString DisplayFormat::format(double value, const QLocale &locale) const
{
    if (m_sections.isEmpty())
        return locale.toString(value, 'g', 15);
    if (!std::isfinite(value))
        return locale.toString(value);
    const Section &first = m_sections[0];
    // Decide the section by the value as it will be shown, so -0.001 with "0.00" is a zero.
    auto roundedWith = [](const Section &s, double v) {
        const double scale = std::pow(10.0, s.scientific ? 15 : s.maxDec);
        return std::round(v * scale) / scale;
    };
    if (m_sections.size() >= 3 && !m_sectionEmpty[2] && roundedWith(first, value) == 0)
        return render(m_sections[2], 0, locale);
    if (value < 0) {
        if (roundedWith(first, value) == 0)
            return render(first, 0, locale);
        if (m_sections.size() >= 2 && !m_sectionEmpty[1])
            return render(m_sections[1], -value, locale);
        if (roundedWith(first, value) == 0)
            return render(first, 0, locale);
        return u'-' + render(first, -value, locale);
    }
    return render(first, value, locale);
}

QString DisplayFormat::format(const QString &pattern, double value, const QLocale &locale)
{
    return DisplayFormat(pattern).format(value, locale);
}

bool DisplayFormat::parse(const QString &text, const QLocale &locale, double *value)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    double v = locale.toDouble(t, &ok);
    if (!ok) {
        // Users paste numbers with plain spaces as group separators, or the C notation. A group
        // separator that is a comma or a point is never dropped: "1490,5" in a locale that groups
        // with commas is a typing slip, not 14905.
        QString stripped = t;
        const QString group = locale.groupSeparator();
        if (group.size() == 1 && group.at(0).isSpace())
            stripped.remove(group);
        stripped.remove(u' ');
        stripped.remove(QChar(0x00A0));
        stripped.remove(QChar(0x202F));
        v = locale.toDouble(stripped, &ok);
        if (!ok)
            v = QLocale::c().toDouble(stripped, &ok);
    }
    if (ok && value)
        *value = v;
    return ok;
}

} // namespace vellumix
