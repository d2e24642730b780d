// TableDataset: rows of one range held for the grid, every change written through at once.

#include "core/tabledataset.h"

#include "core/datasetsql.h"

using namespace Qt::StringLiterals;

namespace vellumix {

using datasetsql::Stmt;

class TableDataset::Statements
{
public:
    Statements(SQLite::Database &db, const QString &tableName, const FieldDefs &fields)
    {
        const QString table = quoteIdentifier(tableName);
        QStringList names, marks, sets;
        for (const FieldDef &f : fields) {
            names << quoteIdentifier(f.name);
            marks << u"?"_s;
            sets << quoteIdentifier(f.name) % u" = ?";
        }
        insert = std::make_unique<Stmt>(db, u"INSERT INTO " % table % u" (" % names.join(u", "_s) %
                                                u") VALUES (" % marks.join(u", "_s) % u')');
        update = std::make_unique<Stmt>(db, u"UPDATE " % table % u" SET " % sets.join(u", "_s) %
                                                u" WHERE \"ID\" = ?");
        remove = std::make_unique<Stmt>(db, u"DELETE FROM " % table % u" WHERE \"ID\" = ?");
    }
    std::unique_ptr<Stmt> insert, update, remove;
};

TableDataset::TableDataset(SQLite::Database &db, QString tableName, QObject *parent)
    : Dataset(std::move(tableName), parent), m_db(db)
{}

TableDataset::~TableDataset() = default;

void TableDataset::open()
{
    const FieldDefs fields = datasetsql::tableFields(m_db, tableName());
    if (fields.isEmpty())
        throw DatasetError(u"The database has no table " % tableName());
    const bool linked = m_masterId && std::any_of(fields.begin(), fields.end(), [](const FieldDef &f) {
                            return f.name.compare(systemfields::CurrentId, Qt::CaseInsensitive) == 0;
                        });
    if (m_masterId && !linked)
        throw DatasetError(u"Table " % tableName() % u" has no field \"CurrentID\"");
    std::vector<DatasetColumn> columns = datasetsql::readRows(
        m_db, tableName(), fields, linked ? systemfields::CurrentId : QString(), m_masterId.value_or(0));
    m_statements.reset();
    replaceContents(fields, std::move(columns), Stored);
}

void TableDataset::setMasterId(std::optional<qint64> currentId)
{
    if (!checkBrowseMode())
        throw DatasetError(u"The pending edit of " % tableName() % u" could not be posted");
    m_masterId = currentId;
    open();
}

TableDataset::Statements &TableDataset::statements()
{
    if (!m_statements)
        m_statements = std::make_unique<Statements>(m_db, tableName(), fields());
    return *m_statements;
}

void TableDataset::writeRow(int rawRow, bool isNew)
{
    Statements &s = statements();
    const int n = fieldCount();
    const auto insertRow = [&] {
        for (int c = 0; c < n; ++c)
            datasetsql::bindColumnValue(s.insert->get(), c + 1, column(c), rawRow);
        s.insert->run();
    };
    if (isNew || !(rowFlags(rawRow) & Stored) || idField() < 0) {
        insertRow();
    } else {
        for (int c = 0; c < n; ++c)
            datasetsql::bindColumnValue(s.update->get(), c + 1, column(c), rawRow);
        sqlite3_bind_int64(s.update->get(), n + 1, column(idField()).intAt(rawRow));
        if (s.update->run() == 0)
            insertRow(); // deleted from the file meanwhile: keep the user's row
    }
    setRowFlags(rawRow, Stored);
}

void TableDataset::eraseRow(int rawRow)
{
    if (!(rowFlags(rawRow) & Stored) || idField() < 0 || rawIsNull(rawRow, idField()))
        return;
    Stmt &del = *statements().remove;
    sqlite3_bind_int64(del.get(), 1, column(idField()).intAt(rawRow));
    del.run();
}

qint64 TableDataset::newRowId()
{
    m_lastId = std::max(m_lastId, datasetsql::highestId(m_db, tableName())) + 1;
    return m_lastId;
}

void TableDataset::initNewRow(int rawRow)
{
    if (!m_masterId)
        return;
    const int link = fieldIndex(systemfields::CurrentId);
    if (link >= 0)
        setRawValue(rawRow, link, QVariant(static_cast<qlonglong>(*m_masterId)));
}

void TableDataset::addField(const FieldDef &def)
{
    if (!checkBrowseMode())
        throw DatasetError(u"The pending edit of " % tableName() % u" could not be posted");
    if (def.name.isEmpty() || hasField(def.name))
        throw DatasetError(u"Field \"" % def.name % u"\" exists already in " % tableName());
    m_statements.reset();
    {
        datasetsql::SavepointGuard step(m_db);
        datasetsql::addColumn(m_db, tableName(), def);
        step.release();
    }
    Dataset::addField(def);
}

void TableDataset::removeField(const QString &name)
{
    if (!checkBrowseMode())
        throw DatasetError(u"The pending edit of " % tableName() % u" could not be posted");
    const int index = fieldIndex(name);
    if (index < 0)
        throw DatasetError(u"No field \"" % name % u"\" in " % tableName());
    if (index == idField())
        throw DatasetError(u"The record key \"ID\" cannot be removed"_s);
    m_statements.reset();
    {
        datasetsql::SavepointGuard step(m_db);
        datasetsql::dropColumn(m_db, tableName(), field(index).name);
        step.release();
    }
    Dataset::removeField(name);
}

} // namespace vellumix
