// The item model over a view passes Qt's model tester through sorting, grouping and edits.
#include "gridtables.h"

#include "grid/gridtablemodel.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;

// Drives a model over a view and a memory source, changing the view or the source directly and
// checking that the model follows. Qt's model tester stays attached meanwhile.
class TestGridTableModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void passesModelTester();
    void editsGoToSource();
};

void TestGridTableModel::passesModelTester()
{
    auto source = test::table(uR"(ID:i|Name|Kind|Done:b
1|pear|fruit|true
2|carrot|vegetable|false
3|apple|fruit|false
)"_s);
    auto view = test::viewFor(*source);
    view->column(u"t_Done"_s)->setKind(GridEditorKind::CheckBox);
    GridTableModel model(view.get(), source.get());
    // Listens to the model's signals, so each later change is checked for consistency as it
    // happens; in QtTest mode a violation fails the test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.columnCount(), 4);
    view->setSortOrder(view->column(u"t_Name"_s), GridSortOrder::Ascending);
    QCOMPARE(model.index(0, 1).data().toString(), u"apple"_s);
    view->groupBy(view->column(u"t_Kind"_s));
    // Three records plus the group rows fruit and vegetable.
    QCOMPARE(model.rowCount(), 5);
    QVERIFY(model.index(0, 0).data(GridTableModel::IsGroupRole).toBool());
    // The name order still holds inside the group: row 0 is the fruit group, row 1 apple, row 2
    // pear.
    QCOMPARE(model.index(1, 1).data().toString(), u"apple"_s);
    QCOMPARE(model.index(1, 3).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    model.setGroupExpanded(0, false);
    // Left are the fruit group, the vegetable group and carrot.
    QCOMPARE(model.rowCount(), 3);
    source->appendRow({4, u"leek"_s, u"vegetable"_s, true});
    QCOMPARE(model.rowCount(), 4);
    // These are source rows, not model rows: pear and carrot go.
    source->removeRows(0, 2);
    QCOMPARE(model.rowCount(), 3); // fruit collapsed (apple), vegetable and leek
    view->column(u"t_Kind"_s)->setVisible(false);
    // The view is still grouped by Kind; hiding the column takes away the column but no group row.
    QCOMPARE(model.columnCount(), 3);
    source->setRows({});
    QCOMPARE(model.rowCount(), 0);
}

void TestGridTableModel::editsGoToSource()
{
    auto source = test::table(uR"(ID:i|Name
1|pear
)"_s);
    auto view = test::viewFor(*source);
    view->column(u"t_ID"_s)->setEditable(false);
    GridTableModel model(view.get(), source.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
    // setData must refuse by itself, because callers can reach it without looking at the flags.
    QVERIFY(!model.setData(model.index(0, 0), 5));
    QVERIFY(model.setData(model.index(0, 1), u"plum"_s));
    QCOMPARE(source->value(0, 1).toString(), u"plum"_s);
    view->setEditable(false);
    // Name is editable as a column, yet the read-only view overrides it.
    QVERIFY(!model.setData(model.index(0, 1), u"fig"_s));
}

QTEST_GUILESS_MAIN(TestGridTableModel)
#include "tst_gridtablemodel.moc"
