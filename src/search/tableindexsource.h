#pragma once
// The master table read straight from the catalog database, for work without the program's
// in-memory table: the command-line tool and the tests. Each value is read as the record datasets
// read it (by the field kind of its declared column type), so a record gives the same indexed text
// here as from memory.

#include "search/indexsource.h"

#include <QString>

namespace SQLite {
class Database;
}

namespace vellumix {

class TableIndexSource final : public IndexSource
{
public:
    explicit TableIndexSource(SQLite::Database &db, QString table = QStringLiteral("tblCurrent"));

    // Empty when the table does not exist.
    QStringList fieldNames() const override;
    void forEachRecord(const QList<int> &fields, const RecordVisitor &visit) const override;

private:
    SQLite::Database &m_db;
    QString m_table;
};

} // namespace vellumix
