// The record commands on the open catalog's grid: each handler gathers the focused view, its
// selection or the dropped data from the grid and calls RecordCommands or ImageStore.

#include "core/ui/recordsession.h"

#include "core/dmmodule.h"
#include "core/ui/catalogsession.h"
#include "core/ui/tfrmmain.h"
#include "grid/viewrows.h"
#include "platform/messages.h"
#include "platform/ui/filedialogs.h"
#include "records/imagestore.h"
#include "records/recordstamping.h"
#include "schema/columntype.h"
#include "schema/tableschema.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QMimeData>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace vellumix {

namespace {

// A cell of a picture column.
bool isPictureCell(const GridCellRef &cell)
{
    // The null test must come first, because a cell may have no column. The row is not checked, so
    // a true result does not mean that there is a record under the cell; callers that need one
    // also check recordId.
    return cell.column && isImageFieldName(cell.column->fieldName());
}

// The commands that act on the open catalog's records; enabled while one is open.
const QStringList &recordActionNames()
{
    // Built on the first call and then shared by reference. The order has no effect here, but the
    // names must match the action table, as the actions are looked up by name.
    static const QStringList names{u"actionAddDetailRow"_s,      u"actionMenuItemAdd"_s,
                                   u"actionDuplicateLine"_s,     u"actionDuplicateDetailLine"_s,
                                   u"actionMenuItemDuplicate"_s, u"actionMenuItemDelete"_s,
                                   u"actionMenuItemRefresh"_s,   u"actionUpdateRecord"_s};
    return names;
}

// The seven picture commands of the popup, in menu order.
const QStringList &imageActionNames()
{
    // The order matters twice: the popup is filled from it, and updateCellMenuActions treats the
    // first three entries as handled in this class and takes the rest with mid(3). A new entry in
    // front of the fourth shifts that split.
    static const QStringList names{u"actionAddImage"_s,
                                   u"actionViewImage"_s,
                                   u"actionShowOriginal"_s,
                                   u"actionViewInPhotoshop"_s,
                                   u"actionMenuUpdateFromPhotoshop"_s,
                                   u"actionOpenImageForEdit"_s,
                                   u"actionOpenImageForUpdate"_s};
    return names;
}

// The commands that change records; a catalog closed for changes offers none of them.
const QStringList &changeActionNames()
{
    // A subset of recordActionNames. Refresh and actionUpdateRecord are left out, so they stay
    // enabled in a catalog closed for changes.
    static const QStringList names{u"actionAddDetailRow"_s,      u"actionMenuItemAdd"_s,
                                   u"actionDuplicateLine"_s,     u"actionDuplicateDetailLine"_s,
                                   u"actionMenuItemDuplicate"_s, u"actionMenuItemDelete"_s};
    return names;
}

// Kept apart from the picture commands because its rule differs: it depends on the kWizardField
// column, not on a picture cell.
const QString kWizardAdd = u"actionMenuWizardAdd"_s;
const QString kWizardField = u"Wizard"_s;

std::optional<qint64> idOf(const QVariant &value)
{
    // Separates "no id" from an id of 0. A variant holding 0 or the text "12" gives 0 or 12, while
    // an invalid variant or the text "abc" gives nullopt.
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    if (!value.isValid() || !ok)
        return std::nullopt;
    return id;
}

} // namespace

// The main window must already have its catalog session, since the reference is bound from
// catalogSession() before the body runs. The main window is also the QObject parent and so deletes
// this object.
RecordSession::RecordSession(TfrmMain &main) : QObject(&main), m_main(main), m_session(*main.catalogSession())
{
    setObjectName(u"recordSession"_s);
    wireActions();
    wireGrid();
    connect(&m_session, &CatalogSession::catalogOpened, this, &RecordSession::catalogOpened);
    connect(&m_session, &CatalogSession::catalogClosing, this, &RecordSession::catalogClosing);
    m_session.setActionHandled(u"actionDuplicateLine"_s);
    // The pending edit of the master table is posted before the table follows a new focused row;
    // a post that fails is swallowed and the edit stays on its row.
    m_session.setMasterRowChangingHandler([this] {
        // Without record commands there is no edit to post, so the handler answers true.
        return !m_commands || m_commands->focusedMasterRecordChanging(m_main.state().LoadingCatalog);
    });
    // A catalog opened before this object existed has already sent its signal, so the same work is
    // done here by hand.
    if (m_session.opening().isOpen())
        catalogOpened();
}

RecordSession::~RecordSession()
{
    // The handler and the drop acceptor both capture this, so they are cleared before anything is
    // torn down. The grid is tested because it may no longer be there.
    m_session.setMasterRowChangingHandler({});
    if (GridControl *g = grid()) {
        g->removeEventFilter(this);
        g->setRowDropAcceptor({});
    }
    releaseCatalog();
}

QAction *RecordSession::action(const QString &name) const
{
    return m_main.action(name);
}

GridControl *RecordSession::grid() const
{
    return m_session.grid();
}

// Runs a command body and turns a std::exception into a message; other exception types pass
// through. A body that throws leaves its captured result unassigned, which is why callers set
// flags such as added or done to false first.
template <typename Body> void RecordSession::guarded(Body body)
{
    // The application's default error box: the handler ends, the program goes on.
    try {
        body();
    } catch (const std::exception &e) {
        messages().error(QString::fromUtf8(e.what()));
    }
}

bool RecordSession::ready() const
{
    // Record handlers do nothing while a catalog or a view is being loaded.
    return m_commands && grid() && !m_main.state().LoadingCatalog;
}

// The stricter of the two gates. Refreshing, posting and viewing pictures ask only ready(), so
// they go on working in a closed catalog.
bool RecordSession::mayChange() const
{
    // Closed for changes, both views refuse adding, deleting and editing rows.
    return ready() && !m_main.state().CatalogClosed;
}

bool RecordSession::isHandled(const QString &actionName) const
{
    return m_handled.contains(actionName);
}

void RecordSession::setActionHandled(const QString &actionName)
{
    // Only records the name. The action's enabled state follows the next time
    // updateCellMenuActions runs, when the popup is opened.
    m_handled.insert(actionName);
}

void RecordSession::setDetailSetupOpenQuery(std::function<bool()> query)
{
    // The query is optional; while none is set, acceptsRowDrop takes the setup as not open.
    m_detailSetupOpen = std::move(query);
}

// ---------------------------------------------------------------------------------------------
// Wiring

void RecordSession::wireActions()
{
    m_main.connectAction(u"actionAddDetailRow"_s, this, &RecordSession::actionAddDetailRowExecute);
    m_main.connectAction(u"actionMenuItemAdd"_s, this, &RecordSession::actionMenuItemAddExecute);
    m_main.connectAction(u"actionDuplicateLine"_s, this, &RecordSession::actionDuplicateLineExecute);
    m_main.connectAction(u"actionDuplicateDetailLine"_s, this,
                         &RecordSession::actionDuplicateDetailLineExecute);
    m_main.connectAction(u"actionMenuItemDuplicate"_s, this, &RecordSession::actionMenuItemDuplicateExecute);
    m_main.connectAction(u"actionMenuItemDelete"_s, this, &RecordSession::actionMenuItemDeleteExecute);
    m_main.connectAction(u"actionMenuItemRefresh"_s, this, &RecordSession::actionMenuItemRefreshExecute);
    m_main.connectAction(u"actionUpdateRecord"_s, this, &RecordSession::actionUpdateRecordExecute);
    m_main.connectAction(u"actionAddImage"_s, this, &RecordSession::actionAddImageExecute);
    m_main.connectAction(u"actionViewImage"_s, this, &RecordSession::actionViewImageExecute);
    m_main.connectAction(u"actionShowOriginal"_s, this, &RecordSession::actionShowOriginalExecute);

    // The menu belongs to the main window and holds the window's own QActions, so enabling or
    // disabling an action anywhere also changes its entry here.
    m_cellMenu = new QMenu(&m_main);
    m_cellMenu->setObjectName(u"dxBarPopupMenuGrid"_s);
    for (const QString &name : {u"actionMenuItemAdd"_s, u"actionMenuItemDuplicate"_s,
                                u"actionMenuItemDelete"_s, u"actionMenuItemRefresh"_s})
        m_cellMenu->addAction(action(name));
    m_cellMenu->addSeparator();
    for (const QString &name : imageActionNames())
        m_cellMenu->addAction(action(name));
    m_cellMenu->addSeparator();
    m_cellMenu->addAction(action(kWizardAdd));
}

void RecordSession::wireGrid()
{
    GridControl *g = grid();
    connect(g, &GridControl::cellContextMenu, this, &RecordSession::cxTableContextPopup);
    connect(g, &GridControl::cellDoubleClicked, this, &RecordSession::cxTableDblClick);
    connect(g, &GridControl::rowsDropped, this, &RecordSession::cxTableDragDrop);
    connect(g, &GridControl::dataDropped, this, &RecordSession::cxTableDataDrop);
    // Asked while a drag is under way. The drop handlers check mayChange() again themselves, so
    // they don't depend on this answer.
    g->setRowDropAcceptor([this](const GridControl::DropQuery &query) { return acceptsRowDrop(query); });
    // The Delete key of the master view.
    g->installEventFilter(this);
}

void RecordSession::catalogOpened()
{
    // Clears what an earlier catalog left behind, and leaves the record actions disabled if the
    // test below returns early.
    releaseCatalog();
    CatalogOpening &opening = m_session.opening();
    if (!opening.isOpen() || !opening.details())
        return;
    TdmModule &dm = m_main.dm();
    m_stamping = std::make_unique<RecordStamping>(dm.tblXml());
    // The flag itself lives in the data module; stamping reads and sets it through these two
    // functions and keeps no copy that could get out of step.
    m_stamping->bindEnabledFlag([&dm] { return dm.stampingEnabled(); },
                                [&dm](bool on) { dm.setStampingEnabled(on); });
    // Shown after the post that failed to write "DataAge" has finished.
    connect(
        m_stamping.get(), &RecordStamping::stampFailed, this,
        [](const QString &message) { messages().error(message); }, Qt::QueuedConnection);
    // Remembered so that releaseCatalog detaches the very tables that were attached here, without
    // asking the catalog again while it closes.
    m_stampedMaster = &opening.master();
    m_stampedDetails = opening.details();
    m_stamping->attach(*m_stampedMaster);
    m_stamping->attach(*m_stampedDetails);
    // Made last because it takes the stamping object; releaseCatalog therefore drops the commands
    // before the stamping.
    m_commands = std::make_unique<RecordCommands>(opening.master(), *opening.details(), dm.tblXml(),
                                                  *m_stamping, messages());
    setRecordActionsEnabled(true);
}

void RecordSession::catalogClosing()
{
    releaseCatalog();
}

// Undoes catalogOpened in reverse order. It can be called repeatedly, on closing, before a new
// opening and from the destructor: after the first call the pointers are empty and only the
// actions are disabled again.
void RecordSession::releaseCatalog()
{
    setRecordActionsEnabled(false);
    m_commands.reset();
    if (m_stamping) {
        // Each table is tested on its own, since the pointer may be empty by now.
        if (m_stampedMaster)
            m_stamping->detach(*m_stampedMaster);
        if (m_stampedDetails)
            m_stamping->detach(*m_stampedDetails);
    }
    m_stampedMaster.clear();
    m_stampedDetails.clear();
    m_stamping.reset();
}

void RecordSession::setRecordActionsEnabled(bool enabled)
{
    const bool closed = m_main.state().CatalogClosed;
    for (const QString &name : recordActionNames()) {
        // With a catalog open but closed for changes, actionMenuItemDelete gets true && !(true &&
        // true), which is off, and actionMenuItemRefresh gets true && !(true && false), which is
        // on. With enabled false, all of them go off.
        if (QAction *a = action(name))
            a->setEnabled(enabled && !(closed && changeActionNames().contains(name)));
    }
    // On opening, the picture commands and kWizardAdd are left as they are; which of them apply
    // depends on the focused cell, and updateCellMenuActions decides that when the popup opens.
    if (enabled)
        return;
    // No catalog: the popup's own entries have nothing to act on either.
    for (const QString &name : imageActionNames() + QStringList{kWizardAdd}) {
        if (QAction *a = action(name))
            a->setEnabled(false);
    }
}

bool RecordSession::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Delete is taken only without modifiers, outside cell editing and in a master view.
        // During an edit the key has to reach the editor, and in a detail view it goes on to the
        // grid untouched.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier && !grid()->isEditing() &&
            !grid()->focusedView().detail) {
            if (QAction *a = action(u"actionMenuItemDelete"_s); a && a->isEnabled())
                a->trigger();
            // The key is consumed even when the action is disabled, so the grid never handles a
            // plain Delete in the master view itself.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// What the grid shows

FocusedView RecordSession::viewOf(const GridViewRef &view) const
{
    GridControl *g = grid();
    // Stays empty when the view has no source, no focused row, or a row whose id is not a number;
    // the commands then receive a view without a focused record.
    std::optional<qint64> focused;
    if (GridDataSource *src = g->source(view)) {
        const int row = g->focusedRow(view);
        if (row >= 0 && row < src->rowCount())
            focused = idOf(src->rowId(row));
    }
    QStringList grouped;
    if (const ViewRows *rows = g->rows(view)) {
        for (const GridColumn *c : rows->groupColumns())
            grouped << c->fieldName();
    }
    // A detail view is identified by its master record; -1 stands in when that id can't be read.
    if (view.detail)
        return FocusedView::detail(idOf(view.masterId).value_or(-1), focused, grouped);
    return FocusedView::master(focused, grouped);
}

FocusedView RecordSession::focusedView() const
{
    return viewOf(grid()->focusedView());
}

// Turns row numbers into record ids. Rows out of range or without a numeric id are skipped, so the
// result may be shorter than the input: for rows -1, 0 and 2 in a source of two rows, only row 0
// can give an id.
QList<qint64> RecordSession::idsOf(const GridViewRef &view, const QList<int> &rows) const
{
    QList<qint64> ids;
    GridDataSource *src = grid()->source(view);
    if (!src)
        return ids;
    for (const int row : rows) {
        if (row < 0 || row >= src->rowCount())
            continue;
        if (const auto id = idOf(src->rowId(row)))
            ids << *id;
    }
    return ids;
}

// Lists the selected groups first, each as one entry with the ids of its member rows, then one
// entry for each selected data row. With one selected group of three records and two selected data
// rows, the list has three entries, not five.
QList<SelectedRow> RecordSession::selection(const GridViewRef &view) const
{
    QList<SelectedRow> out;
    GridControl *g = grid();
    const ViewRows *rows = g->rows(view);
    if (!rows)
        return out;
    const auto &groups = rows->groups();
    for (int group = 0; group < int(groups.size()); ++group) {
        if (!g->isGroupSelected(view, group))
            continue;
        const std::vector<int> members = rows->groupRows(group);
        out << SelectedRow::group(idsOf(view, QList<int>(members.begin(), members.end())));
    }
    for (const qint64 id : idsOf(view, g->selectedDataRows(view)))
        out << SelectedRow::data(id);
    return out;
}

GridCellRef RecordSession::focusedCell() const
{
    GridControl *g = grid();
    const GridViewRef view = g->focusedView();
    // The row is asked for by view, but the focused column is a single one for the whole grid, so
    // it may belong to another view and is checked below.
    GridCellRef cell{view, g->focusedRow(view), g->focusedColumn()};
    // The focused column belongs to the focused view, or there is none.
    if (cell.column && cell.column->view() != g->definition(view))
        cell.column = nullptr;
    return cell;
}

QString RecordSession::recordId(const GridCellRef &cell) const
{
    GridDataSource *src = grid()->source(cell.view);
    if (!src || cell.row < 0 || cell.row >= src->rowCount())
        return {};
    const auto id = idOf(src->rowId(cell.row));
    // An empty string means "no record"; setPicture and actionAddImageExecute stop on it.
    return id ? QString::number(*id) : QString();
}

QString RecordSession::imageKey(const GridCellRef &cell) const
{
    GridDataSource *src = grid()->source(cell.view);
    if (!src || !cell.column || cell.row < 0 || cell.row >= src->rowCount())
        return {};
    // A field the source doesn't know gives a negative index, and the key is then made from an
    // empty text and the record id.
    const int field = src->fieldIndex(cell.column->fieldName());
    const QString text = field >= 0 ? src->value(cell.row, field).toString() : QString();
    return ImageStore::imageKey(text, recordId(cell));
}

void RecordSession::focusRecord(const GridViewRef &view, qint64 id)
{
    GridControl *g = grid();
    GridDataSource *src = g->source(view);
    if (!src)
        return;
    const int row = src->rowOfId(qlonglong(id));
    // The view may not show the record; focus and selection then stay where they were.
    if (row < 0)
        return;
    g->setFocusedView(view);
    g->setFocusedRow(view, row);
    g->ensureVisible(view, row);
    g->selectRows(view, {row});
}

void RecordSession::focusCurrentRow(const GridViewRef &view)
{
    // Follows the table's current record, not the grid's focus, so it suits commands that leave
    // the table on the record to be shown. It needs m_commands, which its callers ensure by
    // passing mayChange() first.
    Dataset &table = m_commands->table(view.detail ? FieldLevel::Details : FieldLevel::Master);
    if (table.recNo() < 0)
        return;
    const qint64 id = table.rowId(table.recNo());
    if (id >= 0)
        focusRecord(view, id);
}

// ---------------------------------------------------------------------------------------------
// Record commands

void RecordSession::actionAddDetailRowExecute()
{
    if (!mayChange())
        return;
    // Taken before the command runs and used again afterwards, so the new record is focused in the
    // view where the user asked for it.
    const GridViewRef view = grid()->focusedView();
    bool added = false;
    guarded([&] { added = m_commands->addRecord(viewOf(view)); });
    if (added)
        focusCurrentRow(view);
}

void RecordSession::actionMenuItemAddExecute()
{
    action(u"actionAddDetailRow"_s)->trigger();
}

void RecordSession::actionDuplicateLineExecute()
{
    if (!mayChange())
        return;
    const GridViewRef view = grid()->focusedView();
    // One command serves both levels: the popup entry triggers actionDuplicateLine, and this hands
    // a detail view on to actionDuplicateDetailLine.
    if (view.detail) {
        action(u"actionDuplicateDetailLine"_s)->trigger();
        return;
    }
    bool done = false;
    guarded([&] { done = m_commands->duplicateMaster(viewOf(view)); });
    if (done)
        focusCurrentRow(view);
}

void RecordSession::actionDuplicateDetailLineExecute()
{
    if (!mayChange())
        return;
    const GridViewRef view = grid()->focusedView();
    if (!view.detail)
        return;
    bool done = false;
    guarded([&] { done = m_commands->duplicateDetail(viewOf(view)); });
    // The copy is found by the id the command reports, unlike the master case, which follows the
    // table's current record.
    if (done)
        focusRecord(view, m_commands->lastDuplicatedDetailId().toLongLong());
}

void RecordSession::actionMenuItemDuplicateExecute()
{
    action(u"actionDuplicateLine"_s)->trigger();
}

void RecordSession::actionMenuItemDeleteExecute()
{
    if (!mayChange())
        return;
    GridControl *g = grid();
    const GridViewRef view = g->focusedView();
    RecordCommands::DeleteResult result;
    guarded([&] { result = m_commands->deleteRecords(viewOf(view), selection(view)); });
    // Without a confirmed deletion, focus and selection stay as the user left them.
    if (!result.confirmed)
        return;
    // A deleted focused row hands the focus to the row the table moved to, when the view shows it.
    if (g->focusedRow(view) < 0)
        focusCurrentRow(view);
    // The old selection was made before the deletion, so it is dropped and only the focused row,
    // if there is one, is selected.
    g->clearSelection();
    const int row = g->focusedRow(view);
    if (row >= 0)
        g->selectRows(view, {row});
}

void RecordSession::actionMenuItemRefreshExecute()
{
    if (!ready())
        return;
    const GridViewRef view = grid()->focusedView();
    guarded([&] { m_commands->refresh(viewOf(view)); });
}

void RecordSession::actionUpdateRecordExecute()
{
    if (!ready())
        return;
    // The open editor is committed first, so that its value is part of the pending edit posted
    // below.
    if (grid()->isEditing())
        grid()->commitEdit();
    const FocusedView view = focusedView();
    guarded([&] { m_commands->postPendingEdit(view); });
}

// ---------------------------------------------------------------------------------------------
// Drags inside the grid

bool RecordSession::acceptsRowDrop(const GridControl::DropQuery &query) const
{
    if (!mayChange())
        return false;
    // The origin is tested before the level: a drag from elsewhere counts as Other whatever its
    // source.detail says.
    const DragSource source = !query.fromThisGrid   ? DragSource::Other
                              : query.source.detail ? DragSource::DetailView
                                                    : DragSource::MasterView;
    const bool setupOpen = m_detailSetupOpen && m_detailSetupOpen();
    return RecordCommands::acceptsDrag(query.target.detail ? FieldLevel::Details : FieldLevel::Master, source,
                                       query.overHeader, setupOpen);
}

void RecordSession::cxTableDragDrop(const GridRowDrop &drop)
{
    if (!mayChange() || drop.rows.isEmpty())
        return;
    GridControl *g = grid();
    const QList<qint64> ids = idsOf(drop.source, drop.rows);
    if (ids.isEmpty())
        return;
    // Three cases: the same view means group fill, two different detail views mean a move between
    // masters, and any other pair does nothing.
    if (drop.source == drop.target) {
        // Group fill: the dragged rows take the groups of the row they were dropped on.
        std::optional<qint64> target;
        if (GridDataSource *src = g->source(drop.target);
            src && drop.targetRow >= 0 && drop.targetRow < src->rowCount())
            target = idOf(src->rowId(drop.targetRow));
        const FocusedView view = viewOf(drop.target);
        // Repainting is held back while many rows change. guarded() returns normally after a
        // std::exception, so the line that switches updates on again is still reached.
        g->setUpdatesEnabled(false);
        guarded([&] { m_commands->groupFill(view, target, ids); });
        g->setUpdatesEnabled(true);
        return;
    }
    if (drop.source.detail && drop.target.detail) {
        // The target master must have a readable id, as the rows would otherwise have no owner to
        // go to; an unreadable source id is only passed on as -1.
        const auto targetMaster = idOf(drop.target.masterId);
        if (!targetMaster)
            return;
        const FocusedView source = FocusedView::detail(idOf(drop.source.masterId).value_or(-1));
        guarded([&] { m_commands->moveDetailRows(source, *targetMaster, ids, drop.ctrl); });
    }
}

// ---------------------------------------------------------------------------------------------
// Pictures

bool RecordSession::setPicture(const GridCellRef &cell, const QString &file)
{
    if (!mayChange() || !cell.column)
        return false;
    GridControl *g = grid();
    // The focus moves to the cell before the record id is checked, so a drop on a cell without a
    // record still moves it.
    g->setFocusedView(cell.view);
    g->setFocusedRow(cell.view, cell.row);
    g->setFocusedColumn(cell.column);
    const QString id = recordId(cell);
    if (id.isEmpty())
        return false;
    PictureResult result;
    guarded([&] {
        const TableSchema schema = TableSchema::load(m_main.dm().tblXml());
        result = ImageStore::setPicture(m_main.state().CatalogPath, schema,
                                        cell.view.detail ? FieldLevel::Details : FieldLevel::Master,
                                        cell.column->fieldName(), id, file);
    });
    // Failures arrive in two ways: exceptions are shown by guarded(), while a Failed status with a
    // text is shown here.
    if (result.status == PictureResult::Status::Failed && !result.errorText.isEmpty())
        messages().error(result.errorText);
    // The painter reads the thumbnail at every paint.
    g->viewport()->update();
    return result.written();
}

void RecordSession::actionAddImageExecute()
{
    if (!mayChange())
        return;
    const GridCellRef cell = focusedCell();
    // Checked before the dialog opens, so the user isn't asked for a file that has no record to go
    // to.
    if (!isPictureCell(cell) || recordId(cell).isEmpty())
        return;
    // A file dialog may change the process's current directory; it is put back below, also when
    // the dialog is cancelled.
    const QString workingDir = QDir::currentPath();
    const QString file =
        dialogs::openFileName(&m_main, QString(), QString(), u"JPEG Image File (*.jpg)|*.jpg"_s);
    QDir::setCurrent(workingDir);
    if (!file.isEmpty())
        setPicture(cell, file);
}

// Returns true for any picture cell, even when no original was found and path is empty.
// actionViewImageExecute also requires a path, while actionShowOriginalExecute passes the empty
// one on to its listener.
bool RecordSession::focusedOriginal(GridCellRef &cell, QString &key, QString &path) const
{
    if (!ready())
        return false;
    cell = focusedCell();
    if (!isPictureCell(cell))
        return false;
    key = imageKey(cell);
    path = ImageStore::findOriginal(m_main.state().CatalogPath, cell.column->fieldName(), key);
    return true;
}

void RecordSession::actionViewImageExecute()
{
    GridCellRef cell;
    QString key;
    QString path;
    if (focusedOriginal(cell, key, path) && !path.isEmpty())
        Q_EMIT viewImageRequested(cell, key, path);
}

void RecordSession::actionShowOriginalExecute()
{
    GridCellRef cell;
    QString key;
    QString path;
    if (focusedOriginal(cell, key, path))
        Q_EMIT showOriginalRequested(cell, key, path);
}

void RecordSession::cxTableDblClick(const GridCellRef &cell)
{
    if (!ready() || !cell.column)
        return;
    if (isImageFieldName(cell.column->fieldName())) {
        // The view command reads the focused cell and not the one passed in, so the column has to
        // be focused first.
        grid()->setFocusedColumn(cell.column);
        actionViewImageExecute();
    } else if (cell.column->fieldName() == kWizardField) {
        // The record's guide into the current order, once orders do that work.
        if (QAction *a = action(u"actionAddToOrder"_s))
            a->trigger();
    }
}

void RecordSession::cxTableDataDrop(const GridCellRef &cell, const QMimeData *mime, Qt::DropAction)
{
    if (!mayChange() || !cell.column || !mime)
        return;
    if (mime->hasUrls()) {
        // Files: the first one, a JPEG onto a picture cell; anything else is ignored.
        const QList<QUrl> urls = mime->urls();
        // toLocalFile() is empty for a URL that is not a local file, so a picture dragged as a web
        // link is ignored.
        const QString file = urls.isEmpty() ? QString() : urls.first().toLocalFile();
        if (file.isEmpty() || !isImageFieldName(cell.column->fieldName()))
            return;
        // The last suffix is compared in upper case: "photo.jpg" gives ".JPG" and passes, while
        // "photo.jpeg" gives ".JPEG" and is ignored.
        if (u'.' + QFileInfo(file).suffix().toUpper() != u".JPG"_s)
            return;
        setPicture(cell, file);
        return;
    }
    if (!mime->hasText())
        return;
    // Text goes into the cell as its edit value, and the record is posted.
    GridControl *g = grid();
    g->setFocusedColumn(cell.column);
    // Nothing is posted when the grid refuses the value.
    if (g->setCellValue(cell, mime->text())) {
        const FocusedView view = viewOf(cell.view);
        guarded([&] { m_commands->postPendingEdit(view); });
    }
}

void RecordSession::updateCellMenuActions()
{
    const GridCellRef cell = focusedCell();
    const bool open = ready();
    const bool image = open && isPictureCell(cell);
    const auto enable = [this](const QString &name, bool on) {
        if (QAction *a = action(name))
            a->setEnabled(on);
    };
    // The viewers are later windows: offered once one listens.
    enable(u"actionAddImage"_s, image && mayChange());
    // isSignalConnected makes the entry follow its listener: it is enabled only while something is
    // connected to the signal.
    enable(u"actionViewImage"_s,
           image && isSignalConnected(QMetaMethod::fromSignal(&RecordSession::viewImageRequested)));
    enable(u"actionShowOriginal"_s,
           image && isSignalConnected(QMetaMethod::fromSignal(&RecordSession::showOriginalRequested)));
    // Skips the three commands handled above; the other four need another part of the program to
    // have called setActionHandled for them.
    for (const QString &name : imageActionNames().mid(3))
        enable(name, image && isHandled(name));
    enable(kWizardAdd,
           open && cell.column && cell.column->fieldName() == kWizardField && isHandled(kWizardAdd));
}

void RecordSession::cxTableContextPopup(const GridCellRef &cell, const QPoint &globalPos)
{
    // The menu's commands act on the selection: a click outside it selects the row clicked, so
    // "Удалить" never takes rows other than the one the user pointed at.
    GridControl *g = grid();
    // With rows 2 and 5 selected, a right click on row 5 keeps both, and a click on row 7 selects
    // row 7. A click below the rows, with a negative row, leaves the selection alone.
    if (cell.row >= 0 && !g->selectedRows(cell.view).contains(cell.row))
        g->selectRows(cell.view, {cell.row});
    // The grid focused the cell first, so the rules read the focused column.
    updateCellMenuActions();
    // popup() returns at once, so the actions must have their state before this call.
    m_cellMenu->popup(globalPos);
}

} // namespace vellumix
