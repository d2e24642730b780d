#pragma once
// The master table while its catalog is open: loaded whole from SQLite into memory, edited there,
// and written back by save() in one transaction that carries only what changed since the last
// load or save (inserted, changed and deleted rows, and added or removed fields). A crash or a
// killed process at any moment leaves the old or the new table in the file, never a mix.

#include "core/dataset.h"

#include <SQLiteCpp/Database.h>

#include <vector>

namespace vellumix {

class MemoryDataset final : public Dataset
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MemoryDataset)

public:
    explicit MemoryDataset(QString tableName = QStringLiteral("tblCurrent"), QObject *parent = nullptr);
    ~MemoryDataset() override;

    // An empty table with these fields, belonging to no database yet (save() creates the table).
    void setFieldDefs(const FieldDefs &fields);

    // Reads structure and rows of the table (rows in "ID" order). Any pending edit is dropped.
    // Throws DatasetError when the table does not exist, SQLite::Exception on database errors.
    void load(SQLite::Database &db);

    struct SaveResult
    {
        int inserted = 0;
        int updated = 0;
        int deleted = 0;
        int fieldsAdded = 0;
        int fieldsRemoved = 0;
    };
    // Posts a pending edit, then writes the changes in one transaction. Refuses (DatasetError) a
    // database other than the one the table was loaded from. On any error nothing is written and
    // the changes stay pending, so a later save can write them.
    SaveResult save(SQLite::Database &db);

    bool isModified() const;
    int changedRowCount() const; // rows to insert or update at the next save, plus rows to delete
    const QString &sourceFile() const { return m_source; } // canonical path of the database; "" if none

    void addField(const FieldDef &def) override;
    void removeField(const QString &name) override;

protected:
    void writeRow(int rawRow, bool isNew) override;
    void eraseRow(int rawRow) override;
    qint64 newRowId() override;
    void rawRowInserted(int rawRow) override;
    void rawRowRemoved(int rawRow) override;

private:
    // Raw rows posted since the last save, so that saving never walks the whole table.
    std::vector<int> m_dirty;
    std::vector<qint64> m_deleted; // stored IDs removed since the last save
    qint64 m_nextId = 1;
    QString m_source;
    bool m_structureChanged = false;
};

} // namespace vellumix
