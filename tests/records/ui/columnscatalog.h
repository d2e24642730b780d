#pragma once
// A small catalog for the column windows: a database with tblCurrent (ID, Wizard, GUID, TS,
// tblCurrent4), tblDetails (ID, CurrentID, tblDetails4_TImage, tblDetails9), tblCombo and a
// "table.xml" whose entries carry the elements the editor keeps and drops.

#include "core/documentstore.h"
#include "core/memorydataset.h"
#include "core/tabledataset.h"
#include "platform/messages.h"
#include "records/recordcolumns.h"
#include "schema/fieldentry.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace SQLite {
class Database;
}

namespace vellumix::testing {

class ColumnsCatalog final
{
public:
    ColumnsCatalog();
    ~ColumnsCatalog();
    Q_DISABLE_COPY_MOVE(ColumnsCatalog)

    SQLite::Database &db() { return *m_db; }
    DocumentStore &store() { return m_store; }
    MemoryDataset &master() { return m_master; }
    TableDataset &details() { return *m_details; }
    ScriptedMessages &messages() { return m_messages; }
    RecordColumns &columns() { return *m_columns; }

    QString schemaText() const;
    // The fields of a table as the database file has them.
    QStringList fileFields(const QString &table);
    // The children of an entry as "Name=text", in document order.
    QStringList entryChildren(FieldLevel level, const QString &name) const;
    QStringList entryNames(FieldLevel level) const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SQLite::Database> m_db;
    DocumentStore m_store;
    MemoryDataset m_master;
    std::unique_ptr<TableDataset> m_details;
    ScriptedMessages m_messages;
    std::unique_ptr<RecordColumns> m_columns;
};

} // namespace vellumix::testing
