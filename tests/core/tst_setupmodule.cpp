// The settings dialog's steps without the window: the fields it shows, and what "Принять"
// writes, in which order, and what it leaves alone.

#include "core/setupmodule.h"
#include "platform/inifile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;

class TestSetupModule final : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_ini;

    // Builds a new store at each call, so a check made through it reads what accept stored and not
    // the state of the object the logic was given.
    RegistryStore ordersKey() const { return SetupModuleLogic::defaultOrdersKey(); }

    void writeIni(const QByteArray &bytes)
    {
        // WriteOnly truncates what was there, and f closes at the end of the function, so the
        // bytes are on disk before ProgramSettings opens the file.
        QFile f(m_ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private Q_SLOTS:
    // The switch is process-wide and sends standard paths to test locations, so once before the
    // first test is enough.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        // Assigning a new folder deletes the previous test's one, with its ini file and registry
        // values.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir(m_dir->path()).mkpath(u"registry"_s));
        RegistryStore::setRootFolderForTests(m_dir->filePath(u"registry"_s));
        // Only the path is set. A test that skips writeIni starts with no ini file.
        m_ini = m_dir->filePath(u"module.ini"_s);
    }

    void cleanup() { RegistryStore::setRootFolderForTests(QString()); }

    void loadsEveryField()
    {
        writeIni("[MAIN]\r\nWorkDir=/w/\r\nOrdersDir=/o/\r\n1CFile=/1c/stock.xml\r\nDBAge=30\r\n"
                 "ImageEditor=/usr/bin/gimp\r\nShowDescriptionFirst=yes\r\n");
        ProgramSettings settings(m_ini);
        // The registry is empty here, so the orders folder can only have come from the ini file.
        const SetupModuleFields f = SetupModuleLogic(settings, ordersKey()).load();
        QCOMPARE(f.workSpace, u"/w/"_s);
        QCOMPARE(f.ordersDir, u"/o/"_s);
        QCOMPARE(f.oneCFile, u"/1c/stock.xml"_s);
        QCOMPARE(f.dbAge, u"30"_s);
        QCOMPARE(f.imageEditor, u"/usr/bin/gimp"_s);
        QVERIFY(f.descriptionFirst);
    }

    // The comparison is exact and case-sensitive: "yes" ticks the box, while "Yes", "1", an empty
    // value and a missing key leave it unticked.
    void descriptionFirstOnlyForExactYes_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("yes") << QByteArray("ShowDescriptionFirst=yes\r\n") << true;
        QTest::newRow("Yes") << QByteArray("ShowDescriptionFirst=Yes\r\n") << false;
        QTest::newRow("YES") << QByteArray("ShowDescriptionFirst=YES\r\n") << false;
        QTest::newRow("True") << QByteArray("ShowDescriptionFirst=True\r\n") << false;
        QTest::newRow("1") << QByteArray("ShowDescriptionFirst=1\r\n") << false;
        QTest::newRow("no") << QByteArray("ShowDescriptionFirst=no\r\n") << false;
        QTest::newRow("empty") << QByteArray("ShowDescriptionFirst=\r\n") << false;
        QTest::newRow("missing") << QByteArray() << false;
    }

    void descriptionFirstOnlyForExactYes()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, ticked);
        writeIni("[MAIN]\r\n" + line);
        ProgramSettings settings(m_ini);
        QCOMPARE(SetupModuleLogic(settings, ordersKey()).load().descriptionFirst, ticked);
    }

    // A folder gets a separator only when it lacks one: "/data/catalogs" gains it,
    // "/data/catalogs/" is not given a second.
    void trailingSeparator_data()
    {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("stored");
        const QString sep = QDir::separator();
        QTest::newRow("without") << u"/data/catalogs"_s << u"/data/catalogs"_s + sep;
        QTest::newRow("with") << u"/data/catalogs/"_s << u"/data/catalogs/"_s;
        QTest::newRow("relative") << u"./WorkSpace"_s << u"./WorkSpace"_s + sep;
        // An empty field is stored empty: the next start restores the default folder.
        QTest::newRow("empty") << QString() << QString();
    }

    void trailingSeparator()
    {
        QFETCH(QString, entered);
        QFETCH(QString, stored);
        ProgramSettings settings(m_ini);
        SetupModuleLogic logic(settings, ordersKey());
        SetupModuleFields f;
        f.workSpace = entered;
        f.ordersDir = entered;
        // accept changes the fields it is given, so f itself holds the completed folders
        // afterwards.
        logic.accept(f);
        QCOMPARE(f.workSpace, stored); // the field shows what was stored
        QCOMPARE(f.ordersDir, stored);
        QCOMPARE(settings.read(u"WorkDir"_s), stored);
        QCOMPARE(settings.read(u"OrdersDir"_s), stored);
        QCOMPARE(ordersKey().readString(u"OrdersDir"_s), stored);
    }

    // The stored folder is compared with the entered one after its separator is added. With "/w/"
    // stored, entering "/w" becomes "/w/" and counts as unchanged; with "/w" stored, the same
    // entry becomes "/w/" and counts as a change.
    void ordersViewFileClearedOnlyWhenWorkspaceChanges_data()
    {
        QTest::addColumn<QString>("storedWorkDir");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("unchanged") << u"/w/"_s << u"/w/"_s << false;
        QTest::newRow("unchanged once completed") << u"/w/"_s << u"/w"_s << false;
        QTest::newRow("changed") << u"/w/"_s << u"/other/"_s << true;
        QTest::newRow("stored without separator") << u"/w"_s << u"/w"_s << true;
        QTest::newRow("letter case counts") << u"/W/"_s << u"/w/"_s << true;
        QTest::newRow("first setting") << QString() << u"/w/"_s << true;
    }

    void ordersViewFileClearedOnlyWhenWorkspaceChanges()
    {
        QFETCH(QString, storedWorkDir);
        QFETCH(QString, entered);
        QFETCH(bool, cleared);
        ProgramSettings settings(m_ini);
        // For the "first setting" row the key is left out of the file altogether, not written
        // empty.
        if (!storedWorkDir.isEmpty())
            settings.write(u"WorkDir"_s, storedWorkDir);
        RegistryStore key = ordersKey();
        key.writeString(u"OrdersIniFile"_s, u"/o/Layouts/frm12.ini"_s);
        key.writeString(u"Order"_s, u"Заказ 7"_s);
        SetupModuleLogic logic(settings, key);
        // Starting from load keeps the other fields as stored, so the workspace alone decides the
        // outcome.
        SetupModuleFields f = logic.load();
        f.workSpace = entered;
        logic.accept(f);
        QCOMPARE(key.readString(u"OrdersIniFile"_s), cleared ? QString() : u"/o/Layouts/frm12.ini"_s);
        // Clearing must empty the value, not delete it.
        QVERIFY(key.valueExists(u"OrdersIniFile"_s));
        // The orders window's other values are its own.
        QCOMPARE(key.readString(u"Order"_s), u"Заказ 7"_s);
    }

    void acceptWritesEveryKeyThenRelists()
    {
        writeIni("[MAIN]\r\n1CFile=/1c/a.xml\r\nDBAge=14\r\nLastDBPath=/w/a/\r\nTableStyle=Classic\r\n");
        ProgramSettings settings(m_ini);
        int relisted = 0;
        // The callback runs inside accept, after the writes. It counts first, because a failing
        // QCOMPARE returns from the lambda at once.
        SetupModuleLogic logic(settings, ordersKey(), [&] {
            ++relisted;
            // The workspace is listed again from the settings just written.
            QCOMPARE(settings.read(u"WorkDir"_s), u"/new/"_s);
            QCOMPARE(ordersKey().readString(u"OrdersDir"_s), u"/orders/"_s);
        });
        SetupModuleFields f = logic.load();
        // Entered without a separator; the callback already finds "/new/" in the settings.
        f.workSpace = u"/new"_s;
        f.ordersDir = u"/orders"_s;
        f.imageEditor = u"/opt/editor"_s;
        f.descriptionFirst = true;
        logic.accept(f);
        QCOMPARE(relisted, 1);
        QCOMPARE(settings.read(u"1CFile"_s), u"/1c/a.xml"_s); // hidden fields write back what they read
        QCOMPARE(settings.read(u"DBAge"_s), u"14"_s);
        QCOMPARE(settings.read(u"ImageEditor"_s), u"/opt/editor"_s);
        QCOMPARE(settings.read(u"ShowDescriptionFirst"_s), u"yes"_s);
        // Keys the dialog does not own stay as they were.
        QCOMPARE(settings.read(u"LastDBPath"_s), u"/w/a/"_s);
        QCOMPARE(settings.read(u"TableStyle"_s), u"Classic"_s);

        // Unticking stores "no" and does not drop the key. The list is refreshed again although
        // the workspace is the same as before, so the count reaches 2.
        f.descriptionFirst = false;
        logic.accept(f);
        QCOMPARE(settings.read(u"ShowDescriptionFirst"_s), u"no"_s);
        QCOMPARE(relisted, 2);
    }

    void loadWritesNothing()
    {
        // "/w" lacks its separator, a value accept would complete; load must leave it alone.
        writeIni("[MAIN]\r\nWorkDir=/w\r\n");
        ProgramSettings settings(m_ini);
        SetupModuleLogic(settings, ordersKey()).load();
        // The raw bytes are compared, so a rewrite that only changed line ends or layout would
        // fail too.
        QFile f(m_ini);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("[MAIN]\r\nWorkDir=/w\r\n"));
        QVERIFY(!ordersKey().valueExists(u"OrdersDir"_s));
    }
};

QTEST_GUILESS_MAIN(TestSetupModule)
#include "tst_setupmodule.moc"
