// Shell open: paths resolved against the working folder; missing documents are not opened.

#include "platform/shell.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;

// Checks which path and working folder shell::openDocument hands to the opener. The suite puts one
// real document in a temporary folder and swaps the opener for a lambda that records both
// arguments in m_opened. That list is emptied before each test, so a test sees its own calls
// alone.
class TestShell final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QStringList m_opened;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QFile f(m_dir.filePath(u"Vellumix.chm"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        shell::setOpenerForTests([this](const QString &path, const QString &workDir) {
            m_opened << path << workDir;
            return true;
        });
    }

    // The installed lambda captures this, so it must be dropped before the test object is
    // destroyed.
    void cleanupTestCase() { shell::setOpenerForTests({}); }

    void init() { m_opened.clear(); }

    void relativeToWorkDir()
    {
        QVERIFY(shell::openDocument(u"Vellumix.chm"_s, m_dir.path()));
        QCOMPARE(m_opened, (QStringList{m_dir.filePath(u"Vellumix.chm"_s), m_dir.path()}));
    }

    void absolutePath()
    {
        // The document is not in "/", so the match shows that an absolute path is not joined to
        // the working folder.
        QVERIFY(shell::openDocument(m_dir.filePath(u"Vellumix.chm"_s), u"/"_s));
        QCOMPARE(m_opened.value(0), m_dir.filePath(u"Vellumix.chm"_s));
    }

    void missingDocumentNotOpened_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing") << u"Nothing.chm"_s;
        QTest::newRow("empty") << QString();
    }

    void missingDocumentNotOpened()
    {
        QFETCH(QString, path);
        QVERIFY(!shell::openDocument(path, m_dir.path()));
        QVERIFY(m_opened.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestShell)
#include "tst_shell.moc"
