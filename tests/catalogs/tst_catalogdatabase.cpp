// CatalogDatabase: a new file has every table and the schema version; an older file is brought up
// keeping its rows and documents; files it must not touch are refused with CatalogError.

#include "catalogs/catalogdatabase.h"
#include "core/datasetsql.h"
#include "core/documentstore.h"
#include "core/memorydataset.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vellumix;
using namespace Qt::StringLiterals;

namespace {

// Checks how CatalogDatabase creates, opens and upgrades a catalog file, and when it refuses one.
// Before each test function and data row, init sets up a new temporary folder and a path whose
// Data folder is missing: create has to make that folder, while tests that write the file
// themselves make it first. The upgrade tests build an old file through a plain SQLite connection,
// close it, then open it through CatalogDatabase and compare columns, rows and documents. The
// query helpers turn SQL NULL into -1 or "<null>", so that a comparison can show it.
qint64 scalar(SQLite::Database &db, const QString &sql)
{
    SQLite::Statement q(db, sql.toStdString());
    q.executeStep();
    return q.getColumn(0).isNull() ? -1 : q.getColumn(0).getInt64();
}

// A query without a row and a NULL value both give "<null>", which keeps them apart from an empty
// string.
QString text(SQLite::Database &db, const QString &sql)
{
    SQLite::Statement q(db, sql.toStdString());
    if (!q.executeStep() || q.getColumn(0).isNull())
        return u"<null>"_s;
    return QString::fromStdString(q.getColumn(0).getString());
}

QStringList names(const FieldDefs &fields)
{
    QStringList out;
    for (const FieldDef &f : fields)
        out << f.name;
    return out;
}

} // namespace

class TestCatalogDatabase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void createMakesEveryTable();
    void createRefusesExistingFile();
    void openKeepsCurrentVersion();
    void upgradeFromVersionZero();
    void upgradeAddsKeyToTableWithout();
    void refusals_data();
    void refusals();
    void databasePath_data();
    void databasePath();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestCatalogDatabase::init()
{
    // Replacing the pointer deletes the previous folder with its files, so no catalog reaches the
    // next test.
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(u"Ткани/Data/database.edb"_s); // the Data folder does not exist yet
}

void TestCatalogDatabase::createMakesEveryTable()
{
    auto c = CatalogDatabase::create(m_path);
    QVERIFY(QFile::exists(m_path));
    QCOMPARE(c->schemaVersion(), CatalogDatabase::SchemaVersion);
    // The lists are compared in order, so a column in the wrong place fails as well as a missing
    // one.
    QCOMPARE(names(c->fields(u"tblCurrent"_s)), (QStringList{u"ID"_s, u"GUID"_s, u"TS"_s, u"Wizard"_s}));
    QCOMPARE(names(c->fields(u"tblDetails"_s)),
             (QStringList{u"ID"_s, u"CurrentID"_s, u"GUID"_s, u"TS"_s, u"Wizard"_s}));
    QCOMPARE(names(c->fields(u"tblCombo"_s)),
             (QStringList{u"ID"_s, u"ColumnName"_s, u"Value"_s, u"Description"_s, u"Image"_s}));
    QVERIFY(datasetsql::tableExists(c->db(), u"tblXml"_s));
    QCOMPARE(c->fields(u"tblCurrent"_s).at(0).kind, FieldKind::Integer);
    QCOMPARE(c->fields(u"tblCurrent"_s).at(2).kind, FieldKind::DateTime);
    QCOMPARE(c->fields(u"tblCombo"_s).at(4).kind, FieldKind::Blob);
    // The index is found by the column in its SQL, not by its name. Indexes that SQLite makes by
    // itself have NULL there and do not match LIKE.
    QCOMPARE(scalar(c->db(),
                    u"SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'tblDetails' "
                    u"AND sql LIKE '%CurrentID%'"_s),
             1);
    QCOMPARE(text(c->db(), u"PRAGMA journal_mode"_s), u"delete"_s);
    // SQLite does not store this setting in the file, so the value belongs to the connection that
    // create returned.
    QCOMPARE(scalar(c->db(), u"PRAGMA synchronous"_s), 2); // FULL
    QCOMPARE(c->integrityCheck(), u"ok"_s);
    // The tables work with the datasets and the document store at once.
    DocumentStore store(&c->db());
    store.write(u"table.xml"_s, u"<Table/>"_s);
    MemoryDataset ds;
    ds.load(c->db());
    QVERIFY(ds.append());
    ds.setValue(u"Wizard"_s, u"Заказ"_s);
    QVERIFY(ds.post());
    QCOMPARE(ds.save(c->db()).inserted, 1);
}

void TestCatalogDatabase::createRefusesExistingFile()
{
    // The returned catalog is closed at the end of this statement, so the next create is refused
    // because the file exists, not because it is in use.
    QVERIFY(CatalogDatabase::create(m_path));
    QVERIFY_THROWS_EXCEPTION(CatalogError, CatalogDatabase::create(m_path));
    auto c = CatalogDatabase::open(m_path); // still a sound catalog
    QCOMPARE(c->integrityCheck(), u"ok"_s);
}

void TestCatalogDatabase::openKeepsCurrentVersion()
{
    {
        // The inner block closes the catalog, so the later open reads the row from the file.
        auto c = CatalogDatabase::create(m_path);
        c->db().exec("INSERT INTO tblCurrent (Wizard) VALUES ('w')");
    }
    auto c = CatalogDatabase::open(m_path);
    QCOMPARE(c->schemaVersion(), CatalogDatabase::SchemaVersion);
    QCOMPARE(text(c->db(), u"SELECT Wizard FROM tblCurrent"_s), u"w"_s);
    QCOMPARE(c->path(), m_path);
}

void TestCatalogDatabase::upgradeFromVersionZero()
{
    // A file made before the schema had a version: a master table without "Wizard", documents,
    // no details table and no value lists.
    QVERIFY(QDir().mkpath(QFileInfo(m_path).absolutePath()));
    {
        SQLite::Database old(m_path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        old.exec("CREATE TABLE tblCurrent (ID INTEGER PRIMARY KEY, Name VARCHAR(512), Price REAL)");
        // The gap between 1 and 5 would show an upgrade that renumbers rows, and the NULL price
        // one that fills in missing values.
        old.exec("INSERT INTO tblCurrent VALUES (1, 'Бархат', 10.5), (5, 'Шёлк', NULL)");
        DocumentStore::ensureTable(old);
        DocumentStore(&old).write(u"info.xml"_s, u"<Info><Name>Ткани</Name></Info>"_s);
        // SQLite starts user_version at 0. This confirms that making the document table did not
        // change it, so open meets an unversioned file.
        QCOMPARE(scalar(old, u"PRAGMA user_version"_s), 0);
    }
    auto c = CatalogDatabase::open(m_path);
    QCOMPARE(c->schemaVersion(), CatalogDatabase::SchemaVersion);
    // Only "Wizard" is added to an existing master table; the GUID and TS columns of a new catalog
    // are not.
    QCOMPARE(names(c->fields(u"tblCurrent"_s)), (QStringList{u"ID"_s, u"Name"_s, u"Price"_s, u"Wizard"_s}));
    QVERIFY(datasetsql::tableExists(c->db(), u"tblDetails"_s));
    QVERIFY(datasetsql::tableExists(c->db(), u"tblCombo"_s));
    // The subquery fixes the order of the rows. Without ifnull the NULL price would make the whole
    // joined text NULL, and group_concat would leave row 5 out.
    QCOMPARE(text(c->db(), u"SELECT group_concat(ID || ':' || Name || ':' || ifnull(Price, '-'), ' ') FROM "
                           u"(SELECT * FROM tblCurrent ORDER BY ID)"_s),
             u"1:Бархат:10.5 5:Шёлк:-"_s);
    QCOMPARE(DocumentStore(&c->db()).read(u"info.xml"_s), u"<Info><Name>Ткани</Name></Info>"_s);
    QCOMPARE(c->integrityCheck(), u"ok"_s);
    // Closing here makes the second open start from what the upgrade wrote to the file.
    c.reset();
    // The second open has nothing left to do.
    auto again = CatalogDatabase::open(m_path);
    // ID, Name, Price and Wizard: a column added twice would make five or fail.
    QCOMPARE(names(again->fields(u"tblCurrent"_s)).size(), 4);
}

void TestCatalogDatabase::upgradeAddsKeyToTableWithout()
{
    QVERIFY(QDir().mkpath(QFileInfo(m_path).absolutePath()));
    {
        SQLite::Database old(m_path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // SQLite cannot add a primary key with ALTER TABLE ADD COLUMN, so giving this table one
        // means moving its rows. That is where rows could be lost or change order.
        old.exec("CREATE TABLE tblDetails (CurrentID INTEGER, Roll TEXT)");
        old.exec("INSERT INTO tblDetails VALUES (1, 'r1'), (1, 'r2'), (2, 'r3')");
    }
    auto c = CatalogDatabase::open(m_path);
    QCOMPARE(names(c->fields(u"tblDetails"_s)),
             (QStringList{u"ID"_s, u"CurrentID"_s, u"Roll"_s, u"Wizard"_s}));
    // The new keys follow the order of insertion: r1 gets 1, r2 gets 2, r3 gets 3.
    QCOMPARE(
        text(c->db(), u"SELECT group_concat(ID || Roll, ' ') FROM (SELECT * FROM tblDetails ORDER BY ID)"_s),
        u"1r1 2r2 3r3"_s);
    // The index on CurrentID is also made for a details table that was already there.
    QCOMPARE(scalar(c->db(), u"SELECT count(*) FROM sqlite_master WHERE name = 'tblDetails_CurrentID'"_s), 1);
}

void TestCatalogDatabase::refusals_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing file") << u"missing"_s;
    QTest::newRow("not a database") << u"garbage"_s;
    QTest::newRow("newer schema") << u"newer"_s;
}

void TestCatalogDatabase::refusals()
{
    QFETCH(QString, kind);
    QVERIFY(QDir().mkpath(QFileInfo(m_path).absolutePath()));
    QByteArray before;
    if (kind == u"garbage") {
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    } else if (kind == u"newer") {
        // The catalog is complete and only its version number is raised, so the refusal rests on
        // that number alone. It is closed again at the end of the statement.
        CatalogDatabase::create(m_path)->db().exec("PRAGMA user_version = 99");
    }
    // Only the "missing" row has no file here, so an empty "before" later stands for that case.
    if (QFile::exists(m_path)) {
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        before = f.readAll();
    }
    try {
        // An exception of another type is not caught below and fails the test too.
        CatalogDatabase::open(m_path);
        QFAIL("open did not refuse");
    } catch (const CatalogError &e) {
        QVERIFY(!e.message().isEmpty());
    }
    if (!before.isEmpty()) { // the refused file is left as it was
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    } else {
        // A refused open must not leave a new, empty database behind at the missing path.
        QVERIFY(!QFile::exists(m_path));
    }
}

void TestCatalogDatabase::databasePath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("path");
    // However many slashes end the folder, one separator is left before "Data", and a relative
    // folder stays relative.
    QTest::newRow("no separator") << u"/w/Ткани"_s << u"/w/Ткани/Data/database.edb"_s;
    QTest::newRow("slash") << u"/w/Ткани/"_s << u"/w/Ткани/Data/database.edb"_s;
    QTest::newRow("several slashes") << u"/w/Ткани//"_s << u"/w/Ткани/Data/database.edb"_s;
    QTest::newRow("relative") << u"cat"_s << u"cat/Data/database.edb"_s;
}

void TestCatalogDatabase::databasePath()
{
    QFETCH(QString, folder);
    QFETCH(QString, path);
    QCOMPARE(CatalogDatabase::databasePath(folder), path);
}

QTEST_GUILESS_MAIN(TestCatalogDatabase)
#include "tst_catalogdatabase.moc"
