#pragma once
// Number display formats in the Delphi FormatFloat notation the catalogs store (",0.00;-,0.00",
// "Всего 0"): up to three sections (positive;negative;zero), '0' and '#' digit placeholders,
// '.' for the decimal point, ',' for thousands grouping, quoted or plain literal text. The
// separators come from the locale the text is rendered for, so users see their own notation.

#include <QLocale>
#include <QString>

namespace vellumix {

class DisplayFormat final
{
public:
    DisplayFormat() = default;
    explicit DisplayFormat(const QString &pattern);

    const QString &pattern() const { return m_pattern; }
    bool isEmpty() const { return m_pattern.isEmpty(); }

    QString format(double value, const QLocale &locale = QLocale()) const;
    // Convenience for the common one-off use.
    static QString format(const QString &pattern, double value, const QLocale &locale = QLocale());

    // Reads a number the user typed in the locale's notation (group separators allowed).
    static bool parse(const QString &text, const QLocale &locale, double *value);

private:
    struct Section
    {
        QString prefix;
        QString suffix;
        int minInt = 0;
        int minDec = 0;
        int maxDec = 0;
        bool grouping = false;
        bool hasDigits = false;
        bool scientific = false;
        int expDigits = 0;
        bool expPlus = false;
    };
    static Section parseSection(const QString &text);
    static QString render(const Section &s, double absValue, const QLocale &locale);
    QString m_pattern;
    QList<Section> m_sections;
    QList<bool> m_sectionEmpty;
};

} // namespace vellumix
