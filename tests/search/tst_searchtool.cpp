// vellumix-tool search and reindex, run as a user runs them. The front vellumix-tool answers a
// search itself when the catalog's index is ready and hands everything else to
// vellumix-tool-full; a copy of the front without the full tool beside it shows which path ran.

#include "catalogfixture.h"
#include "search/words/wordtable.h"
#include "search/words/wordtokenizer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace vellumix;
using namespace vellumix::testing;
using namespace Qt::StringLiterals;

namespace {

// An exitCode of -1 means that the program did not start, did not finish in time or crashed. The
// tool's own codes in these tests are 0, 1 and 2, so the two cannot be confused.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// waitForFinished() is false both when the program cannot be started and when it runs for more
// than 60 seconds. In either case the defaults are returned, with empty output.
Run run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(60000))
        return r;
    // After a crash exitCode() has no useful value, so it is replaced by -1.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Both programs are taken from the build tree, where they lie in the same folder. That is how the
// front finds the full tool in the tests that use tool().
const QString kFront = QStringLiteral(VELLUMIX_BINARY_DIR "/src/tool/vellumix-tool");
const QString kFull = QStringLiteral(VELLUMIX_BINARY_DIR "/src/tool/vellumix-tool-full");

Run tool(const QStringList &args)
{
    return run(kFront, args);
}

Run full(const QStringList &args)
{
    return run(kFull, args);
}

QString databaseFile(const QString &folder)
{
    return folder + u"/Data/database.edb"_s;
}

// The connection lasts only for this call, so the file is closed again before a tool is started on
// it.
void exec(const QString &folder, const char *sql)
{
    SQLite::Database db(databaseFile(folder).toStdString(), SQLite::OPEN_READWRITE);
    WordTokenizer::registerOn(db.getHandle()); // dropping tblWords needs it
    db.exec(sql);
}

// A file that cannot be opened reads as empty.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// "красный стол" matches records 1 and 3 and "стол" all three, so a phrase and a single word give
// different answers.
const QStringList kRecords = {u"Большой красный стол"_s, u"стол синий"_s, u"КРАСНЫЙ СТОЛ"_s};

// A catalog in one of the states the front must leave to the full tool.
void makeCatalog(const QString &folder, const QString &state)
{
    // The word "стол" is put only into GUID and Wizard, which are not indexed. A search for it
    // must therefore find nothing, whichever tool answers.
    if (state == u"no indexed field") {
        QDir().mkpath(folder + u"/Data"_s);
        SQLite::Database db(databaseFile(folder).toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE tblCurrent (ID INTEGER PRIMARY KEY, GUID TEXT, TS REAL, Wizard TEXT, CurrentID "
                "INTEGER)");
        db.exec("INSERT INTO tblCurrent VALUES (1, 'стол', 1.5, 'стол', 7)");
        return;
    }
    // The returned connection is not kept, so the database is closed at the end of this statement
    // and the tool below can work on the file.
    createCatalog(folder, kRecords);
    if (state == u"no tblWords")
        return;
    // Opened once by the full tool: the current schema version and an index of our form.
    full({u"reindex"_s, folder});
    // Each state changes one thing in a catalog that is otherwise ready; "ready" matches none of
    // the branches and stays as the full tool left it. The schema version and write-ahead mode are
    // stored in the database file, so they are still there when the next program opens it.
    if (state == u"older schema version")
        exec(folder, "PRAGMA user_version = 0");
    else if (state == u"tblWords of another form")
        exec(folder, "DROP TABLE tblWords; CREATE VIRTUAL TABLE tblWords USING fts5(Words)");
    else if (state == u"write-ahead journal")
        exec(folder, "PRAGMA journal_mode = WAL");
}

} // namespace

// Qt Test runs initTestCase() once before the other tests, wherever it stands among the slots, so
// the copied front exists for all of them.
class TestSearchTool final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void search_data();
    void search();
    void reindexFollowsChanges();
    void badArguments_data();
    void badArguments();
    void notADatabase();
    void initTestCase();
    void frontAndFullAgree_data();
    void frontAndFullAgree();
    void fullToolWhenNotReady_data();
    void fullToolWhenNotReady();
    void otherCommandsReachFullTool();

private:
    // The front alone: whatever it hands on fails to start, so a search it answers was its own.
    QTemporaryDir m_alone;
    QString m_frontAlone;
};

// The tool prints one ID per line in ascending order and exits with 0 if anything was found and
// with 1 if not.
void TestSearchTool::search_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::newRow("phrase") << u"красный стол"_s << 0 << u"1\n3\n"_s;
    QTest::newRow("one word, ascending") << u"стол"_s << 0 << u"1\n2\n3\n"_s;
    QTest::newRow("no match prints nothing") << u"зелёный"_s << 1 << QString();
    QTest::newRow("empty query prints nothing") << QString() << 1 << QString();
    // Taken as an operator, OR would match all three records. Taken as text, the query is a phrase
    // of three neighbouring words that no record has.
    QTest::newRow("syntax is text") << u"красный OR синий"_s << 1 << QString();
}

void TestSearchTool::search()
{
    QFETCH(QString, query);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The catalog has no tblWords yet: the first search builds it.
    createCatalog(dir.path(), {u"Большой красный стол"_s, u"стол синий"_s, u"КРАСНЫЙ СТОЛ"_s});
    const Run r = tool({u"search"_s, dir.path(), query});
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.out, out);
}

// The blocks close the test's own connections before the tool opens the same file. The changes are
// made in SQL, past the index, so only reindex can bring them in.
void TestSearchTool::reindexFollowsChanges()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    {
        auto db = createCatalog(dir.path(), {u"красный стол"_s});
    }
    QCOMPARE(tool({u"reindex"_s, dir.path()}).exitCode, 0);
    {
        SQLite::Database db(dir.filePath(u"Data/database.edb"_s).toStdString(), SQLite::OPEN_READWRITE);
        setDescription(db, 1, u"синий стол"_s);
        // The new record gets ID 2. The phrase has thus moved from record 1 to record 2, and the
        // searches below tell an old index from a new one by which ID they print.
        addRecord(db, u"красный стол"_s);
    }
    // Until the rebuild the index still has the old text.
    QCOMPARE(tool({u"search"_s, dir.path(), u"красный стол"_s}).out, u"1\n"_s);
    QCOMPARE(tool({u"reindex"_s, dir.path()}).exitCode, 0);
    QCOMPARE(tool({u"search"_s, dir.path(), u"красный стол"_s}).out, u"2\n"_s);
    QCOMPARE(tool({u"search"_s, dir.path(), u"синий"_s}).out, u"1\n"_s);
}

// A wrong number of arguments exits with 2, and a correct call that fails on its folder exits with
// 1. The first row has a folder that does not exist as well as a missing query, and the missing
// query decides.
void TestSearchTool::badArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("search without query") << QStringList{u"search"_s, u"/nonexistent"_s} << 2;
    QTest::newRow("search with extra") << QStringList{u"search"_s, u"a"_s, u"b"_s, u"c"_s} << 2;
    QTest::newRow("reindex without folder") << QStringList{u"reindex"_s} << 2;
    QTest::newRow("search in no catalog") << QStringList{u"search"_s, u"/nonexistent"_s, u"x"_s} << 1;
    QTest::newRow("reindex no catalog") << QStringList{u"reindex"_s, u"/nonexistent"_s} << 1;
}

// Errors go to the error stream only, so standard output never holds anything but results.
void TestSearchTool::badArguments()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    const Run r = tool(args);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY(r.out.isEmpty());
    QVERIFY(!r.err.isEmpty());
}

// The file is there and can be read but does not start with the header of an SQLite database. Both
// commands must report this and exit with 1.
void TestSearchTool::notADatabase()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir().mkpath(dir.filePath(u"Data"_s)));
    QFile junk(dir.filePath(u"Data/database.edb"_s));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    // Closing writes the buffered bytes out before another process reads the file.
    junk.close();
    for (const QString &command : {u"search"_s, u"reindex"_s}) {
        QStringList args{command, dir.path()};
        if (command == u"search")
            args << u"стол"_s;
        const Run r = tool(args);
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.out.isEmpty());
        QVERIFY(!r.err.isEmpty());
    }
}

// The front is copied into a folder of its own, where no full tool lies beside it. The permissions
// are set explicitly because the copy must be executable.
void TestSearchTool::initTestCase()
{
    QVERIFY(m_alone.isValid());
    m_frontAlone = m_alone.filePath(u"vellumix-tool"_s);
    QVERIFY(QFile::copy(kFront, m_frontAlone));
    QVERIFY(QFile::setPermissions(m_frontAlone, QFile::permissions(kFront)));
}

// The rows name no expected result, because the full tool's answer to the same arguments is the
// measure. What matters is that the queries reach places where two separate implementations could
// part: word splitting, cutting, quoting and folder names.
void TestSearchTool::frontAndFullAgree_data()
{
    QTest::addColumn<QString>("folderSuffix");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("columnAdded");
    // The 33 Russian letters and 12 Latin ones make 45, more than the 40 letters of a word that
    // are kept.
    const QString w45 = u"абвгдеёжзийклмнопрстуфхцчшщъыьэюяabcdefghijkl"_s;
    QTest::newRow("phrase") << QString() << u"красный стол"_s << false;
    QTest::newRow("order matters") << QString() << u"стол красный"_s << false;
    QTest::newRow("one word") << QString() << u"СТОЛ"_s << false;
    QTest::newRow("no match") << QString() << u"зелёный"_s << false;
    QTest::newRow("empty query") << QString() << QString() << false;
    QTest::newRow("only delimiters") << QString() << u" -,. "_s << false;
    QTest::newRow("and is a word") << QString() << u"and"_s << false;
    QTest::newRow("numbers split at the hyphen") << QString() << u"10-12"_s << false;
    QTest::newRow("45 letters") << QString() << w45 << false;
    QTest::newRow("syntax is text") << QString() << u"красный OR синий"_s << false;
    QTest::newRow("quotes in the query") << QString() << u"\"красный\" стол"_s << false;
    QTest::newRow("FTS5 operators") << QString() << u"NEAR(стол*) ^синий"_s << false;
    QTest::newRow("excluded fields") << QString() << QString::fromLatin1(kWizardValue) << false;
    // This character takes two UTF-16 units and four UTF-8 bytes, so handling it unit by unit
    // would break it.
    QTest::newRow("beyond the BMP") << QString() << u"\U00010428"_s << false;
    QTest::newRow("folder with a slash") << u"/"_s << u"стол"_s << false;
    QTest::newRow("folder with slashes") << u"//"_s << u"стол"_s << false;
    // The index is rebuilt when columns change, not when a catalog is opened: both tools go on
    // with the index as it is until then.
    QTest::newRow("column added since the index was built") << QString() << u"новое"_s << true;
}

// The front copy runs before the full tool, so the file comparison around it sees only what the
// front did.
void TestSearchTool::frontAndFullAgree()
{
    QFETCH(QString, folderSuffix);
    QFETCH(QString, query);
    QFETCH(bool, columnAdded);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    makeCatalog(dir.path(), u"ready"_s);
    if (columnAdded)
        exec(dir.path(),
             "ALTER TABLE tblCurrent ADD COLUMN Extra TEXT; UPDATE tblCurrent SET Extra = 'новое'");
    const QStringList args{u"search"_s, dir.path() + folderSuffix, query};
    const QByteArray before = fileBytes(databaseFile(dir.path()));
    const Run quick = run(m_frontAlone, args);
    QCOMPARE(fileBytes(databaseFile(dir.path())), before); // the front never writes
    const Run reference = full(args);
    // "cannot run" is what the front reports when it fails to start the full tool. Its absence
    // shows that the front answered the search itself.
    QVERIFY2(!quick.err.contains(u"cannot run"_s), qPrintable(quick.err));
    QCOMPARE(quick.exitCode, reference.exitCode);
    QCOMPARE(quick.out, reference.out);
    QCOMPARE(quick.err, reference.err);
    QCOMPARE(tool(args).out, reference.out);
}

// The first four states are ones the full tool puts right during its search, so the front can
// answer the next one. Without an indexed field there is no index to build, so that catalog never
// becomes ready.
void TestSearchTool::fullToolWhenNotReady_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("readyAfter"); // whether the full tool's run leaves it to the front
    QTest::newRow("no tblWords") << u"no tblWords"_s << u"красный стол"_s << true;
    QTest::newRow("older schema version") << u"older schema version"_s << u"красный стол"_s << true;
    QTest::newRow("tblWords of another form") << u"tblWords of another form"_s << u"красный стол"_s << true;
    QTest::newRow("write-ahead journal") << u"write-ahead journal"_s << u"красный стол"_s << true;
    QTest::newRow("no indexed field") << u"no indexed field"_s << u"стол"_s << false;
    // Here the catalog is ready from the start and it is the query that the front passes on.
    // Running the full tool changes nothing about that, hence false.
    QTest::newRow("query with a byte order mark") << u"ready"_s << u"\uFEFFкрасный стол"_s << false;
}

// Two catalogs in the same state are needed because the full tool may change the one it runs on.
// The twin lets it be run directly from the same starting point as the run through the front.
void TestSearchTool::fullToolWhenNotReady()
{
    QFETCH(QString, state);
    QFETCH(QString, query);
    QFETCH(bool, readyAfter);
    QTemporaryDir dir;
    QTemporaryDir twin;
    QVERIFY(dir.isValid() && twin.isValid());
    makeCatalog(dir.path(), state);
    makeCatalog(twin.path(), state);
    const QStringList args{u"search"_s, dir.path(), query};

    const QByteArray before = fileBytes(databaseFile(dir.path()));
    // With no full tool to start, the front must fail with an error and print no result, and it
    // must leave the file as it was.
    const Run alone = run(m_frontAlone, args);
    QCOMPARE(alone.exitCode, 1);
    QVERIFY(alone.out.isEmpty());
    QVERIFY2(alone.err.contains(u"cannot run"_s), qPrintable(alone.err));
    QCOMPARE(fileBytes(databaseFile(dir.path())), before);

    // Through the front, the full tool does the whole work, as on the twin run by it directly.
    const Run viaFront = tool(args);
    const Run reference = full({u"search"_s, twin.path(), query});
    QCOMPARE(viaFront.exitCode, reference.exitCode);
    QCOMPARE(viaFront.out, reference.out);
    // Only the presence of an error text is compared, since the two runs work on different folders
    // and a message may name its folder.
    QCOMPARE(viaFront.err.isEmpty(), reference.err.isEmpty());

    // The same search by the front alone shows whether the run through the full tool left the
    // catalog ready. For the write-ahead state this means that the journal mode was changed as
    // well.
    const Run again = run(m_frontAlone, args);
    QCOMPARE(!again.err.contains(u"cannot run"_s), readyAfter);
    if (readyAfter) {
        QCOMPARE(again.exitCode, reference.exitCode);
        QCOMPARE(again.out, reference.out);
        // The stored CREATE statement must be exactly the one in WordTable, so a tblWords of
        // another form has to be replaced and not just filled again.
        SQLite::Database db(databaseFile(dir.path()).toStdString(), SQLite::OPEN_READONLY);
        QCOMPARE(QByteArray::fromStdString(
                     db.execAndGet("SELECT sql FROM sqlite_schema WHERE name = 'tblWords'").getString()),
                 QByteArray(WordTable::kCreateSql));
    }
}

// Commands other than search must give the same output through the front as from the full tool
// directly, including the error text for an unknown command.
void TestSearchTool::otherCommandsReachFullTool()
{
    const Run help = tool({u"help"_s});
    QCOMPARE(help.exitCode, 0);
    QCOMPARE(help.out, full({u"help"_s}).out);
    QVERIFY(help.out.contains(u"  search "_s) && help.out.contains(u"  reindex "_s));
    const Run unknown = tool({u"no-such-command"_s});
    QCOMPARE(unknown.exitCode, 2);
    QCOMPARE(unknown.err, full({u"no-such-command"_s}).err);
    // Run from another working folder, the front still finds the full tool beside itself.
    QProcess p;
    // A full tool looked up relative to the working folder would not be found from the root
    // folder, so equal output shows that the front goes by its own location.
    p.setWorkingDirectory(QDir::rootPath());
    p.start(kFront, {u"help"_s});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), help.out);
}

QTEST_GUILESS_MAIN(TestSearchTool)
#include "tst_searchtool.moc"
