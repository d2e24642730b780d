// Item model over the display rows of one view.
#include "gridtablemodel.h"

#include "griddatasource.h"

namespace vellumix {

// Presents the entries of ViewRows as a flat Qt table, with the visible columns cached in
// m_columns. Reads go from model row to entry, then through order() to a source row and by field
// name to the value. Edits go to the source alone, and its rowChanged signal brings them back as
// dataChanged or a reset. Structure, order and row count changes rebuild both caches.
GridTableModel::GridTableModel(BandedView *view, GridDataSource *source, QObject *parent)
    : QAbstractTableModel(parent), m_view(view), m_source(source)
{
    m_rows.rebuild(*m_view, m_source);
    m_columns = m_view->visibleColumns();
    auto reset = [this] { rebuild(); };
    connect(m_view, &BandedView::structureChanged, this, reset);
    connect(m_view, &BandedView::rowsOrderChanged, this, reset);
    connect(m_source, &GridDataSource::reset, this, reset);
    connect(m_source, &GridDataSource::rowsInserted, this, reset);
    connect(m_source, &GridDataSource::rowsRemoved, this, reset);
    connect(m_source, &GridDataSource::rowChanged, this, [this](int sourceRow) {
        // A changed value can move the row when the view is sorted or grouped.
        if (!m_view->sortColumns().isEmpty() || !m_view->groupColumns().isEmpty() ||
            m_view->filter().isInForce()) {
            rebuild();
            return;
        }
        const int r = m_rows.entryOfSourceRow(sourceRow);
        // A row that is not on display gives a negative entry. Without columns the last index
        // would be column -1, so nothing is emitted then.
        if (r >= 0 && !m_columns.isEmpty())
            Q_EMIT dataChanged(index(r, 0), index(r, columnCount() - 1));
    });
}

void GridTableModel::rebuild()
{
    // Rows and columns must change between begin and end, because rowCount() and columnCount()
    // read these caches directly and persistent indexes are dropped by the reset.
    beginResetModel();
    m_rows.rebuild(*m_view, m_source);
    m_columns = m_view->visibleColumns();
    endResetModel();
}

int GridTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children: group rows lie beside their data rows,
    // not above them in a tree.
    return parent.isValid() ? 0 : m_rows.entryCount();
}

int GridTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridTableModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const ViewRows::Entry e = m_rows.entry(index.row());
    const bool group = e.kind == ViewRows::Entry::Kind::Group;
    if (role == IsGroupRole)
        return group;
    // For a data entry e.index is a position in order(), not a source row: with order {4, 0, 2},
    // index 1 means source row 0.
    if (role == SourceRowRole)
        return group ? -1 : m_rows.order()[size_t(e.index)];
    const GridColumn *c = m_columns[index.column()];
    if (group) {
        // The group text stands in the first column only; the other cells of a group row stay
        // empty.
        if (role == Qt::DisplayRole && index.column() == 0)
            return m_rows.groupText(e.index, m_locale);
        return {};
    }
    const int row = m_rows.order()[size_t(e.index)];
    const int field = m_source->fieldIndex(c->fieldName());
    // A column whose field the source lacks gives empty cells for every role below, alignment
    // included.
    if (field < 0)
        return {};
    const QVariant v = m_source->value(row, field);
    switch (role) {
    case Qt::DisplayRole:
        // A check box cell shows its value through CheckStateRole, so it has no text beside the
        // box.
        return c->kind() == GridEditorKind::CheckBox ? QVariant() : QVariant(c->displayText(v, m_locale));
    case Qt::EditRole:
        return v;
    case Qt::CheckStateRole:
        if (c->kind() == GridEditorKind::CheckBox)
            return v.toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        return int(c->alignment());
    default:
        return {};
    }
}

bool GridTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // flags() grants ItemIsEditable to data rows only, which is why e.index can be used as a
    // position in order() below.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || !(flags(index) & Qt::ItemIsEditable))
        return false;
    if (role != Qt::EditRole && role != Qt::CheckStateRole)
        return false;
    const ViewRows::Entry e = m_rows.entry(index.row());
    const GridColumn *c = m_columns[index.column()];
    const int field = m_source->fieldIndex(c->fieldName());
    QVariant v = value;
    // The view sends a Qt::CheckState number, but the source gets a bool: 2 (Checked) becomes
    // true, 0 and 1 become false.
    if (role == Qt::CheckStateRole)
        v = value.toInt() == Qt::Checked;
    return m_source->setValue(m_rows.order()[size_t(e.index)], field, v);
}

Qt::ItemFlags GridTableModel::flags(const QModelIndex &index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const ViewRows::Entry e = m_rows.entry(index.row());
    if (e.kind == ViewRows::Entry::Kind::Data && m_columns[index.column()]->isEditable()) {
        f |= Qt::ItemIsEditable;
        if (m_columns[index.column()]->kind() == GridEditorKind::CheckBox)
            f |= Qt::ItemIsUserCheckable;
    }
    return f;
}

QVariant GridTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < m_columns.size()) {
        if (role == Qt::DisplayRole)
            return m_columns[section]->caption();
        if (role == Qt::TextAlignmentRole)
            return int(m_columns[section]->headerAlignment());
    }
    // Numbers count model rows from 1, group rows included: a data row right below a first group
    // row is number 2.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole && section >= 0 && section < rowCount())
        return section + 1;
    return {};
}

void GridTableModel::setGroupExpanded(int modelRow, bool expanded)
{
    if (modelRow < 0 || modelRow >= rowCount())
        return;
    const ViewRows::Entry e = m_rows.entry(modelRow);
    if (e.kind != ViewRows::Entry::Kind::Group)
        return;
    // Opening or closing a group changes the number of model rows, hence a full reset. e.index is
    // the group index here, not a row position.
    beginResetModel();
    m_rows.setGroupExpanded(e.index, expanded);
    endResetModel();
}

} // namespace vellumix
