// The tokenizer as SQLite sees it: a connection without it cannot read tblWords, one with it
// can, and registering for every connection reaches connections opened later elsewhere.

#include "catalogfixture.h"

#include "search/tableindexsource.h"
#include "search/wordindex.h"
#include "search/words/wordtokenizer.h"

#include <QTemporaryDir>
#include <QTest>

#include <SQLiteCpp/SQLiteCpp.h>

using namespace vellumix;
using namespace vellumix::testing;
using namespace Qt::StringLiterals;

// Reads one catalog's index table through separate SQLite connections, with and without the
// tokenizer. The catalog is built once and its path shared. Qt Test runs the slots in declared
// order, and registration for every connection comes last: made earlier, it would also reach the
// connection that has to fail.
class TestWordTokenizer final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void tokensAsSqliteSeesThem();
    void otherConnectionNeedsTheTokenizer();

private:
    QTemporaryDir m_dir;
    QString m_path;
};

void TestWordTokenizer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    auto db = createCatalog(m_dir.path(), {u"Большой КРАСНЫЙ стол"_s, u"стол красный"_s});
    TableIndexSource source(*db);
    WordIndex index(*db);
    QVERIFY(index.connect(source));
    m_path = m_dir.filePath(u"Data/database.edb"_s);
}

void TestWordTokenizer::tokensAsSqliteSeesThem()
{
    // The vocabulary table shows the stored words: folded, split, no stop words.
    SQLite::Database db(m_path.toStdString(), SQLite::OPEN_READWRITE);
    WordTokenizer::registerOn(db.getHandle());
    // The vocabulary table has one row per stored word, with the number of records holding it. In
    // the temp schema it leaves the catalog file unchanged.
    db.exec("CREATE VIRTUAL TABLE temp.vocab USING fts5vocab(main, 'tblWords', 'row')");
    SQLite::Statement terms(db, "SELECT term, doc FROM temp.vocab ORDER BY term");
    QStringList seen;
    while (terms.executeStep())
        seen << QString::fromStdString(terms.getColumn(0).getString()) + u"="_s +
                    QString::number(terms.getColumn(1).getInt());
    // The terms sort as text, so 25 comes before 3.
    QCOMPARE(seen, (QStringList{u"25=2"_s, u"3=2"_s, u"БОЛЬШОЙ=1"_s, u"КРАСНЫЙ=2"_s, u"СТОЛ=2"_s}));
}

void TestWordTokenizer::otherConnectionNeedsTheTokenizer()
{
    {
        SQLite::Database plain(m_path.toStdString(), SQLite::OPEN_READONLY);
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception, plain.execAndGet("SELECT count(*) FROM tblWords"));
    }
    WordTokenizer::registerOnEveryConnection();
    // The second call checks that registering again does no harm.
    WordTokenizer::registerOnEveryConnection();
    SQLite::Database later(m_path.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement match(later, "SELECT rowid FROM tblWords WHERE tblWords MATCH '\"красный стол\"'");
    QVERIFY(match.executeStep());
    QCOMPARE(match.getColumn(0).getInt64(), 1);
    // Record 2 has the same words in reverse order, so the phrase must not match it.
    QVERIFY(!match.executeStep());
}

QTEST_GUILESS_MAIN(TestWordTokenizer)
#include "tst_wordtokenizer.moc"
