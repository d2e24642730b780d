// Kill test: a child process saves a large master table again and again and is killed (SIGKILL)
// while it writes. After every kill the catalog must open, pass SQLite's integrity check and hold
// exactly the old or the new table: every row of one generation, and one row per generation.
// The child is this executable started with "--save-loop FOLDER".

#include "catalogs/catalogdatabase.h"
#include "core/memorydataset.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>

using namespace vellumix;
using namespace Qt::StringLiterals;

namespace {

constexpr int BaseRows = 30000;

// Child: every generation rewrites "Gen" and "Name" of every row and appends one row.
int saveLoop(const QString &folder)
{
    try {
        auto catalog = CatalogDatabase::open(CatalogDatabase::databasePath(folder));
        MemoryDataset ds;
        ds.load(catalog->db());
        const int gen = ds.fieldIndex(u"Gen"_s);
        const int name = ds.fieldIndex(u"Name"_s);
        qint64 g = ds.recordCount() > 0 ? ds.valueAt(0, gen).toLongLong() : 0;
        while (true) {
            ++g;
            for (bool more = ds.first(); more; more = ds.next()) {
                ds.edit();
                ds.setValue(gen, g);
                ds.setValue(name, QString(u"поколение "_s + QString::number(g)));
                ds.post();
            }
            ds.append();
            ds.setValue(gen, g);
            ds.setValue(name, QString(u"поколение "_s + QString::number(g)));
            ds.post();
            std::printf("saving %lld\n", static_cast<long long>(g));
            std::fflush(stdout);
            ds.save(catalog->db());
            std::printf("saved %lld\n", static_cast<long long>(g));
            std::fflush(stdout);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "save loop: %s\n", e.what());
        return 1;
    }
}

qint64 scalar(SQLite::Database &db, const char *sql)
{
    SQLite::Statement q(db, sql);
    q.executeStep();
    return q.getColumn(0).getInt64();
}

} // namespace

class TestCatalogDatabaseKill : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killWhileSaving();
};

void TestCatalogDatabaseKill::killWhileSaving()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(u"Каталог"_s);
    const QString path = CatalogDatabase::databasePath(folder);
    {
        auto catalog = CatalogDatabase::create(path);
        MemoryDataset ds;
        ds.load(catalog->db());
        ds.addField({u"Gen"_s, FieldKind::Integer, 0});
        ds.addField({u"Name"_s, FieldKind::Text, 512});
        ds.addField({u"Pad"_s, FieldKind::Text, 512});
        const QString pad(200, u'ж');
        for (int i = 0; i < BaseRows; ++i) {
            ds.append();
            ds.setValue(u"Gen"_s, 0);
            ds.setValue(u"Name"_s, u"поколение 0"_s);
            ds.setValue(u"Pad"_s, pad);
            ds.post();
        }
        ds.save(catalog->db());
    }

    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("random seed %u", seed);
    QRandomGenerator rng(seed);
    qint64 known = 0; // last generation known to be committed
    int hotJournals = 0;
    const int rounds = 6;
    for (int round = 0; round < rounds; ++round) {
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(), {u"--save-loop"_s, folder});
        QVERIFY(child.waitForStarted(10000));
        // Wait until the child is inside a save of its 1st to 3rd generation, then kill it a
        // random few milliseconds later.
        const int saves = 1 + int(rng.bounded(3));
        QByteArray out;
        QElapsedTimer waited;
        waited.start();
        while (out.count("saving ") < saves && waited.elapsed() < 60000) {
            child.waitForReadyRead(100);
            out += child.readAllStandardOutput();
            QVERIFY2(child.state() == QProcess::Running, child.readAllStandardError().constData());
        }
        QThread::msleep(rng.bounded(40));
        child.kill(); // SIGKILL
        QVERIFY(child.waitForFinished(10000));
        out += child.readAllStandardOutput();
        for (const QByteArray &line : out.split('\n')) {
            if (line.startsWith("saved "))
                known = line.mid(6).toLongLong();
        }
        if (QFileInfo(path + u"-journal"_s).size() > 0)
            ++hotJournals; // killed inside a transaction

        auto catalog = CatalogDatabase::open(path);
        QCOMPARE(catalog->integrityCheck(), u"ok"_s);
        const qint64 lo = scalar(catalog->db(), "SELECT min(Gen) FROM tblCurrent");
        const qint64 hi = scalar(catalog->db(), "SELECT max(Gen) FROM tblCurrent");
        const qint64 rows = scalar(catalog->db(), "SELECT count(*) FROM tblCurrent");
        QCOMPARE(lo, hi); // never a mix of two generations
        QVERIFY2(hi == known || hi == known + 1,
                 qPrintable(u"generation %1 after %2 was saved"_s.arg(hi).arg(known)));
        QCOMPARE(rows, BaseRows + hi);
        QCOMPARE(scalar(catalog->db(), "SELECT count(*) FROM tblCurrent WHERE Name = 'поколение ' || Gen"),
                 rows);
        MemoryDataset ds;
        ds.load(catalog->db());
        QCOMPARE(ds.recordCount(), rows);
        known = hi;
    }
    qInfo("%d of %d kills landed inside a transaction", hotJournals, rounds);
}

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--save-loop") == 0) {
        QCoreApplication app(argc, argv);
        return saveLoop(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestCatalogDatabaseKill test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_catalogdatabase_kill.moc"
