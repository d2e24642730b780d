#pragma once
// Field definitions of the record tables and how each kind of field is stored in SQLite.
// The table schema document names column types ("varchar", "money", ...); the schema code maps
// them to a FieldKind, and everything below the schema (datasets, the catalog database, import and
// export) works with FieldKind only.
//
// Storage, chosen so that SQLite's own ORDER BY sorts every kind correctly:
//   Integer  INTEGER          record keys and links ("ID", "CurrentID")
//   Float    REAL             the "Integer" and "money" column types (floating point by design)
//   Text     VARCHAR(size)    "varchar", "image" (the image key), "combo"; size is informational
//   Memo     TEXT             long text without a size
//   Date     DATE             ISO 8601 text "yyyy-MM-dd"
//   DateTime DATETIME         ISO 8601 text "yyyy-MM-ddTHH:mm:ss.zzz", local time ("TS")
//   Bool     BOOLEAN          INTEGER 0 / 1
//   Blob     BLOB             raw bytes (pictures of value lists)
// NULL is stored as SQL NULL for every kind; in memory it is an invalid QVariant.

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace vellumix {

enum class FieldKind
{
    Integer /*key ints*/,
    Float,
    Text,
    Date,
    Bool,
    Memo,
    DateTime,
    Blob
};

struct FieldDef
{
    QString name;
    FieldKind kind = FieldKind::Text;
    int size = 0; // characters, for Text; 0 elsewhere

    friend bool operator==(const FieldDef &, const FieldDef &) = default;
};

using FieldDefs = QList<FieldDef>;

// Declared SQL type of a column of this kind, e.g. "VARCHAR(512)" (size taken for Text; 512 when 0).
QString sqlTypeFor(FieldKind kind, int size = 0);
inline QString sqlTypeFor(const FieldDef &f)
{
    return sqlTypeFor(f.kind, f.size);
}

// The kind (and size) a declared SQL type stands for; unknown types fall back on SQLite's affinity
// rules (INT -> Integer, CHAR/CLOB/TEXT -> Memo or Text, REAL/FLOA/DOUB -> Float, BLOB or none -> Blob,
// anything else -> Float).
FieldDef fieldDefFromSql(const QString &name, const QString &declaredType);

// A name quoted as an SQL identifier ("a""b"); every field and table name reaches SQL this way.
QString quoteIdentifier(const QString &name);

// Column definition for CREATE TABLE / ALTER TABLE ADD COLUMN: quoted name and type.
QString columnSql(const FieldDef &f);

QString fieldKindName(FieldKind kind); // "Integer", "Float", ... for messages and tests

// Converts a value to what a field of this kind holds in memory: qlonglong (Integer), double (Float),
// QString (Text, Memo), QDate (Date), QDateTime (DateTime), bool (Bool), QByteArray (Blob).
// An invalid QVariant stays invalid (NULL). Texts are read in the C locale ("3.5", ISO dates,
// "True"/"False"/"-1"/"0"/"1"). Returns nullopt when the value does not convert.
std::optional<QVariant> convertToKind(FieldKind kind, const QVariant &value);

// Text forms used in files (CSV): ISO dates, '.' decimals, "True"/"False". NULL gives "".
QString valueToText(FieldKind kind, const QVariant &value);
// Reads the text form; also accepts "dd.MM.yyyy" dates and ',' as decimal separator.
// An empty text is NULL. Returns nullopt when the text does not convert.
std::optional<QVariant> valueFromText(FieldKind kind, const QString &text);

// The system fields with fixed roles.
namespace systemfields {
inline const QString Id = QStringLiteral("ID");
inline const QString CurrentId = QStringLiteral("CurrentID");
inline const QString Guid = QStringLiteral("GUID");
inline const QString Ts = QStringLiteral("TS");
inline const QString Wizard = QStringLiteral("Wizard");

bool isSystemField(const QString &name); // exact, case-sensitive names
FieldDef id();                           // Integer, the record key
FieldDef currentId();                    // Integer, the detail link
FieldDef guid();                         // Text 38
FieldDef ts();                           // DateTime
FieldDef wizard();                       // Text 512
} // namespace systemfields

} // namespace vellumix
