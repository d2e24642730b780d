// Sorting, multi-level grouping with count summaries, group expansion and row lookups.
#include "gridtables.h"

#include "grid/viewrows.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;

namespace {

// Shared by the tests below, which rely on its ties and gaps: Apple and apple differ just in case,
// both cost 2, and banana has no day. Source row N holds ID N + 1.
const QString stock = uR"(ID:i|Name|Kind|Shop|Price:f|Day:d
1|pear|fruit|North|3.5|2024-03-01
2|Apple|fruit|South|2|2024-01-15
3|carrot|vegetable|North|1.25|2023-11-30
4|banana|fruit|North|10|
5|Leek|vegetable|South|0.5|2024-02-29
6|apple|fruit|North|2|2024-01-01
)"_s;

// Flattens the visible entries into strings so that a test can compare order, nesting and group
// captions at once. Each level indents by two spaces: record 2 below one group gives "  2", below
// two groups "    2".
QStringList entryTexts(const ViewRows &rows, const MemoryGridSource &source)
{
    QStringList out;
    for (int i = 0; i < rows.entryCount(); ++i) {
        const ViewRows::Entry e = rows.entry(i);
        if (e.kind == ViewRows::Entry::Kind::Group)
            out << QString(e.level * 2, u' ') + rows.groupText(e.index, QLocale::c());
        else
            out << QString(e.level * 2, u' ') + source.value(rows.order()[size_t(e.index)], 0).toString();
    }
    return out;
}

} // namespace

// Exercises ViewRows by setting up a view, calling rebuild with the view and source, and reading
// the resulting entries. Entries are what is displayed (group rows plus the data rows of expanded
// groups), while order() and the positions count data rows alone. After a change to the source or
// the filter the tests call rebuild again before they look at the result.
class TestViewRows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sorting_data();
    void sorting();
    void groupingOneLevel();
    void groupingTwoLevels();
    void collapseKeepsStateAcrossRebuild();
    void groupedAndFiltered();
    void lookups();
    void summaries();
    void emptySource();
};

void TestViewRows::sorting_data()
{
    QTest::addColumn<QStringList>("sortBy"); // field:a|d
    QTest::addColumn<QString>("ids");
    // Apple (2) and apple (6) compare equal, so they keep their source order.
    QTest::newRow("text ignores case, stable") << QStringList{u"Name:a"_s} << u"2,6,4,3,5,1"_s;
    // Descending is not the ascending list reversed: the equal pair still reads 2, 6.
    QTest::newRow("text descending") << QStringList{u"Name:d"_s} << u"1,5,3,4,2,6"_s;
    // Compared as text, 10 would come before 2; here record 4 is last.
    QTest::newRow("numbers numerically") << QStringList{u"Price:a"_s} << u"5,3,2,6,1,4"_s;
    // Banana has no day and leads; 2023-11-30 follows.
    QTest::newRow("dates, empty first") << QStringList{u"Day:a"_s} << u"4,3,6,2,5,1"_s;
    // Kind puts vegetables first, then Price orders within each kind: 1.25, 0.5, then 10, 3.5, 2,
    // 2.
    QTest::newRow("two keys") << QStringList{u"Kind:d"_s, u"Price:d"_s} << u"3,5,4,1,2,6"_s;
    QTest::newRow("none") << QStringList{} << u"1,2,3,4,5,6"_s;
}

void TestViewRows::sorting()
{
    QFETCH(QStringList, sortBy);
    QFETCH(QString, ids);
    auto source = test::table(stock);
    auto view = test::viewFor(*source);
    for (const QString &s : sortBy) {
        const QStringList p = s.split(u':');
        // The last argument adds the column to the keys already set, so the list order is the key
        // priority.
        view->setSortOrder(view->columnByField(p[0]),
                           p[1] == u"a"_s ? GridSortOrder::Ascending : GridSortOrder::Descending, true);
    }
    QCOMPARE(test::columnTexts(*view, *source, u"ID"_s).join(u','), ids);
}

void TestViewRows::groupingOneLevel()
{
    auto source = test::table(stock);
    auto view = test::viewFor(*source);
    // The 0 in the format is where the number goes: a count of 4 reads "Всего 4".
    view->setGroupSummaries({GridSummaryItem{u"t_ID"_s, SummaryKind::Count, u"Всего 0"_s}});
    view->groupBy(view->columnByField(u"Kind"_s));
    view->setSortOrder(view->columnByField(u"Price"_s), GridSortOrder::Ascending);
    ViewRows rows;
    rows.rebuild(*view, source.get());
    QCOMPARE(rows.groups().size(), size_t(2));
    // Groups come in ascending order of Kind although no order was set for it; Price orders the
    // rows inside each group.
    QCOMPARE(entryTexts(rows, *source),
             (QStringList{u"Kind : fruit    Всего 4"_s, u"  2"_s, u"  6"_s, u"  1"_s, u"  4"_s,
                          u"Kind : vegetable    Всего 2"_s, u"  5"_s, u"  3"_s}));
}

void TestViewRows::groupingTwoLevels()
{
    auto source = test::table(stock);
    auto view = test::viewFor(*source);
    view->setGroupSummaries({GridSummaryItem{u"t_ID"_s, SummaryKind::Count, u"Всего 0"_s}});
    view->groupBy(view->columnByField(u"Shop"_s));
    view->groupBy(view->columnByField(u"Kind"_s));
    // Turns round the shops alone: South precedes North, while the kinds inside each shop stay
    // ascending.
    view->setSortOrder(view->columnByField(u"Shop"_s), GridSortOrder::Descending, true);
    ViewRows rows;
    rows.rebuild(*view, source.get());
    QCOMPARE(rows.groupLevelCount(), 2);
    QCOMPARE(entryTexts(rows, *source),
             (QStringList{u"Shop : South    Всего 2"_s, u"  Kind : fruit    Всего 1"_s, u"    2"_s,
                          u"  Kind : vegetable    Всего 1"_s, u"    5"_s, u"Shop : North    Всего 4"_s,
                          u"  Kind : fruit    Всего 3"_s, u"    1"_s, u"    4"_s, u"    6"_s,
                          u"  Kind : vegetable    Всего 1"_s, u"    3"_s}));
    // Groups are numbered in display order across levels: 0 South, 1 and 2 its kinds, 3 North. The
    // result holds source rows, so 0, 3, 5, 2 are the IDs 1, 4, 6, 3.
    QCOMPARE(rows.groupRows(3), (std::vector<int>{0, 3, 5, 2})); // North: rows of every level below
}

void TestViewRows::collapseKeepsStateAcrossRebuild()
{
    auto source = test::table(stock);
    auto view = test::viewFor(*source);
    view->groupBy(view->columnByField(u"Kind"_s));
    ViewRows rows;
    rows.rebuild(*view, source.get());
    QCOMPARE(rows.entryCount(), 8);
    rows.setGroupExpanded(0, false);
    // The four fruit rows are hidden, their group row stays: 8 - 4.
    QCOMPARE(rows.entryCount(), 4);
    QVERIFY(!rows.isGroupExpanded(0));
    // A new fruit row and a rebuild: the fruit group stays collapsed.
    source->appendRow({7, u"plum"_s, u"fruit"_s, u"South"_s, 4.0, QVariant()});
    rows.rebuild(*view, source.get());
    QVERIFY(!rows.isGroupExpanded(0));
    // Both group rows and the two vegetables; the added plum is hidden with the other fruit.
    QCOMPARE(rows.entryCount(), 4);
    rows.setAllGroupsExpanded(false);
    QCOMPARE(rows.entryCount(), 2);
    rows.setAllGroupsExpanded(true);
    // Seven records, plum included, and two group rows.
    QCOMPARE(rows.entryCount(), 9);
}

void TestViewRows::groupedAndFiltered()
{
    auto source = test::table(stock);
    auto view = test::viewFor(*source);
    view->setGroupSummaries({GridSummaryItem{u"t_ID"_s, SummaryKind::Count, u"Всего 0"_s}});
    view->groupBy(view->columnByField(u"Shop"_s));
    // Filter text names columns by view name (t_Kind), not by field name (Kind).
    view->setFilter(*GridFilter::fromText(u"[t_Kind] = 'fruit'"_s));
    ViewRows rows;
    // The owner's own filter (the word search) applies together with the grid filter.
    rows.rebuild(*view, source.get(), [&](int r) { return source->value(r, 0).toInt() != 6; });
    // Record 6 is fruit from North but fails the owner's test, so North counts 2 and not 3: counts
    // are taken after both filters.
    QCOMPARE(entryTexts(rows, *source), (QStringList{u"Shop : North    Всего 2"_s, u"  1"_s, u"  4"_s,
                                                     u"Shop : South    Всего 1"_s, u"  2"_s}));
}

void TestViewRows::lookups()
{
    auto source = test::table(stock);
    auto view = test::viewFor(*source);
    view->groupBy(view->columnByField(u"Kind"_s));
    ViewRows rows;
    rows.rebuild(*view, source.get());
    QCOMPARE(rows.entryOfSourceRow(2), 6); // carrot: after the fruit group (1 + 4) and its group row
    // The position leaves group rows out, so just the four fruit rows come before it.
    QCOMPARE(rows.positionOfSourceRow(2), 4);
    rows.setGroupExpanded(1, false);
    // A row inside a collapsed group has no entry to show.
    QCOMPARE(rows.entryOfSourceRow(2), -1);
    view->setFilter(*GridFilter::fromText(u"[t_ID] = 1"_s));
    rows.rebuild(*view, source.get());
    // A filtered-out row has no position either, whatever the state of its group.
    QCOMPARE(rows.positionOfSourceRow(2), -1);
}

void TestViewRows::summaries()
{
    auto source = test::table(stock);
    auto view = test::viewFor(*source);
    view->groupBy(view->columnByField(u"Kind"_s));
    ViewRows rows;
    rows.rebuild(*view, source.get());
    const GridSummaryItem sum{u"t_Price"_s, SummaryKind::Sum, u"0.00"_s};
    // Fruit prices: 3.5 + 2 + 10 + 2.
    QCOMPARE(rows.summaryText(sum, 0, QLocale::c()), u"17.50"_s);
    // Group -1 stands for the whole view: 17.50 plus the vegetables' 1.25 + 0.5.
    QCOMPARE(rows.summaryText(sum, -1, QLocale::c()), u"19.25"_s);
    QCOMPARE(rows.summary({u"t_Price"_s, SummaryKind::Max, {}}, 1).toDouble(), 1.25);
    // (1.25 + 0.5) / 2 for the vegetable group.
    QCOMPARE(rows.summary({u"t_Price"_s, SummaryKind::Average, {}}, 1).toDouble(), 0.875);
    // Min works on text as well as on numbers.
    QCOMPARE(rows.summary({u"t_Name"_s, SummaryKind::Min, {}}, 0).toString(), u"Apple"_s);
}

void TestViewRows::emptySource()
{
    auto source = test::table(u"ID:i|Name"_s);
    auto view = test::viewFor(*source);
    view->groupBy(view->columnByField(u"Name"_s));
    ViewRows rows;
    rows.rebuild(*view, source.get());
    // Grouping without records makes no group rows.
    QCOMPARE(rows.entryCount(), 0);
    // Row 0 does not exist in the source; the lookup answers -1 for it.
    QCOMPARE(rows.entryOfSourceRow(0), -1);
}

QTEST_GUILESS_MAIN(TestViewRows)
#include "tst_viewrows.moc"
