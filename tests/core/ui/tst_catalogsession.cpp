// The catalog road in the main window: catalogs from the templates listed into the tree and the
// combo box, the first one opened into the grid at start, the access password through frmLogin
// (right, wrong, cancelled, not asked on a reload), protected columns unlocked, an edit kept
// across switching catalogs, the detail rows of a record, the word search, the update-date and
// mode fields, and closing the program saving the catalog.

#include "catalogfiles.h"
#include "catalogs/catalogdatabase.h"
#include "catalogs/catalogtree.h"
#include "catalogs/passworddigest.h"
#include "catalogs/templatebuilder.h"
#include "catalogs/ui/tfrmlogin.h"
#include "catalogs/ui/tfrmtree.h"
#include "core/documentstore.h"
#include "core/ui/catalogsession.h"
#include "core/ui/tfrmdbchangesplash.h"
#include "core/ui/tfrmmain.h"
#include "grid/ui/gridcontrol.h"
#include "mainwindowfixture.h"
#include "records/stamps.h"
#include "search/searchfilter.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>

using namespace Qt::StringLiterals;
using namespace vellumix;

namespace {

// Runs the real main window over two catalogs built from the source tree's templates, fabrics and
// furniture, in a program folder made for each test. init fills both databases and creates the
// window; a test may still change parameters or settings, then calls start, which opens a catalog.
// From there it acts through actions, the tree, the combo box and the grid, and checks both the
// widgets and the database files, read through separate connections. Password prompts are answered
// by a handler that has to be installed before the step that raises them.
QString templateDir(const QString &name)
{
    return QStringLiteral(VELLUMIX_SOURCE_DIR) + u"/templates/Databases/"_s + name;
}

// Gives records the IDs 1 to count with predictable texts: prefix "Лён" and ID 4 make "Лён-104" in
// tblCurrent1 and "Лён 4" in tblCurrent2.
void fillRecords(const QString &catalog, const QString &prefix, int count)
{
    SQLite::Database db(test::catalogDbFile(catalog).toStdString(), SQLite::OPEN_READWRITE);
    SQLite::Statement q(db, "INSERT INTO tblCurrent (ID, tblCurrent1, tblCurrent2) VALUES (?, ?, ?)");
    for (int i = 1; i <= count; ++i) {
        q.bind(1, i);
        q.bind(2, QString(prefix + u'-' + QString::number(100 + i)).toStdString());
        q.bind(3, QString(prefix + u' ' + QString::number(i)).toStdString());
        q.exec();
        // A stepped statement must be reset before it can be bound and run again.
        q.reset();
    }
}

} // namespace

// The fixture is declared before the window because the window works with the data module the
// fixture owns, so it must also be destroyed after it. m_prompts counts prompts only while a
// handler from answerPrompts is connected.
class TestCatalogSession final : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::ProgramFolderFixture> m_folder;
    std::unique_ptr<TfrmMain> m_main;
    QString m_fabrics, m_furniture;
    int m_prompts = 0;
    QMetaObject::Connection m_answer;

    TfrmMain &frm() { return *m_main; }
    CatalogSession &session() { return *m_main->catalogSession(); }
    GridControl &grid() { return *session().grid(); }
    QAction *act(const QString &name) { return m_main->action(name); }
    ScriptedMessages &shown() { return m_folder->messages(); }
    // The next prompts are answered with these texts ("" with a null text: "Отмена").
    void answerPrompts(const QStringList &answers)
    {
        // Drops the earlier handler; with two connected, one prompt would be counted and answered
        // twice.
        disconnect(m_answer);
        TfrmLogin *login = session().login();
        // Shared, because the lambda outlives this function and uses up one answer per prompt.
        auto queue = std::make_shared<QStringList>(answers);
        // Queued, so the clicks come from the event loop and not from inside the emission of the
        // signal.
        m_answer = connect(
            login, &TfrmLogin::shown, this,
            [this, login, queue] {
                ++m_prompts;
                // With no answers left the prompt is cancelled, so an unexpected one shows up in
                // m_prompts and does not leave the dialog waiting.
                const QString next = queue->isEmpty() ? QString() : queue->takeFirst();
                // Null and empty differ here: an empty but non-null text would be typed in and
                // confirmed.
                if (next.isNull()) {
                    QTest::mouseClick(login->cancelButton(), Qt::LeftButton);
                    return;
                }
                login->passwordEdit()->setText(next);
                QTest::mouseClick(login->okButton(), Qt::LeftButton);
            },
            Qt::QueuedConnection);
    }
    // Catalogs are listed and opened by this action, so whatever an opening should find must be
    // written before it.
    void start() { act(u"actionServicesInit"_s)->trigger(); }
    int column(const QString &field) { return session().opening().master().fieldIndex(field); }
    GridColumn *gridColumn(const QString &field) { return grid().masterView()->columnByField(field); }
    QString cell(int row, const QString &field)
    {
        return session().opening().masterSource().value(row, column(field)).toString();
    }
    // QComboBox emits activated for a user's pick, not for setCurrentIndex, so the signal is sent
    // by hand.
    void pickInCombo(int index) { Q_EMIT frm().dxBarDB()->activated(index); }

private Q_SLOTS:
    void init()
    {
        m_folder = std::make_unique<test::ProgramFolderFixture>();
        QVERIFY(m_folder->isValid());
        // The tests count on fabrics being entry 0 and furniture entry 1, in the tree as in the
        // combo box.
        m_fabrics = m_folder->filePath(u"WorkSpace/a_fabrics/"_s);
        m_furniture = m_folder->filePath(u"WorkSpace/b_furniture/"_s);
        QVERIFY(templatebuilder::build(templateDir(u"Ткани"_s), m_fabrics).ok);
        QVERIFY(templatebuilder::build(templateDir(u"Мебель"_s), m_furniture).ok);
        fillRecords(m_fabrics, u"Лён"_s, 6);
        fillRecords(m_furniture, u"Стул"_s, 4);
        {
            // The inner scope closes this connection before the window is created.
            SQLite::Database db(test::catalogDbFile(m_fabrics).toStdString(), SQLite::OPEN_READWRITE);
            // The detail rows get the IDs 1 to 3: two belong to record 2, one to record 3.
            db.exec(
                "INSERT INTO tblDetails (CurrentID, tblDetails1) VALUES (2, 'R-1'), (2, 'R-2'), (3, 'R-3')");
        }
        m_prompts = 0;
        // The session and its login window exist from here on, which lets answerPrompts be called
        // before start.
        m_main = std::make_unique<TfrmMain>(m_folder->dm());
    }

    void cleanup()
    {
        // The window goes first, while the data module it refers to is still alive.
        m_main.reset();
        m_folder.reset();
    }

    void startOpensTheFirstCatalog()
    {
        start();
        QVERIFY(shown().shown().isEmpty());
        QCOMPARE(session().catalogs().count(), 2);
        QCOMPARE(frm().dxBarDB()->count(), 2);
        QCOMPARE(frm().dxBarDB()->currentText(), u"Ткани"_s);
        QVERIFY(session().tree()->view()->selectionModel()->isRowSelected(0, {}));
        QCOMPARE(frm().windowTitle(), u"[Ткани] - Quorbeline Vellumix "_s);
        QVERIFY(session().opening().isOpen());
        // The six records init put into fabrics; furniture has four, so the row count also tells
        // which catalog is open.
        QCOMPARE(grid().dataSource()->rowCount(), 6);
        QVERIFY(frm().gridHost()->isAncestorOf(&grid()));
        QVERIFY(frm().findChild<QWidget *>(u"frmTreeHost"_s)->isAncestorOf(session().tree()));
        // Protected columns are shown at once: the catalog has no password for them.
        QVERIFY(gridColumn(u"tblCurrent11"_s));
        QVERIFY(!act(u"actionMenuShowHiddenColumns"_s)->isEnabled());
        // Picture and guide columns are painted and read-only; the detail level is there.
        QVERIFY(gridColumn(u"tblCurrent8_TImage"_s)->painter());
        QVERIFY(!gridColumn(u"tblCurrent8_TImage"_s)->isEditable());
        QVERIFY(gridColumn(u"Wizard"_s)->painter());
        QVERIFY(grid().hasDetailLevel());
        QCOMPARE(frm().dxBarMode()->text(), u"Редактирование"_s);
        QCOMPARE(frm().dxBarOldData()->text(), u"Дата обновления отсутствует"_s);
        QVERIFY(session().changeWindow()->isHidden());
        QCOMPARE(frm().tabs()->currentIndex(), 0);
        // The path is stored relative to the program folder, with a separator at the end.
        QCOMPARE(frm().dm().readSetting(u"LastDBPath"_s), u"./WorkSpace/a_fabrics/"_s);
        QVERIFY(!frm().descriptionEditor()->toPlainText().isEmpty());
        QVERIFY(session().searchFilter().isConnected());
    }

    void lastCatalogOpenedAgain()
    {
        // The setting holds the path as the list gives it: the workspace folder and the catalog's.
        m_folder->dm().writeSetting(u"LastDBPath"_s, u"./WorkSpace/b_furniture/"_s);
        // The stored path wins over the first entry, so furniture is opened.
        start();
        QCOMPARE(frm().state().CatalogName, u"Мебель"_s);
        QCOMPARE(frm().dxBarDB()->currentIndex(), 1);
        QCOMPARE(grid().dataSource()->rowCount(), 4);
    }

    void detailRowsOfARecord()
    {
        start();
        // Looked up by ID, since the row position depends on the order the grid shows.
        const int row = grid().dataSource()->rowOfId(qlonglong(2));
        grid().setExpanded(row, true);
        const GridViewRef detail = grid().detailRefOf(row);
        QCOMPARE(grid().source(detail)->rowCount(), 2);
        // A detail edit is written to the file at once.
        GridColumn *roll = grid().detailView()->columnByField(u"tblDetails1"_s);
        // Row 1 is the second detail row of the record, the one with ID 2.
        QVERIFY(grid().setCellValue({detail, 1, roll}, u"R-2a"_s));
        QCOMPARE(test::fileText(m_fabrics, u"SELECT tblDetails1 FROM tblDetails WHERE ID = 2"_s), u"R-2a"_s);
    }

    void reloadWithoutPassword()
    {
        // The access parameter holds a digest and the hidden-columns parameter the text itself, so
        // the two are prepared differently.
        test::setCatalogParameter(m_fabrics, u"PasswordDBAccess"_s, passworddigest::digest(u"доступ"_s, 10));
        test::setCatalogParameter(m_fabrics, u"PasswordDBHiddenColumns"_s, u"скрыто"_s);
        // Both answers are queued in advance: the opening takes the first, the unlocking of
        // columns the second.
        answerPrompts({u"доступ"_s, u"скрыто"_s});
        start();
        QCOMPARE(m_prompts, 1);
        QVERIFY(session().opening().isOpen());
        QVERIFY(!gridColumn(u"tblCurrent11"_s)); // protected, locked
        QVERIFY(act(u"actionMenuShowHiddenColumns"_s)->isEnabled());
        // "Защищенные колонки": its password, then a reload that does not ask for access again.
        act(u"actionMenuShowHiddenColumns"_s)->trigger();
        QCOMPARE(m_prompts, 2);
        QVERIFY(session().opening().lastWasReload());
        QVERIFY(gridColumn(u"tblCurrent11"_s));
        QVERIFY(!act(u"actionMenuShowHiddenColumns"_s)->isEnabled());
        QCOMPARE(session().reloadCatalog(), CatalogOpening::Outcome::Opened);
        // Still 2: the reload asked for neither password, and the columns stayed unlocked.
        QCOMPARE(m_prompts, 2);
        QVERIFY(gridColumn(u"tblCurrent11"_s));
        QVERIFY(shown().shown().isEmpty());
    }

    void refusedPassword_data()
    {
        QTest::addColumn<QString>("answer"); // null: cancelled
        QTest::newRow("wrong") << u"не тот"_s;
        QTest::newRow("cancelled") << QString();
    }

    void refusedPassword()
    {
        QFETCH(QString, answer);
        // The password is put on furniture, so start opens fabrics without a prompt and leaves an
        // edit to be saved.
        test::setCatalogParameter(m_furniture, u"PasswordDBAccess"_s,
                                  passworddigest::digest(u"мебель"_s, 10));
        start();
        QVERIFY(grid().setCellValue({grid().masterRef(), 0, gridColumn(u"tblCurrent2"_s)}, u"правка"_s));
        answerPrompts({answer});
        pickInCombo(1);
        QCOMPARE(m_prompts, 1);
        // The edit of the catalog left was saved on the way out.
        QCOMPARE(test::fileText(m_fabrics, u"SELECT tblCurrent2 FROM tblCurrent WHERE ID = 1"_s),
                 u"правка"_s);
        // Cancelling is the user's choice and shows no message; a wrong password shows exactly
        // one.
        if (answer.isNull()) {
            QVERIFY(shown().shown().isEmpty());
        } else {
            QCOMPARE(shown().shown().size(), 1);
            QCOMPARE(shown().shown()[0].text, u"Неверный пароль"_s);
            QCOMPARE(shown().shown()[0].caption, u"ОШИБКА"_s);
        }
        // No catalog is open: no connection, a grid without columns or rows, the change window gone.
        QVERIFY(!session().opening().isOpen());
        QVERIFY(!frm().dm().easyConn());
        QCOMPARE(grid().masterView()->columnCount(), 0);
        QVERIFY(!grid().dataSource());
        QVERIFY(session().changeWindow()->isHidden());
        // The title already names the catalog that was picked, although it is not open.
        QCOMPARE(frm().windowTitle(), u"[Мебель] - Quorbeline Vellumix "_s);
        // Saving does nothing, in either catalog, also when the program closes.
        const QString before =
            test::fileText(m_furniture, u"SELECT tblCurrent2 FROM tblCurrent WHERE ID = 1"_s);
        act(u"actionSaveDB"_s)->trigger();
        // Destroying the window here lets the files be checked after the program's end; the reset
        // in cleanup then finds nothing to do.
        m_main.reset();
        QCOMPARE(test::fileText(m_furniture, u"SELECT tblCurrent2 FROM tblCurrent WHERE ID = 1"_s), before);
        QCOMPARE(test::fileText(m_fabrics, u"SELECT tblCurrent2 FROM tblCurrent WHERE ID = 1"_s),
                 u"правка"_s);
    }

    void editKeptAcrossSwitching()
    {
        start();
        const GridViewRef master = grid().masterRef();
        const int row = grid().dataSource()->rowOfId(qlonglong(3));
        QVERIFY(grid().setCellValue({master, row, gridColumn(u"tblCurrent2"_s)}, u"Лён отбелённый"_s));
        // The edit is still pending, so it reaches the file only if switching catalogs posts it.
        QCOMPARE(session().opening().master().state(), Dataset::State::Edit); // not posted yet
        // To the other catalog through the tree, back through the combo box.
        session().tree()->view()->selectionModel()->select(session().catalogs().index(1),
                                                           QItemSelectionModel::ClearAndSelect);
        QCOMPARE(frm().state().CatalogName, u"Мебель"_s);
        QCOMPARE(frm().dxBarDB()->currentIndex(), 1);
        QCOMPARE(grid().dataSource()->rowCount(), 4);
        pickInCombo(0);
        QCOMPARE(frm().state().CatalogName, u"Ткани"_s);
        QVERIFY(session().tree()->view()->selectionModel()->isRowSelected(0, {}));
        // The row is looked up again by ID, because the catalog has been closed and read anew in
        // between.
        QCOMPARE(cell(grid().dataSource()->rowOfId(qlonglong(3)), u"tblCurrent2"_s), u"Лён отбелённый"_s);
        // The cursor came back to that record.
        QCOMPARE(grid().focusedRow(master), grid().dataSource()->rowOfId(qlonglong(3)));
        // The grid's focus and the dataset's current record are separate positions, and both must
        // be back on record 3.
        QCOMPARE(session().opening().master().recNo(), grid().dataSource()->rowOfId(qlonglong(3)));
        QVERIFY(shown().shown().isEmpty());
    }

    void closingSavesTheCatalog()
    {
        start();
        // Neither this edit nor the description below is saved by the test; closing has to do it.
        QVERIFY(
            grid().setCellValue({grid().masterRef(), 1, gridColumn(u"tblCurrent2"_s)}, u"при закрытии"_s));
        frm().descriptionEditor()->setPlainText(u"Описание при закрытии"_s);
        frm().show();
        frm().close();
        m_main.reset();
        QCOMPARE(test::fileText(m_fabrics, u"SELECT tblCurrent2 FROM tblCurrent WHERE ID = 2"_s),
                 u"при закрытии"_s);
        QFile readme(m_fabrics + u"Data/readme.rtf"_s);
        QVERIFY(readme.open(QIODevice::ReadOnly));
        // RTF writes characters outside ASCII as hexadecimal escapes, so the file is searched for
        // those and not for the Cyrillic text.
        QVERIFY(readme.readAll().contains("\\'ef\\'f0\\'e8 \\'e7\\'e0\\'ea\\'f0\\'fb\\'f2\\'e8\\'e8"));
    }

    void closedCatalog()
    {
        start();
        act(u"actionServicesMakeDatabaseDisabled"_s)->trigger();
        // The mode is checked after a reload, both when the catalog is closed and when it is
        // opened for changes again.
        QCOMPARE(session().reloadCatalog(), CatalogOpening::Outcome::Opened);
        QCOMPARE(frm().dxBarMode()->text(), u"Закрыто для изменений"_s);
        // In a closed catalog the grid refuses the edit and setCellValue returns false.
        QVERIFY(!grid().setCellValue({grid().masterRef(), 0, gridColumn(u"tblCurrent2"_s)}, u"нельзя"_s));
        act(u"actionServicesMakeDatabaseEnabled"_s)->trigger();
        QCOMPARE(session().reloadCatalog(), CatalogOpening::Outcome::Opened);
        QCOMPARE(frm().dxBarMode()->text(), u"Редактирование"_s);
        QVERIFY(grid().setCellValue({grid().masterRef(), 0, gridColumn(u"tblCurrent2"_s)}, u"можно"_s));
    }

    void outdatedCatalog()
    {
        // A "DataAge" 31 days old against a "DBAge" of 30: red and bold.
        const QDate old = QDate::currentDate().addDays(-31);
        test::setCatalogParameter(m_fabrics, u"DBAge"_s, u"30"_s);
        // Written with stamps and the default locale, the program's own way of forming this text,
        // and before start, because the field is checked right after the opening.
        test::setCatalogParameter(m_fabrics, u"DataAge"_s, stamps::dataAgeText(old, QLocale()));
        start();
        // Only the beginning is compared, as the date that follows depends on the day of the run.
        QVERIFY(frm().dxBarOldData()->text().startsWith(u"Данные устарели. Дата обновления: "_s));
        QVERIFY(frm().dxBarOldData()->font().bold());
        QCOMPARE(frm().dxBarOldData()->palette().color(QPalette::Text), QColor(Qt::red));
    }

    void searchNarrowsTheGrid()
    {
        start();
        frm().dxBarSearch()->setText(u"Лён 4"_s);
        act(u"actionSearchExecute"_s)->trigger();
        // Of the six records only the one with ID 4 fits.
        QCOMPARE(grid().dataSource()->rowCount(), 1);
        QCOMPARE(cell(0, u"tblCurrent2"_s), u"Лён 4"_s);
        frm().dxBarSearch()->clear();
        // Running the search with an empty field lifts the filter, and the six rows return.
        act(u"actionSearchExecute"_s)->trigger();
        QCOMPARE(grid().dataSource()->rowCount(), 6);
    }

    void descriptionAction()
    {
        start();
        act(u"actionDBShowDescription"_s)->trigger();
        QCOMPARE(frm().tabs()->currentIndex(), 1);
        // "ShowDescriptionFirst" shows it at every opening.
        frm().dm().writeSetting(u"ShowDescriptionFirst"_s, u"yes"_s);
        // Back to the grid's tab first, so that tab 1 afterwards can only come from the opening.
        frm().tabs()->setCurrentIndex(0);
        pickInCombo(1);
        QCOMPARE(frm().tabs()->currentIndex(), 1);
    }

    void disconnectLeavesNothingToSave()
    {
        start();
        QVERIFY(
            grid().setCellValue({grid().masterRef(), 0, gridColumn(u"tblCurrent2"_s)}, u"не сохранится"_s));
        // Disconnecting drops the pending edit instead of posting it, unlike switching catalogs or
        // closing the program.
        act(u"actionDBDisconnect"_s)->trigger();
        QVERIFY(!frm().dm().easyConn());
        act(u"actionSaveDB"_s)->trigger();
        m_main.reset();
        // The text fillRecords wrote is unchanged after both the save action and the window's end.
        QCOMPARE(test::fileText(m_fabrics, u"SELECT tblCurrent2 FROM tblCurrent WHERE ID = 1"_s), u"Лён 1"_s);
    }
};

// Unlike the core tests this one creates widgets, so it needs the main function that sets up a
// full QApplication.
QTEST_MAIN(TestCatalogSession)
#include "tst_catalogsession.moc"
