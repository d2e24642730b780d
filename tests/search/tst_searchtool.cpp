// vellumix-tool search and reindex, run as a user runs them.

#include "catalogfixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace vellumix::testing;
using namespace Qt::StringLiterals;

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

Run tool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(VELLUMIX_BINARY_DIR "/src/tool/vellumix-tool"), args);
    Run r;
    if (!p.waitForFinished(60000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace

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
};

void TestSearchTool::search_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::newRow("phrase") << u"красный стол"_s << 0 << u"1\n3\n"_s;
    QTest::newRow("one word, ascending") << u"стол"_s << 0 << u"1\n2\n3\n"_s;
    QTest::newRow("no match prints nothing") << u"зелёный"_s << 1 << QString();
    QTest::newRow("empty query prints nothing") << QString() << 1 << QString();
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
        addRecord(db, u"красный стол"_s);
    }
    // Until the rebuild the index still has the old text.
    QCOMPARE(tool({u"search"_s, dir.path(), u"красный стол"_s}).out, u"1\n"_s);
    QCOMPARE(tool({u"reindex"_s, dir.path()}).exitCode, 0);
    QCOMPARE(tool({u"search"_s, dir.path(), u"красный стол"_s}).out, u"2\n"_s);
    QCOMPARE(tool({u"search"_s, dir.path(), u"синий"_s}).out, u"1\n"_s);
}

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

void TestSearchTool::badArguments()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    const Run r = tool(args);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY(r.out.isEmpty());
    QVERIFY(!r.err.isEmpty());
}

void TestSearchTool::notADatabase()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir().mkpath(dir.filePath(u"Data"_s)));
    QFile junk(dir.filePath(u"Data/database.edb"_s));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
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

QTEST_GUILESS_MAIN(TestSearchTool)
#include "tst_searchtool.moc"
