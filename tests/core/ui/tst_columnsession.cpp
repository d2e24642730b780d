// Column editing and lookup in the main window over a real catalog: a quick-add button adding a
// column to the table, the schema and the running grid with the word index rebuilt, the column
// commands offered only while a catalog is open for changes, the columns dialog deleting a column
// and editing a list column's values, the palette and the show/hide form, "Подстановка"
// switching completion off and on, and the value chooser writing its choice into the cell.

#include "catalogfiles.h"
#include "catalogs/catalogdatabase.h"
#include "catalogs/catalogparameters.h"
#include "catalogs/templatebuilder.h"
#include "core/datasetsql.h"
#include "core/detailgridprovider.h"
#include "core/documentstore.h"
#include "core/ui/catalogsession.h"
#include "core/ui/columnsession.h"
#include "core/ui/tfrmmain.h"
#include "grid/ui/gridcolumnchooser.h"
#include "grid/ui/gridcontrol.h"
#include "mainwindowfixture.h"
#include "records/ui/tfrmaddcolumn.h"
#include "records/ui/tfrmcolumns.h"
#include "schema/columnbuilder.h"
#include "schema/combolists.h"
#include "schema/tableschema.h"
#include "schema/ui/tfrmaddcolumntools.h"
#include "schema/ui/tfrmcolumnlookup.h"
#include "search/searchfilter.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace Qt::StringLiterals;
using namespace vellumix;

namespace {

// Opens a connection of its own to the catalog file, read-only, so the answer is what has reached
// the disk and not what the running window holds in memory.
QStringList fileFields(const QString &catalog, const QString &table)
{
    SQLite::Database db(test::catalogDbFile(catalog).toStdString(), SQLite::OPEN_READONLY);
    QStringList out;
    for (const FieldDef &f : datasetsql::tableFields(db, table))
        out.append(f.name);
    return out;
}

// Runs the step once the modal window is up and its event loop runs.
template <typename Window> void whenShown(Window *window, std::function<void()> step)
{
    // The step is set up before the call that opens the modal window, since that call returns only
    // once the window is closed. The zero timer puts the step off until control is back in an
    // event loop, so a button is not clicked from inside the showing itself. The single-shot
    // connection drops after the first showing, and a later one does not run the step again.
    QObject::connect(
        window, &Window::shown, window, [step] { QTimer::singleShot(0, step); }, Qt::SingleShotConnection);
}

// Runs the step on the modal window of that type once its event loop runs.
template <typename Window> void onModal(std::function<void(Window *)> step)
{
    // Serves windows that are created inside the command under test and so cannot be hooked
    // beforehand. It has to be called just before the command is triggered: the timer then fires
    // in the modal window's own loop, while the trigger is still waiting.
    QTimer::singleShot(0, [step] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *w = qobject_cast<Window *>(modal);
        if (!w) {
            // Whatever else is up is closed, so the test fails instead of waiting.
            if (modal)
                modal->close();
            // Records the failure and leaves only this lambda; the test function then goes on from
            // the call that was blocked.
            QFAIL("the expected window is not shown");
        }
        step(w);
    });
}

} // namespace

// The tests share no state: the folder, the catalog and the window are made anew in init(). Each
// test calls start() itself, so it can first change the catalog on disk.
class TestColumnSession final : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::ProgramFolderFixture> m_folder;
    // Declared after the folder, so that it is also destroyed before it; the window is built on
    // the folder's dm().
    std::unique_ptr<TfrmMain> m_main;
    QString m_fabrics;

    CatalogSession &session() { return *m_main->catalogSession(); }
    ColumnSession &columns() { return *m_main->columnSession(); }
    GridControl &grid() { return *session().grid(); }
    QAction *act(const QString &name) { return m_main->action(name); }
    // Looks the column up on each call, so a check made after the catalog was opened again sees
    // the present grid and not a pointer taken from the earlier one.
    GridColumn *gridColumn(const QString &field) { return grid().masterView()->columnByField(field); }
    // Finds a quick-add entry by object name, the menu's name followed by the tag: tag 1 gives
    // "dxBarAddColumn1". The result is null if no entry carries that name.
    QAction *quickAdd(int tag)
    {
        const QList<QAction *> items = m_main->menu(u"dxBarAddColumn"_s)->actions();
        for (QAction *a : items) {
            if (a->objectName() == u"dxBarAddColumn"_s + QString::number(tag))
                return a;
        }
        return nullptr;
    }
    // Opens the catalog by the program's own action. Parameters that the opening has to see, such
    // as "Disabled", must be in the file before this call.
    void start()
    {
        act(u"actionServicesInit"_s)->trigger();
        QVERIFY(session().opening().isOpen());
    }
    QString parameter(const QString &name) { return CatalogParameters(&m_main->dm().tblXml()).read(name); }
    // Loads the schema again on each call, so lists taken before and after a command can be
    // compared.
    QStringList masterEntries()
    {
        return TableSchema::load(m_main->dm().tblXml()).findFields(FieldLevel::Master).names();
    }
    // Focuses a cell of the master view or of the detail view under a master row.
    GridCellRef focusCell(bool detail, int masterRow, const QString &field)
    {
        // The view reference is left at its default for a master cell and replaced only for a
        // detail cell.
        GridCellRef cell;
        if (detail) {
            // The master row is expanded before its detail view is referred to. The detail cell is
            // in that view's first row, whichever master row is given.
            grid().setExpanded(masterRow, true);
            cell.view = grid().detailRefOf(masterRow);
            cell.row = 0;
            cell.column = grid().detailView()->columnByField(field);
        } else {
            cell.row = masterRow;
            cell.column = gridColumn(field);
        }
        // The view is focused before the row and column, because setFocusedColumn() is told no
        // view.
        grid().setFocusedView(cell.view);
        grid().setFocusedRow(cell.view, cell.row);
        grid().setFocusedColumn(cell.column);
        return cell;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and each of its data rows, so an edit made by
    // one case is not seen by the next.
    void init()
    {
        m_folder = std::make_unique<test::ProgramFolderFixture>();
        QVERIFY(m_folder->isValid());
        m_fabrics = m_folder->filePath(u"WorkSpace/a_fabrics/"_s);
        // Builds a complete catalog from the template in the source tree; the statements below
        // rely on its tables being there.
        QVERIFY(templatebuilder::build(QStringLiteral(VELLUMIX_SOURCE_DIR) + u"/templates/Databases/Ткани"_s,
                                       m_fabrics)
                    .ok);
        SQLite::Database db(test::catalogDbFile(m_fabrics).toStdString(), SQLite::OPEN_READWRITE);
        // The template's own rows go first, so that row counts and completion lists depend only on
        // the rows inserted here. No transaction is opened, so each statement is in the file as
        // soon as it has run.
        db.exec("DELETE FROM tblDetails");
        db.exec("DELETE FROM tblCurrent");
        // Names b, a, b and a second record's rolls b, a, b.
        db.exec("INSERT INTO tblCurrent (ID, tblCurrent1, tblCurrent2) VALUES (1, 'A-1', 'Шёлк'), "
                "(2, 'A-2', 'Лён'), (3, 'A-3', 'Шёлк')");
        // CurrentID 2 puts all three rolls under the second master record, which is master row 1
        // in the grid.
        db.exec("INSERT INTO tblDetails (CurrentID, tblDetails1) VALUES (2, 'R-2'), (2, 'R-1'), (2, 'R-2')");
        // Made last, when the catalog on disk is ready; the catalog itself is opened only by
        // start().
        m_main = std::make_unique<TfrmMain>(m_folder->dm());
    }

    void cleanup()
    {
        // The window goes before the folder whose dm() it was given.
        m_main.reset();
        m_folder.reset();
    }

    void offeredWhileOpenForChanges_data()
    {
        QTest::addColumn<QString>("disabled");
        QTest::addColumn<bool>("changes");
        // An empty string here means that the parameter is not written at all.
        QTest::newRow("open for changes") << QString() << true;
        QTest::newRow("closed for changes") << u"True"_s << false;
    }

    void offeredWhileOpenForChanges()
    {
        QFETCH(QString, disabled);
        QFETCH(bool, changes);
        // Checked before anything is open, so that the enabled state seen later is known to come
        // from opening the catalog.
        QVERIFY(!quickAdd(0)->isEnabled());
        QVERIFY(!act(u"actionMenuColumnChange"_s)->isEnabled());
        if (!disabled.isEmpty())
            test::setCatalogParameter(m_fabrics, u"Disabled"_s, disabled);
        start();
        for (int tag = 0; tag <= 6; ++tag)
            QCOMPARE(quickAdd(tag)->isEnabled(), changes);
        QCOMPARE(m_main->findChild<QToolButton *>(u"dxBarAddColumnButton"_s)->isEnabled(), changes);
        QCOMPARE(act(u"actionAddColumn"_s)->isEnabled(), changes);
        QCOMPARE(act(u"actionMenuColumnChange"_s)->isEnabled(), changes);
        // These two are expected in both data rows: showing or hiding columns and switching
        // completion do not need a catalog open for changes.
        QVERIFY(act(u"actionMenuColumnForm"_s)->isEnabled());
        QVERIFY(act(u"actionServiceLookupEnabled"_s)->isEnabled());
        // Disconnected, nothing is offered.
        act(u"actionDBDisconnect"_s)->trigger();
        QVERIFY(!quickAdd(1)->isEnabled());
        QVERIFY(!act(u"actionServiceLookupEnabled"_s)->isEnabled());
    }

    void quickAddBuildsTheColumnIntoTheGrid()
    {
        start();
        // The spies are made after start(), so whatever the opening itself triggers is not
        // counted.
        QSignalSpy disconnects(act(u"actionDisconnectFilter"_s), &QAction::triggered);
        QSignalSpy connects(act(u"actionConnectFilter"_s), &QAction::triggered);
        QSignalSpy rebuilds(act(u"actionSearchMakeWords"_s), &QAction::triggered);
        const QStringList before = session().opening().master().fieldNames();
        const int columnsBefore = int(grid().masterView()->columns().size());
        // The focus is put in the master view, and the new column is then expected in tblCurrent.
        focusCell(false, 0, u"tblCurrent2"_s);
        TfrmAddColumn *editor = columns().columnEditor();
        whenShown(editor, [editor] {
            editor->captionEdit()->setText(u"Вес"_s);
            editor->okButton()->click();
        });
        // Returns only after the editor has closed, so the checks below see the finished work.
        quickAdd(1)->trigger();
        QVERIFY(m_folder->messages().shown().isEmpty());

        // The new entry is the last master entry, named after the table.
        const QString name = masterEntries().last();
        QVERIFY(name.startsWith(u"tblCurrent"_s));
        QVERIFY(!before.contains(name));
        // The open dataset and the file are checked separately: a column added only in memory
        // would pass the first check and fail the second.
        QVERIFY(session().opening().master().fieldNames().contains(name));
        QVERIFY(fileFields(m_fabrics, u"tblCurrent"_s).contains(name));
        // In the running grid, visible, with its card row; the records are all still there.
        QCOMPARE(int(grid().masterView()->columns().size()), columnsBefore + 1);
        GridColumn *column = gridColumn(name);
        QVERIFY(column);
        QVERIFY(column->isVisible());
        QCOMPARE(column->caption(), u"Вес"_s);
        QVERIFY(session().masterCard().columnByField(name));
        QCOMPARE(grid().dataSource()->rowCount(), 3);
        QCOMPARE(test::fileValues(m_fabrics, u"SELECT tblCurrent2 FROM tblCurrent ORDER BY ID"_s),
                 (QStringList{u"Шёлк"_s, u"Лён"_s, u"Шёлк"_s}));
        // The word index was let go, attached again and rebuilt.
        QCOMPARE(disconnects.count(), 1);
        QCOMPARE(connects.count(), 1);
        QCOMPARE(rebuilds.count(), 1);
        QVERIFY(session().searchFilter().isConnected());
        // A value typed into the new column goes into the table.
        QVERIFY(grid().setCellValue({grid().masterRef(), 1, column}, 2.5));
        QCOMPARE(session().opening().master().valueAt(1, name).toDouble(), 2.5);
    }

    void cancelledQuickAddChangesNothing()
    {
        start();
        // Both the schema entries and the file's columns are noted, since a cancelled editor must
        // leave neither changed.
        const QStringList entries = masterEntries();
        const QStringList fields = fileFields(m_fabrics, u"tblCurrent"_s);
        TfrmAddColumn *editor = columns().columnEditor();
        whenShown(editor, [editor] { editor->cancelButton()->click(); });
        quickAdd(0)->trigger();
        QCOMPARE(masterEntries(), entries);
        QCOMPARE(fileFields(m_fabrics, u"tblCurrent"_s), fields);
    }

    void deletingAColumnRebuildsTheGrid()
    {
        start();
        QVERIFY(gridColumn(u"tblCurrent4"_s));
        // Both spies start after the first opening, so the single catalogOpened counted below
        // belongs to the deletion.
        QSignalSpy rebuilds(act(u"actionSearchMakeWords"_s), &QAction::triggered);
        QSignalSpy opened(&session(), &CatalogSession::catalogOpened);
        QStringList listed;
        onModal<TfrmColumns>([&listed](TfrmColumns *dialog) {
            // The list is copied before the deletion changes it. It holds captions, and a
            // caption's position in it is also its row in the list widget; "Состав" is the caption
            // of tblCurrent4.
            listed = dialog->listed();
            dialog->list()->setCurrentRow(int(listed.indexOf(u"Состав"_s)));
            dialog->deleteButton()->click();
            // Closing the dialog ends its modal loop, which lets the trigger below return.
            dialog->closeButton()->click();
        });
        act(u"actionMenuColumnChange"_s)->trigger();
        QVERIFY(!listed.isEmpty());
        QVERIFY(!listed.contains(u"Код"_s)); // "ID" is never listed
        QVERIFY(m_folder->messages().shown().isEmpty());
        QVERIFY(!fileFields(m_fabrics, u"tblCurrent"_s).contains(u"tblCurrent4"_s));
        QVERIFY(!masterEntries().contains(u"tblCurrent4"_s));
        // Opened again: the grid has lost the column and kept the others and the records.
        QCOMPARE(opened.count(), 1);
        // Takes the first argument of the first emission, expected to be true.
        QCOMPARE(opened.first().first().toBool(), true);
        QVERIFY(!gridColumn(u"tblCurrent4"_s));
        QVERIFY(gridColumn(u"tblCurrent2"_s));
        QCOMPARE(grid().dataSource()->rowCount(), 3);
        // Only a lower bound is asked for here, while the quick-add test demands exactly one
        // rebuild.
        QVERIFY(rebuilds.count() >= 1);
        QVERIFY(act(u"actionMenuColumnChange"_s)->isEnabled());
    }

    void editingAListColumnShowsItsValueList()
    {
        start();
        const QStringList expected =
            test::fileValues(m_fabrics, u"SELECT Value FROM tblCombo WHERE ColumnName = 'tblCurrent3'"_s);
        TfrmAddColumn *editor = columns().columnEditor();
        QStringList values;
        bool comboPage = false;
        QString newRowColumn;
        bool appended = false;
        // Two modal windows are nested here. The dialog's step clicks Edit and waits there while
        // the editor is up; this step runs in the editor's loop and clicks OK, and only then does
        // the dialog's step go on to its close button.
        whenShown(editor, [&] {
            comboPage = editor->shownPage() == columnchange::ParameterPage::Combo;
            values = editor->comboQuery()->values();
            appended = editor->appendComboRow();
            // The new row must already belong to the edited column although the test never sets
            // ColumnName, so it is read before OK closes the editor.
            newRowColumn = editor->comboQuery()->dataset().value(u"ColumnName"_s).toString();
            editor->okButton()->click();
        });
        onModal<TfrmColumns>([](TfrmColumns *dialog) {
            dialog->list()->setCurrentRow(int(dialog->listed().indexOf(u"Цвет"_s))); // a list column
            dialog->editButton()->click();
            dialog->closeButton()->click();
        });
        act(u"actionMenuColumnChange"_s)->trigger();
        QVERIFY(comboPage);
        QVERIFY(appended);
        // Two empty sets would be equal, so the comparison below proves something only if the file
        // has values.
        QVERIFY(!expected.isEmpty());
        // Compared as sets, so neither the order nor repeated values matter.
        QCOMPARE(QSet<QString>(values.begin(), values.end()),
                 QSet<QString>(expected.begin(), expected.end()));
        QCOMPARE(newRowColumn, u"tblCurrent3"_s);
    }

    void paletteAndShowHideForm()
    {
        start();
        // The palette is not modal: the trigger returns with it on screen, and no step has to be
        // queued.
        act(u"actionAddColumn"_s)->trigger();
        TfrmAddColumnTools *tools = columns().columnTools();
        QVERIFY(tools->isVisible());
        QVERIFY(tools->windowFlags() & Qt::WindowStaysOnTopHint);
        tools->closeButton()->click();
        QVERIFY(!tools->isVisible());

        focusCell(false, 0, u"tblCurrent2"_s);
        act(u"actionMenuColumnForm"_s)->trigger();
        auto *chooser = grid().findChild<GridColumnChooser *>();
        QVERIFY(chooser);
        QVERIFY(chooser->isVisible());
        // One entry is expected for each master column, as the focus was put in the master view.
        QCOMPARE(chooser->list()->count(), int(grid().masterView()->columns().size()));
    }

    void lookupSwitchesCompletionOffAndOn()
    {
        // Empty text leaves completion on, as an absent parameter does.
        test::setCatalogParameter(m_fabrics, u"ColumnLookup"_s, QString());
        start();
        QAction *lookup = act(u"actionServiceLookupEnabled"_s);
        QVERIFY(parameter(u"ColumnLookup"_s).isEmpty());
        QVERIFY(lookup->isChecked());
        // Moving the focus to a cell is what fills its column's completion list.
        focusCell(false, 1, u"tblCurrent2"_s);
        GridColumn *names = gridColumn(u"tblCurrent2"_s);
        QVERIFY(columnbuilder::hasLookupButton(*names));
        // The records hold "Шёлк", "Лён", "Шёлк"; the list has each name once and in order, so
        // three values become two.
        QCOMPARE(names->completionList(), (QStringList{u"Лён"_s, u"Шёлк"_s}));
        focusCell(false, 1, u"tblCurrent1"_s);
        GridColumn *articles = gridColumn(u"tblCurrent1"_s);
        QCOMPARE(articles->completionList(), (QStringList{u"A-1"_s, u"A-2"_s, u"A-3"_s}));

        lookup->trigger();
        QCOMPARE(parameter(u"ColumnLookup"_s), u"False"_s);
        QVERIFY(!lookup->isChecked());
        // Both columns were filled by focusing them in turn, so this shows that switching off
        // empties more than the focused one.
        QVERIFY(names->completionList().isEmpty());
        QVERIFY(articles->completionList().isEmpty());
        // Off: moving the focus fills nothing.
        focusCell(false, 0, u"tblCurrent2"_s);
        QVERIFY(names->completionList().isEmpty());

        lookup->trigger();
        QCOMPARE(parameter(u"ColumnLookup"_s), u"True"_s);
        QVERIFY(lookup->isChecked());
        // The focus is still on this column from the step before, and switching on fills its list
        // at once without a move.
        QCOMPARE(names->completionList(), (QStringList{u"Лён"_s, u"Шёлк"_s}));

        // Clearing empties the list but leaves the switch on, so the next move of the focus fills
        // it again.
        act(u"actionServiceLookupClear"_s)->trigger();
        QVERIFY(names->completionList().isEmpty());

        // The catalog opened again takes the switch from the parameter.
        focusCell(false, 1, u"tblCurrent2"_s);
        QVERIFY(!names->completionList().isEmpty());
        // Written past the action, so the action stays checked until the catalog is opened again
        // and the parameter is read.
        CatalogParameters(&m_main->dm().tblXml()).write(u"ColumnLookup"_s, u"False"_s);
        QVERIFY(lookup->isChecked());
        QVERIFY(session().reloadCatalog() == CatalogOpening::Outcome::Opened);
        QVERIFY(!lookup->isChecked());
        focusCell(false, 0, u"tblCurrent2"_s);
        // The column is looked up again, because the pointer in names was taken before the catalog
        // was reopened.
        QVERIFY(gridColumn(u"tblCurrent2"_s)->completionList().isEmpty());
    }

    void chooserWritesTheChosenValue_data()
    {
        QTest::addColumn<bool>("detail");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("pick");
        QTest::newRow("master") << false << u"tblCurrent2"_s << QStringList{u"Лён"_s, u"Шёлк"_s} << u"Лён"_s;
        QTest::newRow("detail") << true << u"tblDetails1"_s << QStringList{u"R-1"_s, u"R-2"_s} << u"R-1"_s;
    }

    void chooserWritesTheChosenValue()
    {
        QFETCH(bool, detail);
        QFETCH(QString, field);
        QFETCH(QStringList, offered);
        QFETCH(QString, pick);
        start();
        // The first master row is "Шёлк"; the second has the detail rows.
        const GridCellRef cell = focusCell(detail, detail ? 1 : 0, field);
        QVERIFY(cell.column);
        QVERIFY(columnbuilder::hasLookupButton(*cell.column));
        TfrmColumnLookup *chooser = columns().lookupChooser();
        QStringList values;
        whenShown(chooser, [&] {
            values = chooser->values();
            // The row is found by its value: "Лён" and "R-1" both stand first in their lists,
            // while the cells start as "Шёлк" and "R-2". The choice therefore always changes the
            // cell.
            chooser->list()->setCurrentRow(int(values.indexOf(pick)));
            QTest::keyClick(chooser->list(), Qt::Key_Return);
        });
        // The grid's signal is emitted directly in place of a click on the cell's button. The
        // emission returns after the chooser has closed, so values is filled by then.
        Q_EMIT grid().buttonClicked(cell);
        QCOMPARE(values, offered);
        QCOMPARE(
            grid().source(cell.view)->value(cell.row, grid().source(cell.view)->fieldIndex(field)).toString(),
            pick);
        if (detail) {
            // Detail rows reach the file at once.
            QCOMPARE(test::fileValues(m_fabrics, u"SELECT tblDetails1 FROM tblDetails ORDER BY ID"_s),
                     (QStringList{pick, u"R-1"_s, u"R-2"_s}));
        } else {
            // A master edit stays pending in the dataset, unlike a detail edit, and the file is
            // read only after saveDB().
            QVERIFY(session().opening().master().isEditing());
            QVERIFY(session().opening().saveDB());
            QCOMPARE(test::fileValues(m_fabrics, u"SELECT tblCurrent2 FROM tblCurrent WHERE ID = 1"_s),
                     QStringList{pick});
        }
    }

    void cancelledChooserLeavesTheCell()
    {
        start();
        const GridCellRef cell = focusCell(false, 0, u"tblCurrent2"_s);
        TfrmColumnLookup *chooser = columns().lookupChooser();
        whenShown(chooser, [chooser] { QTest::keyClick(chooser->list(), Qt::Key_Escape); });
        Q_EMIT grid().buttonClicked(cell);
        QCOMPARE(session().opening().master().valueAt(0, u"tblCurrent2"_s).toString(), u"Шёлк"_s);
        // Cancelling must not even begin an edit, which an unchanged value alone would not show.
        QVERIFY(!session().opening().master().isEditing());
    }
};

QTEST_MAIN(TestColumnSession)
#include "tst_columnsession.moc"
