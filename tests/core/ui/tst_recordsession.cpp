// The record commands in the main window over a catalog made from the fabrics template: adding,
// duplicating and deleting through the actions in the master and a detail view, the question
// "Удалить запись?", the Delete key, the group fill and detail moves as drop events, JPEG and text
// drops onto cells, the picture dialog, the cell popup's enabling, the viewer hand-over, and the
// change password on cell edits of both views.

#include "catalogfiles.h"
#include "catalogs/catalogdatabase.h"
#include "catalogs/templatebuilder.h"
#include "catalogs/ui/tfrmlogin.h"
#include "core/documentstore.h"
#include "core/ui/catalogsession.h"
#include "core/ui/recordsession.h"
#include "core/ui/tfrmmain.h"
#include "grid/ui/gridcontrol.h"
#include "mainwindowfixture.h"
#include "platform/ui/filedialogs.h"
#include "records/recordstamping.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;
using namespace vellumix;

namespace {

// Runs the record commands through the real main window and checks their effect in the grid, in
// the table and in the catalog's files. init builds a small catalog from the template and a window
// on it; a test may first set catalog parameters, then calls start(), which opens the catalog and
// shows the window. Commands are reached by triggering actions, and drags, clicks and popups by
// events sent to the grid's viewport at cell positions. Message boxes, file dialogs and password
// prompts get prepared answers, which have to be in place before the step that asks.
const QString kImage = u"tblCurrent8_TImage"_s;

// Sends the event straight to the widget and returns once it is handled. button is the one that
// changed, buttons those still held afterwards: a right press passes RightButton for both, its
// release passes NoButton as the second.
void sendMouse(QWidget *w, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Drag-enter, move and drop at a point of a widget; whether the drop was accepted.
bool dropAt(QWidget *w, const QPoint &pos, QMimeData *mime, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // Both actions are offered, so the choice between moving and copying is left to the receiver
    // and the modifiers.
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(pos, actions, mime, Qt::LeftButton, mods);
    // The enter has to go first, because QApplication passes moves and drops on to the widget that
    // accepted the enter.
    QApplication::sendEvent(w, &enter);
    QDragMoveEvent move(pos, actions, mime, Qt::LeftButton, mods);
    QApplication::sendEvent(w, &move);
    // A refused move ends the drag here, as in a real drag, where no drop would follow.
    if (!move.isAccepted())
        return false;
    QDropEvent drop(QPointF(pos), actions, mime, Qt::LeftButton, mods);
    QApplication::sendEvent(w, &drop);
    return drop.isAccepted();
}

} // namespace

// The accessors look their object up through m_main on each call instead of keeping pointers,
// since the window is made anew for each test. The helpers below them turn record IDs into rows,
// rows into points of the viewport, and questions about detail rows into SQL on the catalog.
class TestRecordSession final : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::ProgramFolderFixture> m_folder;
    std::unique_ptr<TfrmMain> m_main;
    QString m_fabrics;
    // Kept so that answerPrompts can replace the previous answerer; two at once would both react
    // to one prompt.
    QMetaObject::Connection m_answer;

    CatalogSession &session() { return *m_main->catalogSession(); }
    RecordSession &records() { return *m_main->recordSession(); }
    GridControl &grid() { return *session().grid(); }
    QWidget *viewport() { return grid().viewport(); }
    QAction *act(const QString &name) { return m_main->action(name); }
    ScriptedMessages &shown() { return m_folder->messages(); }
    Dataset &master() { return session().opening().master(); }
    GridViewRef masterRef() { return grid().masterRef(); }
    // Negative when the record is gone, which the delete tests rely on. Rows shift when records
    // are added, deleted or regrouped, so ask again after a change instead of keeping the number.
    int rowOf(qint64 id) { return grid().dataSource()->rowOfId(qlonglong(id)); }
    GridColumn *column(const QString &field) { return grid().masterView()->columnByField(field); }
    GridColumn *detailColumn(const QString &field) { return grid().detailView()->columnByField(field); }
    // Reads the open dataset, so a value that has not been posted yet shows here too.
    QString masterText(qint64 id, const QString &field)
    {
        return master().valueAt(rowOf(id), field).toString();
    }
    // Asks the catalog by its folder and not through the open dataset, so it shows what was really
    // stored.
    QString detailText(const QString &sql) { return test::fileText(m_fabrics, sql); }
    int detailCount(qint64 masterId)
    {
        return detailText(u"SELECT COUNT(*) FROM tblDetails WHERE CurrentID = "_s + QString::number(masterId))
            .toInt();
    }
    // For example "Img", 4 and ".bmp" give Data/Img/tblCurrent8_TImage_4.bmp under the catalog
    // folder.
    QString picturePath(const QString &folder, qint64 id, const QString &suffix)
    {
        return m_fabrics + u"Data/"_s + folder + u'/' + kImage + u'_' + QString::number(id) + suffix;
    }

    // The detail view of a master record, expanded.
    GridViewRef expand(qint64 masterId)
    {
        // One row number serves both calls: the detail view is found by the row of its master
        // record.
        const int row = rowOf(masterId);
        grid().setExpanded(row, true);
        return grid().detailRefOf(row);
    }
    // Sets the view first, then the row and the column in it. The selection is then cut down to
    // this one row, so a command that works on selected rows starts from a known state.
    void focus(const GridViewRef &view, int row, GridColumn *col = nullptr)
    {
        grid().setFocusedView(view);
        grid().setFocusedRow(view, row);
        if (col)
            grid().setFocusedColumn(col);
        grid().selectRows(view, {row});
    }
    // The point is in the viewport's coordinates, which is why the events that use it go to
    // viewport() and not to the grid itself.
    QPoint cellCenter(const GridViewRef &view, int row, GridColumn *col)
    {
        return grid().cellRect({view, row, col}).center();
    }
    void rightClick(const QPoint &pos)
    {
        sendMouse(viewport(), QEvent::MouseButtonPress, pos, Qt::RightButton, Qt::RightButton);
        sendMouse(viewport(), QEvent::MouseButtonRelease, pos, Qt::RightButton, Qt::NoButton);
    }
    // Makes a 400 by 200 picture in the program folder. The format is given outright, so names
    // such as PHOTO.JPG or photo.jpeg hold the same kind of data and differ in name alone. Returns
    // an empty string if saving fails.
    QString jpeg(const QString &name)
    {
        const QString path = m_folder->filePath(name);
        QImage image(400, 200, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        return image.save(path, "JPG") ? path : QString();
    }
    // Answers the coming password prompts in the given order, one text for each time the login
    // window is shown. Call it after the session exists and before the step that asks.
    void answerPrompts(const QStringList &answers)
    {
        disconnect(m_answer);
        TfrmLogin *login = session().login();
        // Shared with the slot, which still needs the list after this function has returned.
        auto queue = std::make_shared<QStringList>(answers);
        // Queued, so the typing and the click run from the event loop after the signal has been
        // delivered, not in the middle of showing the window.
        m_answer = connect(
            login, &TfrmLogin::shown, this,
            [login, queue] {
                // Once the list is used up an empty password is entered, so an unexpected prompt
                // is answered and does not leave the test waiting.
                login->passwordEdit()->setText(queue->isEmpty() ? QString() : queue->takeFirst());
                QTest::mouseClick(login->okButton(), Qt::LeftButton);
            },
            Qt::QueuedConnection);
    }
    // Kept apart from init so that a test can change catalog parameters in the file before the
    // catalog is opened.
    void start()
    {
        act(u"actionServicesInit"_s)->trigger();
        // A fixed size gives the grid the same layout in each run, since the tests aim at cells by
        // position.
        m_main->resize(1200, 800);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
        QVERIFY(session().opening().isOpen());
    }

private Q_SLOTS:
    void init()
    {
        m_folder = std::make_unique<test::ProgramFolderFixture>();
        QVERIFY(m_folder->isValid());
        m_fabrics = m_folder->filePath(u"WorkSpace/a_fabrics/"_s);
        const QString templ = QStringLiteral(VELLUMIX_SOURCE_DIR) + u"/templates/Databases/Ткани"_s;
        QVERIFY(templatebuilder::build(templ, m_fabrics).ok);
        {
            // The braces close this connection before the window is made, so the program does not
            // meet a second open connection to the file.
            SQLite::Database db(test::catalogDbFile(m_fabrics).toStdString(), SQLite::OPEN_READWRITE);
            // Records 1 to 3 share one value in tblCurrent4 and records 4 and 5 the other.
            // Grouping by that field gives groups of three and two, which the group tests count
            // on.
            db.exec("INSERT INTO tblCurrent (ID, tblCurrent1, tblCurrent2, tblCurrent4, tblCurrent7) VALUES "
                    "(1, 'L-1', 'Лён 1', 'хлопок', 10), (2, 'L-2', 'Лён 2', 'хлопок', 20),"
                    "(3, 'L-3', 'Лён 3', 'хлопок', 30), (4, 'L-4', 'Лён 4', 'лён', 40),"
                    "(5, 'L-5', 'Лён 5', 'лён', 50)");
            // Record 2 has two detail rows and record 3 has one; the others start with none. The
            // expected counts below follow from this.
            db.exec(
                "INSERT INTO tblDetails (ID, CurrentID, tblDetails1) VALUES (1, 2, 'R-1'), (2, 2, 'R-2'), "
                "(3, 3, 'R-3')");
        }
        m_main = std::make_unique<TfrmMain>(m_folder->dm());
    }

    void cleanup()
    {
        dialogs::clearNextFileNames();
        // The window was built on the fixture's dm(), so it goes before the folder does.
        m_main.reset();
        m_folder.reset();
    }

    void actionsFollowTheOpenCatalog()
    {
        const QStringList names{u"actionAddDetailRow"_s,      u"actionMenuItemAdd"_s,
                                u"actionDuplicateLine"_s,     u"actionDuplicateDetailLine"_s,
                                u"actionMenuItemDuplicate"_s, u"actionMenuItemDelete"_s,
                                u"actionMenuItemRefresh"_s,   u"actionUpdateRecord"_s};
        // Before a catalog is open no record command may be offered, even though the window and
        // its actions already exist.
        for (const QString &name : names)
            QVERIFY2(!act(name)->isEnabled(), qPrintable(name));
        start();
        QVERIFY(records().commands());
        QVERIFY(records().stamping());
        for (const QString &name : names)
            QVERIFY2(act(name)->isEnabled(), qPrintable(name));
        act(u"actionDBDisconnect"_s)->trigger();
        // Closing the catalog takes the command object away, so commands() has to be checked for
        // null when no catalog is open.
        QVERIFY(!records().commands());
        for (const QString &name : names)
            QVERIFY2(!act(name)->isEnabled(), qPrintable(name));
        // Nothing happens without a catalog.
        act(u"actionAddDetailRow"_s)->trigger();
        QVERIFY(shown().shown().isEmpty());
    }

    void closedCatalogOffersNoChanges()
    {
        // Written before start(), so the catalog is already closed to changes when it opens.
        test::setCatalogParameter(m_fabrics, u"Disabled"_s, u"True"_s);
        start();
        QVERIFY(frm().state().CatalogClosed);
        for (const QString &name : {u"actionAddDetailRow"_s, u"actionMenuItemAdd"_s, u"actionDuplicateLine"_s,
                                    u"actionMenuItemDuplicate"_s, u"actionMenuItemDelete"_s})
            QVERIFY2(!act(name)->isEnabled(), qPrintable(name));
        // Refreshing only reads, so it stays available.
        QVERIFY(act(u"actionMenuItemRefresh"_s)->isEnabled());
        // Neither a dropped picture nor dropped rows change anything.
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(jpeg(u"closed.jpg"_s))});
        // The result of the drop is left aside here; what counts is that no picture file appears.
        dropAt(viewport(), cellCenter(masterRef(), rowOf(2), column(kImage)), &files);
        QVERIFY(!QFile::exists(picturePath(u"Img"_s, 2, u".bmp"_s)));
        // Grouped, because dropping a row on another group would otherwise be the very gesture
        // that fills in the group's value, as groupFillByDrop shows.
        grid().masterView()->groupBy(column(u"tblCurrent4"_s));
        QMimeData *rows = grid().createRowsMimeData(masterRef(), {rowOf(1)});
        QVERIFY(!dropAt(viewport(), cellCenter(masterRef(), rowOf(5), column(u"tblCurrent2"_s)), rows));
        // No QDrag takes the data over in these tests, so whoever creates it deletes it.
        delete rows;
        QCOMPARE(masterText(1, u"tblCurrent4"_s), u"хлопок"_s);
        // The popup does not offer the picture dialog either.
        rightClick(cellCenter(masterRef(), rowOf(2), column(kImage)));
        // The menu may open a little after the click, so the test waits for it instead of looking
        // once.
        QTRY_VERIFY(records().cellMenu()->isVisible());
        records().cellMenu()->hide();
        // The state set for the popup stays on the action after the menu is hidden, so it can be
        // checked here.
        QVERIFY(!act(u"actionAddImage"_s)->isEnabled());
    }

    void addMasterRecord()
    {
        start();
        focus(masterRef(), rowOf(3));
        act(u"actionMenuItemAdd"_s)->trigger();
        // The unposted row already counts: 5 records and the new one make 6, and the number stays
        // 6 after posting.
        QCOMPARE(master().recordCount(), 6);
        // Open for editing at the focused row, money zeroed, focused in the grid, not posted.
        QCOMPARE(master().state(), Dataset::State::Insert);
        const int row = grid().focusedRow(masterRef());
        QCOMPARE(row, master().recNo());
        QCOMPARE(master().valueAt(row, u"tblCurrent7"_s).toDouble(), 0.0);
        // Unlike the money field, an ordinary field stays null and takes nothing over from the
        // focused record.
        QVERIFY(master().valueAt(row, u"tblCurrent2"_s).isNull());
        // Ctrl+S (actionUpdateRecord) posts it.
        act(u"actionUpdateRecord"_s)->trigger();
        QCOMPARE(master().state(), Dataset::State::Browse);
        QCOMPARE(master().recordCount(), 6);
    }

    void addDetailRowIntoTheFocusedGroup()
    {
        start();
        const GridViewRef detail = expand(2);
        GridColumn *roll = detailColumn(u"tblDetails1"_s);
        // With rows grouped by tblDetails1, R-1 and R-2 become separate groups under record 2. The
        // focused row has ID 2, so the new row must receive R-2.
        grid().detailView()->groupBy(roll);
        GridDataSource *rows = grid().source(detail);
        focus(detail, rows->rowOfId(qlonglong(2)));
        act(u"actionAddDetailRow"_s)->trigger();
        // Posted at once under record 2, in the focused row's group, and focused.
        QCOMPARE(detailCount(2), 3);
        // The rows made in init have IDs 1 to 3, so the highest ID now belongs to the new one.
        const QString newId = detailText(u"SELECT MAX(ID) FROM tblDetails"_s);
        QCOMPARE(detailText(u"SELECT tblDetails1 FROM tblDetails WHERE ID = "_s + newId), u"R-2"_s);
        // Compared by ID, since the new row's position depends on the grouping.
        QCOMPARE(rows->rowId(grid().focusedRow(detail)).toString(), newId);
        QCOMPARE(grid().focusedView(), detail);
    }

    void duplicate_data()
    {
        QTest::addColumn<bool>("detail");
        QTest::newRow("master record") << false;
        QTest::newRow("detail row") << true;
    }

    void duplicate()
    {
        QFETCH(bool, detail);
        start();
        if (!detail) {
            focus(masterRef(), rowOf(4));
            // The same action serves both cases; the focused view decides whether a master record
            // or a detail row is copied.
            act(u"actionMenuItemDuplicate"_s)->trigger();
            QCOMPARE(master().recordCount(), 6);
            // The dataset stands on the copy after the command, so its current row gives the new
            // ID.
            const qint64 copy = master().rowId(master().recNo());
            QVERIFY(copy != 4);
            QCOMPARE(masterText(copy, u"tblCurrent2"_s), u"Лён 4"_s);
            QCOMPARE(master().rowId(grid().focusedRow(masterRef())), copy);
            return;
        }
        const GridViewRef view = expand(2);
        focus(view, grid().source(view)->rowOfId(qlonglong(1)));
        act(u"actionMenuItemDuplicate"_s)->trigger();
        QCOMPARE(detailCount(2), 3);
        // The detail copy gets its ID from the command object, and the SQL below then finds
        // exactly that row.
        const QString copy = records().commands()->lastDuplicatedDetailId();
        QCOMPARE(detailText(u"SELECT tblDetails1 FROM tblDetails WHERE ID = "_s + copy), u"R-1"_s);
        QCOMPARE(grid().source(view)->rowId(grid().focusedRow(view)).toString(), copy);
    }

    void refreshRereadsTheDetailTable()
    {
        start();
        const GridViewRef view = expand(3);
        // Focus inside the detail view is what aims the refresh at the detail table.
        focus(view, 0);
        {
            // Another connection adds a row behind the table's back.
            SQLite::Database db(test::catalogDbFile(m_fabrics).toStdString(), SQLite::OPEN_READWRITE);
            db.exec("INSERT INTO tblDetails (ID, CurrentID, tblDetails1) VALUES (9, 3, 'R-9')");
        }
        // Still one row, so the second row seen after the action can come from nothing but the
        // refresh.
        QCOMPARE(grid().source(view)->rowCount(), 1);
        act(u"actionMenuItemRefresh"_s)->trigger();
        QCOMPARE(grid().source(view)->rowCount(), 2);
        QVERIFY(grid().source(view)->rowOfId(qlonglong(9)) >= 0);
    }

    void deleteRecords_data()
    {
        QTest::addColumn<bool>("detail");
        QTest::addColumn<bool>("deleteKey");
        QTest::addColumn<int>("answer");
        QTest::newRow("master, Yes") << false << false << int(MessageSink::Answer::Yes);
        QTest::newRow("master, No") << false << false << int(MessageSink::Answer::No);
        QTest::newRow("master, Delete key") << false << true << int(MessageSink::Answer::Yes);
        QTest::newRow("detail, Yes") << true << false << int(MessageSink::Answer::Yes);
        // A Yes is prepared here as well, so rows would really disappear if the key were wrongly
        // taken by the detail view.
        QTest::newRow("detail, Delete key does nothing") << true << true << int(MessageSink::Answer::Yes);
    }

    void deleteRecords()
    {
        QFETCH(bool, detail);
        QFETCH(bool, deleteKey);
        QFETCH(int, answer);
        const bool yes = MessageSink::Answer(answer) == MessageSink::Answer::Yes;
        start();
        GridViewRef view = masterRef();
        if (detail) {
            view = expand(2);
            focus(view, grid().source(view)->rowOfId(qlonglong(1)));
            // Both rows of record 2 are selected, so a confirmed delete leaves it with none.
            grid().selectRows(view, {0, 1});
        } else {
            focus(masterRef(), rowOf(2));
            // Two rows that are not neighbours, to show that the selection is deleted and not a
            // range or just the focused row.
            grid().selectRows(masterRef(), {rowOf(2), rowOf(5)});
        }
        // Has to be set before the command, because the question is answered while the command is
        // running.
        shown().setNextAnswer(MessageSink::Answer(answer));
        if (deleteKey) {
            // The key is sent to the grid, which must hold the keyboard focus for it to count as a
            // grid shortcut.
            grid().setFocus();
            QTest::keyClick(&grid(), Qt::Key_Delete);
        } else {
            act(u"actionMenuItemDelete"_s)->trigger();
        }
        // The Delete key belongs to the master view only.
        const bool asked = !(detail && deleteKey);
        QCOMPARE(shown().shown().size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(shown().shown()[0].text, u"Удалить запись?"_s);
            QCOMPARE(shown().shown()[0].caption, u"ВНИМАНИЕ"_s);
        }
        // Rows vanish only if the question was asked and answered Yes. For "master, Yes" that
        // leaves 5 - 2 = 3 records; after No all 5 remain.
        const bool gone = asked && yes;
        if (detail) {
            QCOMPARE(detailCount(2), gone ? 0 : 2);
            // Record 3's row was not selected and has to survive in each case.
            QCOMPARE(detailCount(3), 1);
        } else {
            QCOMPARE(master().recordCount(), gone ? 3 : 5);
            QCOMPARE(rowOf(2) < 0, gone);
            QCOMPARE(rowOf(5) < 0, gone);
        }
        // Afterwards a remaining row has the focus and is the only one selected.
        if (gone && !detail) {
            QVERIFY(grid().focusedRow(view) >= 0);
            QCOMPARE(grid().selectedRows(view), QList<int>{grid().focusedRow(view)});
        }
    }

    void deleteAGroupRow()
    {
        start();
        grid().masterView()->groupBy(column(u"tblCurrent4"_s));
        const ViewRows *rows = grid().rows(masterRef());
        QVERIFY(rows);
        int linen = -1;
        for (int g = 0; g < int(rows->groups().size()); ++g) {
            // A group is recognised by the field value of its source row, so the test does not
            // depend on the order of the groups.
            if (grid().dataSource()->value(rows->groups()[size_t(g)].sourceRow,
                                           grid().dataSource()->fieldIndex(u"tblCurrent4"_s)) == u"лён"_s)
                linen = g;
        }
        QVERIFY(linen >= 0);
        // Selects the group's header alone; the command has to work out by itself that records 4
        // and 5 belong to it, leaving 5 - 2 = 3.
        grid().selectGroup(masterRef(), linen);
        shown().setNextAnswer(MessageSink::Answer::Yes);
        act(u"actionMenuItemDelete"_s)->trigger();
        QCOMPARE(master().recordCount(), 3);
        QVERIFY(rowOf(4) < 0 && rowOf(5) < 0);
    }

    void groupFillByDrop_data()
    {
        QTest::addColumn<QString>("dndUpdateTs");
        QTest::newRow("DnDUpdateTS absent") << QString();
        QTest::newRow("DnDUpdateTS true") << u"True"_s;
    }

    void groupFillByDrop()
    {
        QFETCH(QString, dndUpdateTs);
        // An empty value means the parameter is not written at all, which is a different case from
        // writing an empty one.
        if (!dndUpdateTs.isEmpty())
            test::setCatalogParameter(m_fabrics, u"DnDUpdateTS"_s, dndUpdateTs);
        start();
        grid().masterView()->groupBy(column(u"tblCurrent4"_s));
        // Record 1 (хлопок) dragged onto record 5 (лён).
        QMimeData *mime = grid().createRowsMimeData(masterRef(), {rowOf(1)});
        // The drop lands on a tblCurrent2 cell, yet the field that changes is tblCurrent4, the one
        // the view is grouped by.
        QVERIFY(dropAt(viewport(), cellCenter(masterRef(), rowOf(5), column(u"tblCurrent2"_s)), mime));
        delete mime;
        QCOMPARE(masterText(1, u"tblCurrent4"_s), u"лён"_s);
        // Browse shows that the change was posted and no edit was left open.
        QCOMPARE(master().state(), Dataset::State::Browse);
        // The stamps hang on the table through the session; StampingEnabled is back afterwards.
        QCOMPARE(master().valueAt(rowOf(1), u"TS"_s).isNull(), dndUpdateTs.isEmpty());
        QVERIFY(m_folder->dm().stampingEnabled());
    }

    void detailRowsDroppedOnAnotherRecord_data()
    {
        QTest::addColumn<bool>("ctrl");
        QTest::newRow("moved") << false;
        QTest::newRow("copied with Ctrl") << true;
    }

    void detailRowsDroppedOnAnotherRecord()
    {
        QFETCH(bool, ctrl);
        start();
        const GridViewRef from = expand(2);
        const GridViewRef to = expand(3);
        const int dragged = grid().source(from)->rowOfId(qlonglong(1));
        QMimeData *mime = grid().createRowsMimeData(from, {dragged});
        QVERIFY(dropAt(viewport(), cellCenter(to, 0, detailColumn(u"tblDetails1"_s)), mime,
                       ctrl ? Qt::ControlModifier : Qt::NoModifier));
        delete mime;
        // Record 3 gains a row in both cases, 1 + 1 = 2, so the count alone does not tell a move
        // from a copy.
        QCOMPARE(detailCount(3), 2);
        QCOMPARE(detailText(u"SELECT COUNT(*) FROM tblDetails WHERE CurrentID = 3 AND tblDetails1 = 'R-1'"_s),
                 u"1"_s);
        // A moved row keeps ID 1 and changes its master to 3. With Ctrl, row 1 stays under record
        // 2 and a new row carries R-1 to record 3.
        QCOMPARE(detailText(u"SELECT CurrentID FROM tblDetails WHERE ID = 1"_s), ctrl ? u"2"_s : u"3"_s);
        QCOMPARE(detailCount(2), ctrl ? 2 : 1);
    }

    void dropRules()
    {
        start();
        // Master rows are not taken by a detail view, nor detail rows by the master view.
        const GridViewRef detail = expand(3);
        QMimeData *masterRows = grid().createRowsMimeData(masterRef(), {rowOf(1)});
        QVERIFY(!dropAt(viewport(), cellCenter(detail, 0, detailColumn(u"tblDetails1"_s)), masterRows));
        delete masterRows;
        QMimeData *detailRows = grid().createRowsMimeData(detail, {0});
        QVERIFY(!dropAt(viewport(), cellCenter(masterRef(), rowOf(1), column(u"tblCurrent2"_s)), detailRows));
        delete detailRows;
        // Neither refused drop may have added or removed a detail row.
        QCOMPARE(detailCount(3), 1);
        // While the detail setup window is open, a detail view takes any drag.
        records().setDetailSetupOpenQuery([] { return true; });
        QMimeData *again = grid().createRowsMimeData(masterRef(), {rowOf(1)});
        // The same kind of drag, master rows onto a detail cell, was refused a few lines above;
        // the open setup window alone makes the difference.
        QVERIFY(dropAt(viewport(), cellCenter(detail, 0, detailColumn(u"tblDetails1"_s)), again));
        delete again;
    }

    void fileDrop_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("written");
        QTest::newRow("jpg onto a picture cell") << u"photo.jpg"_s << kImage << true;
        QTest::newRow("JPG in capitals") << u"PHOTO.JPG"_s << kImage << true;
        // The content is the same JPEG data as in the other cases. The extension decides: .jpg in
        // either letter case is taken, .jpeg is not.
        QTest::newRow("jpeg extension") << u"photo.jpeg"_s << kImage << false;
        QTest::newRow("onto a text cell") << u"photo.jpg"_s << u"tblCurrent2"_s << false;
    }

    void fileDrop()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, field);
        QFETCH(bool, written);
        start();
        const QString file = jpeg(fileName);
        QVERIFY(!file.isEmpty());
        // Starts on record 1, so that the jump of the focus to record 4 can be seen.
        focus(masterRef(), rowOf(1));
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(file)});
        // The drop counts as accepted even where nothing is written, so acceptance must not be
        // read as a sign that a picture was stored.
        QVERIFY(dropAt(viewport(), cellCenter(masterRef(), rowOf(4), column(field)), &mime));
        // The record under the drop is focused first, whatever the file.
        QCOMPARE(grid().focusedRow(masterRef()), rowOf(4));
        QCOMPARE(QFile::exists(picturePath(u"Img"_s, 4, u".bmp"_s)), written);
        QCOMPARE(QFile::exists(picturePath(u"Original"_s, 4, u".jpg"_s)), written);
        if (written) {
            // The 400 by 200 source, twice as wide as high, still gives a bitmap of exactly 90 by
            // 60.
            QCOMPARE(QImage(picturePath(u"Img"_s, 4, u".bmp"_s)).size(), QSize(90, 60));
            QFile original(picturePath(u"Original"_s, 4, u".jpg"_s));
            QFile source(file);
            QVERIFY(original.open(QIODevice::ReadOnly) && source.open(QIODevice::ReadOnly));
            // The full-size picture is a copy of the file byte for byte, not an image saved again.
            QCOMPARE(original.readAll(), source.readAll());
        }
        // Record 1 had the focus before the drop; it must not receive the picture meant for record
        // 4.
        QVERIFY(!QFile::exists(picturePath(u"Img"_s, 1, u".bmp"_s)));
        QVERIFY(shown().shown().isEmpty());
    }

    void textDropIntoACell()
    {
        start();
        QMimeData mime;
        mime.setText(u"Лён брошенный"_s);
        QVERIFY(dropAt(viewport(), cellCenter(masterRef(), rowOf(3), column(u"tblCurrent2"_s)), &mime));
        QCOMPARE(masterText(3, u"tblCurrent2"_s), u"Лён брошенный"_s);
        // The dropped text is posted at once, unlike a record added by actionMenuItemAdd, which
        // stays open.
        QCOMPARE(master().state(), Dataset::State::Browse);
        QCOMPARE(grid().focusedRow(masterRef()), rowOf(3));
    }

    void addImageThroughTheDialog_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::newRow("file chosen") << true;
        QTest::newRow("cancelled") << false;
    }

    void addImageThroughTheDialog()
    {
        QFETCH(bool, chosen);
        start();
        const QString file = jpeg(u"chosen.jpg"_s);
        // The picture commands are offered by the popup of a picture cell.
        rightClick(cellCenter(masterRef(), rowOf(2), column(kImage)));
        QTRY_VERIFY(records().cellMenu()->isVisible());
        records().cellMenu()->hide();
        QVERIFY(act(u"actionAddImage"_s)->isEnabled());
        // Remembered because choosing a file must not move the program's working directory, on
        // which relative paths depend.
        const QString workingDir = QDir::currentPath();
        // An empty name plays the part of a cancelled dialog.
        dialogs::setNextFileName(chosen ? file : QString());
        act(u"actionAddImage"_s)->trigger();
        // The prepared name has been used up, so the dialog really was asked. Without this check
        // the cancelled case would also pass if the action did nothing.
        QVERIFY(!dialogs::hasNextFileName());
        QCOMPARE(QDir::currentPath(), workingDir);
        QCOMPARE(QFile::exists(picturePath(u"Img"_s, 2, u".bmp"_s)), chosen);
        QCOMPARE(QFile::exists(picturePath(u"Original"_s, 2, u".jpg"_s)), chosen);
    }

    void popupEnabling_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("viewerConnected");
        QTest::addColumn<bool>("guidesHandled");
        QTest::addColumn<bool>("image");
        QTest::addColumn<bool>("view");
        QTest::addColumn<bool>("wizard");
        QTest::newRow("picture column") << kImage << false << true << true << false << false;
        QTest::newRow("picture column, viewer there") << kImage << true << false << true << true << false;
        QTest::newRow("text column") << u"tblCurrent2"_s << true << true << false << false << false;
        QTest::newRow("Wizard column") << u"Wizard"_s << true << false << false << false << false;
        QTest::newRow("Wizard column, guides there") << u"Wizard"_s << true << true << false << false << true;
    }

    void popupEnabling()
    {
        QFETCH(QString, field);
        QFETCH(bool, viewerConnected);
        QFETCH(bool, guidesHandled);
        QFETCH(bool, image);
        QFETCH(bool, view);
        QFETCH(bool, wizard);
        start();
        // Having a receiver on the signal is enough to enable viewing; the slot itself does
        // nothing.
        if (viewerConnected)
            connect(&records(), &RecordSession::viewImageRequested, this, [] {});
        // The guide command needs two things, a Wizard cell and this mark that somebody handles
        // the action. The text column case sets the mark too and still expects it disabled.
        if (guidesHandled)
            records().setActionHandled(u"actionMenuWizardAdd"_s);
        // Another row and another column than the one clicked, so the checks below show that the
        // right click moved both.
        focus(masterRef(), rowOf(1), column(u"tblCurrent1"_s));
        rightClick(cellCenter(masterRef(), rowOf(3), column(field)));
        QMenu *menu = records().cellMenu();
        QTRY_VERIFY(menu->isVisible());
        // The right click focused the cell the menu is for.
        QCOMPARE(grid().focusedRow(masterRef()), rowOf(3));
        QCOMPARE(grid().focusedColumn(), column(field));
        QStringList captions;
        for (QAction *a : menu->actions()) {
            if (!a->isSeparator())
                captions << a->text();
        }
        QCOMPARE(captions.mid(0, 4),
                 (QStringList{u"Добавить"_s, u"Дублировать"_s, u"Удалить"_s, u"Обновить"_s}));
        // Counted without separators, so a command added to the popup must be added to this number
        // too.
        QCOMPARE(captions.size(), 12);
        QCOMPARE(captions.last(), u"Добавить ГИД"_s);
        QCOMPARE(act(u"actionAddImage"_s)->isEnabled(), image);
        QCOMPARE(act(u"actionViewImage"_s)->isEnabled(), view);
        QVERIFY(!act(u"actionShowOriginal"_s)->isEnabled()); // no 1:1 viewer listens
        // No handler is set for the picture editor commands, so they stay disabled even on a
        // picture cell.
        for (const QString &editor : {u"actionViewInPhotoshop"_s, u"actionMenuUpdateFromPhotoshop"_s,
                                      u"actionOpenImageForEdit"_s, u"actionOpenImageForUpdate"_s})
            QVERIFY2(!act(editor)->isEnabled(), qPrintable(editor));
        QCOMPARE(act(u"actionMenuWizardAdd"_s)->isEnabled(), wizard);
        QVERIFY(act(u"actionMenuItemDelete"_s)->isEnabled());
        menu->hide();
    }

    void popupDeletesTheRowClicked_data()
    {
        QTest::addColumn<bool>("clickedSelected"); // the clicked row is part of the selection
        QTest::newRow("outside the selection") << false;
        QTest::newRow("inside the selection") << true;
    }

    void popupDeletesTheRowClicked()
    {
        QFETCH(bool, clickedSelected);
        start();
        focus(masterRef(), rowOf(1));
        // Sets the selection again after focus(), which leaves just the focused row selected.
        grid().selectRows(masterRef(),
                          clickedSelected ? QList<int>{rowOf(1), rowOf(3)} : QList<int>{rowOf(1)});
        rightClick(cellCenter(masterRef(), rowOf(3), column(u"tblCurrent2"_s)));
        QTRY_VERIFY(records().cellMenu()->isVisible());
        records().cellMenu()->hide();
        shown().setNextAnswer(MessageSink::Answer::Yes);
        act(u"actionMenuItemDelete"_s)->trigger();
        QVERIFY(rowOf(3) < 0);
        // A click outside the selection moves it to the clicked row: record 1 stays and 5 - 1 = 4
        // remain. A click inside keeps the selection: records 1 and 3 both go and 3 remain.
        QCOMPARE(rowOf(1) < 0, clickedSelected);
        QCOMPARE(master().recordCount(), clickedSelected ? 3 : 4);
    }

    void doubleClickHandsThePictureToTheViewer_data()
    {
        QTest::addColumn<bool>("original");
        QTest::newRow("full-size picture there") << true;
        QTest::newRow("no picture") << false;
    }

    void doubleClickHandsThePictureToTheViewer()
    {
        QFETCH(bool, original);
        start();
        if (original) {
            // QFile::copy does not create folders, so the target folder has to exist first.
            QDir().mkpath(m_fabrics + u"Data/Original"_s);
            // Found without regard to letter case.
            QVERIFY(QFile::copy(jpeg(u"x.jpg"_s), m_fabrics + u"Data/Original/"_s + kImage + u"_5.JPG"_s));
        }
        QSignalSpy spy(&records(), &RecordSession::viewImageRequested);
        const QPoint pos = cellCenter(masterRef(), rowOf(5), column(kImage));
        // Qt delivers a double click as press, release and then the double-click event in place of
        // a second press, so the sequence is rebuilt here.
        sendMouse(viewport(), QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
        sendMouse(viewport(), QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
        sendMouse(viewport(), QEvent::MouseButtonDblClick, pos, Qt::LeftButton, Qt::LeftButton);
        // Without a full-size file there is nothing to hand over, so the signal must stay silent.
        QCOMPARE(spy.size(), original ? 1 : 0);
        if (original) {
            const auto cell = spy[0][0].value<GridCellRef>();
            QCOMPARE(cell.row, rowOf(5));
            QCOMPARE(cell.column, column(kImage));
            // The record's ID arrives as text, next to the cell and the path of the file found.
            QCOMPARE(spy[0][1].toString(), u"5"_s);
            QVERIFY(QFile::exists(spy[0][2].toString()));
        }
    }

    void changePasswordGuardsBothViews_data()
    {
        QTest::addColumn<bool>("detail");
        QTest::newRow("master view") << false;
        QTest::newRow("detail view") << true;
    }

    void changePasswordGuardsBothViews()
    {
        QFETCH(bool, detail);
        // Set before start(), so the catalog opens with changes locked by a password.
        test::setCatalogParameter(m_fabrics, u"PasswordDBChange"_s, u"правка"_s);
        start();
        const GridViewRef view = detail ? expand(2) : masterRef();
        GridColumn *col = detail ? detailColumn(u"tblDetails1"_s) : column(u"tblCurrent2"_s);
        const GridCellRef cell{view, 0, col};
        // The edit that asks stays refused; after the right password the next one goes ahead.
        answerPrompts({u"правка"_s});
        // The prompt is shown and answered during this call, which is why the unlocked state can
        // be checked right after it although the edit itself was refused.
        QVERIFY(!grid().setCellValue(cell, u"первая"_s));
        QVERIFY(frm().state().ChangeUnlocked);
        QVERIFY(grid().setCellValue(cell, u"вторая"_s));
        // Read through the view's own source, so one check serves the master and the detail case.
        QCOMPARE(grid().source(view)->value(0, grid().source(view)->fieldIndex(col->fieldName())).toString(),
                 u"вторая"_s);
        // The password is asked in the login window; no message box may appear besides it.
        QVERIFY(shown().shown().isEmpty());
    }

private:
    TfrmMain &frm() { return *m_main; }
};

// Supplies main() with an application object. The moc file is included below because the Q_OBJECT
// class is declared in this source and not in a header.
QTEST_MAIN(TestRecordSession)
#include "tst_recordsession.moc"
