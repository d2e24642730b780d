// vellumix-tool import / export: exit codes, messages on standard error, all-or-nothing import,
// catalog folders given with or without a trailing separator.

#include "catalogs/catalogdatabase.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace vellumix;
using namespace Qt::StringLiterals;

// Runs the built vellumix-tool as a child process and judges it by exit code, standard error and
// the rows in the catalog: 2 for bad arguments, 1 for a failed job, 0 for success. The test
// functions share one catalog made in initTestCase, so their order matters: the refused import
// must leave tblCurrent empty before importThenExport counts its own rows. The row counter opens
// and closes the catalog for each call, so the test holds no connection while the tool runs.
class TestCatalogDatabaseTool : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_tool;
    QString m_catalog;
    // Both outputs belong to the last run that finished; a run that returns -1 leaves them
    // unchanged.
    QByteArray m_out;
    QByteArray m_err;

    // Gives -1 when the tool does not start or end within 30 seconds and -2 when it crashes, so
    // neither can pass for an expected exit code.
    int run(const QStringList &args)
    {
        QProcess p;
        p.start(m_tool, args);
        if (!p.waitForFinished(30000))
            return -1;
        m_out = p.readAllStandardOutput();
        m_err = p.readAllStandardError();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    }

    // Without bytes the array is null and only the path is built, as for an export target that
    // must not exist yet.
    QString file(const QString &name, const QByteArray &bytes = {})
    {
        const QString path = m_dir.filePath(name);
        if (!bytes.isNull()) {
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write(bytes);
        }
        return path;
    }

    // The table name is joined into the SQL because SQLite cannot bind one; pass only fixed names.
    qint64 count(const char *table)
    {
        auto c = CatalogDatabase::open(CatalogDatabase::databasePath(m_catalog));
        SQLite::Statement q(c->db(), std::string("SELECT count(*) FROM ") + table);
        q.executeStep();
        return q.getColumn(0).getInt64();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_tool = QStringLiteral(VELLUMIX_BINARY_DIR "/src/tool/vellumix-tool");
        // A skip in initTestCase skips every test function of the class.
        if (!QFile::exists(m_tool))
            QSKIP("vellumix-tool is not built");
        QVERIFY(m_dir.isValid());
        m_catalog = m_dir.filePath(u"Ткани"_s);
        auto c = CatalogDatabase::create(CatalogDatabase::databasePath(m_catalog));
        // The CSV headers below name these added columns. Width is REAL, which is what makes a
        // word in it a bad value.
        c->db().exec("ALTER TABLE tblCurrent ADD COLUMN Name VARCHAR(512)");
        c->db().exec("ALTER TABLE tblCurrent ADD COLUMN Width REAL");
        c->db().exec("ALTER TABLE tblDetails ADD COLUMN Roll VARCHAR(512)");
    }

    void badArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        // "x" is no catalog, yet 2 and not 1 is expected: the arguments are judged before the
        // catalog is looked for.
        QTest::newRow("import without file") << QStringList{u"import"_s, u"x"_s};
        QTest::newRow("import unknown option") << QStringList{u"import"_s, u"x"_s, u"y.csv"_s, u"--all"_s};
        QTest::newRow("export with three") << QStringList{u"export"_s, u"a"_s, u"b"_s, u"c"_s};
        QTest::newRow("bench-data without folder") << QStringList{u"bench-data"_s, u"load"_s};
    }

    void badArguments()
    {
        QFETCH(QStringList, args);
        QCOMPARE(run(args), 2);
        QVERIFY(!m_err.isEmpty());
    }

    void notFound_data()
    {
        QTest::addColumn<QStringList>("args");
        // Each row lacks just one thing, so the exit code can come only from that.
        QTest::newRow("no catalog") << QStringList{u"import"_s, m_dir.filePath(u"nothing"_s),
                                                   file(u"ok.csv"_s, "Name\na\n")};
        QTest::newRow("no csv") << QStringList{u"import"_s, m_catalog, m_dir.filePath(u"missing.csv"_s)};
        QTest::newRow("export of no catalog")
            << QStringList{u"export"_s, m_dir.filePath(u"nothing"_s), file(u"o.csv"_s)};
    }

    void notFound()
    {
        QFETCH(QStringList, args);
        QCOMPARE(run(args), 1);
        QVERIFY(!m_err.isEmpty());
    }

    void importRefusesBadRowAndWritesNothing()
    {
        const QString csv = file(u"bad.csv"_s, "Name,Width\nБархат,140\nШёлк,широкий\n");
        QCOMPARE(run({u"import"_s, m_catalog, csv}), 1);
        QVERIFY2(m_err.contains("bad.csv:3:"), m_err.constData());
        QVERIFY2(m_err.contains("nothing was imported"), m_err.constData());
        QCOMPARE(count("tblCurrent"), 0);
    }

    void importThenExport()
    {
        // The comma inside the quotes belongs to the name and must not split the field.
        const QString csv = file(u"good.csv"_s, "Name,Width\r\n\"Бархат, синий\",140\r\nШёлк,90.5\r\n");
        QCOMPARE(run({u"import"_s, m_catalog + u'/', csv}), 0);
        QCOMPARE(count("tblCurrent"), 2);
        const QString details = file(u"rolls.csv"_s, "CurrentID,Roll\n1,r1\n1,r2\n2,r3\n");
        QCOMPARE(run({u"import"_s, m_catalog, details, u"--details"_s}), 0);
        QCOMPARE(count("tblDetails"), 3);
        // The master rows have keys 1 and 2, so a detail row for 7 has no parent and the count
        // stays at 3.
        QCOMPARE(
            run({u"import"_s, m_catalog, file(u"orphan.csv"_s, "CurrentID,Roll\n7,r\n"), u"--details"_s}), 1);
        QCOMPARE(count("tblDetails"), 3);

        const QString out = m_dir.filePath(u"out.csv"_s);
        QCOMPARE(run({u"export"_s, m_catalog, out}), 0);
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        // Splitting at the line feed leaves the carriage return, which shows that export ends
        // lines with both.
        QCOMPARE(lines.value(0), QByteArray("ID,GUID,TS,Wizard,Name,Width\r"));
        // The GUID and time differ from run to run, so only the ends of the line are compared. The
        // double comma is the empty Wizard column.
        QVERIFY2(lines.value(1).startsWith("1,{") && lines.value(1).endsWith(",,\"Бархат, синий\",140\r"),
                 lines.value(1).constData());
        QVERIFY2(lines.value(2).endsWith(",,Шёлк,90.5\r"), lines.value(2).constData());
    }
};

QTEST_GUILESS_MAIN(TestCatalogDatabaseTool)
#include "tst_catalogdatabase_tool.moc"
