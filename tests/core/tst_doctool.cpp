// vellumix-tool doc get/put: exit codes, exact output, decoding of the input file.

#include "core/documentstore.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;

// Runs the built tool as a separate process. Input files and databases live in one temporary
// folder shared by all the tests, so each test uses database names of its own. Results are checked
// twice where it matters: by the tool's own output, and by opening the database directly with
// DocumentStore.
class TestDocTool final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_tool;
    // Both buffers hold the output of the last run that finished; the next one replaces them.
    QByteArray m_out;
    QByteArray m_err;

    // Returns the tool's exit code, -1 if it did not start or finish within 30 seconds, and -2 if
    // it crashed. The negative values cannot be taken for the expected codes 0, 1 and 2.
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

    QString path(const QString &name) const { return m_dir.filePath(name); }

    void writeFile(const QString &name, const QByteArray &bytes)
    {
        // The file is closed when this object goes out of scope, so its bytes are on disk before
        // the tool is started.
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The path is joined at compile time from the build folder macro. A skip in initTestCase()
        // skips every test of the class, so a build without the tool does not fail.
        m_tool = QStringLiteral(VELLUMIX_BINARY_DIR "/src/tool/vellumix-tool");
        if (!QFile::exists(m_tool))
            QSKIP("vellumix-tool is not built");
        QVERIFY(m_dir.isValid());
    }

    void putCreatesDatabaseThenGet()
    {
        // The name is stored in windows-1251 bytes, which are not valid UTF-8, so it comes out as
        // "Каталог" only if the declared encoding is used. The line break and two spaces at the
        // end catch any trimming.
        const QByteArray xml1251 = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<Info><Name>"
                                   "\xCA\xE0\xF2\xE0\xEB\xEE\xE3</Name></Info>\r\n  ";
        writeFile(u"info.xml"_s, xml1251);
        const QString db = path(u"new.edb"_s);
        QCOMPARE(run({u"doc"_s, u"put"_s, db, u"info.xml"_s, path(u"info.xml"_s)}), 0);
        QVERIFY(QFile::exists(db));
        // Asked for under another case than it was stored. The output is UTF-8, while the
        // declaration inside the text still says windows-1251.
        QCOMPARE(run({u"doc"_s, u"get"_s, db, u"INFO.XML"_s}), 0);
        // The stored text, decoded from its declared encoding, exactly (no line break added).
        QCOMPARE(QString::fromUtf8(m_out),
                 u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<Info><Name>"
                 u"Каталог</Name></Info>\r\n  "_s);
        SQLite::Database check(db.toStdString());
        QVERIFY(DocumentStore(&check).read(u"info.xml"_s).endsWith(u"</Info>\r\n  "_s));
    }

    void nonXmlIsUtf8()
    {
        // The UTF-8 bytes of "Ёлка". Without an XML declaration there is no encoding to follow.
        writeFile(u"plain.txt"_s, "\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0");
        const QString db = path(u"plain.edb"_s);
        QCOMPARE(run({u"doc"_s, u"put"_s, db, u"n"_s, path(u"plain.txt"_s)}), 0);
        SQLite::Database check(db.toStdString());
        QCOMPARE(DocumentStore(&check).read(u"n"_s), u"Ёлка"_s);
    }

    void putReplacesAndKeepsOthers()
    {
        const QString db = path(u"two.edb"_s);
        writeFile(u"a.xml"_s, "<a/>");
        writeFile(u"b.xml"_s, "<b/>");
        QCOMPARE(run({u"doc"_s, u"put"_s, db, u"a.xml"_s, path(u"a.xml"_s)}), 0);
        QCOMPARE(run({u"doc"_s, u"put"_s, db, u"b.xml"_s, path(u"b.xml"_s)}), 0);
        // "A.XML" matches the stored "a.xml", so its text is replaced and no third document
        // appears. The name keeps its first spelling.
        QCOMPARE(run({u"doc"_s, u"put"_s, db, u"A.XML"_s, path(u"b.xml"_s)}), 0);
        SQLite::Database check(db.toStdString());
        DocumentStore store(&check);
        QCOMPARE(store.names(), (QStringList{u"a.xml"_s, u"b.xml"_s}));
        QCOMPARE(store.read(u"a.xml"_s), u"<b/>"_s);
    }

    // Code 2 means a wrong call: a missing or unknown verb, or a wrong number of arguments. Code 1
    // means a correct call that failed on its database, document or input file. "@" stands for the
    // temporary folder.
    void exitCodes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::newRow("no verb") << QStringList{u"doc"_s} << 2;
        QTest::newRow("unknown verb") << QStringList{u"doc"_s, u"list"_s, u"x"_s} << 2;
        QTest::newRow("get too few") << QStringList{u"doc"_s, u"get"_s, u"x.edb"_s} << 2;
        QTest::newRow("put too many") << QStringList{u"doc"_s, u"put"_s, u"a"_s, u"b"_s, u"c"_s, u"d"_s} << 2;
        QTest::newRow("no database") << QStringList{u"doc"_s, u"get"_s, u"@/missing.edb"_s, u"t"_s} << 1;
        QTest::newRow("no document") << QStringList{u"doc"_s, u"get"_s, u"@/docs.edb"_s, u"nothing.xml"_s}
                                     << 1;
        QTest::newRow("no input file")
            << QStringList{u"doc"_s, u"put"_s, u"@/docs.edb"_s, u"x"_s, u"@/none.xml"_s} << 1;
        QTest::newRow("not a database") << QStringList{u"doc"_s, u"get"_s, u"@/junk.edb"_s, u"t"_s} << 1;
        QTest::newRow("unknown encoding")
            << QStringList{u"doc"_s, u"put"_s, u"@/docs.edb"_s, u"x"_s, u"@/badenc.xml"_s} << 1;
    }

    void exitCodes()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        writeFile(u"junk.edb"_s, QByteArray(4096, 'j'));
        writeFile(u"badenc.xml"_s, "<?xml version=\"1.0\" encoding=\"x-unknown-enc\"?><a/>");
        {
            // The block closes this connection before the tool opens the same file. The table
            // exists but is empty, so "no document" fails on the name and not on the database.
            SQLite::Database db(path(u"docs.edb"_s).toStdString(),
                                SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            DocumentStore::ensureTable(db);
        }
        for (QString &a : args)
            a.replace(u"@"_s, m_dir.path());
        QCOMPARE(run(args), code);
        // A failed call prints nothing to standard output, so a script that redirects it never
        // takes an error message for a document.
        QVERIFY(m_out.isEmpty());
        QVERIFY(!m_err.isEmpty());
        if (code == 2)
            QVERIFY(m_err.contains("usage:"));
    }
};

QTEST_GUILESS_MAIN(TestDocTool)
#include "tst_doctool.moc"
