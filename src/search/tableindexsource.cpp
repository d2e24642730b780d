// Reads the record texts with one ordered query. Text and number columns, nearly all of a record,
// are turned into text straight from the statement; dates, booleans and values stored in an
// unexpected form go through the datasets' own reading, as in memory.

#include "search/tableindexsource.h"

#include "core/datasetsql.h"
#include "search/words/sqlitestatement.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

namespace vellumix {
namespace {

std::string quoted(const QString &name)
{
    // Must be a named local, because the argument below only points into its bytes.
    const QByteArray utf8 = name.toUtf8();
    return SqliteStatement::quoteIdentifier({utf8.constData(), size_t(utf8.size())});
}

} // namespace

TableIndexSource::TableIndexSource(SQLite::Database &db, QString table) : m_db(db), m_table(std::move(table))
{}

QStringList TableIndexSource::fieldNames() const
{
    const QByteArray table = m_table.toUtf8();
    QStringList names;
    for (const std::string &name :
         SqliteStatement::tableColumns(m_db.getHandle(), {table.constData(), size_t(table.size())}))
        names.append(QString::fromStdString(name));
    return names;
}

// The numbers in fields are positions in the list read by tableFields. WordIndex works them out
// from fieldNames(), so both lists must give the columns in the same order. A table without fields
// yields no visits.
void TableIndexSource::forEachRecord(const QList<int> &fields, const RecordVisitor &visit) const
{
    const FieldDefs defs = datasetsql::tableFields(m_db, m_table);
    if (defs.isEmpty())
        return;
    // "ID" takes result column 0, so the requested fields start at column 1: fields {2, 5} are
    // read from columns 1 and 2, with their kinds at kinds[0] and kinds[1].
    std::string sql = "SELECT " + quoted(QStringLiteral("ID"));
    std::vector<FieldKind> kinds;
    for (const int f : fields) {
        sql += ", " + quoted(defs.at(f).name);
        kinds.push_back(defs.at(f).kind);
    }
    // Column 1 in SQL terms is "ID", so records are visited in ascending order of it.
    sql += " FROM " + quoted(m_table) + " ORDER BY 1";
    SqliteStatement select(m_db.getHandle(), sql);
    sqlite3_stmt *stmt = select.handle();
    QByteArray text;
    const int columns = int(fields.size());
    while (select.step()) {
        text.clear();
        for (int c = 1; c <= columns; ++c) {
            // The separator is added before the NULL check, so an empty field still keeps its
            // place: "a", NULL, "b" becomes a, two separators, b.
            if (c > 1)
                text += IndexText::kSeparator;
            // The stored type is read before any text conversion, which would make it undefined.
            const int type = sqlite3_column_type(stmt, c);
            if (type == SQLITE_NULL)
                continue;
            const FieldKind kind = kinds[size_t(c - 1)];
            if (kind == FieldKind::Text || kind == FieldKind::Memo) {
                // SQLite turns a number stored in a text column into text here; the length must be
                // asked for after that conversion.
                const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
                text.append(t, sqlite3_column_bytes(stmt, c));
            } else if (kind == FieldKind::Integer && type == SQLITE_INTEGER) {
                text += QByteArray::number(sqlite3_column_int64(stmt, c));
            } else if (kind == FieldKind::Float && (type == SQLITE_INTEGER || type == SQLITE_FLOAT)) {
                // A whole number stored in a float column is read as a double too, so it is
                // formatted like the other values of that field.
                IndexText::appendDouble(text, sqlite3_column_double(stmt, c));
            } else {
                IndexText::appendValue(text, datasetsql::readValue(stmt, c, kind));
            }
        }
        // The buffer is reused for the next record, so the visitor must finish with the pointer
        // before it returns.
        visit(select.columnInt64(0), text.constData(), int(text.size()));
    }
}

} // namespace vellumix
