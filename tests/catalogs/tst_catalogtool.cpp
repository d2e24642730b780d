// vellumix-tool list, create, param and build-template: output, exit codes 0/1/2, messages on
// standard error, passwords never printed.

#include "catalogfixture.h"

#include "catalogs/catalogfolder.h"
#include "catalogs/passworddigest.h"
#include "catalogs/workspace.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;

// Runs the built command line tool as a separate process and judges it by exit code, standard
// output and standard error. run() leaves both outputs in m_out and m_err, where the next call
// overwrites them, so each test has to check them first. The workspace is made once in
// initTestCase() and shared: catalogs "a" and "b" must stay in place, and a test that adds
// catalogs there removes them again.
class TestCatalogTool final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void exitCodes_data();
    void exitCodes();
    void listPrintsIdNameAndPath();
    void createFromTemplateNameOrPath();
    void paramReadAndWrite();
    void passwordsAreDigestedAndNeverPrinted();
    void buildTemplate();

private:
    int run(const QStringList &args);
    QString m_tool;
    QTemporaryDir m_dir;
    QString m_work;
    QString m_program;
    QString m_out;
    QString m_err;
};

// Returns the tool's own exit code, or a negative number that it does not use: -1 when the process
// did not start or finish in time, -2 when it crashed. A broken run is thus not mistaken for a
// refusal with 1 or 2. After -1 the two output members still hold the text of the previous run.
int TestCatalogTool::run(const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points the tool at the test's program folder, where a template given by name is found. The
    // rest of the system environment is kept, and the variable has to be in place before start().
    env.insert(u"VELLUMIX_PROGRAM_DIR"_s, m_program);
    p.setProcessEnvironment(env);
    p.start(m_tool, args);
    // Waits up to 60 seconds; the call also gives false when the program could not be started.
    if (!p.waitForFinished(60000))
        return -1;
    m_out = QString::fromUtf8(p.readAllStandardOutput());
    m_err = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
}

void TestCatalogTool::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    m_tool = QStringLiteral(VELLUMIX_BINARY_DIR "/src/tool/vellumix-tool");
    // A skip in initTestCase() skips every test of this class, so a build without the tool does
    // not count as a failure.
    if (!QFile::exists(m_tool))
        QSKIP("vellumix-tool is not built");
    QVERIFY(m_dir.isValid());
    m_work = m_dir.path() + u"/WorkSpace/"_s;
    m_program = m_dir.path() + u"/program/"_s;
    // Made in the order "b", "a", so that listing them as "a", "b" shows sorting and not the order
    // of creation.
    fixture::makeCatalog(m_work, u"b"_s, u"Второй"_s);
    fixture::makeCatalog(m_work, u"a"_s, u"Первый"_s);
    fixture::makeCatalog(m_program + u"Templates/Databases"_s, u"Образец"_s, u"Шаблон"_s);
}

// Code 2 stands for arguments that are wrong in themselves: too few, an empty name, a malformed
// parameter name or count. Code 1 stands for well-formed arguments that name something unusable,
// such as a missing workspace or an unknown template. "#work" is a placeholder that exitCodes()
// replaces with the workspace path.
void TestCatalogTool::exitCodes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::newRow("list without folder") << QStringList{u"list"_s} << 2;
    QTest::newRow("list, missing workspace") << QStringList{u"list"_s, u"/nonexistent/ws"_s} << 1;
    QTest::newRow("create, too few") << QStringList{u"create"_s, u"x"_s, u"y"_s} << 2;
    QTest::newRow("create, empty name") << QStringList{u"create"_s, u"#work"_s, u"Образец"_s, QString()} << 2;
    QTest::newRow("create, unknown template")
        << QStringList{u"create"_s, u"#work"_s, u"Нет такого"_s, u"x"_s} << 1;
    QTest::newRow("create, no workspace")
        << QStringList{u"create"_s, u"/nonexistent"_s, u"Образец"_s, u"x"_s} << 1;
    QTest::newRow("param, too few") << QStringList{u"param"_s, u"#work"_s} << 2;
    // The catalog "a" exists, so the slash in the parameter name alone causes the refusal.
    QTest::newRow("param, bad name") << QStringList{u"param"_s, u"#work/a"_s, u"General/x"_s} << 2;
    // The workspace folder exists but is not itself a catalog.
    QTest::newRow("param, no catalog") << QStringList{u"param"_s, u"#work"_s, u"RowCount"_s} << 1;
    QTest::newRow("build-template, too few") << QStringList{u"build-template"_s, u"x"_s} << 2;
    QTest::newRow("build-template, no source")
        << QStringList{u"build-template"_s, u"/nonexistent"_s, u"#work/t"_s} << 1;
    QTest::newRow("demo, bad count") << QStringList{u"demo"_s, u"x"_s, u"y"_s, u"--fabrics"_s, u"many"_s}
                                     << 2;
}

void TestCatalogTool::exitCodes()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    for (QString &a : args)
        a.replace(u"#work"_s, m_work);
    QCOMPARE(run(args), code);
    QVERIFY(!m_err.isEmpty()); // every refusal says why, on standard error
    QVERIFY(m_out.isEmpty());
}

void TestCatalogTool::listPrintsIdNameAndPath()
{
    QCOMPARE(run({u"list"_s, m_work}), 0);
    // Each line ends with a newline; skipping empty parts drops the empty piece after the last
    // one.
    const QStringList lines = m_out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    // The order follows the folders. By display name "Второй" would come before "Первый", so this
    // check also tells the two orders apart.
    QCOMPARE(lines[0], u"1\tПервый\t"_s + QDir::toNativeSeparators(m_work + u"a/"_s));
    QCOMPARE(lines[1], u"2\tВторой\t"_s + QDir::toNativeSeparators(m_work + u"b/"_s));
    QVERIFY(m_err.isEmpty());
}

void TestCatalogTool::createFromTemplateNameOrPath()
{
    QCOMPARE(run({u"create"_s, m_work, u"Образец"_s, u"Новый"_s}), 0);
    const QString folder = m_out.trimmed();
    // One to four upper-case hexadecimal digits after "bf_", and a separator at the end:
    // "/bf_1A2F/" fits, "/bf_1a2f/" does not. Either kind of slash is accepted for the sake of
    // Windows paths.
    static const QRegularExpression form(u"[/\\\\]bf_[0-9A-F]{1,4}[/\\\\]$"_s);
    QVERIFY2(form.match(folder).hasMatch(), qPrintable(folder));
    QVERIFY(catalogfolder::isCatalog(folder));
    QCOMPARE(workspace::readDisplayName(catalogfolder::databaseFile(folder)), u"Новый"_s);
    // A template given by its folder.
    QCOMPARE(run({u"create"_s, m_work, m_program + u"Templates/Databases/Образец"_s, u"Ещё один"_s}), 0);
    // The second catalog must get a folder of its own, whichever way its template was given.
    QVERIFY(m_out.trimmed() != folder);
    QCOMPARE(run({u"list"_s, m_work}), 0);
    QVERIFY(m_out.contains(u"\tНовый\t"_s));
    QVERIFY(m_out.contains(u"\tЕщё один\t"_s));
    // The other tests work on the two catalogs made at the start.
    for (const QString &made : QDir(m_work).entryList({u"bf_*"_s}, QDir::Dirs))
        QDir(m_work + made).removeRecursively();
}

void TestCatalogTool::paramReadAndWrite()
{
    const QString catalog = m_work + u"a"_s; // without a trailing separator
    QCOMPARE(run({u"param"_s, catalog, u"RowCount"_s}), 0);
    // A parameter that is not set prints an empty line and still ends with code 0.
    QCOMPARE(m_out, u"\n"_s);
    // A further argument turns reading into writing. Every run is a new process, so the value
    // printed next can only come from the stored catalog.
    QCOMPARE(run({u"param"_s, catalog, u"RowCount"_s, u"3"_s}), 0);
    QCOMPARE(run({u"param"_s, catalog, u"RowCount"_s}), 0);
    QCOMPARE(m_out, u"3\n"_s);
    // Blanks, an ampersand and angle brackets have to survive both the command line and the XML
    // document.
    QCOMPARE(run({u"param"_s, catalog, u"Style"_s, u"<не & разметка>"_s}), 0);
    QCOMPARE(run({u"param"_s, catalog, u"Style"_s}), 0);
    QCOMPARE(m_out, u"<не & разметка>\n"_s);
}

void TestCatalogTool::passwordsAreDigestedAndNeverPrinted()
{
    const QString catalog = m_work + u"b/"_s;
    QCOMPARE(run({u"param"_s, catalog, u"PasswordDBAccess"_s, u"секрет"_s}), 0);
    // Reads the value from the raw document instead of asking the tool. The first section() keeps
    // what follows the opening tag and the second cuts at the next "<":
    // "<PasswordDBAccess>abc</PasswordDBAccess>" gives "abc".
    const QString stored = fixture::readDocument(catalog + u"Data/database.edb"_s, u"table.xml"_s)
                               .section(u"<PasswordDBAccess>"_s, 1)
                               .section(u'<', 0, 0);
    QVERIFY2(passworddigest::isDigest(stored), qPrintable(stored));
    QVERIFY(passworddigest::matches(u"секрет"_s, stored));
    QCOMPARE(run({u"param"_s, catalog, u"PasswordDBAccess"_s}), 0);
    // A digest may be printed as it is; the text that was entered may not.
    QCOMPARE(m_out.trimmed(), stored);
    // A plain password of an older catalog is named, not printed.
    QCOMPARE(run({u"param"_s, catalog, u"Style"_s, u"x"_s}), 0);
    // Written past the tool, because the tool would turn the password into a digest. This replaces
    // the whole document of catalog "b".
    fixture::writeDocument(catalog + u"Data/database.edb"_s, u"table.xml"_s,
                           u"<Table><General><PasswordDBSetup>qwerty</PasswordDBSetup></General></Table>"_s);
    QCOMPARE(run({u"param"_s, catalog, u"PasswordDBSetup"_s}), 0);
    QVERIFY(!m_out.contains(u"qwerty"_s));
    QVERIFY(!m_err.contains(u"qwerty"_s));
    QCOMPARE(m_out.trimmed(), u"(plain password)"_s);
}

void TestCatalogTool::buildTemplate()
{
    // The parent folder "built" does not exist beforehand. It then serves as a workspace of one
    // catalog, so that list can confirm the display name.
    const QString out = m_dir.path() + u"/built/Мебель"_s;
    QCOMPARE(run({u"build-template"_s, QStringLiteral(VELLUMIX_SOURCE_DIR) + u"/templates/Databases/Мебель"_s,
                  out}),
             0);
    QVERIFY(catalogfolder::isCatalog(out));
    QCOMPARE(run({u"list"_s, m_dir.path() + u"/built"_s}), 0);
    QVERIFY(m_out.startsWith(u"1\tМебель\t"_s));
}

QTEST_GUILESS_MAIN(TestCatalogTool)
#include "tst_catalogtool.moc"
