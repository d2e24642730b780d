// One running copy: a second copy (same or other process) is refused; a crashed copy's lock is
// taken over. Run with VELLUMIX_LOCK_CHILD set, this program is the "other copy" itself.

#include "platform/singleinstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace vellumix;

namespace {

// Child mode: VELLUMIX_LOCK_CHILD=folder; "hold" as argument keeps the lock until stdin closes.
int runChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString folder = qEnvironmentVariable("VELLUMIX_LOCK_CHILD");
    SingleInstance instance(u"vellumix"_s, folder);
    // Without "hold" the child makes one attempt and exits at once, which is how childExitCode()
    // uses it.
    if (app.arguments().contains(u"hold"_s)) {
        std::printf("%s\n", instance.isFirst() ? "locked" : "refused");
        // Output to a pipe is buffered. Without the flush the parent would wait for this line
        // until its timeout.
        std::fflush(stdout);
        char buf[16];
        // fgets() returns null once the parent closes the write channel; until then the loop keeps
        // instance, and with it the lock, alive.
        while (std::fgets(buf, sizeof buf, stdin)) {
        }
    }
    return instance.isFirst() ? 0 : 1;
}

} // namespace

// Tests the lock within one process and against real child processes. The children run this same
// executable, and all but lockInUsersRuntimeFolder() lock inside m_dir, so a running program is
// not disturbed.
class TestSingleInstance final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Returns at once, without waiting for the child to start. The child inherits the whole
    // environment plus the variable that sends main() into runChild(). The test object owns the
    // process.
    QProcess *startChild(const QStringList &args)
    {
        auto *p = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"VELLUMIX_LOCK_CHILD"_s, m_dir.path());
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), args);
        return p;
    }

    // Gives 0 when the child got the lock, 1 when it was refused. The -1 for a child that did not
    // finish in 30 seconds matches neither.
    int childExitCode()
    {
        QProcess *p = startChild({});
        if (!p->waitForFinished(30000))
            return -1;
        return p->exitCode();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void lockNamedInUpperCase()
    {
        SingleInstance instance(u"vellumix.exe"_s, m_dir.path());
        // The suffix of the program name is kept: "vellumix.exe" gives "VELLUMIX.EXE.lock", not
        // "VELLUMIX.lock".
        QCOMPARE(QFileInfo(instance.lockFilePath()).fileName(), u"VELLUMIX.EXE.lock"_s);
        QCOMPARE(SingleInstance::programLockName(),
                 QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUpper());
    }

    // The lock is the user's own: in the runtime folder when there is one, else in the temp folder.
    void lockInUsersRuntimeFolder()
    {
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        const QString runtime = m_dir.filePath(u"runtime"_s);
        QVERIFY(QDir().mkpath(runtime));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        // The temporary instance ends with this statement, so just its path is kept and no lock
        // stays behind.
        const QString inRuntime = SingleInstance(u"vellumix"_s).lockFilePath();
        // This folder is never created, which forces the choice of the temp folder.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.filePath(u"missing"_s)));
        const QString inTemp = SingleInstance(u"vellumix"_s).lockFilePath();
        qputenv("XDG_RUNTIME_DIR", saved);
        QCOMPARE(QFileInfo(inRuntime).absolutePath(), QFileInfo(runtime).absoluteFilePath());
        QCOMPARE(QFileInfo(inTemp).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    }

    void secondInSameProcessRefused()
    {
        auto first = std::make_unique<SingleInstance>(u"vellumix"_s, m_dir.path());
        QVERIFY(first->isFirst());
        // The lock name ignores the case of the program file name.
        SingleInstance second(u"VELLUMIX"_s, m_dir.path());
        QVERIFY(!second.isFirst());
        // Releases the lock while second is still alive: a refused instance must not keep the
        // third one out.
        first.reset();
        SingleInstance third(u"vellumix"_s, m_dir.path());
        QVERIFY(third.isFirst());
    }

    void otherProcessRefusedWhileWeRun()
    {
        {
            // The inner block ends this instance before the second child starts; otherwise that
            // child would be refused too.
            SingleInstance mine(u"vellumix"_s, m_dir.path());
            QVERIFY(mine.isFirst());
            QCOMPARE(childExitCode(), 1);
        }
        QCOMPARE(childExitCode(), 0);
    }

    void weAreRefusedWhileOtherProcessRuns()
    {
        QProcess *child = startChild({u"hold"_s});
        QVERIFY(child->waitForReadyRead(30000));
        // Reading "locked" proves that the child already holds the lock, so the check below does
        // not race with its start.
        QCOMPARE(child->readLine().trimmed(), QByteArray("locked"));
        {
            SingleInstance mine(u"vellumix"_s, m_dir.path());
            QVERIFY(!mine.isFirst());
        }
        // Ends the child's input, so it leaves its loop and exits normally, releasing the lock on
        // the way.
        child->closeWriteChannel();
        QVERIFY(child->waitForFinished(30000));
        QCOMPARE(child->exitCode(), 0);
        SingleInstance mine(u"vellumix"_s, m_dir.path());
        QVERIFY(mine.isFirst());
    }

    void crashedCopyDoesNotBlock()
    {
        QProcess *child = startChild({u"hold"_s});
        QVERIFY(child->waitForReadyRead(30000));
        QCOMPARE(child->readLine().trimmed(), QByteArray("locked"));
        child->kill(); // no clean-up: the lock file stays behind
        QVERIFY(child->waitForFinished(30000));
        QVERIFY(QFile::exists(m_dir.filePath(u"VELLUMIX.lock"_s)));
        SingleInstance mine(u"vellumix"_s, m_dir.path());
        QVERIFY(mine.isFirst());
    }

    void staleLockFileTakenOver()
    {
        // A lock file naming a process that does not exist on this machine.
        QFile f(m_dir.filePath(u"VELLUMIX.lock"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The number fits a signed 32-bit integer but is far above the process IDs Linux gives
        // out. The host name must be this machine's, since a process ID can be checked only on the
        // machine it belongs to.
        f.write("2147483000\nvellumix\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        f.close();
        SingleInstance mine(u"vellumix"_s, m_dir.path());
        QVERIFY(mine.isFirst());
    }
};

int main(int argc, char **argv)
{
    // Decided before an application object is made, because runChild() creates its own and a
    // process may have only one.
    if (qEnvironmentVariableIsSet("VELLUMIX_LOCK_CHILD"))
        return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
