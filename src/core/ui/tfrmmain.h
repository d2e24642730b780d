#pragma once
// The main window: the menu bar and the bars, the tabs "Таблица" and "Описание", the dock panels
// "Таблица", "Каталоги" and "Фильтр", the catalog picture, and every action of the program, made
// from the action table. It holds the state of the open catalog that the handlers share. The
// subsystems that fill a catalog, a view or an order into this frame plug in through the hooks
// and the actions found by name; until they do, their actions stay disabled.

#include "core/mainstate.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>

class QComboBox;
class QDockWidget;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class QTextEdit;
class QToolBar;
class QToolButton;

namespace vellumix {

class CatalogSession;
class ColumnSession;
class RecordSession;
class SideTab;
class TdmModule;
class TfrmSetupModule;
class TfrmSplash;

// Work of later subsystems that the frame calls at its place. An empty hook does nothing, which
// is the behaviour of an empty catalog list.
struct MainWindowHooks
{
    // Lists the catalogs of the workspace (also after the settings dialog).
    std::function<void()> listCatalogs;
    // Opens the catalog whose folder is lastPath, else the first one; false when there is none.
    std::function<bool(const QString &lastPath)> openLastCatalog;
    // Saves the description editor into the open catalog's "Data\readme.rtf".
    std::function<void(const QString &readmePath)> saveDescription;
    // Saves the grid into the current view file.
    std::function<void(const QString &viewFile)> saveCurrentView;
    // Applies the view of a view file to the grid (the default view of an opened catalog).
    std::function<void(const QString &viewFile)> loadView;
    // Releases the loaded plug-in libraries.
    std::function<void()> releasePlugins;
};

class TfrmMain final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmMain)

public:
    // Makes the window (FormCreate) over the data module, which outlives it.
    explicit TfrmMain(TdmModule &dm, QWidget *parent = nullptr);
    // FormDestroy: saves the view and the catalog while one is open, frees the lists.
    ~TfrmMain() override;

    TdmModule &dm() const { return m_dm; }
    MainWindowState &state() { return m_state; }
    const MainWindowState &state() const { return m_state; }
    MainWindowHooks &hooks() { return m_hooks; }
    // The open catalog: the catalog tree and combo box, the grid, the road of opening a catalog.
    CatalogSession *catalogSession() const { return m_session; }
    // The record, picture and drag commands on the open catalog's grid.
    RecordSession *recordSession() const { return m_records; }
    // Column editing, value lists and lookup on the open catalog's grid.
    ColumnSession *columnSession() const { return m_columns; }

    // The action of that name (objectName), nullptr when there is none.
    QAction *action(const QString &name) const;
    // Connects the action of that name, which must exist, to a handler of a session; returns it.
    template <typename Receiver>
    QAction *connectAction(const QString &name, Receiver *receiver, void (Receiver::*handler)()) const
    {
        QAction *a = action(name);
        Q_ASSERT(a);
        QObject::connect(a, &QAction::triggered, receiver, handler);
        return a;
    }
    // Every action of the table, in table order.
    const QList<QAction *> &tableActions() const { return m_tableActions; }

    // Dialogs the window shows; the application owns them.
    void setSplash(TfrmSplash *splash) { m_splash = splash; }
    TfrmSplash *splash() const { return m_splash; }
    void setSetupModule(TfrmSetupModule *dialog);
    // frmSetupModule: the one set, else the window's own, made the first time it is needed.
    TfrmSetupModule *setupModule();
    // The program's arguments, without the program itself.
    void setCommandLineArguments(const QStringList &arguments) { m_arguments = arguments; }

    // Sets the caption from the state (the title rule).
    void refreshTitle();

    // Components other subsystems fill.
    QToolBar *bar(const QString &objectName) const;
    QMenu *menu(const QString &objectName) const;
    QDockWidget *dockTable() const { return m_dockTable; }
    QDockWidget *dockBases() const { return m_dockBases; }
    QDockWidget *dockFilter() const { return m_dockFilter; }
    QWidget *gridHost() const { return m_gridHost; }
    QTextEdit *descriptionEditor() const { return m_description; }
    QTabWidget *tabs() const { return m_tabs; }
    QLabel *imageDB() const { return m_imageDB; }
    QComboBox *dxBarDB() const { return m_dxBarDB; }
    QLineEdit *dxBarSearch() const { return m_dxBarSearch; }
    QLineEdit *dxBarOldData() const { return m_dxBarOldData; }
    QLineEdit *dxBarMode() const { return m_dxBarMode; }
    QLineEdit *dxBarOrder() const { return m_dxBarOrder; }
    // The menu of the grid's column headers, with the view and band entries appended.
    QMenu *columnHeaderMenu() const { return m_columnHeaderMenu; }
    // Puts a widget into a dock panel in place of its placeholder (the grid, the catalog tree).
    void setDockContent(QDockWidget *dock, QWidget *content);

    // The catalog picture: the image, or white when there is none.
    void setCatalogPicture(const QImage &image);

    // Auto-hide of a dock panel: collapsed into a side tab that slides it out.
    void setDockAutoHide(QDockWidget *dock, bool autoHide);
    bool isDockAutoHide(QDockWidget *dock) const;
    bool isDockSlidOut(QDockWidget *dock) const;
    // Slides an auto-hide panel out (or back in), as pressing its side tab does.
    void slideOut(QDockWidget *dock, bool out);
    // Closes every auto-hide panel that is slid out.
    void closeSlidOutPanels();

    // The bars' arrangement in "bars.ini" in the program folder (QSettings, INI form).
    QString barsFile() const;
    void saveBars() const;
    bool restoreBars();

    // What F1 opens: "Vellumix.chm" in the current directory, else the HTML manual beside the
    // program or in the program folder; "" when neither exists.
    QString helpDocument() const;

Q_SIGNALS:
    // A start with one argument hands that catalog archive to the archive loader, once the
    // main window and the last catalog are shown. The loader connects here.
    void archiveLoadRequested(const QString &path);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createActions();
    void createMenus();
    void createBars();
    void createClientArea();
    void formCreate();
    void formHide();
    void formDestroy();

    // Menu and bar entries whose text differs from their action's caption.
    QAction *addProxy(QWidget *where, const QString &actionName, const QString &caption);
    QAction *add(QWidget *where, const QString &actionName);
    QToolBar *addBar(const QString &objectName, const QString &title, bool shown);
    QLabel *addBarLabel(QToolBar *bar, const QString &text);
    QLineEdit *addBarField(QToolBar *bar, const QString &objectName, int width);
    QAction *makeItem(const QString &objectName, const QString &caption, QObject *parent);
    void placeOverlay(QWidget *overlay) const;

    void actionServicesInitExecute();
    void actionMenuExitExecute();
    void actionMenuHelpFromFileExecute();
    void actionAboutExecute();
    void actionMenuSetupExecute();

    TdmModule &m_dm;
    MainWindowState m_state;
    MainWindowHooks m_hooks;
    QStringList m_arguments;
    TfrmSplash *m_splash = nullptr;
    QPointer<TfrmSetupModule> m_setup; // may be a dialog someone else owns
    TfrmSetupModule *m_ownSetup = nullptr;
    CatalogSession *m_session = nullptr;
    RecordSession *m_records = nullptr;
    ColumnSession *m_columns = nullptr;

    QList<QAction *> m_tableActions;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QToolBar *> m_bars;
    QHash<QString, QMenu *> m_menus;

    QMainWindow *m_dockSite = nullptr;
    QToolBar *m_sideTabs = nullptr;
    struct AutoHidden
    {
        SideTab *tab = nullptr;
        QWidget *overlay = nullptr;
    };
    QHash<QDockWidget *, AutoHidden> m_autoHide;
    QHash<QDockWidget *, QWidget *> m_dockHosts; // the content widget of each panel
    QDockWidget *m_dockTable = nullptr;
    QDockWidget *m_dockBases = nullptr;
    QDockWidget *m_dockFilter = nullptr;
    QWidget *m_gridHost = nullptr;
    QTabWidget *m_tabs = nullptr;
    QTextEdit *m_description = nullptr;
    QLabel *m_imageDB = nullptr;
    QComboBox *m_dxBarDB = nullptr;
    QLineEdit *m_dxBarSearch = nullptr;
    QLineEdit *m_dxBarOldData = nullptr;
    QLineEdit *m_dxBarMode = nullptr;
    QLineEdit *m_dxBarOrder = nullptr;
    QMenu *m_columnHeaderMenu = nullptr;
};

} // namespace vellumix
