// The catalog settings dialog: filling, masked passwords, and writing back however it closes.

#include "../catalogfixture.h"

#include "catalogs/catalogfolder.h"
#include "catalogs/catalogparameters.h"
#include "catalogs/passworddigest.h"
#include "catalogs/ui/tfrmsetupdatabase.h"
#include "core/documentstore.h"
#include "platform/messages.h"
#include "platform/ui/filedialogs.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace Qt::StringLiterals;
using namespace vellumix;

// Shows the catalog settings dialog over a throw-away catalog and checks what it displays and what
// it stores. A typical test writes parameters through m_params, shows the dialog so that its rows
// fill from them, edits rows, closes the dialog and reads the same parameters back. openEditor()
// and closeBy() carry the edit and close steps. Parameters have to be written before show(),
// because that is when the grid takes over the stored values. init() builds the chain from folder
// to dialog anew for every test function and data row, so nothing stored by one reaches the next.
class TestFrmSetupDatabase final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void layoutAndRows();
    void fillsFromParameters();
    void closingWritesEveryRow_data();
    void closingWritesEveryRow();
    void passwordEditing_data();
    void passwordEditing();
    void negativeNumbersBecomeZero();
    void checkRows();
    void changePicture();
    void missingPictureIsWhite();

private:
    // Puts the value cell of a row into edit mode and returns its line edit, or null if the
    // parameter has no row or no editor came up. Callers check the pointer before typing.
    QLineEdit *openEditor(const QString &parameter);
    // Takes "ok button", "escape" or "enter"; any other text, such as "close", ends in
    // QWidget::close().
    void closeBy(const QString &how);

    // Declared in order of dependence: the database file lies in m_dir, and the store, the
    // parameters and the dialog are each handed a raw pointer to the object before them. Members
    // are destroyed in reverse, so users go before what they use.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_catalog;
    std::unique_ptr<SQLite::Database> m_db;
    std::unique_ptr<DocumentStore> m_store;
    std::unique_ptr<CatalogParameters> m_params;
    std::unique_ptr<TfrmSetupDatabase> m_dialog;
    std::unique_ptr<ScriptedMessages> m_messages;
    std::unique_ptr<ScopedMessages> m_scope;
};

void TestFrmSetupDatabase::initTestCase()
{
    // Test mode redirects the writable QStandardPaths locations to separate test folders, so a run
    // does not write into the user's own settings through them.
    QStandardPaths::setTestModeEnabled(true);
}

void TestFrmSetupDatabase::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_catalog = fixture::makeCatalog(m_dir->path(), u"catalog"_s, u"Каталог"_s);
    // The catalog path already ends with a slash, so file names are appended directly. Without
    // OPEN_CREATE, SQLite refuses a missing file, so the fixture must have created the database by
    // now. SQLite expects the file name in UTF-8, which toStdString() gives.
    m_db = std::make_unique<SQLite::Database>(QString(m_catalog + u"Data/database.edb"_s).toStdString(),
                                              SQLite::OPEN_READWRITE);
    m_store = std::make_unique<DocumentStore>(m_db.get());
    m_params = std::make_unique<CatalogParameters>(m_store.get());
    m_dialog = std::make_unique<TfrmSetupDatabase>();
    // A low iteration count keeps the digests quick. The tests pass the same 200 when they make
    // stored digests themselves.
    m_dialog->setDigestIterations(200);
    m_dialog->setCatalog(m_catalog, m_params.get());
    m_messages = std::make_unique<ScriptedMessages>();
    // Installed last and removed in cleanup() while m_messages still exists, because the scope
    // refers to that object.
    m_scope = std::make_unique<ScopedMessages>(m_messages.get());
}

void TestFrmSetupDatabase::cleanup()
{
    // The order matters: the dialog goes first because it was given m_params, then the parameters,
    // the store and the database, each before the object it points to. With the database closed,
    // the next init() can replace the temporary folder.
    m_dialog.reset();
    m_scope.reset();
    m_params.reset();
    m_store.reset();
    m_db.reset();
    // Drops file names that a test queued but did not use up, so they cannot answer a file dialog
    // in a later test.
    dialogs::clearNextFileNames();
}

QLineEdit *TestFrmSetupDatabase::openEditor(const QString &parameter)
{
    QTreeWidgetItem *item = m_dialog->rowItem(parameter);
    if (!item)
        return nullptr;
    m_dialog->grid()->setCurrentItem(item, 1);
    m_dialog->grid()->editItem(item, 1);
    // Item views create their editors as children of the viewport, so the search starts there and
    // not at the grid.
    return m_dialog->grid()->viewport()->findChild<QLineEdit *>();
}

void TestFrmSetupDatabase::closeBy(const QString &how)
{
    if (how == u"ok button")
        QTest::mouseClick(m_dialog->okButton(), Qt::LeftButton);
    else if (how == u"escape")
        QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    else if (how == u"enter")
        QTest::keyClick(m_dialog->okButton(), Qt::Key_Return);
    else
        m_dialog->close();
    QVERIFY(!m_dialog->isVisible());
}

void TestFrmSetupDatabase::layoutAndRows()
{
    m_dialog->show();
    QCOMPARE(m_dialog->windowTitle(), u"Настройка каталога"_s);
    QCOMPARE(m_dialog->pictureButton()->text(), u"Изменить картинку к каталогу"_s);
    QCOMPARE(m_dialog->picture()->size(), QSize(75, 75));
    QTreeWidget *grid = m_dialog->grid();
    // Categories are the top-level items and parameters are their children, so the 11 rows are
    // counted by summing childCount() over the three categories.
    QCOMPARE(grid->topLevelItemCount(), 3);
    QStringList categories;
    int rows = 0;
    for (int i = 0; i < grid->topLevelItemCount(); ++i) {
        categories.append(grid->topLevelItem(i)->text(0));
        rows += grid->topLevelItem(i)->childCount();
    }
    QCOMPARE(categories, (QStringList{u"Авторизация"_s, u"Таблица"_s, u"Каталог"_s}));
    QCOMPARE(rows, 11);
    // Goes from the row table to the grid, so a parameter that is listed but has no item, or sits
    // under the wrong category, is caught here even when the totals agree.
    for (const auto &row : CatalogSetup::rows()) {
        QTreeWidgetItem *item = m_dialog->rowItem(row.parameter);
        QVERIFY(item);
        QCOMPARE(item->text(0), row.caption);
        QCOMPARE(item->parent()->text(0), row.category);
    }
    QVERIFY(m_dialog->okButton()->isDefault());
}

void TestFrmSetupDatabase::fillsFromParameters()
{
    // One password is stored plain and one as a digest; both must show the same eight-character
    // mask. The third password is left unset and must show an empty cell, so the mask also tells
    // whether a password exists.
    m_params->write(param::PasswordDBAccess, u"plainsecret"_s);
    m_params->write(param::PasswordDBExport, passworddigest::digest(u"x"_s, 200));
    // The check rows use two spellings for "on": "-1" for MasterStretch and "True" for
    // TableValuesFilter. Both must come out checked.
    m_params->write(param::MasterStretch, u"-1"_s);
    m_params->write(param::TableValuesFilter, u"True"_s);
    m_params->write(param::DBAge, u"30"_s);
    m_dialog->show();
    QCOMPARE(m_dialog->rowItem(param::PasswordDBAccess)->text(1), u"********"_s);
    QCOMPARE(m_dialog->rowItem(param::PasswordDBExport)->text(1), u"********"_s);
    QCOMPARE(m_dialog->rowItem(param::PasswordDBSetup)->text(1), QString());
    QCOMPARE(m_dialog->rowItem(param::MasterStretch)->checkState(1), Qt::Checked);
    QCOMPARE(m_dialog->rowItem(param::DetailsStretch)->checkState(1), Qt::Unchecked);
    QCOMPARE(m_dialog->rowItem(param::TableValuesFilter)->checkState(1), Qt::Checked);
    QCOMPARE(m_dialog->rowItem(param::RowCount)->text(1), u"0"_s); // not set: "0"
    QCOMPARE(m_dialog->rowItem(param::DBAge)->text(1), u"30"_s);
    // The stored password is in no widget of the dialog, not even in an open editor.
    QLineEdit *editor = openEditor(param::PasswordDBAccess);
    QVERIFY(editor);
    QCOMPARE(editor->echoMode(), QLineEdit::Password);
    // QLineEdit::text() returns the real characters even in Password echo mode, so hiding them
    // behind dots would not be enough to pass.
    for (QLineEdit *e : m_dialog->findChildren<QLineEdit *>())
        QVERIFY(!e->text().contains(u"plainsecret"_s));
    for (QTreeWidgetItemIterator it(m_dialog->grid()); *it; ++it)
        QVERIFY(!(*it)->text(1).contains(u"plainsecret"_s));
}

void TestFrmSetupDatabase::closingWritesEveryRow_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("ОК") << u"ok button"_s;
    QTest::newRow("Enter") << u"enter"_s;
    QTest::newRow("Esc") << u"escape"_s;
    QTest::newRow("window closed") << u"close"_s;
}

void TestFrmSetupDatabase::closingWritesEveryRow()
{
    QFETCH(QString, how);
    // A plain password that is not edited at all, to show that closing alone converts it.
    m_params->write(param::PasswordDBChange, u"plain"_s);
    // Set up before the dialog is shown, so an early or repeated rowCountApplied would also be
    // counted.
    QSignalSpy lines(m_dialog.get(), &TfrmSetupDatabase::rowCountApplied);
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    // An edit still open when the dialog closes is finished and stored.
    QLineEdit *editor = openEditor(param::RowCount);
    QVERIFY(editor);
    // The cell holds "0" for an unset number. Selecting it makes the typed 4 replace it instead of
    // being added to it.
    editor->selectAll();
    QTest::keyClicks(editor, u"4"_s);
    closeBy(how);
    QCOMPARE(m_params->read(param::RowCount), u"4"_s);
    // Rows nobody touched are written too, with their default: "0" for numbers and for two of the
    // check rows, but "False" for TableValuesFilter.
    QCOMPARE(m_params->read(param::DBAge), u"0"_s);
    QCOMPARE(m_params->read(param::MasterStretch), u"0"_s);
    QCOMPARE(m_params->read(param::TableValuesFilter), u"False"_s);
    QCOMPARE(m_params->read(param::DnDUpdateTS), u"0"_s);
    QCOMPARE(m_params->read(param::PasswordDBAccess), QString());
    // The plain password is replaced by its digest.
    const QString change = m_params->read(param::PasswordDBChange);
    QVERIFY(passworddigest::isDigest(change));
    QVERIFY(passworddigest::matches(u"plain"_s, change));
    // The new row count is announced exactly once, whichever way the dialog was closed.
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().first().toInt(), 4);
    QVERIFY(m_messages->shown().isEmpty());
}

void TestFrmSetupDatabase::passwordEditing_data()
{
    QTest::addColumn<QString>("typed"); // "#keep": editor opened, nothing typed; "#clear": emptied
    // The password that the stored digest must match afterwards; empty means that nothing may be
    // stored.
    QTest::addColumn<QString>("accepts");
    QTest::newRow("new password") << u"neu"_s << u"neu"_s;
    QTest::newRow("opened, nothing typed") << u"#keep"_s << u"old"_s;
    QTest::newRow("emptied") << u"#clear"_s << QString();
}

void TestFrmSetupDatabase::passwordEditing()
{
    QFETCH(QString, typed);
    QFETCH(QString, accepts);
    const QString before = passworddigest::digest(u"old"_s, 200);
    m_params->write(param::PasswordDBSetup, before);
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    QLineEdit *editor = openEditor(param::PasswordDBSetup);
    QVERIFY(editor);
    // The editor must not be filled with the stored digest, or the digest could be read from it or
    // be taken for a typed password.
    QVERIFY(editor->text() != before);
    if (typed == u"#clear") {
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
    } else if (typed != u"#keep") {
        editor->selectAll();
        QTest::keyClicks(editor, typed);
    }
    // Moving to another row commits the password row.
    m_dialog->grid()->setCurrentItem(m_dialog->rowItem(param::MasterStretch), 1);
    QCOMPARE(m_dialog->rowItem(param::PasswordDBSetup)->text(1),
             accepts.isEmpty() ? QString() : u"********"_s);
    closeBy(u"escape"_s);
    const QString after = m_params->read(param::PasswordDBSetup);
    if (typed == u"#keep")
        QCOMPARE(after, before); // unchanged rows keep the stored digest itself
    if (accepts.isEmpty()) {
        QCOMPARE(after, QString());
    } else {
        QVERIFY(passworddigest::isDigest(after));
        QVERIFY(passworddigest::matches(accepts, after));
    }
    // Reads the document itself instead of going through CatalogParameters, so a plain copy of the
    // new password left anywhere in it would be found.
    QVERIFY(!m_store->read(u"table.xml"_s).contains(u"neu"_s));
}

void TestFrmSetupDatabase::negativeNumbersBecomeZero()
{
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    QLineEdit *editor = openEditor(param::DBAge);
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, u"-12"_s);
    // Leaving the row commits "-12", and the cell must already show "0". The "-1" below is still
    // in its editor when OK is clicked, so the correction is checked on both ways of finishing an
    // edit.
    m_dialog->grid()->setCurrentItem(m_dialog->rowItem(param::MasterStretch), 1);
    QCOMPARE(m_dialog->rowItem(param::DBAge)->text(1), u"0"_s);
    editor = openEditor(param::RowCount);
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, u"-1"_s);
    closeBy(u"ok button"_s);
    QCOMPARE(m_params->read(param::DBAge), u"0"_s);
    QCOMPARE(m_params->read(param::RowCount), u"0"_s);
}

void TestFrmSetupDatabase::checkRows()
{
    // DetailsStretch starts checked and the others unchecked, so the test covers switching in both
    // directions: "-1" to "0" and "0" to "-1".
    m_params->write(param::DetailsStretch, u"-1"_s);
    m_dialog->show();
    m_dialog->rowItem(param::MasterStretch)->setCheckState(1, Qt::Checked);
    m_dialog->rowItem(param::DetailsStretch)->setCheckState(1, Qt::Unchecked);
    m_dialog->rowItem(param::TableValuesFilter)->setCheckState(1, Qt::Checked);
    m_dialog->rowItem(param::DnDUpdateTS)->setCheckState(1, Qt::Checked);
    closeBy(u"close"_s);
    QCOMPARE(m_params->read(param::MasterStretch), u"-1"_s);
    QCOMPARE(m_params->read(param::DetailsStretch), u"0"_s);
    QCOMPARE(m_params->read(param::TableValuesFilter), u"True"_s);
    QCOMPARE(m_params->read(param::DnDUpdateTS), u"-1"_s);
    // Showing again starts from the stored values.
    m_dialog->show();
    QCOMPARE(m_dialog->rowItem(param::MasterStretch)->checkState(1), Qt::Checked);
    m_dialog->close();
}

void TestFrmSetupDatabase::changePicture()
{
    QImage red(20, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString source = m_dir->path() + u"/red.png"_s;
    QVERIFY(red.save(source));
    QSignalSpy changed(m_dialog.get(), &TfrmSetupDatabase::pictureChanged);
    m_dialog->show();
    const QString cwd = QDir::currentPath();
    // Queues the answer for the next file dialog, so the click returns without waiting for a user.
    dialogs::setNextFileName(source);
    QTest::mouseClick(m_dialog->pictureButton(), Qt::LeftButton);
    QCOMPARE(changed.size(), 1);
    // Picking a file must leave the process's working directory as it was, since relative paths
    // depend on it.
    QCOMPARE(QDir::currentPath(), cwd);
    QCOMPARE(QColor(m_dialog->picture()->pixmap().toImage().pixel(10, 10)), QColor(Qt::red));
    // Loaded again from the catalog folder, which proves that the picture was stored there and not
    // just shown in the label.
    QImage stored(catalogfolder::pictureFile(m_catalog));
    QCOMPARE(QColor(stored.pixel(1, 1)), QColor(Qt::red));
    // Cancelling the file dialog changes nothing.
    dialogs::setNextFileName(QString());
    QTest::mouseClick(m_dialog->pictureButton(), Qt::LeftButton);
    QCOMPARE(changed.size(), 1);
    m_dialog->close();
}

void TestFrmSetupDatabase::missingPictureIsWhite()
{
    // QFile::remove() fails on a missing file, so this also confirms that the fixture supplied a
    // picture to take away.
    QVERIFY(QFile::remove(m_catalog + u"Data/image.bmp"_s));
    m_dialog->show();
    const QImage shown = m_dialog->picture()->pixmap().toImage();
    // Checked before pixel() is used, which has no valid position in a null image.
    QVERIFY(!shown.isNull());
    QCOMPARE(QColor(shown.pixel(5, 5)), QColor(Qt::white));
    m_dialog->close();
}

// Supplies main() with a QApplication. The .moc include after it is needed because a class with
// Q_OBJECT is defined in this .cpp file.
QTEST_MAIN(TestFrmSetupDatabase)
#include "tst_frmsetupdatabase.moc"
