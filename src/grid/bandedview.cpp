// Banded view definition: column placement, bands, sort/group state and layout persistence.
#include "bandedview.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vellumix {

namespace {

// Keeps the columns and bands of a grid view together with its sorting, grouping, filter, options
// and style sheet, and writes the layout to or reads it from text sections of a GridLayout.
// Changing methods update the state first and then call notify(), which emits the signals at once
// or, between beginUpdate() and endUpdate(), gathers them into one round. A column's place is its
// band, row and col, and renumberRow() closes gaps within one band row. A column whose band is
// gone has band -1 and is hidden.
QString boolText(bool b)
{
    return b ? u"True"_s : u"False"_s;
}

// A missing key and an unknown word both give def, so an unreadable value leaves the caller's
// current setting in force. Case and outer spaces do not matter: " TRUE " reads as true.
bool readBool(const GridLayout::Section &s, const QString &key, bool def)
{
    if (!s.contains(key))
        return def;
    const QString v = s.value(key).trimmed().toLower();
    if (v == u"true"_s || v == u"1"_s || v == u"-1"_s || v == u"yes"_s)
        return true;
    if (v == u"false"_s || v == u"0"_s || v == u"no"_s)
        return false;
    return def;
}

// The whole trimmed text must be a number: "12" gives 12, while "12px" gives def and not 12.
int readInt(const GridLayout::Section &s, const QString &key, int def)
{
    bool ok = false;
    const int v = s.value(key).trimmed().toInt(&ok);
    return ok ? v : def;
}

QString sortText(GridSortOrder o)
{
    switch (o) {
    case GridSortOrder::Ascending:
        return u"Ascending"_s;
    case GridSortOrder::Descending:
        return u"Descending"_s;
    default:
        return u"None"_s;
    }
}

// The reverse of sortText(), ignoring case. Any other text counts as unsorted rather than as an
// error.
GridSortOrder sortFromText(const QString &t)
{
    if (t.compare(u"Ascending"_s, Qt::CaseInsensitive) == 0)
        return GridSortOrder::Ascending;
    if (t.compare(u"Descending"_s, Qt::CaseInsensitive) == 0)
        return GridSortOrder::Descending;
    return GridSortOrder::None;
}

} // namespace

// With owner "frmA", view "viewB" and class "TView" the result is "frmA.viewB: TView"; an empty
// owner or class drops out together with its separator.
QString LayoutNaming::viewSection(const QString &view) const
{
    QString s = owner.isEmpty() ? view : owner + u'.' + view;
    if (!viewClass.isEmpty())
        s += u": "_s + viewClass;
    return s;
}

// The column's section carries the column class but not the view class, for example
// "frmA.viewB/colC: TColumn". Saving and restoring must use the same naming, or the sections are
// not found again.
QString LayoutNaming::columnSection(const QString &view, const QString &column) const
{
    QString s = (owner.isEmpty() ? view : owner + u'.' + view) + u'/' + column;
    if (!columnClass.isEmpty())
        s += u": "_s + columnClass;
    return s;
}

BandedView::BandedView(QString name, QObject *parent) : QObject(parent), m_name(std::move(name))
{
    // A new view starts with one band, so band 0, where addColumn() counts its places, exists from
    // the start.
    m_bands.append(GridBand{});
}

BandedView::~BandedView()
{
    // The back pointers are cleared before the members are destroyed, so a column being destroyed
    // no longer points to a view that is itself going away.
    for (auto &c : m_columns)
        c->m_view = nullptr;
}

// Inside an update the flags are only merged and nothing is emitted. Otherwise the specific
// signals come first and layoutChanged() last, whatever the flags are.
void BandedView::notify(bool structure, bool rows, bool style)
{
    if (m_updateDepth > 0) {
        m_pendingStructure |= structure;
        m_pendingRows |= rows;
        m_pendingStyle |= style;
        return;
    }
    if (structure)
        Q_EMIT structureChanged();
    if (rows)
        Q_EMIT rowsOrderChanged();
    if (style)
        Q_EMIT styleChanged();
    Q_EMIT layoutChanged();
}

void BandedView::beginUpdate()
{
    ++m_updateDepth;
}

void BandedView::endUpdate()
{
    // A call without a matching beginUpdate() is ignored, so the depth cannot fall below zero.
    // With nested updates only the outermost end goes on: from depth 2 the first call leaves 1 and
    // returns.
    if (m_updateDepth == 0 || --m_updateDepth > 0)
        return;
    const bool s = m_pendingStructure;
    const bool r = m_pendingRows;
    const bool st = m_pendingStyle;
    // The flags are cleared before anything is emitted, so a slot that starts an update of its own
    // does not inherit these.
    m_pendingStructure = m_pendingRows = m_pendingStyle = false;
    if (s || r || st)
        notify(s, r, st);
}

// The new column goes after the last one in band 0, row 0: with cols 0, 1 and 4 there it gets 5,
// and with none it gets 0, because the search starts at -1. The view owns the column, and the
// returned pointer is valid only until it is removed. Names are not checked for duplicates;
// column() finds the first match.
GridColumn *BandedView::addColumn(const QString &name, const QString &fieldName)
{
    auto c = std::unique_ptr<GridColumn>(new GridColumn(this, name, fieldName));
    int maxCol = -1;
    for (const auto &o : m_columns) {
        if (o->m_band == 0 && o->m_row == 0)
            maxCol = qMax(maxCol, o->m_col);
    }
    c->m_col = maxCol + 1;
    c->m_caption = fieldName;
    m_columns.push_back(std::move(c));
    notify(true, true);
    return m_columns.back().get();
}

void BandedView::removeColumn(GridColumn *column)
{
    // The search compares addresses only, so a null pointer or a column of another view is turned
    // away before it is dereferenced.
    auto it =
        std::find_if(m_columns.begin(), m_columns.end(), [&](const auto &p) { return p.get() == column; });
    if (it == m_columns.end())
        return;
    // Band and row are copied first because erase() destroys the column, and renumberRow() needs
    // them to close the gap it leaves.
    const int band = column->m_band;
    const int row = column->m_row;
    m_columns.erase(it);
    renumberRow(band, row);
    notify(true, true);
}

void BandedView::clearColumns()
{
    // This destroys the columns, so pointers handed out earlier by column() or columns() must not
    // be used afterwards.
    m_columns.clear();
    notify(true, true);
}

GridColumn *BandedView::column(const QString &name) const
{
    for (const auto &c : m_columns) {
        if (c->m_name.compare(name, Qt::CaseInsensitive) == 0)
            return c.get();
    }
    return nullptr;
}

GridColumn *BandedView::columnByField(const QString &fieldName) const
{
    for (const auto &c : m_columns) {
        if (c->m_fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return c.get();
    }
    return nullptr;
}

QList<GridColumn *> BandedView::columns() const
{
    QList<GridColumn *> out;
    out.reserve(int(m_columns.size()));
    for (const auto &c : m_columns)
        out << c.get();
    return out;
}

// With visibleOnly a column must be visible itself and lie in an existing, visible band. Without
// it hidden columns and those with band -1 are listed too.
QList<GridColumn *> BandedView::columnsByPosition(bool visibleOnly) const
{
    QList<GridColumn *> out;
    for (const auto &c : m_columns) {
        if (visibleOnly) {
            if (!c->m_visible || c->m_band < 0 || c->m_band >= m_bands.size() || !m_bands[c->m_band].visible)
                continue;
        }
        out << c.get();
    }
    // The stable sort keeps columns with equal position keys in the order they were added.
    std::stable_sort(out.begin(), out.end(), [](const GridColumn *a, const GridColumn *b) {
        return a->positionKey() < b->positionKey();
    });
    return out;
}

QList<GridColumn *> BandedView::visibleColumns() const
{
    return columnsByPosition(true);
}

int BandedView::addBand(const QString &caption)
{
    m_bands.append(GridBand{caption, 0, true});
    notify(true, false);
    return m_bands.size() - 1;
}

void BandedView::removeBand(int index)
{
    if (index < 0 || index >= m_bands.size())
        return;
    m_bands.removeAt(index);
    // Columns must follow the shift of the band list. When band 1 of three is removed, its columns
    // get band -1 and are hidden, while those of band 2 move to band 1.
    for (auto &c : m_columns) {
        if (c->m_band == index) {
            c->m_band = -1;
            c->m_visible = false;
        } else if (c->m_band > index) {
            --c->m_band;
        }
    }
    notify(true, false);
}

void BandedView::setBandCaption(int index, const QString &caption)
{
    if (index < 0 || index >= m_bands.size())
        return;
    m_bands[index].caption = caption;
    notify(true, false);
}

void BandedView::setBandWidth(int index, int width)
{
    if (index < 0 || index >= m_bands.size())
        return;
    m_bands[index].width = qMax(0, width);
    notify(true, false);
}

void BandedView::setBandVisible(int index, bool visible)
{
    if (index < 0 || index >= m_bands.size())
        return;
    m_bands[index].visible = visible;
    notify(true, false);
}

int BandedView::bandIndexOf(const QString &caption) const
{
    for (int i = 0; i < m_bands.size(); ++i) {
        // Captions are compared with their case, unlike column names and field names; with equal
        // captions the first band is returned.
        if (m_bands[i].caption == caption)
            return i;
    }
    return -1;
}

// Only visible columns count, and the result is at least 1. A single visible column in row 2 gives
// 3, even if rows 0 and 1 are empty.
int BandedView::bandRowCount(int band) const
{
    int rows = 1;
    for (const auto &c : m_columns) {
        if (c->m_band == band && c->m_visible)
            rows = qMax(rows, c->m_row + 1);
    }
    return rows;
}

// Rewrites the cols of one band row as 0, 1, 2 and so on in their present order: 0, 2, 5 become 0,
// 1, 2. Equal cols keep the order in which the columns were added. It emits nothing, so the caller
// has to notify.
void BandedView::renumberRow(int band, int row)
{
    QList<GridColumn *> cols;
    for (const auto &c : m_columns) {
        if (c->m_band == band && c->m_row == row)
            cols << c.get();
    }
    std::stable_sort(cols.begin(), cols.end(),
                     [](const GridColumn *a, const GridColumn *b) { return a->m_col < b->m_col; });
    for (int i = 0; i < cols.size(); ++i)
        cols[i]->m_col = i;
}

// Moving does not change visibility: a column hidden by removeBand() gets a band again here but
// stays hidden until it is shown separately.
void BandedView::moveColumn(GridColumn *column, int band, int row, int col)
{
    if (!column || band < 0 || band >= m_bands.size())
        return;
    // The same row range of 0 to 99 applies when readColumn() reads a saved position.
    row = qBound(0, row, 99);
    const int oldBand = column->m_band;
    const int oldRow = column->m_row;
    QList<GridColumn *> cols;
    for (const auto &c : m_columns) {
        // The moved column is left out, so col counts places among the others. In a row A, B, C,
        // moving A to col 2 inserts it after B and C and gives B, C, A.
        if (c.get() != column && c->m_band == band && c->m_row == row)
            cols << c.get();
    }
    std::stable_sort(cols.begin(), cols.end(),
                     [](const GridColumn *a, const GridColumn *b) { return a->m_col < b->m_col; });
    cols.insert(qBound(0, col, int(cols.size())), column);
    for (int i = 0; i < cols.size(); ++i)
        cols[i]->m_col = i;
    column->m_band = band;
    column->m_row = row;
    // The row it left has a gap to close; a move within one row was already numbered by the loop
    // above.
    if (oldBand != band || oldRow != row)
        renumberRow(oldBand, oldRow);
    notify(true, false);
    // Unlike the signals of notify(), this one is not held back by beginUpdate().
    Q_EMIT columnMoved(column);
}

void BandedView::setOptions(const GridViewOptions &options)
{
    // Equal options cause no signals, so setting the same options again does not make listeners
    // rebuild.
    if (m_options == options)
        return;
    m_options = options;
    notify(true, false);
}

void BandedView::setEditable(bool editable)
{
    // The owner's permission is kept apart from m_layoutEditable, and saveLayout() writes only the
    // latter.
    m_ownerEditable = editable;
    notify(true, false);
}

void BandedView::setLayoutEditable(bool editable)
{
    m_layoutEditable = editable;
    notify(true, false);
}

void BandedView::setSortOrder(GridColumn *column, GridSortOrder order, bool keepOthers)
{
    if (!column)
        return;
    // Grouped columns keep their sorting even when the others are cleared, since groupBy() relies
    // on each group column having an order.
    if (!keepOthers) {
        for (auto &c : m_columns) {
            if (c.get() != column && c->m_groupIndex < 0) {
                c->m_sortOrder = GridSortOrder::None;
                c->m_sortIndex = -1;
            }
        }
    }
    if (order == GridSortOrder::None) {
        column->m_sortOrder = GridSortOrder::None;
        column->m_sortIndex = -1;
    } else {
        // A column that is already sorted keeps its place when only the direction changes. A newly
        // sorted one goes last: with indexes 0 and 1 in use it gets 2.
        if (column->m_sortIndex < 0) {
            int maxIndex = -1;
            for (const auto &c : m_columns)
                maxIndex = qMax(maxIndex, c->m_sortIndex);
            column->m_sortIndex = maxIndex + 1;
        }
        column->m_sortOrder = order;
    }
    // Keep sort indexes dense.
    QList<GridColumn *> sorted = sortColumns();
    // Taking a column out of the sorting leaves a gap, such as 0 and 2, which becomes 0 and 1
    // here.
    for (int i = 0; i < sorted.size(); ++i)
        sorted[i]->m_sortIndex = i;
    notify(true, true);
}

void BandedView::clearSorting()
{
    for (auto &c : m_columns) {
        // The sorting of group columns stays, as in setSortOrder().
        if (c->m_groupIndex < 0) {
            c->m_sortOrder = GridSortOrder::None;
            c->m_sortIndex = -1;
        }
    }
    notify(true, true);
}

QList<GridColumn *> BandedView::sortColumns() const
{
    QList<GridColumn *> out;
    for (const auto &c : m_columns) {
        if (c->m_sortOrder != GridSortOrder::None)
            out << c.get();
    }
    std::stable_sort(out.begin(), out.end(), [](const GridColumn *a, const GridColumn *b) {
        return a->m_sortIndex < b->m_sortIndex;
    });
    return out;
}

void BandedView::groupBy(GridColumn *column, int level)
{
    if (!column)
        return;
    QList<GridColumn *> groups = groupColumns();
    // The column is taken out first, so level counts among the other groups and regrouping acts as
    // a move. With groups A, B, C, putting A at level 1 gives B, A, C. A negative or too large
    // level puts it last.
    groups.removeAll(column);
    if (level < 0 || level > groups.size())
        level = groups.size();
    groups.insert(level, column);
    for (int i = 0; i < groups.size(); ++i)
        groups[i]->m_groupIndex = i;
    // A group column needs an order, so an unsorted one becomes ascending; keepOthers is true so
    // that the existing sorting survives. A direction already chosen is left alone.
    if (column->m_sortOrder == GridSortOrder::None)
        setSortOrder(column, GridSortOrder::Ascending, true);
    notify(true, true);
}

void BandedView::ungroup(GridColumn *column)
{
    if (!column || column->m_groupIndex < 0)
        return;
    // The index must be reset before groupColumns() is called, or the column would still be in the
    // list and be numbered again. Its sort order is not touched.
    column->m_groupIndex = -1;
    QList<GridColumn *> groups = groupColumns();
    for (int i = 0; i < groups.size(); ++i)
        groups[i]->m_groupIndex = i;
    notify(true, true);
}

void BandedView::clearGrouping()
{
    // Sort orders stay, including those that groupBy() set.
    for (auto &c : m_columns)
        c->m_groupIndex = -1;
    notify(true, true);
}

QList<GridColumn *> BandedView::groupColumns() const
{
    QList<GridColumn *> out;
    for (const auto &c : m_columns) {
        if (c->m_groupIndex >= 0)
            out << c.get();
    }
    std::stable_sort(out.begin(), out.end(), [](const GridColumn *a, const GridColumn *b) {
        return a->m_groupIndex < b->m_groupIndex;
    });
    return out;
}

void BandedView::setFilter(const GridFilter &filter)
{
    m_filter = filter;
    // A filter changes which rows are shown but not the columns or bands, so only the rows flag is
    // set.
    notify(false, true);
}

void BandedView::setGroupSummaries(const QList<GridSummaryItem> &items)
{
    m_groupSummaries = items;
    notify(true, false);
}

void BandedView::setFooterSummaries(const QList<GridSummaryItem> &items)
{
    m_footerSummaries = items;
    notify(true, false);
}

void BandedView::setStyleSheet(const GridStyleSheet &sheet)
{
    m_styleSheet = sheet;
    notify(true, false, true);
}

void BandedView::clearStyleSheet()
{
    m_styleSheet.reset();
    notify(true, false, true);
}

// Used both for saved layouts and for columnSettingsText(). The keys must match those of
// readColumn(), because a key it does not find leaves the column's current value in place.
void BandedView::writeColumn(GridLayout::Section &s, const GridColumn *c) const
{
    s.setValue(u"Caption"_s, c->m_caption);
    s.setValue(u"Width"_s, QString::number(c->m_width));
    s.setValue(u"Visible"_s, boolText(c->m_visible));
    s.setValue(u"Position.BandIndex"_s, QString::number(c->m_band));
    s.setValue(u"Position.RowIndex"_s, QString::number(c->m_row));
    s.setValue(u"Position.ColIndex"_s, QString::number(c->m_col));
    s.setValue(u"Position.LineCount"_s, QString::number(c->m_lineCount));
    s.setValue(u"SortOrder"_s, sortText(c->m_sortOrder));
    s.setValue(u"SortIndex"_s, QString::number(c->m_sortIndex));
    s.setValue(u"GroupIndex"_s, QString::number(c->m_groupIndex));
    // Only the layout's own word is stored: the owner's restrictions are never written, so a
    // view saved in a closed catalog does not close it for good.
    s.setValue(u"Options.Editing"_s, boolText(c->m_layoutEditable));
}

// Reads one column, keeping its current value for each missing key. Saved sort and group indexes
// are not applied here but collected in sorts and groups, because their final numbers depend on
// the other columns; until the caller assigns them the column holds -1.
void BandedView::readColumn(const GridLayout::Section &s, GridColumn *c,
                            QList<QPair<int, GridColumn *>> &sorts, QList<QPair<int, GridColumn *>> &groups)
{
    if (s.contains(u"Caption"_s))
        c->m_caption = s.value(u"Caption"_s);
    // A width below 8 is raised to 8, so a damaged or zero value cannot make the column too narrow
    // to see.
    c->m_width = qMax(8, readInt(s, u"Width"_s, c->m_width));
    c->m_visible = readBool(s, u"Visible"_s, c->m_visible);
    c->m_band = readInt(s, u"Position.BandIndex"_s, c->m_band);
    c->m_row = qBound(0, readInt(s, u"Position.RowIndex"_s, c->m_row), 99);
    c->m_col = readInt(s, u"Position.ColIndex"_s, c->m_col);
    c->m_lineCount = qBound(1, readInt(s, u"Position.LineCount"_s, c->m_lineCount), 99);
    if (s.contains(u"SortOrder"_s)) {
        c->m_sortOrder = sortFromText(s.value(u"SortOrder"_s));
        c->m_sortIndex = -1;
        // A sorted column without a readable index gets 1000, which puts it behind columns with
        // smaller saved indexes.
        if (c->m_sortOrder != GridSortOrder::None)
            sorts.append({readInt(s, u"SortIndex"_s, 1000), c});
    }
    if (s.contains(u"GroupIndex"_s)) {
        const int g = readInt(s, u"GroupIndex"_s, -1);
        c->m_groupIndex = -1;
        if (g >= 0)
            groups.append({g, c});
    }
    c->m_layoutEditable = readBool(s, u"Options.Editing"_s, c->m_layoutEditable);
    // The band is checked against the present band list, which is why restoreLayout() replaces the
    // bands before it reads any column.
    if (c->m_band < 0 || c->m_band >= m_bands.size()) {
        c->m_band = -1;
        c->m_visible = false;
    }
}

void BandedView::saveLayout(GridLayout &layout, const LayoutNaming &naming, bool includeFilter) const
{
    GridLayout::Section &v = layout.section(naming.viewSection(m_name));
    v.setValue(u"OptionsView.GroupByBox"_s, boolText(m_options.groupByBox));
    v.setValue(u"OptionsView.Header"_s, boolText(m_options.header));
    v.setValue(u"OptionsView.Footer"_s, boolText(m_options.footer));
    v.setValue(u"OptionsView.Indicator"_s, boolText(m_options.indicator));
    v.setValue(u"OptionsView.BandHeaders"_s, boolText(m_options.bandHeaders));
    v.setValue(u"OptionsView.ColumnAutoWidth"_s, boolText(m_options.columnAutoWidth));
    v.setValue(u"OptionsView.CellAutoHeight"_s, boolText(m_options.cellAutoHeight));
    v.setValue(u"OptionsView.CellMaxLines"_s, QString::number(m_options.cellMaxLines));
    v.setValue(u"OptionsView.GridLines"_s, boolText(m_options.gridLines));
    v.setValue(u"OptionsView.DataRowHeight"_s, QString::number(m_options.dataRowHeight));
    v.setValue(u"OptionsSelection.MultiSelect"_s, boolText(m_options.multiSelect));
    v.setValue(u"OptionsData.Editing"_s, boolText(m_layoutEditable));
    // The count tells restoreLayout() how many numbered groups of band keys to read, such as
    // "Bands.0.Caption" and "Bands.1.Caption".
    v.setValue(u"Bands.Count"_s, QString::number(m_bands.size()));
    for (int i = 0; i < m_bands.size(); ++i) {
        const QString p = u"Bands."_s + QString::number(i) + u'.';
        v.setValue(p + u"Caption"_s, m_bands[i].caption);
        v.setValue(p + u"Width"_s, QString::number(m_bands[i].width));
        v.setValue(p + u"Visible"_s, boolText(m_bands[i].visible));
    }
    if (includeFilter) {
        v.setValue(u"Filter.Active"_s, boolText(m_filter.isActive()));
        v.setValue(u"Filter.Criteria"_s, m_filter.toText());
    }
    for (const auto &c : m_columns)
        writeColumn(layout.section(naming.columnSection(m_name, c->m_name)), c.get());
}

void BandedView::restoreLayout(const GridLayout &layout, const LayoutNaming &naming,
                               const LayoutRestoreOptions &options)
{
    // Signals are held until the end, so listeners do not see bands already replaced while the
    // columns still have their old places.
    beginUpdate();
    const GridLayout::Section *v = layout.find(naming.viewSection(m_name));
    // A layout without the view's section still restores the columns that have sections of their
    // own.
    if (v) {
        // Starting from the current options lets each missing key keep its present value.
        GridViewOptions o = m_options;
        o.groupByBox = readBool(*v, u"OptionsView.GroupByBox"_s, o.groupByBox);
        o.header = readBool(*v, u"OptionsView.Header"_s, o.header);
        o.footer = readBool(*v, u"OptionsView.Footer"_s, o.footer);
        o.indicator = readBool(*v, u"OptionsView.Indicator"_s, o.indicator);
        o.bandHeaders = readBool(*v, u"OptionsView.BandHeaders"_s, o.bandHeaders);
        o.columnAutoWidth = readBool(*v, u"OptionsView.ColumnAutoWidth"_s, o.columnAutoWidth);
        o.cellAutoHeight = readBool(*v, u"OptionsView.CellAutoHeight"_s, o.cellAutoHeight);
        o.cellMaxLines = qMax(0, readInt(*v, u"OptionsView.CellMaxLines"_s, o.cellMaxLines));
        o.gridLines = readBool(*v, u"OptionsView.GridLines"_s, o.gridLines);
        o.dataRowHeight = qMax(0, readInt(*v, u"OptionsView.DataRowHeight"_s, o.dataRowHeight));
        o.multiSelect = readBool(*v, u"OptionsSelection.MultiSelect"_s, o.multiSelect);
        m_options = o;
        m_layoutEditable = readBool(*v, u"OptionsData.Editing"_s, m_layoutEditable);
        if (options.bands && v->contains(u"Bands.Count"_s)) {
            // An unreadable count falls back to 1, and the upper bound of 1000 keeps a damaged
            // number from building a huge list.
            const int n = qBound(0, readInt(*v, u"Bands.Count"_s, 1), 1000);
            QList<GridBand> bands;
            for (int i = 0; i < n; ++i) {
                const QString p = u"Bands."_s + QString::number(i) + u'.';
                bands.append(GridBand{v->value(p + u"Caption"_s), qMax(0, readInt(*v, p + u"Width"_s, 0)),
                                      readBool(*v, p + u"Visible"_s, true)});
            }
            m_bands = bands;
        }
        if (options.filter && v->contains(u"Filter.Criteria"_s)) {
            auto f = GridFilter::fromText(v->value(u"Filter.Criteria"_s));
            // Text that gives no filter leaves the present one in force.
            if (f) {
                f->setActive(readBool(*v, u"Filter.Active"_s, true));
                m_filter = *f;
            }
        }
    }
    QList<QPair<int, GridColumn *>> sorts;
    QList<QPair<int, GridColumn *>> groups;
    bool anyColumn = false;
    for (const auto &c : m_columns) {
        const GridLayout::Section *s = layout.find(naming.columnSection(m_name, c->m_name));
        if (!s)
            continue;
        // The reset runs once, at the first column section found and before any column is read;
        // later it would wipe orders just restored. So a column without a section loses its
        // sorting and grouping when another has one, while a layout with no column sections leaves
        // them all as they were.
        if (!anyColumn) {
            anyColumn = true;
            // Sorting and grouping come from the layout as a whole.
            for (auto &o : m_columns) {
                o->m_sortOrder = GridSortOrder::None;
                o->m_sortIndex = -1;
                o->m_groupIndex = -1;
            }
        }
        readColumn(*s, c.get(), sorts, groups);
    }
    // Saved indexes only give the order: 3, 7, 7 become 0, 1, 2, with equal ones staying in column
    // order.
    std::stable_sort(sorts.begin(), sorts.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (int i = 0; i < sorts.size(); ++i)
        sorts[i].second->m_sortIndex = i;
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (int i = 0; i < groups.size(); ++i)
        groups[i].second->m_groupIndex = i;
    // Positions read back may collide or leave gaps: make every band row dense again.
    for (const auto &c : m_columns) {
        if (c->m_band < 0 && c->m_visible)
            c->m_visible = false;
    }
    // Remembers the band and row pairs already handled, so each row is renumbered once, however
    // many columns it holds.
    QList<QPair<int, int>> rowsSeen;
    for (const auto &c : m_columns) {
        const QPair<int, int> key{c->m_band, c->m_row};
        if (!rowsSeen.contains(key)) {
            rowsSeen << key;
            renumberRow(key.first, key.second);
        }
    }
    // Inside the update this only sets the flags; endUpdate() emits the signals, unless the caller
    // has an update of its own open.
    notify(true, true, false);
    endUpdate();
}

// Gives one key=value line for each setting, in the form applyColumnSettingsText() reads. The
// column must not be null, as writeColumn() reads it directly.
QString BandedView::columnSettingsText(const GridColumn *column) const
{
    GridLayout::Section s;
    writeColumn(s, column);
    QStringList lines;
    for (const auto &kv : s.values)
        lines << kv.first + u'=' + kv.second;
    return lines.join(u'\n');
}

void BandedView::applyColumnSettingsText(GridColumn *column, const QString &text)
{
    if (!column)
        return;
    GridLayout::Section s;
    const QStringList lines = text.split(u'\n');
    for (const QString &line : lines) {
        // The line is split at its first equals sign, so a caption such as "a=b" survives. Lines
        // without one, or with nothing before it, are skipped.
        const int eq = line.indexOf(u'=');
        if (eq > 0)
            s.setValue(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    QList<QPair<int, GridColumn *>> sorts;
    QList<QPair<int, GridColumn *>> groups;
    // Remembered here because readColumn() resets the index to -1 when the text holds a sort
    // order.
    const int oldSort = column->m_sortIndex;
    readColumn(s, column, sorts, groups);
    // The sort index in the text is not used: the column keeps its own place, or gets a new one at
    // the end if it had none. sortColumns() already counts this column, so beside two others with
    // indexes 0 and 1 it gets 3, which still sorts last.
    if (column->m_sortOrder != GridSortOrder::None)
        column->m_sortIndex = oldSort >= 0 ? oldSort : int(sortColumns().size());
    if (!groups.isEmpty())
        column->m_groupIndex = groups.first().first;
    // The position from the text may equal that of another column in the row, so the row is
    // numbered afresh.
    renumberRow(column->m_band, column->m_row);
    notify(true, true);
}

} // namespace vellumix
