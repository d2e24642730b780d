// The main window frame: actions from the table, the menus and bars, the client area, and the
// handlers of start, help, about, settings and exit.

#include "core/ui/tfrmmain.h"

#include "core/dmmodule.h"
#include "core/ui/catalogsession.h"
#include "core/ui/columnsession.h"
#include "core/ui/mainactions.h"
#include "core/ui/recordsession.h"
#include "core/ui/sidetab.h"
#include "core/ui/tfrmsetupmodule.h"
#include "core/ui/tfrmsplash.h"
#include "platform/messages.h"
#include "platform/shell.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vellumix {

namespace {

// Bumped when the set of bars or docks changes, so an old "bars.ini" is not applied to them.
constexpr int kBarsVersion = 1;

// Copies the text up to its terminating zero. An empty text gives an empty string, which
// createActions() takes to mean that there is no such shortcut.
QString str(const char16_t *text)
{
    return QString::fromUtf16(text);
}

} // namespace

// The build order matters. Menus and bars look their actions up by name, so createActions() runs
// first; createBars() reuses the "add column" menu, so it follows createMenus(). The sessions come
// once all widgets stand, the catalog session before the record session that needs it.
// formCreate() is last: it triggers actions and restores an arrangement, which needs every bar and
// dock in place.
TfrmMain::TfrmMain(TdmModule &dm, QWidget *parent) : QMainWindow(parent), m_dm(dm)
{
    setObjectName(u"frmMain"_s);
    resize(1180, 760);
    createActions();
    createClientArea();
    createMenus();
    createBars();
    m_session = new CatalogSession(*this);
    m_records = new RecordSession(*this);
    m_columns = new ColumnSession(*this);
    formCreate();
    refreshTitle();
}

TfrmMain::~TfrmMain()
{
    // Runs before the sessions go, because it still saves the open view and triggers the save
    // action.
    formDestroy();
    // The sessions let go of the grid and the catalog while the widgets still exist; the record
    // and column sessions hold on to the catalog session, so they go first.
    delete m_columns;
    // Each pointer is cleared after its delete, so code that runs later in the teardown finds null
    // instead of a dangling session.
    m_columns = nullptr;
    delete m_records;
    m_records = nullptr;
    delete m_session;
    m_session = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Actions, menus, bars

void TfrmMain::createActions()
{
    // Each table row becomes one action owned by the window. Its object name is the key by which
    // menus, bars and the sessions find it, so names must be unique: a second row of the same name
    // would replace the first in the lookup.
    for (const MainActionDef &def : mainActionTable()) {
        auto *a = new QAction(str(def.caption), this);
        a->setObjectName(str(def.name));
        a->setToolTip(str(def.hint));
        a->setStatusTip(str(def.hint));
        a->setCheckable(def.checkable);
        a->setEnabled(def.enabled);
        a->setProperty("category", str(def.category));
        QList<QKeySequence> keys;
        const QString primary = str(def.shortcut);
        const QString secondary = str(def.secondaryShortcut);
        // The first entry stands for the primary shortcut, even when it is empty. A row with just
        // a secondary key therefore gives a list of two, which the size test below lets through; a
        // row with neither gives one empty entry and sets nothing. PortableText reads the key
        // names the same way under any interface language.
        keys << (primary.isEmpty() ? QKeySequence() : QKeySequence(primary, QKeySequence::PortableText));
        if (!secondary.isEmpty())
            keys << QKeySequence(secondary, QKeySequence::PortableText);
        if (keys.size() > 1 || !keys.first().isEmpty())
            a->setShortcuts(keys);
        // Shortcuts work even for actions that are on no menu or bar.
        addAction(a);
        m_tableActions << a;
        // Two indexes over the same actions: the list keeps the order of the table, the map serves
        // action().
        m_actions.insert(a->objectName(), a);
    }

    connectAction(u"actionServicesInit"_s, this, &TfrmMain::actionServicesInitExecute);
    connectAction(u"actionMenuExit"_s, this, &TfrmMain::actionMenuExitExecute);
    connectAction(u"actionMenuHelpFromFile"_s, this, &TfrmMain::actionMenuHelpFromFileExecute);
    connectAction(u"actionAbout"_s, this, &TfrmMain::actionAboutExecute);
    connectAction(u"actionMenuSetup"_s, this, &TfrmMain::actionMenuSetupExecute);
    // "Из интернета", "Подсказка дня" and "Доп. колонки" are entries without effect.
}

// Gives null for an unknown name. Several callers in this class use the result without a check, so
// the names they pass must stay in the action table.
QAction *TfrmMain::action(const QString &name) const
{
    return m_actions.value(name);
}

// Puts the shared action itself on a menu or bar, so its caption, enabled state and check mark are
// the same wherever it appears. Use addProxy() where one place needs another caption. The
// assertion is gone in release builds, so a misspelt name shows up in a debug build.
QAction *TfrmMain::add(QWidget *where, const QString &actionName)
{
    QAction *a = action(actionName);
    Q_ASSERT(a);
    where->addAction(a);
    return a;
}

// Makes an entry with its own caption that otherwise stands in for the named action. State flows
// from target to proxy through changed(), a click flows from proxy to target through trigger().
// The proxy belongs to the menu or bar it is put on and is not registered in m_actions, so
// action() does not find it under its "Item" name.
QAction *TfrmMain::addProxy(QWidget *where, const QString &actionName, const QString &caption)
{
    QAction *target = action(actionName);
    Q_ASSERT(target);
    auto *proxy = new QAction(caption, where);
    proxy->setObjectName(actionName + u"Item"_s);
    proxy->setToolTip(target->toolTip());
    proxy->setStatusTip(target->statusTip());
    proxy->setCheckable(target->isCheckable());
    // Copying the check mark cannot start a loop: setChecked() emits toggled(), while the proxy
    // forwards triggered() alone.
    auto sync = [proxy, target] {
        proxy->setEnabled(target->isEnabled());
        proxy->setVisible(target->isVisible());
        proxy->setChecked(target->isChecked());
    };
    sync();
    // The proxy is the context object, so the connection ends with it and sync() is not run on a
    // deleted entry.
    connect(target, &QAction::changed, proxy, sync);
    connect(proxy, &QAction::triggered, target, [target, sync] {
        target->trigger();
        // A click on a checkable proxy has already flipped its own mark before the target is
        // asked. If the target's handler declines and the target ends up unchecked, the proxy
        // would stay checked; this last copy brings it back in line.
        sync();
    });
    where->addAction(proxy);
    return proxy;
}

// Makes an entry that has no row in the action table. It starts disabled, is not found by
// action(), and stays without effect until some code connects and enables it.
QAction *TfrmMain::makeItem(const QString &objectName, const QString &caption, QObject *parent)
{
    auto *a = new QAction(caption, parent);
    a->setObjectName(objectName);
    a->setEnabled(false);
    return a;
}

// Gives null when no menu was registered under that name.
QMenu *TfrmMain::menu(const QString &objectName) const
{
    return m_menus.value(objectName);
}

void TfrmMain::createMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(u"dxBarMainMenu"_s);
    bar->setWindowTitle(u"Главное меню"_s);
    bar->setAccessibleName(u"Главное меню"_s);

    // Every menu made here is registered by name, which is how createBars() gets at the "add
    // column" menu later. The parent owns the menu but does not show it; that takes the addMenu()
    // calls further down.
    auto newMenu = [this](const QString &name, const QString &title, QWidget *parent) {
        auto *m = new QMenu(title, parent);
        m->setObjectName(name);
        m_menus.insert(name, m);
        return m;
    };

    // The help entries appear both under "Программа" and on the bar.
    auto fillHelp = [this](QMenu *m) {
        // Both help menus hold the same action objects, so enabling or disabling one of them shows
        // in both places.
        add(m, u"actionMenuHelpFromFile"_s);
        add(m, u"actionAbout"_s);
        m->addSeparator();
        add(m, u"actionMenuHelpFromInternet"_s);
        add(m, u"actionMenuHelpDayHelp"_s);
    };

    QMenu *program = newMenu(u"menuProgram"_s, u"Программа"_s, bar);
    addProxy(program, u"actionMenuSetup"_s, u"Настроить"_s);
    QMenu *programHelp = newMenu(u"menuProgramHelp"_s, u"Помошь"_s, program);
    fillHelp(programHelp);
    program->addMenu(programHelp);
    program->addSeparator();
    add(program, u"actionMenuExit"_s);

    QMenu *catalog = newMenu(u"menuCatalog"_s, u"Каталог"_s, bar);
    add(catalog, u"actionSaveDB"_s);
    add(catalog, u"actionMenuTemplates"_s);
    addProxy(catalog, u"actionMenuSetupDatabase"_s, u"Настройка каталога"_s);
    add(catalog, u"actionMenuPrintCatalog"_s);
    catalog->addSeparator();
    QMenu *send = newMenu(u"menuSend"_s, u"Отправить"_s, catalog);
    add(send, u"actionMenuStoreDatabase"_s);
    add(send, u"actionExportToExcel"_s);
    add(send, u"actionMenuExportToXML"_s);
    catalog->addMenu(send);
    QMenu *receive = newMenu(u"menuReceive"_s, u"Принять"_s, catalog);
    add(receive, u"actionMenuLoadDatabase"_s);
    catalog->addMenu(receive);
    catalog->addSeparator();
    add(catalog, u"actionShowOrders"_s);
    add(catalog, u"actionDBCompact"_s);
    add(catalog, u"actionMenuItemRefresh"_s);

    QMenu *window = newMenu(u"menuWindow"_s, u"Окно"_s, bar);
    add(window, u"actionDBShowDescription"_s);
    add(window, u"actionShowAsForm"_s);

    QMenu *columns = newMenu(u"menuColumns"_s, u"Колонки"_s, bar);
    // The quick-add entries open the column editor for one type each (their tag is the type).
    QMenu *addColumn = newMenu(u"dxBarAddColumn"_s, u"Добавить колонку"_s, columns);
    // The order of the entries is not the order of the types: "Галочка" (4) stands before "Дата"
    // (3). The type therefore travels in the item's data and not in its position; "Дата" is the
    // fifth entry, yet it is named dxBarAddColumn3 and carries 3.
    const QList<std::pair<QString, int>> quickAdd = {
        {u"Строка"_s, 0}, {u"Число"_s, 1},    {u"Денежный формат"_s, 2}, {u"Галочка"_s, 4},
        {u"Дата"_s, 3},   {u"Картинка"_s, 5}, {u"Список"_s, 6}};
    for (const auto &[caption, tag] : quickAdd) {
        QAction *item = makeItem(u"dxBarAddColumn"_s + QString::number(tag), caption, addColumn);
        item->setData(tag);
        addColumn->addAction(item);
    }
    columns->addMenu(addColumn);
    add(columns, u"actionMenuColumnChange"_s);
    add(columns, u"actionMenuColumnForm"_s);
    add(columns, u"actionMenuShowHiddenColumns"_s);
    columns->addSeparator();
    add(columns, u"actionMenuAdditionalColumns"_s);

    // "Виды" lists the catalog's views first; those buttons are added when a catalog opens.
    QMenu *views = newMenu(u"dxBarViews"_s, u"Виды"_s, bar);
    QMenu *viewSetup = newMenu(u"menuViewsSetup"_s, u"Настройка"_s, views);
    add(viewSetup, u"actionTableGroups"_s);
    add(viewSetup, u"actionTableIndicator"_s);
    addProxy(viewSetup, u"actionTableHeader"_s, u"Заголовки колонок"_s);
    addProxy(viewSetup, u"actionTableFooter"_s, u"Нижняя часть колонок"_s);
    add(viewSetup, u"actionTableBands"_s);
    viewSetup->addSeparator();
    add(viewSetup, u"actionSetupDetails"_s);
    // This separator is the first entry of the menu, so whatever is inserted before it forms the
    // list of views at the top.
    views->addSeparator();
    views->addMenu(viewSetup);
    add(views, u"actionRestoreViews"_s);
    add(views, u"actionBackupViews"_s);
    views->addSeparator();
    add(views, u"actionSetTableStyle"_s);
    views->addSeparator();
    add(views, u"actionMenuShowHiddenColumns"_s);

    QMenu *record = newMenu(u"menuRecord"_s, u"Запись"_s, bar);
    add(record, u"actionAddDetailRow"_s);
    add(record, u"actionDuplicateLine"_s);
    add(record, u"actionMenuItemDelete"_s);
    record->addSeparator();
    add(record, u"actionMenuFilterForm"_s);
    record->addSeparator();
    add(record, u"actionMenuItemAddToOrder"_s);
    record->addSeparator();
    add(record, u"actionServiceLookupEnabled"_s);

    QMenu *help = newMenu(u"menuHelp"_s, u"Помошь"_s, bar);
    fillHelp(help);

    for (QMenu *m : {program, catalog, window, columns, views, record, help})
        bar->addMenu(m);

    // The grid's column-header menu gets the view and band entries after a separator.
    m_columnHeaderMenu = newMenu(u"cxTableHeaderMenu"_s, QString(), this);
    m_columnHeaderMenu->addSeparator();
    add(m_columnHeaderMenu, u"actionSelectView"_s);
    add(m_columnHeaderMenu, u"actionAddBand"_s);
    add(m_columnHeaderMenu, u"actionDeleteBand"_s);
}

// The object name must be unique and stable: saveState() and restoreState() recognise a bar by it.
// A bar made with shown false still exists, so the user can switch it on from the window's bars
// menu and a restored arrangement can show it.
QToolBar *TfrmMain::addBar(const QString &objectName, const QString &title, bool shown)
{
    auto *b = new QToolBar(title, this);
    b->setObjectName(objectName);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addToolBar(Qt::TopToolBarArea, b);
    b->setVisible(shown);
    m_bars.insert(objectName, b);
    return b;
}

QLabel *TfrmMain::addBarLabel(QToolBar *bar, const QString &text)
{
    auto *label = new QLabel(text, bar);
    label->setContentsMargins(4, 0, 4, 0);
    bar->addWidget(label);
    return label;
}

// Makes a field that displays a value. Being read-only with click focus, it is skipped by the Tab
// key, yet its text can still be selected and copied with the mouse.
QLineEdit *TfrmMain::addBarField(QToolBar *bar, const QString &objectName, int width)
{
    auto *field = new QLineEdit(bar);
    field->setObjectName(objectName);
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::ClickFocus);
    field->setFixedWidth(width);
    bar->addWidget(field);
    return field;
}

QToolBar *TfrmMain::bar(const QString &objectName) const
{
    return m_bars.value(objectName);
}

// Bars are laid out in the order they are added, and each addToolBarBreak() starts a new row, so
// moving a block here moves the bar. This is the layout of a first start; restoreBars() may
// replace it.
void TfrmMain::createBars()
{
    // Row 1: the catalogs.
    QToolBar *db = addBar(u"barDB"_s, u"Каталоги"_s, true);
    QFont bold = db->toggleViewAction()->font();
    bold.setBold(true);
    // Qt draws no bar titles except in the bars menu, where this one is bold.
    db->toggleViewAction()->setFont(bold);
    addBarLabel(db, u"Каталоги :"_s);
    m_dxBarDB = new QComboBox(db);
    m_dxBarDB->setObjectName(u"dxBarDB"_s);
    m_dxBarDB->setFixedWidth(180);
    m_dxBarDB->setMaxVisibleItems(30);
    m_dxBarDB->setToolTip(u"Каталог"_s);
    db->addWidget(m_dxBarDB);
    db->addSeparator();
    add(db, u"actionMenuTemplates"_s);
    db->addSeparator();
    auto *rename = new QToolButton(db);
    rename->setObjectName(u"dxBarDBRename"_s);
    rename->setText(u"Переименовать"_s);
    rename->setToolTip(u"Переименовать каталог"_s);
    rename->setPopupMode(QToolButton::InstantPopup);
    auto *renameMenu = new QMenu(rename);
    renameMenu->setObjectName(u"dxBarDBRenameMenu"_s);
    m_menus.insert(renameMenu->objectName(), renameMenu);
    rename->setMenu(renameMenu);
    rename->setEnabled(false); // the rename fields are built from the catalog list
    db->addWidget(rename);
    addProxy(db, u"actionMenuSetupDatabase"_s, u"Настройка каталога"_s);
    add(db, u"actionSaveDB"_s);
    db->addSeparator();
    add(db, u"actionMenuStoreDatabase"_s);
    add(db, u"actionMenuLoadDatabase"_s);
    db->addSeparator();
    auto *deleteButton = new QToolButton(db);
    deleteButton->setObjectName(u"dxBarDBDelete"_s);
    deleteButton->setDefaultAction(action(u"actionDBDelete"_s));
    // setDefaultAction() copies the action's text onto the button, so the button's own caption has
    // to be set after it.
    deleteButton->setText(u"Удалить"_s);
    deleteButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A widget on a tool bar is shown and hidden through the action that addWidget() returns, not
    // through the widget itself. That action gets a name so that other code can find it and reveal
    // the button.
    QAction *deleteItem = db->addWidget(deleteButton);
    deleteItem->setObjectName(u"dxBarDBDeleteItem"_s);
    deleteItem->setVisible(false);

    addToolBarBreak();

    // Row 2: the open catalog.
    QToolBar *current = addBar(u"barCurrentDB"_s, u"Текущий каталог"_s, true);
    addBarLabel(current, u"Каталог: "_s);
    auto *addColumn = new QToolButton(current);
    addColumn->setObjectName(u"dxBarAddColumnButton"_s);
    addColumn->setText(u"Добавить колонку"_s);
    // This is the menu that also hangs under "Колонки"; setMenu() does not take ownership, it
    // stays with its first parent.
    addColumn->setMenu(menu(u"dxBarAddColumn"_s));
    addColumn->setPopupMode(QToolButton::InstantPopup);
    current->addWidget(addColumn);
    add(current, u"actionMenuColumnChange"_s);
    add(current, u"actionMenuShowHiddenColumns"_s);
    current->addSeparator();
    add(current, u"actionMenuSelectStyles"_s);
    current->addSeparator();
    add(current, u"actionMenuPrintCatalog"_s);
    add(current, u"actionExportToExcel"_s);

    addToolBarBreak();

    // Row 3: the views and the search.
    QToolBar *views = addBar(u"barViews"_s, u"Виды"_s, true);
    QLabel *viewCaption = addBarLabel(views, u"Виды: "_s);
    viewCaption->setObjectName(u"dxBarViewCaption"_s);
    views->addSeparator();
    auto *viewEdit = new QToolButton(views);
    viewEdit->setObjectName(u"dxBarViewEdit"_s);
    viewEdit->setText(u"Переименовать вид"_s);
    viewEdit->setPopupMode(QToolButton::InstantPopup);
    auto *viewEditMenu = new QMenu(viewEdit);
    viewEditMenu->setObjectName(u"dxBarViewEditMenu"_s);
    m_menus.insert(viewEditMenu->objectName(), viewEditMenu);
    viewEdit->setMenu(viewEditMenu);
    viewEdit->setEnabled(false); // one field per view, made with the view buttons
    views->addWidget(viewEdit);
    views->addSeparator();
    add(views, u"actionViewAdd"_s);
    views->addAction(makeItem(u"dxBarViewDelete"_s, u"Удалить вид"_s, views));
    views->addSeparator();
    add(views, u"actionBackupViews"_s);
    add(views, u"actionRestoreViews"_s);

    // No break comes before this bar, so it shares the row with the views.
    QToolBar *search = addBar(u"barSearch"_s, u"Поиск"_s, true);
    addBarLabel(search, u"Поиск"_s);
    m_dxBarSearch = new QLineEdit(search);
    m_dxBarSearch->setObjectName(u"dxBarSearch"_s);
    m_dxBarSearch->setFixedWidth(200);
    m_dxBarSearch->setEnabled(false); // the word index answers it
    search->addWidget(m_dxBarSearch);
    add(search, u"actionSearchExecute"_s);

    addToolBarBreak();

    // Row 4: the current view.
    QToolBar *view = addBar(u"barCurrentView"_s, u"Текущий вид"_s, true);
    addBarLabel(view, u"Вид:"_s);
    add(view, u"actionMenuColumnForm"_s);
    add(view, u"actionShowOrders"_s);
    add(view, u"actionMenuItemAddToOrder"_s);
    add(view, u"actionShowAsForm"_s);
    add(view, u"actionTableGroups"_s);
    addProxy(view, u"actionTableHeader"_s, u"Заголовки колонок"_s);
    add(view, u"actionTableIndicator"_s);
    addProxy(view, u"actionTableFooter"_s, u"Нижняя часть колонок"_s);
    add(view, u"actionTableBands"_s);
    add(view, u"actionSetupDetails"_s);
    add(view, u"actionAddBand"_s);
    add(view, u"actionDeleteBand"_s);

    // Bars the user shows when wanted.
    addToolBarBreak();
    // These three bars start hidden. Their fields are kept in members so that the values can be
    // filled in whether or not the bar is showing.
    QToolBar *oldData = addBar(u"barOldData"_s, u"Срок действия базы данных"_s, false);
    m_dxBarOldData = addBarField(oldData, u"dxBarOldData"_s, 300);

    QToolBar *order = addBar(u"barCurrentOrder"_s, u"Текущий заказ"_s, false);
    addBarLabel(order, u"Текущий заказ"_s);
    m_dxBarOrder = addBarField(order, u"dxBarOrder"_s, 220);

    QToolBar *mode = addBar(u"barMode"_s, u"Режим использования БД"_s, false);
    addBarLabel(mode, u"Режим:"_s);
    m_dxBarMode = addBarField(mode, u"dxBarMode"_s, 180);
}

// ---------------------------------------------------------------------------------------------
// Client area

void TfrmMain::createClientArea()
{
    auto *client = new QWidget(this);
    client->setObjectName(u"pnlClient"_s);
    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    auto *top = new QHBoxLayout;
    m_imageDB = new QLabel(client);
    m_imageDB->setObjectName(u"imageDB"_s);
    // The size has to be fixed before setCatalogPicture() below, which scales to the label's
    // contents rectangle.
    m_imageDB->setFixedSize(160, 56);
    m_imageDB->setFrameShape(QFrame::StyledPanel);
    m_imageDB->setAlignment(Qt::AlignCenter);
    m_imageDB->setToolTip(u"О программе"_s);
    // A label has no double-click signal, so the click is caught in eventFilter(), which opens the
    // about window.
    m_imageDB->installEventFilter(this);
    top->addWidget(m_imageDB);
    top->addStretch(1);
    layout->addLayout(top);
    setCatalogPicture(QImage());

    m_tabs = new QTabWidget(client);
    m_tabs->setObjectName(u"pcMain"_s);
    layout->addWidget(m_tabs, 1);

    // Tab "Таблица": the dock site with the grid, the catalog tree and the filter.
    m_dockSite = new QMainWindow(nullptr, Qt::Widget);
    // The Qt::Widget flag makes this inner main window an ordinary child widget of the tab page.
    // It is given no central widget, so the docks share its whole area, and it keeps an
    // arrangement of its own, which saveBars() stores apart from that of the outer window.
    m_dockSite->setObjectName(u"dockSite"_s);
    m_dockSite->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks |
                               QMainWindow::AllowTabbedDocks);
    auto *tablePage = new QWidget;
    tablePage->setObjectName(u"tabTable"_s);
    auto *tableLayout = new QVBoxLayout(tablePage);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tableLayout->addWidget(m_dockSite);
    m_tabs->addTab(tablePage, u"Таблица"_s);

    auto makeDock = [this](const QString &name, const QString &title, QWidget *content) {
        auto *dock = new QDockWidget(title, m_dockSite);
        dock->setObjectName(name);
        dock->setWidget(content);
        // The host widget is remembered here because dock->widget() is null while the panel is
        // auto-hidden. setDockContent() and setDockAutoHide() rely on this map.
        m_dockHosts.insert(dock, content);
        dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                          QDockWidget::DockWidgetFloatable);
        return dock;
    };

    m_gridHost = new QFrame;
    m_gridHost->setObjectName(u"cxTable"_s);
    static_cast<QFrame *>(m_gridHost)->setFrameShape(QFrame::StyledPanel);
    m_gridHost->setAutoFillBackground(true);
    m_gridHost->setBackgroundRole(QPalette::Base);
    // The host gets an empty layout now; setDockContent() puts the real content into it later and
    // asserts that a layout is there.
    m_gridHost->setLayout(new QVBoxLayout);
    m_gridHost->layout()->setContentsMargins(0, 0, 0, 0);
    m_dockTable = makeDock(u"dockTable"_s, u"Таблица"_s, m_gridHost);

    auto *treeHost = new QWidget;
    treeHost->setObjectName(u"frmTreeHost"_s);
    treeHost->setLayout(new QVBoxLayout);
    treeHost->layout()->setContentsMargins(0, 0, 0, 0);
    treeHost->setMinimumWidth(220);
    m_dockBases = makeDock(u"dockBases"_s, u"Каталоги"_s, treeHost);

    auto *filterHost = new QWidget;
    filterHost->setObjectName(u"pnlFilter"_s);
    auto *filterLayout = new QVBoxLayout(filterHost);
    filterLayout->setContentsMargins(4, 4, 4, 4);
    filterLayout->addStretch(1);
    auto *apply = new QPushButton(u"Принять"_s, filterHost);
    apply->setObjectName(u"btnFilterApply"_s);
    apply->setEnabled(false); // the filter builder applies its filter through it
    filterLayout->addWidget(apply);
    m_dockFilter = makeDock(u"dockFilter"_s, u"Фильтр"_s, filterHost);

    // The splits place the docks from left to right as catalogs, table, filter. Each split needs
    // its first dock to be in the window already, so the order of these calls counts.
    m_dockSite->addDockWidget(Qt::LeftDockWidgetArea, m_dockBases);
    m_dockSite->splitDockWidget(m_dockBases, m_dockTable, Qt::Horizontal);
    m_dockSite->splitDockWidget(m_dockTable, m_dockFilter, Qt::Horizontal);
    // The widths are wishes in proportion, not pixels to count on: Qt fits them to the room there
    // is.
    m_dockSite->resizeDocks({m_dockBases, m_dockTable}, {260, 900}, Qt::Horizontal);
    m_dockFilter->hide();

    m_sideTabs = new QToolBar(u"Скрытые панели"_s, m_dockSite);
    m_sideTabs->setObjectName(u"barAutoHide"_s);
    m_sideTabs->setMovable(false);
    m_sideTabs->setFloatable(false);
    // Hides the bar's entry in the bars menu, since its visibility follows from the auto-hidden
    // panels and is not the user's to set.
    m_sideTabs->toggleViewAction()->setVisible(false);
    m_dockSite->addToolBar(Qt::LeftToolBarArea, m_sideTabs);
    m_sideTabs->hide();
    // The overlays of slid-out panels lie in no layout, so eventFilter() has to refit them when
    // the dock site changes size.
    m_dockSite->installEventFilter(this);

    // Tab "Описание": the catalog's description.
    auto *descriptionPage = new QWidget;
    descriptionPage->setObjectName(u"tabDescription"_s);
    auto *descriptionLayout = new QVBoxLayout(descriptionPage);
    auto *group = new QGroupBox(u"Описание"_s, descriptionPage);
    group->setObjectName(u"grpDescription"_s);
    auto *groupLayout = new QVBoxLayout(group);
    m_description = new QTextEdit(group);
    m_description->setObjectName(u"eTableDesc"_s);
    groupLayout->addWidget(m_description);
    descriptionLayout->addWidget(group);
    m_tabs->addTab(descriptionPage, u"Описание"_s);

    setCentralWidget(client);
}

// Adds the content to the dock's host widget, which takes ownership through its layout. This works
// for an auto-hidden panel too, because the host stays the same and just moves between dock and
// overlay. Nothing is removed: a second call adds a second widget below the first.
void TfrmMain::setDockContent(QDockWidget *dock, QWidget *content)
{
    QWidget *host = m_dockHosts.value(dock);
    Q_ASSERT(host && host->layout());
    host->layout()->addWidget(content);
}

void TfrmMain::setCatalogPicture(const QImage &image)
{
    // A null image gives a blank white picture of the full size. Any other is scaled to fit with
    // its proportions kept: in a contents area of 150x50 a 300x200 image is limited by its height
    // (50/200) and becomes 75x50.
    QPixmap pixmap(m_imageDB->contentsRect().size());
    if (image.isNull()) {
        pixmap.fill(Qt::white);
    } else {
        pixmap = QPixmap::fromImage(
            image.scaled(m_imageDB->contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    m_imageDB->setPixmap(pixmap);
}

void TfrmMain::setDockAutoHide(QDockWidget *dock, bool autoHide)
{
    // Besides saving work, this guards both branches below: the way back may assume an entry in
    // m_autoHide, the way in may assume there is none.
    if (autoHide == isDockAutoHide(dock))
        return;
    QWidget *content = m_dockHosts.value(dock);
    if (!autoHide) {
        // The entry is taken out of the map first, so the toggled handler and the resize filter no
        // longer see the panel while it is taken apart.
        AutoHidden hidden = m_autoHide.take(dock);
        content->hide();
        // The content has to be back in the dock before the overlay is deleted further down,
        // because the overlay deletes whatever children it still has.
        dock->setWidget(content);
        content->show();
        delete hidden.tab;
        delete hidden.overlay;
        // The bar goes away with its last tab.
        m_sideTabs->setVisible(!m_autoHide.isEmpty());
        dock->show();
        return;
    }
    // The panel's content moves into an overlay over the dock site's edge; the tab slides it out
    // over the other panels without pushing them aside, as an auto-hidden panel does.
    AutoHidden hidden;
    // The title and object names are derived from the dock, so each auto-hidden panel gets its
    // own: dockBases gives dockBasesTab and dockBasesOverlay.
    hidden.tab = new SideTab(dock->windowTitle(), m_sideTabs);
    hidden.tab->setObjectName(dock->objectName() + u"Tab"_s);
    auto *overlay = new QFrame(m_dockSite);
    overlay->setObjectName(dock->objectName() + u"Overlay"_s);
    overlay->setFrameShape(QFrame::StyledPanel);
    overlay->setAutoFillBackground(true);
    hidden.overlay = overlay;
    auto *layout = new QVBoxLayout(overlay);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *title = new QLabel(dock->windowTitle(), hidden.overlay);
    title->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(title);
    dock->hide();
    // The dock lets go of the content without deleting it; the overlay's layout takes it over on
    // the next line.
    dock->setWidget(nullptr);
    layout->addWidget(content, 1);
    // Moving a widget to another parent leaves it hidden, so it is shown explicitly. It becomes
    // visible on screen when its overlay does.
    content->show();
    hidden.overlay->hide();
    m_sideTabs->addWidget(hidden.tab);
    m_autoHide.insert(dock, hidden);
    // The handler looks the overlay up by its dock on every toggle instead of capturing it. Once
    // the panel is docked again the lookup gives an empty entry and the handler returns.
    connect(hidden.tab, &QToolButton::toggled, this, [this, dock](bool out) {
        const AutoHidden h = m_autoHide.value(dock);
        if (!h.overlay)
            return;
        if (out) {
            // The overlay is placed anew before each showing, since the resize filter skips hidden
            // overlays and the dock site may have changed size meanwhile.
            placeOverlay(h.overlay);
            h.overlay->show();
            h.overlay->raise();
        } else {
            h.overlay->hide();
        }
    });
    m_sideTabs->show();
}

// Fits an overlay between the side tabs and the right edge of the dock site, over its full height;
// both are measured in the dock site's coordinates. The width is the overlay's hint but at least
// 260, cut to the room left. With the tabs ending at 29, left is 30: a hint of 300 in a site 1000
// wide gives 300, and in a site 200 wide it gives 170.
void TfrmMain::placeOverlay(QWidget *overlay) const
{
    const int left = m_sideTabs->isVisible() ? m_sideTabs->geometry().right() + 1 : 0;
    const int width = qMin(qMax(260, overlay->sizeHint().width()), qMax(0, m_dockSite->width() - left));
    overlay->setGeometry(left, 0, width, m_dockSite->height());
}

bool TfrmMain::isDockAutoHide(QDockWidget *dock) const
{
    return m_autoHide.contains(dock);
}

// False for a docked panel. isVisible() also takes the parents into account, so a panel whose tab
// is pressed counts as not slid out while the "Описание" page covers the dock site.
bool TfrmMain::isDockSlidOut(QDockWidget *dock) const
{
    const AutoHidden h = m_autoHide.value(dock);
    return h.overlay && h.overlay->isVisible();
}

// Goes through the tab's checked state, so the tab and the overlay cannot disagree; the toggled
// handler does the showing and hiding. Without effect when the panel is not auto-hidden or is
// already in the wanted state.
void TfrmMain::slideOut(QDockWidget *dock, bool out)
{
    const AutoHidden h = m_autoHide.value(dock);
    if (h.tab)
        h.tab->setChecked(out);
}

void TfrmMain::closeSlidOutPanels()
{
    for (const AutoHidden &h : std::as_const(m_autoHide))
        h.tab->setChecked(false);
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    // The resize is not consumed: the call at the end passes it on, and the dock site still
    // handles it itself.
    if (watched == m_dockSite && event->type() == QEvent::Resize) {
        for (const AutoHidden &h : std::as_const(m_autoHide)) {
            if (h.overlay->isVisible())
                placeOverlay(h.overlay);
        }
    }
    if (watched == m_imageDB && event->type() == QEvent::MouseButtonDblClick) {
        action(u"actionAbout"_s)->trigger();
        // The double click ends here and does not reach the label.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void TfrmMain::formCreate()
{
    // 1. The lists of the state start empty (MainWindowState). 2. The current order on its bar.
    action(u"actionOrderShowCurrent"_s)->trigger();
    // 3. The column-header menu was given its entries in createMenus(); the grid shows it.
    // 4. The grid registers as file drop target when it is placed into dockTable.
    // 5. Plug-ins.
    action(u"actionServiceLoadPlugins"_s)->trigger();
    // False also means a file of another version or a state that Qt did not accept, and the window
    // then fills the desktop as on a first start.
    if (!restoreBars()) {
        // First start: the whole desktop, as the bars need the width.
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            setGeometry(screen->availableGeometry());
    }
}

// Makes the given dialog the one that setupModule() returns; null drops it again. The callback
// reads m_hooks when it runs, so a listing hook that is set after the dialog still takes effect.
void TfrmMain::setSetupModule(TfrmSetupModule *dialog)
{
    m_setup = dialog;
    if (m_setup) {
        m_setup->setRelistWorkspace([this] {
            if (m_hooks.listCatalogs)
                m_hooks.listCatalogs();
        });
    }
}

TfrmSetupModule *TfrmMain::setupModule()
{
    // Made on first use rather than at start: nothing of it shows until the user asks.
    if (!m_setup) {
        // The window's own dialog is kept in a separate member. If a dialog set from elsewhere is
        // later replaced by null, the own one is used again and no second one is made.
        if (!m_ownSetup)
            m_ownSetup = new TfrmSetupModule(m_dm, this);
        setSetupModule(m_ownSetup);
    }
    return m_setup;
}

// The title is computed from m_state and does not follow it by itself, so call this after changing
// the state.
void TfrmMain::refreshTitle()
{
    setWindowTitle(mainWindowTitle(m_state));
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // The arrangement is saved on closing, while the bars and docks are still as the user left
    // them; formDestroy() does not save it.
    saveBars();
    formHide();
    event->accept();
}

void TfrmMain::formHide()
{
    // An empty path means that no catalog is open, so there is no description to keep.
    if (m_state.CatalogPath.isEmpty())
        return;
    // The path is joined without a separator in front of "Data", so CatalogPath must end with one:
    // "/cat/" gives "/cat/Data/readme.rtf".
    const QString readme = m_state.CatalogPath + u"Data"_s + QDir::separator() + u"readme.rtf"_s;
    // The description is written over an existing file; a catalog without a readme.rtf does not
    // get one here.
    if (QFileInfo::exists(readme) && m_hooks.saveDescription)
        m_hooks.saveDescription(readme);
}

void TfrmMain::formDestroy()
{
    // 1. A catalog is open while its connection is.
    if (m_dm.easyConn() && !m_state.CatalogPath.isEmpty()) {
        // The view is saved before the save action runs, and both happen while the state still
        // names the catalog.
        if (!m_state.ViewFile.isEmpty() && m_hooks.saveCurrentView)
            m_hooks.saveCurrentView(m_state.ViewFile);
        action(u"actionSaveDB"_s)->trigger();
    }
    // 2.
    m_state.MasterColumnCaptions.clear();
    m_state.DetailColumnCaptions.clear();
    m_state.ComboValueLists.clear();
    m_state.ComboImageLists.clear();
    // The plug-ins are released before the list of their libraries is emptied, so the hook can
    // still go by that list.
    if (m_hooks.releasePlugins)
        m_hooks.releasePlugins();
    m_state.PluginLibraries.clear();
}

QString TfrmMain::barsFile() const
{
    return QDir(m_dm.programFolder()).filePath(u"bars.ini"_s);
}

void TfrmMain::saveBars() const
{
    // Three separate states make up the arrangement: the window's place and size, its tool bars,
    // and the docks of the inner main window, which the outer saveState() does not cover.
    const QByteArray geometry = saveGeometry();
    const QByteArray bars = saveState(kBarsVersion);
    const QByteArray docks = m_dockSite->saveState(kBarsVersion);
    QSettings ini(barsFile(), QSettings::IniFormat);
    ini.beginGroup(u"MainWindow"_s);
    // Writing syncs the file to the disk; an arrangement that did not change is left alone.
    if (ini.value(u"Version"_s).toInt() == kBarsVersion &&
        ini.value(u"Geometry"_s).toByteArray() == geometry && ini.value(u"Bars"_s).toByteArray() == bars &&
        ini.value(u"Docks"_s).toByteArray() == docks)
        return;
    ini.setValue(u"Version"_s, kBarsVersion);
    ini.setValue(u"Geometry"_s, geometry);
    ini.setValue(u"Bars"_s, bars);
    ini.setValue(u"Docks"_s, docks);
    ini.endGroup();
    ini.sync();
}

// Returns true when both the bars and the docks were restored. The result of restoreGeometry() is
// not counted, so the window may have been moved even when this returns false.
bool TfrmMain::restoreBars()
{
    if (!QFileInfo::exists(barsFile()))
        return false;
    QSettings ini(barsFile(), QSettings::IniFormat);
    ini.beginGroup(u"MainWindow"_s);
    // A missing version reads as 0 and is refused like any other that differs, before anything is
    // applied.
    if (ini.value(u"Version"_s).toInt() != kBarsVersion)
        return false;
    restoreGeometry(ini.value(u"Geometry"_s).toByteArray());
    // The two results are taken one after the other on purpose: joined in one && expression, a
    // failure of the bars would leave the docks unrestored.
    const bool bars = restoreState(ini.value(u"Bars"_s).toByteArray(), kBarsVersion);
    const bool docks = m_dockSite->restoreState(ini.value(u"Docks"_s).toByteArray(), kBarsVersion);
    // The side tabs show only while some panel is auto-hidden; the kept arrangement may say otherwise.
    m_sideTabs->setVisible(!m_autoHide.isEmpty());
    return bars && docks;
}

// ---------------------------------------------------------------------------------------------
// Handlers

void TfrmMain::actionServicesInitExecute()
{
    // 1.
    m_state.ProtectedUnlocked = false;
    // 2. The grid holds no catalog yet, so there are no updates to suspend around the listing.
    if (m_hooks.listCatalogs)
        m_hooks.listCatalogs();
    // Lets the window paint itself and show the list before the opening of the last catalog keeps
    // the event loop waiting.
    QCoreApplication::processEvents();
    // 3.
    const QString lastPath = m_dm.readSetting(u"LastDBPath"_s);
    // Without a hook to open catalogs this counts as having none, the same as when the hook
    // reports failure.
    const bool haveCatalog = m_hooks.openLastCatalog && m_hooks.openLastCatalog(lastPath);
    // 4.
    if (!haveCatalog) {
        // With no catalog there is nothing to show in the table, so its dock is hidden before the
        // question appears. On any answer but yes the start goes on with no catalog open.
        m_dockTable->hide();
        const auto answer = messages().show(u"Каталоги не обнаружены. Загрузить новый каталог?"_s,
                                            MessageSink::warningCaption(), MessageSink::Icon::Warning,
                                            MessageSink::Buttons::YesNo);
        if (answer == MessageSink::Answer::Yes)
            action(u"actionMenuLoadDatabase"_s)->trigger();
    }
    // 5.
    setDockAutoHide(m_dockBases, true);
    // 6.
    action(u"actionDBBarCreateSelect"_s)->trigger();
    // 7. The archive loader takes the one argument from here.
    m_state.PendingArchivePath = archiveArgument(m_arguments);
    // An empty path means that no archive was given. Otherwise the path stays in the state as well
    // as going out with the signal, so it can be read from either.
    if (!m_state.PendingArchivePath.isEmpty())
        Q_EMIT archiveLoadRequested(m_state.PendingArchivePath);
}

void TfrmMain::actionMenuExitExecute()
{
    // Leaves through closeEvent(), so exiting from the menu saves the arrangement and the
    // description just as closing the window does.
    close();
}

// The first file found wins: the .chm in the working folder, then Help/index.html beside the
// program, then the same under the working folder. An empty result means no help was found.
QString TfrmMain::helpDocument() const
{
    const QString chm = QDir::current().filePath(u"Vellumix.chm"_s);
    if (QFileInfo::exists(chm))
        return chm;
    const QString manual = u"Help/index.html"_s;
    for (const QString &folder : {QCoreApplication::applicationDirPath(), QDir::currentPath()}) {
        const QString path = QDir(folder).filePath(manual);
        if (QFileInfo::exists(path))
            return path;
    }
    return QString();
}

void TfrmMain::actionMenuHelpFromFileExecute()
{
    const QString document = helpDocument();
    // The working folder is passed along as the folder to open the document in. Without a document
    // the command does nothing.
    if (!document.isEmpty())
        shell::openDocument(document, QDir::currentPath());
}

void TfrmMain::actionAboutExecute()
{
    // The same handler serves the menu entry and the double click on the catalog picture; with no
    // splash window set, both do nothing.
    if (m_splash)
        m_splash->exec();
}

void TfrmMain::actionMenuSetupExecute()
{
    // The dialog is made on the first call and used again after that; exec() returns when the user
    // closes it.
    setupModule()->exec();
}

} // namespace vellumix
