#pragma once
// The open catalog in the main window: the catalog tree in the dock "Каталоги" and the combo box
// "Каталоги :", the grid in the dock "Таблица", the change window, the access password prompt,
// the update-date and mode fields, the description editor and the word search, wired to the road
// of opening a catalog (CatalogOpening). The main window owns one session; its handlers carry the
// names of the actions they serve.

#include "catalogs/catalogopening.h"
#include "catalogs/passwordprompt.h"
#include "grid/ui/gridcontrol.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>

class QAction;

namespace vellumix {

class CatalogComboBinder;
class CatalogRenameMenu;
class CatalogTree;
class SearchController;
class SearchFilter;
class TfrmDBChangeSplash;
class TfrmLogin;
class TfrmMain;
class TfrmTree;
struct GridCellRef;

class CatalogSession final : public QObject, private CatalogOpeningHost
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CatalogSession)

public:
    // Builds the session into the main window: the tree, the grid, the change window, the search,
    // the handlers of its actions and the window's catalog hooks.
    explicit CatalogSession(TfrmMain &main);
    ~CatalogSession() override;

    CatalogOpening &opening() { return *m_opening; }
    CatalogTree &catalogs() { return *m_catalogs; }
    TfrmTree *tree() const { return m_tree; }
    GridControl *grid() const { return m_grid.data(); }
    TfrmDBChangeSplash *changeWindow() const { return m_changeWindow; }
    SearchFilter &searchFilter() { return *m_searchFilter; }
    // The card views the record card window shows (cxLine, cxDetailsLine).
    BandedView &masterCard() { return *m_masterCard; }
    BandedView &detailCard() { return *m_detailCard; }

    // The password prompt frmLogin the application made; without one the session makes its own.
    void setLogin(TfrmLogin *login);
    TfrmLogin *login();
    // actionDuplicateLine, actionSetupDetails and actionServiceLookupBtnRender are switched on by
    // the opening only once the subsystem that does their work says so here (their handlers live
    // there).
    void setActionHandled(const QString &actionName);
    // The lookup-button handler of text and number columns (cxColumnButtonClick); without one their
    // buttons do nothing.
    void setLookupButtonHandler(std::function<void(const GridCellRef &)> handler);
    // Runs before the master table follows a new focused master row (the pending edit posted);
    // false keeps the table's cursor where it is.
    void setMasterRowChangingHandler(std::function<bool()> handler);

    // What the column builder needs to build a column into the running grid.
    ColumnBuildContext columnContext();

    // dxTreeChangeNodeEx on a row of the catalog list.
    CatalogOpening::Outcome dxTreeChangeNodeEx(const CatalogEntry &entry);
    // The open catalog once more (after its structure changed).
    CatalogOpening::Outcome reloadCatalog();
    // List catalogs: the workspace of the setting "WorkDir" scanned, the combo box and tree refilled.
    void listCatalogs();

public Q_SLOTS:
    void actionSaveDBExecute();
    void actionDBDisconnectExecute();
    void actionServicesMakeDatabaseDisabledExecute();
    void actionServicesMakeDatabaseEnabledExecute();
    void actionDBShowDescriptionExecute();
    void actionDBBarCreateSelectExecute();
    void actionServiceUpdateColumnCaprionsExecute();
    void actionMenuShowHiddenColumnsExecute();

Q_SIGNALS:
    // The tables and the connection of the open catalog are about to go; whatever holds them lets
    // go now (record commands, stamping, the record card).
    void catalogClosing();
    // A catalog was opened (reload: the one that was open).
    void catalogOpened(bool reload);

private:
    // CatalogOpeningHost
    void showChangeWindow() override;
    void processEvents() override;
    void showDescriptionWindow() override;
    void showTableTab() override;
    void clearLookupLists() override;
    void saveView(const QString &viewFile) override;
    void catalogTaken() override;
    void detachCatalog() override;
    void hideChangeWindow() override;
    void setShowHiddenColumnsEnabled(bool enabled) override;
    void showUpdateDate(const CatalogParameters &params) override;
    void lookupButtonRender() override;
    void showMode(const QString &text) override;
    void setDetailLevel(bool shown) override;
    void loadView(const QString &viewFile) override;
    void applyStyle(const CatalogParameters &params) override;
    void beforeMasterLoad() override;
    void afterMasterLoad() override;
    void connectFilter() override;
    void returnCursor(int row) override;
    void attachDetailSetup() override;
    void openingFinished() override;

    // The prompt the road asks: frmLogin of the application, or the session's own.
    class Prompt final : public PasswordPrompt
    {
    public:
        explicit Prompt(CatalogSession &session) : m_session(session) {}
        std::optional<QString> askPassword() override;

    private:
        CatalogSession &m_session;
    };

    QAction *action(const QString &name) const;
    void wireActions();
    void wireGrid();
    bool beforeEdit(const GridCellRef &cell);
    // Actions of other subsystems the road switches on and off: enabled only once someone does
    // their work, so an opening never offers a button without effect.
    void enableIfHandled(const QString &name, bool enabled);
    template <typename Body> void guarded(Body body);

    TfrmMain &m_main;
    Prompt m_prompt{*this};
    QPointer<TfrmLogin> m_login;
    TfrmLogin *m_ownLogin = nullptr;
    CatalogTree *m_catalogs;
    TfrmTree *m_tree;
    CatalogComboBinder *m_combo;
    CatalogRenameMenu *m_rename = nullptr;
    QPointer<GridControl> m_grid;
    std::unique_ptr<BandedView> m_masterCard;
    std::unique_ptr<BandedView> m_detailCard;
    TfrmDBChangeSplash *m_changeWindow;
    std::unique_ptr<SearchFilter> m_searchFilter;
    SearchController *m_search = nullptr;
    CatalogOpening *m_opening;
    std::function<void(const GridCellRef &)> m_lookupHandler;
    std::function<bool()> m_masterRowChanging;
    QSet<QString> m_handled;
    bool m_running = false; // a road is running: an opening never starts inside another
};

} // namespace vellumix
