// The catalog tree window, the combo box, the rename menu and the password prompt.

#include "../catalogfixture.h"

#include "catalogs/catalogtree.h"
#include "catalogs/ui/catalogbar.h"
#include "catalogs/ui/tfrmlogin.h"
#include "catalogs/ui/tfrmtree.h"
#include "catalogs/workspace.h"
#include "platform/messages.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

using namespace Qt::StringLiterals;
using namespace vellumix;

// Checks the widgets that let a user pick, rename or unlock a catalog. The tree window, the combo
// box and the rename menu all work on one CatalogTree, which init() rebuilds from three new
// catalogs before each test. Signal spies separate a user's pick, which must ask the tree to open
// a catalog, from refreshing or filling, which must not. Rows count from 0 while the numbers in
// the picked signals count from 1, so row 2 is reported as 3. The login tests need no catalog and
// drive the password window directly and through its modal prompt.
class TestFrmTree final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void treeShowsCatalogs();
    void headerLooksStandard();
    void pickingANodeOpens();
    void refreshOpensNothing();
    void comboBox();
    void renameMenu();
    void loginWindow();
    void loginPromptAnswers_data();
    void loginPromptAnswers();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_work;
    std::unique_ptr<CatalogTree> m_tree;
    ScriptedMessages m_messages;
};

void TestFrmTree::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestFrmTree::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_work = m_dir->path() + u"/WorkSpace/"_s;
    // The names are deliberately out of alphabetical order. The tests expect Ткани, Мебель, Обои
    // in rows 0 to 2, which follows the folders a, b, c and not the titles.
    fixture::makeCatalog(m_work, u"a"_s, u"Ткани"_s);
    fixture::makeCatalog(m_work, u"b"_s, u"Мебель"_s);
    fixture::makeCatalog(m_work, u"c"_s, u"Обои"_s);
    m_tree = std::make_unique<CatalogTree>();
    QVERIFY(m_tree->rebuild(m_work, m_messages));
}

void TestFrmTree::treeShowsCatalogs()
{
    TfrmTree window(m_tree.get());
    window.resize(600, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTreeView *view = window.view();
    QCOMPARE(view->model()->rowCount(), 3);
    QCOMPARE(view->model()->headerData(0, Qt::Horizontal).toString(), u"Название"_s);
    QCOMPARE(view->columnWidth(0), 532);
    QCOMPARE(view->iconSize(), QSize(24, 24));
    // Two pixels more than the 24-pixel icon.
    QCOMPARE(view->visualRect(view->model()->index(0, 0)).height(), 26);
    QCOMPARE(view->model()->index(1, 0).data().toString(), u"Мебель"_s);
    QCOMPARE(view->model()->index(2, 0).data(Qt::DecorationRole).value<QImage>().size(), QSize(24, 24));
}

void TestFrmTree::headerLooksStandard()
{
    // The tree sizes its header without a bold pass; it must come out as a tree view's own header.
    TfrmTree frm(m_tree.get());
    QTreeView standard;
    // A plain view on the same model serves as the reference, so the comparison follows the
    // current style and font instead of fixed numbers. The section width is the exception: 532 is
    // the window's own setting.
    standard.setModel(m_tree.get());
    const QHeaderView *mine = frm.view()->header();
    const QHeaderView *theirs = standard.header();
    QCOMPARE(mine->sizeHint().height(), theirs->sizeHint().height());
    QCOMPARE(mine->defaultAlignment(), theirs->defaultAlignment());
    QCOMPARE(mine->sectionsMovable(), theirs->sectionsMovable());
    QCOMPARE(mine->sectionSize(0), 532);
    QCOMPARE(mine->model()->headerData(0, Qt::Horizontal).toString(), u"Название"_s);
}

void TestFrmTree::pickingANodeOpens()
{
    TfrmTree window(m_tree.get());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy opened(m_tree.get(), &CatalogTree::openRequested);
    QSignalSpy picked(&window, &TfrmTree::catalogPicked);
    QTreeView *view = window.view();
    // The view taking the focus makes a row current: that opens nothing.
    view->setFocus();
    // Focus arrives through the event loop, so the test waits for it; checking the spy earlier
    // could pass before anything had happened.
    QTRY_VERIFY(view->hasFocus());
    QCOMPARE(opened.size(), 0);
    // visualRect() gives viewport coordinates, so the click is sent to the viewport and not to the
    // view around it.
    const QRect r = view->visualRect(view->model()->index(2, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(20, r.center().y()));
    QCOMPARE(picked.size(), 1);
    QCOMPARE(picked.first().first().toInt(), 3);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().first().value<CatalogEntry>().name, u"Обои"_s);
    QCOMPARE(m_tree->currentRow(), 2);
    // The keyboard picks too.
    QTest::keyClick(view, Qt::Key_Up);
    QCOMPARE(picked.size(), 2);
    QCOMPARE(picked.last().first().toInt(), 2);
}

void TestFrmTree::refreshOpensNothing()
{
    TfrmTree window(m_tree.get());
    window.show();
    QSignalSpy opened(m_tree.get(), &CatalogTree::openRequested);
    QSignalSpy picked(&window, &TfrmTree::catalogPicked);
    // refresh() takes the number counted from 1, so 2 selects row 1, and 0 clears the selection.
    window.refresh(2);
    QCOMPARE(window.view()->currentIndex().row(), 1);
    QVERIFY(window.view()->selectionModel()->isRowSelected(1, {}));
    window.refresh(0); // no catalog open: nothing selected
    QVERIFY(!window.view()->selectionModel()->hasSelection());
    // A rebuilt list resets the tree without opening anything either.
    QVERIFY(m_tree->relist(m_messages));
    // After the reset the selection has to be set again: 3 leads to row 2. Both spies have watched
    // since before the first refresh, so the zeros below cover all the steps.
    window.refresh(3);
    QCOMPARE(window.view()->currentIndex().row(), 2);
    QCOMPARE(opened.size(), 0);
    QCOMPARE(picked.size(), 0);
}

void TestFrmTree::comboBox()
{
    QComboBox combo;
    CatalogComboBinder binder(&combo, m_tree.get());
    QCOMPARE(combo.width(), 180);
    QCOMPARE(combo.maxVisibleItems(), 30);
    QCOMPARE(combo.toolTip(), u"Каталог"_s);
    QSignalSpy opened(m_tree.get(), &CatalogTree::openRequested);
    QSignalSpy picked(&binder, &CatalogComboBinder::picked);
    // The name is matched without regard to case: "мебель" finds "Мебель" at index 1.
    binder.fill(u"мебель"_s, u"2"_s);
    QCOMPARE(combo.count(), 3);
    QCOMPARE(combo.itemText(0), u"Ткани"_s);
    QCOMPARE(combo.currentIndex(), 1);
    QCOMPARE(opened.size(), 0); // filling opens nothing
    // activated() is the signal QComboBox sends for a user's choice, not for a change made in
    // code. Emitting it stands in for a click, without moving currentIndex().
    Q_EMIT combo.activated(1);  // the open one again
    QCOMPARE(opened.size(), 0);
    Q_EMIT combo.activated(2);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(picked.size(), 1);
    QCOMPARE(picked.first().first().toInt(), 3);
    // A name that is not in the list leaves the box without a choice, even with "3" passed beside
    // it.
    binder.fill(u"Нет такого"_s, u"3"_s);
    QCOMPARE(combo.currentIndex(), -1);
}

void TestFrmTree::renameMenu()
{
    QMenu menu;
    CatalogRenameMenu rename(&menu, m_tree.get(), m_messages);
    QSignalSpy renamed(&rename, &CatalogRenameMenu::renamed);
    QCOMPARE(menu.title(), u"Переименовать"_s);
    rename.rebuild();
    QList<QLineEdit *> fields = rename.fields();
    QCOMPARE(fields.size(), 3);
    for (QLineEdit *f : fields)
        QCOMPARE(f->width(), 200);
    QCOMPARE(fields[1]->text(), u"Мебель"_s);
    menu.show();
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    // A widget gets keyboard focus only in the active window, and the checks below depend on the
    // field really having it.
    QApplication::setActiveWindow(&menu);
    fields[1]->setFocus();
    QTRY_VERIFY(fields[1]->hasFocus());
    // While one name is being edited the other fields are disabled, so just one rename can be
    // under way.
    QVERIFY(!fields[0]->isEnabled());
    QVERIFY(!fields[2]->isEnabled());
    QVERIFY(fields[1]->isEnabled());
    fields[1]->setText(u"Мебель для дома"_s);
    // setText() does not emit editingFinished(), so the signal that Enter or leaving the field
    // would cause is sent by hand. It must store the name, report the rename and close the menu.
    Q_EMIT fields[1]->editingFinished();
    QCOMPARE(renamed.size(), 1);
    QVERIFY(!menu.isVisible());
    QCOMPARE(m_tree->entries().at(1).name, u"Мебель для дома"_s);
    // The menu is rebuilt with the new names the next time.
    rename.rebuild();
    // The fields are fetched again after the rebuild instead of using the earlier pointers. The
    // count must still be 3, so a rebuild replaces the fields and does not add to them.
    QCOMPARE(rename.fields().at(1)->text(), u"Мебель для дома"_s);
    QCOMPARE(rename.fields().size(), 3);
}

void TestFrmTree::loginWindow()
{
    TfrmLogin login;
    QCOMPARE(login.windowTitle(), u"Введите пароль"_s);
    QCOMPARE(login.passwordEdit()->echoMode(), QLineEdit::Password);
    QCOMPARE(login.okButton()->text(), u"ОК"_s);
    QCOMPARE(login.cancelButton()->text(), u"Отмена"_s);
    // Text put in before show() plays the part of an earlier entry that must not reappear.
    login.passwordEdit()->setText(u"left over"_s);
    login.show();
    QVERIFY(QTest::qWaitForWindowExposed(&login));
    QCOMPARE(login.password(), QString()); // emptied on show
    QTRY_VERIFY(login.passwordEdit()->hasFocus());
    QTest::keyClicks(login.passwordEdit(), u"abc"_s);
    QTest::keyClick(login.passwordEdit(), Qt::Key_Return); // Enter is "ОК"
    QCOMPARE(login.result(), int(QDialog::Accepted));
    // The text stays readable after OK so that the caller can fetch it; clearing it is left to the
    // next show or to the prompt.
    QCOMPARE(login.password(), u"abc"_s);
    login.show();
    QTest::keyClick(&login, Qt::Key_Escape);
    QCOMPARE(login.result(), int(QDialog::Rejected));
}

void TestFrmTree::loginPromptAnswers_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("typed");
    QTest::newRow("ОК") << true << u"пароль"_s;
    QTest::newRow("Отмена") << false << u"пароль"_s;
    // An accepted empty password is still an answer: the optional holds an empty string, while
    // Cancel gives no value at all.
    QTest::newRow("ОК, empty") << true << QString();
}

void TestFrmTree::loginPromptAnswers()
{
    QFETCH(bool, accept);
    QFETCH(QString, typed);
    TfrmLogin login;
    LoginPrompt prompt(login);
    // The modal prompt is answered from its own event loop once it is shown.
    connect(
        &login, &TfrmLogin::shown, &login,
        [&] {
            login.passwordEdit()->setText(typed);
            QTest::mouseClick(accept ? login.okButton() : login.cancelButton(), Qt::LeftButton);
        },
        Qt::QueuedConnection);
    // Blocks until the queued lambda has clicked a button, so the locals it captures by reference
    // are still alive when it runs.
    const std::optional<QString> answer = prompt.askPassword();
    QCOMPARE(answer.has_value(), accept);
    if (accept)
        QCOMPARE(*answer, typed);
    QCOMPARE(login.password(), QString()); // nothing kept in the window
}

QTEST_MAIN(TestFrmTree)
#include "tst_frmtree.moc"
