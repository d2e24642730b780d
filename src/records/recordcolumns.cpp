// Adding, editing and deleting columns in the table and the schema together.

#include "records/recordcolumns.h"

#include "core/documentstore.h"
#include "core/memorydataset.h"
#include "core/tabledataset.h"
#include "schema/columnstorage.h"
#include "schema/tableschema.h"

#include <optional>

namespace vellumix {

namespace {

// The schema text before a change, put back when a later step fails.
class SchemaBackup final
{
public:
    explicit SchemaBackup(DocumentStore &store)
        : m_store(store), m_text(store.find(TableSchema::documentName()))
    {}
    Q_DISABLE_COPY_MOVE(SchemaBackup)

    void restore() noexcept
    {
        try {
            m_store.write(TableSchema::documentName(), m_text.value_or(QString()));
        } catch (...) {
            // The failure that brought us here is the one the caller reports.
        }
    }

private:
    DocumentStore &m_store;
    std::optional<QString> m_text;
};

} // namespace

RecordColumns::RecordColumns(SQLite::Database &db, MemoryDataset &master, TableDataset &details,
                             DocumentStore &store, MessageSink &messages)
    : m_db(db), m_master(master), m_details(details), m_store(store), m_messages(messages)
{}

Dataset &RecordColumns::table(FieldLevel level)
{
    if (level == FieldLevel::Details)
        return m_details;
    return m_master;
}

QString RecordColumns::newFieldName(FieldLevel level, ColumnType type)
{
    Dataset &t = table(level);
    return columnchange::newFieldName(t.tableName(), t.fieldNames(), type);
}

void RecordColumns::saveMaster()
{
    m_master.save(m_db);
}

QString RecordColumns::addColumn(FieldLevel level, const ColumnEditorValues &values)
{
    if (!columnchange::acceptCaption(values.caption, m_messages))
        return {};
    Dataset &t = table(level);
    TableSchema schema = TableSchema::load(m_store); // a damaged schema stops here, nothing changed
    ColumnEditorValues entry = values;
    entry.name = newFieldName(level, entry.type());
    columnchange::appendEntry(schema, level, entry);

    SchemaBackup backup(m_store);
    t.addField(columntypes::fieldDef(entry.name, entry.type()));
    try {
        schema.save(m_store);
        if (level == FieldLevel::Master)
            saveMaster();
    } catch (...) {
        backup.restore();
        try {
            t.removeField(entry.name);
        } catch (...) {
        }
        throw;
    }
    return entry.name;
}

bool RecordColumns::editColumn(FieldLevel level, const QString &caption, const ColumnEditorValues &values)
{
    return columnchange::editColumn(m_store, level, caption, values, m_messages);
}

bool RecordColumns::deleteColumn(FieldLevel level, const QString &caption)
{
    TableSchema schema = TableSchema::load(m_store);
    const FieldEntry entry = columnchange::entryByCaption(schema, level, caption);
    if (entry.isNull())
        return false;
    const QString name = entry.name();
    schema.fields(level).remove(entry);
    Dataset &t = table(level);
    const bool hasField = t.hasField(name);

    // The master table first reaches the file as it stands, so a failure further on can read the
    // column back with every value.
    if (level == FieldLevel::Master && hasField)
        saveMaster();
    SchemaBackup backup(m_store);
    schema.save(m_store);
    if (!hasField)
        return true;
    try {
        t.removeField(name);
        if (level == FieldLevel::Master)
            saveMaster();
    } catch (...) {
        backup.restore();
        if (level == FieldLevel::Master) {
            try {
                m_master.load(m_db);
            } catch (...) {
            }
        }
        throw;
    }
    return true;
}

} // namespace vellumix
