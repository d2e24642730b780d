// Column editing, value lists and lookup on the open catalog's grid.

#include "core/ui/columnsession.h"

#include "catalogs/catalogdatabase.h"
#include "core/dmmodule.h"
#include "core/ui/catalogsession.h"
#include "core/ui/tfrmmain.h"
#include "grid/ui/gridcontrol.h"
#include "platform/messages.h"
#include "records/recordcolumns.h"
#include "records/ui/columnaddition.h"
#include "records/ui/tfrmaddcolumn.h"
#include "records/ui/tfrmcolumns.h"
#include "schema/columnbuilder.h"
#include "schema/lookupvalues.h"
#include "schema/tableschema.h"
#include "schema/ui/tfrmaddcolumntools.h"
#include "schema/ui/tfrmcolumnlookup.h"

#include <QAction>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace vellumix {

namespace {

// Actions that change the structure of the open catalog: only while it is open for changes.
const QStringList &structureActions()
{
    // Built once and shared by reference. updateEnabled() dereferences action(name) without a null
    // check, so a name added here must belong to an action the main window really has.
    static const QStringList names{u"actionAddColumn"_s, u"actionMenuColumnChange"_s};
    return names;
}

// Actions that only read the catalog or change its typing help: while it is open.
const QStringList &openActions()
{
    static const QStringList names{u"actionMenuColumnForm"_s, u"actionServiceLookupEnabled"_s,
                                   u"actionServiceLookupClear"_s};
    return names;
}

} // namespace

// The main window must already have its catalog session, because wireActions() and the lines after
// it both use it. m_open starts false, so the updateEnabled() at the end switches the column
// commands off until the first catalogOpened.
ColumnSession::ColumnSession(TfrmMain &main) : QObject(&main), m_main(main)
{
    setObjectName(u"columnSession"_s);
    wireActions();

    CatalogSession *session = main.catalogSession();
    Q_ASSERT(session);
    session->setLookupButtonHandler([this](const GridCellRef &cell) { cxColumnButtonClick(cell); });
    connect(session, &CatalogSession::catalogOpened, this, [this] {
        // The flag comes first: updateEnabled() and updateCompletion() both read m_open and would
        // otherwise still act as if no catalog were open.
        m_open = true;
        updateEnabled();
        updateCompletion();
    });
    connect(session, &CatalogSession::catalogClosing, this, [this] {
        // From here on lookupValues() returns an empty list and the column commands return at
        // once, so nothing here reads the tables while they are being let go.
        m_open = false;
        updateEnabled();
    });

    GridControl *grid = session->grid();
    connect(grid, &GridControl::focusedColumnChanged, this, [this] { updateCompletion(); });
    // Moving to another master row reads the list of the focused column again; moving between
    // detail rows does not, so there the list stays as it was when the column got the focus.
    connect(grid, &GridControl::focusedRowChanged, this, [this](const GridViewRef &view, int) {
        if (!view.detail)
            updateCompletion();
    });
    updateEnabled();
}

ColumnSession::~ColumnSession() = default;

QAction *ColumnSession::action(const QString &name) const
{
    return m_main.action(name);
}

// Only std::exception is caught, and the caller goes on after the message. Results are therefore
// set to a usable default before the call, such as an empty value list or written = false.
template <typename Body> void ColumnSession::guarded(Body body)
{
    // The application's default error box: the handler ends, the program goes on.
    try {
        body();
    } catch (const std::exception &e) {
        messages().error(QString::fromUtf8(e.what()));
    }
}

void ColumnSession::wireActions()
{
    if (QMenu *menu = m_main.menu(u"dxBarAddColumn"_s)) {
        for (QAction *item : menu->actions()) {
            if (!item->objectName().startsWith(u"dxBarAddColumn"_s))
                continue;
            // An entry whose data is not a number is left out altogether: it gets no handler and
            // updateEnabled() never touches it. The tag is copied into the handler, so changing
            // the entry's data later has no effect.
            bool ok = false;
            const int tag = item->data().toInt(&ok);
            if (!ok)
                continue;
            m_quickAdd.append(item);
            connect(item, &QAction::triggered, this, [this, tag] { dxBarAddColumnClick(tag); });
        }
    }
    m_main.connectAction(u"actionAddColumn"_s, this, &ColumnSession::actionAddColumnExecute);
    m_main.connectAction(u"actionMenuColumnChange"_s, this, &ColumnSession::actionMenuColumnChangeExecute);
    m_main.connectAction(u"actionMenuColumnForm"_s, this, &ColumnSession::actionMenuColumnFormExecute);
    m_main.connectAction(u"actionServiceLookupEnabled"_s, this,
                         &ColumnSession::actionServiceLookupEnabledExecute);
    m_main.connectAction(u"actionServiceLookupBtnRender"_s, this,
                         &ColumnSession::actionServiceLookupBtnRenderExecute);
    m_main.connectAction(u"actionServiceLookupClear"_s, this,
                         &ColumnSession::actionServiceLookupClearExecute);
    // The opening road switches it on and triggers it while the catalog is being connected.
    m_main.catalogSession()->setActionHandled(u"actionServiceLookupBtnRender"_s);
}

// The column commands rely on this check for more than permission: they dereference
// opening().details() straight afterwards, so the test for a detail table must stay. m_open
// follows the session's signals, while isOpen() asks the opening itself; both have to agree.
bool ColumnSession::mayChangeColumns() const
{
    CatalogSession *session = m_main.catalogSession();
    const MainWindowState &state = m_main.state();
    return m_open && session->opening().isOpen() && session->opening().details() && !state.CatalogClosed &&
           !state.LoadingCatalog;
}

void ColumnSession::updateEnabled()
{
    // Two levels: the reading commands need only an open catalog, while the structure commands
    // need everything mayChangeColumns() asks. A catalog with CatalogClosed set can thus still
    // offer its lookup while the quick-add buttons are grey.
    const bool open = m_open && m_main.catalogSession()->opening().isOpen();
    const bool changes = mayChangeColumns();
    for (QAction *item : std::as_const(m_quickAdd))
        item->setEnabled(changes);
    if (auto *button = m_main.findChild<QWidget *>(u"dxBarAddColumnButton"_s))
        button->setEnabled(changes);
    for (const QString &name : structureActions())
        action(name)->setEnabled(changes);
    for (const QString &name : openActions())
        action(name)->setEnabled(open);
    // The palette is a window of its own and would stay on screen after its commands were switched
    // off. It is only hidden, so the next columnTools() returns the same one.
    if (!changes && m_tools)
        m_tools->hide();
}

// ---------------------------------------------------------------------------------------------
// Windows

TfrmAddColumn *ColumnSession::columnEditor()
{
    // The main window is the parent, and the QPointer turns null should the editor be deleted, in
    // which case the next call makes a new one.
    if (!m_editor) {
        m_editor = new TfrmAddColumn(messages(), &m_main);
        m_editor->setObjectName(u"frmAddColumn"_s);
    }
    // Set on every call, not just on creation: the editor outlives a catalog, so its database and
    // the unlocked state may have changed since it was last used.
    SQLite::Database *db = m_main.dm().easyConn();
    m_editor->setDatabase(m_open ? db : nullptr);
    m_editor->setProtectedUnlocked(m_main.state().ProtectedUnlocked);
    return m_editor;
}

TfrmAddColumnTools *ColumnSession::columnTools()
{
    if (!m_tools)
        m_tools = new TfrmAddColumnTools(&m_main);
    return m_tools;
}

TfrmColumnLookup *ColumnSession::lookupChooser()
{
    if (!m_chooser) {
        m_chooser = new TfrmColumnLookup(&m_main);
        m_chooser->setObjectName(u"frmColumnLookup"_s);
    }
    return m_chooser;
}

// ---------------------------------------------------------------------------------------------
// Column editing

void ColumnSession::dxBarAddColumnClick(int tag)
{
    if (!mayChangeColumns())
        return;
    CatalogSession *session = m_main.catalogSession();
    GridControl *grid = session->grid();
    // A value typed into a cell reaches its row before the table changes shape.
    if (grid->isEditing())
        grid->commitEdit();
    // The focused view decides where the new column goes: with the cursor in a detail grid it is
    // added to the detail table, otherwise to the master table.
    const FieldLevel level = grid->focusedView().detail ? FieldLevel::Details : FieldLevel::Master;
    TdmModule &dm = m_main.dm();
    CatalogOpening &opening = session->opening();
    RecordColumns columns(*dm.easyConn(), opening.master(), *opening.details(), dm.tblXml(), messages());
    ColumnAddition addition(columns, *columnEditor());
    // Both objects live on this thread, so columnAdded() runs directly inside addition.run(),
    // while columns and addition still exist. The connection ends with addition, so repeated
    // clicks do not pile up handlers.
    connect(&addition, &ColumnAddition::columnAdded, this, &ColumnSession::columnAdded);
    guarded([&] { addition.run(tag, level); });
}

void ColumnSession::columnAdded(FieldLevel level, const QString &fieldName)
{
    CatalogSession *session = m_main.catalogSession();
    MainWindowState &state = m_main.state();
    GridControl *grid = session->grid();
    guarded([&] {
        // A detail column shows from the next opening on, as the detail views are built then.
        BandedView *master = grid->masterView();
        GridColumn *column = nullptr;
        if (level == FieldLevel::Master) {
            master->beginUpdate();
            // The schema is loaded afresh because the new field has just been written to it. If
            // the field is not found, column stays null, and the view and the catalog are still
            // saved.
            const TableSchema schema = TableSchema::load(m_main.dm().tblXml());
            const FieldEntry entry = schema.findFields(FieldLevel::Master).findByName(fieldName);
            if (!entry.isNull()) {
                ColumnBuildContext context = session->columnContext();
                context.tableName = catalogtables::Current;
                context.card = &session->masterCard();
                context.cardTableName = catalogtables::Current;
                context.valueLists = &state.ComboValueLists;
                context.imageLists = &state.ComboImageLists;
                context.protectedUnlocked = state.ProtectedUnlocked;
                // The only road to this slot starts in dxBarAddColumnClick(), where
                // mayChangeColumns() has already refused a catalog with CatalogClosed set.
                context.catalogClosed = false;
                try {
                    column = columnbuilder::buildColumn(*master, entry, context);
                } catch (...) {
                    // The update lock has to be released before the error travels on: guarded()
                    // only shows the message, and the view would stay locked. The rethrow also
                    // skips storing the view and saving the catalog.
                    master->endUpdate();
                    throw;
                }
            }
        }
        if (!state.ViewFile.isEmpty() && m_main.hooks().saveCurrentView)
            m_main.hooks().saveCurrentView(state.ViewFile);
        session->actionSaveDBExecute();
        if (level == FieldLevel::Master) {
            if (column) {
                column->setVisible(true);
                // Taken after the column was built, so the caption lines include it.
                state.MasterColumnCaptions = columnbuilder::captionLines(*master);
            }
            // Outside the test for column, because beginUpdate() ran for every master field,
            // whether or not a column came of it.
            master->endUpdate();
        }
    });
    // Outside guarded(), so the index is rebuilt even when building the column or saving failed:
    // the field itself is already in the table.
    rebuildWordIndex(true);
}

void ColumnSession::rebuildWordIndex(bool reattach)
{
    // Disconnecting and connecting again attaches the filter to the table in its new shape. The
    // columns dialog passes false, as it reloads the whole catalog right afterwards.
    if (reattach) {
        action(u"actionDisconnectFilter"_s)->trigger();
        action(u"actionConnectFilter"_s)->trigger();
    }
    action(u"actionSearchMakeWords"_s)->trigger();
}

void ColumnSession::actionAddColumnExecute()
{
    if (!mayChangeColumns())
        return;
    TfrmAddColumnTools *tools = columnTools();
    tools->show();
    tools->raise();
}

void ColumnSession::actionMenuColumnChangeExecute()
{
    if (!mayChangeColumns())
        return;
    CatalogSession *session = m_main.catalogSession();
    if (session->grid()->isEditing())
        session->grid()->commitEdit();
    TdmModule &dm = m_main.dm();
    CatalogOpening &opening = session->opening();
    {
        // The inner block matters: columns and the dialog refer to the open tables and must be
        // gone before reloadCatalog() below closes them. The reload follows however the dialog was
        // ended.
        RecordColumns columns(*dm.easyConn(), opening.master(), *opening.details(), dm.tblXml(), messages());
        TfrmColumns dialog(columns, dm.tblXml(), *columnEditor(), messages(), &m_main);
        dialog.setObjectName(u"frmColumns"_s);
        // The detail columns are listed while the detail table setup window is open; there is
        // none in this program yet, so the dialog lists the master columns.
        dialog.setDetailSetupOpen(false);
        dialog.exec();
    }
    // The dialog hid: the index follows the changed fields, and the opening rebuilds the grid
    // from the changed schema.
    rebuildWordIndex(false);
    session->reloadCatalog();
}

void ColumnSession::actionMenuColumnFormExecute()
{
    // Showing and hiding columns leaves the tables alone, so an open catalog is enough here and
    // mayChangeColumns() is not asked.
    if (!m_open)
        return;
    GridControl *grid = m_main.catalogSession()->grid();
    grid->showColumnCustomization(grid->focusedView());
}

// ---------------------------------------------------------------------------------------------
// Lookup

QStringList ColumnSession::lookupValues(const GridViewRef &view, const QString &field) const
{
    // Collects what lookup::columnValues() needs: the level, the table and field names, and a
    // callback giving the values now shown in the grid. The callback copies view and field but
    // holds plain pointers to the grid and the session, so it must not be kept beyond this call.
    CatalogSession *session = m_main.catalogSession();
    SQLite::Database *db = m_main.dm().easyConn();
    if (!db || !m_open)
        return {};
    GridControl *grid = session->grid();
    lookup::Request request;
    request.level = view.detail ? FieldLevel::Details : FieldLevel::Master;
    request.table = view.detail ? catalogtables::Details : catalogtables::Current;
    request.field = field;
    const QLocale locale = grid->gridLocale();
    request.shownValues = [grid, view, field, session, locale] {
        QStringList out;
        const GridDataSource *source = grid->source(view);
        const ViewRows *rows = grid->rows(view);
        const Dataset *table = view.detail ? static_cast<const Dataset *>(session->opening().details())
                                           : &session->opening().master();
        if (!source || !rows || !table)
            return out;
        // The grid source and the dataset number their fields separately, so the name is looked up
        // in both: t gives the kind of the field, f its value. A field missing from either gives
        // an empty list.
        const int f = source->fieldIndex(field);
        const int t = table->fieldIndex(field);
        if (f < 0 || t < 0)
            return out;
        const FieldKind kind = table->field(t).kind;
        // The data rows the view shows, in its order; group rows carry no value of their own.
        for (int row : rows->order())
            out.append(lookup::valueText(kind, source->value(row, f), locale));
        // Repeats are kept: if the view shows rows 4, 0 and 2 and all hold the same text, the list
        // has that text three times.
        return out;
    };
    return lookup::columnValues(*db, m_main.dm().tblXml(), request, locale);
}

void ColumnSession::cxColumnButtonClick(const GridCellRef &cell)
{
    CatalogSession *session = m_main.catalogSession();
    if (!m_open || !cell.column || m_main.state().LoadingCatalog)
        return;
    GridControl *grid = session->grid();
    if (!grid->canEdit(cell))
        return;
    const QString field = cell.column->fieldName();
    QStringList values;
    // If reading fails, values stays empty and the chooser still opens, with nothing to choose
    // from.
    guarded([&] { values = lookupValues(cell.view, field); });
    const std::optional<QString> chosen = lookupChooser()->choose(values);
    // m_open is asked a second time because the catalog may have been closed while the chooser was
    // waiting for an answer.
    if (!chosen || !m_open)
        return;
    guarded([&] {
        CatalogOpening &opening = session->opening();
        if (cell.view.detail) {
            // Detail rows are written through at once, as every other detail edit is; a value the
            // table refuses leaves the row as it was.
            GridDataSource *source = grid->source(cell.view);
            if (source && cell.row >= 0 && cell.row < source->rowCount())
                source->setValue(cell.row, source->fieldIndex(field), *chosen);
            grid->viewport()->update();
            return;
        }
        MemoryDataset &master = opening.master();
        // Rows count from 0: with 5 records row 4 is accepted and row 5 is not. The row was taken
        // before the chooser opened, so it is checked against the present count.
        if (cell.row < 0 || cell.row >= master.recordCount())
            return;
        // applyLookupChoice() is given no row and works on the table's current record. If the
        // table refuses to move to the clicked row, the choice is dropped rather than written to
        // another record.
        if (master.recNo() != cell.row && !master.setRecNo(cell.row))
            return;
        applyLookupChoice(master, field, *chosen);
    });
}

void ColumnSession::setCompletionEnabled(bool on)
{
    QAction *enabled = action(u"actionServiceLookupEnabled"_s);
    // The check mark is the switch that updateCompletion() reads, so it is set before that call.
    // setChecked() does not emit triggered, so the toggle handler is not started again.
    enabled->setChecked(on);
    if (on)
        updateCompletion();
    else
        emptyCompletionLists();
}

void ColumnSession::emptyCompletionLists()
{
    // Detail columns are emptied too: a list left there would go on completing while switched off.
    GridControl *grid = m_main.catalogSession()->grid();
    for (BandedView *view : {grid->masterView(), grid->detailView()}) {
        for (GridColumn *c : view->columns()) {
            // The same test as in updateCompletion(), so every column that can be given a list
            // there is covered here.
            if (columnbuilder::hasLookupButton(*c))
                c->setCompletionList({});
        }
    }
}

void ColumnSession::updateCompletion()
{
    // Only the focused column is filled; another gets its list when the focus reaches it, which
    // saves reading the values of columns nobody is typing in.
    if (!m_open || m_main.state().LoadingCatalog || !action(u"actionServiceLookupEnabled"_s)->isChecked())
        return;
    GridControl *grid = m_main.catalogSession()->grid();
    GridColumn *column = grid->focusedColumn();
    if (!column || !columnbuilder::hasLookupButton(*column))
        return;
    const GridViewRef view = grid->focusedView();
    // The focused column belongs to the focused view's definition; any other is stale.
    if (column->view() != grid->definition(view))
        return;
    // The values are read before the list is replaced, so after an error the column keeps the list
    // it had.
    guarded([&] { column->setCompletionList(lookupValues(view, column->fieldName())); });
}

void ColumnSession::actionServiceLookupEnabledExecute()
{
    if (!m_open)
        return;
    bool on = true, written = false;
    guarded([&] {
        on = lookup::toggleColumnLookup(m_main.dm().tblXml());
        // Reached only if the toggle did not throw. Otherwise the stored setting is read again and
        // the check mark put back to it, since clicking a checkable action has already flipped the
        // mark.
        written = true;
    });
    // A parameter that could not be written leaves the switch as the catalog has it.
    if (!written)
        actionServiceLookupBtnRenderExecute();
    else
        setCompletionEnabled(on);
}

void ColumnSession::actionServiceLookupBtnRenderExecute()
{
    // Asks for the connection and not m_open, because the opening triggers this before
    // catalogOpened arrives. While m_open is false only the check mark is set; the catalogOpened
    // handler then fills the list.
    if (!m_main.dm().easyConn())
        return;
    // Completion counts as switched on when the setting cannot be read.
    bool on = true;
    guarded([&] { on = lookup::completionEnabled(m_main.dm().tblXml()); });
    setCompletionEnabled(on);
}

void ColumnSession::actionServiceLookupClearExecute()
{
    // Empties the focused column only and leaves the switch alone, so the next updateCompletion()
    // on that column, for instance after a move to another master row, fills it again.
    if (GridColumn *column = m_main.catalogSession()->grid()->focusedColumn())
        column->setCompletionList({});
}

} // namespace vellumix
