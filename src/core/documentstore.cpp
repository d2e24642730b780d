// Document store over SQLite. The names are few, so the case-insensitive lookup compares them
// here with Qt's Unicode folding instead of SQLite's ASCII-only NOCASE.

#include "core/documentstore.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <string>

using namespace Qt::StringLiterals;

namespace vellumix {
namespace {

// Passes the byte count explicitly, because the one-argument std::string constructor would stop at
// the first NUL inside the text.
std::string utf8(const QString &text)
{
    const QByteArray b = text.toUtf8();
    return std::string(b.constData(), size_t(b.size()));
}

QString columnText(const SQLite::Column &c)
{
    // The pointer first, then its length: SQLite computes the length for the pointer it gave.
    const auto *data = static_cast<const char *>(c.getBlob());
    // A NULL column yields a null pointer with length 0, which becomes an empty QString.
    return QString::fromUtf8(data, c.getBytes());
}

} // namespace

DocumentStore::DocumentStore(SQLite::Database *db) : m_db(db) {}

void DocumentStore::setDatabase(SQLite::Database *db)
{
    m_db = db;
}

QString DocumentStore::tableName()
{
    return u"tblXml"_s;
}

void DocumentStore::ensureTable(SQLite::Database &db)
{
    db.exec("CREATE TABLE IF NOT EXISTS tblXml (Name TEXT, Xml TEXT)");
}

// Uses m_db unchecked, so callers test it first. The scan goes up by rowid and stops at the first
// match: if two rows differ only in letter case, find and write both settle on the one with the
// lower rowid.
std::optional<qint64> DocumentStore::findRow(const QString &name) const
{
    SQLite::Statement q(*m_db, "SELECT rowid, Name FROM tblXml ORDER BY rowid");
    while (q.executeStep()) {
        if (columnText(q.getColumn(1)).compare(name, Qt::CaseInsensitive) == 0)
            return q.getColumn(0).getInt64();
    }
    return std::nullopt;
}

std::optional<QString> DocumentStore::find(const QString &name) const
{
    if (!m_db)
        return std::nullopt;
    const std::optional<qint64> row = findRow(name);
    if (!row)
        return std::nullopt;
    // The name scan above leaves the Xml column out, so only the matching row's text is fetched
    // here.
    SQLite::Statement q(*m_db, "SELECT Xml FROM tblXml WHERE rowid = ?");
    q.bind(1, static_cast<int64_t>(*row));
    if (!q.executeStep())
        return std::nullopt;
    return columnText(q.getColumn(0));
}

QString DocumentStore::read(const QString &name) const
{
    return find(name).value_or(QString());
}

void DocumentStore::write(const QString &name, const QString &text)
{
    if (!m_db)
        return;
    // An update leaves the Name column alone: writing "TABLE.XML" over a row named "table.xml"
    // replaces the text but keeps the stored spelling.
    if (const std::optional<qint64> row = findRow(name)) {
        SQLite::Statement q(*m_db, "UPDATE tblXml SET Xml = ? WHERE rowid = ?");
        q.bind(1, utf8(text));
        q.bind(2, static_cast<int64_t>(*row));
        q.exec();
        return;
    }
    SQLite::Statement q(*m_db, "INSERT INTO tblXml (Name, Xml) VALUES (?, ?)");
    // bind copies the string, so the temporary from utf8 may die before exec runs.
    q.bind(1, utf8(name));
    q.bind(2, utf8(text));
    q.exec();
}

QStringList DocumentStore::names() const
{
    QStringList out;
    if (!m_db)
        return out;
    SQLite::Statement q(*m_db, "SELECT Name FROM tblXml ORDER BY rowid");
    while (q.executeStep())
        out.append(columnText(q.getColumn(0)));
    return out;
}

} // namespace vellumix
