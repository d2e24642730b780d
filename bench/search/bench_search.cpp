// In-process benchmarks of the word index against a plain SQLite FTS5 table (unicode61
// tokenizer) over exactly the same record texts:
//   Search/<query>      one phrase search, ours (WordIndex::search) and plain (a prepared MATCH)
//   Build               a full rebuild of tblWords against filling the plain table
//   Build/dataset       the rebuild the program runs (Ctrl+Alt+Z): from the in-memory master table
//   Reindex/<records>   re-indexing one changed record in a 1,000 and a 100,000 record catalog;
//                       "durable" commits each change as the program does after a post, "batched"
//                       runs inside one open transaction and shows the index work alone
//   Post/<records>      a record edited and posted on the in-memory master table, the search
//                       filter re-indexing it from the post event, in 1,000 and 100,000 records

#include "benchdata.h"

#include "core/memorydataset.h"
#include "search/searchfilter.h"
#include "search/tableindexsource.h"
#include "search/wordindex.h"
#include "search/words/sqlitestatement.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <random>

using namespace vellumix;

namespace {

// Times the word index and a plain FTS5 table over the same generated records. catalog() makes one
// Catalog per record count on first request and keeps it for the rest of the process, so
// benchmarks of the same size share its connections, index and texts, and what re-indexing and
// posting change is still there for later ones. The search and build functions work on the kLarge
// catalog, the post and reindex functions on the size given as their argument. Set-up is done
// before the timed loops.
constexpr int kLarge = 100000;

// Members are destroyed in reverse order: the filter before the dataset it was connected to, the
// index and source before the database they were made from, and both connections before dir, which
// removes the folder with their files. Keep to this when adding a member.
struct Catalog
{
    QTemporaryDir dir;
    QList<bench::BenchQuery> queries;
    std::unique_ptr<SQLite::Database> db;
    std::unique_ptr<TableIndexSource> source;
    std::unique_ptr<WordIndex> index;
    std::unique_ptr<SQLite::Database> plain;
    std::vector<QByteArray> texts;
    std::unique_ptr<MemoryDataset> master;
    std::unique_ptr<SearchFilter> search;
};

// The master table in memory with the search filter attached, made on first use.
void attachMaster(Catalog &c)
{
    // Several benchmarks ask for the same catalog, and the library may call one function
    // repeatedly to settle its iteration count. Without this check a later call would replace the
    // dataset that the filter is connected to.
    if (c.master)
        return;
    c.master = std::make_unique<MemoryDataset>();
    c.master->load(*c.db);
    c.search = std::make_unique<SearchFilter>();
    c.search->connectCatalog(*c.db, *c.master);
}

// Starts from an empty table on each call, since buildPlain() repeats it on the same file. Only
// the inserts share the transaction; dropping and creating the table commit by themselves.
void fillPlain(Catalog &c)
{
    c.plain->exec("DROP TABLE IF EXISTS plain");
    c.plain->exec("CREATE VIRTUAL TABLE plain USING fts5(x)");
    SQLite::Transaction transaction(*c.plain);
    SqliteStatement insert(c.plain->getHandle(), "INSERT INTO plain(rowid, x) VALUES (?1, ?2)");
    // The field choice comes from WordIndex itself, so both sides index the same fields.
    c.source->forEachRecord(WordIndex::indexedFieldPositions(c.source->fieldNames()),
                            [&insert](qint64 id, const char *utf8, int size) {
                                // The record ID becomes the rowid, so the rowids searchPlain()
                                // reads are record IDs.
                                insert.bindInt64(1, id);
                                insert.bindText(2, utf8, size);
                                insert.run();
                            });
    transaction.commit();
}

Catalog &catalog(int records)
{
    static std::map<int, std::unique_ptr<Catalog>> made;
    // A new key gets a null pointer, which marks a catalog still to be made. The returned
    // reference stays valid when other sizes are added, because the map holds only pointers.
    auto &slot = made[records];
    if (!slot) {
        slot = std::make_unique<Catalog>();
        Catalog &c = *slot;
        c.queries = bench::writeCatalog(c.dir.path(), records);
        // Opened without OPEN_CREATE: writeCatalog() has already made the file and closed its own
        // connection.
        c.db = std::make_unique<SQLite::Database>(
            QString(c.dir.path() + QStringLiteral("/Data/database.edb")).toStdString(),
            SQLite::OPEN_READWRITE);
        c.source = std::make_unique<TableIndexSource>(*c.db);
        c.index = std::make_unique<WordIndex>(*c.db);
        c.index->connect(*c.source);
        c.plain = std::make_unique<SQLite::Database>(
            QString(c.dir.path() + QStringLiteral("/plain.db")).toStdString(),
            SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        fillPlain(c);
        // The texts are made ahead with a fixed seed, so generating them is not timed and runs use
        // the same ones. Users wrap around: iteration 512 takes text 0 again.
        for (const QString &t : bench::randomTexts(512, 7))
            c.texts.push_back(t.toUtf8());
    }
    return *slot;
}

void searchOurs(benchmark::State &state)
{
    Catalog &c = catalog(kLarge);
    // The benchmark argument, 0 to 3, is the position in the list writeCatalog() returned.
    const QString phrase = c.queries.at(int(state.range(0))).phrase;
    state.SetLabel(c.queries.at(int(state.range(0))).label.toStdString());
    qsizetype found = 0;
    for (auto _ : state) {
        const SearchResult r = c.index->search(phrase);
        found = r.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = double(found);
}

void searchPlain(benchmark::State &state)
{
    Catalog &c = catalog(kLarge);
    const QString phrase = c.queries.at(int(state.range(0))).phrase;
    state.SetLabel(c.queries.at(int(state.range(0))).label.toStdString());
    // The expression and the prepared statement are made once, so the loop times only binding,
    // stepping and collecting the IDs.
    const QByteArray expression = WordIndex::phraseExpression(phrase);
    SqliteStatement match(c.plain->getHandle(),
                          "SELECT rowid FROM plain WHERE plain MATCH ?1 ORDER BY rowid");
    size_t found = 0;
    for (auto _ : state) {
        std::vector<qint64> ids;
        match.bindText(1, std::string_view(expression.constData(), size_t(expression.size())));
        while (match.step())
            ids.push_back(match.columnInt64(0));
        // SQLite refuses to bind a statement that has been stepped and not reset, so the next pass
        // depends on this.
        match.reset();
        found = ids.size();
        benchmark::DoNotOptimize(ids.data());
    }
    state.counters["found"] = double(found);
}

void buildOurs(benchmark::State &state)
{
    Catalog &c = catalog(kLarge);
    for (auto _ : state)
        c.index->rebuild(*c.source);
}

void buildPlain(benchmark::State &state)
{
    Catalog &c = catalog(kLarge);
    for (auto _ : state)
        fillPlain(c);
}

void buildDataset(benchmark::State &state)
{
    Catalog &c = catalog(kLarge);
    // Loading the master table happens here, outside the timing; the loop measures the filter's
    // rebuild alone.
    attachMaster(c);
    for (auto _ : state)
        c.search->rebuild();
}

void postOne(benchmark::State &state)
{
    const int records = int(state.range(0));
    Catalog &c = catalog(records);
    attachMaster(c);
    std::mt19937 rng(43);
    // Row numbers count from 0 while record IDs count from 1: for 1,000 records this draws 0 to
    // 999, and reindexOne() draws 1 to 1,000.
    std::uniform_int_distribution<int> anyRow(0, records - 1);
    const int description = c.master->fieldIndex(QStringLiteral("Description"));
    size_t k = 0;
    for (auto _ : state) {
        c.master->setRecNo(anyRow(rng));
        c.master->edit();
        c.master->setValue(description, QString::fromUtf8(c.texts[k++ % c.texts.size()]));
        c.master->post();
    }
}

void reindexOne(benchmark::State &state, bool batched)
{
    const int records = int(state.range(0));
    Catalog &c = catalog(records);
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> anyId(1, records);
    std::unique_ptr<SQLite::Transaction> transaction;
    // The transaction is opened on the connection the index was made from, so the index's writes
    // fall inside it.
    if (batched)
        transaction = std::make_unique<SQLite::Transaction>(*c.db);
    size_t k = 0;
    for (auto _ : state)
        c.index->reindex(anyId(rng), c.texts[k++ % c.texts.size()]);
    // Runs after the loop, so the commit is not timed. Without it the destructor would roll the
    // changes back.
    if (transaction)
        transaction->commit();
}

void reindexDurable(benchmark::State &state)
{
    reindexOne(state, false);
}

void reindexBatched(benchmark::State &state)
{
    reindexOne(state, true);
}

} // namespace

// The range must match the four queries of writeCatalog(); a fifth query would need DenseRange(0,
// 4) here and below.
BENCHMARK(searchOurs)->Name("Search/ours")->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(searchPlain)->Name("Search/plain")->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
// A full build is slow, so the count is fixed at three instead of letting the library search for
// one.
BENCHMARK(buildOurs)->Name("Build/ours")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(buildPlain)->Name("Build/plain")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(buildDataset)->Name("Build/dataset")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(postOne)->Name("Post")->Arg(1000)->Arg(kLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(reindexDurable)->Name("Reindex/durable")->Arg(1000)->Arg(kLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(reindexBatched)->Name("Reindex/batched")->Arg(1000)->Arg(kLarge)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
