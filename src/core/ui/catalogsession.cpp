// The catalog session of the main window: its widgets, the handlers of its actions and the
// window's side of the road of opening a catalog.

#include "core/ui/catalogsession.h"

#include "catalogs/catalogfolder.h"
#include "catalogs/catalogparameters.h"
#include "catalogs/catalogtree.h"
#include "catalogs/ui/catalogbar.h"
#include "catalogs/ui/tfrmlogin.h"
#include "catalogs/ui/tfrmtree.h"
#include "core/dmmodule.h"
#include "core/ui/tfrmdbchangesplash.h"
#include "core/ui/tfrmmain.h"
#include "core/ui/tfrmsplash.h"
#include "grid/ui/gridcontrol.h"
#include "platform/messages.h"
#include "records/imagestore.h"
#include "records/openingtexts.h"
#include "schema/cellpainters.h"
#include "schema/schemavalues.h"
#include "search/searchfilter.h"
#include "search/ui/searchcontroller.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace vellumix {

namespace {

// Restores a flag when the scope ends.
class FlagGuard
{
public:
    explicit FlagGuard(bool &flag) : m_flag(flag) { m_flag = true; }
    ~FlagGuard() { m_flag = false; }
    Q_DISABLE_COPY_MOVE(FlagGuard)

private:
    bool &m_flag;
};

} // namespace

std::optional<QString> CatalogSession::Prompt::askPassword()
{
    return LoginPrompt(*m_session.login()).askPassword();
}

CatalogSession::CatalogSession(TfrmMain &main)
    : QObject(&main), m_main(main), m_catalogs(new CatalogTree(this)), m_tree(new TfrmTree(m_catalogs)),
      m_combo(new CatalogComboBinder(main.dxBarDB(), m_catalogs, this)), m_grid(new GridControl),
      m_masterCard(std::make_unique<BandedView>(u"cxLineView"_s)),
      m_detailCard(std::make_unique<BandedView>(u"cxDetailsLineView"_s)),
      m_changeWindow(new TfrmDBChangeSplash(&main)), m_searchFilter(std::make_unique<SearchFilter>()),
      m_opening(new CatalogOpening(main.dm(), main.state(), m_prompt, messages(), this))
{
    setObjectName(u"catalogSession"_s);
    m_grid->setObjectName(u"cxTableGrid"_s);
    m_grid->masterView()->setName(u"cxTableView"_s);
    m_grid->detailView()->setName(u"cxTableViewDetail"_s);
    main.setDockContent(main.dockTable(), m_grid);
    main.setDockContent(main.dockBases(), m_tree);

    m_opening->setHost(this);
    m_opening->setViews({m_grid->masterView(), m_grid->detailView(), m_masterCard.get(), m_detailCard.get()});
    m_opening->setDescription(main.descriptionEditor()->document());
    m_opening->setColumnContext(columnContext());
    connect(m_opening, &CatalogOpening::catalogClosing, this, &CatalogSession::catalogClosing);
    connect(m_opening, &CatalogOpening::catalogOpened, this, &CatalogSession::catalogOpened);

    // The catalog list: a moved current row opens that catalog (tblTreeAfterScroll).
    connect(m_catalogs, &CatalogTree::openRequested, this,
            [this](const CatalogEntry &entry) { dxTreeChangeNodeEx(entry); });
    connect(m_tree, &TfrmTree::catalogPicked, this, &CatalogSession::actionDBBarCreateSelectExecute);
    connect(m_combo, &CatalogComboBinder::picked, this, &CatalogSession::actionDBBarCreateSelectExecute);
    if (QMenu *renameMenu = main.menu(u"dxBarDBRenameMenu"_s)) {
        m_rename = new CatalogRenameMenu(renameMenu, m_catalogs, messages(), this);
        connect(m_rename, &CatalogRenameMenu::renamed, this, &CatalogSession::actionDBBarCreateSelectExecute);
        if (auto *button = main.findChild<QToolButton *>(u"dxBarDBRename"_s))
            button->setEnabled(true);
    }

    // The word search over the master table of the open catalog.
    SearchController::Actions search;
    search.searchExecute = action(u"actionSearchExecute"_s);
    search.searchMakeWords = action(u"actionSearchMakeWords"_s);
    search.makeFilter = action(u"actionMakeFilter"_s);
    search.searchMakeFieldList = action(u"actionSearchMakeFieldList"_s);
    search.connectFilter = action(u"actionConnectFilter"_s);
    search.disconnectFilter = action(u"actionDisconnectFilter"_s);
    TdmModule &dm = main.dm();
    m_search = new SearchController(
        *m_searchFilter, m_opening->master(), [&dm] { return dm.easyConn(); }, search, main.dxBarSearch(),
        nullptr, this);
    m_search->setGridHold([this] { m_grid->setUpdatesEnabled(false); },
                          [this] { m_grid->setUpdatesEnabled(true); });

    wireActions();
    wireGrid();

    MainWindowHooks &hooks = main.hooks();
    hooks.listCatalogs = [this] { listCatalogs(); };
    hooks.openLastCatalog = [this](const QString &lastPath) {
        if (m_catalogs->isEmpty())
            return false;
        m_catalogs->openByPath(lastPath);
        return true;
    };
    hooks.saveDescription = [this](const QString &) { m_opening->saveDescription(); };
}

CatalogSession::~CatalogSession()
{
    // The word index lets go of the tables and the connection before they go.
    m_searchFilter->disconnectCatalog();
    if (m_grid) {
        m_grid->setDataSource(nullptr);
        m_grid->setDetailProvider(nullptr);
    }
}

QAction *CatalogSession::action(const QString &name) const
{
    return m_main.action(name);
}

void CatalogSession::setLogin(TfrmLogin *login)
{
    m_login = login;
}

TfrmLogin *CatalogSession::login()
{
    if (!m_login) {
        if (!m_ownLogin)
            m_ownLogin = new TfrmLogin(&m_main);
        m_login = m_ownLogin;
    }
    return m_login;
}

void CatalogSession::setActionHandled(const QString &actionName)
{
    m_handled.insert(actionName);
}

void CatalogSession::setMasterRowChangingHandler(std::function<bool()> handler)
{
    m_masterRowChanging = std::move(handler);
}

void CatalogSession::setLookupButtonHandler(std::function<void(const GridCellRef &)> handler)
{
    m_lookupHandler = std::move(handler);
    m_opening->setColumnContext(columnContext());
}

ColumnBuildContext CatalogSession::columnContext()
{
    ColumnBuildContext context;
    context.wizardPainter = cellpainters::wizardPainter(cellpainters::defaultOrderPicture());
    // Thumbnails of the open catalog, found without letter case.
    context.imagePainter = cellpainters::imagePainter([this](const QString &field, const QString &key) {
        return ImageStore::findThumbnail(m_main.state().CatalogPath, field, key);
    });
    context.lookupButtons = static_cast<bool>(m_lookupHandler);
    return context;
}

template <typename Body> void CatalogSession::guarded(Body body)
{
    // The application's default error box: the handler ends, the program goes on.
    try {
        body();
    } catch (const std::exception &e) {
        messages().error(QString::fromUtf8(e.what()));
    }
}

void CatalogSession::enableIfHandled(const QString &name, bool enabled)
{
    if (QAction *a = action(name))
        a->setEnabled(enabled && m_handled.contains(name));
}

void CatalogSession::wireActions()
{
    const auto wire = [this](const QString &name, void (CatalogSession::*handler)()) {
        m_main.connectAction(name, this, handler)->setEnabled(true);
    };
    wire(u"actionSaveDB"_s, &CatalogSession::actionSaveDBExecute);
    wire(u"actionDBDisconnect"_s, &CatalogSession::actionDBDisconnectExecute);
    wire(u"actionServicesMakeDatabaseDisabled"_s, &CatalogSession::actionServicesMakeDatabaseDisabledExecute);
    wire(u"actionServicesMakeDatabaseEnabled"_s, &CatalogSession::actionServicesMakeDatabaseEnabledExecute);
    wire(u"actionDBShowDescription"_s, &CatalogSession::actionDBShowDescriptionExecute);
    wire(u"actionDBBarCreateSelect"_s, &CatalogSession::actionDBBarCreateSelectExecute);
    wire(u"actionServiceUpdateColumnCaprions"_s, &CatalogSession::actionServiceUpdateColumnCaprionsExecute);
    wire(u"actionMenuShowHiddenColumns"_s, &CatalogSession::actionMenuShowHiddenColumnsExecute);
    // Offered once a catalog with protected columns is open.
    action(u"actionMenuShowHiddenColumns"_s)->setEnabled(false);
}

void CatalogSession::wireGrid()
{
    m_grid->setGridLocale(QLocale());
    // The master table's cursor follows the grid; moving it posts the pending edit first
    // (actionUpdateRecord), except while a catalog or a view is being loaded.
    connect(m_grid, &GridControl::focusedRowChanged, this, [this](const GridViewRef &view, int row) {
        if (view.detail || m_main.state().LoadingCatalog || row < 0)
            return;
        Dataset &master = m_opening->master();
        if (row >= master.recordCount() || master.recNo() == row)
            return;
        // A post that fails leaves the edit pending on its row (the handler says so).
        if (m_masterRowChanging && !m_masterRowChanging())
            return;
        guarded([&] { master.setRecNo(row); });
    });
    m_grid->setBeforeEditHandler([this](const GridCellRef &cell) { return beforeEdit(cell); });
    // A column moved by the user stores the current view, unless a catalog or view is loading.
    connect(m_grid, &GridControl::columnMoved, this, [this] {
        const MainWindowState &state = m_main.state();
        if (!state.LoadingCatalog && !state.ViewFile.isEmpty() && m_main.hooks().saveCurrentView)
            m_main.hooks().saveCurrentView(state.ViewFile);
    });
    connect(m_grid, &GridControl::buttonClicked, this, [this](const GridCellRef &cell) {
        if (m_lookupHandler && cell.column && columnbuilder::hasLookupButton(*cell.column))
            m_lookupHandler(cell);
    });
}

bool CatalogSession::beforeEdit(const GridCellRef &)
{
    MainWindowState &state = m_main.state();
    if (state.LoadingCatalog || !m_opening->isOpen())
        return false;
    // The change password, asked once per catalog (ChangeUnlocked).
    bool allowed = false;
    guarded([&] {
        CatalogGuards &guards = m_opening->guards();
        guards.setChangeUnlocked(state.ChangeUnlocked);
        const CatalogParameters params(&m_main.dm().tblXml());
        allowed = guards.mayEditCell(params);
        state.ChangeUnlocked = guards.changeUnlocked();
    });
    return allowed;
}

// ---------------------------------------------------------------------------------------------
// The road

CatalogOpening::Outcome CatalogSession::dxTreeChangeNodeEx(const CatalogEntry &entry)
{
    if (m_running)
        return CatalogOpening::Outcome::Failed;
    FlagGuard running(m_running);
    return m_opening->open(entry);
}

CatalogOpening::Outcome CatalogSession::reloadCatalog()
{
    if (m_running)
        return CatalogOpening::Outcome::Failed;
    FlagGuard running(m_running);
    return m_opening->reload();
}

void CatalogSession::showChangeWindow()
{
    const TfrmSplash *splash = m_main.splash();
    if (!(splash && splash->isVisible()))
        m_changeWindow->showOver(&m_main);
    m_main.dockTable()->show();
}

void CatalogSession::processEvents()
{
    // Paint and timers only: a click on another catalog must not start an opening inside this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CatalogSession::showDescriptionWindow()
{
    actionDBShowDescriptionExecute();
}

void CatalogSession::showTableTab()
{
    m_main.tabs()->setCurrentIndex(0);
}

void CatalogSession::clearLookupLists()
{
    BandedView *master = m_grid->masterView();
    for (GridColumn *c : master->columns()) {
        if (columnbuilder::hasLookupButton(*c))
            c->setCompletionList({});
    }
}

void CatalogSession::saveView(const QString &viewFile)
{
    if (m_main.hooks().saveCurrentView)
        m_main.hooks().saveCurrentView(viewFile);
}

void CatalogSession::catalogTaken()
{
    const MainWindowState &state = m_main.state();
    // The caption names the new catalog at once (the view part comes with its view).
    m_main.setWindowTitle(mainWindowTitle(state.CatalogName));
    const QString picture = catalogfolder::findNoCase(state.CatalogPath, catalogfolder::pictureRelative());
    m_main.setCatalogPicture(picture.isEmpty() ? QImage() : QImage(picture));
}

void CatalogSession::detachCatalog()
{
    m_grid->cancelEdit();
    m_searchFilter->disconnectCatalog();
    m_grid->setDataSource(nullptr);
    m_grid->setDetailProvider(nullptr);
}

void CatalogSession::hideChangeWindow()
{
    m_changeWindow->hide();
}

void CatalogSession::setShowHiddenColumnsEnabled(bool enabled)
{
    action(u"actionMenuShowHiddenColumns"_s)->setEnabled(enabled);
}

void CatalogSession::showUpdateDate(const CatalogParameters &params)
{
    enableIfHandled(u"actionDuplicateLine"_s, true);
    QLineEdit *field = m_main.dxBarOldData();
    // Black regular first; the checks then decide.
    const openingtexts::UpdateDate date = openingtexts::updateDate(params);
    QFont font = field->font();
    font.setBold(date.outdated);
    field->setFont(font);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, date.outdated ? QColor(Qt::red) : QColor(Qt::black));
    field->setPalette(palette);
    if (QToolBar *bar = m_main.bar(u"barOldData"_s))
        bar->setFont(font);
    field->setText(date.text);
    field->setCursorPosition(0);
    m_main.state().UpdateDateText = date.dateText;
}

void CatalogSession::lookupButtonRender()
{
    // actionServiceLookupBtnRender (value lists and lookup) runs here once it does its work.
    enableIfHandled(u"actionServiceLookupBtnRender"_s, true);
    if (QAction *a = action(u"actionServiceLookupBtnRender"_s))
        a->trigger();
}

void CatalogSession::showMode(const QString &text)
{
    m_main.dxBarMode()->setText(text);
}

void CatalogSession::setDetailLevel(bool shown)
{
    m_grid->setDetailProvider(shown ? m_opening->detailProvider() : nullptr);
    enableIfHandled(u"actionSetupDetails"_s, shown);
}

void CatalogSession::loadView(const QString &viewFile)
{
    if (m_main.hooks().loadView)
        m_main.hooks().loadView(viewFile);
}

void CatalogSession::applyStyle(const CatalogParameters &params)
{
    // The style actions do their work once grid styles are wired; until then they are disabled
    // and these triggers do nothing.
    QAction *setStyle = action(u"actionSetTableStyle"_s);
    QAction *native = action(u"actionStyleUseNative"_s);
    QAction *load = action(u"actionLoadStyle"_s);
    if (setStyle && setStyle->isCheckable())
        setStyle->setChecked(true);
    const QString useNative = params.read(param::StyleUseNative);
    if (useNative.isEmpty()) {
        if (native)
            native->trigger();
        return;
    }
    const bool on = schemavalues::parseBoolean(useNative).value_or(false);
    if (native && native->isCheckable())
        native->setChecked(on);
    if (on && native)
        native->trigger();
    else if (!on && load)
        load->trigger();
}

void CatalogSession::beforeMasterLoad()
{
    m_grid->setDataSource(nullptr);
}

void CatalogSession::afterMasterLoad()
{
    m_grid->setDataSource(&m_opening->masterSource());
}

void CatalogSession::connectFilter()
{
    m_search->actionDisconnectFilterExecute();
    m_search->actionConnectFilterExecute();
}

void CatalogSession::returnCursor(int row)
{
    if (row < 0)
        return;
    const GridViewRef master = m_grid->masterRef();
    if (m_grid->isExpanded(row))
        m_grid->setExpanded(row, false);
    m_grid->setFocusedView(master);
    m_grid->setFocusedRow(master, row);
    m_grid->ensureVisible(master, row);
    m_grid->selectRows(master, {row});
    m_grid->setFocus(Qt::OtherFocusReason);
}

void CatalogSession::attachDetailSetup()
{
    // The detail setup window shows the rebuilt detail view once it exists.
}

void CatalogSession::openingFinished()
{
    hideChangeWindow();
    m_main.closeSlidOutPanels();
    m_main.refreshTitle();
}

// ---------------------------------------------------------------------------------------------
// Handlers

void CatalogSession::actionSaveDBExecute()
{
    m_opening->saveDB();
}

void CatalogSession::actionDBDisconnectExecute()
{
    m_opening->disconnectDB();
}

void CatalogSession::actionServicesMakeDatabaseDisabledExecute()
{
    guarded([this] { m_opening->setCatalogDisabled(true); });
}

void CatalogSession::actionServicesMakeDatabaseEnabledExecute()
{
    guarded([this] { m_opening->setCatalogDisabled(false); });
}

void CatalogSession::actionDBShowDescriptionExecute()
{
    // The description lives on the tab "Описание" of the main window.
    m_main.tabs()->setCurrentIndex(1);
    m_main.descriptionEditor()->setFocus(Qt::OtherFocusReason);
}

void CatalogSession::actionDBBarCreateSelectExecute()
{
    const MainWindowState &state = m_main.state();
    m_combo->fill(state.CatalogName, state.CatalogId);
    m_catalogs->returnToCatalog(state.CatalogId);
    m_catalogs->setTreeScrollOpens(true);
    m_main.dm().setTreeScrollOpens(true);
    m_tree->refresh(state.CatalogId.toInt());
}

void CatalogSession::listCatalogs()
{
    const QString workDir = QDir::fromNativeSeparators(m_main.dm().readSetting(u"WorkDir"_s));
    m_main.dm().setTreeScrollOpens(false);
    m_catalogs->rebuild(workDir, messages());
    actionDBBarCreateSelectExecute();
}

void CatalogSession::actionServiceUpdateColumnCaprionsExecute()
{
    m_opening->restoreCaptions();
}

void CatalogSession::actionMenuShowHiddenColumnsExecute()
{
    MainWindowState &state = m_main.state();
    if (!m_opening->isOpen())
        return;
    bool unlocked = false;
    guarded([&] {
        CatalogGuards &guards = m_opening->guards();
        guards.setProtectedUnlocked(state.ProtectedUnlocked);
        unlocked = guards.unlockProtectedColumns(CatalogParameters(&m_main.dm().tblXml()));
    });
    if (!unlocked)
        return;
    state.ProtectedUnlocked = true;
    action(u"actionMenuShowHiddenColumns"_s)->setEnabled(false);
    reloadCatalog();
}

} // namespace vellumix
