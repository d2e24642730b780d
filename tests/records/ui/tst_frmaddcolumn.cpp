// The column editor on its own: the value-list page of a list column (rows of that column only,
// sorted by value descending, a new row getting the column's name, deleting without a question,
// a picture from a file), no value-list page in add mode, the type list of the plug-in host, the
// protected box and the working directory.

#include "columnscatalog.h"

#include "platform/ui/filedialogs.h"
#include "records/ui/tfrmaddcolumn.h"
#include "schema/combolists.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;
using namespace vellumix;
using vellumix::testing::ColumnsCatalog;

namespace {

// Drives the column editor as a user would, against the ColumnsCatalog database, and checks both
// the widgets and the stored rows. Some tests call the editor's methods directly; those about
// closing run it through exec(), which blocks. For these, whenShown() must be called before
// exec(): it waits for the first shown signal and queues the step with a zero timer, so the step
// runs inside the dialog's event loop. Such a step has to close the editor itself, by reject() or
// an accepted OK, or exec() does not return.
void whenShown(TfrmAddColumn &window, std::function<void()> step)
{
    QObject::connect(
        &window, &TfrmAddColumn::shown, &window, [step] { QTimer::singleShot(0, step); },
        Qt::SingleShotConnection);
}

// Describes a column that the catalog really has, with the values 'M' and 'S' in tblCombo. The
// type name "combo" is what brings up the value-list page.
ColumnEditorValues listColumn()
{
    ColumnEditorValues v;
    v.name = u"tblDetails9"_s;
    v.caption = u"Размер"_s;
    v.typeName = u"combo"_s;
    return v;
}

// Reads column 1, the value; column 0 holds the picture. The order is that of the view's model, so
// sorting is checked too.
QStringList gridValues(const QTableView *grid)
{
    QStringList out;
    const QAbstractItemModel *m = grid->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out.append(m->index(r, 1).data().toString());
    return out;
}

// "ColumnName|Value" of every tblCombo row, in table order.
QStringList comboTable(SQLite::Database &db)
{
    QStringList out;
    // Row order is insertion order here, independent of how the grid sorts. Reading the table
    // directly shows what has been written, not what the grid displays.
    SQLite::Statement q(db, "SELECT ColumnName, Value FROM tblCombo ORDER BY rowid");
    while (q.executeStep())
        out.append(QString::fromStdString(q.getColumn(0).getString()) % u'|' %
                   QString::fromStdString(q.getColumn(1).getString()));
    return out;
}

} // namespace

class TestFrmAddColumn final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Redirects the standard paths to test locations, so settings of the user running the tests
    // are left alone.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void valueListOfAListColumn()
    {
        ColumnsCatalog c;
        TfrmAddColumn editor(c.messages());
        editor.setDatabase(&c.db());
        editor.startEdit(listColumn(), true);
        QCOMPARE(editor.shownPage(), columnchange::ParameterPage::Combo);
        const QAbstractItemModel *model = editor.comboGrid()->model();
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), u"Картинка"_s);
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), u"Значение"_s);
        // Only this column's rows, by value descending.
        QCOMPARE(gridValues(editor.comboGrid()), (QStringList{u"S"_s, u"M"_s}));

        // A new row belongs to the edited column without typing its name.
        QVERIFY(editor.appendComboRow());
        // The new row must become the current one, since this index is how the test, like a user,
        // gets at the cell to fill in.
        const QModelIndex fresh = editor.comboGrid()->currentIndex();
        QVERIFY(fresh.isValid());
        QVERIFY(editor.comboGrid()->model()->setData(fresh, u"XL"_s));
        // The row is in the database as soon as the cell is set, without OK being pressed, and it
        // carries the column's name.
        QCOMPARE(comboTable(c.db()),
                 (QStringList{u"tblDetails9|M"_s, u"tblDetails9|S"_s, u"other|X"_s, u"tblDetails9|XL"_s}));
        // "XL" was appended last but sorts first in descending order, so the grid has to re-sort
        // after the edit.
        QCOMPARE(gridValues(editor.comboGrid()), (QStringList{u"XL"_s, u"S"_s, u"M"_s}));

        // Deleting asks nothing.
        editor.comboGrid()->setCurrentIndex(model->index(1, 1)); // "S"
        // The model pointer was taken before the append and is still used here, so the editor must
        // keep the same model object while rows come and go. After the re-sort row 0 is "XL" and
        // row 1 is "S".
        QVERIFY(editor.deleteComboRow());
        // A question would have gone through the scripted messages and left an entry there.
        QVERIFY(c.messages().shown().isEmpty());
        QCOMPARE(comboTable(c.db()), (QStringList{u"tblDetails9|M"_s, u"other|X"_s, u"tblDetails9|XL"_s}));
        QCOMPARE(gridValues(editor.comboGrid()), (QStringList{u"XL"_s, u"M"_s}));
    }

    void enterInTheValueGridKeepsTheEditorOpen()
    {
        // Committing a cell must leave its editor to the view (no model reset under it).
        QTest::failOnWarning(QRegularExpression(u"does not belong to this view"_s));
        // The warning filter above has to be in place before the window exists, since it turns a
        // matching warning into a failure only from then on.
        ColumnsCatalog c;
        TfrmAddColumn editor(c.messages());
        editor.setDatabase(&c.db());
        editor.startEdit(listColumn(), true);
        bool open = false;
        int committed = 0;
        editor.setCommitHook(
            [&](const ColumnEditorValues &, const ColumnEditorState &) { return ++committed > 0; });
        whenShown(editor, [&] {
            editor.activateWindow();
            // Key events and focus depend on the window being active, which the window system may
            // grant only after a delay.
            QVERIFY(QTest::qWaitForWindowActive(&editor));
            QVERIFY(editor.appendComboRow());
            // Appending a row opens a cell editor at once; it is a line edit somewhere below the
            // grid.
            QWidget *cell = editor.comboGrid()->findChild<QLineEdit *>();
            QVERIFY(cell);
            cell->setFocus();
            QTest::keyClicks(cell, u"XL"_s);
            QTest::keyClick(cell, Qt::Key_Return);
            QCoreApplication::processEvents(); // the queued commit of the cell
            // Enter on the grid itself, no cell being edited, does not close the editor either.
            editor.comboGrid()->setFocus();
            QTest::keyClick(editor.comboGrid(), Qt::Key_Return);
            // Recorded before reject(), because after exec() returns the window is closed in any
            // case.
            open = editor.isVisible();
            editor.reject();
        });
        QCOMPARE(editor.exec(), int(QDialog::Rejected));
        QVERIFY(open);
        QCOMPARE(committed, 0);
        QCOMPARE(comboTable(c.db()).last(), u"tblDetails9|XL"_s);
    }

    void pictureOfAValueFromAFile()
    {
        ColumnsCatalog c;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Larger than the 16 x 16 icon expected below, so the test also covers the scaling.
        QImage red(20, 20, QImage::Format_RGB32);
        red.fill(Qt::red);
        const QString file = dir.filePath(u"red.png"_s);
        QVERIFY(red.save(file));
        TfrmAddColumn editor(c.messages());
        editor.setDatabase(&c.db());
        editor.startEdit(listColumn(), true);
        const QAbstractItemModel *model = editor.comboGrid()->model();
        QVERIFY(model->index(0, 0).data(Qt::DecorationRole).isNull());
        // Row 0 is 'S', the highest value in descending order; the query further down looks for
        // the picture under that value.
        editor.comboGrid()->setCurrentIndex(model->index(0, 1));
        // Supplies the answer of the next file dialog in advance, so no real dialog blocks the
        // test. An empty name, used at the end, plays the cancelled dialog.
        dialogs::setNextFileName(file);
        QVERIFY(editor.loadComboImage());
        const QVariant icon = model->index(0, 0).data(Qt::DecorationRole);
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.value<QPixmap>().size(), QSize(16, 16));
        // The icon alone would not prove that the picture was saved, so the stored blob is
        // measured as well.
        SQLite::Statement q(c.db(), "SELECT length(Image) FROM tblCombo WHERE Value = 'S'");
        QVERIFY(q.executeStep());
        QVERIFY(q.getColumn(0).getInt() > 0);
        // Cancelling the file dialog changes nothing.
        dialogs::setNextFileName(QString());
        QVERIFY(!editor.loadComboImage());
    }

    void noValueListInAddMode()
    {
        ColumnsCatalog c;
        TfrmAddColumn editor(c.messages());
        editor.setDatabase(&c.db());
        QVERIFY(editor.startAdd(6, false));
        QCOMPARE(editor.typeLabel()->text(), u"Список"_s);
        // The chosen type is a list, yet the page stays hidden in add mode.
        QCOMPARE(editor.shownPage(), columnchange::ParameterPage::None);
        // The append is refused even when called directly, not just hidden from the user, and the
        // three rows of the catalog stay as they were.
        QVERIFY(!editor.appendComboRow());
        QCOMPARE(comboTable(c.db()).size(), 3);
    }

    void typeListOfThePluginHost()
    {
        ColumnsCatalog c;
        TfrmAddColumn editor(c.messages());
        editor.startAddSelectable(ColumnType::Image, false);
        // isVisible() is true only for a widget whose window is shown, so the checks need show()
        // first.
        editor.show();
        QVERIFY(editor.typeList()->isVisible());
        QCOMPARE(editor.typeList()->count(), 7);
        QCOMPARE(editor.typeList()->item(0)->text(), u"Строка"_s);
        QCOMPARE(editor.typeList()->currentRow(), 1); // "Картинка"
        QCOMPARE(editor.shownPage(), columnchange::ParameterPage::Image);
        // One selection has to move the type name, the label and the parameter page together; a
        // picture column has a page, a check-mark column has none.
        editor.typeList()->setCurrentRow(5); // "Галочка"
        QCOMPARE(editor.values().typeName, u"bool"_s);
        QCOMPARE(editor.typeLabel()->text(), u"Галочка"_s);
        QCOMPARE(editor.shownPage(), columnchange::ParameterPage::None);
        editor.reject();
        // This session ran with show() and not exec(), and is ended explicitly. Afterwards the
        // selectable flag must be gone, or the list would appear again in the plain add mode
        // below.
        editor.finish();
        QVERIFY(!editor.state().typeSelectable);
        QVERIFY(editor.startAdd(0, false));
        editor.show();
        QVERIFY(!editor.typeList()->isVisible());
    }

    void protectedBoxFollowsTheUnlock()
    {
        ColumnsCatalog c;
        TfrmAddColumn editor(c.messages());
        ColumnEditorValues protectedOne = listColumn();
        protectedOne.protectedField = true;
        editor.startEdit(protectedOne, true);
        editor.show();
        QVERIFY(!editor.protectedBox()->isVisible());
        // The box is hidden but still checked: a locked editor keeps the protection of the column
        // without showing it.
        QVERIFY(editor.protectedBox()->isChecked());
        // Takes effect on the open window, without a new startEdit().
        editor.setProtectedUnlocked(true);
        QVERIFY(editor.protectedBox()->isVisible());
        editor.reject();
        // Add mode starts unprotected.
        QVERIFY(editor.startAdd(0, false));
        QVERIFY(!editor.protectedBox()->isChecked());
        QVERIFY(!editor.values().protectedField);
        QCOMPARE(editor.protectedBox()->text(), u"Защищенное паролем"_s);
        QCOMPARE(editor.visibilityBox()->text(), u"Видимость колонки"_s);
        QVERIFY(editor.visibilityBox()->isChecked());
    }

    void workingDirectoryRestoredOnOk()
    {
        ColumnsCatalog c;
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        // Taken before the editor starts, as the reference for both comparisons at the end.
        const QString before = QDir::currentPath();
        TfrmAddColumn editor(c.messages());
        bool committed = false;
        QString directoryAtCommit;
        editor.setCommitHook([&](const ColumnEditorValues &, const ColumnEditorState &) {
            committed = true;
            // Records the directory from inside the hook: it must be restored before the commit
            // runs, not just after the dialog has closed.
            directoryAtCommit = QDir::currentPath();
            return true;
        });
        QVERIFY(editor.startAdd(0, false));
        whenShown(editor, [&] {
            // Stands for a change of directory while the editor is open.
            QDir::setCurrent(elsewhere.path());
            editor.captionEdit()->setText(u"A"_s);
            editor.okButton()->click();
        });
        QCOMPARE(editor.exec(), int(QDialog::Accepted));
        QVERIFY(committed);
        QCOMPARE(directoryAtCommit, before);
        QCOMPARE(QDir::currentPath(), before);
    }

    void refusingHookKeepsTheEditorOpen()
    {
        ColumnsCatalog c;
        TfrmAddColumn editor(c.messages());
        int calls = 0;
        editor.setCommitHook([&](const ColumnEditorValues &, const ColumnEditorState &) -> bool {
            // The first call fails by exception and the second by returning false, so one dialog
            // run covers both kinds of refusal.
            if (++calls == 1)
                throw std::runtime_error("disk full");
            return false;
        });
        QVERIFY(editor.startAdd(1, false));
        bool openAfterThrow = false, openAfterRefusal = false;
        whenShown(editor, [&] {
            editor.captionEdit()->setText(u"A"_s);
            editor.okButton()->click();
            // click() runs the whole OK handling before it returns, so the visibility can be read
            // straight away.
            openAfterThrow = editor.isVisible();
            editor.okButton()->click();
            openAfterRefusal = editor.isVisible();
            editor.reject();
        });
        QCOMPARE(editor.exec(), int(QDialog::Rejected));
        QVERIFY(openAfterThrow);
        QVERIFY(openAfterRefusal);
        QCOMPARE(calls, 2);
        // Two refusals but one message: the exception's text is shown to the user, while a hook
        // that returns false is expected to have no message added by the editor.
        QCOMPARE(c.messages().shown().size(), 1);
        QCOMPARE(c.messages().shown().first().text, u"disk full"_s);
    }
};

QTEST_MAIN(TestFrmAddColumn)
#include "tst_frmaddcolumn.moc"
