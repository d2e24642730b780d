// MemoryDataset: whole-table load, dirty tracking and the one-transaction save.

#include "core/memorydataset.h"

#include "core/datasetsql.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace vellumix {

using datasetsql::Stmt;

namespace {

// Identifies the main database by its file, so that load and save can compare them. The canonical
// path makes a symbolic link and its target equal. The result is empty for a database without a
// file, such as one in memory, and the plain path when no canonical one can be found.
QString databaseFile(SQLite::Database &db)
{
    const char *name = sqlite3_db_filename(db.getHandle(), "main");
    const QString path = name ? QString::fromUtf8(name) : QString();
    if (path.isEmpty())
        return {};
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

} // namespace

MemoryDataset::MemoryDataset(QString tableName, QObject *parent) : Dataset(std::move(tableName), parent) {}

MemoryDataset::~MemoryDataset() = default;

void MemoryDataset::setFieldDefs(const FieldDefs &fields)
{
    std::vector<DatasetColumn> columns;
    for (const FieldDef &f : fields)
        columns.emplace_back(f);
    m_deleted.clear();
    m_dirty.clear();
    m_nextId = 1;
    // An empty source marks the table as not taken from a database: save then creates it, and
    // refuses if a table of that name already exists.
    m_source.clear();
    m_structureChanged = true;
    replaceContents(fields, std::move(columns), 0);
}

void MemoryDataset::load(SQLite::Database &db)
{
    const FieldDefs fields = datasetsql::tableFields(db, tableName());
    if (fields.isEmpty())
        throw DatasetError(u"The database has no table " % tableName());
    // Rows and highest key are read before the change lists are cleared, so an exception from
    // either read leaves the pending changes in place.
    std::vector<DatasetColumn> columns = datasetsql::readRows(db, tableName(), fields);
    m_nextId = datasetsql::highestId(db, tableName()) + 1;
    m_deleted.clear();
    m_dirty.clear();
    m_source = databaseFile(db);
    m_structureChanged = false;
    // The Stored flag decides how save treats a row later: with it the row is updated, without it
    // inserted.
    replaceContents(fields, std::move(columns), Stored);
}

void MemoryDataset::addField(const FieldDef &def)
{
    Dataset::addField(def);
    m_structureChanged = true;
}

void MemoryDataset::removeField(const QString &name)
{
    Dataset::removeField(name);
    m_structureChanged = true;
}

bool MemoryDataset::isModified() const
{
    // An open edit counts as a change even before anything is posted.
    return m_structureChanged || changedRowCount() > 0 || isEditing();
}

int MemoryDataset::changedRowCount() const
{
    return static_cast<int>(m_deleted.size() + m_dirty.size());
}

// m_dirty holds row positions, not keys, so it must follow each shift. With {2, 5}, an insertion
// at 3 gives {2, 6}.
void MemoryDataset::rawRowInserted(int rawRow)
{
    for (int &r : m_dirty) {
        if (r >= rawRow)
            ++r;
    }
}

void MemoryDataset::rawRowRemoved(int rawRow)
{
    // The removed row leaves the list before the others move down: with {2, 3, 5}, removing 3
    // gives {2, 4}. In the opposite order, a row moved down to 3 would be erased as well.
    m_dirty.erase(std::remove(m_dirty.begin(), m_dirty.end(), rawRow), m_dirty.end());
    for (int &r : m_dirty) {
        if (r > rawRow)
            --r;
    }
}

void MemoryDataset::writeRow(int rawRow, bool isNew)
{
    Q_UNUSED(isNew);
    // The flag keeps a row from being listed twice; save would otherwise write it twice.
    if (!(rowFlags(rawRow) & Dirty))
        m_dirty.push_back(rawRow);
    setRowFlags(rawRow, rowFlags(rawRow) | Dirty);
    // Keeps the counter above keys that did not come from newRowId: with the counter at 10, a row
    // with ID 50 moves it to 51, while ID 7 leaves it at 10.
    if (idField() >= 0 && !rawIsNull(rawRow, idField()))
        m_nextId = std::max(m_nextId, column(idField()).intAt(rawRow) + 1);
}

void MemoryDataset::eraseRow(int rawRow)
{
    // Only a row that exists in the file needs a DELETE at the next save; one that was never saved
    // leaves nothing to remove. The key must be noted here, while the row's values can still be
    // read.
    if ((rowFlags(rawRow) & Stored) && idField() >= 0 && !rawIsNull(rawRow, idField()))
        m_deleted.push_back(column(idField()).intAt(rawRow));
}

qint64 MemoryDataset::newRowId()
{
    return m_nextId++;
}

MemoryDataset::SaveResult MemoryDataset::save(SQLite::Database &db)
{
    // Comes before m_dirty is used, because posting a pending edit may still add a row to it.
    if (!checkBrowseMode())
        throw DatasetError(u"The pending edit of " % tableName() % u" could not be posted");
    const QString file = databaseFile(db);
    if (!m_source.isEmpty() && file != m_source)
        throw DatasetError(u"Table " % tableName() % u" belongs to " % m_source % u", not to " % file);
    if (idField() < 0)
        throw DatasetError(u"Table " % tableName() % u" has no record key \"ID\"");

    SaveResult result;
    // One transaction; inside a caller's transaction a savepoint, so the save is still all or nothing.
    std::optional<SQLite::Transaction> transaction;
    std::optional<datasetsql::SavepointGuard> step;
    // SQLite does not nest BEGIN, so autocommit tells whether a transaction is already open.
    // IMMEDIATE asks for the write lock at once, so a competing writer shows up before any work is
    // done.
    if (sqlite3_get_autocommit(db.getHandle()))
        transaction.emplace(db, SQLite::TransactionBehavior::IMMEDIATE);
    else
        step.emplace(db);

    // Structure first, so the rows below find their columns.
    if (!datasetsql::tableExists(db, tableName())) {
        datasetsql::createTable(db, tableName(), fields());
        result.fieldsAdded = fieldCount();
    } else if (m_source.isEmpty()) {
        throw DatasetError(u"The database has a table " % tableName() % u" already; load it before saving");
    } else if (m_structureChanged) {
        const FieldDefs stored = datasetsql::tableFields(db, tableName());
        // Names are compared without case because SQLite treats "Title" and "TITLE" as one column;
        // an exact comparison would drop the column and its data, then add it again.
        auto contains = [](const FieldDefs &list, const QString &name) {
            return std::any_of(list.begin(), list.end(), [&](const FieldDef &f) {
                return f.name.compare(name, Qt::CaseInsensitive) == 0;
            });
        };
        for (const FieldDef &f : stored) {
            if (!contains(fields(), f.name)) {
                datasetsql::dropColumn(db, tableName(), f.name);
                ++result.fieldsRemoved;
            }
        }
        for (const FieldDef &f : fields()) {
            if (!contains(stored, f.name)) {
                datasetsql::addColumn(db, tableName(), f);
                ++result.fieldsAdded;
            }
        }
    }

    const QString table = quoteIdentifier(tableName());
    // The three lists follow field order, which is also the order in which the values are bound,
    // so field c belongs to parameter c + 1.
    QStringList names, marks, sets;
    for (const FieldDef &f : fields()) {
        names << quoteIdentifier(f.name);
        marks << u"?"_s;
        sets << quoteIdentifier(f.name) % u" = ?";
    }
    const int n = fieldCount();
    const int idf = idField();

    // Deletions run before the writes: a new row that takes over the ID of a deleted one would
    // otherwise be removed again.
    if (!m_deleted.empty()) {
        Stmt del(db, u"DELETE FROM " % table % u" WHERE \"ID\" = ?");
        for (qint64 id : m_deleted) {
            sqlite3_bind_int64(del.get(), 1, id);
            result.deleted += del.run();
        }
    }
    // Each statement is prepared at its first use, after the structure changes, and then reused
    // for the remaining rows.
    std::unique_ptr<Stmt> ins, upd;
    auto insertRow = [&](int r) {
        if (!ins)
            ins = std::make_unique<Stmt>(db, u"INSERT INTO " % table % u" (" % names.join(u", "_s) %
                                                 u") VALUES (" % marks.join(u", "_s) % u')');
        for (int c = 0; c < n; ++c)
            datasetsql::bindColumnValue(ins->get(), c + 1, column(c), r);
        ins->run();
        ++result.inserted;
    };
    std::sort(m_dirty.begin(), m_dirty.end()); // table order
    for (const int r : m_dirty) {
        if (!(rowFlags(r) & Stored)) {
            insertRow(r);
            continue;
        }
        if (!upd)
            upd = std::make_unique<Stmt>(db, u"UPDATE " % table % u" SET " % sets.join(u", "_s) %
                                                 u" WHERE \"ID\" = ?");
        for (int c = 0; c < n; ++c)
            datasetsql::bindColumnValue(upd->get(), c + 1, column(c), r);
        // The key follows the SET values: with 3 fields, parameters 1 to 3 are the new values and
        // 4 selects the row.
        sqlite3_bind_int64(upd->get(), n + 1, column(idf).intAt(r));
        // No row changed means the ID is missing in the file; such a row is counted as inserted,
        // not as updated.
        if (upd->run() == 0)
            insertRow(r); // the row was gone from the file: write it anew rather than lose it
        else
            ++result.updated;
    }
    // Both statements are destroyed here so that neither is still open when the transaction ends.
    ins.reset();
    upd.reset();
    if (transaction)
        transaction->commit();
    else
        step->release();

    // Reached only after the commit or release, so a save that throws keeps its lists and can be
    // repeated. Setting the flags to Stored alone clears Dirty and makes new rows take the UPDATE
    // path next time.
    for (const int r : m_dirty)
        setRowFlags(r, Stored);
    m_dirty.clear();
    m_deleted.clear();
    m_source = file;
    m_structureChanged = false;
    return result;
}

} // namespace vellumix
