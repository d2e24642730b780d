// Painting, hit testing, focus, selection, editing and drag/drop of the banded grid.
#include "gridcontrol.h"

#include "gridcelleditor.h"
#include "gridcolumnchooser.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDrag>
#include <QHash>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vellumix {

namespace {

// These pixel sizes are shared by painting, hit testing and the rectangle queries. A size changed
// here moves all of them together, while a literal in just one place would make clicks land beside
// what is drawn.
constexpr int indicatorWidth = 14;
constexpr int expanderWidth = 18;
constexpr int groupIndent = 18;
constexpr int groupBoxHeight = 38;
constexpr int cellPadding = 4;
constexpr int resizeMargin = 4;

// Row ids are turned into text wherever they key a set or a map, so two ids with the same text
// count as one row. The number 7 and the string "7" share one selection entry and one detail
// block.
QString idKey(const QVariant &id)
{
    return id.toString();
}

// Reads a stored value as a check mark. A real bool is taken as it is, anything else is compared
// as trimmed lower-case text: " TRUE " and -1 are checked, while 2, an empty text and null are
// not.
bool truthy(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString s = v.toString().trimmed().toLower();
    return s == u"true"_s || s == u"-1"_s || s == u"1"_s || s == u"yes"_s;
}

} // namespace

// The same state serves the master view and each expanded detail. Selection and focus are held as
// ids and group paths instead of row numbers, so they survive sorting, grouping and inserted rows.
struct GridControl::ViewState
{
    BandedView *def = nullptr;
    GridDataSource *source = nullptr;
    ViewRows rows;
    QSet<QString> selected;       // ids of selected data rows
    QSet<QString> selectedGroups; // paths of selected group rows
    QVariant focusedId;           // focused data row
    QString focusedGroup;         // or the path of the focused group row
    QVariant anchorId;
    // The last known row of focusedId, used only as a hint: focusedRow() compares the id at that
    // row before trusting it. It is mutable because const lookups refresh it, and -1 means
    // unknown.
    mutable int focusCache = -1;
    // Set when the order or content of the rows may have changed, and cleared by rebuildMaster()
    // or rebuildDetail() when the rows are built again. Until then the rows are out of date.
    bool dirty = false;
    // Connections to the source. Their lambdas hold a raw pointer to this state, so they have to
    // be cut before the state dies or gets another source.
    QList<QMetaObject::Connection> conns;

    int focusedRow() const
    {
        if (!source || !focusedId.isValid())
            return -1;
        // Checking one cached row is cheap, whereas rowOfId() may have to search, and painting
        // asks this for each row it draws. The result is -1 when no data row is focused or its id
        // is gone from the source.
        if (focusCache >= 0 && focusCache < source->rowCount() && source->rowId(focusCache) == focusedId)
            return focusCache;
        focusCache = source->rowOfId(focusedId);
        return focusCache;
    }
    // Group indexes change with each rebuild, so the group is found again by its path. The result
    // is -1 when no group is focused or when the focused one no longer exists.
    int focusedGroupIndex() const
    {
        if (focusedGroup.isEmpty())
            return -1;
        const auto &groups = rows.groups();
        for (size_t i = 0; i < groups.size(); ++i) {
            if (groups[i].path == focusedGroup)
                return int(i);
        }
        return -1;
    }
};

struct GridControl::Detail
{
    // The detail table may outlive its expansion (a provider keeps it): its signals must no
    // longer reach this state once the block is gone.
    ~Detail()
    {
        for (const auto &c : state.conns)
            QObject::disconnect(c);
    }
    QVariant masterId;
    QString key;
    // Shared ownership keeps the provider's source alive for as long as state.source, a plain
    // pointer to the same object, is in use.
    std::shared_ptr<GridDataSource> source;
    ViewState state;
    // Row of the owner in the master source. rebuildMaster() refreshes it after the rows were
    // rebuilt, and -1 makes rebuildExpansions() look it up again.
    int masterRow = -1;
};

// Positions of bands and columns for one level, counted from the left edge of its first band and
// without scrolling. There is one for the master and one shared by all details, because the
// details have one definition.
struct GridControl::Geometry
{
    struct Col
    {
        GridColumn *col;
        int band;
        int x;
        int width;
        int lineTop;
        int lines;
    };
    struct Band
    {
        int index;
        int x;
        int width;
    };
    QList<Band> bands;
    QList<Col> cols;
    int width = 0;
    int lines = 1;
    int lineHeight = 20;
    int headerLineHeight = 22;
    int bandHeaderHeight = 0;
    int columnHeaderHeight = 0;
    // Gives null for a column that has no place on screen, such as a hidden one, so callers must
    // test the result.
    const Col *find(const GridColumn *c) const
    {
        for (const Col &col : cols) {
            if (col.col == c)
                return &col;
        }
        return nullptr;
    }
};

// Describes one row as it is shown, master and detail rows in a single sequence. displayRow()
// works it out on demand from an index, so nothing of it has to be kept up to date.
struct GridControl::DisplayRow
{
    enum class Kind
    {
        None,
        MasterGroup,
        MasterData,
        DetailHeader,
        DetailGroup,
        DetailData,
        DetailEmpty
    };
    Kind kind = Kind::None;
    int level = 0;
    int index = 0;      // group index or position in order()
    int sourceRow = -1; // data rows
    Detail *detail = nullptr;
    bool isData() const { return kind == Kind::MasterData || kind == Kind::DetailData; }
    bool isGroup() const { return kind == Kind::MasterGroup || kind == Kind::DetailGroup; }
};

// The result of hitTest(). Only the fields that fit the area are filled; the others keep -1 or
// null, and the mouse and drop handlers rely on that to tell a real row from an empty place.
struct GridControl::Hit
{
    enum class Area
    {
        None,
        GroupBox,
        GroupBoxItem,
        BandHeader,
        ColumnHeader,
        ColumnResize,
        Cell,
        Indicator,
        Expander,
        GroupRow,
        GroupExpander,
        RowEmpty,
        Footer,
        FilterBar
    };
    Area area = Area::None;
    GridViewRef view;
    int displayIndex = -1;
    int row = -1;
    int group = -1;
    GridColumn *column = nullptr;
    // Band index for headers. For GroupBoxItem it holds the position of the item in the group box
    // instead, and finishHeaderDrag() uses it as the grouping level.
    int band = -1;
    QRect rect;
    bool detailHeader = false;
};

// ---------------------------------------------------------------- construction

GridControl::GridControl(QWidget *parent)
    : QAbstractScrollArea(parent), m_ownMaster(new BandedView(u"cxTableView"_s, this)),
      m_ownDetail(new BandedView(u"cxTableViewDetail"_s, this)), m_masterDef(m_ownMaster),
      m_detailDef(m_ownDetail), m_master(std::make_unique<ViewState>()),
      m_masterGeom(std::make_unique<Geometry>()), m_detailGeom(std::make_unique<Geometry>())
{
    qRegisterMetaType<GridViewRef>();
    qRegisterMetaType<GridCellRef>();
    qRegisterMetaType<GridRowDrop>();
    m_master->def = m_masterDef;
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // Tracking delivers mouse moves without a pressed button, which mouseMoveEvent() needs to show
    // the resize cursor over a column edge.
    viewport()->setMouseTracking(true);
    // Tells Qt not to erase the background first. paintEvent() therefore has to fill the whole
    // viewport itself, or old pixels would stay visible.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFrameShape(QFrame::StyledPanel);
    horizontalScrollBar()->setSingleStep(20);
    // The vertical bar counts display rows while the horizontal one counts pixels, so one step is
    // a single row here and 20 pixels there.
    verticalScrollBar()->setSingleStep(1);
    connectDefinition(m_masterDef, false);
    connectDefinition(m_detailDef, true);
    relayout();
}

GridControl::~GridControl()
{
    // Definitions and sources may be deleted later than this object, or while its children are
    // being deleted. Cutting the connections first keeps their last signals from running lambdas
    // on a half-destroyed grid.
    for (auto &list : m_defConnections) {
        for (const auto &c : list)
            disconnect(c);
    }
    if (m_editor)
        m_editor->disconnect(this);
    for (auto &d : m_details) {
        for (const auto &c : d.second->state.conns)
            disconnect(c);
    }
    for (const auto &c : m_master->conns)
        disconnect(c);
}

void GridControl::connectDefinition(BandedView *def, bool detail)
{
    // Each level has its own list, 0 for the master and 1 for the detail. Clearing it first lets
    // the method be called again for the same definition without signals arriving twice.
    QList<QMetaObject::Connection> &conns = m_defConnections[detail ? 1 : 0];
    for (const auto &c : conns)
        disconnect(c);
    conns.clear();
    conns << connect(def, &BandedView::structureChanged, this, [this] { relayout(); });
    conns << connect(def, &BandedView::styleChanged, this, [this] { viewport()->update(); });
    conns << connect(def, &BandedView::rowsOrderChanged, this, [this, detail] {
        // All details share one definition, so a new order concerns each of them. The rows are
        // only marked here, and the queued rebuild does the work once for several changes.
        if (detail) {
            for (auto &d : m_details)
                d.second->state.dirty = true;
        } else {
            m_master->dirty = true;
        }
        scheduleRebuild();
    });
    conns << connect(def, &BandedView::columnMoved, this, [this, detail](GridColumn *c) {
        GridViewRef ref;
        // The signal of the shared detail definition does not say which block the user worked in.
        // The focused detail is reported, or a detail reference with an empty master id when the
        // focus is in the master.
        if (detail)
            ref = focusedView().detail ? focusedView() : GridViewRef{true, {}};
        Q_EMIT columnMoved(ref, c);
    });
    // The grid's own definitions are its children and need no watching. An outside one can be
    // deleted at any time, and its pointer must be replaced then.
    if (def != m_ownMaster && def != m_ownDetail) {
        conns << connect(def, &QObject::destroyed, this, [this, detail] {
            // An outside definition went away: the grid's own takes its place.
            if (detail)
                setDetailDefinition(nullptr);
            else
                setMasterDefinition(nullptr);
        });
    }
}

void GridControl::setMasterDefinition(BandedView *definition)
{
    // The edited cell and the focused column point into the old definition, so both are given up
    // before it is replaced. Null selects the grid's own definition.
    cancelEdit();
    m_masterDef = definition ? definition : m_ownMaster;
    m_master->def = m_masterDef;
    m_focusedColumn = nullptr;
    connectDefinition(m_masterDef, false);
    // rebuildMaster() leaves filled rows alone unless they are marked, so the mark is what makes
    // the new sorting and grouping take effect.
    m_master->dirty = true;
    rebuildMaster();
    relayout();
}

void GridControl::setDetailDefinition(BandedView *definition)
{
    cancelEdit();
    m_detailDef = definition ? definition : m_ownDetail;
    m_focusedColumn = nullptr;
    for (auto &d : m_details) {
        // Each state has to follow m_detailDef, because geometryOf() tells the levels apart by
        // comparing the two pointers. A state left behind would be laid out with the master's
        // columns.
        d.second->state.def = m_detailDef;
        d.second->state.dirty = true;
    }
    connectDefinition(m_detailDef, true);
    rebuildMaster();
    relayout();
}

// Binds a source's signals to one view state. The lambdas capture the state's address, so the
// state must stay in place and outlive the connections. With a null source the state is just left
// unconnected.
void GridControl::connectSource(GridDataSource *source, ViewState *st)
{
    for (const auto &c : st->conns)
        disconnect(c);
    st->conns.clear();
    if (!source)
        return;
    auto mark = [this, st] {
        st->dirty = true;
        scheduleRebuild();
    };
    st->conns << connect(source, &GridDataSource::reset, this, mark);
    st->conns << connect(source, &GridDataSource::rowsInserted, this, [st, mark](int first, int count) {
        // The cached row moves along with its record. With the focus in row 5, two rows inserted
        // at row 3 make it 7, which spares a search by id.
        if (st->focusCache >= first)
            st->focusCache += count;
        mark();
    });
    st->conns << connect(source, &GridDataSource::rowsRemoved, this, [st, mark](int first, int count) {
        // Removing two rows from row 3 on turns a cached row 5 into 3, since 5 is past the gap. A
        // cached row 4 was itself removed and becomes -1.
        if (st->focusCache >= first + count)
            st->focusCache -= count;
        else if (st->focusCache >= first)
            st->focusCache = -1;
        mark();
    });
    st->conns << connect(source, &GridDataSource::rowChanged, this, [this, st](int row) {
        // A new record gets its id when it is posted: the focus stays on it.
        if (st->focusCache == row && st->source && row < st->source->rowCount())
            st->focusedId = st->source->rowId(row);
        // A changed value only moves rows when something orders or filters them.
        const BandedView *def = st->def;
        // The extra row filter applies to the master alone, so it is no reason to rebuild a
        // detail. Without order, groups or filters a repaint is enough.
        if (!def->sortColumns().isEmpty() || !def->groupColumns().isEmpty() || def->filter().isInForce() ||
            (st == m_master.get() && m_rowFilter)) {
            st->dirty = true;
            scheduleRebuild();
        } else {
            viewport()->update();
        }
    });
    st->conns << connect(source, &QObject::destroyed, this, [this, st] {
        // The pointer and the rows go at once, not in the queued rebuild, because a paint or a
        // query may come in between and would read from the deleted source.
        st->source = nullptr;
        st->rows.clear();
        st->dirty = true;
        scheduleRebuild();
    });
}

void GridControl::setDataSource(GridDataSource *source)
{
    // Details, selection and focus all hold ids of the old source, which may name other records in
    // the new one. They are dropped before the new source is connected.
    cancelEdit();
    m_details.clear();
    m_master->source = source;
    m_master->selected.clear();
    m_master->selectedGroups.clear();
    m_master->focusedId = QVariant();
    m_master->focusedGroup.clear();
    m_focusIsDetail = false;
    m_focusDetail.clear();
    connectSource(source, m_master.get());
    rebuildMaster();
    if (source && source->rowCount() > 0 && m_master->rows.rowCount() > 0)
        m_master->focusedId = source->rowId(m_master->rows.order()[0]);
    viewport()->update();
}

GridDataSource *GridControl::dataSource() const
{
    return m_master->source;
}

void GridControl::setDetailProvider(GridDetailProvider *provider)
{
    cancelEdit();
    // The blocks were filled by the previous provider. m_expansions still points to them after
    // this, so rebuildExpansions() has to run before anything asks for a display row.
    m_details.clear();
    m_provider = provider;
    m_focusIsDetail = false;
    rebuildExpansions();
    relayout();
}

bool GridControl::hasDetailLevel() const
{
    // Details need both a provider for the data and at least one column to show it in. Without
    // them no expander is drawn and no room is kept for it.
    return m_provider && m_detailDef->columnCount() > 0;
}

void GridControl::setRowFilter(ViewRows::RowFilter filter)
{
    m_rowFilter = std::move(filter);
    m_master->dirty = true;
    rebuildMaster();
}

void GridControl::setGridLocale(const QLocale &locale)
{
    m_locale = locale;
    viewport()->update();
}

void GridControl::refresh()
{
    // Marks all levels and rebuilds at once, for changes the source did not announce by a signal.
    m_master->dirty = true;
    for (auto &d : m_details)
        d.second->state.dirty = true;
    rebuildMaster();
}

void GridControl::scheduleRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    // Signals of a batch (many rows posted at once) end in one rebuild.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A getter or a paint may have run the rebuild already, which clears the flag. The
            // queued call then finds nothing to do.
            if (m_rebuildPending)
                rebuildMaster();
        },
        Qt::QueuedConnection);
}

void GridControl::rebuildMaster()
{
    // The flag is cleared first because the work below can emit signals, and a handler that
    // queries the grid would otherwise start this rebuild again from inside itself.
    m_rebuildPending = false;
    if (m_editor && m_master->dirty)
        commitEdit();
    // Rows are rebuilt when marked, and also when there are none, whatever the mark says.
    // Geometry, expansions and scroll bars further down are renewed on each call.
    if (m_master->dirty || m_master->rows.rowCount() == 0) {
        m_master->dirty = false;
        m_master->rows.rebuild(*m_masterDef, m_master->source, m_rowFilter);
        m_master->focusCache = -1;
        // Drop expansions whose master rows are gone.
        if (m_master->source) {
            QHash<QString, int> rowOfId;
            // For more than 8 details one pass over the source builds a table of ids, and each
            // detail is then a single look-up. With 500 open details that is one pass instead of
            // 500 searches; for a few the table is not worth building.
            const bool many = m_details.size() > 8;
            if (many) {
                const int n = m_master->source->rowCount();
                rowOfId.reserve(n);
                for (int r = 0; r < n; ++r)
                    rowOfId.insert(idKey(m_master->source->rowId(r)), r);
            }
            for (auto it = m_details.begin(); it != m_details.end();) {
                const int row =
                    many ? rowOfId.value(it->first, -1) : m_master->source->rowOfId(it->second->masterId);
                // Row numbers may have shifted even for owners that stayed, so the stored row is
                // renewed for each detail, not just checked.
                it->second->masterRow = row;
                if (row < 0) {
                    // When the detail with the focus disappears, the focus falls back to the
                    // master view.
                    if (m_focusIsDetail && m_focusDetail == it->first)
                        m_focusIsDetail = false;
                    it = m_details.erase(it);
                } else {
                    ++it;
                }
            }
        } else {
            m_details.clear();
            m_focusIsDetail = false;
        }
    }
    // Details have their own marks, so a change in one record's rows does not rebuild the blocks
    // of the others.
    for (auto &d : m_details) {
        if (d.second->state.dirty)
            rebuildDetail(*d.second);
    }
    // Group levels take room on the left: automatic widths follow them.
    computeGeometry(*m_masterDef, *m_masterGeom,
                    viewport()->width() - masterLeft() - levelIndent(*m_master) - 1);
    computeGeometry(*m_detailDef, *m_detailGeom,
                    viewport()->width() - detailLeft() - levelIndent(*m_master) - 24);
    // The order matters: block sizes come from the rebuilt detail rows, and the scroll range needs
    // both the block sizes and the row heights that follow from the geometry.
    rebuildExpansions();
    updateScrollBars();
    viewport()->update();
}

void GridControl::rebuildDetail(Detail &d)
{
    // Builds the rows of one detail without touching the display positions. The block may now be
    // longer or shorter, so callers have to run rebuildExpansions() afterwards.
    d.state.dirty = false;
    d.state.rows.rebuild(*m_detailDef, d.state.source);
    d.state.focusCache = -1;
}

void GridControl::rebuildExpansions()
{
    // Lays the open blocks out among the master entries. Take five entries, with entry 1 open over
    // three rows (size 4) and entry 3 open but empty (size 2). They get before 0 and 4, display 1
    // and 7, and the total is 5 + 6 = 11.
    m_expansions.clear();
    m_expansions.reserve(m_details.size());
    for (auto &d : m_details) {
        Detail *det = d.second.get();
        // A negative row means the owner is not known yet, so it is looked up by id. Filtering is
        // a separate matter and shows in the entry below.
        if (det->masterRow < 0 && m_master->source)
            det->masterRow = m_master->source->rowOfId(det->masterId);
        const int entry = m_master->rows.entryOfSourceRow(det->masterRow);
        if (entry < 0)
            continue; // filtered out or inside a collapsed group: stays expanded, not shown
        // One row for the detail's headers plus its entries. An empty detail still takes one row
        // for the text that says there is no data.
        const int size = 1 + qMax(1, det->state.rows.entryCount());
        m_expansions.push_back({entry, size, 0, 0, det});
    }
    // The details are not stored in display order, but displayRow() and displayIndexOf() search
    // this list by halving, which needs it sorted by master entry.
    std::sort(m_expansions.begin(), m_expansions.end(),
              [](const Expansion &a, const Expansion &b) { return a.entry < b.entry; });
    int before = 0;
    for (Expansion &e : m_expansions) {
        e.before = before;
        e.display = e.entry + before;
        before += e.size;
    }
    m_totalRows = m_master->rows.entryCount() + before;
}

// ---------------------------------------------------------------- geometry

void GridControl::computeGeometry(const BandedView &def, Geometry &g, int availableWidth) const
{
    // Works in two passes: the first collects the shown bands with their rows, natural widths and
    // line counts, the second gives them pixels. The number of lines and the scale are known only
    // after the first pass.
    g = Geometry();
    const QFontMetrics fm(font());
    g.lineHeight = fm.height() + 2 * cellPadding - 2;
    g.headerLineHeight = fm.height() + 2 * cellPadding;
    const QList<GridColumn *> visible = def.visibleColumns();
    struct BandInfo
    {
        int index;
        QList<QList<GridColumn *>> rows;
        QList<int> rowLines;
        int width;
    };
    QList<BandInfo> infos;
    int totalLines = 1;
    int natural = 0;
    for (int b = 0; b < def.bandCount(); ++b) {
        if (!def.band(b).visible)
            continue;
        // The map sorts the column rows by their index, and gaps close up: columns with row
        // indexes 0 and 5 become the first and second row of the band.
        QMap<int, QList<GridColumn *>> byRow;
        for (GridColumn *c : visible) {
            if (c->bandIndex() == b)
                byRow[c->rowIndex()] << c;
        }
        BandInfo info{b, {}, {}, 0};
        int lines = 0;
        int width = 0;
        for (auto it = byRow.begin(); it != byRow.end(); ++it) {
            int rl = 1;
            int w = 0;
            for (GridColumn *c : it.value()) {
                // The column with the most lines sets the height of its row, the row heights add
                // up to the band's, and the widest row sets the band's width.
                rl = qMax(rl, c->lineCount());
                w += c->width();
            }
            info.rows << it.value();
            info.rowLines << rl;
            lines += rl;
            width = qMax(width, w);
        }
        if (info.rows.isEmpty() && def.band(b).caption.isEmpty() && def.bandCount() > 1)
            continue; // an empty main band next to captioned bands takes no room
        // A width set on the band wins over its columns. A band without columns that is still
        // shown gets 80 pixels, so there is room for its caption.
        info.width = def.band(b).width > 0 ? def.band(b).width : qMax(width, info.rows.isEmpty() ? 80 : 0);
        // All bands share the height of the tallest one, since a record is one row across all of
        // them.
        totalLines = qMax(totalLines, lines);
        natural += info.width;
        infos << info;
    }
    double scale = 1.0;
    // Automatic width stretches as well as shrinks: 400 natural pixels in 800 available ones give
    // a factor of 2. With 40 pixels or less available the natural widths stay.
    if (def.options().columnAutoWidth && natural > 0 && availableWidth > 40)
        scale = double(availableWidth) / natural;
    g.lines = totalLines;
    int x = 0;
    for (int bi = 0; bi < infos.size(); ++bi) {
        const BandInfo &info = infos[bi];
        int bw = int(info.width * scale);
        // int() cuts fractions off, so the last band takes what is left and the grid ends exactly
        // at the edge. Three bands of 100 in 500 pixels become 166, 166 and 168.
        if (scale != 1.0 && bi == infos.size() - 1)
            bw = qMax(20, availableWidth - x);
        int lineTop = 0;
        for (int r = 0; r < info.rows.size(); ++r) {
            const QList<GridColumn *> &cols = info.rows[r];
            int lines = info.rowLines[r];
            if (r == info.rows.size() - 1)
                lines = totalLines - lineTop; // the last row fills the band's height
            int sum = 0;
            for (GridColumn *c : cols)
                sum += c->width();
            int cx = x;
            for (int i = 0; i < cols.size(); ++i) {
                // The columns of a row share the band's width in proportion, and the last one
                // takes the rest. Widths 50 and 100 in a band of 200 give 66 and 134, so rows of
                // one band end at the same edge.
                int w = sum > 0 ? int(double(cols[i]->width()) * bw / sum) : bw;
                if (i == cols.size() - 1)
                    w = x + bw - cx;
                g.cols.append({cols[i], info.index, cx, qMax(4, w), lineTop, lines});
                cx += w;
            }
            lineTop += info.rowLines[r];
        }
        g.bands.append({info.index, x, bw});
        x += bw;
    }
    g.width = x;
    // A hidden header gets the height 0 here, so the code that places the body and the headers can
    // add both heights without asking for the options again.
    g.bandHeaderHeight = def.options().bandHeaders ? g.headerLineHeight : 0;
    g.columnHeaderHeight = def.options().header ? totalLines * g.headerLineHeight : 0;
}

void GridControl::relayout()
{
    // Renews the layout without rebuilding rows, for changes of size, font or columns that leave
    // the order of the records alone. rebuildMaster() covers the case where the records themselves
    // moved.
    const int avail = viewport()->width() - masterLeft() - levelIndent(*m_master) - 1;
    computeGeometry(*m_masterDef, *m_masterGeom, avail);
    const int davail = viewport()->width() - detailLeft() - levelIndent(*m_master) - 24;
    computeGeometry(*m_detailDef, *m_detailGeom, davail);
    rebuildExpansions();
    updateScrollBars();
    if (m_editor) {
        // An open editor has to follow its cell. An empty rectangle means the cell can no longer
        // be seen, and the edit is then committed instead of floating over another cell.
        const QRect r = cellRect(m_editCell);
        if (r.isEmpty())
            commitEdit();
        else
            m_editor->setGeometry(r);
    }
    viewport()->update();
}

int GridControl::masterLeft() const
{
    // The room left of the master's cells without the group indent, which callers add through
    // levelIndent(). The expander column is counted only when there is a detail level.
    return (m_masterDef->options().indicator ? indicatorWidth : 0) + (hasDetailLevel() ? expanderWidth : 0);
}

int GridControl::levelIndent(const ViewState &st) const
{
    return st.rows.groupLevelCount() * groupIndent;
}

int GridControl::detailLeft() const
{
    // Unlike masterLeft() this already contains the master's group indent. The detail's own
    // indicator and group levels are not in it and are added where they are needed.
    return (m_masterDef->options().indicator ? indicatorWidth : 0) + expanderWidth + levelIndent(*m_master);
}

int GridControl::headerBlockHeight(const BandedView &, const Geometry &g) const
{
    return g.bandHeaderHeight + g.columnHeaderHeight;
}

int GridControl::bodyTop() const
{
    // The viewport is stacked from top to bottom as group box, band headers, column headers, rows,
    // filter bar and footer. The rows get what lies between bodyTop() and bodyBottom().
    return (m_masterDef->options().groupByBox ? groupBoxHeight : 0) +
           headerBlockHeight(*m_masterDef, *m_masterGeom);
}

int GridControl::footerHeight() const
{
    return m_masterDef->options().footer ? m_masterGeom->lineHeight + 6 : 0;
}

int GridControl::filterBarHeight() const
{
    // The bar depends on whether a filter exists, not on whether it is switched on. A filter that
    // is switched off keeps its bar, and with it the check box that turns it on again.
    return m_masterDef->filter().isEmpty() ? 0 : m_masterGeom->lineHeight + 6;
}

int GridControl::bodyBottom() const
{
    return viewport()->height() - footerHeight() - filterBarHeight();
}

QRect GridControl::filterBarRect() const
{
    const int h = filterBarHeight();
    return h > 0 ? QRect(0, bodyBottom(), viewport()->width(), h) : QRect();
}

const GridControl::Geometry &GridControl::geometryOf(const ViewState &st) const
{
    // The level is recognised by the definition, so a detail state must hold m_detailDef itself.
    return st.def == m_detailDef ? *m_detailGeom : *m_masterGeom;
}

int GridControl::dataRowHeight(const ViewState &st, const Geometry &g, int sourceRow) const
{
    const GridViewOptions &o = st.def->options();
    // The row starts at the larger of the configured height and its text lines. The columns below
    // can only make it taller.
    int h = qMax(o.dataRowHeight, g.lines * g.lineHeight);
    for (const Geometry::Col &c : g.cols) {
        // A column that fills part of the row needs the whole row scaled up. A preferred height of
        // 40 for a one-line column in a three-line row gives 40 * 3 + 2 = 122 pixels.
        if (c.col->preferredRowHeight() > 0)
            h = qMax(h, c.col->preferredRowHeight() * g.lines / qMax(1, c.lines) + 2);
    }
    // Measuring the text of all columns is the costly part, and this method runs for each row
    // walked while painting, scrolling and hit testing. It is done only with the option on and a
    // real source row.
    if (o.cellAutoHeight && st.source && sourceRow >= 0) {
        const QFontMetrics fm(font());
        for (const Geometry::Col &c : g.cols) {
            const GridEditorKind k = c.col->kind();
            if (k == GridEditorKind::CheckBox || k == GridEditorKind::Image)
                continue;
            const int field = st.source->fieldIndex(c.col->fieldName());
            if (field < 0)
                continue;
            const QString text = c.col->displayText(st.source->value(sourceRow, field), m_locale);
            if (text.isEmpty())
                continue;
            const QRect br = fm.boundingRect(QRect(0, 0, qMax(10, c.width - 2 * cellPadding), 100000),
                                             Qt::TextWordWrap, text);
            // Rounds up to whole lines: a text 31 pixels high with a line spacing of 15 needs (31
            // + 14) / 15 = 3 lines. The view's own limit is applied afterwards.
            int lines = qMax(1, (br.height() + fm.lineSpacing() - 1) / fm.lineSpacing());
            if (o.cellMaxLines > 0)
                lines = qMin(lines, o.cellMaxLines);
            const int need = (lines - 1) * fm.lineSpacing() + g.lineHeight; // one line: the plain height
            h = qMax(h, need * g.lines / qMax(1, c.lines));
        }
    }
    return h;
}

int GridControl::rowHeight(const DisplayRow &row) const
{
    // Heights are not stored but worked out on each call, so walks over rows should stay within
    // about one screen, as the callers here do.
    switch (row.kind) {
    case DisplayRow::Kind::MasterData:
        return dataRowHeight(*m_master, *m_masterGeom, row.sourceRow);
    case DisplayRow::Kind::DetailData:
        return dataRowHeight(row.detail->state, *m_detailGeom, row.sourceRow);
    case DisplayRow::Kind::MasterGroup:
    case DisplayRow::Kind::DetailGroup:
        return m_masterGeom->lineHeight + 4;
    case DisplayRow::Kind::DetailHeader:
        // The 6 extra pixels are a margin of 3 above and 3 below the detail's headers. paintRow(),
        // hitTest() and headerRect() add the same 3, so these numbers change together.
        return qMax(6, headerBlockHeight(*m_detailDef, *m_detailGeom) + 6);
    case DisplayRow::Kind::DetailEmpty:
        return m_detailGeom->lineHeight + 6;
    default:
        return m_masterGeom->lineHeight;
    }
}

GridControl::DisplayRow GridControl::displayRow(int index) const
{
    DisplayRow out;
    // An index past the end gives a row of kind None with no detail. paintRow() relies on this
    // when it looks one row ahead of the last one.
    if (index < 0 || index >= m_totalRows)
        return out;
    // The last expansion whose master row comes before this display row.
    auto it = std::upper_bound(m_expansions.begin(), m_expansions.end(), index,
                               [](int i, const Expansion &e) { return i <= e.display; });
    // Before the first open block the display index and the master entry are the same number.
    int masterEntry = index;
    if (it != m_expansions.begin()) {
        const Expansion &e = *(it - 1);
        // A block follows its master row and covers display + 1 to display + size. With display 1
        // and size 4, index 4 lies inside and gives j = 2, which is the detail's second entry
        // because j = 0 is the header.
        if (index <= e.display + e.size) {
            const int j = index - e.display - 1;
            Detail *d = e.detail;
            out.detail = d;
            out.level = m_master->rows.entry(e.entry).level;
            if (j == 0) {
                out.kind = DisplayRow::Kind::DetailHeader;
                return out;
            }
            if (d->state.rows.entryCount() == 0) {
                out.kind = DisplayRow::Kind::DetailEmpty;
                return out;
            }
            const ViewRows::Entry de = d->state.rows.entry(j - 1);
            out.kind = de.kind == ViewRows::Entry::Kind::Group ? DisplayRow::Kind::DetailGroup
                                                               : DisplayRow::Kind::DetailData;
            out.index = de.index;
            out.level = de.level;
            if (out.kind == DisplayRow::Kind::DetailData)
                out.sourceRow = d->state.rows.order()[size_t(de.index)];
            return out;
        }
        // Past the block, all rows inserted so far are subtracted. With the same block, index 6 is
        // master entry 6 - (0 + 4) = 2.
        masterEntry = index - (e.before + e.size);
    }
    const ViewRows::Entry me = m_master->rows.entry(masterEntry);
    out.level = me.level;
    out.index = me.index;
    if (me.kind == ViewRows::Entry::Kind::Group) {
        out.kind = DisplayRow::Kind::MasterGroup;
    } else {
        out.kind = DisplayRow::Kind::MasterData;
        // An entry of kind Data holds a position in order(), which is translated to a source row
        // here. Mixing up the two numbers would show another record as soon as the view is sorted.
        out.sourceRow = m_master->rows.order()[size_t(me.index)];
    }
    return out;
}

int GridControl::displayIndexOf(const GridViewRef &view, int row) const
{
    // The reverse of displayRow(): it turns a source row into its place on screen. The result is
    // -1 when the row is filtered out, lies in a collapsed group or belongs to a detail that is
    // not shown.
    if (!view.detail) {
        const int entry = m_master->rows.entryOfSourceRow(row);
        if (entry < 0)
            return -1;
        auto it = std::lower_bound(m_expansions.begin(), m_expansions.end(), entry,
                                   [](const Expansion &e, int en) { return e.entry < en; });
        if (it == m_expansions.begin())
            return entry;
        const Expansion &e = *(it - 1);
        // Adds the rows of all blocks above this entry. Entry 3 after one block of size 4 is
        // display row 3 + 0 + 4 = 7.
        return entry + e.before + e.size;
    }
    const Detail *d = detailFor(view);
    if (!d)
        return -1;
    for (const Expansion &e : m_expansions) {
        if (e.detail == d) {
            const int de = d->state.rows.entryOfSourceRow(row);
            // The 2 steps over the master row and the detail's header row: with the owner at
            // display row 1, the headers are at 2 and the first detail entry is at 3.
            return de < 0 ? -1 : e.display + 2 + de;
        }
    }
    return -1;
}

int GridControl::displayRowCount() const
{
    // A rebuild may still be queued, and the old count would not match the data. Getters with this
    // test finish the rebuild first, so a caller sees the state after its last change.
    if (m_rebuildPending)
        const_cast<GridControl *>(this)->rebuildMaster();
    return m_totalRows;
}

void GridControl::updateScrollBars()
{
    const int bodyH = qMax(1, bodyBottom() - bodyTop());
    // The last page: as many rows from the end as fit.
    int fit = 0;
    int h = 0;
    // Counts from the end how many rows fill the body and stops as soon as it is full, so the cost
    // stays within one screen even for a long table.
    for (int i = m_totalRows - 1; i >= 0; --i) {
        h += rowHeight(displayRow(i));
        if (h > bodyH)
            break;
        ++fit;
    }
    // If the last 12 of 100 rows fit, the bar ends at 88 and the last page is full. A last row
    // taller than the body counts as one that fits, otherwise the bar could scroll past all rows.
    verticalScrollBar()->setRange(0, qMax(0, m_totalRows - qMax(1, fit)));
    verticalScrollBar()->setPageStep(qMax(1, fit));
    int contentW = masterLeft() + levelIndent(*m_master) + m_masterGeom->width;
    if (!m_details.empty())
        contentW = qMax(contentW, detailLeft() + 24 + m_detailGeom->width + 24);
    horizontalScrollBar()->setRange(0, qMax(0, contentW - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

// ---------------------------------------------------------------- views and refs

GridControl::ViewState *GridControl::state(const GridViewRef &view)
{
    // The master's state exists as long as the grid does. For a detail the result is null when its
    // block is not open, so callers have to test it.
    if (!view.detail)
        return m_master.get();
    Detail *d = detailFor(view);
    return d ? &d->state : nullptr;
}

const GridControl::ViewState *GridControl::state(const GridViewRef &view) const
{
    return const_cast<GridControl *>(this)->state(view);
}

GridControl::Detail *GridControl::detailFor(const GridViewRef &view) const
{
    if (!view.detail)
        return nullptr;
    // The key is the text of the id, so a reference finds its block even when it carries the id as
    // a string and the block holds it as a number.
    auto it = m_details.find(idKey(view.masterId));
    return it == m_details.end() ? nullptr : it->second.get();
}

GridViewRef GridControl::refOf(const ViewState *st) const
{
    if (st == m_master.get())
        return {};
    for (const auto &d : m_details) {
        if (&d.second->state == st)
            return {true, d.second->masterId};
    }
    return {};
}

GridDataSource *GridControl::source(const GridViewRef &view) const
{
    const ViewState *st = state(view);
    return st ? st->source : nullptr;
}

BandedView *GridControl::definition(const GridViewRef &view) const
{
    // The definition belongs to the level, not to a block, so this works for a detail that is not
    // open, where state() gives null.
    return view.detail ? m_detailDef : m_masterDef;
}

const ViewRows *GridControl::rows(const GridViewRef &view) const
{
    if (m_rebuildPending)
        const_cast<GridControl *>(this)->rebuildMaster();
    const ViewState *st = state(view);
    return st ? &st->rows : nullptr;
}

int GridControl::masterRowOf(const GridViewRef &view) const
{
    const Detail *d = detailFor(view);
    return d ? d->masterRow : -1;
}

GridViewRef GridControl::detailRefOf(int masterRow) const
{
    if (!m_master->source || masterRow < 0)
        return {};
    // The reference can name a detail that is not expanded; nothing is opened here. Without a
    // source, or with a negative row, the result refers to the master view.
    return {true, m_master->source->rowId(masterRow)};
}

// ---------------------------------------------------------------- focus and selection

GridViewRef GridControl::focusedView() const
{
    if (m_focusIsDetail) {
        // The detail with the focus may be gone in the meantime. The master view is returned then,
        // so the result names a view that exists.
        auto it = m_details.find(m_focusDetail);
        if (it != m_details.end())
            return {true, it->second->masterId};
    }
    return {};
}

void GridControl::setFocusedView(const GridViewRef &view)
{
    const GridViewRef old = focusedView();
    // A detail that is not open cannot take the focus, and the call changes nothing. The signal
    // below is sent only when the view in effect has changed.
    if (view.detail && !detailFor(view))
        return;
    m_focusIsDetail = view.detail;
    m_focusDetail = view.detail ? idKey(view.masterId) : QString();
    if (old != focusedView())
        Q_EMIT focusedViewChanged(focusedView());
    viewport()->update();
}

int GridControl::focusedRow(const GridViewRef &view) const
{
    if (m_rebuildPending)
        const_cast<GridControl *>(this)->rebuildMaster();
    const ViewState *st = state(view);
    return st ? st->focusedRow() : -1;
}

void GridControl::setFocusedRow(const GridViewRef &view, int row)
{
    if (m_rebuildPending)
        rebuildMaster();
    ViewState *st = state(view);
    // The row -1 is allowed and clears the focus. Numbers below it or past the end of the source
    // are ignored.
    if (!st || !st->source || row < -1 || row >= st->source->rowCount())
        return;
    if (m_editor)
        commitEdit();
    setFocusedView(view);
    const QVariant id = row >= 0 ? st->source->rowId(row) : QVariant();
    // Only one of data row and group row can be the focused one, and the group counts first in
    // painting and in the keyboard code, so its path is cleared here.
    st->focusedGroup.clear();
    // With the same id the focus stays where it is: no scrolling and no signal, so a handler that
    // sets the current row again does not loop. Validity is compared as well, to tell no focus
    // from an empty id.
    if (st->focusedId == id && st->focusedId.isValid() == id.isValid())
        return;
    st->focusedId = id;
    // The row is known at this point, so the next focusedRow() can confirm it without a search.
    st->focusCache = row;
    if (row >= 0)
        ensureVisible(view, row);
    viewport()->update();
    Q_EMIT focusedRowChanged(view, row);
}

void GridControl::setFocusedColumn(GridColumn *column)
{
    if (m_focusedColumn == column)
        return;
    if (m_editor)
        commitEdit();
    m_focusedColumn = column;
    viewport()->update();
    Q_EMIT focusedColumnChanged(focusedView(), column);
}

void GridControl::focusCell(const GridViewRef &view, int row, GridColumn *column)
{
    // The row goes first because it also switches the view, so the column signal already carries
    // the new view. A null column leaves the column focus alone.
    setFocusedRow(view, row);
    if (column)
        setFocusedColumn(column);
}

QList<int> GridControl::selectedDataRows(const GridViewRef &view) const
{
    if (m_rebuildPending)
        const_cast<GridControl *>(this)->rebuildMaster();
    const ViewState *st = state(view);
    QList<int> out;
    if (!st || !st->source)
        return out;
    // Display order; rows inside collapsed groups count too.
    for (int r : st->rows.order()) {
        if (st->selected.contains(idKey(st->source->rowId(r))))
            out << r;
    }
    return out;
}

QList<int> GridControl::selectedRows(const GridViewRef &view) const
{
    const ViewState *st = state(view);
    QList<int> out = selectedDataRows(view);
    if (!st || st->selectedGroups.isEmpty())
        return out;
    // Adds the rows of selected group rows to the ones selected directly, each row once. The group
    // rows come after the others, so the result as a whole need not be in display order.
    QSet<int> seen(out.begin(), out.end());
    const auto &groups = st->rows.groups();
    for (size_t g = 0; g < groups.size(); ++g) {
        if (!st->selectedGroups.contains(groups[g].path))
            continue;
        for (int r : st->rows.groupRows(int(g))) {
            if (!seen.contains(r)) {
                seen.insert(r);
                out << r;
            }
        }
    }
    return out;
}

bool GridControl::isGroupSelected(const GridViewRef &view, int group) const
{
    const ViewState *st = state(view);
    // The index is checked before use, since it may stem from before the last rebuild. The
    // selection itself is kept by path.
    return st && group >= 0 && group < int(st->rows.groups().size()) &&
           st->selectedGroups.contains(st->rows.groups()[size_t(group)].path);
}

void GridControl::selectRows(const GridViewRef &view, const QList<int> &rowList, bool add)
{
    if (m_rebuildPending)
        rebuildMaster();
    ViewState *st = state(view);
    if (!st || !st->source)
        return;
    // Clearing empties the selection in all views, not just this one, so without add a single view
    // holds the selection. Row numbers outside the source are skipped, and repeated ones merge in
    // the set.
    if (!add) {
        clearSelection();
    }
    for (int r : rowList) {
        if (r >= 0 && r < st->source->rowCount())
            st->selected.insert(idKey(st->source->rowId(r)));
    }
    viewport()->update();
    Q_EMIT selectionChanged(view);
}

void GridControl::selectGroup(const GridViewRef &view, int group, bool add)
{
    if (m_rebuildPending)
        rebuildMaster();
    ViewState *st = state(view);
    if (!st || group < 0 || group >= int(st->rows.groups().size()))
        return;
    if (!add)
        clearSelection();
    st->selectedGroups.insert(st->rows.groups()[size_t(group)].path);
    viewport()->update();
    Q_EMIT selectionChanged(view);
}

void GridControl::clearSelection()
{
    // Empties the selection on both levels without a signal. Callers report the change once, after
    // they have put in the new selection.
    m_master->selected.clear();
    m_master->selectedGroups.clear();
    for (auto &d : m_details) {
        d.second->state.selected.clear();
        d.second->state.selectedGroups.clear();
    }
    viewport()->update();
}

void GridControl::clickSelect(const GridViewRef &view, int row, int group, Qt::KeyboardModifiers mods)
{
    ViewState *st = state(view);
    if (!st || !st->source)
        return;
    // Exactly one of row and group is given, and the other is -1. For cells mousePressEvent()
    // calls this before it moves the focus, because the branches below compare the clicked view
    // with the one focused so far.
    const bool multi = st->def->options().multiSelect;
    const QString key = row >= 0 ? idKey(st->source->rowId(row)) : QString();
    const QString gpath = group >= 0 ? st->rows.groups()[size_t(group)].path : QString();
    if (multi && (mods & Qt::ControlModifier)) {
        // Ctrl toggles within the same view; another view's selection goes.
        if (focusedView() != view)
            clearSelection();
        if (row >= 0) {
            // remove() reports whether the key was there, which makes this a toggle. The anchor
            // moves along, so a later Shift click starts from the row last clicked with Ctrl.
            if (!st->selected.remove(key))
                st->selected.insert(key);
            st->anchorId = st->source->rowId(row);
        } else if (!gpath.isEmpty()) {
            if (!st->selectedGroups.remove(gpath))
                st->selectedGroups.insert(gpath);
        }
    } else if (multi && (mods & Qt::ShiftModifier) && row >= 0 && st->anchorId.isValid() &&
               focusedView() == view) {
        // The range runs over entries as shown, so rows in collapsed groups are left out. The
        // anchor stays: from anchor 2, Shift clicks on 6 and then 4 first select 2 to 6 and then 2
        // to 4. An anchor that is not shown leaves the selection empty.
        const int a = st->rows.entryOfSourceRow(st->source->rowOfId(st->anchorId));
        const int b = st->rows.entryOfSourceRow(row);
        st->selected.clear();
        st->selectedGroups.clear();
        if (a >= 0 && b >= 0) {
            for (int e = qMin(a, b); e <= qMax(a, b); ++e) {
                const ViewRows::Entry en = st->rows.entry(e);
                if (en.kind == ViewRows::Entry::Kind::Data)
                    st->selected.insert(idKey(st->source->rowId(st->rows.order()[size_t(en.index)])));
            }
        }
    } else {
        // A plain click, or any click in a view without multiple selection, leaves just the
        // clicked row or group selected.
        clearSelection();
        if (row >= 0) {
            st->selected.insert(key);
            st->anchorId = st->source->rowId(row);
        } else if (!gpath.isEmpty()) {
            st->selectedGroups.insert(gpath);
        }
    }
    viewport()->update();
    Q_EMIT selectionChanged(view);
}

// ---------------------------------------------------------------- expansion

bool GridControl::isExpanded(int masterRow) const
{
    if (m_rebuildPending)
        const_cast<GridControl *>(this)->rebuildMaster();
    if (!m_master->source || masterRow < 0 || masterRow >= m_master->source->rowCount())
        return false;
    return m_details.count(idKey(m_master->source->rowId(masterRow))) > 0;
}

void GridControl::setExpanded(int masterRow, bool expanded)
{
    if (m_rebuildPending)
        rebuildMaster();
    if (!hasDetailLevel() || !m_master->source || masterRow < 0 || masterRow >= m_master->source->rowCount())
        return;
    const QVariant id = m_master->source->rowId(masterRow);
    const QString key = idKey(id);
    const bool now = m_details.count(key) > 0;
    // A row that is already in the wanted state is left alone, so no second block is made for it
    // and no signal is sent.
    if (now == expanded)
        return;
    // The edited cell lies in the block that is about to be removed. The edit is cancelled, not
    // committed, before its state goes.
    if (m_editor && m_editCell.view.detail && idKey(m_editCell.view.masterId) == key)
        cancelEdit();
    if (expanded) {
        auto d = makeDetail(id, key, masterRow);
        // The new block gets a focused row of its own, the first in display order. The grid's
        // focus stays where it was and enters the block only by mouse or keyboard.
        if (d->state.source && d->state.rows.rowCount() > 0)
            d->state.focusedId = d->state.source->rowId(d->state.rows.order()[0]);
        m_details.emplace(key, std::move(d));
    } else {
        auto it = m_details.find(key);
        for (const auto &c : it->second->state.conns)
            disconnect(c);
        // The flag is cleared before the signal, so handlers that ask focusedView() already get
        // the master.
        if (m_focusIsDetail && m_focusDetail == key) {
            m_focusIsDetail = false;
            Q_EMIT focusedViewChanged(focusedView());
        }
        m_details.erase(it);
    }
    // m_expansions holds plain pointers to the blocks, so it has to be renewed after each insert
    // or erase and before the next paint.
    rebuildExpansions();
    updateScrollBars();
    viewport()->update();
    Q_EMIT expandedChanged(masterRow, expanded);
}

// The detail view of one master record: its source from the provider, connected and built.
std::unique_ptr<GridControl::Detail> GridControl::makeDetail(const QVariant &masterId, const QString &key,
                                                             int masterRow)
{
    auto d = std::make_unique<Detail>();
    d->masterId = masterId;
    d->key = key;
    d->masterRow = masterRow;
    d->source = m_provider->detailSource(masterId);
    d->state.def = m_detailDef;
    d->state.source = d->source.get();
    // The connections keep the address of d->state. The block lives on the heap, so that address
    // stays valid when the owning pointer moves into m_details.
    connectSource(d->state.source, &d->state);
    rebuildDetail(*d);
    return d;
}

void GridControl::expandAll()
{
    if (m_rebuildPending)
        rebuildMaster();
    if (!hasDetailLevel() || !m_master->source)
        return;
    // Walks the rows in order(), so rows that are filtered out get no block. Blocks already open
    // keep their focus and selection. Positions are worked out once at the end, and unlike
    // setExpanded() no expandedChanged is sent for the rows.
    for (int r : m_master->rows.order()) {
        const QVariant id = m_master->source->rowId(r);
        const QString key = idKey(id);
        if (m_details.count(key))
            continue;
        m_details.emplace(key, makeDetail(id, key, r));
    }
    rebuildExpansions();
    updateScrollBars();
    viewport()->update();
}

void GridControl::collapseAll()
{
    if (m_editor && m_editCell.view.detail)
        cancelEdit();
    // One clear, no per-row bookkeeping.
    m_details.clear();
    // The flag would otherwise name a block that no longer exists. As with expandAll(), no
    // expandedChanged is sent.
    if (m_focusIsDetail) {
        m_focusIsDetail = false;
        Q_EMIT focusedViewChanged(focusedView());
    }
    rebuildExpansions();
    updateScrollBars();
    viewport()->update();
}

void GridControl::setGroupExpanded(const GridViewRef &view, int group, bool expanded)
{
    if (m_rebuildPending)
        rebuildMaster();
    ViewState *st = state(view);
    if (!st)
        return;
    // Opening or closing a group changes the number of entries above and between the open blocks,
    // so their positions and the scroll range are worked out again.
    st->rows.setGroupExpanded(group, expanded);
    rebuildExpansions();
    updateScrollBars();
    viewport()->update();
}

void GridControl::setAllGroupsExpanded(const GridViewRef &view, bool expanded)
{
    if (m_rebuildPending)
        rebuildMaster();
    ViewState *st = state(view);
    if (!st)
        return;
    st->rows.setAllGroupsExpanded(expanded);
    rebuildExpansions();
    updateScrollBars();
    viewport()->update();
}

void GridControl::ensureVisible(const GridViewRef &view, int row)
{
    if (m_rebuildPending)
        rebuildMaster();
    const int d = displayIndexOf(view, row);
    if (d < 0)
        return;
    QScrollBar *vs = verticalScrollBar();
    // A row above the first visible one becomes the top row. A row further down is brought in at
    // the bottom edge, so the view moves no further than needed.
    if (d < vs->value()) {
        vs->setValue(d);
        return;
    }
    // Is the row's bottom inside the body already? Otherwise the first row is the one that
    // leaves room for it at the bottom; both walks stay within one screen of rows.
    const int bodyH = bodyBottom() - bodyTop();
    int h = 0;
    bool inside = true;
    for (int i = vs->value(); i <= d; ++i) {
        h += rowHeight(displayRow(i));
        if (h > bodyH) {
            inside = false;
            break;
        }
    }
    if (inside)
        return;
    // Walks upwards from the target while rows still fit. With a body of 100 pixels and rows of
    // 30, target 5 leads to first = 3, and rows 3 to 5 fill 90 pixels. A target taller than the
    // body becomes the top row itself.
    int first = d;
    h = rowHeight(displayRow(d));
    while (first > 0) {
        const int above = rowHeight(displayRow(first - 1));
        if (h + above > bodyH)
            break;
        h += above;
        --first;
    }
    vs->setValue(qMin(first, vs->maximum()));
}

// ---------------------------------------------------------------- geometry queries

QRect GridControl::groupBoxRect() const
{
    return m_masterDef->options().groupByBox ? QRect(0, 0, viewport()->width(), groupBoxHeight) : QRect();
}

QRect GridControl::cellRect(const GridCellRef &cell) const
{
    if (m_rebuildPending)
        const_cast<GridControl *>(this)->rebuildMaster();
    const ViewState *st = state(cell.view);
    if (!st || !cell.column)
        return {};
    const int d = displayIndexOf(cell.view, cell.row);
    const int first = verticalScrollBar()->value();
    // This also catches -1, the answer for a row that is not shown. An empty rectangle means the
    // cell cannot be seen, and the editor code commits the edit on it.
    if (d < first)
        return {};
    int y = bodyTop();
    // Adds up the heights from the first visible row and stops at the lower edge, so a target far
    // below does not cause a walk over the whole table.
    for (int i = first; i < d && y < bodyBottom(); ++i)
        y += rowHeight(displayRow(i));
    if (y >= bodyBottom())
        return {};
    const Geometry &g = geometryOf(*st);
    const Geometry::Col *c = g.find(cell.column);
    if (!c)
        return {};
    const DisplayRow dr = displayRow(d);
    const int h = rowHeight(dr);
    // The origin matches what paintRow() uses: the detail adds its own indicator to detailLeft(),
    // while masterLeft() already contains the master's.
    const int x0 = (cell.view.detail ? detailLeft() + (st->def->options().indicator ? indicatorWidth : 0)
                                     : masterLeft()) +
                   levelIndent(*st) - horizontalScrollBar()->value();
    // Top and bottom come from the same formula, so neighbouring cells meet without a gap even
    // when the height does not divide evenly. A row of 50 pixels with three lines is cut at 0, 16,
    // 33 and 50.
    const int top = y + c->lineTop * h / qMax(1, g.lines);
    const int bottom = y + (c->lineTop + c->lines) * h / qMax(1, g.lines);
    return QRect(x0 + c->x, top, c->width, bottom - top);
}

QRect GridControl::headerRect(const GridViewRef &view, const GridColumn *column) const
{
    if (m_rebuildPending)
        const_cast<GridControl *>(this)->rebuildMaster();
    const ViewState *st = state(view);
    if (!st)
        return {};
    const Geometry &g = geometryOf(*st);
    const Geometry::Col *c = g.find(column);
    if (!c || g.columnHeaderHeight == 0)
        return {};
    int y = 0;
    int x0 = 0;
    if (!view.detail) {
        // The master's headers stand still when rows scroll, so only the heights above them count.
        // A detail's headers are a row of the body and have to be found by walking.
        y = (m_masterDef->options().groupByBox ? groupBoxHeight : 0) + g.bandHeaderHeight;
        x0 = masterLeft() + levelIndent(*st);
    } else {
        // The detail header is the first row of its block.
        const Detail *det = detailFor(view);
        int display = -1;
        for (const Expansion &e : m_expansions) {
            if (e.detail == det)
                display = e.display + 1;
        }
        const int first = verticalScrollBar()->value();
        // A block that is not shown leaves display at -1 and ends here as well, with an empty
        // rectangle.
        if (display < first)
            return {};
        y = bodyTop();
        for (int i = first; i < display && y < bodyBottom(); ++i)
            y += rowHeight(displayRow(i));
        if (y >= bodyBottom())
            return {};
        y += 3 + g.bandHeaderHeight;
        x0 = detailLeft() + (st->def->options().indicator ? indicatorWidth : 0) + levelIndent(*st);
    }
    x0 -= horizontalScrollBar()->value();
    return QRect(x0 + c->x, y + c->lineTop * g.headerLineHeight, c->width, c->lines * g.headerLineHeight);
}

QRect GridControl::groupRowRect(const GridViewRef &view, int group) const
{
    if (m_rebuildPending)
        const_cast<GridControl *>(this)->rebuildMaster();
    const int first = verticalScrollBar()->value();
    int y = bodyTop();
    const Detail *det = detailFor(view);
    // Looks only at the rows on screen, so a group that is scrolled away gives an empty rectangle.
    for (int i = first; i < m_totalRows && y < bodyBottom(); ++i) {
        const DisplayRow r = displayRow(i);
        const int h = rowHeight(r);
        // The test of the kind is needed because a detail that is not open has the same null
        // pointer as the master. Without it, such a view would match a master group with the same
        // index.
        if (r.isGroup() && r.index == group && r.detail == det &&
            (r.kind == DisplayRow::Kind::MasterGroup) == !view.detail)
            return QRect(0, y, viewport()->width(), h);
        y += h;
    }
    return {};
}

QRect GridControl::expanderRect(int masterRow) const
{
    if (!hasDetailLevel())
        return {};
    // The vertical place is borrowed from the first visible column's cell. Without visible columns
    // there is nothing to measure and the rectangle is empty.
    const QRect c =
        cellRect({{}, masterRow, m_masterGeom->cols.isEmpty() ? nullptr : m_masterGeom->cols.first().col});
    if (c.isEmpty())
        return {};
    const int x = (m_masterDef->options().indicator ? indicatorWidth : 0) + levelIndent(*m_master) -
                  horizontalScrollBar()->value();
    return QRect(x, c.top(), expanderWidth, qMin(c.height(), m_masterGeom->lineHeight));
}

// ---------------------------------------------------------------- styles

namespace {

struct Look
{
    QColor bg;
    QColor fg;
    QFont font;
};

// Finds colours and font in three layers: the palette, the built-in defaults of the role, then the
// view's style sheet. A later layer replaces only what it sets, so a sheet may change a text
// colour and keep the rest.
Look look(const BandedView &def, GridStyleRole role, const QPalette &pal, const QFont &font)
{
    Look l{pal.color(QPalette::Base), pal.color(QPalette::Text), font};
    switch (role) {
    case GridStyleRole::Selection:
        l.bg = pal.color(QPalette::Highlight);
        l.fg = pal.color(QPalette::HighlightedText);
        break;
    case GridStyleRole::Inactive:
        l.bg = QColor(0xD5, 0xDD, 0xE8);
        l.fg = pal.color(QPalette::Text);
        break;
    case GridStyleRole::ContentOdd:
        l.bg = QColor(0xF6, 0xF8, 0xFB);
        break;
    case GridStyleRole::Header:
    case GridStyleRole::BandHeader:
    case GridStyleRole::Indicator:
    case GridStyleRole::Footer:
    case GridStyleRole::FilterBox:
        l.bg = QColor(0xEC, 0xEF, 0xF3);
        l.fg = pal.color(QPalette::ButtonText);
        break;
    case GridStyleRole::GroupByBox:
        l.bg = QColor(0xD9, 0xDF, 0xE7);
        l.fg = QColor(0x55, 0x5F, 0x6B);
        break;
    case GridStyleRole::BandBackground:
        l.bg = QColor(0xEC, 0xEF, 0xF3);
        break;
    case GridStyleRole::Group:
        l.bg = QColor(0xE8, 0xEC, 0xF1);
        l.font.setBold(true);
        break;
    case GridStyleRole::IncSearch:
        l.bg = QColor(0xFF, 0xE2, 0x7A);
        break;
    case GridStyleRole::Background:
        l.bg = pal.color(QPalette::Base);
        break;
    default:
        break;
    }
    // Band captions are bold and column headers are not, whatever the widget's own font is. A font
    // from the style sheet can still change both.
    if (role == GridStyleRole::BandHeader || role == GridStyleRole::Header)
        l.font.setBold(role == GridStyleRole::BandHeader);
    if (def.styleSheet()) {
        const GridStyle &s = def.styleSheet()->style(role);
        if (s.color.isValid())
            l.bg = s.color;
        if (s.textColor.isValid())
            l.fg = s.textColor;
        if (s.font)
            l.font = *s.font;
        // Unstyled even/odd rows fall back to the content style of the sheet.
        if ((role == GridStyleRole::ContentOdd || role == GridStyleRole::ContentEven) && s.isEmpty()) {
            // Only fills in what the content style sets. A sheet that styles nothing but the
            // content colour gives all rows that colour, while a sheet without it keeps the
            // built-in tint of the odd rows.
            const GridStyle &c = def.styleSheet()->style(GridStyleRole::Content);
            if (c.color.isValid())
                l.bg = c.color;
            if (c.textColor.isValid())
                l.fg = c.textColor;
        }
    }
    return l;
}

const QColor gridLineColor(0xD4, 0xD9, 0xE0);
const QColor headerLineColor(0xB9, 0xC1, 0xCC);

void drawHeaderCell(QPainter &p, const QRect &r, const Look &lk, const QString &text, Qt::Alignment align,
                    GridSortOrder sort, bool pressed)
{
    QLinearGradient grad(r.topLeft(), r.bottomLeft());
    const QColor base = pressed ? lk.bg.darker(110) : lk.bg;
    grad.setColorAt(0, base.lighter(104));
    grad.setColorAt(1, base.darker(103));
    p.fillRect(r, grad);
    p.setPen(headerLineColor);
    p.drawLine(r.topRight(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.setPen(lk.fg);
    p.setFont(lk.font);
    QRect tr = r.adjusted(cellPadding, 0, -cellPadding, 0);
    // Keeps the caption clear of the sort triangle, which is drawn in the last pixels on the
    // right.
    if (sort != GridSortOrder::None)
        tr.adjust(0, 0, -12, 0);
    const QFontMetrics fm(lk.font);
    // A header taller than two text lines wraps its caption in full. A lower one cuts the caption
    // with dots at the width left beside the triangle.
    p.drawText(tr, int(align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextWordWrap,
               r.height() > fm.height() * 2 ? text : fm.elidedText(text, Qt::ElideRight, tr.width()));
    if (sort != GridSortOrder::None) {
        const int cx = r.right() - 9;
        const int cy = r.center().y();
        QPolygon tri;
        if (sort == GridSortOrder::Ascending)
            tri << QPoint(cx - 4, cy + 2) << QPoint(cx + 4, cy + 2) << QPoint(cx, cy - 3);
        else
            tri << QPoint(cx - 4, cy - 2) << QPoint(cx + 4, cy - 2) << QPoint(cx, cy + 3);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(lk.fg);
        p.setPen(Qt::NoPen);
        p.drawPolygon(tri);
        // The same painter goes on to draw straight lines and fills, so the hint and the brush are
        // put back after the triangle.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setBrush(Qt::NoBrush);
    }
}

void drawExpander(QPainter &p, const QRect &area, bool expanded)
{
    const QRect box(area.center().x() - 4, area.center().y() - 4, 9, 9);
    p.setPen(QColor(0x7A, 0x86, 0x94));
    p.setBrush(Qt::white);
    p.drawRect(box);
    p.setPen(QColor(0x33, 0x3D, 0x49));
    p.drawLine(box.left() + 2, box.center().y(), box.right() - 2, box.center().y());
    // The horizontal stroke is drawn in both states, and the vertical one turns the minus into a
    // plus for a closed row. The box is 9 pixels wide, so the strokes have a middle pixel.
    if (!expanded)
        p.drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);
    p.setBrush(Qt::NoBrush);
}

void drawCheck(QPainter &p, const QRect &cell, Qt::Alignment align, bool checked, bool enabled)
{
    const int s = 13;
    int x = cell.center().x() - s / 2;
    // Without a left or right flag the box stays centred in the cell, at a fixed size of 13
    // pixels.
    if (align & Qt::AlignLeft)
        x = cell.left() + cellPadding;
    else if (align & Qt::AlignRight)
        x = cell.right() - cellPadding - s;
    const QRect box(x, cell.center().y() - s / 2, s, s);
    p.setPen(enabled ? QColor(0x5B, 0x67, 0x75) : QColor(0xA0, 0xA8, 0xB2));
    p.setBrush(Qt::white);
    p.drawRect(box);
    if (checked) {
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(enabled ? QColor(0x1F, 0x5F, 0xA8) : QColor(0x80, 0x88, 0x92), 2);
        p.setPen(pen);
        p.drawPolyline(QPolygonF{QPointF(box.left() + 3, box.center().y()),
                                 QPointF(box.left() + 5.5, box.bottom() - 3),
                                 QPointF(box.right() - 2.5, box.top() + 3)});
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    p.setBrush(Qt::NoBrush);
}

} // namespace

// ---------------------------------------------------------------- painting

void GridControl::paintEvent(QPaintEvent *)
{
    // Painting from outdated rows could ask the source for rows it no longer has, so a queued
    // rebuild is finished first.
    if (m_rebuildPending)
        rebuildMaster();
    QPainter p(viewport());
    const QRect all = viewport()->rect();
    const Look bg = look(*m_masterDef, GridStyleRole::Background, palette(), font());
    p.fillRect(all, bg.bg);
    const int hs = horizontalScrollBar()->value();

    // Body rows.
    p.save();
    // The last visible row is usually only partly in view. The clip keeps it out of the footer and
    // filter bar, and the headers and bars are painted after the rows in any case.
    p.setClipRect(QRect(0, bodyTop(), all.width(), bodyBottom() - bodyTop()));
    int y = bodyTop();
    for (int i = verticalScrollBar()->value(); i < m_totalRows && y < bodyBottom(); ++i) {
        const DisplayRow r = displayRow(i);
        const int h = rowHeight(r);
        paintRow(p, r, QRect(0, y, all.width(), h), i);
        y += h;
    }
    // The frame around the row under a drag. Its position is found by the same walk as the rows,
    // inside the same clip.
    if (m_dropIndicatorRow >= 0) {
        p.setPen(QPen(QColor(0x1F, 0x5F, 0xA8), 2));
        int yy = bodyTop();
        for (int i = verticalScrollBar()->value(); i < m_dropIndicatorRow && yy < bodyBottom(); ++i)
            yy += rowHeight(displayRow(i));
        const int h = rowHeight(displayRow(m_dropIndicatorRow));
        p.drawRect(QRect(1, yy + 1, all.width() - 3, h - 2));
    }
    p.restore();

    // Column headers of the master view.
    int top = 0;
    if (m_masterDef->options().groupByBox) {
        paintGroupBox(p, groupBoxRect());
        top = groupBoxHeight;
    }
    const int hb = headerBlockHeight(*m_masterDef, *m_masterGeom);
    if (hb > 0) {
        p.save();
        p.setClipRect(QRect(0, top, all.width(), hb));
        const Look hl = look(*m_masterDef, GridStyleRole::BandBackground, palette(), font());
        p.fillRect(QRect(0, top, all.width(), hb), hl.bg);
        paintHeaderBlock(p, *m_master, *m_masterGeom, masterLeft() + levelIndent(*m_master) - hs, top, false);
        if (masterLeft() + levelIndent(*m_master) > 0) {
            const Look il = look(*m_masterDef, GridStyleRole::Indicator, palette(), font());
            // The corner above the indicator and the group indent narrows as the view scrolls
            // sideways, and it is left out once its width reaches 0.
            const QRect corner(0, top, masterLeft() + levelIndent(*m_master) - hs, hb);
            if (corner.width() > 0) {
                drawHeaderCell(p, corner, il, QString(), Qt::AlignCenter, GridSortOrder::None, false);
            }
        }
        p.restore();
    }
    if (filterBarHeight() > 0)
        paintFilterBar(p, filterBarRect());
    if (m_masterDef->options().footer)
        paintFooter(p, QRect(0, all.height() - footerHeight(), all.width(), footerHeight()));

    // A header being dragged follows the mouse.
    if (m_gesture == Gesture::HeaderDrag && m_gestureColumn) {
        const QRect src = headerRect(m_gestureView, m_gestureColumn);
        // The header is centred on the mouse. A column picked up in the group box may have no
        // header on screen, and its empty rectangle is then replaced by a width of at least 60.
        QRect r(m_dragPos - QPoint(src.width() / 2, 10), QSize(qMax(60, src.width()), 22));
        p.setOpacity(0.85);
        drawHeaderCell(p, r, look(*m_masterDef, GridStyleRole::Header, palette(), font()),
                       m_gestureColumn->caption(), Qt::AlignCenter, GridSortOrder::None, true);
        p.setOpacity(1);
        p.setPen(QColor(0x1F, 0x5F, 0xA8));
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    // A disabled grid is painted as usual and then covered with translucent white, so it looks
    // faded without colours of its own.
    if (!isEnabled()) {
        p.fillRect(all, QColor(255, 255, 255, 90));
    }
}

void GridControl::paintHeaderBlock(QPainter &p, const ViewState &st, const Geometry &g, int x0, int y, bool)
{
    // Draws the headers of either level. x0 already includes the scroll position, and the state
    // decides which definition supplies captions and styles.
    const BandedView &def = *st.def;
    const Look bandLook = look(def, GridStyleRole::BandHeader, palette(), font());
    const Look headLook = look(def, GridStyleRole::Header, palette(), font());
    if (g.bandHeaderHeight > 0) {
        for (const Geometry::Band &b : g.bands) {
            const QRect r(x0 + b.x, y, b.width, g.bandHeaderHeight);
            drawHeaderCell(p, r, bandLook, def.band(b.index).caption, Qt::AlignCenter, GridSortOrder::None,
                           false);
        }
    }
    const int cy = y + g.bandHeaderHeight;
    if (g.columnHeaderHeight > 0) {
        for (const Geometry::Col &c : g.cols) {
            const QRect r(x0 + c.x, cy + c.lineTop * g.headerLineHeight, c.width,
                          c.lines * g.headerLineHeight);
            // Only the level is compared, not the block. The details share their columns, so a
            // pressed detail header looks pressed in each open block.
            const bool pressed = m_gesture == Gesture::Press && m_gestureColumn == c.col &&
                                 m_gestureView.detail == (st.def == m_detailDef);
            drawHeaderCell(p, r, headLook, c.col->caption(), c.col->headerAlignment(), c.col->sortOrder(),
                           pressed);
        }
        // Insertion mark while a header is dragged over this block.
        if (m_gesture == Gesture::HeaderDrag && m_gestureView.detail == (st.def == m_detailDef)) {
            for (const Geometry::Col &c : g.cols) {
                const QRect r(x0 + c.x, cy + c.lineTop * g.headerLineHeight, c.width,
                              c.lines * g.headerLineHeight);
                if (r.contains(m_dragPos)) {
                    // The mark stands at the edge nearer to the mouse. finishHeaderDrag() divides
                    // the header at its centre too, so the column lands where the mark was.
                    const int mx = m_dragPos.x() < r.center().x() ? r.left() : r.right();
                    p.fillRect(QRect(mx - 1, r.top(), 3, r.height()), QColor(0x1F, 0x5F, 0xA8));
                }
            }
        }
    }
}

void GridControl::paintIndicator(QPainter &p, const QRect &r, bool focused, bool editing)
{
    const Look il = look(*m_masterDef, GridStyleRole::Indicator, palette(), font());
    p.fillRect(r, il.bg);
    p.setPen(headerLineColor);
    p.drawLine(r.topRight(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.bottomRight());
    if (!focused)
        return;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(il.fg);
    const QPoint c = r.center();
    // The focused row shows a small arrow, which turns into a block while one of its cells is
    // being edited.
    if (editing) {
        p.drawRect(QRect(c.x() - 3, c.y() - 4, 6, 8));
    } else {
        p.drawPolygon(
            QPolygon{QPoint(c.x() - 2, c.y() - 4), QPoint(c.x() + 3, c.y()), QPoint(c.x() - 2, c.y() + 4)});
    }
    p.setBrush(Qt::NoBrush);
    p.setRenderHint(QPainter::Antialiasing, false);
}

void GridControl::paintRow(QPainter &p, const DisplayRow &r, const QRect &rect, int displayIndex)
{
    const int hs = horizontalScrollBar()->value();
    // The row kinds share one layout from left to right: indicator strip, group indent, expander
    // where there is one, then cells. hitTest() walks the same sequence and must match it.
    const bool masterIndicator = m_masterDef->options().indicator;
    const Look bg = look(*m_masterDef, GridStyleRole::Background, palette(), font());
    switch (r.kind) {
    case DisplayRow::Kind::MasterGroup: {
        const bool sel = isGroupSelected({}, r.index);
        const bool foc = !m_focusIsDetail && m_master->focusedGroupIndex() == r.index;
        if (masterIndicator)
            paintIndicator(p, QRect(0, rect.top(), indicatorWidth, rect.height()), foc, false);
        const int x = (masterIndicator ? indicatorWidth : 0) + r.level * groupIndent - hs;
        paintGroupRow(p, *m_master, r.index, QRect(x, rect.top(), rect.width() - x, rect.height()), r.level,
                      sel, foc);
        break;
    }
    case DisplayRow::Kind::MasterData: {
        const ViewState &st = *m_master;
        // A click on a group row sets the group path but leaves focusedId in place, so the data
        // row counts as focused only while no group is.
        const bool focused = !m_focusIsDetail && st.focusedGroup.isEmpty() && st.focusedRow() == r.sourceRow;
        const QString key = idKey(st.source->rowId(r.sourceRow));
        const bool selected = st.selected.contains(key);
        int x = masterIndicator ? indicatorWidth : 0;
        if (masterIndicator)
            paintIndicator(p, QRect(0, rect.top(), indicatorWidth, rect.height()), focused,
                           focused && m_editor && !m_editCell.view.detail);
        // Group indentation keeps the group colour, like a tree's guide area.
        if (levelIndent(st) > 0) {
            const Look gl = look(*m_masterDef, GridStyleRole::Group, palette(), font());
            p.fillRect(QRect(x - hs, rect.top(), levelIndent(st), rect.height()), gl.bg.lighter(103));
        }
        x += levelIndent(st) - hs;
        if (hasDetailLevel()) {
            const QRect er(x, rect.top(), expanderWidth, rect.height());
            p.fillRect(er, bg.bg);
            p.setPen(gridLineColor);
            p.drawLine(er.bottomLeft(), er.bottomRight());
            drawExpander(p,
                         QRect(er.left(), er.top(), er.width(), qMin(er.height(), m_masterGeom->lineHeight)),
                         m_details.count(key) > 0);
            x += expanderWidth;
        }
        // The stripes follow the entry number in the master view, not the display row. Opening a
        // detail therefore does not change the colours of the rows below it.
        const int entry = m_master->rows.entryOfSourceRow(r.sourceRow);
        paintDataCells(p, st, *m_masterGeom, r.sourceRow,
                       QRect(x, rect.top(), m_masterGeom->width, rect.height()), selected, focused,
                       entry % 2 == 1);
        break;
    }
    case DisplayRow::Kind::DetailHeader:
    case DisplayRow::Kind::DetailGroup:
    case DisplayRow::Kind::DetailData:
    case DisplayRow::Kind::DetailEmpty: {
        // Left of the block: the master's indicator strip and guide area, so the block reads as
        // belonging to the row above it.
        if (masterIndicator)
            paintIndicator(p, QRect(0, rect.top(), indicatorWidth, rect.height()), false, false);
        const int left = detailLeft() - hs;
        const Look gl = look(*m_masterDef, GridStyleRole::Group, palette(), font());
        const int guideX = (masterIndicator ? indicatorWidth : 0) - hs;
        if (left > guideX)
            p.fillRect(QRect(guideX, rect.top(), left - guideX, rect.height()), gl.bg.lighter(103));
        const Detail *d = r.detail;
        const ViewState &st = d->state;
        const bool detIndicator = m_detailDef->options().indicator;
        // The width of the whole block with indicator, indent and columns, without the scroll
        // position. The frame lines and the group rows use it so that they end at the same edge.
        const int blockW = (detIndicator ? indicatorWidth : 0) + levelIndent(st) + m_detailGeom->width;
        const QRect block(left, rect.top(), blockW, rect.height());
        // Frame lines of the block.
        p.setPen(QColor(0x9A, 0xA6, 0xB4));
        p.drawLine(block.topLeft() - QPoint(1, 0), block.bottomLeft() - QPoint(1, 0));
        p.drawLine(block.topRight() + QPoint(1, 0), block.bottomRight() + QPoint(1, 0));
        // Looks one row ahead to see whether the block ends here, so that the closing line is
        // drawn under its last row only.
        const DisplayRow next = displayRow(displayIndex + 1);
        const bool last = next.detail != d || next.kind == DisplayRow::Kind::DetailHeader;
        if (r.kind == DisplayRow::Kind::DetailHeader) {
            // Fills the upper margin of 3 pixels that rowHeight() adds to the header row. The
            // lower one is filled further down, after the headers.
            p.fillRect(QRect(left, rect.top(), rect.width(), 3), bg.bg);
            if (detIndicator)
                drawHeaderCell(
                    p, QRect(left, rect.top() + 3, indicatorWidth + levelIndent(st), rect.height() - 6),
                    look(*m_detailDef, GridStyleRole::Indicator, palette(), font()), QString(),
                    Qt::AlignCenter, GridSortOrder::None, false);
            paintHeaderBlock(p, st, *m_detailGeom,
                             left + (detIndicator ? indicatorWidth : 0) + levelIndent(st), rect.top() + 3,
                             true);
            p.fillRect(QRect(left, rect.bottom() - 2, rect.width(), 3), bg.bg);
            p.setPen(QColor(0x9A, 0xA6, 0xB4));
            p.drawLine(QPoint(left - 1, rect.top() + 2), QPoint(left + blockW, rect.top() + 2));
        } else if (r.kind == DisplayRow::Kind::DetailEmpty) {
            const Look cl = look(*m_detailDef, GridStyleRole::Content, palette(), font());
            p.fillRect(block, cl.bg);
            p.setPen(QColor(0x8A, 0x93, 0x9E));
            p.setFont(font());
            p.drawText(block.adjusted(cellPadding + 10, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       u"<Нет данных>"_s);
        } else if (r.kind == DisplayRow::Kind::DetailGroup) {
            const GridViewRef ref{true, d->masterId};
            const bool sel = isGroupSelected(ref, r.index);
            // Group index and row alone are not enough here, because several open blocks can hold
            // the same numbers. The key says which block has the focus.
            const bool foc = m_focusIsDetail && m_focusDetail == d->key && st.focusedGroupIndex() == r.index;
            int x = left;
            if (detIndicator) {
                paintIndicator(p, QRect(x, rect.top(), indicatorWidth, rect.height()), foc, false);
                x += indicatorWidth;
            }
            x += r.level * groupIndent;
            paintGroupRow(p, st, r.index, QRect(x, rect.top(), left + blockW - x, rect.height()), r.level,
                          sel, foc);
        } else {
            const bool focused = m_focusIsDetail && m_focusDetail == d->key && st.focusedGroup.isEmpty() &&
                                 st.focusedRow() == r.sourceRow;
            const bool selected = st.selected.contains(idKey(st.source->rowId(r.sourceRow)));
            int x = left;
            if (detIndicator) {
                paintIndicator(p, QRect(x, rect.top(), indicatorWidth, rect.height()), focused,
                               focused && m_editor && m_editCell.view.detail);
                x += indicatorWidth;
            }
            if (levelIndent(st) > 0) {
                p.fillRect(QRect(x, rect.top(), levelIndent(st), rect.height()),
                           look(*m_detailDef, GridStyleRole::Group, palette(), font()).bg.lighter(103));
                x += levelIndent(st);
            }
            const int entry = st.rows.entryOfSourceRow(r.sourceRow);
            paintDataCells(p, st, *m_detailGeom, r.sourceRow,
                           QRect(x, rect.top(), m_detailGeom->width, rect.height()), selected, focused,
                           entry % 2 == 1);
        }
        if (last && r.kind != DisplayRow::Kind::DetailHeader) {
            p.setPen(QColor(0x9A, 0xA6, 0xB4));
            p.drawLine(QPoint(left - 1, rect.bottom()), QPoint(left + blockW + 1, rect.bottom()));
        }
        break;
    }
    default:
        break;
    }
}

void GridControl::paintDataCells(QPainter &p, const ViewState &st, const Geometry &g, int sourceRow,
                                 const QRect &rect, bool selected, bool focusedRow, bool odd)
{
    const BandedView &def = *st.def;
    // While a cell is edited the grid itself has lost the focus, but it still counts as active.
    // The editor hands its focus to the inner widget, and hasFocus() follows that proxy.
    const bool active = hasFocus() || (m_editor && m_editor->hasFocus());
    const Look content =
        look(def, odd ? GridStyleRole::ContentOdd : GridStyleRole::ContentEven, palette(), font());
    const Look sel =
        look(def, active ? GridStyleRole::Selection : GridStyleRole::Inactive, palette(), font());
    for (const Geometry::Col &c : g.cols) {
        // The same division as in cellRect() and hitTest(), so cells, clicks and the editor agree
        // to the pixel.
        const int top = rect.top() + c.lineTop * rect.height() / qMax(1, g.lines);
        const int bottom = rect.top() + (c.lineTop + c.lines) * rect.height() / qMax(1, g.lines);
        const QRect cr(rect.left() + c.x, top, c.width, bottom - top);
        // Columns scrolled out on either side are skipped, which saves reading and formatting
        // values nobody sees.
        if (cr.right() < 0 || cr.left() > viewport()->width())
            continue;
        const bool focusedCell = focusedRow && c.col == m_focusedColumn;
        // The focused cell keeps the normal colours inside a selected row and gets a frame
        // instead, so it stands out from the cells beside it.
        const bool hilite = selected && !focusedCell;
        const Look &lk = hilite ? sel : content;
        p.fillRect(cr, lk.bg);
        p.setPen(lk.fg);
        p.setFont(lk.font);
        paintCell(p, st, c.col, sourceRow, cr, hilite, focusedCell);
        if (def.options().gridLines) {
            p.setPen(gridLineColor);
            p.drawLine(cr.topRight(), cr.bottomRight());
            p.drawLine(cr.bottomLeft(), cr.bottomRight());
        }
        if (focusedCell) {
            p.setPen(QPen(sel.bg, 1));
            p.drawRect(cr.adjusted(0, 0, -1, -1));
        }
    }
    if (focusedRow && !selected) {
        // The focused row without selection still shows where the cursor is.
        p.setPen(QPen(QColor(0x8F, 0xA8, 0xC8), 1, Qt::DotLine));
        p.drawRect(QRect(rect.left(), rect.top(), g.width - 1, rect.height() - 1));
    }
}

void GridControl::paintCell(QPainter &p, const ViewState &st, const GridColumn *col, int sourceRow,
                            const QRect &r, bool selected, bool focusedCell)
{
    // A column whose field the source does not have is drawn with an empty value. A custom painter
    // is still called for it.
    const int field = st.source ? st.source->fieldIndex(col->fieldName()) : -1;
    const QVariant value = field >= 0 ? st.source->value(sourceRow, field) : QVariant();
    if (col->painter()) {
        CellPaintContext ctx{&p, r, value, sourceRow, st.source, col, selected, focusedCell};
        p.save();
        // A custom painter cannot draw outside its cell or leave its pen and font behind. When it
        // returns false, the normal drawing follows on top of what it has done.
        p.setClipRect(r, Qt::IntersectClip);
        const bool done = col->painter()(ctx);
        p.restore();
        if (done)
            return;
    }
    switch (col->kind()) {
    case GridEditorKind::CheckBox:
        drawCheck(p, r, col->checkAlignment(), truthy(value), col->isEditable());
        return;
    case GridEditorKind::ImageCombo: {
        // A value without a matching item is shown as plain text, so unknown codes remain
        // readable. Without a usable image the text starts at the left padding.
        const ImageComboItem *item = col->comboItem(value);
        QRect tr = r.adjusted(cellPadding, 0, -cellPadding, 0);
        if (item && item->imageIndex >= 0 && item->imageIndex < col->images().size()) {
            const QImage &img = col->images()[item->imageIndex];
            const QRect ir(tr.left(), r.center().y() - img.height() / 2, img.width(), img.height());
            p.drawImage(ir, img);
            tr.setLeft(ir.right() + 4);
        }
        p.drawText(tr, int(col->alignment()), item ? item->description : value.toString());
        return;
    }
    default:
        break;
    }
    const QString text = col->displayText(value, m_locale);
    QRect tr = r.adjusted(cellPadding, 1, -cellPadding, -1);
    if (focusedCell && col->kind() == GridEditorKind::ButtonText && col->isEditable()) {
        // The edit button shows on the focused cell; a click on it is reported without editing.
        const QRect b = buttonRect(r);
        p.save();
        QLinearGradient grad(b.topLeft(), b.bottomLeft());
        grad.setColorAt(0, QColor(0xF7, 0xF8, 0xFA));
        grad.setColorAt(1, QColor(0xE2, 0xE6, 0xEC));
        p.fillRect(b, grad);
        p.setPen(QColor(0xA9, 0xB2, 0xBE));
        p.drawRect(b.adjusted(0, 0, -1, -1));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x44, 0x4C, 0x57));
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = -1; i <= 1; ++i)
            p.drawEllipse(QPointF(b.center().x() + 0.5 + i * 4, b.bottom() - 5.5), 1.2, 1.2);
        p.restore();
        tr.setRight(b.left() - 2);
    }
    if (text.isEmpty())
        return;
    const QFontMetrics fm(p.font());
    const int maxLines = st.def->options().cellMaxLines;
    // From two text lines upwards the cell wraps its text, and below that it shows one line cut
    // with dots. viewportEvent() uses a similar limit to decide whether a text was cut.
    const bool multi = tr.height() >= 2 * fm.lineSpacing();
    if (!multi) {
        const Qt::Alignment a = col->alignment();
        p.drawText(tr, int(a & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                   fm.elidedText(text, Qt::ElideRight, tr.width()));
    } else {
        int lines = tr.height() / fm.lineSpacing();
        if (maxLines > 0)
            lines = qMin(lines, maxLines);
        // Text shorter than the cell sits in its middle, like the one-line cells beside it.
        const QRect needed = fm.boundingRect(QRect(0, 0, tr.width(), 100000), Qt::TextWordWrap, text);
        // Takes the smallest of the lines that fit, the view's limit and the lines the text needs.
        // A one-line text in 50 pixels with a spacing of 15 gets a clip of 15 pixels, moved down
        // by 17 when centred.
        lines = qMin(lines, qMax(1, (needed.height() + fm.lineSpacing() - 1) / fm.lineSpacing()));
        QRect clip(tr.left(), tr.top(), tr.width(), lines * fm.lineSpacing());
        if ((col->alignment() & Qt::AlignVCenter) && clip.height() < tr.height())
            clip.moveTop(tr.top() + (tr.height() - clip.height()) / 2);
        p.save();
        p.setClipRect(clip, Qt::IntersectClip);
        p.drawText(clip, int(col->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextWordWrap,
                   text);
        p.restore();
    }
    // Incremental search: the typed prefix is marked.
    if (focusedCell && !m_search.isEmpty() && text.startsWith(m_search, Qt::CaseInsensitive)) {
        const Look is = look(*st.def, GridStyleRole::IncSearch, palette(), font());
        // The match ignores case, so the marked part is taken from the cell's text and not from
        // what was typed, and the letters on screen do not change.
        const int w = fm.horizontalAdvance(text.left(m_search.size()));
        const QRect hr(tr.left(), r.center().y() - fm.height() / 2, w, fm.height());
        p.fillRect(hr, is.bg);
        p.setPen(is.fg);
        p.drawText(hr, Qt::AlignLeft | Qt::AlignVCenter, text.left(m_search.size()));
    }
}

QRect GridControl::buttonRect(const QRect &cell)
{
    // The button sits at the right edge, 17 pixels wide and at most 20 high, so in a tall row it
    // stays at the top.
    return QRect(cell.right() - 17, cell.top() + 1, 17, qMin(cell.height() - 2, 20));
}

void GridControl::paintGroupRow(QPainter &p, const ViewState &st, int group, const QRect &rect, int level,
                                bool selected, bool focused)
{
    Q_UNUSED(level)
    const bool active = hasFocus();
    Look lk = look(*st.def, GridStyleRole::Group, palette(), font());
    // A group row is drawn in the selection colours when it is selected and also when it only has
    // the focus. They change to the inactive ones when the grid loses the keyboard focus.
    if (selected || focused) {
        const Look sel =
            look(*st.def, active ? GridStyleRole::Selection : GridStyleRole::Inactive, palette(), font());
        lk.bg = sel.bg;
        lk.fg = sel.fg;
    }
    p.fillRect(rect, lk.bg);
    p.setPen(QColor(0xC3, 0xCB, 0xD5));
    p.drawLine(rect.bottomLeft(), rect.bottomRight());
    drawExpander(p, QRect(rect.left(), rect.top(), groupIndent, rect.height()),
                 st.rows.isGroupExpanded(group));
    p.setPen(lk.fg);
    p.setFont(lk.font);
    p.drawText(rect.adjusted(groupIndent + 2, 0, -cellPadding, 0), Qt::AlignLeft | Qt::AlignVCenter,
               st.rows.groupText(group, m_locale));
}

void GridControl::paintGroupBox(QPainter &p, const QRect &rect)
{
    const Look lk = look(*m_masterDef, GridStyleRole::GroupByBox, palette(), font());
    p.fillRect(rect, lk.bg);
    p.setPen(headerLineColor);
    p.drawLine(rect.bottomLeft(), rect.bottomRight());
    const QList<GridColumn *> groups = m_masterDef->groupColumns();
    p.setFont(font());
    if (groups.isEmpty()) {
        p.setPen(lk.fg);
        p.drawText(rect.adjusted(10, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   u"Перетащите сюда заголовок колонки для группировки"_s);
        return;
    }
    const Look hl = look(*m_masterDef, GridStyleRole::Header, palette(), font());
    const QFontMetrics fm(hl.font);
    int x = 8;
    for (int i = 0; i < groups.size(); ++i) {
        // hitTest() repeats this width, the start at 8 and the gap of 10. The numbers have to
        // change in both places, or clicks would hit the wrong item.
        const int w = fm.horizontalAdvance(groups[i]->caption()) + 2 * cellPadding + 18;
        // Every second box sits 4 pixels lower, and the short lines below join it to the next, so
        // the nesting of the groups can be seen.
        const QRect r(x, rect.top() + 6 + (i % 2) * 4, w, 22);
        drawHeaderCell(p, r, hl, groups[i]->caption(), Qt::AlignLeft, groups[i]->sortOrder(), false);
        p.setPen(headerLineColor);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        if (i + 1 < groups.size()) {
            p.setPen(QColor(0x6B, 0x77, 0x85));
            p.drawLine(r.right() - 6, r.bottom(), r.right() - 6, r.bottom() + 4);
            p.drawLine(r.right() - 6, r.bottom() + 4, r.right() + 10, r.bottom() + 4);
        }
        x += w + 10;
    }
}

void GridControl::paintFooter(QPainter &p, const QRect &rect)
{
    const Look lk = look(*m_masterDef, GridStyleRole::Footer, palette(), font());
    p.fillRect(rect, lk.bg);
    p.setPen(headerLineColor);
    p.drawLine(rect.topLeft(), rect.topRight());
    // The footer scrolls sideways with the columns, so each sum stays under its own column.
    const int x0 = masterLeft() + levelIndent(*m_master) - horizontalScrollBar()->value();
    p.setFont(lk.font);
    for (const GridSummaryItem &item : m_masterDef->footerSummaries()) {
        const GridColumn *c = m_masterDef->column(item.column);
        const Geometry::Col *gc = c ? m_masterGeom->find(c) : nullptr;
        // Sums whose column is hidden or missing have no place to stand and are skipped.
        if (!gc)
            continue;
        const QRect r(x0 + gc->x + 2, rect.top() + 3, gc->width - 4, rect.height() - 6);
        p.setPen(headerLineColor);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(lk.fg);
        p.drawText(r.adjusted(cellPadding, 0, -cellPadding, 0),
                   int(c->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                   m_master->rows.summaryText(item, -1, m_locale));
    }
}

void GridControl::paintFilterBar(QPainter &p, const QRect &rect)
{
    const Look lk = look(*m_masterDef, GridStyleRole::FilterBox, palette(), font());
    p.fillRect(rect, lk.bg);
    p.setPen(headerLineColor);
    p.drawLine(rect.topLeft(), rect.topRight());
    const GridFilter &f = m_masterDef->filter();
    // The check box shows whether the filter is switched on. mousePressEvent() toggles it in the
    // left 24 pixels and clears the filter at the right end, under the text drawn next.
    drawCheck(p, QRect(rect.left() + 4, rect.top(), 16, rect.height()), Qt::AlignCenter, f.isActive(), true);
    const QFontMetrics fm(lk.font);
    const QString clear = u"Очистить"_s;
    const int cw = fm.horizontalAdvance(clear) + 16;
    p.setFont(lk.font);
    p.setPen(QColor(0x1F, 0x5F, 0xA8));
    p.drawText(QRect(rect.right() - cw, rect.top(), cw, rect.height()), Qt::AlignCenter, clear);
    // Captions read better than component names in the bar.
    QString text = f.toText();
    for (const GridColumn *c : m_masterDef->columns())
        text.replace(u'[' + c->name() + u']',
                     u'[' + (c->caption().isEmpty() ? c->fieldName() : c->caption()) + u']');
    p.setPen(f.isActive() ? lk.fg : QColor(0x8A, 0x93, 0x9E));
    // The filter text gets the room between the check box and the clear text and is cut with dots
    // when it is longer.
    const QRect tr(rect.left() + 26, rect.top(), rect.width() - 26 - cw - 8, rect.height());
    p.drawText(tr, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(text, Qt::ElideRight, tr.width()));
}

// ---------------------------------------------------------------- hit testing

GridControl::Hit GridControl::hitTest(const QPoint &pos) const
{
    Hit h;
    // Tests the areas in their order from the top, then walks the rows as paintEvent() does.
    // Whatever is painted at a new place has to be added here too.
    const int hs = horizontalScrollBar()->value();
    if (m_masterDef->options().groupByBox && pos.y() < groupBoxHeight) {
        h.area = Hit::Area::GroupBox;
        const QList<GridColumn *> groups = m_masterDef->groupColumns();
        const QFontMetrics fm(look(*m_masterDef, GridStyleRole::Header, palette(), font()).font);
        int x = 8;
        for (int i = 0; i < groups.size(); ++i) {
            const int w = fm.horizontalAdvance(groups[i]->caption()) + 2 * cellPadding + 18;
            if (pos.x() >= x && pos.x() < x + w) {
                // Only the horizontal position counts, so the staggered boxes can be hit over the
                // full height of the group box.
                h.area = Hit::Area::GroupBoxItem;
                h.column = groups[i];
                h.band = i;
            }
            x += w + 10;
        }
        return h;
    }
    const int top = m_masterDef->options().groupByBox ? groupBoxHeight : 0;
    // Serves the master's fixed headers and the header row inside a detail block, which differ
    // only in origin, geometry and view.
    auto headerHit = [&](const ViewState &st, const Geometry &g, int x0, int y0,
                         const GridViewRef &ref) -> bool {
        if (pos.y() < y0 || pos.y() >= y0 + g.bandHeaderHeight + g.columnHeaderHeight)
            return false;
        h.view = ref;
        if (pos.y() < y0 + g.bandHeaderHeight) {
            for (const Geometry::Band &b : g.bands) {
                if (pos.x() >= x0 + b.x && pos.x() < x0 + b.x + b.width) {
                    h.area = Hit::Area::BandHeader;
                    h.band = b.index;
                    return true;
                }
            }
            // To the right of the last band the area is still a band header but the index stays
            // -1, which finishHeaderDrag() tests before moving a column.
            h.area = Hit::Area::BandHeader;
            return true;
        }
        const int cy = y0 + g.bandHeaderHeight;
        for (const Geometry::Col &c : g.cols) {
            const QRect r(x0 + c.x, cy + c.lineTop * g.headerLineHeight, c.width,
                          c.lines * g.headerLineHeight);
            if (!r.contains(pos))
                continue;
            h.column = c.col;
            h.band = c.band;
            h.rect = r;
            // The right edge of a header resizes it: with a header from x = 100 to 199, the pixels
            // 195 to 199 count as the edge.
            h.area =
                (pos.x() >= r.right() - resizeMargin) ? Hit::Area::ColumnResize : Hit::Area::ColumnHeader;
            return true;
        }
        // A place between or beside the columns counts as header without a column, so h.column
        // must be tested before use.
        h.area = Hit::Area::ColumnHeader;
        Q_UNUSED(st)
        return true;
    };
    if (headerHit(*m_master, *m_masterGeom, masterLeft() + levelIndent(*m_master) - hs, top, {}))
        return h;
    if (filterBarHeight() > 0 && filterBarRect().contains(pos)) {
        h.area = Hit::Area::FilterBar;
        h.rect = filterBarRect();
        return h;
    }
    // Below the rows lie only the filter bar and the footer, and the bar was handled above, so
    // what remains here is the footer.
    if (m_masterDef->options().footer && pos.y() >= bodyBottom()) {
        h.area = Hit::Area::Footer;
        return h;
    }
    if (pos.y() < bodyTop())
        return h;
    int y = bodyTop();
    for (int i = verticalScrollBar()->value(); i < m_totalRows && y < bodyBottom(); ++i) {
        const DisplayRow r = displayRow(i);
        const int rh = rowHeight(r);
        if (pos.y() >= y + rh) {
            y += rh;
            continue;
        }
        h.displayIndex = i;
        h.rect = QRect(0, y, viewport()->width(), rh);
        const bool masterIndicator = m_masterDef->options().indicator;
        switch (r.kind) {
        case DisplayRow::Kind::MasterGroup: {
            h.view = {};
            h.group = r.index;
            const int x = (masterIndicator ? indicatorWidth : 0) + r.level * groupIndent - hs;
            h.area =
                (pos.x() >= x && pos.x() < x + groupIndent) ? Hit::Area::GroupExpander : Hit::Area::GroupRow;
            // When the view is scrolled sideways the expander can slide under the indicator strip.
            // The strip then wins and the click selects the group instead of toggling it.
            if (masterIndicator && pos.x() < indicatorWidth)
                h.area = Hit::Area::GroupRow;
            return h;
        }
        case DisplayRow::Kind::MasterData: {
            h.view = {};
            h.row = r.sourceRow;
            int x = masterIndicator ? indicatorWidth : 0;
            if (pos.x() < x) {
                h.area = Hit::Area::Indicator;
                return h;
            }
            x += levelIndent(*m_master) - hs;
            if (hasDetailLevel()) {
                if (pos.x() >= x && pos.x() < x + expanderWidth) {
                    h.area = Hit::Area::Expander;
                    return h;
                }
                x += expanderWidth;
            }
            for (const Geometry::Col &c : m_masterGeom->cols) {
                const int ct = y + c.lineTop * rh / qMax(1, m_masterGeom->lines);
                const int cb = y + (c.lineTop + c.lines) * rh / qMax(1, m_masterGeom->lines);
                if (pos.x() >= x + c.x && pos.x() < x + c.x + c.width && pos.y() >= ct && pos.y() < cb) {
                    h.area = Hit::Area::Cell;
                    h.column = c.col;
                    h.rect = QRect(x + c.x, ct, c.width, cb - ct);
                    return h;
                }
            }
            // Beside the last column there is no cell, but the row is still set, so a click there
            // focuses and selects the record.
            h.area = Hit::Area::RowEmpty;
            return h;
        }
        default: {
            // Group and data rows of the master were handled above, so only rows of a block get
            // here and the detail pointer is set.
            const Detail *d = r.detail;
            h.view = {true, d->masterId};
            const int left = detailLeft() - hs;
            const bool detIndicator = m_detailDef->options().indicator;
            const int cellsX = left + (detIndicator ? indicatorWidth : 0) + levelIndent(d->state);
            if (r.kind == DisplayRow::Kind::DetailHeader) {
                if (headerHit(d->state, *m_detailGeom, cellsX, y + 3, h.view)) {
                    h.displayIndex = i;
                    return h;
                }
                h.area = Hit::Area::RowEmpty;
                return h;
            }
            if (r.kind == DisplayRow::Kind::DetailEmpty) {
                // The row stays -1 for the header margin and for the line without data.
                // mousePressEvent() and the drop code take that as no record.
                h.area = Hit::Area::RowEmpty;
                return h;
            }
            if (r.kind == DisplayRow::Kind::DetailGroup) {
                h.group = r.index;
                const int x = left + (detIndicator ? indicatorWidth : 0) + r.level * groupIndent;
                h.area = (pos.x() >= x && pos.x() < x + groupIndent) ? Hit::Area::GroupExpander
                                                                     : Hit::Area::GroupRow;
                return h;
            }
            h.row = r.sourceRow;
            // Left of the detail's cells lies its indicator, and further left the master's guide
            // area, which belongs to no detail record.
            if (pos.x() < cellsX - levelIndent(d->state)) {
                h.area = pos.x() >= left ? Hit::Area::Indicator : Hit::Area::RowEmpty;
                return h;
            }
            for (const Geometry::Col &c : m_detailGeom->cols) {
                const int ct = y + c.lineTop * rh / qMax(1, m_detailGeom->lines);
                const int cb = y + (c.lineTop + c.lines) * rh / qMax(1, m_detailGeom->lines);
                if (pos.x() >= cellsX + c.x && pos.x() < cellsX + c.x + c.width && pos.y() >= ct &&
                    pos.y() < cb) {
                    h.area = Hit::Area::Cell;
                    h.column = c.col;
                    h.rect = QRect(cellsX + c.x, ct, c.width, cb - ct);
                    return h;
                }
            }
            h.area = Hit::Area::RowEmpty;
            return h;
        }
        }
    }
    h.area = Hit::Area::None;
    return h;
}

// ---------------------------------------------------------------- mouse

void GridControl::mousePressEvent(QMouseEvent *event)
{
    if (m_rebuildPending)
        rebuildMaster();
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = event->position().toPoint();
    const Hit h = hitTest(pos);
    m_pressPos = pos;
    // A new press discards what is left of an earlier gesture. What the press means is often
    // decided only later, by how far the mouse moves and where it is released.
    m_gesture = Gesture::None;
    m_gestureColumn = nullptr;
    m_gestureView = h.view;
    if (event->button() == Qt::RightButton) {
        // The right button moves the focus to the cell, so a menu acts on what was clicked, and it
        // leaves the selection as it is. The menu itself opens on release.
        if (h.area == Hit::Area::Cell && h.row >= 0)
            focusCell(h.view, h.row, h.column);
        else if ((h.area == Hit::Area::GroupRow || h.area == Hit::Area::GroupExpander)) {
            setFocusedView(h.view);
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    switch (h.area) {
    case Hit::Area::FilterBar: {
        const QFontMetrics fm(font());
        const int cw = fm.horizontalAdvance(u"Очистить"_s) + 16;
        // The filter is changed as a copy and handed back through setFilter(), so the definition
        // gets the change in one step.
        GridFilter f = m_masterDef->filter();
        if (pos.x() < h.rect.left() + 24) {
            f.setActive(!f.isActive());
            m_masterDef->setFilter(f);
        } else if (pos.x() > h.rect.right() - cw) {
            f.clear();
            m_masterDef->setFilter(f);
        }
        break;
    }
    case Hit::Area::ColumnResize:
        m_gesture = Gesture::Resize;
        m_gestureColumn = h.column;
        // Resizing measures from this width and the press position, not from one move to the next,
        // so rounding and the lower limit do not add up.
        m_resizeStartWidth = h.column->width();
        break;
    case Hit::Area::ColumnHeader:
        if (h.column) {
            // A press on a header is only noted. Released on the same header it sorts, and moved
            // far enough it becomes a drag.
            m_gesture = Gesture::Press;
            m_gestureColumn = h.column;
            viewport()->update();
        }
        break;
    case Hit::Area::GroupBoxItem:
        m_gesture = Gesture::GroupBoxDrag;
        m_gestureColumn = h.column;
        m_gestureView = {};
        break;
    case Hit::Area::Expander: {
        if (m_editor)
            commitEdit();
        setExpanded(h.row, !isExpanded(h.row));
        break;
    }
    case Hit::Area::GroupExpander: {
        ViewState *st = state(h.view);
        if (st)
            setGroupExpanded(h.view, h.group, !st->rows.isGroupExpanded(h.group));
        break;
    }
    case Hit::Area::GroupRow: {
        ViewState *st = state(h.view);
        if (!st)
            break;
        if (m_editor)
            commitEdit();
        // The view gets the focus before the path is set, and the data row's id is left alone.
        // Readers of the focus therefore have to check the group path first.
        setFocusedView(h.view);
        st->focusedGroup = st->rows.groups()[size_t(h.group)].path;
        clickSelect(h.view, -1, h.group, event->modifiers());
        break;
    }
    case Hit::Area::Cell:
    case Hit::Area::Indicator:
    case Hit::Area::RowEmpty: {
        if (h.row < 0)
            break;
        ViewState *st = state(h.view);
        // Both flags describe the state before this click, so they are read before clickSelect()
        // and focusCell() change it.
        const bool wasSelected = st && st->selected.contains(idKey(st->source->rowId(h.row)));
        const bool sameCell = focusedView() == h.view && focusedRow(h.view) == h.row &&
                              m_focusedColumn == h.column && !m_editor;
        // A plain press on a row that is already selected keeps the whole selection, otherwise
        // several selected rows could not be dragged together.
        if (!(wasSelected && event->modifiers() == Qt::NoModifier)) {
            clickSelect(h.view, h.row, -1, event->modifiers());
        }
        // A click on the indicator or beside the columns names no column, so the column focus
        // stays where it was.
        focusCell(h.view, h.row, h.area == Hit::Area::Cell ? h.column : m_focusedColumn);
        m_gesture = Gesture::RowDragPending;
        // The button is drawn only on the focused cell, so the first click just focuses it and the
        // second one on the same cell can press it. No drag is prepared after that.
        if (h.area == Hit::Area::Cell && h.column->kind() == GridEditorKind::ButtonText && sameCell &&
            h.column->isEditable() && buttonRect(h.rect).contains(pos)) {
            m_gesture = Gesture::None;
            Q_EMIT buttonClicked({h.view, h.row, h.column});
        } else if (h.area == Hit::Area::Cell && h.column->kind() == GridEditorKind::CheckBox &&
                   event->modifiers() == Qt::NoModifier) {
            toggleCheck({h.view, h.row, h.column});
            m_gesture = Gesture::None;
        } else if (sameCell && h.area == Hit::Area::Cell && event->modifiers() == Qt::NoModifier) {
            // A second click on the focused cell opens its editor, as spreadsheets do.
            m_gestureColumn = h.column;
        }
        break;
    }
    default:
        break;
    }
}

void GridControl::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // Without the left button the mouse only hovers, and the cursor shows where a column can be
    // resized.
    if (!(event->buttons() & Qt::LeftButton)) {
        const Hit h = hitTest(pos);
        viewport()->setCursor(h.area == Hit::Area::ColumnResize ? Qt::SplitHCursor : Qt::ArrowCursor);
        return;
    }
    // Small movements during a click do not count. Header and row drags start only beyond the
    // distance set by the platform.
    const bool far = (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance();
    switch (m_gesture) {
    case Gesture::Resize: {
        // A column 100 wide, pressed at x = 300 and pulled to 260, becomes 60 wide. Widths below
        // 16 are not allowed, so its edge can still be grabbed.
        m_gestureColumn->setWidth(qMax(16, m_resizeStartWidth + pos.x() - m_pressPos.x()));
        break;
    }
    case Gesture::Press:
    case Gesture::GroupBoxDrag:
        if (far) {
            if (m_gesture == Gesture::GroupBoxDrag)
                m_gestureView = {}; // group box items are master columns
            m_gesture = Gesture::HeaderDrag;
        }
        if (m_gesture == Gesture::HeaderDrag) {
            m_dragPos = pos;
            viewport()->update();
        }
        break;
    case Gesture::HeaderDrag:
        m_dragPos = pos;
        viewport()->update();
        break;
    case Gesture::RowDragPending:
        if (far) {
            // The drag runs an event loop of its own and takes the release with it, so the gesture
            // has to be ended beforehand.
            m_gesture = Gesture::None;
            startRowDrag();
        }
        break;
    default:
        break;
    }
}

void GridControl::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const Gesture g = m_gesture;
    // Reset before acting, because sorting, menus and editors below can bring further events in
    // while this method is still running.
    m_gesture = Gesture::None;
    if (event->button() == Qt::RightButton) {
        const Hit h = hitTest(pos);
        if (h.area == Hit::Area::Cell && h.row >= 0)
            Q_EMIT cellContextMenu({h.view, h.row, h.column}, viewport()->mapToGlobal(pos));
        else if (h.area == Hit::Area::ColumnHeader || h.area == Hit::Area::BandHeader ||
                 h.area == Hit::Area::ColumnResize)
            showHeaderMenu(h.view, h.column, viewport()->mapToGlobal(pos));
        return;
    }
    switch (g) {
    case Gesture::Press: {
        const Hit h = hitTest(pos);
        // The click counts only when the mouse is still over the header it was pressed on. The
        // resize edge is accepted too, since the press itself began in the header.
        if (h.column == m_gestureColumn &&
            (h.area == Hit::Area::ColumnHeader || h.area == Hit::Area::ColumnResize))
            sortByHeader(h.view, h.column, event->modifiers());
        viewport()->update();
        break;
    }
    case Gesture::HeaderDrag:
        finishHeaderDrag(pos);
        break;
    case Gesture::RowDragPending: {
        // Second click on the focused cell: edit it.
        if (m_gestureColumn && !m_editor) {
            const Hit h = hitTest(pos);
            if (h.area == Hit::Area::Cell && h.column == m_gestureColumn && h.row == focusedRow(h.view))
                startEdit({h.view, h.row, h.column});
        }
        break;
    }
    default:
        break;
    }
    m_gestureColumn = nullptr;
    viewport()->update();
}

void GridControl::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_rebuildPending)
        rebuildMaster();
    const QPoint pos = event->position().toPoint();
    const Hit h = hitTest(pos);
    if (event->button() != Qt::LeftButton)
        return;
    // Only the row itself is handled here. The expander box already reacts to each press on its
    // own.
    if (h.area == Hit::Area::GroupRow) {
        ViewState *st = state(h.view);
        if (st)
            setGroupExpanded(h.view, h.group, !st->rows.isGroupExpanded(h.group));
        return;
    }
    if (h.area == Hit::Area::ColumnResize && h.column) {
        // Best fit: the widest text of the rows on screen and the caption.
        const QFontMetrics fm(font());
        int w = fm.horizontalAdvance(h.column->caption()) + 2 * cellPadding + 16;
        ViewState *st = state(h.view);
        if (st && st->source) {
            const int field = st->source->fieldIndex(h.column->fieldName());
            int yy = bodyTop();
            // Only rows on screen are measured, so the effort does not depend on the size of the
            // table, and a longer text further down may still be cut.
            for (int i = verticalScrollBar()->value(); i < m_totalRows && yy < bodyBottom(); ++i) {
                const DisplayRow r = displayRow(i);
                yy += rowHeight(r);
                // Compares the state and not just the level, so a detail column is fitted to the
                // block whose header was clicked. A shared definition passes the width on to the
                // others.
                if (r.isData() && (r.detail ? &r.detail->state : m_master.get()) == st && field >= 0)
                    w = qMax(w, fm.horizontalAdvance(
                                    h.column->displayText(st->source->value(r.sourceRow, field), m_locale)) +
                                    2 * cellPadding + 4);
            }
        }
        h.column->setWidth(qMin(w, 600));
        return;
    }
    if (h.area == Hit::Area::Cell && h.row >= 0) {
        focusCell(h.view, h.row, h.column);
        Q_EMIT cellDoubleClicked({h.view, h.row, h.column});
        // A handler of the signal may have started an edit already, and the test for an open
        // editor keeps it from being replaced. Check boxes have no editor.
        if (h.column->kind() != GridEditorKind::CheckBox && !m_editor)
            startEdit({h.view, h.row, h.column});
    }
}

void GridControl::wheelEvent(QWheelEvent *event)
{
    // The edit is finished before the rows move under the editor.
    if (m_editor)
        commitEdit();
    QAbstractScrollArea::wheelEvent(event);
}

void GridControl::sortByHeader(const GridViewRef &view, GridColumn *column, Qt::KeyboardModifiers mods)
{
    BandedView *def = definition(view);
    if (mods & Qt::ControlModifier) {
        def->setSortOrder(column, GridSortOrder::None, true);
        return;
    }
    // Plain clicks alternate between ascending and descending, and any other state starts with
    // ascending. Only Ctrl gets back to no order, so repeated clicks do not reach it.
    const GridSortOrder next = column->sortOrder() == GridSortOrder::Ascending ? GridSortOrder::Descending
                                                                               : GridSortOrder::Ascending;
    def->setSortOrder(column, next, mods & Qt::ShiftModifier);
}

void GridControl::finishHeaderDrag(const QPoint &pos)
{
    GridColumn *col = m_gestureColumn;
    if (!col)
        return;
    // The column's own view decides where it may go: only master columns can be grouped in the
    // box, and a header drop counts only within the same definition.
    BandedView *def = col->view();
    const bool master = def == m_masterDef;
    const Hit h = hitTest(pos);
    if (master && (h.area == Hit::Area::GroupBox || h.area == Hit::Area::GroupBoxItem)) {
        // Into the group box: group at the level under the mouse.
        int level = m_masterDef->groupColumns().size();
        if (h.area == Hit::Area::GroupBoxItem)
            level = h.band;
        // A grouped column leaves its old place first, so later levels move up by one. With groups
        // A, B and C, dropping A on C asks for level 2 and becomes 1, which gives B, A, C.
        if (col->groupIndex() >= 0 && level > col->groupIndex())
            level = qMax(0, level - 1);
        m_masterDef->groupBy(col, level);
        return;
    }
    if (col->groupIndex() >= 0 && !(h.area == Hit::Area::ColumnHeader || h.area == Hit::Area::ColumnResize)) {
        // Dragged out of the group box: ungroup.
        def->ungroup(col);
        return;
    }
    // A drop on a header of the other level falls through all the cases, because a column cannot
    // change its definition.
    if ((h.area == Hit::Area::ColumnHeader || h.area == Hit::Area::ColumnResize) &&
        definition(h.view) == def) {
        if (h.column == col || !h.column) {
            if (!h.column && col->groupIndex() >= 0)
                def->ungroup(col);
            return;
        }
        // Past the middle of the target the column goes behind it.
        int index = h.column->colIndex();
        if (pos.x() > h.rect.center().x())
            ++index;
        // Within one row the column's own removal moves the later ones left. With A, B and C at 0,
        // 1 and 2, A dropped on the right half of C gives 3, and one less is its final place 2.
        if (h.column->bandIndex() == col->bandIndex() && h.column->rowIndex() == col->rowIndex() &&
            col->colIndex() < index)
            --index;
        if (col->groupIndex() >= 0)
            def->ungroup(col);
        def->moveColumn(col, h.column->bandIndex(), h.column->rowIndex(), index);
        return;
    }
    // The caption of a band moves the column into that band's first row, which also reaches bands
    // that have no columns yet.
    if (h.area == Hit::Area::BandHeader && h.band >= 0 && definition(h.view) == def) {
        def->moveColumn(col, h.band, 0, 1000);
        return;
    }
    // Dropped far from the headers: the column is hidden (the chooser brings it back).
    if (h.area == Hit::Area::Cell || h.area == Hit::Area::RowEmpty || h.area == Hit::Area::None) {
        if (col->groupIndex() < 0)
            col->setVisible(false);
    }
}

// ---------------------------------------------------------------- header menu

void GridControl::showHeaderMenu(const GridViewRef &view, GridColumn *column, const QPoint &globalPos)
{
    BandedView *def = definition(view);
    QMenu menu(this);
    if (column) {
        menu.addAction(u"Сортировать по возрастанию"_s, this,
                       [def, column] { def->setSortOrder(column, GridSortOrder::Ascending); });
        menu.addAction(u"Сортировать по убыванию"_s, this,
                       [def, column] { def->setSortOrder(column, GridSortOrder::Descending); });
        QAction *clear = menu.addAction(u"Убрать сортировку"_s, this, [def, column] {
            def->setSortOrder(column, GridSortOrder::None, true);
        });
        clear->setEnabled(column->sortOrder() != GridSortOrder::None);
        menu.addSeparator();
        if (column->groupIndex() >= 0)
            menu.addAction(u"Убрать из группировки"_s, this, [def, column] { def->ungroup(column); });
        else
            menu.addAction(u"Группировать по этой колонке"_s, this, [def, column] { def->groupBy(column); });
    }
    QAction *box = menu.addAction(u"Область группировки"_s, this, [def](bool on) {
        // The options are read again when the action runs and written back as a whole, so the
        // other settings keep their current values.
        GridViewOptions o = def->options();
        o.groupByBox = on;
        def->setOptions(o);
    });
    box->setCheckable(true);
    box->setChecked(def->options().groupByBox);
    menu.addSeparator();
    if (column)
        menu.addAction(u"Скрыть колонку"_s, this, [column] { column->setVisible(false); });
    menu.addAction(u"Выбор колонок..."_s, this, [this, view] { showColumnCustomization(view); });
    QAction *autoWidth = menu.addAction(u"Автоширина колонок"_s, this, [def](bool on) {
        GridViewOptions o = def->options();
        o.columnAutoWidth = on;
        def->setOptions(o);
    });
    autoWidth->setCheckable(true);
    autoWidth->setChecked(def->options().columnAutoWidth);
    if (!def->groupColumns().isEmpty()) {
        menu.addSeparator();
        menu.addAction(u"Развернуть все группы"_s, this, [this, view] { setAllGroupsExpanded(view, true); });
        menu.addAction(u"Свернуть все группы"_s, this, [this, view] { setAllGroupsExpanded(view, false); });
    }
    // Sent before the menu opens, so handlers can add or change actions. The menu lives on the
    // stack, and the pointer is good only until this method returns.
    Q_EMIT headerContextMenu(view, column, &menu);
    menu.exec(globalPos);
}

void GridControl::showColumnCustomization(const GridViewRef &view)
{
    auto *chooser = new GridColumnChooser(definition(view), this);
    // The window stays open beside the grid and deletes itself when closed, so no pointer to it is
    // kept.
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->show();
}

// ---------------------------------------------------------------- keyboard

void GridControl::moveFocus(int delta, bool extend)
{
    const GridViewRef view = focusedView();
    ViewState *st = state(view);
    if (!st || !st->source)
        return;
    // Steps count entries, so group rows are stops as well and rows in collapsed groups are passed
    // over.
    const int count = st->rows.entryCount();
    if (count == 0)
        return;
    int current = -1;
    const int fg = st->focusedGroupIndex();
    // A focused group takes precedence over a data row, as in painting. When neither is shown,
    // current stays -1 and the move below starts at the first entry.
    if (fg >= 0) {
        for (int e = 0; e < count; ++e) {
            const ViewRows::Entry en = st->rows.entry(e);
            if (en.kind == ViewRows::Entry::Kind::Group && en.index == fg) {
                current = e;
                break;
            }
        }
    } else {
        current = st->rows.entryOfSourceRow(st->focusedRow());
    }
    // One step up or down crosses between a master row and its expanded detail rows, so the
    // keyboard walks the grid in the order it is shown.
    if (!extend && (delta == 1 || delta == -1) && hasDetailLevel() && current >= 0) {
        auto detailOf = [this](int masterRow) -> Detail * {
            if (masterRow < 0)
                return nullptr;
            auto it = m_details.find(idKey(m_master->source->rowId(masterRow)));
            // An open detail without rows gives null here, because there is nothing in it that
            // could take the focus. The keyboard then steps over it.
            return it != m_details.end() && it->second->state.rows.entryCount() > 0 ? it->second.get()
                                                                                    : nullptr;
        };
        if (!view.detail) {
            const ViewRows::Entry here = st->rows.entry(current);
            // Down from a master row enters its open detail at the first entry. Up from the row
            // below enters the same detail at the last one, so both directions pass the same rows.
            if (delta == 1 && here.kind == ViewRows::Entry::Kind::Data) {
                if (Detail *d = detailOf(st->rows.order()[size_t(here.index)])) {
                    focusEntry({true, d->masterId}, 0);
                    return;
                }
            }
            if (delta == -1 && current > 0) {
                const ViewRows::Entry prev = st->rows.entry(current - 1);
                if (prev.kind == ViewRows::Entry::Kind::Data) {
                    if (Detail *d = detailOf(st->rows.order()[size_t(prev.index)])) {
                        focusEntry({true, d->masterId}, d->state.rows.entryCount() - 1);
                        return;
                    }
                }
            }
        } else {
            const int owner = masterRowOf(view);
            const int ownerEntry = m_master->rows.entryOfSourceRow(owner);
            // Up from the first detail entry leads to the owner, down from the last one to the
            // entry after the owner. If the owner is not shown, the focus stays inside the block.
            if (delta == -1 && current == 0 && ownerEntry >= 0) {
                focusEntry({}, ownerEntry);
                return;
            }
            if (delta == 1 && current == count - 1 && ownerEntry >= 0) {
                // Below the last block of the table there is no entry left, so the focus stays
                // where it is.
                if (ownerEntry + 1 < m_master->rows.entryCount())
                    focusEntry({}, ownerEntry + 1);
                return;
            }
        }
    }
    // Clamping lets Ctrl+Home and Ctrl+End pass a huge step and land on the first or last entry. A
    // longer move stays inside the current view and does not cross into details.
    focusEntry(view, qBound(0, current < 0 ? 0 : current + delta, count - 1), extend);
}

void GridControl::focusEntry(const GridViewRef &view, int entry, bool extend)
{
    ViewState *st = state(view);
    if (!st || entry < 0 || entry >= st->rows.entryCount())
        return;
    const ViewRows::Entry en = st->rows.entry(entry);
    if (en.kind == ViewRows::Entry::Kind::Group) {
        if (m_editor)
            commitEdit();
        setFocusedView(view);
        st->focusedGroup = st->rows.groups()[size_t(en.index)].path;
        // The id is cleared so that focusedRow() gives -1 and the keys act on the group. When
        // extending, the selection stays as it was and only the focus passes over the group row.
        st->focusedId = QVariant();
        if (!extend)
            clickSelect(view, -1, en.index, Qt::NoModifier);
        viewport()->update();
        return;
    }
    const int row = st->rows.order()[size_t(en.index)];
    if (view != focusedView() && m_focusedColumn && m_focusedColumn->view() != definition(view)) {
        // Another level has other columns: take its first one.
        const QList<GridColumn *> cols = definition(view)->visibleColumns();
        // The old column belongs to the other level, where canEdit() would refuse it. It is
        // replaced before the row moves, so row and column match when handlers are told.
        m_focusedColumn = cols.isEmpty() ? nullptr : cols.first();
    }
    setFocusedRow(view, row);
    clickSelect(view, row, -1, extend ? Qt::ShiftModifier : Qt::NoModifier);
}

void GridControl::keyPressEvent(QKeyEvent *event)
{
    if (m_rebuildPending)
        rebuildMaster();
    const GridViewRef view = focusedView();
    ViewState *st = state(view);
    // One row less than a full page, so the last row seen stays visible after paging. With 12 rows
    // on a page the focus moves by 11.
    const int page = qMax(1, verticalScrollBar()->pageStep() - 1);
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const QList<GridColumn *> cols = definition(view)->visibleColumns();
    const int ci = cols.indexOf(m_focusedColumn);
    switch (event->key()) {
    case Qt::Key_Up:
        m_search.clear();
        moveFocus(-1, shift);
        return;
    case Qt::Key_Down:
        m_search.clear();
        moveFocus(1, shift);
        return;
    case Qt::Key_PageUp:
        moveFocus(-page, shift);
        return;
    case Qt::Key_PageDown:
        moveFocus(page, shift);
        return;
    case Qt::Key_Home:
        if (event->modifiers() & Qt::ControlModifier) {
            moveFocus(-1000000000, shift);
        } else if (!cols.isEmpty()) {
            setFocusedColumn(cols.first());
        }
        return;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) {
            moveFocus(1000000000, shift);
        } else if (!cols.isEmpty()) {
            setFocusedColumn(cols.last());
        }
        return;
    case Qt::Key_Left:
        // On a group row Left closes and Right opens the group. On a data row the same keys walk
        // through the visible columns and stop at the ends.
        if (st && st->focusedGroupIndex() >= 0) {
            setGroupExpanded(view, st->focusedGroupIndex(), false);
        } else if (ci > 0) {
            setFocusedColumn(cols[ci - 1]);
        }
        return;
    case Qt::Key_Right:
        if (st && st->focusedGroupIndex() >= 0) {
            setGroupExpanded(view, st->focusedGroupIndex(), true);
        } else if (ci + 1 < cols.size()) {
            setFocusedColumn(cols[ci + 1]);
        } else if (ci < 0 && !cols.isEmpty()) {
            setFocusedColumn(cols.first());
        }
        return;
    case Qt::Key_Plus:
    case Qt::Key_Minus:
        // Plus and minus expand a record only when the focused column cannot be edited. In an
        // editable one they are typed characters and start the edit further down.
        if (!view.detail && st && st->focusedRow() >= 0 &&
            !(m_focusedColumn && m_focusedColumn->isEditable())) {
            setExpanded(st->focusedRow(), event->key() == Qt::Key_Plus);
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        if (st && st->focusedRow() >= 0 && m_focusedColumn) {
            if (m_focusedColumn->kind() == GridEditorKind::CheckBox)
                toggleCheck({view, st->focusedRow(), m_focusedColumn});
            else
                startEdit({view, st->focusedRow(), m_focusedColumn});
        } else if (st && st->focusedGroupIndex() >= 0) {
            // Enter and F2 toggle a focused group, because a group row has no cell to edit.
            const int g = st->focusedGroupIndex();
            setGroupExpanded(view, g, !st->rows.isGroupExpanded(g));
        }
        return;
    case Qt::Key_Space:
        if (st && st->focusedRow() >= 0 && m_focusedColumn &&
            m_focusedColumn->kind() == GridEditorKind::CheckBox) {
            toggleCheck({view, st->focusedRow(), m_focusedColumn});
            return;
        }
        break;
    case Qt::Key_Escape:
        m_search.clear();
        viewport()->update();
        return;
    case Qt::Key_C:
    case Qt::Key_Insert:
        if (event->modifiers() & Qt::ControlModifier) {
            copySelection();
            return;
        }
        break;
    case Qt::Key_A:
        if (event->modifiers() & Qt::ControlModifier && st && st->def->options().multiSelect) {
            // Takes all rows of the view, including those inside collapsed groups, and not just
            // the entries on screen.
            selectRows(view, QList<int>(st->rows.order().begin(), st->rows.order().end()));
            return;
        }
        break;
    default:
        break;
    }
    if (event->modifiers() & Qt::AltModifier && event->key() == Qt::Key_Down && st && m_focusedColumn) {
        startEdit({view, st->focusedRow(), m_focusedColumn});
        return;
    }
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier) && st &&
        st->focusedRow() >= 0 && m_focusedColumn) {
        const GridCellRef cell{view, st->focusedRow(), m_focusedColumn};
        // A printable key on an editable cell opens the editor with that character as its text. On
        // any other cell the same key searches the column.
        if (canEdit(cell) && m_focusedColumn->kind() != GridEditorKind::CheckBox) {
            startEdit(cell, text);
        } else {
            incrementalSearch(text);
        }
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void GridControl::incrementalSearch(const QString &text)
{
    const GridViewRef view = focusedView();
    ViewState *st = state(view);
    if (!st || !st->source || !m_focusedColumn)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // After 1.5 seconds without a key the next letter starts a new word instead of extending the
    // old one.
    if (now - m_searchTime > 1500)
        m_search.clear();
    m_searchTime = now;
    const QString wanted = m_search + text;
    const int field = st->source->fieldIndex(m_focusedColumn->fieldName());
    if (field < 0)
        return;
    const auto &order = st->rows.order();
    // The search starts at the focused row itself, so a longer prefix may stay on the row already
    // found. It wraps around: with five rows and start 3 the order is 3, 4, 0, 1, 2.
    const int start = qMax(0, st->rows.positionOfSourceRow(st->focusedRow()));
    for (size_t k = 0; k < order.size(); ++k) {
        const int r = order[(size_t(start) + k) % order.size()];
        if (m_focusedColumn->displayText(st->source->value(r, field), m_locale)
                .startsWith(wanted, Qt::CaseInsensitive)) {
            // The prefix grows only when a row matches. A letter that fits nothing is dropped, and
            // the search goes on from the last good prefix.
            m_search = wanted;
            // The group of a found row opens.
            const int pos = st->rows.positionOfSourceRow(r);
            for (size_t g = 0; g < st->rows.groups().size(); ++g) {
                const auto &grp = st->rows.groups()[g];
                // Groups cover a range of positions in order(), and with nested groups several of
                // them contain the row. Each closed one is opened, otherwise the row would stay
                // hidden.
                if (pos >= grp.first && pos < grp.first + grp.count && !st->rows.isGroupExpanded(int(g)))
                    st->rows.setGroupExpanded(int(g), true);
            }
            // The display positions have to be current before the focus moves, because
            // setFocusedRow() scrolls the row into view.
            rebuildExpansions();
            updateScrollBars();
            setFocusedRow(view, r);
            clickSelect(view, r, -1, Qt::NoModifier);
            viewport()->update();
            return;
        }
    }
}

// ---------------------------------------------------------------- editing

void GridControl::setBeforeEditHandler(std::function<bool(const GridCellRef &)> handler)
{
    // The handler is asked before an editor opens and before setCellValue() writes. When it
    // returns false, nothing changes and editRefused is sent.
    m_beforeEdit = std::move(handler);
}

bool GridControl::canEdit(const GridCellRef &cell) const
{
    const ViewState *st = state(cell.view);
    // The column has to belong to this view's definition, which stops an edit with a column still
    // focused from the other level. The row must exist and the source must have the field.
    return st && st->source && cell.column && cell.row >= 0 && cell.row < st->source->rowCount() &&
           cell.column->view() == st->def && cell.column->isEditable() &&
           st->source->fieldIndex(cell.column->fieldName()) >= 0;
}

bool GridControl::startEdit(const GridCellRef &cell, const QString &initialText)
{
    if (m_rebuildPending)
        rebuildMaster();
    if (m_editor)
        commitEdit();
    if (!canEdit(cell))
        return false;
    if (cell.column->kind() == GridEditorKind::CheckBox)
        return false;
    // The handler is asked after the plain checks, so it is called only for cells that could be
    // edited.
    if (m_beforeEdit && !m_beforeEdit(cell)) {
        Q_EMIT editRefused(cell);
        return false;
    }
    // The focus and the scroll position come first, because the editor is placed over the cell's
    // rectangle, which is empty while the cell is off screen.
    focusCell(cell.view, cell.row, cell.column);
    ensureVisible(cell.view, cell.row);
    const QRect r = cellRect(cell);
    if (r.isEmpty())
        return false;
    ViewState *st = state(cell.view);
    const QVariant value = st->source->value(cell.row, st->source->fieldIndex(cell.column->fieldName()));
    // Sent before the editor is created, because its constructor copies the column's items. A
    // handler can still refresh the list at this point.
    if (cell.column->kind() == GridEditorKind::ImageCombo)
        Q_EMIT comboAboutToShow(cell);
    auto *editor = new GridCellEditor(cell.column, value, m_locale, viewport());
    m_editor = editor;
    m_editCell = cell;
    editor->setGeometry(r);
    if (!initialText.isEmpty())
        editor->setInitialText(initialText);
    connect(editor, &GridCellEditor::commitRequested, this, [this](int move) {
        // The cell is copied because committing sends signals, and a handler may start another
        // edit that overwrites m_editCell. If the text is refused, the editor stays open and the
        // focus does not move.
        const GridCellRef cellNow = m_editCell;
        if (!commitEdit())
            return;
        setFocus();
        if (move == 1 || move == -1) {
            const QList<GridColumn *> cols = definition(cellNow.view)->visibleColumns();
            // Tab stops at the first and last visible column and does not go on to another row. An
            // index outside the list leaves the column focus alone.
            const int i = cols.indexOf(cellNow.column) + move;
            if (i >= 0 && i < cols.size())
                setFocusedColumn(cols[i]);
        } else if (move == 100 || move == -100) {
            moveFocus(move > 0 ? 1 : -1, false);
        }
    });
    connect(editor, &GridCellEditor::cancelRequested, this, [this] {
        cancelEdit();
        setFocus();
    });
    connect(editor, &GridCellEditor::buttonClicked, this, [this] { Q_EMIT buttonClicked(m_editCell); });
    connect(editor, &GridCellEditor::comboAboutToShow, this, [this] { Q_EMIT comboAboutToShow(m_editCell); });
    editor->show();
    editor->setFocus();
    // Leaving the editor for anything but its own popups commits it.
    connect(qApp, &QApplication::focusChanged, editor, [this, editor](QWidget *, QWidget *now) {
        // No new focus widget means the application itself lost the focus, for example by
        // switching to another program. The edit stays open then.
        if (!now || m_editor != editor)
            return;
        // Calendar, combo list and completion list are windows of their own, so focus in another
        // window does not end the edit.
        if (now == editor || editor->isAncestorOf(now) || now->window() != window())
            return;
        // Queued because the focus change is still under way at this moment. By the time it runs
        // the edit may have ended in another way, so the editor is compared once more; the pointer
        // is not followed.
        QMetaObject::invokeMethod(
            this,
            [this, editor] {
                if (m_editor == editor)
                    commitEdit();
            },
            Qt::QueuedConnection);
    });
    viewport()->update();
    return true;
}

bool GridControl::commitEdit()
{
    // True means that no edit is left open, including the case that there was none. False means
    // the text does not fit the column: the editor stays and the user hears a beep.
    if (!m_editor)
        return true;
    GridCellEditor *editor = m_editor;
    QVariant value;
    if (!editor->value(&value)) {
        QApplication::beep();
        return false;
    }
    const GridCellRef cell = m_editCell;
    // Cleared before the value is written, because writing sends signals that can lead back here,
    // and the same edit would be committed twice. The widget is deleted later, since this often
    // runs from one of its own signals.
    m_editor = nullptr;
    editor->hide();
    editor->deleteLater();
    ViewState *st = state(cell.view);
    // The source may have lost rows while the editor was open, so the row is checked again before
    // it is read.
    if (st && st->source && cell.row < st->source->rowCount()) {
        const int field = st->source->fieldIndex(cell.column->fieldName());
        const QVariant old = st->source->value(cell.row, field);
        // An unchanged value is not written, so just opening and closing an editor neither marks
        // the record as changed nor sends cellEdited. An empty edit over a null counts as
        // unchanged as well.
        const bool unchanged =
            old == value || (old.isNull() && value.toString().isEmpty() && !value.isValid());
        if (!unchanged && st->source->setValue(cell.row, field, value))
            Q_EMIT cellEdited(cell);
    }
    viewport()->update();
    return true;
}

void GridControl::cancelEdit()
{
    if (!m_editor)
        return;
    GridCellEditor *editor = m_editor;
    m_editor = nullptr;
    // As in commitEdit(), the widget is hidden at once and deleted later, because Esc arrives
    // through one of its own signals.
    editor->hide();
    editor->deleteLater();
    viewport()->update();
}

bool GridControl::isEditing() const
{
    return m_editor;
}

QWidget *GridControl::editorWidget() const
{
    return m_editor ? m_editor->inner() : nullptr;
}

bool GridControl::setCellValue(const GridCellRef &cell, const QVariant &value)
{
    // Goes through the same checks and the same handler as startEdit(), so a value set from code
    // or by a check box obeys the rules of a typed one.
    if (!canEdit(cell))
        return false;
    if (m_beforeEdit && !m_beforeEdit(cell)) {
        Q_EMIT editRefused(cell);
        return false;
    }
    ViewState *st = state(cell.view);
    if (!st->source->setValue(cell.row, st->source->fieldIndex(cell.column->fieldName()), value))
        return false;
    Q_EMIT cellEdited(cell);
    viewport()->update();
    return true;
}

void GridControl::toggleCheck(const GridCellRef &cell)
{
    ViewState *st = state(cell.view);
    if (!st || !canEdit(cell))
        return;
    const QVariant v = st->source->value(cell.row, st->source->fieldIndex(cell.column->fieldName()));
    // Writes a real bool whatever form the old value had: a stored -1 becomes false and an empty
    // one becomes true.
    setCellValue(cell, !truthy(v));
}

// ---------------------------------------------------------------- drag and drop

void GridControl::startRowDrag()
{
    const GridViewRef view = focusedView();
    // Includes the rows of selected groups. With nothing selected the focused row is dragged
    // alone.
    QList<int> rowList = selectedRows(view);
    if (rowList.isEmpty() && focusedRow(view) >= 0)
        rowList << focusedRow(view);
    if (rowList.isEmpty())
        return;
    QMimeData *mime = createRowsMimeData(view, rowList);
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    // The grid does not look at the result and removes no rows itself. What a move or a copy means
    // is left to the receiver of rowsDropped.
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

QMimeData *GridControl::createRowsMimeData(const GridViewRef &view, const QList<int> &rowList) const
{
    auto *mime = new QMimeData;
    QByteArray payload = QByteArray::number(quintptr(this)) + '\n' + (view.detail ? "1" : "0") + '\n' +
                         view.masterId.toString().toUtf8() + '\n';
    QStringList rs;
    for (int r : rowList)
        rs << QString::number(r);
    payload += rs.join(u',').toUtf8();
    mime->setData(QString::fromLatin1(rowsMimeType), payload);
    return mime;
}

void GridControl::setRowDropAcceptor(std::function<bool(const DropQuery &)> acceptor)
{
    m_dropAcceptor = std::move(acceptor);
}

bool GridControl::rowDropAllowed(const DropQuery &q) const
{
    // An acceptor replaces the rule below completely. Without one, rows may be dropped only within
    // this grid, on the same level and not on a header; two different details of the same grid are
    // allowed.
    if (m_dropAcceptor)
        return m_dropAcceptor(q);
    return q.fromThisGrid && q.source.detail == q.target.detail && !q.overHeader;
}

namespace {

struct RowPayload
{
    bool ours = false;
    GridViewRef view;
    QList<int> rows;
};

RowPayload readPayload(const QMimeData *mime, const void *self)
{
    RowPayload p;
    const QByteArray data = mime->data(QString::fromLatin1(GridControl::rowsMimeType));
    const QList<QByteArray> parts = data.split('\n');
    // Data with too few parts gives an empty payload that does not count as ours. Row numbers that
    // cannot be read are left out further down.
    if (parts.size() < 4)
        return p;
    // The pointer is only compared, never followed: a drag from elsewhere is not ours.
    p.ours = parts[0].toULongLong() == quintptr(self);
    p.view.detail = parts[1] == "1";
    p.view.masterId = QString::fromUtf8(parts[2]);
    for (const QByteArray &r : parts[3].split(',')) {
        bool ok = false;
        const int v = r.toInt(&ok);
        if (ok)
            p.rows << v;
    }
    return p;
}

} // namespace

void GridControl::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *m = event->mimeData();
    // Only the format is checked on entering. Whether a drop is possible depends on the place and
    // is decided in dragMoveEvent().
    if (m->hasFormat(QString::fromLatin1(rowsMimeType)) || m->hasUrls() || m->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

void GridControl::dragMoveEvent(QDragMoveEvent *event)
{
    if (m_rebuildPending)
        rebuildMaster();
    const QPoint pos = event->position().toPoint();
    const Hit h = hitTest(pos);
    const QMimeData *m = event->mimeData();
    m_dropIndicatorRow = -1;
    bool accept = false;
    if (m->hasFormat(QString::fromLatin1(rowsMimeType))) {
        RowPayload p = readPayload(m, this);
        GridViewRef source = p.view;
        if (p.ours && source.detail) {
            // Ids travel as text; match the detail view by its text key.
            for (const auto &d : m_details) {
                if (d.first == source.masterId.toString())
                    source.masterId = d.second->masterId;
            }
        }
        const bool header = h.area == Hit::Area::ColumnHeader || h.area == Hit::Area::BandHeader ||
                            h.area == Hit::Area::ColumnResize;
        DropQuery q{source, p.ours, h.view, h.row, header, m};
        // The empty area below the rows accepts nothing. The header is passed on to the acceptor
        // as a place of its own, and so is a detail without rows, where the row is -1.
        accept = (h.area != Hit::Area::None || header) && rowDropAllowed(q);
        if (accept && h.row >= 0)
            m_dropIndicatorRow = h.displayIndex;
    } else if (m->hasUrls() || m->hasText()) {
        // Files and text from elsewhere need a cell of an existing record, because dataDropped
        // names both row and column.
        accept = h.area == Hit::Area::Cell && h.row >= 0;
        if (accept)
            m_dropIndicatorRow = h.displayIndex;
    }
    viewport()->update();
    if (accept) {
        const Qt::DropAction action =
            (event->modifiers() & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction;
        // Ctrl asks for a copy and otherwise a move is meant. If the drag source offers no such
        // action, its own proposal is taken instead of refusing the drop.
        if (event->possibleActions() & action) {
            event->setDropAction(action);
            event->accept();
        } else {
            event->acceptProposedAction();
        }
    } else {
        event->ignore();
    }
}

void GridControl::dragLeaveEvent(QDragLeaveEvent *)
{
    m_dropIndicatorRow = -1;
    viewport()->update();
}

void GridControl::dropEvent(QDropEvent *event)
{
    if (m_rebuildPending)
        rebuildMaster();
    m_dropIndicatorRow = -1;
    viewport()->update();
    const QPoint pos = event->position().toPoint();
    const Hit h = hitTest(pos);
    const QMimeData *m = event->mimeData();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (m->hasFormat(QString::fromLatin1(rowsMimeType))) {
        RowPayload p = readPayload(m, this);
        GridRowDrop drop;
        drop.source = p.view;
        // The place and the acceptor are checked again as in dragMoveEvent(), since the rows may
        // have changed after the last move.
        if (p.ours && drop.source.detail) {
            for (const auto &d : m_details) {
                if (d.first == drop.source.masterId.toString())
                    drop.source.masterId = d.second->masterId;
            }
        }
        // Row numbers mean something only in the grid they come from, so for another grid's rows
        // the list stays empty.
        drop.rows = p.ours ? p.rows : QList<int>();
        drop.target = h.view;
        drop.targetRow = h.row;
        drop.ctrl = ctrl;
        drop.overHeader = h.area == Hit::Area::ColumnHeader || h.area == Hit::Area::BandHeader ||
                          h.area == Hit::Area::ColumnResize;
        const DropQuery q{drop.source, p.ours, drop.target, drop.targetRow, drop.overHeader, m};
        if (!rowDropAllowed(q)) {
            event->ignore();
            return;
        }
        event->setDropAction(ctrl ? Qt::CopyAction : Qt::MoveAction);
        // The event is settled before the signal, because a handler may change the data or open a
        // dialog.
        event->accept();
        Q_EMIT rowsDropped(drop);
        return;
    }
    if ((m->hasUrls() || m->hasText()) && h.area == Hit::Area::Cell && h.row >= 0) {
        // The focus moves to the target first, so handlers find the cell that was hit as the
        // current one.
        focusCell(h.view, h.row, h.column);
        event->acceptProposedAction();
        Q_EMIT dataDropped({h.view, h.row, h.column}, m, event->dropAction());
        return;
    }
    event->ignore();
}

// ---------------------------------------------------------------- misc events

void GridControl::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Automatic column widths, the page size and the place of an open editor all depend on the
    // size of the viewport.
    relayout();
}

void GridControl::scrollContentsBy(int, int)
{
    // The vertical bar moves by rows of different heights, so nothing is shifted as pixels and the
    // viewport is painted again. An open editor follows its cell, or is committed once the cell
    // has left the screen.
    if (m_editor) {
        const QRect r = cellRect(m_editCell);
        if (r.isEmpty())
            commitEdit();
        else
            m_editor->setGeometry(r);
    }
    viewport()->update();
}

void GridControl::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    if (!m_focusedColumn) {
        // Typing, searching and Enter need a focused column. The first visible one is taken, so a
        // grid reached by keyboard can be used without a click.
        const QList<GridColumn *> cols = definition(focusedView())->visibleColumns();
        if (!cols.isEmpty())
            m_focusedColumn = cols.first();
    }
    viewport()->update();
}

void GridControl::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // The selection has other colours without the focus, so the rows are painted again.
    viewport()->update();
}

bool GridControl::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        // Cut texts show whole in a tooltip; headers show their caption.
        auto *he = static_cast<QHelpEvent *>(event);
        const Hit h = hitTest(he->pos());
        QString tip;
        if (h.area == Hit::Area::Cell && h.row >= 0) {
            const ViewState *st = state(h.view);
            const int field = st && st->source ? st->source->fieldIndex(h.column->fieldName()) : -1;
            // Check boxes have no text to cut, and a custom painter may show something other than
            // the text, so neither gets a tooltip.
            if (field >= 0 && h.column->kind() != GridEditorKind::CheckBox && !h.column->painter()) {
                const QString text = h.column->displayText(st->source->value(h.row, field), m_locale);
                const QFontMetrics fm(font());
                const int width = h.rect.width() - 2 * cellPadding;
                const bool oneLine = h.rect.height() < 2 * fm.lineSpacing();
                // Repeats the choice made in paintCell(): one line is cut by its width, wrapped
                // text by its height.
                const bool cut =
                    oneLine ? fm.horizontalAdvance(text) > width
                            : fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text).height() >
                                  h.rect.height() - 2;
                if (cut)
                    tip = text;
            }
        } else if ((h.area == Hit::Area::ColumnHeader || h.area == Hit::Area::ColumnResize) && h.column) {
            tip = h.column->caption();
        }
        // An old tooltip is hidden when there is nothing to say here. The rectangle passed
        // otherwise lets Qt remove the tip when the mouse leaves that cell or header.
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(he->globalPos(), tip, viewport(), h.rect);
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

QString GridControl::selectionText() const
{
    const GridViewRef view = focusedView();
    const ViewState *st = state(view);
    if (!st || !st->source)
        return {};
    QList<int> rowList = selectedRows(view);
    // Uses the same rows as a drag: the selection with its groups, or else the focused row.
    // Without either only the line of captions is returned.
    if (rowList.isEmpty() && st->focusedRow() >= 0)
        rowList << st->focusedRow();
    const QList<GridColumn *> cols = st->def->visibleColumns();
    // Tabs and line breaks separate cells and rows in the result, so those inside a text become
    // blanks. A two-line remark therefore stays in one cell when pasted into a spreadsheet.
    auto clean = [](QString t) { return t.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' '); };
    QStringList lines;
    QStringList head;
    for (const GridColumn *c : cols)
        head << clean(c->caption());
    lines << head.join(u'\t');
    for (int r : rowList) {
        QStringList cells;
        for (const GridColumn *c : cols) {
            const int field = st->source->fieldIndex(c->fieldName());
            const QVariant v = field >= 0 ? st->source->value(r, field) : QVariant();
            // Check boxes are written as words, judged by the same truthy() test that draws the
            // mark, so the copy agrees with the screen.
            cells << clean(c->kind() == GridEditorKind::CheckBox ? (truthy(v) ? u"Да"_s : u"Нет"_s)
                                                                 : c->displayText(v, m_locale));
        }
        lines << cells.join(u'\t');
    }
    return lines.join(u'\n') + u'\n';
}

void GridControl::copySelection() const
{
    QGuiApplication::clipboard()->setText(selectionText());
}

void GridControl::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    // Row and header heights come from the font's metrics, so the geometry is out of date after
    // such a change.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        relayout();
}

// ---------------------------------------------------------------- export and rendering

GridWalkInput GridControl::walkInput() const
{
    // Collects what a walk over the shown data needs: definitions, source, filter and locale.
    // Without a detail level both detail fields are null. The pointers are borrowed and stay valid
    // only as long as their owners.
    GridWalkInput in;
    in.master = m_masterDef;
    in.masterSource = m_master->source;
    in.detail = hasDetailLevel() ? m_detailDef : nullptr;
    in.details = hasDetailLevel() ? m_provider : nullptr;
    in.masterFilter = m_rowFilter;
    in.locale = m_locale;
    return in;
}

QImage GridControl::renderToImage(const QSize &size)
{
    if (this->size() != size)
        resize(size);
    if (m_rebuildPending)
        rebuildMaster();
    // The image has the size of the viewport, which is smaller than the requested size by the
    // frame and any visible scroll bars.
    QImage img(viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    viewport()->render(&img);
    return img;
}

} // namespace vellumix
