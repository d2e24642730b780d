// DatasetGridSource: the grid's rows are the dataset's visible rows.

#include "core/datasetgridsource.h"

#include "core/dataset.h"

namespace vellumix {

DatasetGridSource::DatasetGridSource(Dataset &dataset, PostMode mode, QObject *parent)
    : GridDataSource(parent), m_dataset(&dataset), m_mode(mode), m_fieldNames(dataset.fieldNames())
{
    connect(&dataset, &Dataset::reset, this, &DatasetGridSource::datasetReset);
    connect(&dataset, &Dataset::rowChanged, this, &GridDataSource::rowChanged);
    connect(&dataset, &Dataset::rowInserted, this, [this](int row) { Q_EMIT rowsInserted(row, 1); });
    connect(&dataset, &Dataset::rowRemoved, this, [this](int row) { Q_EMIT rowsRemoved(row, 1); });
}

DatasetGridSource::~DatasetGridSource() = default;

void DatasetGridSource::datasetReset()
{
    // Fields change only with a reset (load, restructure), so the names are kept until then.
    m_fieldNames = m_dataset ? m_dataset->fieldNames() : QStringList();
    Q_EMIT reset();
}

int DatasetGridSource::rowCount() const
{
    return m_dataset ? m_dataset->recordCount() : 0;
}

QVariant DatasetGridSource::value(int row, int field) const
{
    if (!m_dataset || row < 0 || row >= m_dataset->recordCount() || field < 0 ||
        field >= m_dataset->fieldCount())
        return {};
    return m_dataset->valueAt(row, field);
}

namespace {

// An edit this call began, or a value the file refused, is undone; a value that did not fit
// changed nothing, and an edit the user had open keeps its other values. A new row stays pending
// either way, so a refused write never loses what was typed into it.
void undo(Dataset &ds, bool ours)
{
    if (ours && ds.state() == Dataset::State::Edit)
        ds.cancel();
}

} // namespace

bool DatasetGridSource::setValue(int row, int field, const QVariant &value)
{
    m_lastError.clear();
    if (!m_dataset || m_readOnly)
        return false;
    return writeValue(*m_dataset, row, field, value, m_mode, &m_lastError);
}

bool DatasetGridSource::writeValue(Dataset &ds, int row, int field, const QVariant &value, PostMode mode,
                                   QString *error)
{
    if (row < 0 || row >= ds.recordCount() || field < 0 || field >= ds.fieldCount())
        return false;
    bool startedEdit = false;
    bool posting = false;
    try {
        if (ds.recNo() != row && !ds.setRecNo(row))
            return false;
        if (ds.recNo() != row) // a post handler changed the rows under us
            return false;
        if (!ds.isEditing()) {
            if (!ds.edit())
                return false;
            startedEdit = true;
        }
        ds.setValue(field, value);
        if (mode == PostMode::PostEachValue) {
            posting = true;
            if (!ds.post()) {
                undo(ds, true);
                return false;
            }
        }
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        undo(ds, startedEdit || posting);
        return false;
    }
}

QVariant DatasetGridSource::rowId(int row) const
{
    if (!m_dataset || row < 0 || row >= m_dataset->recordCount())
        return {};
    const qint64 id = m_dataset->rowId(row);
    if (id < 0)
        return {};
    return QVariant(static_cast<qlonglong>(id));
}

int DatasetGridSource::fieldIndex(const QString &name) const
{
    return m_dataset ? m_dataset->fieldIndex(name) : -1;
}

int DatasetGridSource::rowOfId(const QVariant &id) const
{
    bool ok = false;
    const qint64 key = id.toLongLong(&ok);
    if (!m_dataset || !ok)
        return -1;
    return m_dataset->rowOfId(key);
}

} // namespace vellumix
