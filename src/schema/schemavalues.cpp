// Value conversions of the table schema.

#include "schema/schemavalues.h"

#include "schema/schemaerror.h"

using namespace Qt::StringLiterals;

namespace vellumix {

// Converts between the texts of the schema and booleans, integers and cell alignments. The parse
// functions return nullopt for text they cannot read, and toBoolean and toInteger wrap them to
// throw a ConversionError instead. The error type keeps its message both as UTF-8 for what() and
// as the QString that message() returns.
SchemaError::SchemaError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{}

namespace schemavalues {

std::optional<bool> parseBoolean(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.compare(u"True", Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(u"False", Qt::CaseInsensitive) == 0)
        return false;
    // Any integer, however long: it is true exactly when one of its digits is not zero, so no
    // overflow can turn a valid number into an error.
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        ++i;
    // Catches the empty text and a lone sign; without it the loop would not run and both would
    // read as false.
    if (i == t.size())
        return std::nullopt;
    bool nonZero = false;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // "-0" and "000" stay false, "010" turns true. The loop runs on after a non-zero digit
        // because a later character can still make the text invalid, as in "1x".
        nonZero = nonZero || c != u'0';
    }
    return nonZero;
}

bool toBoolean(const QString &text)
{
    if (const std::optional<bool> b = parseBoolean(text))
        return *b;
    throw ConversionError(u"\""_s + text + u"\" не является логическим значением"_s);
}

QString booleanText(bool value)
{
    // parseBoolean reads both forms back, but isExactTrue does not accept "-1".
    return value ? u"-1"_s : u"0"_s;
}

QString trueFalseText(bool value)
{
    return value ? u"True"_s : u"False"_s;
}

bool isExactTrue(const QString &text)
{
    return text == u"True";
}

std::optional<int> parseInteger(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Digits only (with a sign): toInt alone would also take "0x1F" or a leading "+ ".
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        // isDigit also accepts digits of other scripts, hence the limit to ASCII. A lone sign
        // passes this loop and fails in toInt.
        if (!(c.isDigit() && c.unicode() < 128) && !(i == 0 && (c == u'-' || c == u'+')))
            return std::nullopt;
    }
    bool ok = false;
    const int v = t.toInt(&ok, 10);
    // Also reached on overflow: "2147483647" converts, "2147483648" gives nullopt, although
    // parseBoolean reads it as true.
    if (!ok)
        return std::nullopt;
    return v;
}

int toInteger(const QString &text)
{
    if (const std::optional<int> v = parseInteger(text))
        return *v;
    throw ConversionError(u"\""_s + text + u"\" не является целым числом"_s);
}

CellAlignment alignmentFromText(const QString &text)
{
    // Letter case counts: "center" falls through to Left.
    if (text == u"Center")
        return CellAlignment::Center;
    if (text == u"Right")
        return CellAlignment::Right;
    return CellAlignment::Left;
}

QString alignmentText(CellAlignment alignment)
{
    switch (alignment) {
    case CellAlignment::Center:
        return u"Center"_s;
    case CellAlignment::Right:
        return u"Right"_s;
    case CellAlignment::Left:
        break;
    }
    return u"Left"_s;
}

Qt::Alignment toQtAlignment(CellAlignment alignment)
{
    switch (alignment) {
    case CellAlignment::Center:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case CellAlignment::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case CellAlignment::Left:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

} // namespace schemavalues
} // namespace vellumix
