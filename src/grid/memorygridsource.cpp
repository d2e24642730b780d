// In-memory table: values live in row lists; every change is signalled like a dataset does.
#include "memorygridsource.h"

namespace vellumix {

// Keeps a table as lists of values and signals after each change, so listeners already see the new
// rows. Rows may be shorter than the field list: reading fills the gap with null values and
// writing extends the row. The detail provider below hands out such tables by master id.
MemoryGridSource::MemoryGridSource(QStringList fields, QString idField, QObject *parent)
    : GridDataSource(parent), m_fields(std::move(fields))
{
    // With a negative index here, rowId() falls back to row numbers, which shift when rows are
    // inserted or removed.
    m_idField = fieldIndex(idField);
}

QVariant MemoryGridSource::value(int row, int field) const
{
    if (row < 0 || row >= rowCount() || field < 0 || field >= m_fields.size())
        return {};
    const QVariantList &r = m_rows[size_t(row)];
    return field < r.size() ? r[field] : QVariant();
}

bool MemoryGridSource::setValue(int row, int field, const QVariant &value)
{
    // The read-only flag stops cell edits only; adding, removing and replacing rows ignore it.
    if (m_readOnly || row < 0 || row >= rowCount() || field < 0 || field >= m_fields.size())
        return false;
    QVariantList &r = m_rows[size_t(row)];
    // Writing field 3 of a row with 2 values appends two nulls first.
    while (r.size() <= field)
        r.append(QVariant());
    r[field] = value;
    Q_EMIT rowChanged(row);
    return true;
}

QVariant MemoryGridSource::rowId(int row) const
{
    return m_idField >= 0 ? value(row, m_idField) : QVariant(row);
}

int MemoryGridSource::rowOfId(const QVariant &id) const
{
    if (m_idField < 0)
        return id.toInt() < rowCount() ? id.toInt() : -1;
    return GridDataSource::rowOfId(id);
}

int MemoryGridSource::appendRow(const QVariantList &values)
{
    m_rows.push_back(values);
    Q_EMIT rowsInserted(rowCount() - 1, 1);
    return rowCount() - 1;
}

void MemoryGridSource::insertRow(int at, const QVariantList &values)
{
    // With 3 rows, 9 becomes 3 (append) and -2 becomes 0.
    at = qBound(0, at, rowCount());
    m_rows.insert(m_rows.begin() + at, values);
    Q_EMIT rowsInserted(at, 1);
}

void MemoryGridSource::removeRows(int first, int count)
{
    // A range that does not fit entirely removes nothing and sends no signal.
    if (first < 0 || count <= 0 || first + count > rowCount())
        return;
    m_rows.erase(m_rows.begin() + first, m_rows.begin() + first + count);
    Q_EMIT rowsRemoved(first, count);
}

void MemoryGridSource::setRows(std::vector<QVariantList> rows)
{
    m_rows = std::move(rows);
    Q_EMIT reset();
}

MemoryDetailProvider::MemoryDetailProvider(QStringList fields, QString idField)
    : m_fields(std::move(fields)), m_idField(std::move(idField))
{}

MemoryDetailProvider::~MemoryDetailProvider() = default;

std::shared_ptr<GridDataSource> MemoryDetailProvider::detailSource(const QVariant &masterId)
{
    ++m_requests;
    // Called for its side effect: it creates a missing table, so the lookup below finds one.
    table(masterId);
    return m_tables.value(masterId.toString());
}

MemoryGridSource &MemoryDetailProvider::table(const QVariant &masterId)
{
    // Keys are texts, so the number 7 and the text "7" share one table.
    auto &slot = m_tables[masterId.toString()];
    if (!slot)
        slot = std::make_shared<MemoryGridSource>(m_fields, m_idField);
    return *slot;
}

} // namespace vellumix
