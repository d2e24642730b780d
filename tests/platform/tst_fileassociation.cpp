// The ".vlx" association: classes-root values with a quoted program path, desktop entry, MIME type.

#include "platform/fileassociation.h"
#include "platform/registrystore.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;

namespace {

// Registers the archive type in a throwaway registry folder and in Qt's test data location, then
// reads back the stored values and the generated files. initTestCase() sets up both redirections
// before any slot runs, and the slots share them, each registration replacing the one before. A
// file that cannot be opened reads as an empty string here, so the content checks that follow fail
// instead of crashing.
QString readUtf8(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TestFileAssociation final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        // Has to come before the first path is asked for: otherwise the removals below would hit
        // the user's real desktop entry and MIME file.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        RegistryStore::setRootFolderForTests(m_dir.filePath(u"reg"_s));
        // The test data folder outlives a run, so files left by an earlier one could satisfy the
        // checks.
        QFile::remove(FileAssociation::desktopFilePath());
        QFile::remove(FileAssociation::mimeFilePath());
    }

    void cleanupTestCase()
    {
        // These two lie outside the temporary directory, which deletes only its own content.
        QFile::remove(FileAssociation::desktopFilePath());
        QFile::remove(FileAssociation::mimeFilePath());
        RegistryStore::setRootFolderForTests(QString());
    }

    void desktopExec_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << u"/opt/vellumix/vellumix"_s << u"\"/opt/vellumix/vellumix\" %f"_s;
        QTest::newRow("spaces") << u"/home/a b/my apps/vellumix"_s << u"\"/home/a b/my apps/vellumix\" %f"_s;
        // Two layers of escaping apply: quoting the argument turns $ into \$, and the desktop
        // file's string rules then double that backslash, giving \\$ in the file.
        QTest::newRow("reserved") << u"/x/$HOME/`a`/\"q\"/vellumix"_s
                                  << u"\"/x/\\\\$HOME/\\\\`a\\\\`/\\\\\"q\\\\\"/vellumix\" %f"_s;
        // The same two layers turn one backslash into two and then four.
        QTest::newRow("backslash") << u"/x\\y/vellumix"_s << u"\"/x\\\\\\\\y/vellumix\" %f"_s;
        // A percent sign begins a field code such as %f, so a literal one is doubled.
        QTest::newRow("percent") << u"/100%/vellumix"_s << u"\"/100%%/vellumix\" %f"_s;
    }

    void desktopExec()
    {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        QCOMPARE(FileAssociation::desktopExec(path), exec);
    }

    void registersEverything()
    {
        const QString program = u"/home/user/My Programs/vellumix"_s;
        FileAssociation::registerArchiveType(program, false);

        // The lookup takes two steps: the extension's key names a class, and the key of that class
        // holds the open command.
        QCOMPARE(RegistryStore(RegistryStore::Hive::ClassesRoot, u".vlx"_s).readString(QString()),
                 u"Quorbeline.Tessoru"_s);
        // The program and %1 are quoted separately, so the space in "My Programs" does not split
        // the command. The separators change only on Windows.
        QCOMPARE(
            RegistryStore(RegistryStore::Hive::ClassesRoot, u"Quorbeline.Tessoru\\shell\\open\\command"_s)
                .readString(QString()),
            u"\""_s + QDir::toNativeSeparators(program) + u"\" \"%1\""_s);

        // Test mode keeps these under the test data folder, away from the user's desktop.
        QVERIFY(FileAssociation::desktopFilePath().contains(u"qttest"_s));
        const QString desktop = readUtf8(FileAssociation::desktopFilePath());
        QVERIFY(desktop.startsWith(u"[Desktop Entry]\n"_s));
        // The line breaks on both sides pin the whole line, so nothing may precede or follow the
        // value.
        QVERIFY(desktop.contains(u"\nExec=\"/home/user/My Programs/vellumix\" %f\n"_s));
        QVERIFY(desktop.contains(u"\nMimeType=application/x-vellumix-catalog;\n"_s));
        const QString mime = readUtf8(FileAssociation::mimeFilePath());
        QVERIFY(mime.contains(u"<mime-type type=\"application/x-vellumix-catalog\">"_s));
        QVERIFY(mime.contains(u"<glob pattern=\"*.vlx\"/>"_s));
    }

    // A program that has moved must not leave its old path behind: the second call overwrites the
    // desktop entry and the command.
    void secondStartRewritesTheProgramPath()
    {
        FileAssociation::registerArchiveType(u"/first/vellumix"_s, false);
        FileAssociation::registerArchiveType(u"/second/vellumix"_s, false);
        QVERIFY(readUtf8(FileAssociation::desktopFilePath()).contains(u"Exec=\"/second/vellumix\" %f"_s));
        QCOMPARE(
            RegistryStore(RegistryStore::Hive::ClassesRoot, u"Quorbeline.Tessoru\\shell\\open\\command"_s)
                .readString(QString()),
            QDir::toNativeSeparators(u"\"/second/vellumix\" \"%1\""_s));
    }

    void refusedWriteIgnored()
    {
        // The hive folder cannot be created: a file stands in its place.
        QFile blocker(m_dir.filePath(u"blocked"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The root now lies below a regular file, so no folder can be made there and the value
        // reads back empty.
        RegistryStore::setRootFolderForTests(m_dir.filePath(u"blocked/reg"_s));
        FileAssociation::registerArchiveType(u"/x/vellumix"_s, false); // returns, nothing thrown
        QCOMPARE(RegistryStore(RegistryStore::Hive::ClassesRoot, u".vlx"_s).readString(QString()), QString());
        // The root is shared by the whole run, so the working one is put back.
        RegistryStore::setRootFolderForTests(m_dir.filePath(u"reg"_s));
    }
};

QTEST_GUILESS_MAIN(TestFileAssociation)
#include "tst_fileassociation.moc"
