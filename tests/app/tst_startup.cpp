// The built program, started as a user starts it: a copy of the program file in a folder of its
// own, with the user's config and data folders moved into the test's folder. A second copy ends
// at once and touches nothing; a first start writes "module.ini" and "bars.ini" beside it.

#include "platform/inifile.h"
#include "platform/singleinstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;

class TestStartup final : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_program;

    // The program under a name of its own, so its lock never meets a copy the user runs.
    QString lockName() const { return QFileInfo(m_program).fileName().toUpper(); }

    int run(const QStringList &arguments, bool *finished)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"VELLUMIX_BENCH_STARTUP"_s, u"1"_s);
        env.insert(u"XDG_CONFIG_HOME"_s, m_dir->filePath(u"config"_s));
        env.insert(u"XDG_DATA_HOME"_s, m_dir->filePath(u"data"_s));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(m_dir->path());
        p.start(m_program, arguments);
        *finished = p.waitForStarted(30000) && p.waitForFinished(60000);
        if (!*finished)
            p.kill();
        // A crash has no exit code of its own.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    QString programFile(const QString &name) const
    {
        return QDir(m_dir->filePath(u"program"_s)).filePath(name);
    }

private Q_SLOTS:
    void init()
    {
        const QString built = QStringLiteral(VELLUMIX_PROGRAM);
        if (!QFileInfo::exists(built))
            QSKIP("the program is not built");
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir(m_dir->path()).mkpath(u"program"_s));
        m_program = programFile(u"vellumix-test-"_s + QString::number(QCoreApplication::applicationPid()));
        QVERIFY(QFile::copy(built, m_program));
    }

    void firstStartWritesTheSettings()
    {
        bool finished = false;
        QCOMPARE(run({}, &finished), 0);
        QVERIFY(finished);
        const IniFile ini(programFile(u"module.ini"_s));
        QCOMPARE(ini.readString(u"MAIN"_s, u"OrdersDir"_s), u"./GlobalOrders/"_s);
        QCOMPARE(ini.readString(u"MAIN"_s, u"WorkDir"_s), u"./WorkSpace/"_s);
        // The window was made and closed: its bars were kept.
        QVERIFY(QFile::exists(programFile(u"bars.ini"_s)));
        // The registry values went to the user's config folder given to the program.
        QVERIFY(QFile::exists(m_dir->filePath(u"config/Quorbeline"_s)));
    }

    void secondCopyEndsWithoutAWindow()
    {
        const SingleInstance running(lockName());
        QVERIFY(running.isFirst());
        bool finished = false;
        QCOMPARE(run({u"/some/archive.vlx"_s}, &finished), 0);
        QVERIFY(finished);
        // Nothing of the start happened: no settings file, no bars, no registry files.
        QVERIFY(!QFile::exists(programFile(u"module.ini"_s)));
        QVERIFY(!QFile::exists(programFile(u"bars.ini"_s)));
        QVERIFY(!QFile::exists(m_dir->filePath(u"config/Quorbeline"_s)));
    }

    void aCrashedCopyDoesNotBlock()
    {
        // A copy that is killed keeps no lock: the next start goes ahead.
        QProcess crashed;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"XDG_CONFIG_HOME"_s, m_dir->filePath(u"config"_s));
        env.insert(u"XDG_DATA_HOME"_s, m_dir->filePath(u"data"_s));
        crashed.setProcessEnvironment(env);
        crashed.start(m_program, {});
        QVERIFY(crashed.waitForStarted(30000));
        // Past the lock once its settings file exists.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(programFile(u"module.ini"_s)), 30000);
        crashed.kill();
        QVERIFY(crashed.waitForFinished(30000));
        QVERIFY(!QFile::exists(programFile(u"bars.ini"_s)));

        bool finished = false;
        QCOMPARE(run({}, &finished), 0);
        QVERIFY(finished);
        QVERIFY(QFile::exists(programFile(u"bars.ini"_s)));
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
