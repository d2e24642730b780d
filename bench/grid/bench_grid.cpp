// Grid benchmarks on the offscreen platform. The reference is what opening a catalog costs
// anyway: reading the table from SQLite into memory. The grid must add little on top of it.
#include "grid/memorygridsource.h"
#include "grid/ui/gridcontrol.h"
#include "grid/viewrows.h"

#include <QApplication>
#include <QDate>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace vellumix;

namespace {

// Compares the grid's own costs with a plain SQLite read of the same data. The fixture function
// builds, once per row count, a database file and an in-memory source from the same cellValue
// results, and benchmarks of equal size share them. Painting benchmarks pass their grid through
// configure first, while grouping and sorting run ViewRows on a bare BandedView. This column count
// governs the table, the generated rows and the views alike, so they keep matching when it
// changes.
constexpr int columns = 20;

// Gives ID and then F1 to F19, so a name's place in the list is also the column number that
// cellValue takes.
QStringList fieldNames()
{
    QStringList f{u"ID"_s};
    for (int c = 1; c < columns; ++c)
        f << u"F"_s + QString::number(c);
    return f;
}

// Row r: ID, then text, number and date columns in turn; F1 has 50 distinct values to group by.
QVariant cellValue(int r, int c)
{
    if (c == 0)
        return r + 1;
    // Column 1 must be caught before the switch, where 1 % 3 would make it ordinary text with up
    // to 5000 values instead of 50.
    if (c == 1)
        return QString(u"Раздел "_s + QString::number(r % 50));
    // Remainder 0 gives a number, 1 a text and 2 a date. Row 1 has 1.0 in F3, since (7 + 3) / 10.0
    // is 1, and the text number 17 in F4, from 13 + 4.
    switch (c % 3) {
    case 0:
        return (r * 7 + c) % 10000 / 10.0;
    case 1:
        return QString(u"Текст "_s + QString::number((r * 13 + c) % 5000));
    default:
        return QDate(2020, 1, 1).addDays((r + c) % 1500);
    }
}

// Holds the same cells twice: as table t in a file for the reference read, and as rows in a
// MemoryGridSource for the grid. The temporary directory is a member, so the file lasts as long as
// the fixture.
struct Fixture
{
    QTemporaryDir dir;
    QString dbPath;
    int rows = 0;
    std::unique_ptr<MemoryGridSource> source;

    explicit Fixture(int n) : rows(n)
    {
        dbPath = dir.filePath(u"bench.db"_s);
        sqlite3 *db = nullptr;
        sqlite3_open(dbPath.toUtf8().constData(), &db);
        QString create = u"create table t (ID integer primary key"_s;
        // The column types follow the remainders in cellValue: real for numbers, text for both
        // texts and dates.
        for (int c = 1; c < columns; ++c)
            create += u", F"_s + QString::number(c) + (c % 3 == 0 ? u" real"_s : u" text"_s);
        create += u')';
        sqlite3_exec(db, create.toUtf8().constData(), nullptr, nullptr, nullptr);
        // One transaction around the inserts spares SQLite a commit, with its disk
        // synchronisation, for every row.
        sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
        // One placeholder stands in the literal and columns - 1 are appended, 20 in all.
        QString insert = u"insert into t values (?"_s + u",?"_s.repeated(columns - 1) + u')';
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, insert.toUtf8().constData(), -1, &st, nullptr);
        std::vector<QVariantList> data;
        data.reserve(size_t(n));
        for (int r = 0; r < n; ++r) {
            QVariantList row;
            for (int c = 0; c < columns; ++c) {
                const QVariant v = cellValue(r, c);
                row << v;
                // Only ID is an int. Dates are stored as ISO text such as 2020-01-01, so the
                // reference reads them back as strings, while the in-memory source keeps them as
                // QDate.
                if (v.typeId() == QMetaType::Int)
                    sqlite3_bind_int(st, c + 1, v.toInt());
                else if (v.typeId() == QMetaType::Double)
                    sqlite3_bind_double(st, c + 1, v.toDouble());
                else {
                    const QByteArray t =
                        (v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString())
                            .toUtf8();
                    // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because t
                    // is gone before the statement is stepped. Parameters count from 1, hence c +
                    // 1.
                    sqlite3_bind_text(st, c + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                }
            }
            sqlite3_step(st);
            // The statement is reset for the next row; old bindings survive a reset, but all 20
            // are bound anew.
            sqlite3_reset(st);
            data.push_back(std::move(row));
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        source = std::make_unique<MemoryGridSource>(fieldNames());
        source->setRows(std::move(data));
    }
};

// Returns the fixture of n rows, building it on the first request. The library may call a
// benchmark function several times while it settles the iteration count, and the cache spares a
// rebuild each time. Adding another size leaves earlier references valid, because a std::map does
// not move its entries.
Fixture &fixture(int n)
{
    static std::map<int, std::unique_ptr<Fixture>> all;
    auto &f = all[n];
    if (!f)
        f = std::make_unique<Fixture>(n);
    return *f;
}

void configure(GridControl &grid)
{
    BandedView *v = grid.masterView();
    v->beginUpdate();
    const int band = v->addBand(u"Прочее"_s);
    for (const QString &f : fieldNames()) {
        GridColumn *c = v->addColumn(u"tblCurrent_"_s + f, f);
        c->setCaption(f);
        c->setWidth(90);
        // Picks F3, F6 and so on, the number columns of cellValue. ID needs its own test: its tail
        // "D" converts to 0, which also divides by 3.
        if (f.mid(1).toInt() % 3 == 0 && f != u"ID"_s) {
            c->setKind(GridEditorKind::Currency);
            c->setDisplayFormat(u",0.00;-,0.00"_s);
        }
    }
    // The columns at indexes 10 to 19 go to the added band, so the painted layout has more than
    // one band.
    for (int c = 10; c < columns; ++c)
        v->moveColumn(v->column(c), band, 0, c);
    v->endUpdate();
}

// Reference: the table read from SQLite into rows of values in memory.
void BM_SqliteReadIntoMemory(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    for (auto _ : state) {
        // Connecting and preparing the query belong inside the loop, since opening a catalog pays
        // for them too.
        sqlite3 *db = nullptr;
        sqlite3_open(f.dbPath.toUtf8().constData(), &db);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "select * from t", -1, &st, nullptr);
        std::vector<QVariantList> rows;
        rows.reserve(size_t(f.rows));
        while (sqlite3_step(st) == SQLITE_ROW) {
            QVariantList row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c) {
                // The stored type picks the conversion; texts and dates both arrive through the
                // default branch.
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER:
                    row << sqlite3_column_int64(st, c);
                    break;
                case SQLITE_FLOAT:
                    row << sqlite3_column_double(st, c);
                    break;
                case SQLITE_NULL:
                    row << QVariant();
                    break;
                default:
                    row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                             sqlite3_column_bytes(st, c));
                }
            }
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * f.rows);
}

// The grid built over the rows in memory, and its first screen painted.
void BM_GridBuildAndPaintFirstScreen(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    for (auto _ : state) {
        // A new grid per iteration puts construction, configuration and destruction into the time
        // along with the first paint. The source stays owned by the fixture.
        GridControl grid;
        configure(grid);
        grid.setDataSource(f.source.get());
        QImage img = grid.renderToImage(QSize(1280, 800));
        benchmark::DoNotOptimize(img.bits());
    }
    state.SetItemsProcessed(state.iterations() * f.rows);
}

// Repainting one screen: the same for 100 and for 100,000 rows.
void BM_GridRepaintScreen(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    GridControl grid;
    configure(grid);
    grid.setDataSource(f.source.get());
    grid.resize(1280, 800);
    // The image is allocated once and drawn over in each iteration, so the loop measures painting
    // alone.
    QImage img(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        grid.viewport()->render(&img);
        benchmark::DoNotOptimize(img.bits());
    }
}

// Grouping the rows by a text column of 50 values.
void BM_GroupRows(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    BandedView view(u"v"_s);
    for (const QString &name : fieldNames())
        view.addColumn(name, name);
    // Index 1 is F1; 100,000 rows over its 50 values make groups of 2000.
    view.groupBy(view.column(1));
    ViewRows rows;
    for (auto _ : state) {
        rows.rebuild(view, f.source.get());
        benchmark::DoNotOptimize(rows.groups().data());
    }
    state.SetItemsProcessed(state.iterations() * f.rows);
}

// Sorting by a number column.
void BM_SortRows(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    BandedView view(u"v"_s);
    for (const QString &name : fieldNames())
        view.addColumn(name, name);
    // Index 3 is F3, whose values repeat after 10,000 rows, so at 100,000 rows every value occurs
    // ten times and the sort meets many ties.
    view.setSortOrder(view.column(3), GridSortOrder::Descending);
    ViewRows rows;
    for (auto _ : state) {
        rows.rebuild(view, f.source.get());
        benchmark::DoNotOptimize(rows.order().data());
    }
    state.SetItemsProcessed(state.iterations() * f.rows);
}

// Every master row expanded (one detail row each), painted, then all collapsed at once.
void BM_ExpandAllCollapseAll(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    // Declared before the grid so that it is destroyed after it, as the grid is given its address.
    MemoryDetailProvider details({u"ID"_s, u"CurrentID"_s, u"Item"_s});
    // The detail tables are keyed by master ID, which cellValue sets to r + 1, not by the row
    // index.
    for (int r = 0; r < f.rows; ++r)
        details.table(r + 1).appendRow(QVariantList{r + 1, r + 1, u"деталь"_s});
    GridControl grid;
    configure(grid);
    grid.detailView()->addColumn(u"tblDetails_Item"_s, u"Item"_s);
    grid.setDataSource(f.source.get());
    grid.setDetailProvider(&details);
    grid.resize(1280, 800);
    QImage img(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        grid.expandAll();
        grid.viewport()->render(&img);
        // Collapsing returns the grid to its starting state, so the next iteration again has every
        // row to expand.
        grid.collapseAll();
        benchmark::DoNotOptimize(img.bits());
    }
    state.SetItemsProcessed(state.iterations() * f.rows);
}

} // namespace

// The argument is the row count; all runs at 100,000 use the same fixture, and the first of them
// to run builds it outside its timed loop.
BENCHMARK(BM_SqliteReadIntoMemory)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridBuildAndPaintFirstScreen)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupRows)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortRows)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridRepaintScreen)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandAllCollapseAll)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set before that. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
