// Registry store on the INI-form hive files in a test root.

#include "platform/registrystore.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;

using Hive = RegistryStore::Hive;

// Checks a registry-like store in which a hive is an INI file under one root folder, a key path is
// a section and a value is a line. The root is static and shared by all stores, so init() empties
// the folder and sets the root again before each test.
class TestRegistryStore final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }

    void init()
    {
        // This removes the temporary folder itself too, so a first write must be able to create
        // the whole path to the hive file.
        QDir(m_dir.path()).removeRecursively();
        RegistryStore::setRootFolderForTests(m_dir.filePath(u"reg"_s));
    }

    // An empty path selects the default root again; otherwise the static root would keep pointing
    // into the deleted temporary folder.
    void cleanupTestCase() { RegistryStore::setRootFolderForTests(QString()); }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("path") << u"C:\\Program Files\\Vellumix"_s;
        QTest::newRow("cyrillic") << u"Д:\\Каталоги\\"_s;
        QTest::newRow("empty") << QString();
        QTest::newRow("quoted command") << u"\"/opt/my apps/vellumix\" \"%1\""_s;
        QTest::newRow("blanks around") << u"  padded  "_s;
        // A plain INI line would lose these breaks, as the row above would lose its blanks. The
        // value also ends in a literal backslash and n, which must not come back as a line break.
        QTest::newRow("line breaks") << u"a\r\nb\\n"_s;
    }

    void roundTrip()
    {
        QFETCH(QString, value);
        RegistryStore key(Hive::CurrentUser, u"\\SOFTWARE\\Quorbeline\\Vellumix"_s);
        RegistryStore common = key.subKey(u"Common"_s);
        QVERIFY(common.writeString(u"ExePath"_s, value));
        QCOMPARE(common.readString(u"ExePath"_s), value);
        // Key paths and value names without case, the leading "\" ignored.
        QCOMPARE(RegistryStore(Hive::CurrentUser, u"software\\quorbeline\\VELLUMIX\\common"_s)
                     .readString(u"exepath"_s),
                 value);
        // Matters most for the "empty" row: a value stored as an empty string still exists.
        QVERIFY(common.valueExists(u"ExePath"_s));
    }

    void hivesAreSeparateFiles()
    {
        RegistryStore user(Hive::CurrentUser, u"SOFTWARE\\Quorbeline\\Orders"_s);
        RegistryStore machine(Hive::LocalMachine, u"SOFTWARE\\Quorbeline\\Orders"_s);
        QVERIFY(machine.writeString(u"OrdersDir"_s, u".\\GlobalOrders\\"_s));
        QCOMPARE(user.readString(u"OrdersDir"_s), QString());
        QCOMPARE(machine.readString(u"OrdersDir"_s), u".\\GlobalOrders\\"_s);
        QVERIFY(QFile::exists(m_dir.filePath(u"reg/HKEY_LOCAL_MACHINE.ini"_s)));
        // Reading through the user store found nothing and must not have created its hive file.
        QVERIFY(!QFile::exists(m_dir.filePath(u"reg/HKEY_CURRENT_USER.ini"_s)));
    }

    void defaultValue()
    {
        RegistryStore ext(Hive::ClassesRoot, u".vlx"_s);
        // An empty name means the default value of the key, which is stored under the name "@".
        QVERIFY(ext.writeString(QString(), u"Quorbeline.Tessoru"_s));
        QCOMPARE(ext.readString(QString()), u"Quorbeline.Tessoru"_s);
        QFile f(m_dir.filePath(u"reg/HKEY_CLASSES_ROOT.ini"_s));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("[.vlx]\r\n@=Quorbeline.Tessoru\r\n"));
    }

    void missingAndDeleted()
    {
        RegistryStore key(Hive::CurrentUser, u"SOFTWARE\\Nothing"_s);
        QCOMPARE(key.readString(u"x"_s), QString());
        QVERIFY(!key.valueExists(u"x"_s));
        QVERIFY(key.writeString(u"x"_s, u"1"_s));
        QVERIFY(key.deleteValue(u"X"_s));
        QVERIFY(!key.valueExists(u"x"_s));
    }

    void keyPathNormalised()
    {
        QCOMPARE(RegistryStore(Hive::CurrentUser, u"\\A\\\\B\\"_s).keyPath(), u"A\\B"_s);
        QCOMPARE(RegistryStore(Hive::CurrentUser, u"A"_s).subKey(u"B\\C"_s).keyPath(), u"A\\B\\C"_s);
    }

    void defaultRootIsUserConfig()
    {
        // Undoes the root that init() has just set; the next init() sets it again. Only the path
        // is compared, nothing is written there.
        RegistryStore::setRootFolderForTests(QString());
        QCOMPARE(RegistryStore::rootFolder(),
                 QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/Quorbeline"_s);
    }
};

QTEST_GUILESS_MAIN(TestRegistryStore)
#include "tst_registrystore.moc"
