#pragma once
// The definition of one banded table view: its columns, bands, sorting, grouping, filter,
// summaries, display options, editability and style sheet. It holds no rows; the widgets and
// the exporters read it, and it saves itself into a GridLayout and restores from one. The
// master view and the detail pattern of a grid are each one BandedView.

#include "gridcolumn.h"
#include "gridfilter.h"
#include "gridlayout.h"
#include "gridstylesheet.h"

#include <QObject>

#include <memory>
#include <optional>
#include <vector>

namespace vellumix {

struct GridBand
{
    QString caption; // empty for the untitled main band
    int width = 0;   // 0: as wide as its columns
    bool visible = true;
    bool operator==(const GridBand &o) const = default;
};

struct GridViewOptions
{
    bool groupByBox = true;
    bool header = true;
    bool footer = false;
    bool indicator = true;
    bool bandHeaders = true;
    bool columnAutoWidth = false; // columns share the width of the grid
    bool cellAutoHeight = false;  // rows grow to show wrapped text
    int cellMaxLines = 0;         // most text lines a cell shows when rows grow; 0: no limit
    bool gridLines = true;
    bool multiSelect = true;
    int dataRowHeight = 0; // 0: from the font
    bool operator==(const GridViewOptions &o) const = default;
};

enum class SummaryKind
{
    Count,
    Sum,
    Min,
    Max,
    Average
};

struct GridSummaryItem
{
    QString column; // column name the summary is computed over
    SummaryKind kind = SummaryKind::Count;
    QString format; // display format, e.g. "Всего 0"
    bool operator==(const GridSummaryItem &o) const = default;
};

// Section names of a saved layout: owner + "." + view (+ ": " + class) for the view, and
// owner + "." + view + "/" + column (+ ": " + class) for each column.
struct LayoutNaming
{
    QString owner;
    QString viewClass;
    QString columnClass;
    QString viewSection(const QString &view) const;
    QString columnSection(const QString &view, const QString &column) const;
};

struct LayoutRestoreOptions
{
    bool bands = true; // off when bands travel in files of their own
    bool filter = true;
};

class BandedView final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BandedView)
public:
    explicit BandedView(QString name, QObject *parent = nullptr);
    ~BandedView() override;

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    // Columns, in creation order.
    GridColumn *addColumn(const QString &name, const QString &fieldName);
    void removeColumn(GridColumn *column);
    void clearColumns();
    int columnCount() const { return int(m_columns.size()); }
    GridColumn *column(int i) const { return m_columns[size_t(i)].get(); }
    GridColumn *column(const QString &name) const;
    GridColumn *columnByField(const QString &fieldName) const;
    QList<GridColumn *> columns() const;
    // Visible columns of visible bands, by band, band row and index in the row.
    QList<GridColumn *> visibleColumns() const;
    // The same as one flat list by position key (for exports).
    QList<GridColumn *> columnsByPosition(bool visibleOnly = true) const;

    // Bands. There is always at least the main band unless the user removed it.
    int bandCount() const { return m_bands.size(); }
    const GridBand &band(int i) const { return m_bands[i]; }
    const QList<GridBand> &bands() const { return m_bands; }
    int addBand(const QString &caption);
    // Removes a band; its columns are hidden and keep no band; later bands move down one place.
    void removeBand(int index);
    void setBandCaption(int index, const QString &caption);
    void setBandWidth(int index, int width);
    void setBandVisible(int index, bool visible);
    int bandIndexOf(const QString &caption) const;
    // Band rows used by the columns of a band (at least 1).
    int bandRowCount(int band) const;

    // Places a column at (band, row, index in row), shifting the others; reports columnMoved.
    void moveColumn(GridColumn *column, int band, int row, int col);

    const GridViewOptions &options() const { return m_options; }
    void setOptions(const GridViewOptions &options);

    // Editability of the view: the owner's and the layout's word.
    bool ownerEditable() const { return m_ownerEditable; }
    void setEditable(bool editable);
    bool layoutEditable() const { return m_layoutEditable; }
    void setLayoutEditable(bool editable);
    bool isEditable() const { return m_ownerEditable && m_layoutEditable; }

    // Sorting: order None removes the column from the sort.
    void setSortOrder(GridColumn *column, GridSortOrder order, bool keepOthers = false);
    void clearSorting();
    QList<GridColumn *> sortColumns() const;

    // Grouping, level 0 outermost; level -1 appends.
    void groupBy(GridColumn *column, int level = -1);
    void ungroup(GridColumn *column);
    void clearGrouping();
    QList<GridColumn *> groupColumns() const;

    const GridFilter &filter() const { return m_filter; }
    void setFilter(const GridFilter &filter);

    const QList<GridSummaryItem> &groupSummaries() const { return m_groupSummaries; }
    void setGroupSummaries(const QList<GridSummaryItem> &items);
    const QList<GridSummaryItem> &footerSummaries() const { return m_footerSummaries; }
    void setFooterSummaries(const QList<GridSummaryItem> &items);

    const std::optional<GridStyleSheet> &styleSheet() const { return m_styleSheet; }
    void setStyleSheet(const GridStyleSheet &sheet);
    void clearStyleSheet();

    // Groups several changes into one notification.
    void beginUpdate();
    void endUpdate();

    // includeFilter=false for layouts that keep no filter (the order views).
    void saveLayout(GridLayout &layout, const LayoutNaming &naming = {}, bool includeFilter = true) const;
    // Restores settings of the columns that exist; creates and deletes none.
    void restoreLayout(const GridLayout &layout, const LayoutNaming &naming = {},
                       const LayoutRestoreOptions &options = {});

    // One column's settings as key=value lines (the column document of a view).
    QString columnSettingsText(const GridColumn *column) const;
    void applyColumnSettingsText(GridColumn *column, const QString &text);

Q_SIGNALS:
    // Geometry, captions, options: repaint and lay out again.
    void structureChanged();
    // Sort, grouping, filter: rows must be ordered again.
    void rowsOrderChanged();
    void styleChanged();
    void columnMoved(vellumix::GridColumn *column);
    // Any change the user sees in the layout (stored by owners that keep layouts).
    void layoutChanged();

private:
    friend class GridColumn;
    void notify(bool structure, bool rows, bool style = false);
    void renumberRow(int band, int row);
    void writeColumn(GridLayout::Section &s, const GridColumn *c) const;
    void readColumn(const GridLayout::Section &s, GridColumn *c, QList<QPair<int, GridColumn *>> &sorts,
                    QList<QPair<int, GridColumn *>> &groups);

    QString m_name;
    std::vector<std::unique_ptr<GridColumn>> m_columns;
    QList<GridBand> m_bands;
    GridViewOptions m_options;
    bool m_ownerEditable = true;
    bool m_layoutEditable = true;
    GridFilter m_filter;
    QList<GridSummaryItem> m_groupSummaries;
    QList<GridSummaryItem> m_footerSummaries;
    std::optional<GridStyleSheet> m_styleSheet;
    int m_updateDepth = 0;
    bool m_pendingStructure = false;
    bool m_pendingRows = false;
    bool m_pendingStyle = false;
};

} // namespace vellumix
