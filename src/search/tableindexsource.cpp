// Reads the record texts with one ordered query and joins the column texts as SQLite hands them
// over, without going through QVariant: this is the rebuild's inner loop.

#include "search/tableindexsource.h"

#include "search/sqlitestatement.h"

#include <SQLiteCpp/Database.h>

namespace vellumix {

TableIndexSource::TableIndexSource(SQLite::Database &db, QString table) : m_db(db), m_table(std::move(table))
{}

QStringList TableIndexSource::fieldNames() const
{
    QStringList names;
    SqliteStatement info(m_db.getHandle(), "SELECT name FROM pragma_table_info(?1)");
    const QByteArray table = m_table.toUtf8();
    info.bindText(1, table);
    while (info.step())
        names.append(info.columnString(0));
    return names;
}

void TableIndexSource::forEachRecord(const QList<int> &fields, const RecordVisitor &visit) const
{
    const QStringList names = fieldNames();
    if (names.isEmpty())
        return;
    QByteArray sql = "SELECT " + SqliteStatement::quoteIdentifier(QStringLiteral("ID"));
    for (const int f : fields)
        sql += ", " + SqliteStatement::quoteIdentifier(names.at(f));
    sql += " FROM " + SqliteStatement::quoteIdentifier(m_table) + " ORDER BY 1";
    SqliteStatement select(m_db.getHandle(), sql);
    QByteArray text;
    const int columns = int(fields.size());
    while (select.step()) {
        text.clear();
        for (int c = 1; c <= columns; ++c) {
            if (c > 1)
                text += IndexText::kSeparator;
            switch (select.columnType(c)) {
            case SqliteStatement::Text:
                text.append(select.columnText(c), select.columnBytes(c));
                break;
            case SqliteStatement::Integer:
                text += QByteArray::number(select.columnInt64(c));
                break;
            case SqliteStatement::Float:
                IndexText::appendDouble(text, select.columnDouble(c));
                break;
            default:
                // NULL and binary values hold no words.
                break;
            }
        }
        visit(select.columnInt64(0), text.constData(), int(text.size()));
    }
}

} // namespace vellumix
