// Program folder choice and the test clock.

#include "platform/clock.h"
#include "platform/programfolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace vellumix;

// Checks which folder the program keeps its files in, given the folder of the executable: that
// folder if it can be written, otherwise the user's data folder. The last test covers the clock
// that can be fixed at one moment.
class TestProgramFolder final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        // Moves the standard locations to test folders, so the fallback does not touch the user's
        // real data.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }

    void writableExeDirIsUsed()
    {
        QCOMPARE(ProgramFolder::resolve(m_dir.path()), QDir::cleanPath(m_dir.path()));
        // The probe leaves nothing behind.
        QVERIFY(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void readOnlyExeDirFallsBackToDataFolder()
    {
        // Permission bits do not stop root, so the folder would be accepted and the fallback never
        // taken.
        if (::geteuid() == 0)
            QSKIP("root writes into read-only folders");
        const QString ro = m_dir.filePath(u"ro"_s);
        QVERIFY(QDir().mkpath(ro));
        QVERIFY(QFile::setPermissions(ro, QFile::ReadOwner | QFile::ExeOwner));
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        const QString resolved = ProgramFolder::resolve(ro);
        // Write permission is restored before the checks, because a failing QCOMPARE returns at
        // once.
        QFile::setPermissions(ro, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(resolved, QDir::cleanPath(data));
        // The fallback must exist as a folder, not merely be named.
        QVERIFY(QFileInfo(resolved).isDir());
    }

    void missingExeDirFallsBack()
    {
        QCOMPARE(ProgramFolder::resolve(m_dir.filePath(u"missing"_s)),
                 QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    }

    void mockClock()
    {
        // Half a minute before midnight on a leap day, so now() and today() must agree on the same
        // fixed moment.
        const QDateTime fixed(QDate(2024, 2, 29), QTime(23, 59, 30));
        Clock::setMockNow(fixed);
        QVERIFY(Clock::isMocked());
        QCOMPARE(Clock::now(), fixed);
        QCOMPARE(Clock::today(), QDate(2024, 2, 29));
        // The fixed time is static state that would outlast this test.
        Clock::reset();
        QVERIFY(!Clock::isMocked());
        QVERIFY(Clock::now().date().year() >= 2024);
    }
};

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "tst_programfolder.moc"
