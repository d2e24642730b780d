// The program settings dialog: its controls (hidden ones hidden), the fields filled on show,
// "Принять" and Enter writing, "Отмена" and Esc writing nothing, the folder browser.

#include "core/ui/tfrmsetupmodule.h"
#include "mainwindowfixture.h"
#include "platform/inifile.h"
#include "platform/ui/filedialogs.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace vellumix;

// Drives the settings dialog as a user would, over a program folder made anew for each test, and
// checks what ends up stored. init writes known settings and builds the dialog on the fixture's
// dm(); a test shows it, edits fields found by object name, and closes it by button or key.
// Results are read back through the same dm() and, for the orders folder, through the registry
// store as well. The dialog works on the fixture, so cleanup destroys it first.
class TestFrmSetupModule final : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::ProgramFolderFixture> m_folder;
    std::unique_ptr<TfrmSetupModule> m_dialog;

    // Looks a control up by type and object name. The callers use the pointer straight away, so
    // the warning is what names a control that was renamed or changed its class.
    template <typename T> T *child(const QString &name)
    {
        T *w = m_dialog->findChild<T *>(name);
        if (!w)
            qWarning("no %s", qPrintable(name));
        return w;
    }
    QLineEdit *edit(const QString &name) { return child<QLineEdit>(name); }

    // Raw bytes, so that even a rewrite that leaves the values alike shows up as a difference. A
    // file that cannot be opened gives an empty array.
    QByteArray iniBytes() const
    {
        QFile f(m_folder->filePath(u"module.ini"_s));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Joins each file's name and content into one array; with the name included, a new or renamed
    // file also changes the result. QDir lists by name by default, which keeps two snapshots
    // comparable.
    QByteArray registryBytes() const
    {
        QByteArray all;
        for (const QString &name : QDir(m_folder->filePath(u"registry"_s)).entryList(QDir::Files)) {
            QFile f(m_folder->filePath(u"registry/"_s + name));
            if (f.open(QIODevice::ReadOnly))
                all += name.toUtf8() + f.readAll();
        }
        return all;
    }
    static RegistryStore ordersKey() { return SetupModuleLogic::defaultOrdersKey(); }

    void showDialog()
    {
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    }

private Q_SLOTS:
    void init()
    {
        m_folder = std::make_unique<test::ProgramFolderFixture>();
        QVERIFY(m_folder->isValid());
        // Stored before the dialog exists. OrdersDir is left out on purpose of these values:
        // fieldsFilledOnShow expects ./GlobalOrders/ to stand in for it.
        m_folder->dm().writeSetting(u"WorkDir"_s, u"/data/catalogs/"_s);
        m_folder->dm().writeSetting(u"1CFile"_s, u"/1c/stock.xml"_s);
        m_folder->dm().writeSetting(u"DBAge"_s, u"30"_s);
        m_folder->dm().writeSetting(u"ImageEditor"_s, u"/usr/bin/gimp"_s);
        m_folder->dm().writeSetting(u"ShowDescriptionFirst"_s, u"yes"_s);
        m_dialog = std::make_unique<TfrmSetupModule>(m_folder->dm());
    }

    void cleanup()
    {
        // The prepared file names live outside the fixture, so one left unused would answer a
        // browser in the next test.
        dialogs::clearNextFileNames();
        m_dialog.reset();
        m_folder.reset();
    }

    void controls()
    {
        QCOMPARE(m_dialog->windowTitle(), u"Настройки программы"_s);
        // Qt reports a child as visible only while its window is shown, so the visibility checks
        // below have to come after this.
        showDialog();
        QStringList groups;
        for (QGroupBox *g : m_dialog->findChildren<QGroupBox *>())
            groups << g->title();
        // findChildren follows the order of the object tree, so this comparison fixes the order of
        // the groups as well as their titles.
        QCOMPARE(groups, (QStringList{u"База данных"_s, u"Интерфейс"_s, u"Редактор изображений"_s}));
        QStringList visibleLabels;
        QStringList hiddenLabels;
        for (QLabel *l : m_dialog->findChildren<QLabel *>())
            (l->isVisible() ? visibleLabels : hiddenLabels) << l->text();
        QCOMPARE(visibleLabels,
                 (QStringList{u"Путь к базе каталогов на диске :"_s, u"Путь к базе заказов :"_s}));
        QCOMPARE(hiddenLabels,
                 (QStringList{u"Файл импорта 1С"_s, u"Срок актуальности базы данных "_s, u"дней"_s}));
        for (const QString &name : {u"eWorkSpace"_s, u"eOrdersDir"_s, u"eImageEditor"_s})
            QVERIFY2(edit(name)->isVisible(), qPrintable(name));
        for (const QString &name : {u"e1CFile"_s, u"eDBAge"_s})
            QVERIFY2(!edit(name)->isVisible(), qPrintable(name));
        QCOMPARE(child<QCheckBox>(u"eDescriptionFirst"_s)->text(),
                 u"Показывать страницу с описанием первой"_s);
        QCOMPARE(child<QPushButton>(u"btnOk"_s)->text(), u"Принять"_s);
        QCOMPARE(child<QPushButton>(u"btnCancel"_s)->text(), u"Отмена"_s);
        QVERIFY(child<QPushButton>(u"btnOk"_s)->isDefault());
    }

    void fieldsFilledOnShow()
    {
        showDialog();
        QCOMPARE(edit(u"eWorkSpace"_s)->text(), u"/data/catalogs/"_s);
        QCOMPARE(edit(u"eOrdersDir"_s)->text(), u"./GlobalOrders/"_s);
        QCOMPARE(edit(u"e1CFile"_s)->text(), u"/1c/stock.xml"_s);
        QCOMPARE(edit(u"eDBAge"_s)->text(), u"30"_s);
        QCOMPARE(edit(u"eImageEditor"_s)->text(), u"/usr/bin/gimp"_s);
        QVERIFY(child<QCheckBox>(u"eDescriptionFirst"_s)->isChecked());

        // Shown again, it reads the file again.
        m_dialog->hide();
        // The box was ticked by "yes"; "Yes" leaves it clear, because the comparison minds letter
        // case. The changed state also shows that the second show did not reuse the first one's
        // values.
        m_folder->dm().writeSetting(u"ShowDescriptionFirst"_s, u"Yes"_s);
        showDialog();
        QVERIFY(!child<QCheckBox>(u"eDescriptionFirst"_s)->isChecked());
    }

    void acceptWrites_data()
    {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("button") << false;
        QTest::newRow("Enter") << true;
    }

    void acceptWrites()
    {
        QFETCH(bool, byEnter);
        // A layout path left from an earlier orders folder; accepting has to clear it.
        ordersKey().writeString(u"OrdersIniFile"_s, u"/o/Layouts/frm3.ini"_s);
        showDialog();
        edit(u"eWorkSpace"_s)->setText(u"/srv/catalogs"_s);
        edit(u"eOrdersDir"_s)->setText(u"/srv/orders"_s);
        child<QCheckBox>(u"eDescriptionFirst"_s)->setChecked(false);
        // Return goes to a line edit, not to the button, so this case depends on btnOk being the
        // dialog's default button.
        if (byEnter)
            QTest::keyClick(edit(u"eImageEditor"_s), Qt::Key_Return);
        else
            QTest::mouseClick(child<QPushButton>(u"btnOk"_s), Qt::LeftButton);
        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
        QVERIFY(!m_dialog->isVisible());
        TdmModule &dm = m_folder->dm();
        // The slash is added on saving: "/srv/catalogs" was typed and "/srv/catalogs/" is stored.
        QCOMPARE(dm.readSetting(u"WorkDir"_s), u"/srv/catalogs/"_s);
        QCOMPARE(dm.readSetting(u"OrdersDir"_s), u"/srv/orders/"_s);
        // The fields for these two settings are hidden, yet accepting must keep their values.
        QCOMPARE(dm.readSetting(u"1CFile"_s), u"/1c/stock.xml"_s);
        QCOMPARE(dm.readSetting(u"DBAge"_s), u"30"_s);
        QCOMPARE(dm.readSetting(u"ImageEditor"_s), u"/usr/bin/gimp"_s);
        QCOMPARE(dm.readSetting(u"ShowDescriptionFirst"_s), u"no"_s);
        // The orders folder is stored in two places, the settings and the registry store, and they
        // must agree.
        QCOMPARE(ordersKey().readString(u"OrdersDir"_s), u"/srv/orders/"_s);
        QCOMPARE(ordersKey().readString(u"OrdersIniFile"_s), QString());
        // The field shows the folder as stored.
        QCOMPARE(edit(u"eWorkSpace"_s)->text(), u"/srv/catalogs/"_s);
    }

    void cancelWritesNothing_data()
    {
        QTest::addColumn<bool>("byEsc");
        QTest::newRow("button") << false;
        QTest::newRow("Esc") << true;
    }

    void cancelWritesNothing()
    {
        QFETCH(bool, byEsc);
        ordersKey().writeString(u"OrdersIniFile"_s, u"/o/Layouts/frm3.ini"_s);
        // Both snapshots come after the planted OrdersIniFile and before the show, so a write made
        // while showing would be caught too.
        const QByteArray ini = iniBytes();
        const QByteArray registry = registryBytes();
        int listed = 0;
        // Set before the show, so that a listing started by showing is counted as well.
        m_dialog->setRelistWorkspace([&] { ++listed; });
        showDialog();
        edit(u"eWorkSpace"_s)->setText(u"/elsewhere"_s);
        edit(u"eOrdersDir"_s)->setText(u"/elsewhere/orders"_s);
        edit(u"eImageEditor"_s)->setText(u"/opt/x"_s);
        child<QCheckBox>(u"eDescriptionFirst"_s)->setChecked(false);
        if (byEsc)
            QTest::keyClick(edit(u"eWorkSpace"_s), Qt::Key_Escape);
        else
            QTest::mouseClick(child<QPushButton>(u"btnCancel"_s), Qt::LeftButton);
        QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(iniBytes(), ini);
        QCOMPARE(registryBytes(), registry);
        QCOMPARE(listed, 0);
    }

    void acceptListsTheWorkspaceAgain()
    {
        int listed = 0;
        QString workDirWhenListed;
        m_dialog->setRelistWorkspace([&] {
            ++listed;
            // Read inside the callback, to prove the new folder is already stored when the listing
            // starts; reading it after the click could not tell the order.
            workDirWhenListed = m_folder->dm().readSetting(u"WorkDir"_s);
        });
        showDialog();
        edit(u"eWorkSpace"_s)->setText(u"/w2"_s);
        QTest::mouseClick(child<QPushButton>(u"btnOk"_s), Qt::LeftButton);
        QCOMPARE(listed, 1);
        QCOMPARE(workDirWhenListed, u"/w2/"_s);
    }

    void folderBrowser()
    {
        showDialog();
        // Prepares the answer of the next browser, so no real file dialog waits for a user.
        dialogs::setNextFileName(u"/picked/folder"_s);
        QTest::mouseClick(child<QToolButton>(u"btnOrdersDir"_s), Qt::LeftButton);
        // The picked path goes in as it is, without the closing slash that accepting adds.
        QCOMPARE(edit(u"eOrdersDir"_s)->text(), u"/picked/folder"_s);
        // Cancelling the browser keeps the field.
        dialogs::setNextFileName(QString());
        QTest::mouseClick(child<QToolButton>(u"btnWorkSpace"_s), Qt::LeftButton);
        QCOMPARE(edit(u"eWorkSpace"_s)->text(), u"/data/catalogs/"_s);
        dialogs::setNextFileName(u"/usr/local/bin/editor"_s);
        QTest::mouseClick(child<QToolButton>(u"btnImageEditor"_s), Qt::LeftButton);
        QCOMPARE(edit(u"eImageEditor"_s)->text(), u"/usr/local/bin/editor"_s);
    }
};

QTEST_MAIN(TestFrmSetupModule)
#include "tst_frmsetupmodule.moc"
