// Bands, column positions and keys, layout save/restore and the editability rules.
#include "gridtables.h"

#include "grid/bandedview.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;

namespace {

// The view name and the "tblCurrent_" prefix matter: they form the layout section names, such as
// "cxTableView/tblCurrent_Name", that later tests look up. Two calls give views with matching
// names, so a layout saved from one can be restored into the other.
std::unique_ptr<BandedView> fiveColumns()
{
    auto v = std::make_unique<BandedView>(u"cxTableView"_s);
    for (const QString &f : {u"ID"_s, u"Name"_s, u"Price"_s, u"Day"_s, u"Done"_s})
        v->addColumn(u"tblCurrent_"_s + f, f)->setCaption(f);
    return v;
}

// Lists field names, not column names, so expected values read "Price" rather than
// "tblCurrent_Price". The order of the input is kept, which lets tests check ordering.
QStringList names(const QList<GridColumn *> &cols)
{
    QStringList out;
    for (const GridColumn *c : cols)
        out << c->fieldName();
    return out;
}

} // namespace

// Each test builds its own views with fiveColumns(), so no state passes from one test to the next
// and they can run alone or in any order.
class TestBandedView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void newColumnsLineUpInMainBand();
    // Qt Test pairs a slot ending in _data with the test of the same name and runs that test once
    // per data row, so the two names must change together.
    void positionKeys_data();
    void positionKeys();
    void moveReportsAndRenumbers();
    void removeBandHidesItsColumns();
    void layoutRoundTrip();
    void layoutSectionNames();
    void restoreKeepsMissingColumns();
    void restoreNeverWidensEditability_data();
    void restoreNeverWidensEditability();
    void savedLayoutOfClosedCatalogDoesNotClose();
    void imageColumnsNeverEditable();
    void restoreWithoutBands();
    void columnSettingsText();
    void groupingAndSortingState();
    void updatesAreCoalesced();
};

// A fresh view has one band with an empty caption, and added columns take the next index in its
// first row. The position key then equals the index, 0 to 4.
void TestBandedView::newColumnsLineUpInMainBand()
{
    auto v = fiveColumns();
    QCOMPARE(v->bandCount(), 1);
    QVERIFY(v->band(0).caption.isEmpty());
    for (int i = 0; i < v->columnCount(); ++i) {
        QCOMPARE(v->column(i)->bandIndex(), 0);
        QCOMPARE(v->column(i)->colIndex(), i);
        QCOMPARE(v->column(i)->positionKey(), i);
    }
}

// The expected keys follow band * 10000 + row * 100 + index: band 1, row 1, index 0 gives 10000 +
// 100 + 0 = 10100.
void TestBandedView::positionKeys_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("key");
    QTest::newRow("main band first") << 0 << 0 << 0 << 0;
    QTest::newRow("second band") << 1 << 0 << 0 << 10000;
    QTest::newRow("second row") << 1 << 1 << 0 << 10100;
    // Price is the only column moved into row 1 of band 2, so the requested index 7 becomes 0 and
    // the key is 20000 + 100 = 20100.
    QTest::newRow("clamped index") << 2 << 1 << 7 << 20100; // alone in its row: index 0
}

void TestBandedView::positionKeys()
{
    QFETCH(int, band);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(int, key);
    auto v = fiveColumns();
    // The two added bands get the indexes 1 and 2, which the data rows refer to.
    v->addBand(u"Цены"_s);
    v->addBand(u"Прочее"_s);
    GridColumn *c = v->column(u"tblCurrent_Price"_s);
    v->moveColumn(c, band, row, col);
    QCOMPARE(c->positionKey(), key);
}

void TestBandedView::moveReportsAndRenumbers()
{
    auto v = fiveColumns();
    QSignalSpy moved(v.get(), &BandedView::columnMoved);
    // Done goes from index 4 to index 1, pushing Name, Price and Day one place to the right, yet
    // columnMoved is emitted once, not once per shifted column.
    v->moveColumn(v->column(u"tblCurrent_Done"_s), 0, 0, 1);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(names(v->visibleColumns()), (QStringList{u"ID"_s, u"Done"_s, u"Name"_s, u"Price"_s, u"Day"_s}));
    const int b = v->addBand(u"Цены"_s);
    v->moveColumn(v->column(u"tblCurrent_Price"_s), b, 0, 0);
    v->moveColumn(v->column(u"tblCurrent_Day"_s), b, 1, 0);
    // The visible order is unchanged because it follows the position keys: ID, Done and Name keep
    // 0, 1 and 2 in the main band, while Price has 10000 and Day 10100.
    QCOMPARE(names(v->visibleColumns()), (QStringList{u"ID"_s, u"Done"_s, u"Name"_s, u"Price"_s, u"Day"_s}));
    QCOMPARE(v->column(u"tblCurrent_Name"_s)->colIndex(), 2);
    QCOMPARE(v->bandRowCount(b), 2);
    // Leaving a row closes the gap.
    v->moveColumn(v->column(u"tblCurrent_ID"_s), b, 0, 5);
    // With ID gone, Done drops from index 1 to 0. ID asked for index 5, but that row held only
    // Price, so it lands at index 1 and its key is 10000 + 1 = 10001.
    QCOMPARE(v->column(u"tblCurrent_Done"_s)->colIndex(), 0);
    QCOMPARE(v->column(u"tblCurrent_ID"_s)->positionKey(), 10001);
}

void TestBandedView::removeBandHidesItsColumns()
{
    auto v = fiveColumns();
    const int a = v->addBand(u"A"_s);
    const int b = v->addBand(u"B"_s);
    v->moveColumn(v->column(u"tblCurrent_Price"_s), a, 0, 0);
    v->moveColumn(v->column(u"tblCurrent_Day"_s), b, 0, 0);
    // Removing a band hides the columns it held instead of deleting them, and the bands behind it
    // move down by one, so B goes from index 2 to 1 and Day follows it.
    v->removeBand(a);
    QVERIFY(!v->column(u"tblCurrent_Price"_s)->isVisible());
    QCOMPARE(v->column(u"tblCurrent_Day"_s)->bandIndex(), 1); // B moved down
    QVERIFY(v->column(u"tblCurrent_Day"_s)->isVisible());
    QCOMPARE(v->bandIndexOf(u"B"_s), 1);
    v->removeBand(0); // the main band too, as the removal dialog allows
    // ID, Name and Done were still in the main band and are hidden with it; Price was hidden by
    // the first removal, which leaves Day.
    QCOMPARE(names(v->visibleColumns()), QStringList{u"Day"_s});
}

// Changes bands, column state, options, sorting, grouping and the filter, then checks the layout
// at three points: after the text form, after restoring into a second view, and after saving that
// view again.
void TestBandedView::layoutRoundTrip()
{
    auto v = fiveColumns();
    const int b = v->addBand(u"Цены"_s);
    v->setBandWidth(b, 240);
    v->moveColumn(v->column(u"tblCurrent_Price"_s), b, 0, 0);
    v->moveColumn(v->column(u"tblCurrent_Day"_s), b, 1, 0);
    v->column(u"tblCurrent_Name"_s)->setWidth(180);
    v->column(u"tblCurrent_Done"_s)->setVisible(false);
    v->column(u"tblCurrent_Day"_s)->setLineCount(2);
    v->setSortOrder(v->column(u"tblCurrent_Name"_s), GridSortOrder::Descending);
    v->groupBy(v->column(u"tblCurrent_Done"_s));
    GridViewOptions o;
    o.groupByBox = false;
    o.footer = true;
    o.indicator = false;
    o.bandHeaders = false;
    o.columnAutoWidth = true;
    o.cellAutoHeight = true;
    o.cellMaxLines = 3;
    v->setOptions(o);
    auto f = GridFilter::fromText(u"[tblCurrent_Price] > 5 OR [tblCurrent_Name] LIKE 'a%'"_s);
    // The filter is switched off before saving, so the trip also covers a filter that is present
    // but inactive.
    f->setActive(false);
    v->setFilter(*f);

    GridLayout layout;
    v->saveLayout(layout);
    // Through the INI text form, as view files keep it.
    const GridLayout reread = GridLayout::fromIniText(layout.toIniText());
    QCOMPARE(reread, layout);

    auto w = fiveColumns();
    w->restoreLayout(reread);
    QCOMPARE(w->bands(), v->bands());
    QCOMPARE(w->options(), v->options());
    QCOMPARE(w->filter(), v->filter());
    for (int i = 0; i < v->columnCount(); ++i) {
        const GridColumn *a = v->column(i);
        const GridColumn *c = w->column(i);
        QCOMPARE(c->width(), a->width());
        QCOMPARE(c->isVisible(), a->isVisible());
        QCOMPARE(c->positionKey(), a->positionKey());
        QCOMPARE(c->lineCount(), a->lineCount());
        QCOMPARE(c->sortOrder(), a->sortOrder());
        QCOMPARE(c->groupIndex(), a->groupIndex());
    }
    // Compared separately because the order of the sort columns is state of its own; equal sort
    // directions on each column would not reveal a changed sequence.
    QCOMPARE(names(w->sortColumns()), names(v->sortColumns()));
    GridLayout again;
    w->saveLayout(again);
    // Saving the restored view must reproduce the same layout, so repeated save and restore cycles
    // do not drift.
    QCOMPARE(again, layout);
}

void TestBandedView::layoutSectionNames()
{
    auto v = fiveColumns();
    GridLayout layout;
    // The three texts are the prefix before the view name, the class written after the view's
    // section name and the class written after a column's.
    const LayoutNaming naming{u"frmMain"_s, u"TcxGridDBBandedTableView"_s, u"TcxGridDBBandedColumn"_s};
    v->saveLayout(layout, naming);
    QCOMPARE(layout.sectionNames().first(), u"frmMain.cxTableView: TcxGridDBBandedTableView"_s);
    QVERIFY(layout.find(u"frmMain.cxTableView/tblCurrent_Name: TcxGridDBBandedColumn"_s));
    // One section for the view plus one for each of the five columns.
    QCOMPARE(layout.sections().size(), 6);
}

// A column the layout does not mention keeps its own width and visibility, so a column added after
// a layout was saved still shows up.
void TestBandedView::restoreKeepsMissingColumns()
{
    auto v = fiveColumns();
    GridLayout layout;
    v->saveLayout(layout);
    auto w = fiveColumns();
    GridColumn *extra = w->addColumn(u"tblCurrent_New"_s, u"New"_s);
    extra->setWidth(77);
    w->restoreLayout(layout);
    QCOMPARE(w->columnCount(), 6); // none created or deleted
    QCOMPARE(extra->width(), 77);
    QVERIFY(extra->isVisible());
}

// A column ends up editable only if the owner's column flag, the owner's view flag and the
// layout's flag all allow it. The rows clear one flag at a time, next to the case where all are
// set.
void TestBandedView::restoreNeverWidensEditability_data()
{
    QTest::addColumn<bool>("ownerColumn");
    QTest::addColumn<bool>("ownerView");
    QTest::addColumn<bool>("layoutColumn");
    QTest::addColumn<bool>("editable");
    QTest::newRow("all allow") << true << true << true << true;
    QTest::newRow("owner column read-only") << false << true << true << false;
    QTest::newRow("owner view closed") << true << false << true << false;
    QTest::newRow("layout narrows") << true << true << false << false;
}

void TestBandedView::restoreNeverWidensEditability()
{
    QFETCH(bool, ownerColumn);
    QFETCH(bool, ownerView);
    QFETCH(bool, layoutColumn);
    QFETCH(bool, editable);
    auto saved = fiveColumns();
    saved->column(u"tblCurrent_Name"_s)->setLayoutEditable(layoutColumn);
    GridLayout layout;
    saved->saveLayout(layout);
    // A hand-edited layout that claims everything editable must not matter either.
    if (layoutColumn)
        layout.setValue(u"cxTableView/tblCurrent_Name"_s, u"Options.Editing"_s, u"True"_s);

    auto v = fiveColumns();
    v->column(u"tblCurrent_Name"_s)->setEditable(ownerColumn);
    v->setEditable(ownerView);
    v->restoreLayout(layout);
    QCOMPARE(v->column(u"tblCurrent_Name"_s)->isEditable(), editable);
    // Restoring must leave the owner's flags as they were set; the layout only affects the
    // combined result of isEditable().
    QCOMPARE(v->column(u"tblCurrent_Name"_s)->ownerEditable(), ownerColumn);
    QCOMPARE(v->ownerEditable(), ownerView);
}

// The layout records the layout's own editing flag, not the combined isEditable() result.
// Otherwise, saving while the owner had closed the view would write the columns as read-only, and
// they would stay so in a view that is open.
void TestBandedView::savedLayoutOfClosedCatalogDoesNotClose()
{
    auto closed = fiveColumns();
    closed->setEditable(false);
    for (GridColumn *c : closed->columns())
        c->setEditable(false);
    GridLayout layout;
    closed->saveLayout(layout);
    auto open = fiveColumns();
    open->restoreLayout(layout);
    QVERIFY(open->isEditable());
    QVERIFY(open->column(u"tblCurrent_Name"_s)->isEditable());
}

// The image kind overrides both flags: even with the owner and the layout allowing edits,
// isEditable() stays false.
void TestBandedView::imageColumnsNeverEditable()
{
    auto v = fiveColumns();
    GridColumn *c = v->column(u"tblCurrent_Name"_s);
    c->setKind(GridEditorKind::Image);
    c->setEditable(true);
    c->setLayoutEditable(true);
    QVERIFY(!c->isEditable());
}

void TestBandedView::restoreWithoutBands()
{
    auto v = fiveColumns();
    v->addBand(u"Saved"_s);
    GridLayout layout;
    v->saveLayout(layout);
    auto w = fiveColumns();
    w->addBand(u"Own"_s);
    // The first option set to false leaves the view's bands alone, so "Own" survives; the plain
    // call after it replaces them with the saved "Saved" band.
    w->restoreLayout(layout, {}, LayoutRestoreOptions{false, true});
    QCOMPARE(w->band(1).caption, u"Own"_s);
    w->restoreLayout(layout);
    QCOMPARE(w->band(1).caption, u"Saved"_s);
    // A layout saved without its filter leaves the view's filter alone.
    v->setFilter(*GridFilter::fromText(u"[tblCurrent_ID] = 1"_s));
    GridLayout noFilter;
    // The last argument leaves the filter out of the layout. The missing Filter.Criteria key means
    // "no change" on restore, not "clear the filter", so w keeps ID = 2 although v was filtered on
    // ID = 1.
    v->saveLayout(noFilter, {}, false);
    QVERIFY(!noFilter.find(u"cxTableView"_s)->contains(u"Filter.Criteria"_s));
    w->setFilter(*GridFilter::fromText(u"[tblCurrent_ID] = 2"_s));
    w->restoreLayout(noFilter);
    QCOMPARE(w->filter().toText(), u"[tblCurrent_ID] = 2"_s);
}

void TestBandedView::columnSettingsText()
{
    auto v = fiveColumns();
    v->addBand(u"B"_s);
    GridColumn *c = v->column(u"tblCurrent_Price"_s);
    v->moveColumn(c, 1, 0, 0);
    c->setWidth(123);
    const QString text = v->columnSettingsText(c);
    QVERIFY(text.contains(u"Width=123"_s));
    auto w = fiveColumns();
    // The settings text also carries the column's position, so the target needs a band 1 to
    // receive it. There Price moves from key 2 in the main band to 10000.
    w->addBand(u"B"_s);
    GridColumn *d = w->column(u"tblCurrent_Price"_s);
    w->applyColumnSettingsText(d, text);
    QCOMPARE(d->width(), 123);
    QCOMPARE(d->positionKey(), 10000);
}

void TestBandedView::groupingAndSortingState()
{
    auto v = fiveColumns();
    GridColumn *name = v->column(u"tblCurrent_Name"_s);
    GridColumn *done = v->column(u"tblCurrent_Done"_s);
    GridColumn *price = v->column(u"tblCurrent_Price"_s);
    v->groupBy(done);
    // Index 0 puts Name in front of Done as the outer group level.
    v->groupBy(name, 0);
    QCOMPARE(names(v->groupColumns()), (QStringList{u"Name"_s, u"Done"_s}));
    // Grouping by a column that was not sorted gives it an ascending order.
    QCOMPARE(done->sortOrder(), GridSortOrder::Ascending);
    v->setSortOrder(price, GridSortOrder::Descending);
    // Sorting another column keeps the grouped columns' order.
    QCOMPARE(names(v->sortColumns()), (QStringList{u"Done"_s, u"Name"_s, u"Price"_s}));
    // Removing the outer level moves Done up from group index 1 to 0.
    v->ungroup(name);
    QCOMPARE(names(v->groupColumns()), QStringList{u"Done"_s});
    QCOMPARE(done->groupIndex(), 0);
    v->clearGrouping();
    QVERIFY(v->groupColumns().isEmpty());
}

// Between beginUpdate() and endUpdate() changes are only noted. Five width changes and one sort
// then give a single structureChanged and a single rowsOrderChanged when the update ends.
void TestBandedView::updatesAreCoalesced()
{
    auto v = fiveColumns();
    QSignalSpy structure(v.get(), &BandedView::structureChanged);
    QSignalSpy rows(v.get(), &BandedView::rowsOrderChanged);
    v->beginUpdate();
    for (GridColumn *c : v->columns())
        c->setWidth(50);
    v->setSortOrder(v->column(0), GridSortOrder::Ascending);
    QCOMPARE(structure.count(), 0);
    v->endUpdate();
    QCOMPARE(structure.count(), 1);
    QCOMPARE(rows.count(), 1);
}

// Runs with a QCoreApplication only, so the view classes tested here must work without a GUI
// application; a test that needs fonts or widgets requires QTEST_MAIN.
QTEST_GUILESS_MAIN(TestBandedView)
#include "tst_bandedview.moc"
