// Field kinds: their SQL storage, value conversion and text forms.

#include "core/fielddef.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace vellumix {

QString sqlTypeFor(FieldKind kind, int size)
{
    switch (kind) {
    case FieldKind::Integer:
        return u"INTEGER"_s;
    case FieldKind::Float:
        return u"REAL"_s;
    case FieldKind::Text:
        // A size of 0 or below becomes 512, so a Text field without a size is declared as
        // VARCHAR(512).
        return u"VARCHAR(" % QString::number(size > 0 ? size : 512) % u')';
    case FieldKind::Memo:
        return u"TEXT"_s;
    case FieldKind::Date:
        return u"DATE"_s;
    case FieldKind::DateTime:
        return u"DATETIME"_s;
    case FieldKind::Bool:
        return u"BOOLEAN"_s;
    case FieldKind::Blob:
        return u"BLOB"_s;
    }
    return u"TEXT"_s;
}

// Tries exact type names first, then a CHAR type with a length, and only then substrings. The
// order matters: "VARCHAR(38)" also contains "CHAR", so testing substrings earlier would turn it
// into a Memo and lose the 38.
FieldDef fieldDefFromSql(const QString &name, const QString &declaredType)
{
    const QString t = declaredType.trimmed().toUpper();
    // Float is the starting value and also the fallback: "MONEY" or "DECIMAL(10,2)" matches no
    // branch below and leaves it unchanged.
    FieldDef f{name, FieldKind::Float, 0};
    // The type is already in upper case, so the pattern needs capitals only. It is anchored at
    // both ends: "CHAR (10)" gives Text with size 10, while "NVARCHAR(20)" does not match and ends
    // as a Memo through the substring test.
    static const QRegularExpression sized(u"^(?:VAR)?CHAR(?:ACTER)?\\s*\\(\\s*(\\d+)\\s*\\)$"_s);
    if (t == u"INTEGER" || t == u"INT" || t == u"BIGINT")
        f.kind = FieldKind::Integer;
    else if (t == u"REAL" || t == u"FLOAT" || t == u"DOUBLE" || t == u"NUMERIC")
        f.kind = FieldKind::Float;
    else if (t == u"DATE")
        f.kind = FieldKind::Date;
    else if (t == u"DATETIME" || t == u"TIMESTAMP")
        f.kind = FieldKind::DateTime;
    else if (t == u"BOOLEAN" || t == u"BOOL")
        f.kind = FieldKind::Bool;
    else if (t == u"TEXT" || t == u"CLOB")
        f.kind = FieldKind::Memo;
    else if (t == u"BLOB")
        f.kind = FieldKind::Blob;
    else if (const auto m = sized.match(t); m.hasMatch()) {
        f.kind = FieldKind::Text;
        f.size = m.captured(1).toInt();
    } else if (t.contains(u"INT"))
        f.kind = FieldKind::Integer;
    else if (t.contains(u"CHAR") || t.contains(u"CLOB") || t.contains(u"TEXT"))
        f.kind = FieldKind::Memo;
    else if (t.isEmpty() || t.contains(u"BLOB"))
        f.kind = FieldKind::Blob;
    else if (t.contains(u"BOOL"))
        f.kind = FieldKind::Bool;
    return f;
}

QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    // Doubling an inner quote keeps it from ending the identifier early.
    quoted.replace(u'"', u"\"\""_s);
    return u'"' % quoted % u'"';
}

QString columnSql(const FieldDef &f)
{
    return quoteIdentifier(f.name) % u' ' % sqlTypeFor(f);
}

QString fieldKindName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Integer:
        return u"Integer"_s;
    case FieldKind::Float:
        return u"Float"_s;
    case FieldKind::Text:
        return u"Text"_s;
    case FieldKind::Memo:
        return u"Memo"_s;
    case FieldKind::Date:
        return u"Date"_s;
    case FieldKind::DateTime:
        return u"DateTime"_s;
    case FieldKind::Bool:
        return u"Bool"_s;
    case FieldKind::Blob:
        return u"Blob"_s;
    }
    return {};
}

namespace {

// Tries the words first, then a whole number, where anything but zero is true: "-1" gives true,
// "0" gives false. Other text, including an empty one or "1.5", gives nullopt.
std::optional<bool> boolFromText(const QString &s)
{
    const QString t = s.trimmed();
    if (t.compare(u"True"_s, Qt::CaseInsensitive) == 0 || t.compare(u"yes"_s, Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(u"False"_s, Qt::CaseInsensitive) == 0 || t.compare(u"no"_s, Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (ok)
        return n != 0;
    return std::nullopt;
}

std::optional<double> doubleFromText(const QString &s, bool allowComma)
{
    QString t = s.trimmed();
    if (allowComma && !t.contains(u'.'))
        t.replace(u',', u'.');
    bool ok = false;
    const double d = t.toDouble(&ok); // C locale, never the user's
    if (!ok)
        return std::nullopt;
    return d;
}

QDate dateFromText(const QString &s)
{
    // ISO comes first, then the dotted forms; the last one takes days and months without a leading
    // zero, such as "5.3.2024". If none fits, the result is an invalid QDate, which callers must
    // test.
    const QString t = s.trimmed();
    QDate d = QDate::fromString(t, Qt::ISODate);
    if (!d.isValid())
        d = QDate::fromString(t, u"dd.MM.yyyy"_s);
    if (!d.isValid())
        d = QDate::fromString(t, u"d.M.yyyy"_s);
    return d;
}

QDateTime dateTimeFromText(const QString &s)
{
    const QString t = s.trimmed();
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(t, Qt::ISODate);
    if (!dt.isValid()) {
        // A date without a time means the start of that day. A dotted date followed by a time does
        // not pass here, since the dotted formats must match the whole text, so it goes on to the
        // formats below.
        if (const QDate d = dateFromText(t); d.isValid())
            dt = d.startOfDay();
    }
    if (!dt.isValid())
        dt = QDateTime::fromString(t, u"dd.MM.yyyy HH:mm:ss"_s);
    // The pattern above wants two hour digits; this one takes "05.03.2024 7:08:09".
    if (!dt.isValid())
        dt = QDateTime::fromString(t, u"dd.MM.yyyy H:mm:ss"_s);
    return dt;
}

} // namespace

// The result has two levels: nullopt means the value could not be converted, while an optional
// holding an invalid QVariant is a successful NULL. Callers must test the optional before looking
// at the variant.
std::optional<QVariant> convertToKind(FieldKind kind, const QVariant &value)
{
    if (!value.isValid())
        return QVariant();
    const int type = value.metaType().id();
    const bool isText = type == QMetaType::QString || type == QMetaType::QByteArray;
    switch (kind) {
    case FieldKind::Integer: {
        if (type == QMetaType::Double || type == QMetaType::Float) {
            const double d = value.toDouble();
            // The round trip through qlonglong detects a fraction: 3.0 comes back as 3.0 and
            // passes, 3.5 comes back as 3.0 and is refused instead of being rounded.
            if (d != static_cast<double>(static_cast<qlonglong>(d)))
                return std::nullopt;
            return QVariant(static_cast<qlonglong>(d));
        }
        if (isText) {
            bool ok = false;
            // Text must be a whole number as written, so "3.0" is refused here although the double
            // 3.0 is accepted above.
            const qlonglong n = value.toString().trimmed().toLongLong(&ok);
            return ok ? std::optional<QVariant>(QVariant(n)) : std::nullopt;
        }
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        return ok ? std::optional<QVariant>(QVariant(n)) : std::nullopt;
    }
    case FieldKind::Float: {
        if (isText) {
            // The decimal comma is refused on this path; only valueFromText allows it.
            const auto d = doubleFromText(value.toString(), false);
            return d ? std::optional<QVariant>(QVariant(*d)) : std::nullopt;
        }
        bool ok = false;
        const double d = value.toDouble(&ok);
        return ok ? std::optional<QVariant>(QVariant(d)) : std::nullopt;
    }
    case FieldKind::Text:
    case FieldKind::Memo:
        if (type == QMetaType::QDate)
            return QVariant(value.toDate().toString(Qt::ISODate));
        if (type == QMetaType::QDateTime)
            return QVariant(value.toDateTime().toString(Qt::ISODateWithMs));
        // Handled before the general toString below, which would give "true" in lower case instead
        // of the form used by valueToText.
        if (type == QMetaType::Bool)
            return QVariant(value.toBool() ? u"True"_s : u"False"_s);
        // The shortest form that reads back as the same double, so 0.1 gives "0.1" without a tail
        // of rounding digits.
        if (type == QMetaType::Double)
            return QVariant(QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest));
        if (!value.canConvert<QString>())
            return std::nullopt;
        return QVariant(value.toString());
    case FieldKind::Date: {
        // Stays invalid for types not listed, numbers among them, and so ends as nullopt. A
        // QDateTime gives its date and loses the time.
        QDate d;
        if (type == QMetaType::QDate)
            d = value.toDate();
        else if (type == QMetaType::QDateTime)
            d = value.toDateTime().date();
        else if (isText)
            d = dateFromText(value.toString());
        return d.isValid() ? std::optional<QVariant>(QVariant(d)) : std::nullopt;
    }
    case FieldKind::DateTime: {
        QDateTime dt;
        if (type == QMetaType::QDateTime)
            dt = value.toDateTime();
        else if (type == QMetaType::QDate)
            dt = value.toDate().startOfDay();
        else if (isText)
            dt = dateTimeFromText(value.toString());
        return dt.isValid() ? std::optional<QVariant>(QVariant(dt)) : std::nullopt;
    }
    case FieldKind::Bool: {
        if (type == QMetaType::Bool)
            return value;
        if (isText) {
            const auto b = boolFromText(value.toString());
            return b ? std::optional<QVariant>(QVariant(*b)) : std::nullopt;
        }
        bool ok = false;
        // Numbers are tested as double, so 0.5 counts as true; going through an integer could lose
        // the fraction first.
        const double d = value.toDouble(&ok);
        return ok ? std::optional<QVariant>(QVariant(d != 0)) : std::nullopt;
    }
    case FieldKind::Blob:
        if (type == QMetaType::QByteArray)
            return value;
        // A string is taken as content and stored as its UTF-8 bytes. Base64 is decoded only in
        // valueFromText.
        if (type == QMetaType::QString)
            return QVariant(value.toString().toUtf8());
        return std::nullopt;
    }
    return std::nullopt;
}

// Expects a value already of the kind's own type, as convertToKind returns it. The conversions
// here are not checked: toLongLong, for one, gives 0 for text that is no number.
QString valueToText(FieldKind kind, const QVariant &value)
{
    if (!value.isValid())
        return {};
    switch (kind) {
    case FieldKind::Integer:
        return QString::number(value.toLongLong());
    case FieldKind::Float:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case FieldKind::Text:
    case FieldKind::Memo:
        return value.toString();
    case FieldKind::Date:
        return value.toDate().toString(Qt::ISODate);
    case FieldKind::DateTime:
        // The pattern is spelled out so that three millisecond digits are written and no zone
        // suffix, whereas Qt::ISODateWithMs adds "Z" to a UTC time.
        return value.toDateTime().toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz"_s);
    case FieldKind::Bool:
        return value.toBool() ? u"True"_s : u"False"_s;
    case FieldKind::Blob:
        return QString::fromLatin1(value.toByteArray().toBase64());
    }
    return {};
}

std::optional<QVariant> valueFromText(FieldKind kind, const QString &text)
{
    // Applies to Text and Memo as well, so an empty string written by valueToText comes back as
    // NULL.
    if (text.isEmpty())
        return QVariant();
    // Only two kinds need rules of their own: Float for the decimal comma, Blob for Base64. The
    // others share the text rules of convertToKind.
    switch (kind) {
    case FieldKind::Float: {
        const auto d = doubleFromText(text, true);
        return d ? std::optional<QVariant>(QVariant(*d)) : std::nullopt;
    }
    case FieldKind::Blob: {
        // Decoding stops at a bad character and reports failure; the default mode would skip it
        // and return altered bytes.
        const auto r =
            QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        return r ? std::optional<QVariant>(QVariant(*r)) : std::nullopt;
    }
    default:
        return convertToKind(kind, QVariant(text));
    }
}

namespace systemfields {

bool isSystemField(const QString &name)
{
    return name == Id || name == CurrentId || name == Guid || name == Ts || name == Wizard;
}

FieldDef id()
{
    return {Id, FieldKind::Integer, 0};
}
FieldDef currentId()
{
    return {CurrentId, FieldKind::Integer, 0};
}
FieldDef guid()
{
    return {Guid, FieldKind::Text, 38};
}
FieldDef ts()
{
    return {Ts, FieldKind::DateTime, 0};
}
FieldDef wizard()
{
    return {Wizard, FieldKind::Text, 512};
}

} // namespace systemfields

} // namespace vellumix
