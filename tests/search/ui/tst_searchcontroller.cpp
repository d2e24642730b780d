// The search bar and the index actions of the main window, driven as the user drives them.

#include "../catalogfixture.h"

#include "core/memorydataset.h"
#include "platform/messages.h"
#include "search/searchfilter.h"
#include "search/ui/searchcontroller.h"

#include <QAction>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace vellumix;
using namespace vellumix::testing;
using namespace Qt::StringLiterals;

using Ids = QList<qint64>;

namespace {

// Drives a search controller through real widgets, actions and key events, and judges it by what
// the user would see: the rows left in the master dataset, the messages shown, and how often the
// grid was held and released. init() builds a three-record catalog, loads it into the dataset and
// connects the filter, so each test starts with an enabled search field. A search goes from the
// field or an action through the controller to the filter, which narrows the dataset.
Ids visibleIds(const Dataset &dataset)
{
    Ids ids;
    for (int row = 0; row < dataset.recordCount(); ++row)
        ids.append(dataset.rowId(row));
    return ids;
}

// Types text into the field one character at a time (keyClicks refuses non-ASCII offscreen).
void typeText(QLineEdit *edit, const QString &text)
{
    // The character travels as the event's text, which is what the line edit inserts; the key code
    // itself is left unknown.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

} // namespace

class TestSearchController final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void enterInTheFieldFilters();
    void buttonFilters();
    void noMatchShowsAll();
    void leavingUnchangedFieldRunsNothing();
    void rebuildHoldsGridOnce();
    void reconnectShortcut();
    void errorGoesToErrorBox();
    void otherCatalogDropsResult();
    void masterMadeAnewPerCatalog();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SQLite::Database> m_db;
    std::unique_ptr<MemoryDataset> m_master;
    std::unique_ptr<SearchFilter> m_filter;
    std::unique_ptr<QWidget> m_window;
    // Both fields and the actions belong to the window, so these pointers are valid only between
    // init() and cleanup().
    QLineEdit *m_edit = nullptr;
    QLineEdit *m_other = nullptr;
    SearchController::Actions m_actions;
    ScriptedMessages m_messages;
    std::unique_ptr<SearchController> m_controller;
    // Calls of the grid hold and release callbacks. Equal counts mean that no path left the grid
    // held, and the number shows how many operations ran.
    int m_holds = 0;
    int m_releases = 0;
};

void TestSearchController::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_db = createCatalog(m_dir->path(), {u"Большой КРАСНЫЙ стол"_s, u"стол красный"_s, u"синий стул"_s});
    m_master = std::make_unique<MemoryDataset>();
    m_master->load(*m_db);
    m_filter = std::make_unique<SearchFilter>();
    m_window = std::make_unique<QWidget>();
    m_edit = new QLineEdit(m_window.get());
    m_edit->setEnabled(false);
    m_other = new QLineEdit(m_window.get());
    m_other->move(0, 40);
    const auto makeAction = [this](const QString &name, const QString &keys) {
        auto *a = new QAction(name, m_window.get());
        a->setObjectName(name);
        a->setShortcut(QKeySequence(keys));
        // Actions and field start disabled, so finding them enabled later shows the controller's
        // work.
        a->setEnabled(false);
        // A shortcut fires only if its action is attached to a widget; as a child object alone the
        // action would not react to keys.
        m_window->addAction(a);
        return a;
    };
    m_actions.searchExecute = makeAction(u"actionSearchExecute"_s, QString());
    m_actions.searchMakeWords = makeAction(u"actionSearchMakeWords"_s, u"Ctrl+Alt+Z"_s);
    m_actions.makeFilter = makeAction(u"actionMakeFilter"_s, u"Ctrl+Alt+G"_s);
    m_actions.searchMakeFieldList = makeAction(u"actionSearchMakeFieldList"_s, QString());
    m_actions.connectFilter = makeAction(u"actionConnectFilter"_s, QString());
    m_actions.disconnectFilter = makeAction(u"actionDisconnectFilter"_s, QString());
    // The database is handed over as a function, so a test may replace m_db and the controller
    // gets the new one when it next asks.
    m_controller = std::make_unique<SearchController>(
        *m_filter, *m_master, [this] { return m_db.get(); }, m_actions, m_edit, &m_messages);
    m_holds = m_releases = 0;
    m_controller->setGridHold([this] { ++m_holds; }, [this] { ++m_releases; });
    m_window->show();
    m_window->activateWindow();
    // Keyboard shortcuts and focus changes need an active window.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // As the catalog-opening road does after loading the master table.
    m_actions.disconnectFilter->trigger();
    m_actions.connectFilter->trigger();
    // Qt ignores trigger() on a disabled action, so being connected here also proves that the
    // controller has enabled the connect action.
    QVERIFY(m_filter->isConnected());
    QVERIFY(m_edit->isEnabled());
    QVERIFY(m_actions.searchExecute->isEnabled());
}

void TestSearchController::cleanup()
{
    // The reverse of the order in init(): the controller refers to the filter, dataset, field and
    // actions, so it goes before them, and the database goes before the directory that holds its
    // file.
    m_controller.reset();
    m_window.reset();
    m_filter.reset();
    m_master.reset();
    m_db.reset();
    m_dir.reset();
    m_messages.clear();
}

void TestSearchController::enterInTheFieldFilters()
{
    m_edit->setFocus();
    typeText(m_edit, u"красный стол"_s);
    QCOMPARE(m_edit->text(), u"красный стол"_s);
    QTest::keyClick(m_edit, Qt::Key_Return);
    QCOMPARE(visibleIds(*m_master), Ids{1});
    // Return could be taken both as a key press and as the end of editing; one hold shows that the
    // search ran once.
    QCOMPARE(m_holds, 1);
    QCOMPARE(m_releases, 1);
}

void TestSearchController::buttonFilters()
{
    m_edit->setText(u"стол"_s);
    m_actions.searchExecute->trigger();
    QCOMPARE(visibleIds(*m_master), (Ids{1, 2}));
    m_edit->setText(u"стул"_s);
    m_actions.searchExecute->trigger();
    // The second search replaces the first. Had it narrowed the rows already filtered, nothing
    // would be left, as record 3 is not among 1 and 2.
    QCOMPARE(visibleIds(*m_master), Ids{3});
    QVERIFY(m_messages.shown().isEmpty());
}

// A text without a match and an empty field both lift the filter rather than showing an empty
// grid, and neither counts as an error.
void TestSearchController::noMatchShowsAll()
{
    m_edit->setText(u"стол"_s);
    m_actions.searchExecute->trigger();
    QCOMPARE(visibleIds(*m_master), (Ids{1, 2}));
    m_edit->setText(u"зелёный"_s);
    m_actions.searchExecute->trigger();
    QCOMPARE(visibleIds(*m_master), (Ids{1, 2, 3}));
    m_edit->clear();
    m_actions.searchExecute->trigger();
    QCOMPARE(visibleIds(*m_master), (Ids{1, 2, 3}));
    QVERIFY(m_messages.shown().isEmpty());
}

void TestSearchController::leavingUnchangedFieldRunsNothing()
{
    m_edit->setFocus();
    typeText(m_edit, u"стул"_s);
    QTest::keyClick(m_edit, Qt::Key_Return);
    QCOMPARE(m_holds, 1);
    QCOMPARE(visibleIds(*m_master), Ids{3});
    // Focus moves on: the text is what was searched, nothing runs again.
    m_other->setFocus();
    // Waits, since a focus change may take a turn of the event loop.
    QTRY_VERIFY(m_other->hasFocus());
    QCOMPARE(m_holds, 1);
    // Changing it and leaving the field commits the new text.
    m_edit->setFocus();
    QTRY_VERIFY(m_edit->hasFocus());
    // Setting the focus from code does not select the text, so the typed characters are added to
    // "стул" instead of replacing it.
    typeText(m_edit, u" стол"_s);
    m_other->setFocus();
    QTRY_VERIFY(m_other->hasFocus());
    QCOMPARE(m_holds, 2);
    QCOMPARE(m_releases, 2);
    // "стул стол" is no phrase of any record: all are shown.
    QVERIFY(!m_filter->isFiltering());
    QCOMPARE(visibleIds(*m_master), (Ids{1, 2, 3}));
}

void TestSearchController::rebuildHoldsGridOnce()
{
    m_master->addField(FieldDef{u"tblCurrent1"_s, FieldKind::Text, 50});
    // Editing works on the current record, so record 3 has to be located first; the value counts
    // once it is posted.
    QVERIFY(m_master->locate(u"ID"_s, 3));
    QVERIFY(m_master->edit());
    m_master->setValue(u"tblCurrent1"_s, u"ясень"_s);
    QVERIFY(m_master->post());
    // Sent to the window rather than the field, as a shortcut. The field was added after the index
    // had been built, so finding its text shows that the rebuild took in the new column.
    QTest::keySequence(m_window.get(), QKeySequence(u"Ctrl+Alt+Z"_s));
    QCOMPARE(m_holds, 1);
    QCOMPARE(m_releases, 1);
    m_edit->setText(u"ясень"_s);
    m_actions.searchExecute->trigger();
    QCOMPARE(visibleIds(*m_master), Ids{3});
}

void TestSearchController::reconnectShortcut()
{
    m_edit->setText(u"стол"_s);
    m_actions.searchExecute->trigger();
    QVERIFY(m_master->isFiltered());
    QTest::keySequence(m_window.get(), QKeySequence(u"Ctrl+Alt+G"_s));
    QVERIFY(m_filter->isConnected());
    // Reconnecting drops the filter but leaves the text in the field, so the search action right
    // after it brings back the same two records.
    QVERIFY(!m_master->isFiltered());
    m_actions.searchExecute->trigger();
    QCOMPARE(visibleIds(*m_master), (Ids{1, 2}));
}

void TestSearchController::errorGoesToErrorBox()
{
    // The index table gone behind the program's back: the search fails and says so.
    m_db->exec("DROP TABLE tblWords");
    m_edit->setText(u"стол"_s);
    m_actions.searchExecute->trigger();
    QCOMPARE(m_messages.shown().size(), 1);
    QCOMPARE(m_messages.shown().first().caption, u"ОШИБКА"_s);
    QVERIFY(m_messages.shown().first().text.contains(u"tblWords"_s));
    QCOMPARE(m_holds, 1);
    // The release must come even when the search fails, or the grid would stay held.
    QCOMPARE(m_releases, 1);
    QCOMPARE(visibleIds(*m_master), (Ids{1, 2, 3}));
    // A reconnect builds the index again.
    m_actions.makeFilter->trigger();
    m_actions.searchExecute->trigger();
    QCOMPARE(visibleIds(*m_master), (Ids{1, 2}));
    // Still the one message from before: neither the reconnect nor the new search added another.
    QCOMPARE(m_messages.shown().size(), 1);
}

void TestSearchController::otherCatalogDropsResult()
{
    m_edit->setText(u"стол"_s);
    m_actions.searchExecute->trigger();
    QVERIFY(m_master->isFiltered());
    // The opening road: the master table loaded from the other catalog, then disconnect, connect.
    QTemporaryDir other;
    QVERIFY(other.isValid());
    // Must come before m_db is replaced, because the assignment destroys the database the filter
    // is connected to.
    m_actions.disconnectFilter->trigger();
    QVERIFY(!m_master->isFiltered());
    m_db = createCatalog(other.path(), {u"стол"_s, u"кресло"_s});
    m_master->load(*m_db);
    m_actions.connectFilter->trigger();
    // The text "стол" is still in the field and would match record 1 alone; both rows show that
    // connecting does not run the old search.
    QCOMPARE(visibleIds(*m_master), (Ids{1, 2}));
    m_edit->setText(u"кресло"_s);
    m_actions.searchExecute->trigger();
    QCOMPARE(visibleIds(*m_master), Ids{2});
    // Detaches the filter while the second catalog's directory still exists, as it is local to
    // this test.
    m_actions.disconnectFilter->trigger();
}

void TestSearchController::masterMadeAnewPerCatalog()
{
    // A program that makes the master table anew for each catalog hands over a provider.
    m_controller.reset();
    // Declared before the controller so that it outlives it. The provider captures the pointer
    // variable by reference and so returns whichever dataset it holds at the time of the call.
    std::unique_ptr<MemoryDataset> current = std::make_unique<MemoryDataset>();
    current->load(*m_db);
    // The controller from init() was reset first, since two of them on the same actions would both
    // answer each trigger.
    SearchController controller(
        *m_filter, [&current] { return current.get(); }, [this] { return m_db.get(); }, m_actions, m_edit,
        &m_messages);
    m_actions.connectFilter->trigger();
    m_edit->setText(u"стул"_s);
    m_actions.searchExecute->trigger();
    QCOMPARE(visibleIds(*current), Ids{3});

    QTemporaryDir other;
    QVERIFY(other.isValid());
    // Detaches from the old pair before database and dataset are both replaced.
    m_actions.disconnectFilter->trigger();
    QVERIFY(!current->isFiltered());
    m_db = createCatalog(other.path(), {u"стул"_s, u"стул"_s});
    current = std::make_unique<MemoryDataset>();
    current->load(*m_db);
    m_actions.connectFilter->trigger();
    // The field still holds "стул", which both records of the new catalog contain.
    m_actions.searchExecute->trigger();
    QCOMPARE(visibleIds(*current), (Ids{1, 2}));
    m_edit->setText(u"кресло"_s);
    m_actions.searchExecute->trigger();
    QCOMPARE(visibleIds(*current), (Ids{1, 2}));
    QVERIFY(m_messages.shown().isEmpty());
    // The filter is a member and outlives this test's local dataset, so it has to be detached
    // before the dataset goes.
    m_actions.disconnectFilter->trigger();
}

// Widgets need a full GUI application, unlike the word tests, which run without one.
QTEST_MAIN(TestSearchController)
#include "tst_searchcontroller.moc"
