// The value chooser "Выберите значение": the lookup values of a column (b, a, b -> a, b) in its
// list, choosing by Enter and double click, empty text when no line is selected, Esc, and the
// pointer led onto the list and put back afterwards.

#include "core/documentstore.h"
#include "core/memorydataset.h"
#include "schema/lookupvalues.h"
#include "schema/tableschema.h"
#include "schema/ui/tfrmcolumnlookup.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QCursor>
#include <QListWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;
using namespace vellumix;

namespace {

// Tests the modal value chooser, the lookup values fed to it and the writing of a choice into a
// dataset row. choose() returns only after the window has closed, so a test must hand its key
// presses and clicks to whenShown before calling it. whenShown waits for the shown signal and then
// defers the step by a zero timer, so the step runs from the event loop once the signal's handlers
// are done. The connection is single-shot, so a step runs for one showing only.
void whenShown(TfrmColumnLookup &window, std::function<void()> step)
{
    QObject::connect(
        &window, &TfrmColumnLookup::shown, &window, [step] { QTimer::singleShot(0, step); },
        Qt::SingleShotConnection);
}

} // namespace

class TestFrmColumnLookup final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void offersTheColumnsValuesSortedOnce()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The database is declared after the temporary directory and so is closed before the
        // directory is removed.
        SQLite::Database db(dir.filePath(u"c.edb"_s).toStdString(),
                            SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE tblCurrent (ID INTEGER PRIMARY KEY, tblCurrent5 VARCHAR(512))");
        // "b" is stored twice, so the expected list a, b shows both the sorting and the dropping
        // of duplicates.
        db.exec("INSERT INTO tblCurrent (ID, tblCurrent5) VALUES (1, 'b'), (2, 'a'), (3, 'b')");
        // The document table has to exist before the store writes the schema document below.
        DocumentStore::ensureTable(db);
        DocumentStore store(&db);
        store.write(TableSchema::documentName(), u"<Table><Fields/></Table>"_s);
        lookup::Request request;
        request.table = u"tblCurrent"_s;
        request.field = u"tblCurrent5"_s;

        TfrmColumnLookup chooser;
        QCOMPARE(chooser.windowTitle(), u"Выберите значение"_s);
        QStringList offered;
        whenShown(chooser, [&] {
            offered = chooser.values();
            QTest::keyClick(chooser.list(), Qt::Key_Down); // selects the first line
            QTest::keyClick(chooser.list(), Qt::Key_Return);
        });
        // Blocks until the step above has pressed Return. The step captures locals by reference,
        // which stay alive during this call.
        const std::optional<QString> chosen = chooser.choose(lookup::columnValues(db, store, request));
        QCOMPARE(offered, (QStringList{u"a"_s, u"b"_s}));
        QVERIFY(chosen.has_value());
        QCOMPARE(*chosen, u"a"_s);
    }

    void choiceGoesIntoTheFocusedRow()
    {
        MemoryDataset table;
        table.setFieldDefs({{u"ID"_s, FieldKind::Integer}, {u"tblCurrent5"_s, FieldKind::Text, 512}});
        QVERIFY(!applyLookupChoice(table, u"tblCurrent5"_s, u"a"_s)); // no row
        QVERIFY(table.append());
        QVERIFY(table.post());
        QVERIFY(table.append());
        // The second row is left unposted with text of its own, so the next call must replace
        // "typed" without leaving insert.
        table.setValue(u"tblCurrent5"_s, u"typed"_s);
        // A row being inserted stays in insert and takes the value.
        QVERIFY(applyLookupChoice(table, u"tblCurrent5"_s, u"b"_s));
        QCOMPARE(table.state(), Dataset::State::Insert);
        QVERIFY(table.post());
        // Record numbers start at 0, so 1 is the row appended second.
        QCOMPARE(table.valueAt(1, u"tblCurrent5"_s).toString(), u"b"_s);
        // A row in browse goes into edit; the empty choice writes empty text.
        QVERIFY(table.setRecNo(0));
        QVERIFY(applyLookupChoice(table, u"tblCurrent5"_s, QString()));
        QCOMPARE(table.state(), Dataset::State::Edit);
        QVERIFY(table.value(u"tblCurrent5"_s).toString().isEmpty());
        // An unknown field is refused even though the row is already in edit.
        QVERIFY(!applyLookupChoice(table, u"NoSuchField"_s, u"a"_s));
    }

    void doubleClickChooses()
    {
        TfrmColumnLookup chooser;
        whenShown(chooser, [&] {
            QListWidget *list = chooser.list();
            // visualItemRect gives viewport coordinates, which is why the clicks go to the
            // viewport and not to the list.
            const QPoint at = list->visualItemRect(list->item(1)).center();
            // The view takes a double click only on the item pressed last, so a single click on
            // the same point comes first.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        });
        QCOMPARE(chooser.choose({u"красный"_s, u"синий"_s}), std::optional<QString>(u"синий"_s));
    }

    void enterWithoutSelectionChoosesEmptyText()
    {
        TfrmColumnLookup chooser;
        whenShown(chooser, [&] { QTest::keyClick(chooser.list(), Qt::Key_Enter); });
        const std::optional<QString> chosen = chooser.choose({u"a"_s, u"b"_s});
        // Enter with nothing selected is still a choice: the result holds an empty string, while
        // cancelling gives nullopt.
        QVERIFY(chosen.has_value());
        QVERIFY(chosen->isEmpty());
    }

    void escapeCancels()
    {
        TfrmColumnLookup chooser;
        whenShown(chooser, [&] {
            // With a line selected, nullopt can only come from Esc and not from the lack of a
            // selection.
            chooser.list()->setCurrentRow(0);
            QTest::keyClick(chooser.list(), Qt::Key_Escape);
        });
        QCOMPARE(chooser.choose({u"a"_s}), std::nullopt);
    }

    void pointerLedOntoTheListAndBack()
    {
        const QPoint start(5, 7);
        QCursor::setPos(start);
        // Some platforms ignore setPos, and then the positions below would mean nothing.
        if (QCursor::pos() != start)
            QSKIP("this platform does not move the pointer");
        TfrmColumnLookup chooser;
        // Keeps the window well away from the start point (5, 7), so a pointer that was not moved
        // is noticed.
        chooser.move(200, 150);
        QPoint whileShown, expected;
        whenShown(chooser, [&] {
            // The points are only recorded here and compared after choose() returns. A failing
            // QCOMPARE would leave just this lambda, with the window still open.
            whileShown = QCursor::pos();
            expected = chooser.frameGeometry().topLeft() +
                       QPoint(TfrmColumnLookup::ShownOffset, TfrmColumnLookup::ShownOffset);
            chooser.reject();
        });
        QCOMPARE(chooser.choose({u"a"_s}), std::nullopt);
        QCOMPARE(whileShown, expected);
        // The pointer must be back by the time choose() returns, after a cancel too.
        QCOMPARE(QCursor::pos(), start);
    }
};

QTEST_MAIN(TestFrmColumnLookup)
#include "tst_frmcolumnlookup.moc"
