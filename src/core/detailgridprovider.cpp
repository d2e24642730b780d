// DetailGridProvider: detail views as row lists over the one details table.

#include "core/detailgridprovider.h"

#include "core/dataset.h"

#include <algorithm>

namespace vellumix {

// The four connections keep m_rows in step with the table, so a view never has to search for its
// rows on each read; rebuild() makes the first list.
DetailGridSource::DetailGridSource(Dataset &details, QString linkField, qint64 masterId, QObject *parent)
    : GridDataSource(parent), m_table(&details), m_linkName(std::move(linkField)), m_masterId(masterId)
{
    connect(&details, &Dataset::reset, this, &DetailGridSource::tableReset);
    connect(&details, &Dataset::rowInserted, this, &DetailGridSource::tableRowInserted);
    connect(&details, &Dataset::rowRemoved, this, &DetailGridSource::tableRowRemoved);
    connect(&details, &Dataset::rowChanged, this, &DetailGridSource::tableRowChanged);
    rebuild();
}

DetailGridSource::~DetailGridSource() = default;

// Asks the table itself, not m_rows. A link that does not convert to an integer never matches, so
// an empty cell is not taken for master 0.
bool DetailGridSource::linked(int tableRow) const
{
    if (!m_table || m_link < 0)
        return false;
    const QVariant v = m_table->valueAt(tableRow, m_link);
    bool ok = false;
    const qint64 id = v.toLongLong(&ok);
    return ok && v.isValid() && id == m_masterId;
}

void DetailGridSource::rebuild()
{
    m_rows.clear();
    m_fieldNames = m_table ? m_table->fieldNames() : QStringList();
    m_link = m_table ? m_table->fieldIndex(m_linkName) : -1;
    if (!m_table || m_link < 0)
        return;
    // Walk the link column directly: one integer per row, no QVariant per cell.
    const DatasetColumn &col = m_table->column(m_link);
    const int n = m_table->recordCount();
    // Reading the column by r is right only while visible rows and stored rows have the same
    // numbers, so a filtered table, or a link not stored as integers, goes through linked().
    const bool direct = !m_table->isFiltered() && col.storage() == DatasetColumn::Storage::Int;
    for (int r = 0; r < n; ++r) {
        if (direct ? (!col.isNull(r) && col.intAt(r) == m_masterId) : linked(r))
            m_rows.push_back(r);
    }
}

int DetailGridSource::tableRow(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)] : -1;
}

QVariant DetailGridSource::value(int row, int field) const
{
    const int t = tableRow(row);
    if (!m_table || t < 0 || field < 0 || field >= m_table->fieldCount())
        return {};
    return m_table->valueAt(t, field);
}

// Leaves m_rows alone even when the link field is written; only rebuild() and the table handlers
// change that list.
bool DetailGridSource::setValue(int row, int field, const QVariant &value)
{
    const int t = tableRow(row);
    if (!m_table || m_readOnly || t < 0)
        return false;
    return DatasetGridSource::writeValue(*m_table, t, field, value,
                                         DatasetGridSource::PostMode::PostEachValue);
}

QVariant DetailGridSource::rowId(int row) const
{
    const int t = tableRow(row);
    if (!m_table || t < 0)
        return {};
    const qint64 id = m_table->rowId(t);
    // A negative key becomes an invalid QVariant, the same answer as for a row outside the view.
    return id < 0 ? QVariant() : QVariant(static_cast<qlonglong>(id));
}

int DetailGridSource::fieldIndex(const QString &name) const
{
    return m_table ? m_table->fieldIndex(name) : -1;
}

void DetailGridSource::tableReset()
{
    rebuild();
    Q_EMIT reset();
}

// Rows at or after the new one move down by one, whether or not the new row belongs here. With
// m_rows {2, 5, 7}, inserting row 5 gives {2, 6, 8}; if it is linked, 5 goes in at position 1,
// giving {2, 5, 6, 8}.
void DetailGridSource::tableRowInserted(int row)
{
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), row);
    for (auto j = it; j != m_rows.end(); ++j)
        ++*j;
    if (!linked(row))
        return;
    const int pos = int(it - m_rows.begin());
    m_rows.insert(it, row);
    Q_EMIT rowsInserted(pos, 1);
}

void DetailGridSource::tableRowRemoved(int row)
{
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), row);
    // The row has left the table, so its link can't be read any more; the list alone tells whether
    // it was shown here.
    const bool mine = it != m_rows.end() && *it == row;
    const int pos = int(it - m_rows.begin());
    if (mine)
        it = m_rows.erase(it);
    for (auto j = it; j != m_rows.end(); ++j)
        --*j;
    // Emitted after the renumbering, so a listener that reads values at once gets the right rows.
    // Removing row 5 from {2, 5, 7} leaves {2, 6}.
    if (mine)
        Q_EMIT rowsRemoved(pos, 1);
}

void DetailGridSource::tableRowChanged(int row)
{
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), row);
    const bool mine = it != m_rows.end() && *it == row;
    const int pos = int(it - m_rows.begin());
    // "mine" is the membership before the change and "belongs" the one after it; a row with
    // neither raises no signal. Table row numbers stay as they are here, so no other entry is
    // shifted.
    const bool belongs = linked(row);
    if (mine && belongs) {
        Q_EMIT rowChanged(pos);
    } else if (mine) { // moved to another master record
        m_rows.erase(it);
        Q_EMIT rowsRemoved(pos, 1);
    } else if (belongs) { // moved here, or a new row got its link
        m_rows.insert(it, row);
        Q_EMIT rowsInserted(pos, 1);
    }
}

DetailGridProvider::DetailGridProvider(Dataset &details, QString linkField, QObject *parent)
    : QObject(parent), m_table(&details), m_linkField(std::move(linkField))
{}

DetailGridProvider::~DetailGridProvider() = default;

std::shared_ptr<GridDataSource> DetailGridProvider::detailSource(const QVariant &masterId)
{
    bool ok = false;
    const qint64 id = masterId.toLongLong(&ok);
    if (!m_table || !ok)
        return nullptr;
    // Made without a QObject parent, so the shared pointer alone decides its lifetime.
    auto source = std::make_shared<DetailGridSource>(*m_table, m_linkField, id);
    source->setReadOnly(m_readOnly);
    // The provider holds views weakly, just to pass on the read-only state; dropping expired
    // entries here keeps the list from growing with each view opened.
    m_sources.erase(std::remove_if(m_sources.begin(), m_sources.end(),
                                   [](const std::weak_ptr<DetailGridSource> &w) { return w.expired(); }),
                    m_sources.end());
    m_sources.push_back(source);
    return source;
}

void DetailGridProvider::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    for (const auto &w : m_sources) {
        if (auto s = w.lock())
            s->setReadOnly(readOnly);
    }
}

} // namespace vellumix
