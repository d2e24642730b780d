#pragma once
// Column changes that touch the database table and the table schema together: adding a column
// (a new field in tblCurrent or tblDetails and its field entry in "table.xml"), editing a
// column's entry, deleting a column (field and entry). Either both change or neither does: a
// step that fails undoes the steps before it and the error reaches the caller.
//
// The master table is the catalog's working copy in memory; a column change saves it, so the
// file and the schema agree when the change returns.

#include "schema/columnchange.h"

#include <QString>

namespace SQLite {
class Database;
}

namespace vellumix {

class Dataset;
class DocumentStore;
class MemoryDataset;
class MessageSink;
class TableDataset;

class RecordColumns final
{
    Q_DISABLE_COPY_MOVE(RecordColumns)

public:
    // The open catalog's database (the one both tables belong to), its tables and its store.
    RecordColumns(SQLite::Database &db, MemoryDataset &master, TableDataset &details, DocumentStore &store,
                  MessageSink &messages);

    Dataset &table(FieldLevel level);

    // The name a new column of that type would get in the level's table.
    QString newFieldName(FieldLevel level, ColumnType type);

    // OK of the column editor in add mode. An empty caption shows "Введите название колонки"
    // and gives "" with nothing changed. Otherwise the field is named, added to the table and
    // entered into the schema (the values' name is ignored), the master table is saved, and the
    // new field name is returned. Failures throw (DatasetError, SchemaError, SQLite::Exception)
    // after undoing what was done.
    QString addColumn(FieldLevel level, const ColumnEditorValues &values);

    // "Редактировать" of the columns dialog after OK of the editor (see columnchange::editColumn).
    bool editColumn(FieldLevel level, const QString &caption, const ColumnEditorValues &values);

    // "Удалить" of the columns dialog (no question): the first entry with that caption loses its
    // field in the table and its entry in the schema. Its value list in tblCombo and its picture
    // files stay. False when no entry has that caption. Failures throw after undoing what was done.
    bool deleteColumn(FieldLevel level, const QString &caption);

private:
    void saveMaster();

    SQLite::Database &m_db;
    MemoryDataset &m_master;
    TableDataset &m_details;
    DocumentStore &m_store;
    MessageSink &m_messages;
};

} // namespace vellumix
