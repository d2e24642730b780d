#pragma once
// The details table: rows read from SQLite (all of them, or the detail rows of one master record
// through its "CurrentID"), and every post and delete written through to the file at once.

#include "core/dataset.h"

#include <SQLiteCpp/Database.h>

#include <memory>
#include <optional>

namespace vellumix {

class TableDataset final : public Dataset
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TableDataset)

public:
    // The database must outlive the dataset.
    explicit TableDataset(SQLite::Database &db, QString tableName = QStringLiteral("tblDetails"),
                          QObject *parent = nullptr);
    ~TableDataset() override;

    // Reads the rows of the current range. Throws DatasetError when the table does not exist.
    void open();
    void refresh() { open(); }

    // The range: only rows whose "CurrentID" is this master ID; rows inserted get it. nullopt: all rows.
    // Re-reads the rows.
    void setMasterId(std::optional<qint64> currentId);
    std::optional<qint64> masterId() const { return m_masterId; }

    // Restructure in the file (one transaction) and in memory, keeping every value.
    void addField(const FieldDef &def) override;
    void removeField(const QString &name) override;

    SQLite::Database &database() const { return m_db; }

protected:
    void writeRow(int rawRow, bool isNew) override;
    void eraseRow(int rawRow) override;
    qint64 newRowId() override;
    void initNewRow(int rawRow) override;

private:
    class Statements;
    Statements &statements();

    SQLite::Database &m_db;
    std::optional<qint64> m_masterId;
    std::unique_ptr<Statements> m_statements; // prepared for the current fields
    qint64 m_lastId = 0;
};

} // namespace vellumix
