// The data module's creation in a program folder: the settings defaults, the registry values, the
// file type, the current directory, the user's data folder when the program folder cannot be
// written; the settings and document operations on both connections.

#include "core/dmmodule.h"
#include "platform/fileassociation.h"
#include "platform/inifile.h"
#include "platform/registrystore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <SQLiteCpp/Database.h>

using namespace Qt::StringLiterals;
using namespace vellumix;

// Each test builds a TdmModule on a temporary folder, since the work under test happens in the
// constructor, and then reads the results back through separate IniFile and RegistryStore objects.
// The registry is redirected to a second temporary folder, where each hive is an ini file. The
// constructor also changes the process's current directory, which is why the start directory is
// saved and restored around the tests.
class TestDmModule final : public QObject
{
    Q_OBJECT

    QString m_startDir;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Kept apart from the program folder, so a test can use several program folders against one
    // registry.
    std::unique_ptr<QTemporaryDir> m_registry;

    // Only makes up the paths. No program file is created at the first one, and the module does
    // not need it to exist.
    TdmModule::Location location(const QString &folder) const
    {
        return {QDir(folder).filePath(u"vellumix"_s), folder, false};
    }
    QString iniPath() const { return m_dir->filePath(u"module.ini"_s); }
    static RegistryStore common()
    {
        return RegistryStore(RegistryStore::Hive::CurrentUser, u"\\SOFTWARE\\Quorbeline\\Vellumix\\Common"_s);
    }
    // Every ":memory:" connection is a database of its own, so two calls give two unrelated
    // catalogs. The document table is made here, before the connection is handed over to the
    // module.
    static std::unique_ptr<SQLite::Database> memoryDatabase()
    {
        auto db =
            std::make_unique<SQLite::Database>(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        DocumentStore::ensureTable(*db);
        return db;
    }

private Q_SLOTS:
    // Must run before any module is created. Test mode moves Qt's standard locations away from the
    // user's real ones, which keeps the desktop file and the data folder used below out of the
    // real profile. The organization and application names are part of the data folder's path.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(u"Quorbeline"_s);
        QCoreApplication::setApplicationName(u"Vellumix"_s);
        m_startDir = QDir::currentPath();
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_registry = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid() && m_registry->isValid());
        // Set before the test body, because the constructor already writes to the registry.
        RegistryStore::setRootFolderForTests(m_registry->path());
    }

    // Runs after failed tests too. Leaving the program folder first matters, as the next init()
    // deletes it and the process would otherwise stand in a directory that is gone.
    void cleanup()
    {
        QDir::setCurrent(m_startDir);
        RegistryStore::setRootFolderForTests(QString());
    }

    // Constructing the module is enough to create "module.ini" with both defaults.
    void firstStartInEmptyFolder()
    {
        QVERIFY(!QFile::exists(iniPath()));
        TdmModule dm(location(m_dir->path()));
        QVERIFY(QFile::exists(iniPath()));
        const IniFile ini(iniPath());
        QCOMPARE(ini.readString(u"MAIN"_s, u"OrdersDir"_s), u"./GlobalOrders/"_s);
        QCOMPARE(ini.readString(u"MAIN"_s, u"WorkDir"_s), u"./WorkSpace/"_s);
        // Exactly these two keys are written; other settings stay absent until somebody sets them.
        QCOMPARE(ini.keys(u"MAIN"_s), (QStringList{u"OrdersDir"_s, u"WorkDir"_s}));
        // The relative defaults are taken from the program folder.
        QCOMPARE(QDir::currentPath(), QDir(m_dir->path()).canonicalPath());
        // programFolder() is the cleaned path as given, while the current directory checked above
        // is compared with symbolic links resolved. The two can differ when the temporary folder
        // is reached through a link.
        QCOMPARE(dm.programFolder(), QDir::cleanPath(m_dir->path()));
        QVERIFY(dm.stampingEnabled());
        QVERIFY(!dm.treeScrollOpens());
    }

    // Each row gives the ini file as found at start and the two settings expected afterwards. A
    // default fills in for a key that is missing or empty, each key on its own, and a value that
    // is set stays as it is.
    void defaultsWrittenOnlyWhenEmpty_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("ordersDir");
        QTest::addColumn<QString>("workDir");
        QTest::newRow("WorkDir removed")
            << QByteArray("[MAIN]\r\nOrdersDir=/srv/orders/\r\n") << u"/srv/orders/"_s << u"./WorkSpace/"_s;
        QTest::newRow("WorkDir empty")
            << QByteArray("[MAIN]\r\nWorkDir=\r\nOrdersDir=/srv/o/\r\n") << u"/srv/o/"_s << u"./WorkSpace/"_s;
        QTest::newRow("both set") << QByteArray("[MAIN]\r\nWorkDir=/data/w/\r\nOrdersDir=/data/o/\r\n")
                                  << u"/data/o/"_s << u"/data/w/"_s;
        // Only the MAIN section counts, so a WorkDir in another section does not hold back the
        // default.
        QTest::newRow("other section only")
            << QByteArray("[OTHER]\r\nWorkDir=/x/\r\n") << u"./GlobalOrders/"_s << u"./WorkSpace/"_s;
    }

    void defaultsWrittenOnlyWhenEmpty()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, ordersDir);
        QFETCH(QString, workDir);
        QFile f(iniPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before);
        // Closed before the module starts, so that the buffered bytes are in the file when the
        // constructor reads it.
        f.close();
        TdmModule dm(location(m_dir->path()));
        QCOMPARE(dm.readSetting(u"OrdersDir"_s), ordersDir);
        QCOMPARE(dm.readSetting(u"WorkDir"_s), workDir);
    }

    void registryValuesAtStart()
    {
        // A leftover value shows that the start overwrites the registry and does not merely fill a
        // gap.
        common().writeString(u"WorkDir"_s, u"stale"_s);
        // Written before the module exists, so the constructor finds a WorkDir and copies that one
        // instead of the default.
        IniFile(iniPath()).writeString(u"MAIN"_s, u"WorkDir"_s, u"/data/catalogs/"_s);
        TdmModule dm(location(m_dir->path()));
        QCOMPARE(common().readString(u"ExePath"_s), QDir::toNativeSeparators(QDir::cleanPath(m_dir->path())));
        QVERIFY(!common().readString(u"ExePath"_s).endsWith(QDir::separator()));
        QCOMPARE(common().readString(u"WorkDir"_s), u"/data/catalogs/"_s);

        // actionUpdateWorkSpace copies the setting as it is now.
        dm.writeSetting(u"WorkDir"_s, u"/elsewhere/"_s);
        // writeSetting() changes only the ini file. The registry keeps the value from the start
        // until the action is called.
        QCOMPARE(common().readString(u"WorkDir"_s), u"/data/catalogs/"_s);
        dm.actionUpdateWorkSpace();
        QCOMPARE(common().readString(u"WorkDir"_s), u"/elsewhere/"_s);
    }

    // Two keys work together: the extension names the file type, and the type's command key holds
    // the line that opens an archive. The "%1" in it is where the shell puts the document's path.
    void archiveTypeRegistered()
    {
        TdmModule dm(location(m_dir->path()));
        const RegistryStore ext(RegistryStore::Hive::ClassesRoot, u".vlx"_s);
        QCOMPARE(ext.readString(QString()), u"Quorbeline.Tessoru"_s);
        const RegistryStore command(RegistryStore::Hive::ClassesRoot,
                                    u"Quorbeline.Tessoru\\shell\\open\\command"_s);
        // The program path is quoted, so a folder with spaces still opens.
        const QString program = QDir::toNativeSeparators(QDir(m_dir->path()).filePath(u"vellumix"_s));
        QCOMPARE(command.readString(QString()), u"\""_s + program + u"\" \"%1\""_s);
    }

    // The hive file's modification time serves as the sign of a write. Each module lives in its
    // own block, so it is gone before the file is looked at.
    void archiveTypeRewrittenOnlyWhenNotInPlace()
    {
        const QString hive = QDir(m_registry->path()).filePath(u"HKEY_CLASSES_ROOT.ini"_s);
        {
            TdmModule first(location(m_dir->path()));
        }
        QVERIFY(QFile::exists(hive));
        QVERIFY(QFile::exists(FileAssociation::desktopFilePath()));
        const QDateTime written = QFileInfo(hive).lastModified();

        // In place: an ordinary start leaves it alone.
        {
            TdmModule again(location(m_dir->path()));
        }
        // The same program path and a desktop file still in place: the second start must not touch
        // the hive.
        QCOMPARE(QFileInfo(hive).lastModified(), written);

        // A desktop file that went missing is made again.
        QVERIFY(QFile::remove(FileAssociation::desktopFilePath()));
        {
            TdmModule again(location(m_dir->path()));
        }
        QVERIFY(QFile::exists(FileAssociation::desktopFilePath()));

        // A program that moved is registered with its new path.
        QTemporaryDir moved;
        {
            // The same registry with another program folder. The stored command no longer matches
            // the program's path, and this alone has to bring a new registration.
            TdmModule elsewhere(location(moved.path()));
        }
        const RegistryStore command(RegistryStore::Hive::ClassesRoot,
                                    u"Quorbeline.Tessoru\\shell\\open\\command"_s);
        QCOMPARE(command.readString(QString()),
                 FileAssociation::openCommand(QDir(moved.path()).filePath(u"vellumix"_s)));
    }

    // The same check for the values under CurrentUser: a second start with equal settings leaves
    // the hive file alone.
    void registryValuesNotRewrittenWhenUnchanged()
    {
        const QString hive = QDir(m_registry->path()).filePath(u"HKEY_CURRENT_USER.ini"_s);
        {
            TdmModule first(location(m_dir->path()));
        }
        const QDateTime written = QFileInfo(hive).lastModified();
        {
            TdmModule again(location(m_dir->path()));
        }
        QCOMPARE(QFileInfo(hive).lastModified(), written);
        // The value is there as well, so the equal times do not come from a start that wrote
        // nothing at all.
        QCOMPARE(common().readString(u"WorkDir"_s), u"./WorkSpace/"_s);
    }

    void unwritableProgramFolderUsesDataFolder()
    {
        // A folder that does not exist cannot take "module.ini".
        const QString missing = m_dir->filePath(u"no/such/folder"_s);
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        // This folder lies outside the temporary ones and outlives a run, so an old file has to go
        // first; otherwise the check that the module made one would prove nothing.
        QFile::remove(QDir(data).filePath(u"module.ini"_s));
        {
            TdmModule dm(location(missing));
            // The whole module moves to the data folder: the program folder it reports, the ini
            // file with its defaults and the current directory.
            QCOMPARE(dm.programFolder(), QDir::cleanPath(data));
            QVERIFY(QFile::exists(QDir(data).filePath(u"module.ini"_s)));
            QCOMPARE(QDir::currentPath(), QDir(data).canonicalPath());
            QCOMPARE(dm.readSetting(u"WorkDir"_s), u"./WorkSpace/"_s);
        }
        // The fallback is chosen without creating the missing folder on the way.
        QVERIFY(!QFileInfo::exists(missing));
        QFile::remove(QDir(data).filePath(u"module.ini"_s));
    }

    void settingsReadAndWrite()
    {
        TdmModule dm(location(m_dir->path()));
        // A setting that was never written reads as an empty string, without an error.
        QCOMPARE(dm.readSetting(u"ImageEditor"_s), QString());
        dm.writeSetting(u"ImageEditor"_s, u"/usr/bin/gimp"_s);
        // Written at once: another reader of the file sees it.
        QCOMPARE(IniFile(iniPath()).readString(u"MAIN"_s, u"ImageEditor"_s), u"/usr/bin/gimp"_s);
        // Key names are matched without regard to case.
        QCOMPARE(dm.readSetting(u"imageeditor"_s), u"/usr/bin/gimp"_s);
    }

    // Goes from closed to open to half closed. While a connection is closed, reads give an empty
    // string and writes are dropped, so callers need no check of their own.
    void documentsOnBothConnections()
    {
        TdmModule dm(location(m_dir->path()));
        QVERIFY(!dm.tblXml().isOpen());
        QCOMPARE(dm.readDocument(u"table.xml"_s), QString());
        dm.writeDocument(u"table.xml"_s, u"<x/>"_s); // closed: nothing happens

        // Ownership of each connection passes to the module, and its document store is open from
        // then on.
        dm.setEasyConn(memoryDatabase());
        dm.setEasyConnTemp(memoryDatabase());
        QVERIFY(dm.tblXml().isOpen() && dm.tempXml().isOpen());
        dm.writeDocument(u"table.xml"_s, u"<Root>главная</Root>"_s);
        dm.writeTempDocument(u"info.xml"_s, u"<Root><Name>Другой</Name></Root>"_s);
        // Written as "table.xml" and read as "TABLE.XML": document names ignore case too.
        QCOMPARE(dm.readDocument(u"TABLE.XML"_s), u"<Root>главная</Root>"_s);
        QCOMPARE(dm.readTempDocument(u"info.xml"_s), u"<Root><Name>Другой</Name></Root>"_s);
        // The two connections are separate catalogs.
        QCOMPARE(dm.readDocument(u"info.xml"_s), QString());
        QCOMPARE(dm.readTempDocument(u"table.xml"_s), QString());

        // Closing the temporary connection drops its database and leaves the main one and its
        // documents untouched.
        dm.closeEasyConnTemp();
        QVERIFY(!dm.tempXml().isOpen());
        QVERIFY(dm.easyConnTemp() == nullptr);
        QCOMPARE(dm.readTempDocument(u"info.xml"_s), QString());
        QCOMPARE(dm.readDocument(u"table.xml"_s), u"<Root>главная</Root>"_s);
    }
};

QTEST_GUILESS_MAIN(TestDmModule)
#include "tst_dmmodule.moc"
