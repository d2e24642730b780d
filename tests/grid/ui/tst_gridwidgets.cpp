// The card view (editing, text drops) and the filter editor (tree editing, text form).
#include "../gridtables.h"

#include "grid/ui/gridcardview.h"
#include "grid/ui/gridfiltereditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;
using namespace vellumix;

namespace {

// Edits and text drops are played into live widgets, and the outcome is read back from the
// in-memory source, the widgets or the filter's text form. Each card test builds its own fixture
// that ties source, view and card together, and the filter tests create their editor locally, so
// the slots share only this constant table and depend on no order. Cells are addressed by
// zero-based row and column: (1, 1) is Lamp and (1, 3) its Done flag, so moving a row or column
// here breaks the expected values below.
const QString records = uR"(ID:i|Name|Price:f|Done:b|Picture
1|Ваза|100|true|a.bmp
2|Lamp|25.5|false|
)"_s;

// Member order matters: the view is built from the source, and the card is given raw pointers to
// both. Destruction runs in reverse, so the card goes first, while what it points to still exists.
struct Card
{
    std::unique_ptr<MemoryGridSource> source = test::table(records);
    std::unique_ptr<BandedView> view = test::viewFor(*source, u"cxLine"_s);
    GridCardView card;
    Card()
    {
        view->column(u"t_Price"_s)->setKind(GridEditorKind::Currency);
        // With this format the stored 25.5 is shown as 25.50, which the caption and value test
        // expects.
        view->column(u"t_Price"_s)->setDisplayFormat(u",0.00;-,0.00"_s);
        view->column(u"t_Done"_s)->setKind(GridEditorKind::CheckBox);
        view->column(u"t_Picture"_s)->setKind(GridEditorKind::Image);
        // The one column closed to editing: its editor must be read-only, and a drop on it must
        // leave the 2 in place.
        view->column(u"t_ID"_s)->setEditable(false);
        // A fixed locale keeps the decimal point a dot, whatever the machine's settings.
        card.setGridLocale(QLocale::c());
        card.setView(view.get());
        card.setDataSource(source.get());
        card.setRow(1);
        card.resize(400, 300);
        card.show();
    }
    // Looks up by source field, so "Price" finds the column that the constructor reaches by its
    // name "t_Price".
    GridColumn *col(const QString &f) const { return view->columnByField(f); }
};

// Returns whether the drop event was accepted, which is not the same as the text being stored: a
// refused value still gives true here. Events are sent synchronously, so the mime data may live on
// the stack.
bool dropText(QWidget *target, const QString &text)
{
    QMimeData mime;
    mime.setText(text);
    const QPoint pos = target->rect().center();
    QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // The enter event has to go first, because QApplication passes a drop on to the widget that
    // accepted the drag.
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(pos), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

} // namespace

class TestGridWidgets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cardShowsCaptionsAndValues();
    void cardEdits();
    void cardTextDrops_data();
    void cardTextDrops();
    void filterEditorBuildsTree();
    void filterEditorTextForm();
    void filterEditorRoundTrip();
};

// Value widgets are asked for again after the row change and the source change, so the test does
// not demand that the same widget survives either.
void TestGridWidgets::cardShowsCaptionsAndValues()
{
    Card c;
    QVERIFY(!c.card.valueWidget(c.col(u"Picture"_s))); // no pictures in the card
    QCOMPARE(c.card.captionLabel(c.col(u"Name"_s))->text(), u"Name"_s);
    QVERIFY(c.card.captionLabel(c.col(u"Name"_s))->font().bold());
    QCOMPARE(qobject_cast<QLineEdit *>(c.card.valueWidget(c.col(u"Name"_s)))->text(), u"Lamp"_s);
    QCOMPARE(qobject_cast<QLineEdit *>(c.card.valueWidget(c.col(u"Price"_s)))->text(), u"25.50"_s);
    QVERIFY(!qobject_cast<QCheckBox *>(c.card.valueWidget(c.col(u"Done"_s)))->isChecked());
    QVERIFY(qobject_cast<QLineEdit *>(c.card.valueWidget(c.col(u"ID"_s)))->isReadOnly());
    c.card.setRow(0);
    QCOMPARE(qobject_cast<QLineEdit *>(c.card.valueWidget(c.col(u"Name"_s)))->text(), u"Ваза"_s);
    // A change in the source shows at once.
    c.source->setValue(0, 1, u"Кувшин"_s);
    QCOMPARE(qobject_cast<QLineEdit *>(c.card.valueWidget(c.col(u"Name"_s)))->text(), u"Кувшин"_s);
}

void TestGridWidgets::cardEdits()
{
    Card c;
    QSignalSpy edited(&c.card, &GridCardView::valueEdited);
    auto *name = qobject_cast<QLineEdit *>(c.card.valueWidget(c.col(u"Name"_s)));
    name->setText(u"Torch"_s);
    // setText() does not emit editingFinished, so the signal that Enter or loss of focus would
    // give is raised by hand to commit the text.
    Q_EMIT name->editingFinished();
    QCOMPARE(c.source->value(1, 1).toString(), u"Torch"_s);
    QCOMPARE(edited.count(), 1);
    // No extra signal is needed for the check box: the row starts as false, so this is a real
    // toggle and must reach the source at once.
    qobject_cast<QCheckBox *>(c.card.valueWidget(c.col(u"Done"_s)))->setChecked(true);
    QCOMPARE(c.source->value(1, 3).toBool(), true);
    // Refuses every cell. It is installed after the accepted edits, so the value to fall back to
    // is Torch, not the initial Lamp.
    c.card.setBeforeEditHandler([](int, GridColumn *) { return false; });
    name->setText(u"Refused"_s);
    Q_EMIT name->editingFinished();
    QCOMPARE(c.source->value(1, 1).toString(), u"Torch"_s);
    QCOMPARE(name->text(), u"Torch"_s); // the refused text is taken back
}

// "stored" is what row 1 must hold after the drop; for the refused cases it repeats the starting
// value, 25.5 or 2.
void TestGridWidgets::cardTextDrops_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("text") << u"Name"_s << u"Брошено"_s << true << QVariant(u"Брошено"_s);
    QTest::newRow("number") << u"Price"_s << u"12.5"_s << true << QVariant(12.5);
    QTest::newRow("not a number") << u"Price"_s << u"дорого"_s << false << QVariant(25.5);
    QTest::newRow("read-only") << u"ID"_s << u"9"_s << false << QVariant(2);
}

void TestGridWidgets::cardTextDrops()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QVariant, stored);
    Card c;
    QSignalSpy dropped(&c.card, &GridCardView::textDropped);
    // The drop event must be accepted in all cases, refused values included; the verdict on the
    // value travels in the fourth argument of textDropped.
    QVERIFY(dropText(c.card.valueWidget(c.col(field)), text));
    QCOMPARE(dropped.count(), 1);
    QCOMPARE(dropped[0][3].toBool(), accepted);
    QCOMPARE(c.source->value(1, c.source->fieldIndex(field)), stored);
}

void TestGridWidgets::filterEditorBuildsTree()
{
    auto source = test::table(records);
    auto view = test::viewFor(*source);
    GridFilterEditor editor;
    editor.setView(view.get());
    QSignalSpy changed(&editor, &GridFilterEditor::filterChanged);
    editor.addCondition(u"t_Price"_s, FilterOperator::Greater, {10});
    // An empty path selects the root, so the group becomes the root's second child, next to the
    // price condition.
    editor.setCurrentPath({});
    editor.addGroup(FilterNode::Join::Or);
    // No path is set after addGroup(), yet both conditions must land side by side in the OR group,
    // so adding moves the current position into the new group.
    editor.addCondition(u"t_Name"_s, FilterOperator::Like, {u"a%"_s});
    editor.addCondition(u"t_Done"_s, FilterOperator::Equal, {true});
    QCOMPARE(editor.filter().toText(), u"[t_Price] > 10 AND ([t_Name] LIKE 'a%' OR [t_Done] = TRUE)"_s);
    // A path is a list of child indexes from the root: {1} is the OR group, and {1, 0} below is
    // the Name condition inside it.
    editor.setCurrentPath({1});
    editor.setCurrentNegated(true);
    QCOMPARE(editor.filter().toText(), u"[t_Price] > 10 AND NOT ([t_Name] LIKE 'a%' OR [t_Done] = TRUE)"_s);
    editor.setCurrentPath({1, 0});
    editor.removeCurrent();
    // A negated group left with one condition stays a group and keeps its parentheses.
    QCOMPARE(editor.filter().toText(), u"[t_Price] > 10 AND NOT ([t_Done] = TRUE)"_s);
    // Six changes were made: three conditions, one group, one negation and one removal. The lower
    // bound leaves room for additional signals.
    QVERIFY(changed.count() >= 6);
    // The tree shows captions, not names.
    QCOMPARE(editor.tree()->topLevelItem(0)->child(0)->text(0), u"Price больше «10»"_s);
}

void TestGridWidgets::filterEditorTextForm()
{
    GridFilterEditor editor;
    // The AND inside BETWEEN belongs to the condition and does not join two of them, hence an OR
    // root with just two children. No view is set, so the text form has to work without one.
    QVERIFY(editor.applyText(u"[A] BETWEEN 1 AND 5 OR [B] IS NULL"_s));
    QCOMPARE(editor.filter().root().join, FilterNode::Join::Or);
    QCOMPARE(editor.tree()->topLevelItem(0)->childCount(), 2);
    QVERIFY(!editor.applyText(u"[A] ="_s));
    QCOMPARE(editor.filter().toText(), u"[A] BETWEEN 1 AND 5 OR [B] IS NULL"_s); // a bad text changes nothing
}

void TestGridWidgets::filterEditorRoundTrip()
{
    auto f = GridFilter::fromText(u"[x] IN ('a', 'b') AND NOT [y] CONTAINS 'z'"_s);
    // The expression text does not mention this flag, so it has to pass through the editor along
    // with the tree.
    f->setActive(false);
    GridFilterEditor editor;
    editor.setFilter(*f);
    QCOMPARE(editor.filter(), *f);
    QVERIFY(!editor.filter().isActive());
}

QTEST_MAIN(TestGridWidgets)
#include "tst_gridwidgets.moc"
