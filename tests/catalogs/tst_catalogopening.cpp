// Opening a catalog without a window: the steps in order, the access password (asked, refused,
// cancelled, not asked on a reload), protected columns, the closed-for-changes mode, the value
// lists, the detail level, the description, the default view, the cursor position, saving into
// the catalog the master table belongs to, and an edit kept across switching catalogs.

#include "catalogfixture.h"

#include "catalogs/catalogdatabase.h"
#include "catalogs/catalogopening.h"
#include "catalogs/catalogparameters.h"
#include "catalogs/passworddigest.h"
#include "catalogs/passwordprompt.h"
#include "core/dmmodule.h"
#include "core/mainstate.h"
#include "grid/bandedview.h"
#include "platform/messages.h"
#include "platform/registrystore.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

using namespace Qt::StringLiterals;
using namespace vellumix;

namespace {

// Both field arguments and the general text go in unescaped, so callers pass ready XML pieces and
// plain texts without markup characters. The Details element is written even when detailFields is
// left out, which gives an empty field list; detailLevel() shows that such a list counts as no
// detail level.
QString tableXml(const QString &general, const QString &masterFields, const QString &detailFields = {})
{
    return u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<Table><General>"_s + general +
           u"</General><Fields>"_s + masterFields + u"</Fields><Details><Fields>"_s + detailFields +
           u"</Fields></Details></Table>"_s;
}

// The extra text lands inside the Field element after the type, which is how masterFields() adds
// the Protected mark to one field.
QString field(const QString &name, const QString &caption, const QString &type, const QString &extra = {})
{
    return u"<Field><Name>"_s + name + u"</Name><Caption>"_s + caption + u"</Caption><Type>"_s + type +
           u"</Type>"_s + extra + u"</Field>"_s;
}

// The schema side of the master table. The names tblCurrent1 to tblCurrent3 have to match the
// columns that fillTables() adds, and the order here is the order opensCatalog() expects in the
// caption list. Only tblCurrent3 is protected, so the protected-column tests look for that one.
QString masterFields()
{
    return field(u"ID"_s, u"Код"_s, u"Integer"_s) + field(u"tblCurrent1"_s, u"Название"_s, u"varchar"_s) +
           field(u"tblCurrent2"_s, u"Цена"_s, u"money"_s) +
           field(u"tblCurrent3"_s, u"Закупка"_s, u"money"_s, u"<Protected>-1</Protected>"_s) +
           field(u"Wizard"_s, u"ГИД"_s, u"varchar"_s);
}

// The catalog's tables with rows: master records named name1..nameN, detail rows under record 1.
void fillTables(const QString &catalogPath, const QString &name, int records, int detailRows)
{
    // The reference taken next points into this object. It is declared before the statements and
    // so is destroyed after them.
    auto c = CatalogDatabase::open(CatalogDatabase::databasePath(catalogPath));
    SQLite::Database &db = c->db();
    // SQLite rejects a second column of the same name and the exec then throws, so this function
    // can run once per catalog.
    db.exec("ALTER TABLE tblCurrent ADD COLUMN tblCurrent1 VARCHAR(512)");
    db.exec("ALTER TABLE tblCurrent ADD COLUMN tblCurrent2 REAL");
    db.exec("ALTER TABLE tblCurrent ADD COLUMN tblCurrent3 REAL");
    db.exec("ALTER TABLE tblDetails ADD COLUMN tblDetails1 VARCHAR(512)");
    // The IDs are given, not left to SQLite, so that record i sits at row i - 1 after loading. The
    // tests lean on this: row 1 is ID 2, row 2 is ID 3.
    SQLite::Statement q(
        db, "INSERT INTO tblCurrent (ID, tblCurrent1, tblCurrent2, tblCurrent3) VALUES (?, ?, ?, ?)");
    for (int i = 1; i <= records; ++i) {
        q.bind(1, i);
        // The string is a temporary; SQLiteCpp copies the text when it is bound this way, so it
        // need not live until exec(). For the third record of catalog a the values are ID 3,
        // "ткань 3", 4.5 and 3.0.
        q.bind(2, QString(name + QString::number(i)).toStdString());
        q.bind(3, i * 1.5);
        q.bind(4, i * 1.0);
        q.exec();
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so the
        // next round would fail without this.
        q.reset();
    }
    // Every detail row belongs to master record 1, so the tests ask for the details of that ID.
    // With detailRows 0 the loop below does not run.
    SQLite::Statement d(db, "INSERT INTO tblDetails (CurrentID, tblDetails1) VALUES (1, ?)");
    for (int i = 1; i <= detailRows; ++i) {
        d.bind(1, ("рулон " + std::to_string(i)));
        d.exec();
        d.reset();
    }
}

// Reads through a connection of its own, so it sees what has reached the file and not what the
// master table holds in memory. That is what lets the tests tell a saved edit from a pending one.
// An ID without a row gives an empty string; a missing file makes SQLiteCpp throw.
QString readName(const QString &catalogPath, int id)
{
    SQLite::Database db(CatalogDatabase::databasePath(catalogPath).toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement q(db, "SELECT tblCurrent1 FROM tblCurrent WHERE ID = ?");
    q.bind(1, id);
    return q.executeStep() ? QString::fromStdString(q.getColumn(0).getString()) : QString();
}

// A plain text search in the stored table.xml, not an XML parse: the first element of that name
// wins and its content comes back as written. An absent element gives an empty string, and so does
// one stored in the short form with the slash, since the search includes the closing bracket.
QString parameterOf(const QString &catalogPath, const QString &name)
{
    const QString text = fixture::readDocument(CatalogDatabase::databasePath(catalogPath), u"table.xml"_s);
    const int a = text.indexOf(u'<' + name + u'>');
    if (a < 0)
        return {};
    // Skips the name and its two brackets. For "Disabled" that is 8 + 2, so the value starts 10
    // characters after the opening bracket.
    const int from = a + name.size() + 2;
    return text.mid(from, text.indexOf(u"</"_s + name + u'>') - from);
}

// Records the host calls in order.
class RecordingHost final : public CatalogOpeningHost
{
public:
    // One running log for all host calls. A test clears it just before the step it wants to look
    // at, so that calls from earlier openings do not mix in.
    QStringList calls;
    bool detailLevel = false;
    bool hiddenColumnsEnabled = true;
    QString mode;
    // Starts at a number that is neither a row nor the -1 that cursorRow() gives for a position it
    // cannot find.
    int cursor = -2;
    void showChangeWindow() override { calls << u"showChangeWindow"_s; }
    void showTableTab() override { calls << u"showTableTab"_s; }
    void showDescriptionWindow() override { calls << u"showDescriptionWindow"_s; }
    void clearLookupLists() override { calls << u"clearLookupLists"_s; }
    // Logs the file name without its folder, because the catalogs lie in a temporary folder whose
    // path differs from run to run.
    void saveView(const QString &viewFile) override
    {
        calls << u"saveView "_s + QFileInfo(viewFile).fileName();
    }
    void catalogTaken() override { calls << u"catalogTaken"_s; }
    void detachCatalog() override { calls << u"detachCatalog"_s; }
    void hideChangeWindow() override { calls << u"hideChangeWindow"_s; }
    // The flag is kept beside the log entry so that tests can check the value passed and not
    // merely that the call came.
    void setShowHiddenColumnsEnabled(bool enabled) override
    {
        hiddenColumnsEnabled = enabled;
        calls << u"setShowHiddenColumnsEnabled"_s;
    }
    void showUpdateDate(const CatalogParameters &) override { calls << u"showUpdateDate"_s; }
    void lookupButtonRender() override { calls << u"lookupButtonRender"_s; }
    void showMode(const QString &text) override
    {
        mode = text;
        calls << u"showMode"_s;
    }
    void setDetailLevel(bool shown) override
    {
        detailLevel = shown;
        calls << u"setDetailLevel"_s;
    }
    void loadView(const QString &viewFile) override
    {
        calls << u"loadView "_s + QFileInfo(viewFile).fileName();
    }
    void applyStyle(const CatalogParameters &) override { calls << u"applyStyle"_s; }
    void beforeMasterLoad() override { calls << u"beforeMasterLoad"_s; }
    void afterMasterLoad() override { calls << u"afterMasterLoad"_s; }
    void connectFilter() override { calls << u"connectFilter"_s; }
    void returnCursor(int row) override
    {
        cursor = row;
        calls << u"returnCursor"_s;
    }
    void attachDetailSetup() override { calls << u"attachDetailSetup"_s; }
    void openingFinished() override { calls << u"openingFinished"_s; }
};

} // namespace

// Qt Test runs the private slots in the order declared, with init() before and cleanup() after
// each one; for a slot with a _data() partner that happens for each data row. So every row starts
// with two fresh catalogs, a and b, while the test object itself, and with it m_host and
// m_messages, lives through the whole run. Most tests open one catalog through road(), change
// something, open the other or reload, then compare the outcome, the shared m_state, the host's
// log and the files on disk.
class TestCatalogOpening final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void opensCatalog();
    void stepsInOrder();
    void protectedColumns_data();
    void protectedColumns();
    void reloadWithoutPassword();
    void refusedPassword_data();
    void refusedPassword();
    void sameCatalogAfterRefusalAsksAgain();
    void closedCatalogReadOnly();
    void detailLevel_data();
    void detailLevel();
    void cursorPosition_data();
    void cursorPosition();
    void editKeptAcrossSwitching();
    void saveOnlyIntoItsCatalog();
    void disconnectLeavesNothingOpen();
    void missingDatabase();
    void description();
    void unreadableDescriptionKept();
    void defaultView();
    void damagedSchemaFails();
    void valueLists();

private:
    // The two fields left empty play no part in these tests. By habit of the callers, catalog a
    // has ID 1 and catalog b ID 2.
    CatalogEntry entry(const QString &path, int id, const QString &name) const
    {
        return {id, {}, name, path, {}};
    }
    CatalogOpening &road();
    // Looked up at each call and not kept, since the open catalog, and with it the field list,
    // changes during a test. A catalog has to be open for the result to be of use.
    int nameField() { return road().master().fieldIndex(u"tblCurrent1"_s); }

    QString m_startDir;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_registry;
    std::unique_ptr<TdmModule> m_dm;
    MainWindowState m_state;
    std::unique_ptr<ScriptedPasswordPrompt> m_prompt;
    ScriptedMessages m_messages;
    std::unique_ptr<BandedView> m_master, m_detail, m_masterCard, m_detailCard;
    QTextDocument m_description;
    RecordingHost m_host;
    // Holds on to the module, the state, the prompt, the messages, the views and the description,
    // so it is declared after them and is destroyed before them.
    std::unique_ptr<CatalogOpening> m_road;
    // Both paths end with a slash; the tests append "Data/..." and "Layouts/..." directly.
    QString m_a, m_b; // two catalogs
};

void TestCatalogOpening::initTestCase()
{
    // Sends Qt's standard locations to separate test folders, so a run does not touch the user's
    // own files there.
    QStandardPaths::setTestModeEnabled(true);
    // Remembered because cleanup() returns to it: the current folder must not stay inside a
    // temporary folder that is about to be deleted.
    m_startDir = QDir::currentPath();
}

// Builds everything a test needs except the CatalogOpening, which road() makes on first use. The
// previous test's temporary folders are deleted when the new ones are assigned.
void TestCatalogOpening::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_registry = std::make_unique<QTemporaryDir>();
    // Set before the module is created, so that whatever the module stores or reads under this
    // root starts from an empty folder in each test.
    RegistryStore::setRootFolderForTests(m_registry->path());
    const QString program = m_dir->filePath(u"program"_s);
    QDir().mkpath(program);
    m_dm = std::make_unique<TdmModule>(TdmModule::Location{program + u"/vellumix"_s, program, false});
    // The unlock flags live in this state. Without a new one, a test that sets ChangeUnlocked or
    // ProtectedUnlocked would pass it on to the next.
    m_state = MainWindowState{};
    m_prompt = std::make_unique<ScriptedPasswordPrompt>();
    m_messages.clear();
    m_host.calls.clear();
    m_master = std::make_unique<BandedView>(u"cxTableView"_s);
    m_detail = std::make_unique<BandedView>(u"cxTableViewDetail"_s);
    m_masterCard = std::make_unique<BandedView>(u"cxLineView"_s);
    m_detailCard = std::make_unique<BandedView>(u"cxDetailsLineView"_s);
    const QString work = m_dir->filePath(u"WorkSpace"_s);
    // The two catalogs differ on purpose. Catalog a has five records and a detail field, b has
    // three records and no detail fields, so a record count of 5 or 3 shows whose data the shared
    // master table holds.
    m_a =
        fixture::makeCatalog(work, u"a"_s, u"Ткани"_s,
                             tableXml({}, masterFields(), field(u"tblDetails1"_s, u"Рулон"_s, u"varchar"_s)));
    m_b = fixture::makeCatalog(work, u"b"_s, u"Мебель"_s, tableXml({}, masterFields()));
    // Comes after makeCatalog(), because it alters and fills tables that must already exist.
    fillTables(m_a, u"ткань "_s, 5, 3);
    fillTables(m_b, u"стул "_s, 3, 0);
    m_road.reset();
}

// The opening goes first because it works on the module by reference; the module follows.
// Restoring the folder and the registry root leaves the process as the test found it.
void TestCatalogOpening::cleanup()
{
    m_road.reset();
    m_dm.reset();
    QDir::setCurrent(m_startDir);
    RegistryStore::setRootFolderForTests(QString());
}

// Built at the first call and kept until cleanup(), so that a test can first rewrite a schema or
// delete a file. Later calls return the same object, which is needed for reloads and switching: it
// must remember which catalog was open. Host, views and description are set before the caller can
// open anything.
CatalogOpening &TestCatalogOpening::road()
{
    if (!m_road) {
        m_road = std::make_unique<CatalogOpening>(*m_dm, m_state, *m_prompt, m_messages);
        m_road->setHost(&m_host);
        m_road->setViews({m_master.get(), m_detail.get(), m_masterCard.get(), m_detailCard.get()});
        m_road->setDescription(&m_description);
    }
    return *m_road;
}

void TestCatalogOpening::opensCatalog()
{
    QCOMPARE(road().open(entry(m_a, 1, u"Ткани"_s)), CatalogOpening::Outcome::Opened);
    QVERIFY(road().isOpen());
    QVERIFY(!road().lastWasReload());
    QCOMPARE(m_state.CatalogName, u"Ткани"_s);
    QCOMPARE(m_state.CatalogId, u"1"_s);
    QCOMPARE(m_state.CatalogPath, m_a);
    QCOMPARE(m_state.SchemaDocName, u"table.xml"_s);
    QVERIFY(!m_state.LoadingCatalog);
    QVERIFY(!m_state.CatalogClosed);
    QCOMPARE(m_host.mode, u"Редактирование"_s);
    QCOMPARE(m_dm->readSetting(u"LastDBPath"_s), m_a);
    QCOMPARE(road().master().recordCount(), 5);
    QCOMPARE(road().masterSource().rowCount(), 5);
    // The schema has no CursorCurrentPosition, so the cursor stands on the first record.
    QCOMPARE(road().master().recNo(), 0);
    QCOMPARE(m_host.cursor, 0);
    // No protected-columns password: protected columns are shown and the action is not offered.
    QVERIFY(m_state.ProtectedUnlocked);
    QVERIFY(!m_host.hiddenColumnsEnabled);
    // One "field=caption" entry for each field, in schema order. The protected tblCurrent3 is
    // among them because this catalog has no password for it.
    QCOMPARE(m_state.MasterColumnCaptions,
             (QStringList{u"ID=Код"_s, u"tblCurrent1=Название"_s, u"tblCurrent2=Цена"_s,
                          u"tblCurrent3=Закупка"_s, u"Wizard=ГИД"_s}));
    // The column's name and its field name differ here: the grid column carries the table prefix,
    // the field does not.
    QCOMPARE(m_master->column(u"tblCurrent_Wizard"_s)->fieldName(), u"Wizard"_s);
    QCOMPARE(m_masterCard->columnCount(), 5);
    // Comes from the detail field that init() puts into catalog a's schema.
    QCOMPARE(m_state.DetailColumnCaptions, QStringList{u"tblDetails1=Рулон"_s});
    QVERIFY(m_state.DetailsShown);
    QVERIFY(m_messages.shown().isEmpty());
    // Neither init() nor this test writes this text; it belongs to the catalog as the fixture
    // makes it, and description() finds the same in catalog b.
    QCOMPARE(m_description.toPlainText(), u"Description"_s);
}

void TestCatalogOpening::stepsInOrder()
{
    QCOMPARE(road().open(entry(m_a, 1, u"Ткани"_s)), CatalogOpening::Outcome::Opened);
    const QStringList first{u"showChangeWindow"_s,
                            u"showTableTab"_s,
                            u"catalogTaken"_s,
                            u"detachCatalog"_s,
                            u"setShowHiddenColumnsEnabled"_s,
                            u"showUpdateDate"_s,
                            u"lookupButtonRender"_s,
                            u"showMode"_s,
                            u"setDetailLevel"_s,
                            u"applyStyle"_s,
                            u"beforeMasterLoad"_s,
                            u"afterMasterLoad"_s,
                            u"connectFilter"_s,
                            u"returnCursor"_s,
                            u"attachDetailSetup"_s,
                            u"openingFinished"_s};
    // The whole list is compared, so a call that is added, dropped or moved fails here. Nothing
    // was open before, hence no clearLookupLists, and the catalog has no default view, hence no
    // loadView.
    QCOMPARE(m_host.calls, first);
    // Switching closes the open catalog first: its lookup lists emptied before the new one is taken.
    m_host.calls.clear();
    QCOMPARE(road().open(entry(m_b, 2, u"Мебель"_s)), CatalogOpening::Outcome::Opened);
    // Only the start is compared: the old catalog is closed after the window and the tab are shown
    // and before the new one is taken.
    QCOMPARE(m_host.calls.mid(0, 4), (QStringList{u"showChangeWindow"_s, u"showTableTab"_s,
                                                  u"clearLookupLists"_s, u"catalogTaken"_s}));
    // "ShowDescriptionFirst" "yes" shows the description window instead of the table tab.
    m_dm->writeSetting(u"ShowDescriptionFirst"_s, u"yes"_s);
    m_host.calls.clear();
    road().open(entry(m_a, 1, u"Ткани"_s));
    // Position 1 is where showTableTab stood above. The same CatalogOpening is used, so the
    // setting takes effect at the next opening without a restart. value() gives an empty string if
    // the log is too short, which fails the comparison instead of stopping the run.
    QCOMPARE(m_host.calls.value(1), u"showDescriptionWindow"_s);
}

// There is no row for unlocking without a password, since then the columns are shown from the
// start and there is nothing to unlock.
void TestCatalogOpening::protectedColumns_data()
{
    QTest::addColumn<bool>("password");
    QTest::addColumn<bool>("unlockThenReload");
    QTest::addColumn<bool>("shown");
    QTest::newRow("no password: shown") << false << false << true;
    QTest::newRow("password: absent") << true << false << false;
    QTest::newRow("password, unlocked and reloaded: present") << true << true << true;
}

void TestCatalogOpening::protectedColumns()
{
    QFETCH(bool, password);
    QFETCH(bool, unlockThenReload);
    QFETCH(bool, shown);
    if (password)
        fixture::writeDocument(CatalogDatabase::databasePath(m_a), u"table.xml"_s,
                               tableXml(u"<PasswordDBHiddenColumns>"_s +
                                            passworddigest::digest(u"скрыто"_s, 10) +
                                            u"</PasswordDBHiddenColumns>"_s,
                                        masterFields()));
    QCOMPARE(road().open(entry(m_a, 1, u"Ткани"_s)), CatalogOpening::Outcome::Opened);
    // The action for showing hidden columns is offered exactly when a password guards them.
    QCOMPARE(m_host.hiddenColumnsEnabled, password);
    if (unlockThenReload) {
        // A locked column is not built at all, as opposed to built and made invisible, so looking
        // it up gives null.
        QVERIFY(!m_master->columnByField(u"tblCurrent3"_s));
        // actionMenuShowHiddenColumns after the right password: the flag, then a reload.
        m_prompt->setNextAnswer(u"скрыто"_s);
        // Reads the schema document of the catalog that is open now, so the password is checked
        // against that catalog's digest.
        CatalogParameters params(&m_dm->tblXml());
        QVERIFY(road().guards().unlockProtectedColumns(params));
        // Must be set before the reload, because the columns are built anew there and the flag
        // decides whether the protected ones are included.
        m_state.ProtectedUnlocked = true;
        QCOMPARE(road().reload(), CatalogOpening::Outcome::Opened);
        QVERIFY(road().lastWasReload());
    }
    // Grid, card view, caption list and flag have to agree. A protected field left in one of them
    // would show through even though the others hide it.
    QCOMPARE(m_master->columnByField(u"tblCurrent3"_s) != nullptr, shown);
    QCOMPARE(m_masterCard->columnByField(u"tblCurrent3"_s) != nullptr, shown);
    QCOMPARE(m_state.MasterColumnCaptions.contains(u"tblCurrent3=Закупка"_s), shown);
    QCOMPARE(m_state.ProtectedUnlocked, shown);
    // Another catalog and back: locked again.
    if (password) {
        // An unlock holds for reloads of the same catalog and ends when another is opened. No
        // prompt answer is needed on the way back, since this password guards the columns and not
        // the access to the catalog.
        road().open(entry(m_b, 2, u"Мебель"_s));
        road().open(entry(m_a, 1, u"Ткани"_s));
        QVERIFY(!m_state.ProtectedUnlocked);
        QVERIFY(!m_master->columnByField(u"tblCurrent3"_s));
    }
}

void TestCatalogOpening::reloadWithoutPassword()
{
    fixture::writeDocument(
        CatalogDatabase::databasePath(m_a), u"table.xml"_s,
        tableXml(u"<PasswordDBAccess>"_s + passworddigest::digest(u"пароль"_s, 10) + u"</PasswordDBAccess>"_s,
                 masterFields()));
    m_prompt->setNextAnswer(u"пароль"_s);
    QCOMPARE(road().open(entry(m_a, 1, u"Ткани"_s)), CatalogOpening::Outcome::Opened);
    // The count runs on through the test: 1 after the first opening, still 1 after the reload, 2
    // after going to the other catalog and back.
    QCOMPARE(m_prompt->askedCount(), 1);
    m_state.ChangeUnlocked = true; // the change password was given meanwhile
    QCOMPARE(road().reload(), CatalogOpening::Outcome::Opened);
    QCOMPARE(m_prompt->askedCount(), 1);
    QVERIFY(road().lastWasReload());
    // A reload keeps the unlock, unlike the switch further down.
    QVERIFY(m_state.ChangeUnlocked);
    // Another catalog and back asks again, and the change password is forgotten.
    road().open(entry(m_b, 2, u"Мебель"_s));
    // Checked while b is open: the unlock ends on leaving a, not on coming back to it.
    QVERIFY(!m_state.ChangeUnlocked);
    m_prompt->setNextAnswer(u"пароль"_s);
    QCOMPARE(road().open(entry(m_a, 1, u"Ткани"_s)), CatalogOpening::Outcome::Opened);
    QCOMPARE(m_prompt->askedCount(), 2);
}

void TestCatalogOpening::refusedPassword_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("stored"); // a digest, or a plain password of an older catalog
    QTest::addColumn<QString>("answer");
    // The answer is one letter short of the password.
    QTest::newRow("wrong against a digest") << false << passworddigest::digest(u"пароль"_s, 10) << u"парол"_s;
    QTest::newRow("wrong against a plain password") << false << u"пароль"_s << u"x"_s;
    // Stored and typed password differ in the first letter alone, so a comparison that ignored
    // case would let this through.
    QTest::newRow("letter case counts") << false << u"Пароль"_s << u"пароль"_s;
    QTest::newRow("empty answer") << false << u"пароль"_s << QString();
    // The stored digest is valid; the row differs from the others in that the prompt is closed
    // without an answer. The answer column is not used then.
    QTest::newRow("cancelled") << true << passworddigest::digest(u"пароль"_s, 10) << QString();
}

// Goes from an open catalog a to a b that refuses. By the time the password is asked, a has
// already been saved and closed, so a refusal does not bring it back: the test checks that a's
// edit is on disk and that neither catalog is open afterwards.
void TestCatalogOpening::refusedPassword()
{
    QFETCH(bool, cancel);
    QFETCH(QString, stored);
    QFETCH(QString, answer);
    fixture::writeDocument(
        CatalogDatabase::databasePath(m_b), u"table.xml"_s,
        tableXml(u"<PasswordDBAccess>"_s + stored + u"</PasswordDBAccess>"_s, masterFields()));
    QCOMPARE(road().open(entry(m_a, 1, u"Ткани"_s)), CatalogOpening::Outcome::Opened);
    // An unsaved edit of the open catalog: switching saves it before the refusal.
    road().master().setRecNo(1);
    // Row 1 is the record with ID 2. The edit is left pending in the master table, so it reaches
    // the file only if the switch saves it.
    QVERIFY(road().masterSource().setValue(1, nameField(), u"изменено"_s));
    if (cancel)
        m_prompt->setNextCancel();
    else
        m_prompt->setNextAnswer(answer);
    m_host.calls.clear();
    QCOMPARE(road().open(entry(m_b, 2, u"Мебель"_s)), CatalogOpening::Outcome::Refused);
    QCOMPARE(readName(m_a, 2), u"изменено"_s);
    // The stored position is the record's ID, here 2, and not its row, which is 1.
    QCOMPARE(parameterOf(m_a, u"CursorCurrentPosition"_s), u"2"_s);

    // No catalog is open: connection closed, grid without columns, master table empty.
    QVERIFY(!road().isOpen());
    QVERIFY(!m_dm->easyConn());
    // An empty grid matters as much as the closed connection: rows of a left on screen would
    // appear under b's name.
    QCOMPARE(m_master->columnCount(), 0);
    QCOMPARE(m_detail->columnCount(), 0);
    QCOMPARE(road().master().recordCount(), 0);
    QVERIFY(m_description.isEmpty());
    QVERIFY(!m_state.LoadingCatalog);
    QCOMPARE(m_host.calls.last(), u"hideChangeWindow"_s);
    // The caption already names the refused catalog.
    QCOMPARE(m_state.CatalogName, u"Мебель"_s);
    // Cancelling is the user's own choice and stays silent. A wrong or empty answer gives exactly
    // one error message.
    if (cancel) {
        QVERIFY(m_messages.shown().isEmpty());
    } else {
        QCOMPARE(m_messages.shown().size(), 1);
        QCOMPARE(m_messages.shown()[0].text, u"Неверный пароль"_s);
        QCOMPARE(m_messages.shown()[0].caption, u"ОШИБКА"_s);
        QCOMPARE(m_messages.shown()[0].icon, MessageSink::Icon::Error);
    }

    // Saving does nothing: neither catalog's file changes.
    const QString before = readName(m_b, 1);
    // With nothing open, saving returns false and writes no file. The master table is empty at
    // this point, so a save that went ahead could put that emptiness into a catalog.
    QVERIFY(!road().saveDB());
    QCOMPARE(readName(m_b, 1), before);
    QCOMPARE(readName(m_a, 2), u"изменено"_s);
    // Disconnecting when nothing is open has to be allowed. After it there is no catalog for the
    // description to go to, so saving it returns false.
    road().disconnectDB();
    QVERIFY(!road().saveDescription());
}

// After a refusal the state already names the refused catalog, so comparing names or paths alone
// would take the next attempt for a reload and skip the password. The test makes sure that an open
// catalog is needed for a reload.
void TestCatalogOpening::sameCatalogAfterRefusalAsksAgain()
{
    fixture::writeDocument(CatalogDatabase::databasePath(m_a), u"table.xml"_s,
                           tableXml(u"<PasswordDBAccess>пароль</PasswordDBAccess>"_s, masterFields()));
    m_prompt->setNextAnswer(u"пароль"_s);
    QCOMPARE(road().open(entry(m_a, 1, u"Ткани"_s)), CatalogOpening::Outcome::Opened);
    road().open(entry(m_b, 2, u"Мебель"_s));
    m_prompt->setNextAnswer(u"не тот"_s);
    QCOMPARE(road().open(entry(m_a, 1, u"Ткани"_s)), CatalogOpening::Outcome::Refused);
    // The same catalog once more: nothing is open, so it is no reload and the password is asked.
    m_prompt->setNextAnswer(u"пароль"_s);
    QCOMPARE(road().open(entry(m_a, 1, u"Ткани"_s)), CatalogOpening::Outcome::Opened);
    // Asked at the first opening, at the refused one and at the last. Catalog b has no password
    // and adds nothing.
    QCOMPARE(m_prompt->askedCount(), 3);
    QVERIFY(!road().lastWasReload());
}

void TestCatalogOpening::closedCatalogReadOnly()
{
    QCOMPARE(road().open(entry(m_a, 1, u"Ткани"_s)), CatalogOpening::Outcome::Opened);
    // Writes the parameter into table.xml at once but leaves the running session as it is; the
    // reload below brings the closed mode into force.
    road().setCatalogDisabled(true);
    QCOMPARE(parameterOf(m_a, u"Disabled"_s), u"True"_s);
    QVERIFY(!m_state.CatalogClosed); // it shows at the next opening
    QCOMPARE(road().reload(), CatalogOpening::Outcome::Opened);
    QVERIFY(m_state.CatalogClosed);
    QCOMPARE(m_host.mode, u"Закрыто для изменений"_s);
    QVERIFY(!m_master->isEditable());
    QVERIFY(!m_detail->isEditable());
    // The columns are checked as well as the view, so that one cannot be edited while the other is
    // locked.
    for (GridColumn *c : m_master->columns())
        QVERIFY(!c->isEditable());
    QCOMPARE(road().dataOptions(), (ViewDataOptions{false, false, false, false}));
    // The data source itself refuses the value, so the lock does not depend on the grid alone.
    QVERIFY(!road().masterSource().setValue(0, nameField(), u"x"_s));
    // The argument is the ID of master record 1, the one that has the three detail rows. Closed
    // mode still shows them but takes no change.
    const auto detail = road().detailProvider()->detailSource(qlonglong(1));
    QCOMPARE(detail->rowCount(), 3);
    QVERIFY(!detail->setValue(0, detail->fieldIndex(u"tblDetails1"_s), u"x"_s));

    // The closed mode bars changes to the data, not to this parameter; otherwise a closed catalog
    // could not be opened for changes again.
    road().setCatalogDisabled(false);
    QCOMPARE(road().reload(), CatalogOpening::Outcome::Opened);
    QVERIFY(!m_state.CatalogClosed);
    QCOMPARE(m_host.mode, u"Редактирование"_s);
    QVERIFY(m_master->isEditable());
    QVERIFY(road().masterSource().setValue(0, nameField(), u"x"_s));
}

// The level is shown when the schema lists at least one detail field. An empty list, an empty
// element and a missing element all count as none.
void TestCatalogOpening::detailLevel_data()
{
    QTest::addColumn<QString>("details");
    QTest::addColumn<bool>("shown");
    QTest::newRow("fields") << u"<Details><Fields>"_s + field(u"tblDetails1"_s, u"Рулон"_s, u"varchar"_s) +
                                   u"</Fields></Details>"_s
                            << true;
    QTest::newRow("empty field list") << u"<Details><Fields/></Details>"_s << false;
    QTest::newRow("empty Details") << u"<Details/>"_s << false;
    QTest::newRow("no Details") << QString() << false;
}

void TestCatalogOpening::detailLevel()
{
    QFETCH(QString, details);
    QFETCH(bool, shown);
    // Only the schema changes from row to row. The three detail rows stay in the database
    // throughout, so their presence does not bring the level up.
    fixture::writeDocument(CatalogDatabase::databasePath(m_a), u"table.xml"_s,
                           u"<Table><General/><Fields>"_s + masterFields() + u"</Fields>"_s + details +
                               u"</Table>"_s);
    QCOMPARE(road().open(entry(m_a, 1, u"Ткани"_s)), CatalogOpening::Outcome::Opened);
    QCOMPARE(m_state.DetailsShown, shown);
    QCOMPARE(m_host.detailLevel, shown);
    QCOMPARE(m_detail->columnCount(), shown ? 1 : 0);
    // Without detail fields there is no provider, and callers have to expect null. The detail
    // table itself exists in both cases, as the next check shows.
    QCOMPARE(road().detailProvider() != nullptr, shown);
    QVERIFY(road().details());
    if (shown)
        QCOMPARE(road().detailProvider()->detailSource(qlonglong(1))->rowCount(), 3);
}

void TestCatalogOpening::cursorPosition_data()
{
    QTest::addColumn<QString>("position");
    QTest::addColumn<int>("row");
    // The position is an ID: 4 is the fourth record, which is row 3. The other rows cannot be
    // matched to a record and fall back to row 0.
    QTest::newRow("existing ID") << u"4"_s << 3;
    QTest::newRow("deleted ID") << u"42"_s << 0;
    QTest::newRow("not a number") << u"четыре"_s << 0;
    QTest::newRow("not set") << QString() << 0;
}

void TestCatalogOpening::cursorPosition()
{
    QFETCH(QString, position);
    QFETCH(int, row);
    fixture::writeDocument(
        CatalogDatabase::databasePath(m_a), u"table.xml"_s,
        tableXml(u"<CursorCurrentPosition>"_s + position + u"</CursorCurrentPosition>"_s, masterFields()));
    QCOMPARE(road().open(entry(m_a, 1, u"Ткани"_s)), CatalogOpening::Outcome::Opened);
    QCOMPARE(road().master().recNo(), row);
    QCOMPARE(m_host.cursor, row);
    // cursorRow() reports -1 when no record matches, and the opening then stays on the first
    // record. That is why 42 gives -1 here but row 0 above.
    QCOMPARE(CatalogOpening::cursorRow(road().master(), position), position == u"4"_s ? 3 : -1);
}

// Follows one edit through a full round: opening b posts it, saves it into a and stores the
// cursor, then b's records replace a's in the same master table, and opening a again reads the
// edit from the file.
void TestCatalogOpening::editKeptAcrossSwitching()
{
    QCOMPARE(road().open(entry(m_a, 1, u"Ткани"_s)), CatalogOpening::Outcome::Opened);
    // An edit left open in the grid (not posted) on record 3.
    QVERIFY(road().masterSource().setValue(2, nameField(), u"шёлк"_s));
    QCOMPARE(road().master().state(), Dataset::State::Edit);
    QCOMPARE(road().open(entry(m_b, 2, u"Мебель"_s)), CatalogOpening::Outcome::Opened);
    QCOMPARE(road().master().recordCount(), 3);
    QCOMPARE(road().master().valueAt(0, u"tblCurrent1"_s).toString(), u"стул 1"_s);
    QCOMPARE(road().open(entry(m_a, 1, u"Ткани"_s)), CatalogOpening::Outcome::Opened);
    QCOMPARE(road().master().valueAt(2, u"tblCurrent1"_s).toString(), u"шёлк"_s);
    // The cursor came back to the record that was current.
    QCOMPARE(road().master().recNo(), 2);
    // The edit went into a alone; b's records were not mixed up with it.
    QCOMPARE(readName(m_b, 1), u"стул 1"_s);
}

void TestCatalogOpening::saveOnlyIntoItsCatalog()
{
    QCOMPARE(road().open(entry(m_a, 1, u"Ткани"_s)), CatalogOpening::Outcome::Opened);
    QVERIFY(road().masterSource().setValue(0, nameField(), u"новое"_s));
    // The value set above is still an open edit, so saving has to post it before writing.
    QVERIFY(road().saveDB());
    QCOMPARE(readName(m_a, 1), u"новое"_s);
    // Without its connection the catalog is not open: nothing is written.
    road().master().edit();
    // Changes the record through the table itself and posts it, so a real change is waiting when
    // the save is refused.
    road().master().setValue(u"tblCurrent1"_s, u"потом"_s);
    road().master().post();
    // Closes the connection behind the back of the CatalogOpening. saveDB() must notice this by
    // itself and return false.
    m_dm->closeEasyConn();
    QVERIFY(!road().saveDB());
    QCOMPARE(readName(m_a, 1), u"новое"_s);
}

// Disconnecting differs from switching: unsaved records are dropped and the view is not stored,
// but the description is written. Code that needs the records kept has to call saveDB() first.
void TestCatalogOpening::disconnectLeavesNothingOpen()
{
    QCOMPARE(road().open(entry(m_a, 1, u"Ткани"_s)), CatalogOpening::Outcome::Opened);
    // Set by hand because catalog a has no default view. It shows that the name is cleared, and
    // that no saveView call is logged, even when a view was in use.
    m_state.ViewFile = m_a + u"Layouts/view.ini"_s;
    QVERIFY(road().masterSource().setValue(0, nameField(), u"не сохранится"_s));
    m_description.setPlainText(u"Новое описание"_s);
    m_host.calls.clear();
    road().disconnectDB();
    QVERIFY(!road().isOpen());
    QVERIFY(!m_dm->easyConn());
    QVERIFY(m_state.ViewFile.isEmpty());
    QCOMPARE(m_host.calls, QStringList{u"detachCatalog"_s});
    QVERIFY(!road().saveDB());
    QCOMPARE(readName(m_a, 1), u"ткань 1"_s);
    QFile readme(m_a + u"Data/readme.rtf"_s);
    QVERIFY(readme.open(QIODevice::ReadOnly));
    // RTF holds letters beyond ASCII as escaped windows-1251 bytes; these five are "Новое", the
    // first word of the text set above.
    QVERIFY(readme.readAll().contains("\\'cd\\'ee\\'e2\\'ee\\'e5"));
}

// Catalog a is opened first so that anything left over from it would be seen after b fails to
// open.
void TestCatalogOpening::missingDatabase()
{
    QVERIFY(QFile::remove(m_b + u"Data/database.edb"_s));
    QCOMPARE(road().open(entry(m_a, 1, u"Ткани"_s)), CatalogOpening::Outcome::Opened);
    m_host.calls.clear();
    QCOMPARE(road().open(entry(m_b, 2, u"Мебель"_s)), CatalogOpening::Outcome::NoDatabase);
    QCOMPARE(m_host.calls.last(), u"hideChangeWindow"_s);
    // As with a refused password, the old catalog is closed before the new one turns out to be
    // unusable, so none is open now.
    QVERIFY(!road().isOpen());
    // The grid keeps no columns, and the master table holds no other catalog's records.
    QCOMPARE(m_master->columnCount(), 0);
    QCOMPARE(m_masterCard->columnCount(), 0);
    QVERIFY(m_state.MasterColumnCaptions.isEmpty());
    QCOMPARE(road().master().recordCount(), 0);
    QVERIFY(!road().saveDB());
    // The missing database is reported through the outcome alone; it is up to the caller to tell
    // the user.
    QVERIFY(m_messages.shown().isEmpty());
}

void TestCatalogOpening::description()
{
    QTextDocument doc;
    doc.setPlainText(u"Ткани из льна и хлопка"_s);
    QFile f(m_a + u"Data/readme.rtf"_s);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Covers both ways RTF writes Cyrillic: the escaped bytes are "Ткани" in windows-1251, and the
    // code number 1105 is the letter ё. The question mark after it is the substitute for readers
    // without Unicode and must not show up in the text.
    f.write("{\\rtf1\\ansi\\ansicpg1251 \\'d2\\'ea\\'e0\\'ed\\'e8 \\u1105?\\par}");
    f.close();
    QCOMPARE(road().open(entry(m_a, 1, u"Ткани"_s)), CatalogOpening::Outcome::Opened);
    QCOMPARE(m_description.toPlainText(), u"Ткани ё"_s);
    m_description.setPlainText(u"Описание тканей"_s);
    // Switching saves the description into the old catalog.
    road().open(entry(m_b, 2, u"Мебель"_s));
    // The editor is shared by the catalogs, so b's text must replace the one just typed for a.
    QCOMPARE(m_description.toPlainText(), u"Description"_s);
    road().open(entry(m_a, 1, u"Ткани"_s));
    QCOMPARE(m_description.toPlainText(), u"Описание тканей"_s);
    // A catalog without a readme opens with an empty description and no message.
    QVERIFY(QFile::remove(m_b + u"Data/readme.rtf"_s));
    road().open(entry(m_b, 2, u"Мебель"_s));
    // A missing readme is a normal case, and the text of the catalog before must not stay in the
    // editor.
    QVERIFY(m_description.isEmpty());
    QVERIFY(m_messages.shown().isEmpty());
}

// A readme that is not RTF leaves the editor empty. If that empty editor were saved like any
// other, the user's notes would be lost, so the file may be replaced only after the description
// has been edited.
void TestCatalogOpening::unreadableDescriptionKept()
{
    QFile f(m_a + u"Data/readme.rtf"_s);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("plain notes, not rich text");
    f.close();
    // The failed description does not stop the opening; it costs one message and the catalog is
    // open.
    QCOMPARE(road().open(entry(m_a, 1, u"Ткани"_s)), CatalogOpening::Outcome::Opened);
    QVERIFY(road().isOpen());
    QVERIFY(m_description.isEmpty());
    QCOMPARE(m_messages.shown().size(), 1);
    QCOMPARE(m_messages.shown()[0].text, u"Ops"_s);
    QCOMPARE(m_messages.shown()[0].caption, u"Code"_s);
    // Leaving the catalog does not write the empty editor over the user's file ...
    road().open(entry(m_b, 2, u"Мебель"_s));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Compared byte for byte, because even a harmless-looking rewrite as RTF would count as a loss
    // here.
    QCOMPARE(f.readAll(), QByteArray("plain notes, not rich text"));
    f.close();
    // ... but a description typed since does replace it.
    road().open(entry(m_a, 1, u"Ткани"_s));
    // The reading fails again on this second visit, and this edit is what makes the save go ahead.
    m_description.setPlainText(u"новое"_s);
    QVERIFY(road().saveDescription());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().startsWith("{\\rtf"));
}

void TestCatalogOpening::defaultView()
{
    QFile ini(m_a + u"Layouts/Layouts.ini"_s);
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file name is taken relative to the Layouts folder. main.ini itself is never created,
    // since the recording host notes the name and reads nothing.
    ini.write("[Default]\r\nIniFile=main.ini\r\n");
    ini.close();
    QCOMPARE(road().open(entry(m_a, 1, u"Ткани"_s)), CatalogOpening::Outcome::Opened);
    QCOMPARE(m_state.ViewFile, m_a + u"Layouts/main.ini"_s);
    QVERIFY(m_host.calls.contains(u"loadView main.ini"_s));
    // Closing stores the current view; a catalog without a default view has none.
    m_host.calls.clear();
    road().open(entry(m_b, 2, u"Мебель"_s));
    // The view is saved while a is being closed, under a's file name. After that the name is
    // cleared, so b cannot write into a's view.
    QVERIFY(m_host.calls.contains(u"saveView main.ini"_s));
    QVERIFY(m_state.ViewFile.isEmpty());
    m_host.calls.clear();
    road().open(entry(m_a, 1, u"Ткани"_s));
    // Leaving b, which has no view file, must not store one. The log is joined because an entry
    // would have a file name behind "saveView", so looking for the bare word in the list would not
    // match.
    QVERIFY(!m_host.calls.join(u' ').contains(u"saveView"_s));
}

void TestCatalogOpening::damagedSchemaFails()
{
    // The XML breaks off in the middle, so it cannot be parsed. The database itself is sound,
    // which sets this case apart from a missing one.
    fixture::writeDocument(CatalogDatabase::databasePath(m_b), u"table.xml"_s, u"<Table><Fields>"_s);
    QCOMPARE(road().open(entry(m_b, 2, u"Мебель"_s)), CatalogOpening::Outcome::Failed);
    QCOMPARE(m_messages.shown().size(), 1);
    QCOMPARE(m_messages.shown()[0].caption, u"ОШИБКА"_s);
    // The loading flag has to be cleared on the failure path too, otherwise the program would go
    // on believing that an opening is under way.
    QVERIFY(!m_state.LoadingCatalog);
    QVERIFY(!road().isOpen());
    QVERIFY(!road().saveDB());
    QCOMPARE(m_host.calls.last(), u"hideChangeWindow"_s);
}

// The values for tblCurrent4 are put in with a foreign one, for tblCurrent9, between them. The
// list must leave that one out and keep the others in the order they were added.
void TestCatalogOpening::valueLists()
{
    {
        // The inner block closes this connection before the schema is written and the catalog is
        // opened.
        SQLite::Database db(CatalogDatabase::databasePath(m_a).toStdString(), SQLite::OPEN_READWRITE);
        db.exec("INSERT INTO tblCombo (ColumnName, Value) VALUES ('tblCurrent4', 'красный'), "
                "('tblCurrent9', 'x'), ('tblCurrent4', 'синий')");
    }
    fixture::writeDocument(CatalogDatabase::databasePath(m_a), u"table.xml"_s,
                           tableXml({}, field(u"tblCurrent4"_s, u"Цвет"_s, u"combo"_s)));
    QCOMPARE(road().open(entry(m_a, 1, u"Ткани"_s)), CatalogOpening::Outcome::Opened);
    QCOMPARE(m_state.ComboValueLists.value(u"tblCurrent4"_s), (QStringList{u"красный"_s, u"синий"_s}));
    // There is an image entry for each value even though no picture was stored, so both lists can
    // be read with the same index.
    QCOMPARE(m_state.ComboImageLists.value(u"tblCurrent4"_s).size(), 2);
    const GridColumn *c = m_master->columnByField(u"tblCurrent4"_s);
    QCOMPARE(c->comboItems().size(), 2);
    // The image index is the position in the list: "синий" is the second value and so has index 1.
    QCOMPARE(c->comboItems()[1].imageIndex, 1);
    // The next catalog has lists of its own only.
    road().open(entry(m_b, 2, u"Мебель"_s));
    // Catalog b has no combo field. A list left from a could otherwise be offered for a column of
    // the same name.
    QVERIFY(m_state.ComboValueLists.isEmpty());
}

// QTEST_MAIN supplies main() with the application object. The moc file is included at the end
// because the class with Q_OBJECT is defined in this source file and not in a header, and the
// generated code needs to see the definition.
QTEST_MAIN(TestCatalogOpening)
#include "tst_catalogopening.moc"
