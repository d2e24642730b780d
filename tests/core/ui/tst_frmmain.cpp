// The main window frame: every action with its caption and keys, the menus and bars with their
// items, the client area, the title, the start-up service action, the one-argument start, the
// bars file, help, exit and the window's closing steps.

#include "core/ui/mainactions.h"
#include "core/ui/sidetab.h"
#include "core/ui/tfrmmain.h"
#include "core/ui/tfrmsetupmodule.h"
#include "mainwindowfixture.h"
#include "platform/shell.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <SQLiteCpp/Database.h>

using namespace Qt::StringLiterals;
using namespace vellumix;

namespace {

// "|" for a separator, the text for an entry; widgets on bars by their text or "[objectName]";
// entries hidden at first get " (hidden)".
QStringList describe(const QList<QAction *> &actions, const QWidget *owner)
{
    QStringList out;
    for (QAction *a : actions) {
        QString item;
        // A tool bar makes a widget for a separator too, so separators must be sorted out first.
        // Tested later, a bar's separator would enter the widget branch and come out as a
        // bracketed object name instead of "|".
        if (a->isSeparator()) {
            // Only a tool bar passes this cast. For a menu or the menu bar it gives null, so their
            // entries go straight to the last branch and are described by the action's own text.
            item = u"|"_s;
        } else if (const auto *bar = qobject_cast<const QToolBar *>(owner); bar && bar->widgetForAction(a)) {
            // The widget decides the text here, not the action. Labels and the buttons that
            // QToolBar makes for plain actions show a caption of their own, while a combo box or
            // line edit has none to compare and is known by its object name, as in "[dxBarDB]".
            QWidget *w = bar->widgetForAction(a);
            if (auto *label = qobject_cast<QLabel *>(w))
                item = label->text();
            else if (auto *button = qobject_cast<QToolButton *>(w))
                item = button->text();
            else
                item = u"["_s + w->objectName() + u"]"_s;
        } else {
            item = a->text();
        }
        // The mark is added after the text is chosen, so it applies to every kind of entry. A
        // hidden delete button whose text is "Удалить" becomes "Удалить (hidden)", and a hidden
        // separator would become "| (hidden)".
        if (!a->isVisible())
            item += u" (hidden)"_s;
        out << item;
    }
    return out;
}

// Describes one level only: a submenu appears as its title, taken from the action that opens it,
// and its own entries need a separate call.
QStringList describeMenu(const QMenu *menu)
{
    return describe(menu->actions(), menu);
}

} // namespace

// Drives a real main window from outside. A test sets up state, hooks or files, triggers an action
// or key, then reads signal spies, the recorded messages and the window's widgets. Every test
// function and every data row starts with a new program folder and a new window, so nothing
// carries over from one to the next. A function ending in "_data" supplies the rows for the
// function of the same name without that ending.
class TestFrmMain final : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::ProgramFolderFixture> m_folder;
    // Declared after the folder because members are destroyed in reverse order: the window was
    // built on the folder's data module and has to go first.
    std::unique_ptr<TfrmMain> m_main;

    // Must not be called once a test has reset m_main, as the two tests about destroying the
    // window do; from then on only the folder fixture is left to ask.
    TfrmMain &frm() { return *m_main; }
    // Gives null for an unknown name, and most callers use the result at once. A misspelt name
    // therefore crashes the test program instead of failing one check.
    QAction *act(const QString &name) { return m_main->action(name); }

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row. If the check on
    // the folder fails, the test function is not run, so no test meets a window that was never
    // built.
    void init()
    {
        m_folder = std::make_unique<test::ProgramFolderFixture>();
        QVERIFY(m_folder->isValid());
        m_main = std::make_unique<TfrmMain>(m_folder->dm());
    }

    void cleanup()
    {
        // The help test installs an opener that refers to its own local list. It is removed first,
        // and even when the test stopped early, because that list is gone by now and a later call
        // would write into dead memory.
        shell::setOpenerForTests({});
        // The window goes before the folder whose data module it uses. In tests that already
        // destroyed the window this reset does nothing.
        m_main.reset();
        m_folder.reset();
    }

    // Checks the window against the action table row by row: same count, no name twice, and each
    // row found as an action with the row's properties. Together these rule out both a missing
    // action and an extra one.
    void everyActionOfTheTable()
    {
        const auto table = mainActionTable();
        QCOMPARE(frm().tableActions().size(), qsizetype(table.size()));
        QSet<QString> names;
        for (const MainActionDef &def : table) {
            const QString name = QString::fromUtf16(def.name);
            // Uniqueness is checked before anything else about the row. With a doubled name both
            // rows would find the same action, and the comparison of counts alone would not show
            // it.
            QVERIFY2(!names.contains(name), qPrintable(name));
            names.insert(name);
            QAction *a = act(name);
            QVERIFY2(a, qPrintable(name));
            QCOMPARE(a->objectName(), name);
            // Finds the action a second time through Qt's object tree, so the lookup by name and
            // the tree have to agree on the same object.
            QCOMPARE(frm().findChild<QAction *>(name), a);
            QCOMPARE(a->text(), QString::fromUtf16(def.caption));
            // Qt gives an action without a tooltip its caption as one, so a row with a caption but
            // an empty hint would fail here. The two conditionals only turn an empty string into a
            // null one on both sides.
            QCOMPARE(a->toolTip().isEmpty() ? QString() : a->toolTip(),
                     QString::fromUtf16(def.hint).isEmpty() ? QString() : QString::fromUtf16(def.hint));
            // The portable form reads the same on each platform and in each language, for example
            // "Ctrl+S", so it can be compared with the table's text. Only the primary key is seen
            // here; secondary keys are covered by the key tests below.
            QCOMPARE(a->shortcut().toString(QKeySequence::PortableText), QString::fromUtf16(def.shortcut));
            QCOMPARE(a->property("category").toString(), QString::fromUtf16(def.category));
            QCOMPARE(a->isEnabled(), def.enabled);
            QCOMPARE(a->isCheckable(), def.checkable);
            // Shortcuts work while the action sits on no menu or bar.
            QVERIFY(frm().actions().contains(a));
        }
        // An unknown name has to give null, not a newly made action; the check for each row above
        // relies on this to notice a missing one.
        QCOMPARE(act(u"actionNoSuchThing"_s), nullptr);
    }

    // The test before this one compares the window with its own table, so a row dropped from the
    // table would pass there. This fixed list catches it. Names are compared letter by letter, so
    // renaming an action means changing it here too.
    void theProgramsActionList()
    {
        // Every action of the main window, as the subsystems name them.
        const QStringList expected = {u"actionServicesInit"_s,
                                      u"actionMenuExit"_s,
                                      u"actionMenuHelpFromFile"_s,
                                      u"actionAbout"_s,
                                      u"actionMenuHelpFromInternet"_s,
                                      u"actionMenuHelpDayHelp"_s,
                                      u"actionMenuAdditionalColumns"_s,
                                      u"actionMenuSetup"_s,
                                      u"actionDBBarCreateSelect"_s,
                                      u"actionSaveDB"_s,
                                      u"actionDBDisconnect"_s,
                                      u"actionServicesMakeDatabaseDisabled"_s,
                                      u"actionServicesMakeDatabaseEnabled"_s,
                                      u"actionDBShowDescription"_s,
                                      u"actionMenuSetupDatabase"_s,
                                      u"actionMenuShowHiddenColumns"_s,
                                      u"actionMenuStoreDatabase"_s,
                                      u"actionMenuLoadDatabase"_s,
                                      u"actionMenuTemplates"_s,
                                      u"actionDBDelete"_s,
                                      u"actionDBCompact"_s,
                                      u"actionAddColumn"_s,
                                      u"actionMenuColumnChange"_s,
                                      u"actionMenuColumnForm"_s,
                                      u"actionServiceUpdateColumnCaprions"_s,
                                      u"actionServiceLookupClear"_s,
                                      u"actionServiceLookupEnabled"_s,
                                      u"actionServiceLookupBtnRender"_s,
                                      u"actionAddDetailRow"_s,
                                      u"actionDuplicateLine"_s,
                                      u"actionDuplicateDetailLine"_s,
                                      u"actionMenuItemAdd"_s,
                                      u"actionMenuItemDuplicate"_s,
                                      u"actionMenuItemDelete"_s,
                                      u"actionMenuItemRefresh"_s,
                                      u"actionUpdateRecord"_s,
                                      u"actionAddImage"_s,
                                      u"actionViewImage"_s,
                                      u"actionShowOriginal"_s,
                                      u"actionViewInPhotoshop"_s,
                                      u"actionMenuUpdateFromPhotoshop"_s,
                                      u"actionOpenImageForEdit"_s,
                                      u"actionOpenImageForUpdate"_s,
                                      u"actionShowAsForm"_s,
                                      u"actionSelectView"_s,
                                      u"actionViewAdd"_s,
                                      u"actionBackupViews"_s,
                                      u"actionRestoreViews"_s,
                                      u"actionAddBand"_s,
                                      u"actionDeleteBand"_s,
                                      u"actionTableGroups"_s,
                                      u"actionTableHeader"_s,
                                      u"actionTableFooter"_s,
                                      u"actionTableIndicator"_s,
                                      u"actionTableBands"_s,
                                      u"actionSetupDetails"_s,
                                      u"actionMenuSelectStyles"_s,
                                      u"actionSaveTableStyle"_s,
                                      u"actionLoadStyle"_s,
                                      u"actionSetTableStyle"_s,
                                      u"actionStyleUseNative"_s,
                                      u"actionSearchMakeWords"_s,
                                      u"actionSearchMakeFieldList"_s,
                                      u"actionSearchExecute"_s,
                                      u"actionMenuFilterForm"_s,
                                      u"actionLoadFilter"_s,
                                      u"actionSaveFilter"_s,
                                      u"actionMakeFilter"_s,
                                      u"actionConnectFilter"_s,
                                      u"actionDisconnectFilter"_s,
                                      u"actionShowOrders"_s,
                                      u"actionOrderShowCurrent"_s,
                                      u"actionAddToOrder"_s,
                                      u"actionMenuItemAddToOrder"_s,
                                      u"actionMenuWizardAdd"_s,
                                      u"actionWizardSetup"_s,
                                      u"actionMenuWizardToOrderSetup"_s,
                                      u"actionServiceLoadPlugins"_s,
                                      u"actionMenuInport1C"_s,
                                      u"actionExportToExcel"_s,
                                      u"actionMenuExportToXML"_s,
                                      u"actionMenuPrintCatalog"_s};
        QStringList actual;
        for (QAction *a : frm().tableActions())
            actual << a->objectName();
        // Both lists are sorted, so the order of the table does not matter, while a missing, extra
        // or doubled name still makes them differ.
        QStringList sortedExpected = expected;
        sortedExpected.sort();
        actual.sort();
        QCOMPARE(actual, sortedExpected);
    }

    // Reads the window as it is right after construction, before the start-up action has run and
    // with no catalog open. An action that becomes enabled from the start, or stops being so, has
    // to be changed in this list as well.
    void onlyWorkingActionsAreEnabled()
    {
        // The frame's own actions, and those of the catalog session (opening, saving, the search).
        QStringList enabled;
        for (QAction *a : frm().tableActions()) {
            if (a->isEnabled())
                enabled << a->objectName();
        }
        enabled.sort();
        QStringList expected{u"actionServicesInit"_s,
                             u"actionMenuExit"_s,
                             u"actionMenuHelpFromFile"_s,
                             u"actionAbout"_s,
                             u"actionMenuHelpFromInternet"_s,
                             u"actionMenuHelpDayHelp"_s,
                             u"actionMenuAdditionalColumns"_s,
                             u"actionMenuSetup"_s,
                             u"actionDBBarCreateSelect"_s,
                             u"actionSaveDB"_s,
                             u"actionDBDisconnect"_s,
                             u"actionServicesMakeDatabaseDisabled"_s,
                             u"actionServicesMakeDatabaseEnabled"_s,
                             u"actionDBShowDescription"_s,
                             u"actionServiceUpdateColumnCaprions"_s,
                             u"actionSearchMakeWords"_s,
                             u"actionSearchMakeFieldList"_s,
                             u"actionSearchExecute"_s,
                             u"actionMakeFilter"_s,
                             u"actionConnectFilter"_s,
                             u"actionDisconnectFilter"_s};
        expected.sort();
        QCOMPARE(enabled, expected);
    }

    // Each row pairs a key in Qt's portable spelling with the one action that must own it. Primary
    // and secondary keys are listed alike, since the test searches the full key list of each
    // action.
    void keys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("action");
        QTest::newRow("F1") << u"F1"_s << u"actionMenuHelpFromFile"_s;
        QTest::newRow("F2") << u"F2"_s << u"actionDBShowDescription"_s;
        QTest::newRow("Ctrl+Alt+D") << u"Ctrl+Alt+D"_s << u"actionDBDelete"_s;
        QTest::newRow("Ctrl+S") << u"Ctrl+S"_s << u"actionUpdateRecord"_s;
        QTest::newRow("Ctrl+Alt+S") << u"Ctrl+Alt+S"_s << u"actionSaveDB"_s;
        QTest::newRow("Ctrl+O") << u"Ctrl+O"_s << u"actionShowOrders"_s;
        QTest::newRow("Ctrl+W") << u"Ctrl+W"_s << u"actionMenuItemAddToOrder"_s;
        QTest::newRow("Ctrl+Q") << u"Ctrl+Q"_s << u"actionSetupDetails"_s;
        QTest::newRow("Ctrl+Alt+F") << u"Ctrl+Alt+F"_s << u"actionShowAsForm"_s;
        // This key is a secondary one: the action's primary shortcut is empty, so only a search
        // through all its shortcuts finds it.
        QTest::newRow("Ctrl+`") << u"Ctrl+`"_s << u"actionRestoreViews"_s;
        QTest::newRow("F8") << u"F8"_s << u"actionMenuFilterForm"_s;
        QTest::newRow("F3") << u"F3"_s << u"actionWizardSetup"_s;
        QTest::newRow("Ctrl+P") << u"Ctrl+P"_s << u"actionMenuPrintCatalog"_s;
        QTest::newRow("Ctrl+Alt+E") << u"Ctrl+Alt+E"_s << u"actionExportToExcel"_s;
    }

    void keys()
    {
        QFETCH(QString, key);
        QFETCH(QString, action);
        const QKeySequence seq(key, QKeySequence::PortableText);
        QStringList owners;
        // Searches all actions below the window, not just those of the table, so a menu or bar
        // entry that carried a copy of the key would show up as a second owner.
        for (QAction *a : frm().findChildren<QAction *>()) {
            if (a->shortcuts().contains(seq))
                owners << a->objectName();
        }
        // One owner each: two would make the key ambiguous and neither would run.
        QCOMPARE(owners, QStringList{action});
    }

    // Widens the previous test from the listed keys to each key in the window, so a new shortcut
    // is checked for clashes even before it gets a row there.
    void noKeyIsShared()
    {
        QHash<QKeySequence, QString> seen;
        for (QAction *a : frm().findChildren<QAction *>()) {
            for (const QKeySequence &k : a->shortcuts()) {
                // An empty sequence is a placeholder, not a key. Qt reports the first entry of the
                // list as the primary shortcut, so an action with only a secondary key keeps an
                // empty one in front; counting those would report a clash that is none.
                if (k.isEmpty())
                    continue;
                // On failure the message gives the key, then the action met second, then the one
                // that already held it.
                QVERIFY2(!seen.contains(k),
                         qPrintable(k.toString() + u" "_s + a->objectName() + u" "_s + seen.value(k)));
                seen.insert(k, a->objectName());
            }
        }
        // The secondary key of "restore views" is not shown in menus.
        QCOMPARE(act(u"actionRestoreViews"_s)->shortcut(), QKeySequence());
    }

    void ctrlSReachesTheRecordPost()
    {
        // The record action starts disabled, and a disabled action ignores its key. Both are
        // enabled so that either could run; if the two keys were mixed up, the wrong spy would
        // count.
        act(u"actionUpdateRecord"_s)->setEnabled(true);
        act(u"actionSaveDB"_s)->setEnabled(true);
        QSignalSpy post(act(u"actionUpdateRecord"_s), &QAction::triggered);
        QSignalSpy save(act(u"actionSaveDB"_s), &QAction::triggered);
        frm().show();
        // Shortcuts are matched only in the active window, so a key sent earlier could be lost and
        // the counts would stay at zero.
        QVERIFY(QTest::qWaitForWindowActive(&frm()));
        QTest::keyClick(&frm(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(post.count(), 1);
        QCOMPARE(save.count(), 0);
        // The spies keep adding up, so after the second key the record count must still be 1 from
        // the first key, and the save count goes from 0 to 1.
        QTest::keyClick(&frm(), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(post.count(), 1);
        QCOMPARE(save.count(), 1);
    }

    void disabledActionsIgnoreTheirKeys()
    {
        // Makes sure the starting state is the one meant. The key rows prove that Ctrl+Alt+D
        // belongs to this action, so a count of zero below comes from its being disabled and not
        // from a missing key.
        QVERIFY(!act(u"actionDBDelete"_s)->isEnabled());
        QSignalSpy remove(act(u"actionDBDelete"_s), &QAction::triggered);
        frm().show();
        QVERIFY(QTest::qWaitForWindowActive(&frm()));
        QTest::keyClick(&frm(), Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(remove.count(), 0);
    }

    void menuBar()
    {
        QMenuBar *bar = frm().menuBar();
        QCOMPARE(bar->windowTitle(), u"Главное меню"_s);
        // The top-level menus are compared in order and letter by letter, so a change of spelling
        // in the window has to be made here as well.
        QCOMPARE(describe(bar->actions(), bar),
                 (QStringList{u"Программа"_s, u"Каталог"_s, u"Окно"_s, u"Колонки"_s, u"Виды"_s, u"Запись"_s,
                              u"Помошь"_s}));
    }

    // Each row gives the name under which the window hands out a menu, its title, and its entries
    // from top to bottom. Submenus appear by title only and have rows of their own, such as
    // "Отправить" and "Принять" from the catalog menu.
    void menus_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("Программа") << u"menuProgram"_s << u"Программа"_s
                                   << QStringList{u"Настроить"_s, u"Помошь"_s, u"|"_s, u"Выход"_s};
        // One list serves two menus, the one on the menu bar and the one inside the program menu,
        // so an entry added to only one of them fails the other row.
        const QStringList help = {u"Из файла"_s, u"О программе"_s, u"|"_s, u"Из интернета"_s,
                                  u"Подсказка дня"_s};
        QTest::newRow("Помошь") << u"menuHelp"_s << u"Помошь"_s << help;
        QTest::newRow("Программа/Помошь") << u"menuProgramHelp"_s << u"Помошь"_s << help;
        QTest::newRow("Каталог") << u"menuCatalog"_s << u"Каталог"_s
                                 << QStringList{u"Сохранить каталог"_s,
                                                u"Создать из шаблона"_s,
                                                u"Настройка каталога"_s,
                                                u"Распечатать каталог"_s,
                                                u"|"_s,
                                                u"Отправить"_s,
                                                u"Принять"_s,
                                                u"|"_s,
                                                u"Заказы"_s,
                                                u"Сжать каталог"_s,
                                                u"Обновить"_s};
        QTest::newRow("Отправить") << u"menuSend"_s << u"Отправить"_s
                                   << QStringList{u"Отправить в Vellumix"_s, u"Отправить в Excel"_s,
                                                  u"Отправить в XML"_s};
        QTest::newRow("Принять") << u"menuReceive"_s << u"Принять"_s << QStringList{u"Принять из Vellumix"_s};
        QTest::newRow("Окно") << u"menuWindow"_s << u"Окно"_s
                              << QStringList{u"Описание каталога"_s, u"Карточки"_s};
        QTest::newRow("Колонки") << u"menuColumns"_s << u"Колонки"_s << QStringList{u"Добавить колонку"_s,
                                                                                    u"Изменить колонки"_s,
                                                                                    u"Показать\\Скрыть"_s,
                                                                                    u"Защищенные колонки"_s,
                                                                                    u"|"_s,
                                                                                    u"Доп. колонки"_s};
        QTest::newRow("Добавить колонку")
            << u"dxBarAddColumn"_s << u"Добавить колонку"_s
            << QStringList{u"Строка"_s, u"Число"_s,    u"Денежный формат"_s, u"Галочка"_s,
                           u"Дата"_s,   u"Картинка"_s, u"Список"_s};
        // This menu starts with a separator on a new window. The key in the restore entry is part
        // of its caption; since the action has no primary shortcut, Qt adds no key text of its
        // own.
        QTest::newRow("Виды") << u"dxBarViews"_s << u"Виды"_s
                              << QStringList{u"|"_s,
                                             u"Настройка"_s,
                                             u"Восстановить зафиксированные виды (Ctrl+`)"_s,
                                             u"Зафиксировать виды"_s,
                                             u"|"_s,
                                             u"ОС Стиль"_s,
                                             u"|"_s,
                                             u"Защищенные колонки"_s};
        QTest::newRow("Виды/Настройка")
            << u"menuViewsSetup"_s << u"Настройка"_s
            << QStringList{u"Группировки"_s,          u"Индикатор строки"_s,    u"Заголовки колонок"_s,
                           u"Нижняя часть колонок"_s, u"Объединения колонок"_s, u"|"_s,
                           u"Вид деталей"_s};
        QTest::newRow("Запись") << u"menuRecord"_s << u"Запись"_s
                                << QStringList{u"Добавить запись"_s,
                                               u"Дублировать запись"_s,
                                               u"Удалить"_s,
                                               u"|"_s,
                                               u"Расширенный фильтр"_s,
                                               u"|"_s,
                                               u"Добавить в заказ"_s,
                                               u"|"_s,
                                               u"Подстановка"_s};
        // This menu has no title, which the empty string stands for.
        QTest::newRow("column headers")
            << u"cxTableHeaderMenu"_s << QString()
            << QStringList{u"|"_s, u"Выбрать вид"_s, u"Добавить планку"_s, u"Удалить планку"_s};
    }

    void menus()
    {
        QFETCH(QString, menu);
        QFETCH(QString, title);
        QFETCH(QStringList, items);
        QMenu *m = frm().menu(menu);
        // A name the window does not know would give null here, and the check ends the row before
        // the pointer is used.
        QVERIFY(m);
        QCOMPARE(m->title(), title);
        QCOMPARE(describeMenu(m), items);
    }

    // Entries are actions of their own, linked to the table's actions, which is what lets one
    // command carry different captions. The link is tested both ways: enabled and checked state
    // flow from the action to the entry, and triggering flows from the entry to the action.
    void menuEntriesFollowTheirActions()
    {
        // "Настроить" is the settings action under another caption; it runs it and follows its state.
        QMenu *program = frm().menu(u"menuProgram"_s);
        QAction *item = program->actions().first();
        QVERIFY(item != act(u"actionMenuSetup"_s));
        QAction *setupDb = act(u"actionMenuSetupDatabase"_s);
        // Index 2 counts from zero over all entries, separators included: save, create from
        // template, then the catalog settings. Inserting an entry above it in the menu moves the
        // index.
        QAction *setupDbItem = frm().menu(u"menuCatalog"_s)->actions().at(2);
        QVERIFY(!setupDbItem->isEnabled());
        // Only the table's action is changed; the entry has to follow by itself.
        setupDb->setEnabled(true);
        QVERIFY(setupDbItem->isEnabled());
        QSignalSpy spy(setupDb, &QAction::triggered);
        setupDbItem->trigger();
        QCOMPARE(spy.count(), 1);
        // A checked toggle shows its mark under its bar caption too.
        QAction *header = act(u"actionTableHeader"_s);
        header->setEnabled(true);
        // Index 2 again: groups, row indicator, then column headers. The text is compared on the
        // next line, so a reordered menu fails there and not in a puzzling way further down.
        QAction *headerItem = frm().menu(u"menuViewsSetup"_s)->actions().at(2);
        QCOMPARE(headerItem->text(), u"Заголовки колонок"_s);
        // One trigger on the unchecked entry makes a full round: the entry runs the action, the
        // action becomes checked, and the entry takes over the mark. Unchecking the action from
        // code afterwards has to clear the mark too.
        headerItem->trigger();
        QVERIFY(header->isChecked());
        QVERIFY(headerItem->isChecked());
        header->setChecked(false);
        QVERIFY(!headerItem->isChecked());
    }

    // The "shown" column is the state on a first start with no bars file: five bars are visible
    // and the last three rows are hidden. Labels count as items, so most lists begin with the
    // bar's caption.
    void bars_data()
    {
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("Каталоги") << u"barDB"_s << u"Каталоги"_s << true
                                  << QStringList{u"Каталоги :"_s,
                                                 u"[dxBarDB]"_s,
                                                 u"|"_s,
                                                 u"Создать из шаблона"_s,
                                                 u"|"_s,
                                                 u"Переименовать"_s,
                                                 u"Настройка каталога"_s,
                                                 u"Сохранить каталог"_s,
                                                 u"|"_s,
                                                 u"Отправить в Vellumix"_s,
                                                 u"Принять из Vellumix"_s,
                                                 u"|"_s,
                                                 u"Удалить (hidden)"_s};
        QTest::newRow("Поиск") << u"barSearch"_s << u"Поиск"_s << true
                               << QStringList{u"Поиск"_s, u"[dxBarSearch]"_s, u"Найти"_s};
        QTest::newRow("Текущий каталог") << u"barCurrentDB"_s << u"Текущий каталог"_s << true
                                         << QStringList{u"Каталог: "_s,
                                                        u"Добавить колонку"_s,
                                                        u"Изменить колонки"_s,
                                                        u"Защищенные колонки"_s,
                                                        u"|"_s,
                                                        u"Выбрать стиль"_s,
                                                        u"|"_s,
                                                        u"Распечатать каталог"_s,
                                                        u"Отправить в Excel"_s};
        QTest::newRow("Виды") << u"barViews"_s << u"Виды"_s << true
                              << QStringList{u"Виды: "_s,
                                             u"|"_s,
                                             u"Переименовать вид"_s,
                                             u"|"_s,
                                             u"Добавить вид"_s,
                                             u"Удалить вид"_s,
                                             u"|"_s,
                                             u"Зафиксировать виды"_s,
                                             u"Восстановить зафиксированные виды (Ctrl+`)"_s};
        QTest::newRow("Текущий вид") << u"barCurrentView"_s << u"Текущий вид"_s << true
                                     << QStringList{u"Вид:"_s,
                                                    u"Показать\\Скрыть"_s,
                                                    u"Заказы"_s,
                                                    u"Добавить в заказ"_s,
                                                    u"Карточки"_s,
                                                    u"Группировки"_s,
                                                    u"Заголовки колонок"_s,
                                                    u"Индикатор строки"_s,
                                                    u"Нижняя часть колонок"_s,
                                                    u"Объединения колонок"_s,
                                                    u"Вид деталей"_s,
                                                    u"Добавить планку"_s,
                                                    u"Удалить планку"_s};
        QTest::newRow("Срок действия базы данных")
            << u"barOldData"_s << u"Срок действия базы данных"_s << false << QStringList{u"[dxBarOldData]"_s};
        QTest::newRow("Текущий заказ") << u"barCurrentOrder"_s << u"Текущий заказ"_s << false
                                       << QStringList{u"Текущий заказ"_s, u"[dxBarOrder]"_s};
        QTest::newRow("Режим использования БД") << u"barMode"_s << u"Режим использования БД"_s << false
                                                << QStringList{u"Режим:"_s, u"[dxBarMode]"_s};
    }

    void bars()
    {
        QFETCH(QString, bar);
        QFETCH(QString, title);
        QFETCH(bool, shown);
        QFETCH(QStringList, items);
        QToolBar *b = frm().bar(bar);
        QVERIFY(b);
        QCOMPARE(b->windowTitle(), title);
        // The window is never shown in this test, so isVisible would be false for every bar.
        // isHidden tells whether the bar itself was hidden, which is what the column means.
        QCOMPARE(!b->isHidden(), shown);
        QCOMPARE(describe(b->actions(), b), items);
    }

    void barFields()
    {
        // Eight is the number of rows in the bars test. The bar with the side tabs, which a later
        // test finds by a search through all levels, is not among those rows.
        QCOMPARE(frm().findChildren<QToolBar *>(Qt::FindDirectChildrenOnly).size(), 8);
        QComboBox *db = frm().dxBarDB();
        QCOMPARE(db->objectName(), u"dxBarDB"_s);
        // The widths are read while the window has not been shown, so they have to be set on the
        // fields themselves and cannot depend on the window's layout on screen.
        QCOMPARE(db->width(), 180);
        QCOMPARE(db->maxVisibleItems(), 30);
        QCOMPARE(db->toolTip(), u"Каталог"_s);
        QCOMPARE(frm().dxBarSearch()->width(), 200);
        for (QLineEdit *field : {frm().dxBarOldData(), frm().dxBarMode(), frm().dxBarOrder()})
            QVERIFY(field->isReadOnly());
        // The catalogs bar is the bold one among the bars.
        QVERIFY(frm().bar(u"barDB"_s)->toggleViewAction()->font().bold());
        QVERIFY(!frm().bar(u"barViews"_s)->toggleViewAction()->font().bold());
    }

    void clientArea()
    {
        QTabWidget *tabs = frm().tabs();
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->tabText(0), u"Таблица"_s);
        QCOMPARE(tabs->tabText(1), u"Описание"_s);
        QVERIFY(tabs->widget(1)->isAncestorOf(frm().descriptionEditor()));
        QCOMPARE(frm().descriptionEditor()->objectName(), u"eTableDesc"_s);

        const QList<std::pair<QDockWidget *, QString>> docks = {{frm().dockTable(), u"Таблица"_s},
                                                                {frm().dockBases(), u"Каталоги"_s},
                                                                {frm().dockFilter(), u"Фильтр"_s}};
        // The three panels belong to the first tab, not to the window around the tabs, so they
        // disappear together when the user turns to the description.
        for (const auto &[dock, title] : docks) {
            QCOMPARE(dock->windowTitle(), title);
            QVERIFY(tabs->widget(0)->isAncestorOf(dock));
        }
        QCOMPARE(frm().dockTable()->objectName(), u"dockTable"_s);
        QCOMPARE(frm().dockBases()->objectName(), u"dockBases"_s);
        QCOMPARE(frm().dockFilter()->objectName(), u"dockFilter"_s);
        // On a new window the filter panel is closed and the table panel open. As with the bars,
        // isHidden is asked because nothing is on screen yet.
        QVERIFY(frm().dockFilter()->isHidden());
        QVERIFY(!frm().dockTable()->isHidden());
        QCOMPARE(frm().gridHost()->objectName(), u"cxTable"_s);
        QVERIFY(frm().dockTable()->isAncestorOf(frm().gridHost()));

        QLabel *image = frm().imageDB();
        QCOMPARE(image->objectName(), u"imageDB"_s);
        const QImage picture = image->pixmap().toImage();
        // A null image has no size and no pixels, so this must hold before the centre is read.
        // With a picture of 100 by 60, for example, the pixel compared would be at 50, 30.
        QVERIFY(!picture.isNull());
        QCOMPARE(picture.pixelColor(picture.width() / 2, picture.height() / 2), QColor(Qt::white));
    }

    void dockContentGoesIntoThePanel()
    {
        // Made without a parent. The call below has to place it under the grid host, and from then
        // on Qt's parent and child rule deletes it together with the window.
        auto *grid = new QWidget;
        grid->setObjectName(u"cxTableView"_s);
        frm().setDockContent(frm().dockTable(), grid);
        QVERIFY(frm().gridHost()->isAncestorOf(grid));
    }

    void catalogPictureDoubleClickIsTheAboutBox()
    {
        QSignalSpy about(act(u"actionAbout"_s), &QAction::triggered);
        frm().show();
        QTest::mouseDClick(frm().imageDB(), Qt::LeftButton);
        QCOMPARE(about.count(), 1);
    }

    void title()
    {
        // With no catalog the title is the bare program name. Changing the state fields does not
        // alter it by itself, which is why refreshTitle is called after each change below.
        QCOMPARE(frm().windowTitle(), u"Quorbeline Vellumix"_s);
        frm().state().CatalogPath = m_folder->filePath(u"WorkSpace/a/"_s);
        frm().state().CatalogName = u"Образцы"_s;
        frm().refreshTitle();
        // The trailing space belongs to the title when a catalog is open without a view. With a
        // view, four spaces stand between the program name and "Вид:". Trimming either text would
        // fail the comparison.
        QCOMPARE(frm().windowTitle(), u"[Образцы] - Quorbeline Vellumix "_s);
        frm().state().ViewFile = m_folder->filePath(u"WorkSpace/a/Layouts/frm1.ini"_s);
        frm().state().ViewName = u"Основной"_s;
        frm().refreshTitle();
        QCOMPARE(frm().windowTitle(), u"[Образцы] - Quorbeline Vellumix    Вид: Основной"_s);
    }

    // Both rows expect the same question and the same panels afterwards; the answer only decides
    // whether the loader runs.
    void noCatalogQuestion_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes loads a catalog") << true;
        QTest::newRow("no runs without one") << false;
    }

    void noCatalogQuestion()
    {
        QFETCH(bool, yes);
        // The archive loader's action is enabled here to see that "Да" runs it.
        QAction *load = act(u"actionMenuLoadDatabase"_s);
        // The loader starts disabled, and a disabled action emits nothing when triggered, so
        // without this line the "yes" row would count zero.
        load->setEnabled(true);
        QSignalSpy loads(load, &QAction::triggered);
        // The answer has to be set before the start-up action runs, because the question is asked
        // and answered inside that one trigger.
        m_folder->messages().setNextAnswer(yes ? MessageSink::Answer::Yes : MessageSink::Answer::No);
        // Set to true on purpose, so that the last check proves the start-up action clears it and
        // does not merely find it false.
        frm().state().ProtectedUnlocked = true;
        // With the folder there, the scan finds an empty workspace and reports no error, so
        // exactly one message is expected. Without it there would be two, as a later test shows.
        QVERIFY(QDir().mkpath(m_folder->filePath(u"WorkSpace"_s))); // an empty workspace

        act(u"actionServicesInit"_s)->trigger();

        QCOMPARE(m_folder->messages().shown().size(), 1);
        const auto &box = m_folder->messages().shown().first();
        QCOMPARE(box.text, u"Каталоги не обнаружены. Загрузить новый каталог?"_s);
        QCOMPARE(box.caption, u"ВНИМАНИЕ"_s);
        QCOMPARE(box.icon, MessageSink::Icon::Warning);
        QCOMPARE(box.buttons, MessageSink::Buttons::YesNo);
        QCOMPARE(loads.count(), yes ? 1 : 0);
        // These checks hold for both answers: with no catalog open the table panel is hidden and
        // the catalogs panel goes into auto-hide.
        QVERIFY(frm().dockTable()->isHidden());
        QVERIFY(frm().isDockAutoHide(frm().dockBases()));
        QVERIFY(!frm().state().ProtectedUnlocked);
    }

    // The counterpart of the "yes" row above, with the loader left in its starting state. The
    // question is still asked, but agreeing to it must not get past the disabled action.
    void disabledLoaderMakesYesDoNothing()
    {
        QVERIFY(QDir().mkpath(m_folder->filePath(u"WorkSpace"_s)));
        QSignalSpy loads(act(u"actionMenuLoadDatabase"_s), &QAction::triggered);
        m_folder->messages().setNextAnswer(MessageSink::Answer::Yes);
        act(u"actionServicesInit"_s)->trigger();
        QCOMPARE(m_folder->messages().shown().size(), 1);
        QCOMPARE(loads.count(), 0);
    }

    void missingWorkspaceReportedBeforeTheQuestion()
    {
        // First start in an empty folder: the scan reports the workspace, then the question follows.
        act(u"actionServicesInit"_s)->trigger();
        const auto &shown = m_folder->messages().shown();
        // The size is compared before the list is indexed. A mismatch ends the test here, so the
        // reads of entries 0 and 1 below cannot go past the end.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].text, u"Каталог базы данных указан неверно"_s);
        QCOMPARE(shown[0].caption, u"ВНИМАНИЕ"_s);
        QCOMPARE(shown[0].icon, MessageSink::Icon::Error);
        QCOMPARE(shown[1].text, u"Каталоги не обнаружены. Загрузить новый каталог?"_s);
    }

    void lastCatalogOpenedWithoutQuestion()
    {
        // The setting has to be written before the start-up action, which reads it to decide
        // between opening a catalog and asking. The path need not exist on disk, since the hook
        // below only records it.
        m_folder->dm().writeSetting(u"LastDBPath"_s, u"/w/Ткани/"_s);
        QStringList calls;
        // Both hooks write into one list, so the comparison covers their order as well: the
        // catalogs are listed first, then the last one is opened with the stored path unchanged,
        // closing slash included.
        frm().hooks().listCatalogs = [&] { calls << u"list"_s; };
        frm().hooks().openLastCatalog = [&](const QString &path) {
            calls << u"open "_s + path;
            // Returning true reports the catalog as opened. That is why no question follows, the
            // table panel stays and the choice in the bar is triggered once.
            return true;
        };
        QSignalSpy barSelect(act(u"actionDBBarCreateSelect"_s), &QAction::triggered);
        act(u"actionDBBarCreateSelect"_s)->setEnabled(true);

        act(u"actionServicesInit"_s)->trigger();

        QCOMPARE(calls, (QStringList{u"list"_s, u"open /w/Ткани/"_s}));
        QVERIFY(m_folder->messages().shown().isEmpty());
        QVERIFY(!frm().dockTable()->isHidden());
        QVERIFY(frm().isDockAutoHide(frm().dockBases()));
        QCOMPARE(barSelect.count(), 1);
    }

    void catalogsPanelAutoHides()
    {
        // Starting in an empty folder is what puts the catalogs panel into auto-hide here; the
        // messages this also produces are not looked at.
        act(u"actionServicesInit"_s)->trigger();
        QDockWidget *bases = frm().dockBases();
        // Searched from the window and not from the panel, because the content need not sit inside
        // the panel while that is auto-hidden. The check near the end shows that it returns there.
        QWidget *tree = frm().findChild<QWidget *>(u"frmTreeHost"_s);
        QVERIFY(tree);
        auto *tab = frm().findChild<SideTab *>(u"dockBasesTab"_s);
        QVERIFY(tab);
        QCOMPARE(tab->text(), u"Каталоги"_s);
        QVERIFY(bases->isHidden());
        // Being visible needs every parent to be on screen, so the window is shown before the
        // slid-out content is checked.
        frm().show();
        QVERIFY(!frm().isDockSlidOut(bases));
        QTest::mouseClick(tab, Qt::LeftButton);
        QVERIFY(frm().isDockSlidOut(bases));
        QVERIFY(tree->isVisible());
        // Closing the slid-out panel has to release its tab as well. If the tab stayed checked, it
        // would show an open panel that is no longer there.
        frm().closeSlidOutPanels();
        QVERIFY(!frm().isDockSlidOut(bases));
        QVERIFY(!tab->isChecked());
        // Back from auto-hide the panel holds its content again.
        frm().setDockAutoHide(bases, false);
        QVERIFY(!frm().isDockAutoHide(bases));
        QVERIFY(bases->isAncestorOf(tree));
        QVERIFY(!bases->isHidden());
    }

    // The list holds the arguments without the program's own name, so one entry means one file.
    // With two entries neither is used: the stored path stays empty and no request is sent.
    void oneArgumentGoesToTheArchiveLoader_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("archive");
        QTest::newRow("none") << QStringList() << QString();
        QTest::newRow("one") << QStringList{u"/home/u/Ткани.vlx"_s} << u"/home/u/Ткани.vlx"_s;
        QTest::newRow("two are ignored") << QStringList{u"/a.vlx"_s, u"/b.vlx"_s} << QString();
    }

    void oneArgumentGoesToTheArchiveLoader()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, archive);
        // Set before the start-up action, since that is the step which acts on the arguments; the
        // setter alone is not expected to load anything.
        frm().setCommandLineArguments(arguments);
        QSignalSpy loader(&frm(), &TfrmMain::archiveLoadRequested);
        act(u"actionServicesInit"_s)->trigger();
        // The path is handed on in two ways, as a field of the state and as the argument of the
        // signal, and both have to carry the same text.
        QCOMPARE(frm().state().PendingArchivePath, archive);
        QCOMPARE(loader.count(), archive.isEmpty() ? 0 : 1);
        // With no signal recorded there is no first entry to read, so the rows without an archive
        // must stop before the argument is looked at.
        if (!archive.isEmpty())
            QCOMPARE(loader.first().first().toString(), archive);
    }

    void barsKeptInBarsIni()
    {
        QCOMPARE(frm().barsFile(), QDir(m_folder->path()).filePath(u"bars.ini"_s));
        // Building a window must not write the file by itself; otherwise its existence after
        // saveBars would prove nothing.
        QVERIFY(!QFile::exists(frm().barsFile()));
        // One bar that is normally shown gets hidden and one that is normally hidden gets shown. A
        // restore that did nothing, or that worked in one direction only, fails on one of the two.
        frm().bar(u"barViews"_s)->hide();
        frm().bar(u"barMode"_s)->show();
        frm().saveBars();
        QVERIFY(QFile::exists(frm().barsFile()));
        {
            // The inner block closes this reader before the second window opens the same file.
            QSettings ini(frm().barsFile(), QSettings::IniFormat);
            QVERIFY(ini.childGroups().contains(u"MainWindow"_s));
        }
        // The second window stands for the next program start. No restore is called on it, so the
        // constructor has to read the saved bars. The two bars that were not touched must keep
        // their normal state.
        TfrmMain second(m_folder->dm());
        QVERIFY(second.bar(u"barViews"_s)->isHidden());
        QVERIFY(!second.bar(u"barMode"_s)->isHidden());
        QVERIFY(!second.bar(u"barDB"_s)->isHidden());
        QVERIFY(second.bar(u"barOldData"_s)->isHidden());
    }

    void damagedBarsIniIsIgnored()
    {
        QFile f(frm().barsFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The group is present but its values are not a saved layout, so the damage shows only
        // when the window tries to apply them.
        f.write("[MainWindow]\nVersion=1\nBars=@ByteArray(garbage)\nDocks=nonsense\n");
        // Closing writes the buffered text to disk; without it the second window could read an
        // empty file.
        f.close();
        TfrmMain second(m_folder->dm());
        // The call has to report failure and leave the bars in their normal state: catalogs shown,
        // usage mode hidden, just as in the rows of the bars test.
        QVERIFY(!second.restoreBars());
        QVERIFY(!second.bar(u"barDB"_s)->isHidden());
        QVERIFY(second.bar(u"barMode"_s)->isHidden());
    }

    void help_data()
    {
        QTest::addColumn<bool>("chm");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<QString>("opened");
        // Both files exist in this row, so it also settles the order of choice: the help file wins
        // over the manual.
        QTest::newRow("help file") << true << true << u"Vellumix.chm"_s;
        QTest::newRow("manual when the help file is absent") << false << true << u"Help/index.html"_s;
        QTest::newRow("neither") << false << false << QString();
    }

    void help()
    {
        QFETCH(bool, chm);
        QFETCH(bool, manual);
        QFETCH(QString, opened);
        if (chm) {
            // An empty file is enough, because only its presence matters here and the opener below
            // never reads it. The file is closed at the end of the block, before the key is
            // pressed.
            QFile f(m_folder->filePath(u"Vellumix.chm"_s));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        if (manual) {
            QVERIFY(QDir(m_folder->path()).mkpath(u"Help"_s));
            QFile f(m_folder->filePath(u"Help/index.html"_s));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QStringList calls;
        // Replaces the real opening of documents, so no outside program starts. Each call adds two
        // strings, the path and the working folder, so a list of size 2 means exactly one call.
        shell::setOpenerForTests([&](const QString &path, const QString &workDir) {
            calls << path << workDir;
            return true;
        });
        frm().show();
        QVERIFY(QTest::qWaitForWindowActive(&frm()));
        QTest::keyClick(&frm(), Qt::Key_F1);
        if (opened.isEmpty()) {
            QVERIFY(calls.isEmpty());
            QCOMPARE(frm().helpDocument(), QString());
        } else {
            const QString expected = QDir(m_folder->path()).filePath(opened);
            QCOMPARE(calls.size(), 2);
            // The temporary folder may be reached through a symbolic link, which makes two
            // different texts for one file. Canonical paths remove that difference; they are empty
            // for a missing file, but the expected one was created above.
            QCOMPARE(QFileInfo(calls.at(0)).canonicalFilePath(), QFileInfo(expected).canonicalFilePath());
            // The document is opened with the current folder of the process as working folder, not
            // with the program folder that holds the file.
            QCOMPARE(calls.at(1), QDir::currentPath());
        }
    }

    void entriesWithoutEffect()
    {
        frm().show();
        // A copy, not a reference. Otherwise the comparison of the catalog path after the triggers
        // would compare the state with itself.
        const MainWindowState before = frm().state();
        for (const QString &name : {u"actionMenuHelpFromInternet"_s, u"actionMenuHelpDayHelp"_s,
                                    u"actionMenuAdditionalColumns"_s}) {
            QAction *a = act(name);
            QVERIFY(a->isEnabled());
            QVERIFY(!a->associatedObjects().isEmpty()); // it is on a menu
            a->trigger();
        }
        QVERIFY(frm().isVisible());
        QVERIFY(m_folder->messages().shown().isEmpty());
        QCOMPARE(frm().state().CatalogPath, before.CatalogPath);
        QCOMPARE(frm().windowTitle(), u"Quorbeline Vellumix"_s);
    }

    // Follows a click on OK from the dialog back to the main window, which then has the workspace
    // listed again through its hook. The hook is set after the dialog is handed over, so the
    // window has to look it up at the moment of the click.
    void settingsDialogListsTheWorkspaceAgain()
    {
        TfrmSetupModule dialog(m_folder->dm());
        frm().setSetupModule(&dialog);
        int listed = 0;
        frm().hooks().listCatalogs = [&] { ++listed; };
        dialog.show();
        QTest::mouseClick(dialog.findChild<QPushButton *>(u"btnOk"_s), Qt::LeftButton);
        // Exactly one listing per OK: a dialog connected twice would count 2.
        QCOMPARE(listed, 1);
        QVERIFY(!dialog.isVisible());
    }

    void settingsDialogIsMadeWhenFirstNeeded()
    {
        QVERIFY(!frm().findChild<TfrmSetupModule *>(u"frmSetupModule"_s));
        {
            // A dialog handed in and gone again is never used afterwards.
            TfrmSetupModule outside(m_folder->dm());
            // The dialog lives only in this block. When it is destroyed the window has to forget
            // it, or the call after the block would return a dangling pointer.
            frm().setSetupModule(&outside);
            QCOMPARE(frm().setupModule(), &outside);
        }
        // With no dialog known, this call makes one. The window becomes its parent and so deletes
        // it, and asking again further down returns the same object instead of a second one.
        TfrmSetupModule *dialog = frm().setupModule();
        QVERIFY(dialog);
        QCOMPARE(dialog->parent(), &frm());
        QCOMPARE(frm().findChild<TfrmSetupModule *>(u"frmSetupModule"_s), dialog);
        QCOMPARE(dialog->windowTitle(), u"Настройки программы"_s);
        QCOMPARE(frm().setupModule(), dialog);
        // The window's own dialog lists the workspace again as a handed-in one does.
        int listed = 0;
        frm().hooks().listCatalogs = [&] { ++listed; };
        dialog->show();
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"btnOk"_s), Qt::LeftButton);
        QCOMPARE(listed, 1);
    }

    void sideTabsShowOnlyWhileAPanelIsAutoHidden()
    {
        // Takes the window as a parameter because the test looks at two of them, the first one and
        // the one that stands for the next start.
        auto sideTabs = [](const TfrmMain &w) { return w.findChild<QToolBar *>(u"barAutoHide"_s); };
        frm().show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm()));
        QVERIFY(sideTabs(frm())->isHidden());
        frm().setDockAutoHide(frm().dockBases(), true);
        QVERIFY(!sideTabs(frm())->isHidden());
        // Kept while shown, the bar is still hidden at the next start: no panel is auto-hidden yet.
        frm().saveBars();
        TfrmMain second(m_folder->dm());
        // Restoring succeeds, so the saved layout with its visible side bar really is applied. The
        // bar is hidden all the same, because its visibility follows the panels and not the file.
        QVERIFY(second.restoreBars());
        QVERIFY(sideTabs(second)->isHidden());
        second.setDockAutoHide(second.dockBases(), true);
        QVERIFY(!sideTabs(second)->isHidden());
    }

    void exitClosesTheWindowAndKeepsTheBars()
    {
        frm().show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm()));
        act(u"actionMenuExit"_s)->trigger();
        QVERIFY(!frm().isVisible());
        // The program folder is new for each test and holds no bars file at first, so finding one
        // here shows that closing the window wrote it.
        QVERIFY(QFile::exists(frm().barsFile()));
    }

    void closingSavesTheDescriptionWhenItsFileExists_data()
    {
        QTest::addColumn<bool>("fileExists");
        QTest::newRow("file exists") << true;
        QTest::newRow("no file") << false;
    }

    void closingSavesTheDescriptionWhenItsFileExists()
    {
        QFETCH(bool, fileExists);
        const QString catalog = m_folder->filePath(u"WorkSpace/a/"_s);
        // The folder is made in both rows, so the description file itself is the only difference
        // between them.
        QVERIFY(QDir().mkpath(catalog + u"Data"_s));
        if (fileExists) {
            QFile f(catalog + u"Data/readme.rtf"_s);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        frm().state().CatalogPath = catalog;
        QStringList saved;
        // The hook records the path instead of writing anything. The expected path is the catalog
        // path with "Data/readme.rtf" joined on, which works because the catalog path ends in a
        // slash.
        frm().hooks().saveDescription = [&](const QString &path) { saved << path; };
        frm().show();
        frm().close();
        QCOMPARE(saved, fileExists ? QStringList{catalog + u"Data/readme.rtf"_s} : QStringList());
    }

    void destroyingSavesViewThenCatalog()
    {
        auto db =
            std::make_unique<SQLite::Database>(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // An open connection is what marks a catalog as open; the database in memory serves for
        // that without a file. Its ownership moves to the data module, which outlives the window.
        m_folder->dm().setEasyConn(std::move(db));
        frm().state().CatalogPath = m_folder->filePath(u"WorkSpace/a/"_s);
        frm().state().ViewFile = m_folder->filePath(u"WorkSpace/a/Layouts/frm1.ini"_s);
        QStringList steps;
        frm().hooks().saveCurrentView = [&](const QString &file) { steps << u"view "_s + file; };
        frm().hooks().releasePlugins = [&] { steps << u"plugins"_s; };
        // The window saves by triggering this action, and a disabled action would emit nothing, so
        // the "save" step would be missing from the list.
        act(u"actionSaveDB"_s)->setEnabled(true);
        connect(act(u"actionSaveDB"_s), &QAction::triggered, this, [&] { steps << u"save"_s; });
        // The window is destroyed here and not in cleanup, so the hooks still find the local list
        // they write to. The expected order is the view first, then the catalog, and the plugins
        // last.
        m_main.reset();
        QCOMPARE(steps, (QStringList{u"view "_s + m_folder->filePath(u"WorkSpace/a/Layouts/frm1.ini"_s),
                                     u"save"_s, u"plugins"_s}));
        // Closed only after the window is gone, since the window still needs the connection while
        // it saves.
        m_folder->dm().closeEasyConn();
    }

    void destroyingWithoutCatalogSavesNothing()
    {
        QStringList steps;
        // A view file alone must not lead to saving. Together with the previous test this shows
        // that the connection decides, even with the save action enabled and both steps being
        // watched.
        frm().state().ViewFile = u"/x/frm1.ini"_s; // no connection: no catalog is open
        frm().hooks().saveCurrentView = [&](const QString &) { steps << u"view"_s; };
        act(u"actionSaveDB"_s)->setEnabled(true);
        connect(act(u"actionSaveDB"_s), &QAction::triggered, this, [&] { steps << u"save"_s; });
        m_main.reset();
        QVERIFY(steps.isEmpty());
    }
};

// Supplies the main function: it creates the application object that widgets need and runs the
// private slots of the class as tests. The generated file included after it is needed because the
// class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestFrmMain)
#include "tst_frmmain.moc"
