#pragma once
// The banded master/detail grid widget. It paints every row itself from a flat list of display
// rows (master groups and rows, and under each expanded master row a detail block: its header
// and the detail rows), computed from the views' row sets and a sorted list of expansions, so
// expanding, collapsing and scrolling never touch a per-row widget or a persistent index. A
// real editor widget exists only on the cell being edited.
//
// The master view and the detail pattern are BandedView definitions owned by the control; the
// owner configures their columns and reacts to the signals (focus, edits, drops, menus).

#include "grid/bandedview.h"
#include "grid/griddatasource.h"
#include "grid/gridwalk.h"
#include "grid/viewrows.h"

#include <QAbstractScrollArea>
#include <QLocale>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>

class QMenu;
class QMimeData;
class QPrinter;

namespace vellumix {

class GridCellEditor;

// One view instance: the master view, or the detail view under the master row with masterId.
struct GridViewRef
{
    bool detail = false;
    QVariant masterId;
    bool operator==(const GridViewRef &o) const
    {
        return detail == o.detail && (!detail || masterId == o.masterId);
    }
    bool operator!=(const GridViewRef &o) const { return !(*this == o); }
};

struct GridCellRef
{
    GridViewRef view;
    int row = -1; // row of that view's data source
    GridColumn *column = nullptr;
};

// A drag of rows dropped onto a view.
struct GridRowDrop
{
    GridViewRef source;
    QList<int> rows; // source rows of the dragged view, in display order
    GridViewRef target;
    int targetRow = -1; // -1: dropped outside any row
    bool ctrl = false;
    bool overHeader = false;
};

class GridControl final : public QAbstractScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GridControl)
public:
    static constexpr const char *rowsMimeType = "application/x-vellumix-grid-rows";

    explicit GridControl(QWidget *parent = nullptr);
    ~GridControl() override;

    BandedView *masterView() const { return m_masterDef; }
    BandedView *detailView() const { return m_detailDef; }
    // Shows another definition as the master or detail view (null: the grid's own again). The
    // caller keeps ownership; the detail setup window shows the detail pattern as its master
    // view this way, so edits there are edits of the pattern itself.
    void setMasterDefinition(BandedView *definition);
    void setDetailDefinition(BandedView *definition);
    void setDataSource(GridDataSource *source);
    GridDataSource *dataSource() const;
    void setDetailProvider(GridDetailProvider *provider);
    GridDetailProvider *detailProvider() const { return m_provider; }
    // The detail level exists while the pattern has columns and a provider is set.
    bool hasDetailLevel() const;
    // An extra filter of the owner (the word search); rows must pass it and the grid filter.
    void setRowFilter(ViewRows::RowFilter filter);
    void setGridLocale(const QLocale &locale);
    const QLocale &gridLocale() const { return m_locale; }
    // Re-reads the rows of every view (after the owner changed data without signals).
    void refresh();

    // Views and their rows.
    GridViewRef masterRef() const { return {}; }
    GridDataSource *source(const GridViewRef &view) const;
    BandedView *definition(const GridViewRef &view) const;
    const ViewRows *rows(const GridViewRef &view) const;
    // The master row that owns a detail view (-1 for the master view).
    int masterRowOf(const GridViewRef &view) const;
    GridViewRef detailRefOf(int masterRow) const;

    // Focus.
    GridViewRef focusedView() const;
    void setFocusedView(const GridViewRef &view);
    int focusedRow(const GridViewRef &view) const;
    int focusedRow() const { return focusedRow(focusedView()); }
    void setFocusedRow(const GridViewRef &view, int row);
    GridColumn *focusedColumn() const { return m_focusedColumn; }
    void setFocusedColumn(GridColumn *column);

    // Selection (rows of the view's source); selectedRows adds the rows of selected groups.
    QList<int> selectedRows(const GridViewRef &view) const;
    QList<int> selectedDataRows(const GridViewRef &view) const;
    bool isGroupSelected(const GridViewRef &view, int group) const;
    void selectRows(const GridViewRef &view, const QList<int> &rows, bool add = false);
    void selectGroup(const GridViewRef &view, int group, bool add = false);
    void clearSelection();

    // Master/detail expansion.
    bool isExpanded(int masterRow) const;
    void setExpanded(int masterRow, bool expanded);
    void expandAll();
    void collapseAll();
    int expandedCount() const { return int(m_details.size()); }
    // Group rows of a view.
    void setGroupExpanded(const GridViewRef &view, int group, bool expanded);
    void setAllGroupsExpanded(const GridViewRef &view, bool expanded);

    // Editing. The handler may refuse an edit before an editor opens or a box toggles.
    void setBeforeEditHandler(std::function<bool(const GridCellRef &)> handler);
    bool canEdit(const GridCellRef &cell) const;
    bool startEdit(const GridCellRef &cell, const QString &initialText = {});
    bool commitEdit();
    void cancelEdit();
    bool isEditing() const;
    QWidget *editorWidget() const;
    // Writes a value into a cell as an edit does (before-edit handler, editability, refusal).
    bool setCellValue(const GridCellRef &cell, const QVariant &value);

    // Drops of rows are accepted when this says so (default: the same level, master to master
    // or detail to detail).
    struct DropQuery
    {
        GridViewRef source;
        bool fromThisGrid = false;
        GridViewRef target;
        int targetRow = -1;
        bool overHeader = false;
        const QMimeData *mime = nullptr;
    };
    void setRowDropAcceptor(std::function<bool(const DropQuery &)> acceptor);
    // The drag data of rows of a view of this grid (what a row drag carries).
    QMimeData *createRowsMimeData(const GridViewRef &view, const QList<int> &rows) const;

    // Geometry for tests and owners (viewport coordinates; empty when not on screen).
    QRect cellRect(const GridCellRef &cell) const;
    QRect headerRect(const GridViewRef &view, const GridColumn *column) const;
    QRect groupRowRect(const GridViewRef &view, int group) const;
    QRect expanderRect(int masterRow) const;
    QRect groupBoxRect() const;
    // The edit button of a text-with-button cell (shown while the cell has the focus).
    QRect cellButtonRect(const GridCellRef &cell) const { return buttonRect(cellRect(cell)); }
    // The filter bar under the rows while the master view has a filter: its check box turns the
    // filter on and off, "Очистить" removes it.
    QRect filterBarRect() const;
    int displayRowCount() const;
    // Scrolls so the row is visible.
    void ensureVisible(const GridViewRef &view, int row);

    // Exports and printing over what the grid shows.
    GridWalkInput walkInput() const;
    void showColumnCustomization(const GridViewRef &view);
    // The selected rows of the focused view (or its focused row) as tab-separated display text,
    // captions first; Ctrl+C puts it on the clipboard.
    QString selectionText() const;
    void copySelection() const;
    // Paints the visible part into an image (benchmarks, thumbnails).
    QImage renderToImage(const QSize &size);

Q_SIGNALS:
    void focusedViewChanged(const vellumix::GridViewRef &view);
    void focusedRowChanged(const vellumix::GridViewRef &view, int row);
    void focusedColumnChanged(const vellumix::GridViewRef &view, vellumix::GridColumn *column);
    void selectionChanged(const vellumix::GridViewRef &view);
    void cellEdited(const vellumix::GridCellRef &cell);
    void editRefused(const vellumix::GridCellRef &cell);
    void buttonClicked(const vellumix::GridCellRef &cell);
    void cellDoubleClicked(const vellumix::GridCellRef &cell);
    // A right button released over a data cell (the cell is focused first).
    void cellContextMenu(const vellumix::GridCellRef &cell, const QPoint &globalPos);
    // The header menu is built by the grid; add items before it opens.
    void headerContextMenu(const vellumix::GridViewRef &view, vellumix::GridColumn *column, QMenu *menu);
    void columnMoved(const vellumix::GridViewRef &view, vellumix::GridColumn *column);
    void rowsDropped(const vellumix::GridRowDrop &drop);
    // Files or text dropped onto a data cell (the cell is focused first).
    void dataDropped(const vellumix::GridCellRef &cell, const QMimeData *mime, Qt::DropAction action);
    void expandedChanged(int masterRow, bool expanded);
    // Before the drop-down of an image combo opens: the owner may change the column's items.
    void comboAboutToShow(const vellumix::GridCellRef &cell);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class GridCellEditor;
    struct ViewState;
    struct Detail;
    struct Geometry;
    struct DisplayRow;
    struct Hit;

    void connectSource(GridDataSource *source, ViewState *state);
    void connectDefinition(BandedView *def, bool detail);
    void rebuildMaster();
    void rebuildDetail(Detail &d);
    std::unique_ptr<Detail> makeDetail(const QVariant &masterId, const QString &key, int masterRow);
    void rebuildExpansions();
    void relayout();
    void updateScrollBars();
    void computeGeometry(const BandedView &def, Geometry &g, int availableWidth) const;

    DisplayRow displayRow(int index) const;
    int displayIndexOf(const GridViewRef &view, int row) const;
    int rowHeight(const DisplayRow &row) const;
    int dataRowHeight(const ViewState &state, const Geometry &g, int sourceRow) const;
    int headerBlockHeight(const BandedView &def, const Geometry &g) const;
    int bodyTop() const;
    int bodyBottom() const;
    int masterLeft() const;
    int levelIndent(const ViewState &state) const;
    int detailLeft() const;

    ViewState *state(const GridViewRef &view);
    const ViewState *state(const GridViewRef &view) const;
    GridViewRef refOf(const ViewState *state) const;
    Detail *detailFor(const GridViewRef &view) const;
    const Geometry &geometryOf(const ViewState &state) const;

    Hit hitTest(const QPoint &pos) const;
    void paintHeaderBlock(QPainter &p, const ViewState &state, const Geometry &g, int x0, int y, bool detail);
    void paintRow(QPainter &p, const DisplayRow &row, const QRect &rect, int displayIndex);
    void paintDataCells(QPainter &p, const ViewState &state, const Geometry &g, int sourceRow,
                        const QRect &rect, bool selected, bool focusedRow, bool odd);
    void paintCell(QPainter &p, const ViewState &state, const GridColumn *col, int sourceRow,
                   const QRect &rect, bool selected, bool focusedCell);
    void paintGroupRow(QPainter &p, const ViewState &state, int group, const QRect &rect, int level,
                       bool selected, bool focused);
    void paintGroupBox(QPainter &p, const QRect &rect);
    void paintFooter(QPainter &p, const QRect &rect);
    void paintFilterBar(QPainter &p, const QRect &rect);
    int filterBarHeight() const;
    int footerHeight() const;
    void paintIndicator(QPainter &p, const QRect &rect, bool focused, bool editing);
    static QRect buttonRect(const QRect &cell);

    void focusCell(const GridViewRef &view, int row, GridColumn *column);
    void moveFocus(int deltaRows, bool extend);
    void focusEntry(const GridViewRef &view, int entry, bool extend = false);
    void clickSelect(const GridViewRef &view, int row, int group, Qt::KeyboardModifiers mods);
    void sortByHeader(const GridViewRef &view, GridColumn *column, Qt::KeyboardModifiers mods);
    void showHeaderMenu(const GridViewRef &view, GridColumn *column, const QPoint &globalPos);
    void finishHeaderDrag(const QPoint &pos);
    void startRowDrag();
    bool rowDropAllowed(const DropQuery &q) const;
    void incrementalSearch(const QString &text);
    void toggleCheck(const GridCellRef &cell);
    void scheduleRebuild();

    BandedView *m_ownMaster;
    BandedView *m_ownDetail;
    BandedView *m_masterDef;
    BandedView *m_detailDef;
    QList<QMetaObject::Connection> m_defConnections[2];
    GridDetailProvider *m_provider = nullptr;
    ViewRows::RowFilter m_rowFilter;
    QLocale m_locale;
    std::unique_ptr<ViewState> m_master;
    std::map<QString, std::unique_ptr<Detail>> m_details; // by master id text
    struct Expansion
    {
        int entry;   // master display entry
        int size;    // display rows of the block
        int display; // display index of the master row
        int before;  // detail rows of earlier blocks
        Detail *detail;
    };
    std::vector<Expansion> m_expansions;
    int m_totalRows = 0;
    std::unique_ptr<Geometry> m_masterGeom;
    std::unique_ptr<Geometry> m_detailGeom;

    QString m_focusDetail; // key of the focused detail view; empty: master
    bool m_focusIsDetail = false;
    GridColumn *m_focusedColumn = nullptr;
    std::function<bool(const GridCellRef &)> m_beforeEdit;
    std::function<bool(const DropQuery &)> m_dropAcceptor;
    QPointer<GridCellEditor> m_editor;
    GridCellRef m_editCell;

    // Mouse gestures.
    enum class Gesture
    {
        None,
        Press,
        HeaderDrag,
        Resize,
        RowDragPending,
        GroupBoxDrag
    };
    Gesture m_gesture = Gesture::None;
    QPoint m_pressPos;
    GridViewRef m_gestureView;
    GridColumn *m_gestureColumn = nullptr;
    int m_resizeStartWidth = 0;
    QPoint m_dragPos;
    QString m_search;
    qint64 m_searchTime = 0;
    int m_dropIndicatorRow = -1;
    bool m_rebuildPending = false;
};

} // namespace vellumix

Q_DECLARE_METATYPE(vellumix::GridViewRef)
Q_DECLARE_METATYPE(vellumix::GridCellRef)
Q_DECLARE_METATYPE(vellumix::GridRowDrop)
