// The grid widget offscreen: expansion, editing with refusal, selection, sorting and grouping by
// mouse, drops sent as events, the header menu, printing to PDF.
#include "../gridtables.h"

#include "grid/ui/gridcolumnchooser.h"
#include "grid/ui/gridcontrol.h"
#include "grid/ui/gridprint.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPrinter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace vellumix;

namespace {

// Six master records; source row N holds ID N + 1 until a test changes the source. Field numbers
// used below follow this header: 0 ID, 1 Name, 2 Kind, 3 Price, 4 Done. Kinds pair up as decor (1,
// 3), light (2, 6) and furniture (4, 5).
const QString masters = uR"(ID:i|Name|Kind|Price:f|Done:b
1|Ваза|decor|100|true
2|Lamp|light|25.5|false
3|Rug|decor|300|false
4|Stool|furniture|40|true
5|Chair|furniture|80|false
6|Shade|light|12|true
)"_s;

// CurrentID names the master record a row belongs to: record 1 has three rows, 3 and 4 have one
// each, and 2, 5 and 6 have none, which covers the empty detail block.
const QString details = uR"(ID:i|CurrentID:i|Item|Qty:i
10|1|крышка|2
11|1|ручка|1
12|1|дно|3
20|3|бахрома|5
30|4|ножка|4
)"_s;

// Shown grid with master and detail data, built anew by each test that uses it. Member order
// matters: the grid holds plain pointers to source and provider, so it is declared last and
// destroyed first.
struct Grid
{
    std::unique_ptr<MemoryGridSource> source = test::table(masters);
    MemoryDetailProvider provider{{u"ID"_s, u"CurrentID"_s, u"Item"_s, u"Qty"_s}};
    GridControl grid;

    Grid()
    {
        // Splits the rows by CurrentID into one table per master record; tests reach them later as
        // provider.table(1) and so on.
        test::fillDetails(provider, u"CurrentID"_s, details);
        BandedView *v = grid.masterView();
        // Column name and field name differ on purpose here: filters and summaries use
        // tblCurrent_Kind, col() and dcol() look up by field.
        for (const QString &f : source->fieldNames())
            v->addColumn(u"tblCurrent_"_s + f, f)->setCaption(f);
        col(u"Price"_s)->setKind(GridEditorKind::Currency);
        col(u"Price"_s)->setDisplayFormat(u",0.00;-,0.00"_s);
        col(u"Done"_s)->setKind(GridEditorKind::CheckBox);
        grid.detailView()->addColumn(u"tblDetails_Item"_s, u"Item"_s)->setCaption(u"Item"_s);
        grid.detailView()->addColumn(u"tblDetails_Qty"_s, u"Qty"_s)->setCaption(u"Qty"_s);
        // Fixes the decimal point, so expected texts such as 25.50 do not depend on the machine's
        // locale.
        grid.setGridLocale(QLocale::c());
        grid.setDataSource(source.get());
        grid.setDetailProvider(&provider);
        grid.resize(900, 600);
        grid.show();
        // Mouse tests need real geometry, so wait until the window is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
    }
    GridColumn *col(const QString &f) const { return grid.masterView()->columnByField(f); }
    // The detail view is one shared pattern: the same column object serves each expanded block,
    // and a GridViewRef tells the blocks apart.
    GridColumn *dcol(const QString &f) const { return grid.detailView()->columnByField(f); }
    QWidget *vp() const { return grid.viewport(); }
    // An empty view reference means the master view. While the view is unsorted, the row is also
    // the row in masters.
    GridCellRef cell(int row, const QString &f) const { return {{}, row, col(f)}; }
};

// Delivers the event at once through sendEvent. The caller gives the held buttons separately,
// because the grid must see the left button down during moves.
void sendMouse(QWidget *w, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

// Press, two moves and a release. The halfway move makes the pointer leave the press point before
// it arrives at the target, so the widget sees a drag under way and not one jump.
void dragMouse(QWidget *w, const QPoint &from, const QPoint &to)
{
    sendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    const QPoint mid = (from + to) / 2;
    sendMouse(w, QEvent::MouseMove, mid, Qt::NoButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    // On release the button that changed is the left one, and none remains held.
    sendMouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// Drag-enter, move and drop at a point; returns whether the drop was accepted.
bool dropAt(QWidget *w, const QPoint &pos, QMimeData *mime, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // Both actions are offered; the receiver picks.
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    // The events borrow the mime data: the caller keeps ownership and frees it.
    QDragEnterEvent enter(pos, actions, mime, Qt::LeftButton, mods);
    QApplication::sendEvent(w, &enter);
    QDragMoveEvent move(pos, actions, mime, Qt::LeftButton, mods);
    QApplication::sendEvent(w, &move);
    // As in a real drag, a refused move means no drop event follows.
    if (!move.isAccepted())
        return false;
    QDropEvent drop(QPointF(pos), actions, mime, Qt::LeftButton, mods);
    QApplication::sendEvent(w, &drop);
    return drop.isAccepted();
}

} // namespace

// Runs the widget through its public interface and through synthetic input. A typical test builds
// a Grid, asks it for the rectangle of a cell, header or group row, sends mouse or key events to
// the viewport or the grid, then checks the grid's state, its signals and the source. Rectangles
// are in viewport coordinates and are asked for again after a change that moves rows or columns.
class TestGridControl : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Sends standard paths to Qt's test locations, so the tests leave the user's own settings and
    // data alone.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void expandBuildsOnlyItsRows();
    void expandAllAndCollapseAll();
    void expandByClickAndDetailBelowMaster();
    void resetDropsVanishedExpansions();
    void collapsedDetailsNoLongerListen();
    void focusFollowsItsRecord();
    void editCommitsToSource();
    void beforeEditRefuses();
    void readOnlyColumnsAndViews();
    void checkBoxToggles();
    void cellButtonIsReported();
    void currencyInUserLocale();
    void dateAndImageComboEditors();
    void selectionInMasterView();
    void groupSelectionGivesItsRows();
    void detailFocusAndSelection();
    void headerClickSorts();
    void copiesSelectionAsText();
    void filterBarTogglesAndClears();
    void keyboardReachesTheEnd();
    void keyboardWalksIntoDetails();
    void headerDragGroupsAndUngroups();
    void headerDragMovesColumn();
    void textAndFileDropsOnCells();
    void rowDropsWithinAndBetweenViews();
    void headerMenuIsExtensible();
    void columnChooserShowsAndHides();
    void printsToPdf();
    void displayOptionsChangeTheLayout();
    void autoWidthFillsTheGrid();
    void rowsGrowToMaxLines();
    void showsAnOutsideDefinition();
    void paintsGroupsAndDetails();
};

void TestGridControl::expandBuildsOnlyItsRows()
{
    Grid g;
    QCOMPARE(g.grid.displayRowCount(), 6);
    g.grid.setExpanded(0, true);
    // Details are fetched on expansion, for the expanded record alone.
    QCOMPARE(g.provider.requests(), 1);
    QCOMPARE(g.grid.displayRowCount(), 6 + 1 + 3); // detail header and three rows
    g.grid.setExpanded(1, true);                   // no detail rows: header and an empty line
    // 10 rows so far, plus a detail header and the empty line for record 2.
    QCOMPARE(g.grid.displayRowCount(), 12);
    QCOMPARE(g.provider.requests(), 2);
    QVERIFY(g.grid.isExpanded(0));
    g.grid.setExpanded(0, false);
    // Record 1 takes its header and three rows with it: 12 - 4.
    QCOMPARE(g.grid.displayRowCount(), 8);
    QVERIFY(!g.grid.isExpanded(0));
}

void TestGridControl::expandAllAndCollapseAll()
{
    Grid g;
    g.grid.expandAll();
    QCOMPARE(g.grid.expandedCount(), 6);
    // In master order: record 1 has three detail rows, 3 and 4 have one, and 2, 5 and 6 show the
    // empty line, 20 in total.
    QCOMPARE(g.grid.displayRowCount(), 6 + (1 + 3) + (1 + 1) + (1 + 1) + (1 + 1) + (1 + 1) + (1 + 1));
    g.grid.collapseAll();
    QCOMPARE(g.grid.expandedCount(), 0);
    QCOMPARE(g.grid.displayRowCount(), 6);
}

void TestGridControl::expandByClickAndDetailBelowMaster()
{
    Grid g;
    QSignalSpy spy(&g.grid, &GridControl::expandedChanged);
    const QRect er = g.grid.expanderRect(0);
    QVERIFY(!er.isEmpty());
    QTest::mouseClick(g.vp(), Qt::LeftButton, {}, er.center());
    // One click gives one signal.
    QCOMPARE(spy.count(), 1);
    QVERIFY(g.grid.isExpanded(0));
    const GridViewRef d = g.grid.detailRefOf(0);
    const QRect master0 = g.grid.cellRect(g.cell(0, u"Name"_s));
    const QRect detail0 = g.grid.cellRect({d, 0, g.dcol(u"Item"_s)});
    const QRect master1 = g.grid.cellRect(g.cell(1, u"Name"_s));
    QVERIFY(!detail0.isEmpty());
    // Order from top to bottom: master row 0, its detail block, master row 1.
    QVERIFY(detail0.top() > master0.bottom());
    QVERIFY(master1.top() > detail0.bottom());
    QVERIFY(detail0.left() > g.grid.cellRect(g.cell(0, u"ID"_s)).left()); // indented under the master row
    // The rectangle is still good: the block opened below row 0 and did not move it.
    QTest::mouseClick(g.vp(), Qt::LeftButton, {}, er.center());
    QVERIFY(!g.grid.isExpanded(0));
}

void TestGridControl::resetDropsVanishedExpansions()
{
    Grid g;
    g.grid.setExpanded(0, true);
    g.grid.setExpanded(2, true);
    // Row with ID 1 goes away; ID 3 stays (now at row 0).
    g.source->setRows(
        {QVariantList{3, u"Rug"_s, u"decor"_s, 300.0, false}, QVariantList{7, u"New"_s, u"x"_s, 1.0, false}});
    // Two master rows, then the header and the one detail row of record 3. The expansion belongs
    // to the record's key, not to the row number: it moved from row 2 to row 0.
    QCOMPARE(g.grid.displayRowCount(), 2 + 1 + 1);
    QVERIFY(g.grid.isExpanded(0));
    // Record 7 is new and starts collapsed.
    QVERIFY(!g.grid.isExpanded(1));
}

void TestGridControl::collapsedDetailsNoLongerListen()
{
    Grid g;
    g.grid.setExpanded(0, true);
    g.grid.setExpanded(2, true);
    // Blocks are closed both ways, by collapseAll here and by setExpanded(3, false) below, since
    // each must let go of its table.
    g.grid.collapseAll();
    g.grid.setExpanded(3, true);
    g.grid.setExpanded(3, false);
    // The provider still holds the tables; changing them reaches no freed block.
    g.provider.table(1).appendRow(QVariantList{13, 1, u"new"_s, 1});
    g.provider.table(4).appendRow(QVariantList{31, 4, u"new"_s, 1});
    // Lets posted events run before the count, so a late reaction to the appended rows would show.
    QCoreApplication::processEvents();
    QCOMPARE(g.grid.displayRowCount(), 6);
    g.grid.setExpanded(0, true);
    // Expanding again reads the table afresh: three original rows and the one added while
    // collapsed.
    QCOMPARE(g.grid.displayRowCount(), 6 + 1 + 4);
    // A detail table changed while expanded shows its new row.
    g.provider.table(1).appendRow(QVariantList{14, 1, u"newer"_s, 1});
    // The open block follows its table without any call to the grid.
    QCOMPARE(g.grid.displayRowCount(), 6 + 1 + 5);
}

void TestGridControl::focusFollowsItsRecord()
{
    Grid g;
    g.grid.setFocusedRow({}, 2);
    // A record posted for the first time gets its id: still the focused one.
    g.source->setValue(2, 0, 99);
    // Changing the key field in place must not lose the focus, although the record can no longer
    // be found by its old ID.
    QCOMPARE(g.grid.focusedRow(), 2);
    // Rows inserted or removed before it move it.
    g.source->insertRow(0, QVariantList{50, u"first"_s, u"x"_s, 1.0, false});
    QCOMPARE(g.grid.focusedRow(), 3);
    g.source->removeRows(0, 2);
    // The inserted row and record 1 go, both before the focus: 3 - 2.
    QCOMPARE(g.grid.focusedRow(), 1);
    QCOMPARE(g.source->value(1, 1).toString(), u"Rug"_s);
    g.source->removeRows(1, 1);
    // Removing the focused record itself leaves no focus; it does not slide to a neighbour.
    QCOMPARE(g.grid.focusedRow(), -1);
}

void TestGridControl::editCommitsToSource()
{
    Grid g;
    QSignalSpy edited(&g.grid, &GridControl::cellEdited);
    QVERIFY(g.grid.startEdit(g.cell(1, u"Name"_s)));
    // A column without a special kind is edited in a line edit.
    auto *line = qobject_cast<QLineEdit *>(g.grid.editorWidget());
    QVERIFY(line);
    QCOMPARE(line->text(), u"Lamp"_s);
    line->setText(u"Torch"_s);
    // The key goes to the editor, not to the grid; Return commits and closes.
    QTest::keyClick(line, Qt::Key_Return);
    QVERIFY(!g.grid.isEditing());
    QCOMPARE(g.source->value(1, 1).toString(), u"Torch"_s);
    QCOMPARE(edited.count(), 1);
    // Escape leaves the value.
    QVERIFY(g.grid.startEdit(g.cell(1, u"Name"_s)));
    qobject_cast<QLineEdit *>(g.grid.editorWidget())->setText(u"Nope"_s);
    QTest::keyClick(g.grid.editorWidget(), Qt::Key_Escape);
    QCOMPARE(g.source->value(1, 1).toString(), u"Torch"_s);
    // A cancelled edit sends no cellEdited.
    QCOMPARE(edited.count(), 1);
    // Typing on a focused editable cell opens the editor with that character.
    g.grid.setFocus();
    g.grid.setFocusedRow({}, 2);
    g.grid.setFocusedColumn(g.col(u"Name"_s));
    QTest::keyClick(&g.grid, Qt::Key_Z, Qt::NoModifier);
    QVERIFY(g.grid.isEditing());
    // The typed character replaces the old text "Rug" and is not added to it.
    QCOMPARE(qobject_cast<QLineEdit *>(g.grid.editorWidget())->text(), u"z"_s);
    // Commits from code, the path an owner takes without a key press.
    QVERIFY(g.grid.commitEdit());
    QCOMPARE(g.source->value(2, 1).toString(), u"z"_s);
}

void TestGridControl::beforeEditRefuses()
{
    Grid g;
    QList<GridCellRef> asked;
    // Records what it is asked about and refuses each time, so the ways of editing tried below
    // must all leave the data as it was.
    g.grid.setBeforeEditHandler([&](const GridCellRef &c) {
        asked << c;
        return false;
    });
    QSignalSpy refused(&g.grid, &GridControl::editRefused);
    QVERIFY(!g.grid.startEdit(g.cell(0, u"Name"_s)));
    QVERIFY(!g.grid.isEditing());
    QCOMPARE(refused.count(), 1);
    // Checked before the other attempts, which may ask again.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].row, 0);
    QCOMPARE(asked[0].column, g.col(u"Name"_s));
    const QRect box = g.grid.cellRect(g.cell(0, u"Done"_s));
    QTest::mouseClick(g.vp(), Qt::LeftButton, {}, box.center());
    // A check box toggles without an editor, so it needs the refusal on its own path.
    QCOMPARE(g.source->value(0, 4).toBool(), true);
    QTest::mouseDClick(g.vp(), Qt::LeftButton, {}, g.grid.cellRect(g.cell(0, u"Name"_s)).center());
    QVERIFY(!g.grid.isEditing());
    // Setting a value from code is refused as well.
    QVERIFY(!g.grid.setCellValue(g.cell(0, u"Name"_s), u"x"_s));
    QCOMPARE(g.source->value(0, 1).toString(), u"Ваза"_s);
}

void TestGridControl::readOnlyColumnsAndViews()
{
    Grid g;
    // Two locks are tried in turn, first the column's and then the view's; either one is enough to
    // refuse.
    g.col(u"ID"_s)->setEditable(false);
    QVERIFY(!g.grid.startEdit(g.cell(0, u"ID"_s)));
    QVERIFY(g.grid.startEdit(g.cell(0, u"Name"_s)));
    // Closes the editor before the view is locked, so the next refusal comes from the lock.
    g.grid.cancelEdit();
    g.grid.masterView()->setEditable(false);
    QVERIFY(!g.grid.startEdit(g.cell(0, u"Name"_s)));
    QVERIFY(!g.grid.setCellValue(g.cell(0, u"Name"_s), u"x"_s));
    // The detail view keeps its own word.
    g.grid.setExpanded(0, true);
    // Needs the block expanded: a detail cell is named through the reference of an open detail
    // view.
    QVERIFY(g.grid.startEdit({g.grid.detailRefOf(0), 0, g.dcol(u"Item"_s)}));
    g.grid.cancelEdit();
}

void TestGridControl::cellButtonIsReported()
{
    Grid g;
    g.col(u"Name"_s)->setKind(GridEditorKind::ButtonText);
    g.col(u"Name"_s)->setCompletionList({u"Lamp"_s, u"Lantern"_s});
    QSignalSpy clicked(&g.grid, &GridControl::buttonClicked);
    const GridCellRef cell = g.cell(1, u"Name"_s);
    // Not focused yet: the first click focuses the cell.
    QTest::mouseClick(g.vp(), Qt::LeftButton, {}, g.grid.cellButtonRect(cell).center());
    // The first click went to the focus; the second, on the focused cell, presses the button.
    QCOMPARE(clicked.count(), 0);
    QTest::mouseClick(g.vp(), Qt::LeftButton, {}, g.grid.cellButtonRect(cell).center());
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked[0][0].value<GridCellRef>().row, 1);
    // Pressing the button does not open the editor.
    QVERIFY(!g.grid.isEditing());
    // The editor has the button and the completion list too.
    QVERIFY(g.grid.startEdit(cell));
    auto *line = qobject_cast<QLineEdit *>(g.grid.editorWidget());
    QVERIFY(line->completer());
    // The button is an action inside the line edit.
    QCOMPARE(line->actions().size(), 1);
    line->actions().first()->trigger();
    // Inside the editor the button sends the same signal as in the cell.
    QCOMPARE(clicked.count(), 2);
    g.grid.cancelEdit();
    // Read-only: no button.
    g.col(u"Name"_s)->setEditable(false);
    QTest::mouseClick(g.vp(), Qt::LeftButton, {}, g.grid.cellButtonRect(cell).center());
    // Still two: the click on the read-only column added nothing.
    QCOMPARE(clicked.count(), 2);
}

void TestGridControl::checkBoxToggles()
{
    Grid g;
    QSignalSpy edited(&g.grid, &GridControl::cellEdited);
    const QRect box = g.grid.cellRect(g.cell(1, u"Done"_s));
    QTest::mouseClick(g.vp(), Qt::LeftButton, {}, box.center());
    // One click toggles, without the focusing click that a cell button needs.
    QCOMPARE(g.source->value(1, 4).toBool(), true);
    QCOMPARE(edited.count(), 1);
    g.grid.setFocus();
    QTest::keyClick(&g.grid, Qt::Key_Space);
    // Space acts on the cell focused by the click and turns the value back.
    QCOMPARE(g.source->value(1, 4).toBool(), false);
}

void TestGridControl::currencyInUserLocale()
{
    Grid g;
    g.grid.setGridLocale(QLocale(QLocale::Russian, QLocale::Russia));
    QVERIFY(g.grid.startEdit(g.cell(1, u"Price"_s)));
    auto *line = qobject_cast<QLineEdit *>(g.grid.editorWidget());
    // The editor shows the locale's decimal comma and the two decimals of the format.
    QCOMPARE(line->text(), u"25,50"_s);
    // Typed with an ordinary space between thousands, while the display below uses a no-break
    // space; the parser must take the typed form.
    line->setText(u"2 500,75"_s);
    QVERIFY(g.grid.commitEdit());
    QCOMPARE(g.source->value(1, 3).toDouble(), 2500.75);
    QVERIFY(g.grid.startEdit(g.cell(1, u"Price"_s)));
    qobject_cast<QLineEdit *>(g.grid.editorWidget())->setText(u"много"_s);
    QVERIFY(!g.grid.commitEdit()); // not a number: the editor stays open
    QVERIFY(g.grid.isEditing());
    // Drops the unreadable text, so the source keeps the last good number.
    g.grid.cancelEdit();
    QCOMPARE(g.source->value(1, 3).toDouble(), 2500.75);
    QCOMPARE(g.col(u"Price"_s)->displayText(2500.75, QLocale(QLocale::Russian)), u"2\u00A0500,75"_s);
}

void TestGridControl::dateAndImageComboEditors()
{
    Grid g;
    GridColumn *kind = g.col(u"Kind"_s);
    kind->setKind(GridEditorKind::ImageCombo);
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    kind->setImages({red});
    // Each item is the stored value, the shown text and an index into the images; -1 means no
    // picture.
    kind->setComboItems(
        {{u"decor"_s, u"Декор"_s, 0}, {u"light"_s, u"Свет"_s, -1}, {u"furniture"_s, u"Мебель"_s, -1}});
    QCOMPARE(kind->displayText(u"light"_s), u"Свет"_s);
    QSignalSpy combo(&g.grid, &GridControl::comboAboutToShow);
    QVERIFY(g.grid.startEdit(g.cell(0, u"Kind"_s)));
    QCOMPARE(combo.count(), 1); // the owner may fill the items before the editor shows them
    auto *box = qobject_cast<QComboBox *>(g.grid.editorWidget());
    QVERIFY(box);
    QCOMPARE(box->count(), 3);
    QCOMPARE(box->currentText(), u"Декор"_s);
    QVERIFY(!box->itemIcon(0).isNull());
    QVERIFY(box->itemIcon(1).isNull());
    box->setCurrentIndex(2);
    QVERIFY(g.grid.commitEdit());
    // The stored value is written, not the shown text "Мебель".
    QCOMPARE(g.source->value(0, 2).toString(), u"furniture"_s);

    // A date column edits dates.
    MemoryGridSource dated({u"ID"_s, u"Day"_s});
    dated.appendRow(QVariantList{1, QDate(2024, 2, 29)});
    GridControl grid;
    // A view may show part of the source: Day is the view's single column but field 1 of the
    // record.
    GridColumn *day = grid.masterView()->addColumn(u"t_Day"_s, u"Day"_s);
    day->setKind(GridEditorKind::Date);
    grid.setGridLocale(QLocale(QLocale::Russian));
    grid.setDataSource(&dated);
    grid.resize(400, 300);
    grid.show();
    // The year has four digits in the Russian locale.
    QCOMPARE(day->displayText(QDate(2024, 2, 29), QLocale(QLocale::Russian)), u"29.02.2024"_s);
    QVERIFY(grid.startEdit({{}, 0, day}));
    auto *edit = qobject_cast<QDateEdit *>(grid.editorWidget());
    QVERIFY(edit);
    QCOMPARE(edit->date(), QDate(2024, 2, 29));
    edit->setDate(QDate(2025, 3, 1));
    QVERIFY(grid.commitEdit());
    QCOMPARE(dated.value(0, 1).toDate(), QDate(2025, 3, 1));
}

void TestGridControl::selectionInMasterView()
{
    Grid g;
    QWidget *vp = g.vp();
    QTest::mouseClick(vp, Qt::LeftButton, {}, g.grid.cellRect(g.cell(0, u"Name"_s)).center());
    // A plain click replaces the selection.
    QCOMPARE(g.grid.selectedRows({}), QList<int>{0});
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier,
                      g.grid.cellRect(g.cell(2, u"Name"_s)).center());
    // Ctrl adds a row and makes it the start of the next Shift range.
    QCOMPARE(g.grid.selectedRows({}), (QList<int>{0, 2}));
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, g.grid.cellRect(g.cell(4, u"Name"_s)).center());
    // The range runs from row 2, the last Ctrl click, to row 4, and row 0 drops out.
    QCOMPARE(g.grid.selectedRows({}), (QList<int>{2, 3, 4}));
    QCOMPARE(g.grid.focusedRow(), 4);
    g.grid.setFocus();
    QTest::keyClick(&g.grid, Qt::Key_Down, Qt::ShiftModifier);
    // Shift with an arrow key extends the same range: its start stays at row 2.
    QCOMPARE(g.grid.selectedRows({}), (QList<int>{2, 3, 4, 5}));
    QTest::keyClick(&g.grid, Qt::Key_Up);
    // Without Shift the focus goes from 5 to 4 and the selection shrinks to it.
    QCOMPARE(g.grid.selectedRows({}), QList<int>{4});
    // Options are replaced as a whole, so the current set is copied and one flag changed; other
    // settings keep their values.
    g.grid.masterView()->setOptions([&] {
        GridViewOptions o = g.grid.masterView()->options();
        o.multiSelect = false;
        return o;
    }());
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier,
                      g.grid.cellRect(g.cell(1, u"Name"_s)).center());
    // With multiSelect off, Ctrl is ignored and the click selects its row alone.
    QCOMPARE(g.grid.selectedRows({}), QList<int>{1});
}

void TestGridControl::groupSelectionGivesItsRows()
{
    Grid g;
    g.grid.masterView()->groupBy(g.col(u"Kind"_s));
    // Three kinds give three group rows above the six records.
    QCOMPARE(g.grid.displayRowCount(), 3 + 6);
    const ViewRows *rows = g.grid.rows({});
    QCOMPARE(rows->groups().size(), size_t(3));
    // Groups are in ascending order: decor, furniture, light.
    const QRect gr = g.grid.groupRowRect({}, 2); // "light"
    QVERIFY(!gr.isEmpty());
    // 200 pixels across is well past the expander near the left edge, so the click selects and
    // does not collapse.
    QTest::mouseClick(g.vp(), Qt::LeftButton, {}, QPoint(200, gr.center().y()));
    QVERIFY(g.grid.isGroupSelected({}, 2));
    // Selecting the group stands for its records, IDs 2 and 6, given as source rows.
    QCOMPARE(g.grid.selectedRows({}), (QList<int>{1, 5}));
    // selectedDataRows leaves out rows that are selected through their group alone.
    QCOMPARE(g.grid.selectedDataRows({}), QList<int>{});
    // Its expander collapses it.
    QTest::mouseClick(
        g.vp(), Qt::LeftButton, {},
        QPoint(g.grid.groupRowRect({}, 0).left() + 14 + 9, g.grid.groupRowRect({}, 0).center().y()));
    // The group collapsed is number 0, decor: its two records are hidden, four remain. The click
    // point was the indicator's 14 pixels plus 9 into the expander.
    QCOMPARE(g.grid.displayRowCount(), 3 + 4);
}

void TestGridControl::detailFocusAndSelection()
{
    Grid g;
    g.grid.setExpanded(0, true);
    QSignalSpy viewSpy(&g.grid, &GridControl::focusedViewChanged);
    // Puts the focus in the master view first, so the next click is a real change of view.
    QTest::mouseClick(g.vp(), Qt::LeftButton, {}, g.grid.cellRect(g.cell(1, u"Name"_s)).center());
    const GridViewRef d = g.grid.detailRefOf(0);
    QTest::mouseClick(g.vp(), Qt::LeftButton, {}, g.grid.cellRect({d, 1, g.dcol(u"Item"_s)}).center());
    // Counts one: the click within the master view changed the row but not the view.
    QCOMPARE(viewSpy.count(), 1);
    QVERIFY(g.grid.focusedView() == d);
    // A detail reference leads back to the master row it hangs below.
    QCOMPARE(g.grid.masterRowOf(g.grid.focusedView()), 0);
    QCOMPARE(g.grid.focusedRow(), 1);
    QTest::mouseClick(g.vp(), Qt::LeftButton, Qt::ControlModifier,
                      g.grid.cellRect({d, 2, g.dcol(u"Item"_s)}).center());
    QCOMPARE(g.grid.selectedRows(d), (QList<int>{1, 2}));
    QVERIFY(g.grid.selectedRows({}).isEmpty()); // selecting in a detail view left the master's
    g.grid.setFocus();
    QTest::keyClick(&g.grid, Qt::Key_Up);
    // The arrow key moves within the detail view, from row 2 to row 1.
    QCOMPARE(g.grid.focusedRow(d), 1);
    QVERIFY(g.grid.focusedView() == d);
}

void TestGridControl::keyboardReachesTheEnd()
{
    Grid g;
    // Enough rows that most lie outside the window, so reaching the end needs scrolling.
    std::vector<QVariantList> rows;
    for (int i = 0; i < 5000; ++i)
        rows.push_back(
            QVariantList{i + 1, QString(u"row "_s + QString::number(i)), u"k"_s, double(i), false});
    g.source->setRows(std::move(rows));
    g.grid.setFocus();
    g.grid.setFocusedRow({}, 0);
    QTest::keyClick(&g.grid, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(g.grid.focusedRow(), 4999);
    QVERIFY(!g.grid.cellRect(g.cell(4999, u"Name"_s)).isEmpty());
    // A cell scrolled out of sight has an empty rectangle; the tests use this to tell what is
    // visible.
    QVERIFY(g.grid.cellRect(g.cell(0, u"Name"_s)).isEmpty());
    QTest::keyClick(&g.grid, Qt::Key_PageUp);
    // A loose bound: the page size depends on row height, but must exceed five rows.
    QVERIFY(g.grid.focusedRow() < 4999 - 5);
    QVERIFY(!g.grid.cellRect(g.cell(g.grid.focusedRow(), u"Name"_s)).isEmpty());
    QTest::keyClick(&g.grid, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(g.grid.focusedRow(), 0);
    QVERIFY(!g.grid.cellRect(g.cell(0, u"Name"_s)).isEmpty());
    // Incremental search on a read-only column jumps to the first match.
    g.col(u"Name"_s)->setEditable(false);
    g.grid.setFocusedColumn(g.col(u"Name"_s));
    // On an editable column these keys would open the editor, as editCommitsToSource shows, hence
    // the read-only setting above.
    QTest::keyClicks(&g.grid, u"row 42"_s);
    // Row 42 is the first text beginning with "row 42"; 420 and later ones also match but come
    // after it.
    QCOMPARE(g.grid.focusedRow(), 42);
}

void TestGridControl::filterBarTogglesAndClears()
{
    Grid g;
    // Without a filter there is no bar at all.
    QVERIFY(g.grid.filterBarRect().isEmpty());
    g.grid.masterView()->setFilter(*GridFilter::fromText(u"[tblCurrent_Kind] = 'decor'"_s));
    QCOMPARE(g.grid.displayRowCount(), 2);
    const QRect bar = g.grid.filterBarRect();
    QVERIFY(!bar.isEmpty());
    // 12 pixels from the left edge of the bar is its on/off box.
    QTest::mouseClick(g.vp(), Qt::LeftButton, {}, QPoint(bar.left() + 12, bar.center().y()));
    // Switched off, not deleted: the bar stays and the next click brings back the same two rows.
    QVERIFY(!g.grid.masterView()->filter().isActive());
    QCOMPARE(g.grid.displayRowCount(), 6);
    QTest::mouseClick(g.vp(), Qt::LeftButton, {}, QPoint(bar.left() + 12, bar.center().y()));
    QCOMPARE(g.grid.displayRowCount(), 2);
    // 20 pixels from the right edge is the clear button.
    QTest::mouseClick(g.vp(), Qt::LeftButton, {}, QPoint(bar.right() - 20, bar.center().y()));
    // isEmpty means there is no condition left, which is more than the inactive state tested
    // above.
    QVERIFY(g.grid.masterView()->filter().isEmpty());
    QCOMPARE(g.grid.displayRowCount(), 6);
    QVERIFY(g.grid.filterBarRect().isEmpty());
}

void TestGridControl::copiesSelectionAsText()
{
    Grid g;
    // Given out of order on purpose: the copied text follows row order, ID 2 before ID 4.
    g.grid.selectRows({}, {3, 1});
    g.grid.setFocusedRow({}, 3);
    // A caption line, then tab-separated display texts: the price through its format, the check
    // box as a word.
    QCOMPARE(g.grid.selectionText(),
             u"ID\tName\tKind\tPrice\tDone\n2\tLamp\tlight\t25.50\tНет\n4\tStool\tfurniture\t40.00\tДа\n"_s);
    g.grid.setExpanded(0, true);
    const GridViewRef d = g.grid.detailRefOf(0);
    g.grid.setFocusedRow(d, 1);
    // With no selection left, the text falls back to the focused row.
    g.grid.clearSelection();
    QCOMPARE(g.grid.selectionText(), u"Item\tQty\nручка\t1\n"_s); // the focused detail row alone
}

void TestGridControl::keyboardWalksIntoDetails()
{
    Grid g;
    g.grid.setExpanded(0, true);
    g.grid.setFocus();
    g.grid.setFocusedRow({}, 0);
    g.grid.setFocusedColumn(g.col(u"Name"_s));
    const GridViewRef d = g.grid.detailRefOf(0);
    QTest::keyClick(&g.grid, Qt::Key_Down);
    // Below an expanded master row, Down enters its detail rows before going on to the next
    // record.
    QVERIFY(g.grid.focusedView() == d);
    QCOMPARE(g.grid.focusedRow(), 0);
    // The detail view has no Name column, so the focus takes Item, its first one.
    QCOMPARE(g.grid.focusedColumn(), g.dcol(u"Item"_s));
    QTest::keyClick(&g.grid, Qt::Key_Down);
    QTest::keyClick(&g.grid, Qt::Key_Down);
    QCOMPARE(g.grid.focusedRow(d), 2);
    QTest::keyClick(&g.grid, Qt::Key_Down); // past the last detail row: the next master row
    QVERIFY(g.grid.focusedView() == GridViewRef{});
    QCOMPARE(g.grid.focusedRow(), 1);
    QTest::keyClick(&g.grid, Qt::Key_Up); // back into the detail rows above
    QVERIFY(g.grid.focusedView() == d);
    QCOMPARE(g.grid.focusedRow(), 2);
    QTest::keyClick(&g.grid, Qt::Key_Up);
    QTest::keyClick(&g.grid, Qt::Key_Up);
    QTest::keyClick(&g.grid, Qt::Key_Up); // above the first detail row: its master row
    QVERIFY(g.grid.focusedView() == GridViewRef{});
    QCOMPARE(g.grid.focusedRow(), 0);
}

void TestGridControl::headerClickSorts()
{
    Grid g;
    const QRect h = g.grid.headerRect({}, g.col(u"Name"_s));
    QTest::mouseClick(g.vp(), Qt::LeftButton, {}, h.center());
    QCOMPARE(g.col(u"Name"_s)->sortOrder(), GridSortOrder::Ascending);
    // order() lists source rows; Latin names sort ahead of the Cyrillic one.
    QCOMPARE(g.grid.rows({})->order(),
             (std::vector<int>{4, 1, 2, 5, 3, 0})); // Chair Lamp Rug Shade Stool Ваза
    QTest::mouseClick(g.vp(), Qt::LeftButton, {}, h.center());
    // A second click on the same header turns the order round.
    QCOMPARE(g.col(u"Name"_s)->sortOrder(), GridSortOrder::Descending);
    QTest::mouseClick(g.vp(), Qt::LeftButton, Qt::ShiftModifier,
                      g.grid.headerRect({}, g.col(u"Price"_s)).center());
    // Shift keeps Name and adds Price as the second key; a plain click would replace it.
    QCOMPARE(g.grid.masterView()->sortColumns().size(), 2);
    QTest::mouseClick(g.vp(), Qt::LeftButton, Qt::ControlModifier,
                      g.grid.headerRect({}, g.col(u"Name"_s)).center());
    // Ctrl takes the column out of the sort.
    QCOMPARE(g.col(u"Name"_s)->sortOrder(), GridSortOrder::None);
}

void TestGridControl::headerDragGroupsAndUngroups()
{
    Grid g;
    const QRect box = g.grid.groupBoxRect();
    QVERIFY(!box.isEmpty());
    dragMouse(g.vp(), g.grid.headerRect({}, g.col(u"Kind"_s)).center(), box.center());
    QCOMPARE(g.grid.masterView()->groupColumns(), QList<GridColumn *>{g.col(u"Kind"_s)});
    QCOMPARE(g.col(u"Kind"_s)->sortOrder(),
             GridSortOrder::Ascending); // grouped rows are ordered by the group
    // Dropped near the right end of the box, past Kind, so Done becomes the second level.
    dragMouse(g.vp(), g.grid.headerRect({}, g.col(u"Done"_s)).center(),
              QPoint(box.right() - 5, box.center().y()));
    QCOMPARE(g.grid.masterView()->groupColumns().size(), 2);
    // Out of the box again: ungrouped.
    dragMouse(g.vp(), QPoint(20, box.center().y()), QPoint(300, 400));
    // At x = 20 lies the first header in the box, Kind; dragging it onto the rows leaves Done as
    // the sole level.
    QCOMPARE(g.grid.masterView()->groupColumns(), QList<GridColumn *>{g.col(u"Done"_s)});
}

void TestGridControl::headerDragMovesColumn()
{
    Grid g;
    QSignalSpy moved(&g.grid, &GridControl::columnMoved);
    const QRect id = g.grid.headerRect({}, g.col(u"ID"_s));
    // Aimed 3 pixels into the ID header, its left part, so the column goes in before ID.
    dragMouse(g.vp(), g.grid.headerRect({}, g.col(u"Price"_s)).center(),
              QPoint(id.left() + 3, id.center().y()));
    QCOMPARE(moved.count(), 1);
    QCOMPARE(g.col(u"Price"_s)->colIndex(), 0);
    // The other columns move up by one.
    QCOMPARE(g.col(u"ID"_s)->colIndex(), 1);
    // Dropped on the rows: hidden.
    dragMouse(g.vp(), g.grid.headerRect({}, g.col(u"Kind"_s)).center(), QPoint(300, 300));
    QVERIFY(!g.col(u"Kind"_s)->isVisible());
}

void TestGridControl::textAndFileDropsOnCells()
{
    Grid g;
    QSignalSpy dropped(&g.grid, &GridControl::dataDropped);
    QList<QString> texts;
    // The spy records the target cells; this slot reads the contents: a local path for files, the
    // text otherwise.
    connect(&g.grid, &GridControl::dataDropped, this,
            [&](const GridCellRef &, const QMimeData *m, Qt::DropAction) {
                texts << (m->hasUrls() ? m->urls().first().toLocalFile() : m->text());
            });
    auto *text = new QMimeData;
    text->setText(u"новое"_s);
    QVERIFY(dropAt(g.vp(), g.grid.cellRect(g.cell(3, u"Name"_s)).center(), text));
    QCOMPARE(dropped.count(), 1);
    // The first signal argument is the cell under the pointer.
    const auto cell = dropped[0][0].value<GridCellRef>();
    QCOMPARE(cell.row, 3);
    QCOMPARE(cell.column, g.col(u"Name"_s));
    QCOMPARE(g.grid.focusedRow(), 3); // the drop focuses the cell's record
    auto *files = new QMimeData;
    files->setUrls({QUrl::fromLocalFile(u"/tmp/picture.JPG"_s)});
    QVERIFY(dropAt(g.vp(), g.grid.cellRect(g.cell(1, u"Price"_s)).center(), files));
    QCOMPARE(texts, (QList<QString>{u"новое"_s, u"/tmp/picture.JPG"_s}));
    // Outside any cell nothing is dropped.
    auto *outside = new QMimeData;
    outside->setText(u"x"_s);
    // The grid is 900 by 600 and holds six rows, so this corner is past the last row.
    QVERIFY(!dropAt(g.vp(), QPoint(890, 590), outside));
    QCOMPARE(dropped.count(), 2);
    // The drop events never owned the data, so it is freed here.
    delete text;
    delete files;
    delete outside;
}

void TestGridControl::rowDropsWithinAndBetweenViews()
{
    Grid g;
    g.grid.setExpanded(0, true);
    // Both blocks are opened before the references are taken, so source and target exist for the
    // drags between them.
    g.grid.setExpanded(3, true);
    const GridViewRef d0 = g.grid.detailRefOf(0);
    const GridViewRef d3 = g.grid.detailRefOf(3);
    QSignalSpy dropped(&g.grid, &GridControl::rowsDropped);
    // Master rows onto a master row, Ctrl held.
    std::unique_ptr<QMimeData> m1(g.grid.createRowsMimeData({}, {1, 2}));
    QVERIFY(dropAt(g.vp(), g.grid.cellRect(g.cell(4, u"Name"_s)).center(), m1.get(), Qt::ControlModifier));
    QCOMPARE(dropped.count(), 1);
    // The signal carries one GridRowDrop that names both ends; the grid reports the drop and
    // leaves moving or copying to the owner.
    GridRowDrop drop = dropped[0][0].value<GridRowDrop>();
    QVERIFY(drop.source == GridViewRef{});
    QCOMPARE(drop.rows, (QList<int>{1, 2}));
    QVERIFY(drop.target == GridViewRef{});
    QCOMPARE(drop.targetRow, 4);
    // The owner learns of the Ctrl key through this flag.
    QVERIFY(drop.ctrl);
    // Detail rows of record 1 onto the detail view of record 4, without Ctrl.
    std::unique_ptr<QMimeData> m2(g.grid.createRowsMimeData(d0, {0, 2}));
    QVERIFY(dropAt(g.vp(), g.grid.cellRect({d3, 0, g.dcol(u"Item"_s)}).center(), m2.get()));
    drop = dropped[1][0].value<GridRowDrop>();
    QVERIFY(drop.source == d0);
    QVERIFY(drop.target == d3);
    QCOMPARE(drop.rows, (QList<int>{0, 2}));
    // The target row counts within the target's own view, not over the whole grid.
    QCOMPARE(drop.targetRow, 0);
    QVERIFY(!drop.ctrl);
    // Master rows onto a detail view: refused by default.
    std::unique_ptr<QMimeData> m3(g.grid.createRowsMimeData({}, {1}));
    QVERIFY(!dropAt(g.vp(), g.grid.cellRect({d3, 0, g.dcol(u"Item"_s)}).center(), m3.get()));
    // The refused drop sent no signal: still two.
    QCOMPARE(dropped.count(), 2);
    // The owner may accept drags over the headers (the column palette).
    g.grid.setRowDropAcceptor(
        [](const GridControl::DropQuery &q) { return q.overHeader && !q.target.detail; });
    std::unique_ptr<QMimeData> m4(g.grid.createRowsMimeData({}, {1}));
    QVERIFY(dropAt(g.vp(), g.grid.headerRect({}, g.col(u"Kind"_s)).center(), m4.get()));
    // Index 2 is the third signal: over a header the drop has this flag in place of a meaningful
    // row.
    QVERIFY(dropped[2][0].value<GridRowDrop>().overHeader);
    // A drag of another grid carries no rows of ours.
    GridControl other;
    std::unique_ptr<QMimeData> m5(other.createRowsMimeData({}, {1}));
    // Back to the default rule, so the refusal below comes from the foreign origin and not from
    // the header-only acceptor.
    g.grid.setRowDropAcceptor({});
    QVERIFY(!dropAt(g.vp(), g.grid.cellRect(g.cell(4, u"Name"_s)).center(), m5.get()));
}

void TestGridControl::headerMenuIsExtensible()
{
    Grid g;
    QStringList seen;
    connect(&g.grid, &GridControl::headerContextMenu, this,
            [&](const GridViewRef &, GridColumn *c, QMenu *menu) {
                // The owner adds to the menu while the signal runs; the built-in items are already
                // there, so these come last.
                menu->addSeparator();
                menu->addAction(u"Выбрать вид"_s);
                for (QAction *a : menu->actions())
                    seen << a->text();
                QCOMPARE(c, g.col(u"Name"_s));
                // Fires once the menu's own event loop is running and closes it; without it the
                // open menu would wait for a user.
                QTimer::singleShot(0, menu, &QMenu::close);
            });
    const QPoint p = g.grid.headerRect({}, g.col(u"Name"_s)).center();
    QTest::mousePress(g.vp(), Qt::RightButton, {}, p);
    QTest::mouseRelease(g.vp(), Qt::RightButton, {}, p);
    QVERIFY(seen.contains(u"Сортировать по возрастанию"_s));
    QVERIFY(seen.contains(u"Выбор колонок..."_s));
    // The added item stands after the grid's own, which shows that the signal comes once the menu
    // is filled.
    QCOMPARE(seen.last(), u"Выбрать вид"_s);
}

void TestGridControl::columnChooserShowsAndHides()
{
    Grid g;
    GridColumnChooser chooser(g.grid.masterView());
    // The list holds one item per column, in the order they were added: 2 is Kind, 3 is Price.
    QCOMPARE(chooser.list()->count(), 5);
    chooser.list()->item(2)->setCheckState(Qt::Unchecked);
    QVERIFY(!g.col(u"Kind"_s)->isVisible());
    // Gives Price a band that is then removed, the way a column ends up without a place.
    const int removed = g.grid.masterView()->addBand(u"Лишняя"_s);
    g.grid.masterView()->moveColumn(g.col(u"Price"_s), removed, 0, 0);
    g.grid.masterView()->removeBand(removed);
    // The column outlives its band but is no longer shown.
    QVERIFY(!g.col(u"Price"_s)->isVisible());
    chooser.list()->item(3)->setCheckState(Qt::Checked);
    QVERIFY(g.col(u"Price"_s)->isVisible());
    // Checking it again must also give it a band, the first one, or it could not be shown.
    QCOMPARE(g.col(u"Price"_s)->bandIndex(), 0);
}

void TestGridControl::showsAnOutsideDefinition()
{
    // The detail setup window: the detail pattern shown as the master view of another grid.
    Grid g;
    g.grid.setExpanded(0, true);
    GridControl setup;
    MemoryGridSource allDetails({u"ID"_s, u"CurrentID"_s, u"Item"_s, u"Qty"_s});
    allDetails.appendRow(QVariantList{10, 1, u"крышка"_s, 2});
    allDetails.appendRow(QVariantList{20, 3, u"бахрома"_s, 5});
    // Shares the definition and does not copy it, so changes go both ways; the rows come from the
    // setup grid's own source.
    setup.setMasterDefinition(g.grid.detailView());
    setup.setDataSource(&allDetails);
    setup.resize(600, 400);
    setup.show();
    QVERIFY(setup.masterView() == g.grid.detailView());
    QCOMPARE(setup.displayRowCount(), 2);
    // A change made in the setup grid is a change of the pattern the main grid shows.
    const QRect box = setup.groupBoxRect();
    const QRect qty = setup.headerRect({}, g.dcol(u"Qty"_s));
    // The drag happens in the setup grid, yet the checks below look at the main grid.
    dragMouse(setup.viewport(), qty.center(), box.center());
    QCOMPARE(g.grid.detailView()->groupColumns(), QList<GridColumn *>{g.dcol(u"Qty"_s)});
    // Record 1 has the quantities 2, 1 and 3, each its own group: six masters, the detail header,
    // three groups and three rows.
    QCOMPARE(g.grid.displayRowCount(), 6 + 1 + 3 + 3); // the expanded block now has three group rows
    // A null definition returns the grid to a view of its own.
    setup.setMasterDefinition(nullptr);
    QVERIFY(setup.masterView() != g.grid.detailView());
    // An outside definition that goes away is replaced by the grid's own.
    auto *temp = new BandedView(u"temp"_s);
    temp->addColumn(u"x"_s, u"Item"_s);
    setup.setMasterDefinition(temp);
    // Deleted while the grid shows it: the grid must notice and must not keep the dead pointer.
    delete temp;
    QVERIFY(setup.masterView() != nullptr);
    // The name of the grid's own view, not of the deleted one.
    QCOMPARE(setup.masterView()->name(), u"cxTableView"_s);
}

void TestGridControl::displayOptionsChangeTheLayout()
{
    Grid g;
    BandedView *v = g.grid.masterView();
    const int withAll = g.grid.cellRect(g.cell(0, u"Name"_s)).top();
    QVERIFY(!g.grid.headerRect({}, g.col(u"Name"_s)).isEmpty());
    // One options value is carried through the whole test, so each step adds to the changes before
    // it.
    GridViewOptions o = v->options();
    o.header = false;
    v->setOptions(o);
    QVERIFY(g.grid.headerRect({}, g.col(u"Name"_s)).isEmpty());
    const int noHeader = g.grid.cellRect(g.cell(0, u"Name"_s)).top();
    QVERIFY(noHeader < withAll);
    o.groupByBox = false;
    v->setOptions(o);
    QVERIFY(g.grid.groupBoxRect().isEmpty());
    // The group box takes 38 pixels, and the rows move up by just that.
    QCOMPARE(g.grid.cellRect(g.cell(0, u"Name"_s)).top(), noHeader - 38);
    o.bandHeaders = false;
    o.header = true;
    v->setOptions(o);
    // With group box and band headers gone, the column headers start at the very top.
    QVERIFY(g.grid.headerRect({}, g.col(u"Name"_s)).top() == 0);
    const int indicatorLeft = g.grid.cellRect(g.cell(0, u"ID"_s)).left();
    o.indicator = false;
    v->setOptions(o);
    // The indicator strip is 14 pixels wide.
    QCOMPARE(g.grid.cellRect(g.cell(0, u"ID"_s)).left(), indicatorLeft - 14);
    o.footer = true;
    v->setOptions(o);
    v->setFooterSummaries({GridSummaryItem{u"tblCurrent_Price"_s, SummaryKind::Sum, u"0.00"_s}});
    // 100 + 25.5 + 300 + 40 + 80 + 12 over the whole view (-1), in the summary's own format.
    QCOMPARE(g.grid.rows({})->summaryText(v->footerSummaries().first(), -1, QLocale::c()), u"557.50"_s);
}

void TestGridControl::autoWidthFillsTheGrid()
{
    Grid g;
    BandedView *v = g.grid.masterView();
    GridViewOptions o = v->options();
    o.columnAutoWidth = true;
    v->setOptions(o);
    const QRect first = g.grid.headerRect({}, g.col(u"ID"_s));
    const QRect last = g.grid.headerRect({}, g.col(u"Done"_s));
    // QRect::right() is the last pixel inside, so 1 is added to get the edge; one pixel of the
    // viewport is left over.
    QCOMPARE(last.right() + 1, g.grid.viewport()->width() - 1);
    QVERIFY(first.left() > 0);
    // Columns that fit the width leave nothing to scroll.
    QCOMPARE(g.grid.horizontalScrollBar()->maximum(), 0);
    // Widths keep their proportions.
    g.col(u"Name"_s)->setWidth(300);
    // Widths act as shares of the space: 300 must still give over twice Kind's width after
    // scaling.
    QVERIFY(g.grid.headerRect({}, g.col(u"Name"_s)).width() >
            2 * g.grid.headerRect({}, g.col(u"Kind"_s)).width());
    QCOMPARE(g.grid.headerRect({}, g.col(u"Done"_s)).right() + 1, g.grid.viewport()->width() - 1);
}

void TestGridControl::rowsGrowToMaxLines()
{
    Grid g;
    g.source->setValue(1, 1,
                       u"очень длинное наименование, которое не помещается в одну строку ячейки и "
                       u"переносится на несколько строк подряд"_s);
    // Narrow enough that the long text needs several lines.
    g.col(u"Name"_s)->setWidth(120);
    // Measured before auto height is turned on: this is the one-line height the checks compare
    // with.
    const int plain = g.grid.cellRect(g.cell(1, u"Name"_s)).height();
    BandedView *v = g.grid.masterView();
    GridViewOptions o = v->options();
    o.cellAutoHeight = true;
    v->setOptions(o);
    const int grown = g.grid.cellRect(g.cell(1, u"Name"_s)).height();
    // Without a limit of two lines the row takes at least three.
    QVERIFY(grown >= 3 * plain);
    QCOMPARE(g.grid.cellRect(g.cell(0, u"Name"_s)).height(), plain); // short texts keep one line
    o.cellMaxLines = 2;
    v->setOptions(o);
    const int capped = g.grid.cellRect(g.cell(1, u"Name"_s)).height();
    // The cap of two lines puts the height between one line and the full text.
    QVERIFY(capped < grown);
    QVERIFY(capped > plain);
}

void TestGridControl::printsToPdf()
{
    Grid g;
    g.grid.masterView()->groupBy(g.col(u"Kind"_s));
    // Removes the PDF with the directory at the end of the test.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"grid.pdf"_s);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    ReportSettings s;
    s.title = u"Каталог"_s;
    // The bracketed words are placeholders for the page numbers.
    s.footerRight = u"[Page] из [Pages]"_s;
    // Prints from the grid's own walk input, so grouping reaches the paper as on screen.
    QCOMPARE(GridPrint::print(&printer, g.grid.walkInput(), s), 1);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Confirms that a PDF was written; the page content is not compared.
    QVERIFY(f.readAll().startsWith("%PDF"));
}

void TestGridControl::paintsGroupsAndDetails()
{
    Grid g;
    g.grid.masterView()->groupBy(g.col(u"Kind"_s));
    // Row 0 is the source row of record 1, not the first display row, which is now a group.
    g.grid.setExpanded(0, true);
    g.grid.masterView()->setStyleSheet(GridStyleSheet::predefined().at(15)); // Rose
    const QImage img = g.grid.renderToImage(QSize(900, 600));
    // Rendering gives an image the size of the viewport, so rectangles from the grid can be used
    // as pixel positions.
    QCOMPARE(img.size(), g.grid.viewport()->size());
    const QRect gr = g.grid.groupRowRect({}, 0);
    const QColor groupColor = GridStyleSheet::predefined().at(15).style(GridStyleRole::Group).color;
    // Sampled 60 pixels in, past the expander, and 2 from the top, above the text, so the plain
    // group colour is read.
    QCOMPARE(img.pixelColor(gr.left() + 60, gr.top() + 2), groupColor);
    const QRect dc = g.grid.cellRect({g.grid.detailRefOf(0), 0, g.dcol(u"Item"_s)});
    // The detail row keeps its place under a grouped master view too.
    QVERIFY(!dc.isEmpty());
}

// Widgets need a QApplication, hence not the GUI-less main of the other grid tests.
QTEST_MAIN(TestGridControl)
#include "tst_gridcontrol.moc"
