// The column windows over a real catalog: the editor in add mode creating a column of each type
// in the table and in "table.xml", an empty caption refused with nothing changed, Enter and Esc,
// and the columns dialog (system fields never listed, detail columns while the detail setup is
// open, editing that drops "LineCount" and keeps "Alignment" and "Protected", deleting without a
// question).

#include "columnscatalog.h"

#include "records/ui/columnaddition.h"
#include "records/ui/tfrmaddcolumn.h"
#include "records/ui/tfrmcolumns.h"
#include "schema/combolists.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;
using namespace vellumix;
using vellumix::testing::ColumnsCatalog;

namespace {

// Runs the step once the modal window is up and its event loop runs.
template <typename Window> void whenShown(Window &window, std::function<void()> step)
{
    // The zero timer puts the step off until control is back in an event loop, which by then is
    // the modal one. The connection serves a single showing, so a window opened twice needs a new
    // call before the second run. The steps capture the test's locals by reference, so those must
    // outlive the modal call.
    QObject::connect(
        &window, &Window::shown, &window, [step] { QTimer::singleShot(0, step); }, Qt::SingleShotConnection);
}

// An aggregate without GROUP BY yields exactly one row even when nothing matches, so the result of
// executeStep() needs no check and an unknown column gives 0.
int comboRows(SQLite::Database &db, const char *column)
{
    SQLite::Statement q(db, "SELECT COUNT(*) FROM tblCombo WHERE ColumnName = ?");
    q.bind(1, column);
    q.executeStep();
    return q.getColumn(0).getInt();
}

} // namespace

// Each test builds its own ColumnsCatalog, so a column added or deleted in one is not seen by the
// next. Calls that open the editor block until it closes; the step that drives it must therefore
// be registered with whenShown before the call.
class TestFrmColumns final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Test mode moves the standard paths to separate test locations, so settings written by the
    // windows stay out of the user's own. It has to be on before the first window is made.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The number in a new name is not the highest one plus one: the detail table already holds
    // tblDetails9, yet its next column is tblDetails5. Pictures also get the "_TImage" suffix.
    // Several types share a field kind, "Integer" and "money" both being Float, so the schema's
    // type text is what tells them apart. Enums travel as int and are cast back in the test.
    void addEachType_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("type");
        const int m = int(FieldLevel::Master), d = int(FieldLevel::Details);
        QTest::newRow("Строка") << 0 << m << u"tblCurrent6"_s << int(FieldKind::Text) << u"varchar"_s;
        QTest::newRow("Число") << 1 << m << u"tblCurrent6"_s << int(FieldKind::Float) << u"Integer"_s;
        QTest::newRow("Денежный формат") << 2 << m << u"tblCurrent6"_s << int(FieldKind::Float) << u"money"_s;
        QTest::newRow("Дата") << 3 << m << u"tblCurrent6"_s << int(FieldKind::Date) << u"date"_s;
        QTest::newRow("Галочка") << 4 << m << u"tblCurrent6"_s << int(FieldKind::Bool) << u"bool"_s;
        QTest::newRow("Картинка") << 5 << m << u"tblCurrent6_TImage"_s << int(FieldKind::Text) << u"image"_s;
        QTest::newRow("Список") << 6 << m << u"tblCurrent6"_s << int(FieldKind::Text) << u"combo"_s;
        QTest::newRow("detail Картинка")
            << 5 << d << u"tblDetails5_TImage"_s << int(FieldKind::Text) << u"image"_s;
        QTest::newRow("detail Строка") << 0 << d << u"tblDetails5"_s << int(FieldKind::Text) << u"varchar"_s;
    }

    // The step only records what it sees, and the comparisons wait until run() has returned. A
    // failing QCOMPARE inside the step would leave just the lambda, the OK click would be skipped
    // and the modal loop would go on waiting.
    void addEachType()
    {
        QFETCH(int, tag);
        QFETCH(int, level);
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(QString, type);
        ColumnsCatalog c;
        const FieldLevel lv = FieldLevel(level);
        TfrmAddColumn editor(c.messages());
        editor.setDatabase(&c.db());
        ColumnAddition addition(c.columns(), editor);
        QSignalSpy added(&addition, &ColumnAddition::columnAdded);
        QString okCaption, typeCaption, page;
        // Both start as true, so the later checks for "not shown" also fail if the step did not
        // run.
        bool typeListShown = true, protectedShown = true;
        // Visibility has to be read here, while the window is open; once run() returns the editor
        // is closed and its children would count as hidden anyway.
        whenShown(editor, [&] {
            okCaption = editor.okButton()->text();
            typeCaption = editor.typeLabel()->text();
            typeListShown = editor.typeList()->isVisible();
            protectedShown = editor.protectedBox()->isVisible();
            // Image is the one page told apart here; whatever else is shown, the combo page
            // included, is recorded as "none".
            page = editor.shownPage() == columnchange::ParameterPage::Image ? u"image"_s : u"none"_s;
            editor.captionEdit()->setText(u"Новая"_s);
            editor.okButton()->click();
        });
        QCOMPARE(addition.run(tag, lv), name);
        QCOMPARE(okCaption, u"Добавить"_s);
        QCOMPARE(typeCaption, columntypes::captionForName(type));
        QVERIFY(!typeListShown);
        QVERIFY(!protectedShown); // ProtectedUnlocked is clear
        QCOMPARE(page, type == u"image"_s ? u"image"_s : u"none"_s);
        QVERIFY(c.messages().shown().isEmpty());
        QCOMPARE(added.count(), 1);
        // The signal's second argument is the field name, the same one that run() returned.
        QCOMPARE(added.first().at(1).toString(), name);

        // The table held, the file and the schema all have it.
        Dataset &table = c.columns().table(lv);
        // This check comes first because the next line uses the index to fetch the field, and a
        // missing field would give a negative one.
        QVERIFY(table.fieldIndex(name) >= 0);
        QCOMPARE(int(table.field(table.fieldIndex(name)).kind), kind);
        QVERIFY(c.fileFields(table.tableName()).contains(name));
        // The comparison is by list, so the order of the children counts as well as their values.
        // Booleans are written as -1 for true and 0 for false.
        QStringList expected{u"Name="_s + name, u"Caption=Новая"_s, u"Visible=-1"_s, u"Protected=0"_s,
                             u"Type="_s + type};
        // The step leaves both spin boxes alone, so these are the editor's starting sizes. Height
        // comes before Width in the entry.
        if (type == u"image"_s)
            expected << u"Height=50"_s << u"Width=100"_s;
        QCOMPARE(c.entryChildren(lv, name), expected);
        // A new entry goes to the end of its level, after the existing ones.
        QCOMPARE(c.entryNames(lv).last(), name);
    }

    // Different values for the two sides, 80 wide and 40 high, would reveal a swap of the boxes or
    // of the elements.
    void imageSizeFromTheSpinBoxes()
    {
        ColumnsCatalog c;
        TfrmAddColumn editor(c.messages());
        ColumnAddition addition(c.columns(), editor);
        whenShown(editor, [&] {
            editor.captionEdit()->setText(u"Фото"_s);
            editor.imageWidthBox()->setValue(80);
            editor.imageHeightBox()->setValue(40);
            editor.okButton()->click();
        });
        QCOMPARE(addition.run(5, FieldLevel::Master), u"tblCurrent6_TImage"_s);
        // mid(5) skips the children common to all types: Name, Caption, Visible, Protected and
        // Type. What is left is the picture size, nothing more.
        QCOMPARE(c.entryChildren(FieldLevel::Master, u"tblCurrent6_TImage"_s).mid(5),
                 (QStringList{u"Height=40"_s, u"Width=80"_s}));
    }

    void emptyCaptionIsRefused_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::newRow("empty") << QString();
    }

    // The schema text and the file's field list are taken before the attempt and compared whole
    // afterwards, so a half-made column in either place would show.
    void emptyCaptionIsRefused()
    {
        QFETCH(QString, caption);
        ColumnsCatalog c;
        const QString schemaBefore = c.schemaText();
        const QStringList fieldsBefore = c.fileFields(u"tblCurrent"_s);
        TfrmAddColumn editor(c.messages());
        ColumnAddition addition(c.columns(), editor);
        QSignalSpy added(&addition, &ColumnAddition::columnAdded);
        bool stillOpen = false, captionFocused = false;
        whenShown(editor, [&] {
            editor.captionEdit()->setText(caption);
            editor.okButton()->click();
            stillOpen = editor.isVisible();
            captionFocused = editor.focusWidget() == editor.captionEdit();
            // After the refusal the editor is still open, so Cancel is what ends the modal run;
            // without it run() would not return.
            editor.cancelButton()->click();
        });
        QCOMPARE(addition.run(0, FieldLevel::Master), QString());
        QVERIFY(stillOpen);
        QVERIFY(captionFocused);
        QCOMPARE(c.messages().shown().size(), 1);
        QCOMPARE(c.messages().shown().first().text, u"Введите название колонки"_s);
        QCOMPARE(c.messages().shown().first().caption, u"ОШИБКА"_s);
        QCOMPARE(c.messages().shown().first().icon, MessageSink::Icon::Error);
        QCOMPARE(c.schemaText(), schemaBefore);
        QCOMPARE(c.fileFields(u"tblCurrent"_s), fieldsBefore);
        QCOMPARE(added.count(), 0);
    }

    // One editor and one ColumnAddition serve both runs, so the second run also shows that the
    // first left nothing behind that disturbs it.
    void enterAddsEscCancels()
    {
        ColumnsCatalog c;
        TfrmAddColumn editor(c.messages());
        ColumnAddition addition(c.columns(), editor);
        whenShown(editor, [&] {
            QTest::keyClicks(editor.captionEdit(), u"Size"_s);
            QTest::keyClick(editor.captionEdit(), Qt::Key_Return);
        });
        QCOMPARE(addition.run(0, FieldLevel::Master), u"tblCurrent6"_s);
        // Child 1 is the caption, right after the name. The keys are typed into the field rather
        // than set, so text left in it could have ended up here too.
        QCOMPARE(c.entryChildren(FieldLevel::Master, u"tblCurrent6"_s).at(1), u"Caption=Size"_s);

        // Taken after the first run, so that the comparison below covers the cancelled run alone
        // and not the column that Enter added.
        const QString schemaBefore = c.schemaText();
        whenShown(editor, [&] {
            QTest::keyClicks(editor.captionEdit(), u"Other"_s);
            QTest::keyClick(editor.captionEdit(), Qt::Key_Escape);
        });
        QCOMPARE(addition.run(1, FieldLevel::Master), QString());
        QCOMPARE(c.schemaText(), schemaBefore);
        QVERIFY(!c.fileFields(u"tblCurrent"_s).contains(u"tblCurrent7"_s));
    }

    // The tags in use run from 0 to 6, which makes 7 the first one past the end. No step is
    // registered here: run() has to return by itself, and a window that did open would block the
    // test.
    void tagOutOfRangeShowsNothing()
    {
        ColumnsCatalog c;
        TfrmAddColumn editor(c.messages());
        ColumnAddition addition(c.columns(), editor);
        QSignalSpy shown(&editor, &TfrmAddColumn::shown);
        QCOMPARE(addition.run(7, FieldLevel::Master), QString());
        QCOMPARE(shown.count(), 0);
    }

    // The order of the detail captions matters to other tests, which select row 1 to get "Размер".
    void dialogListsNoSystemFields_data()
    {
        QTest::addColumn<bool>("detailSetupOpen");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("master") << false << QStringList{u"Название"_s};
        QTest::newRow("detail setup open") << true << QStringList{u"Фото"_s, u"Размер"_s};
    }

    // show() is used instead of exec(), so the test goes on while the dialog is open. The first
    // row is current from the start, which is why other tests can call editSelected() or
    // deleteSelected() without selecting anything.
    void dialogListsNoSystemFields()
    {
        QFETCH(bool, detailSetupOpen);
        QFETCH(QStringList, listed);
        ColumnsCatalog c;
        TfrmAddColumn editor(c.messages());
        TfrmColumns dialog(c.columns(), c.store(), editor, c.messages());
        QCOMPARE(dialog.windowTitle(), u"Колонки"_s);
        dialog.setDetailSetupOpen(detailSetupOpen);
        dialog.show();
        QCOMPARE(dialog.listed(), listed);
        QCOMPARE(dialog.list()->currentRow(), 0);
        QCOMPARE(dialog.editButton()->text(), u"Редактировать"_s);
        QCOMPARE(dialog.deleteButton()->text(), u"Удалить"_s);
        QCOMPARE(dialog.closeButton()->text(), u"Закрыть"_s);
    }

    void editDropsLineCountKeepsAlignment()
    {
        ColumnsCatalog c;
        TfrmAddColumn editor(c.messages());
        // With this set the editor offers the "Protected" box, and the column's stored -1 must
        // arrive there as a tick.
        editor.setProtectedUnlocked(true);
        TfrmColumns dialog(c.columns(), c.store(), editor, c.messages());
        QSignalSpy closed(&dialog, &TfrmColumns::closed);
        dialog.show();
        QString okCaption, caption;
        bool protectedTicked = false;
        whenShown(editor, [&] {
            okCaption = editor.okButton()->text();
            caption = editor.captionEdit()->text();
            protectedTicked = editor.protectedBox()->isChecked();
            editor.captionEdit()->setText(u"Имя"_s);
            editor.okButton()->click();
        });
        // Real mouse events need a window that is on screen and laid out, otherwise the item's
        // rectangle could not be relied on.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QPoint at = dialog.list()->visualItemRect(dialog.list()->item(0)).center();
        // visualItemRect() gives viewport coordinates, so the events go to the viewport and not to
        // the list itself. The double click runs the whole modal edit, and the values recorded by
        // the step are ready when it returns.
        QTest::mouseClick(dialog.list()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(dialog.list()->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(okCaption, u"Изменить"_s);
        QCOMPARE(caption, u"Название"_s);
        QVERIFY(protectedTicked);
        // The same editor object also serves adding, so edit mode must be off again once the edit
        // is over.
        QVERIFY(!editor.state().editMode);
        // Comparing the full list proves both halves: no "LineCount" among the children, and
        // "Alignment" still there behind "Type".
        QCOMPARE(c.entryChildren(FieldLevel::Master, u"tblCurrent4"_s),
                 (QStringList{u"Name=tblCurrent4"_s, u"Caption=Имя"_s, u"Visible=-1"_s, u"Protected=-1"_s,
                              u"Type=varchar"_s, u"Alignment=Left"_s}));
        // The database field keeps its name; the list shows the new caption.
        QVERIFY(c.fileFields(u"tblCurrent"_s).contains(u"tblCurrent4"_s));
        QCOMPARE(dialog.listed(), QStringList{u"Имя"_s});
        QVERIFY(dialog.hasChanges());
        dialog.closeButton()->click();
        // A dialog with changes closes as Accepted and passes true with closed(), even though the
        // button pressed was the closing one.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(closed.count(), 1);
        QCOMPARE(closed.first().first().toBool(), true);
    }

    // Counterpart of the test above: with no change made, the dialog ends as Rejected and closed()
    // carries false.
    void cancelledEditChangesNothing()
    {
        ColumnsCatalog c;
        TfrmAddColumn editor(c.messages());
        TfrmColumns dialog(c.columns(), c.store(), editor, c.messages());
        QSignalSpy closed(&dialog, &TfrmColumns::closed);
        dialog.show();
        const QString before = c.schemaText();
        whenShown(editor, [&] {
            editor.captionEdit()->setText(u"Имя"_s);
            editor.cancelButton()->click();
        });
        QVERIFY(!dialog.editSelected());
        QCOMPARE(c.schemaText(), before);
        QVERIFY(!dialog.hasChanges());
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(closed.count(), 1);
        QCOMPARE(closed.first().first().toBool(), false);
    }

    void entryThatDoesNotConvertIsReported()
    {
        ColumnsCatalog c;
        QString text = c.schemaText();
        // The pattern must match the catalog's text exactly, with no space between the elements.
        // If it stopped matching, the entry would stay valid and the editor would open with no
        // step to close it.
        text.replace(u"<Visible>-1</Visible><Protected>-1</Protected>"_s, u"<Visible>ja</Visible>"_s);
        c.store().write(u"table.xml"_s, text);
        TfrmAddColumn editor(c.messages());
        QSignalSpy editorShown(&editor, &TfrmAddColumn::shown);
        TfrmColumns dialog(c.columns(), c.store(), editor, c.messages());
        dialog.show();
        QVERIFY(!dialog.editSelected());
        QCOMPARE(editorShown.count(), 0);
        QCOMPARE(c.messages().shown().size(), 1);
        QCOMPARE(c.messages().shown().first().caption, u"ОШИБКА"_s);
        // The comparison is with the altered text, so the unreadable entry must stay in the schema
        // just as it was.
        QCOMPARE(c.schemaText(), text);
    }

    void editingAListColumnShowsItsValues()
    {
        ColumnsCatalog c;
        TfrmAddColumn editor(c.messages());
        editor.setDatabase(&c.db());
        TfrmColumns dialog(c.columns(), c.store(), editor, c.messages());
        dialog.setDetailSetupOpen(true);
        dialog.show();
        dialog.list()->setCurrentRow(1); // "Размер", a list column
        bool comboPage = false;
        QStringList values;
        whenShown(editor, [&] {
            comboPage = editor.shownPage() == columnchange::ParameterPage::Combo;
            // The values are read while the editor is open on this column. They belong to the two
            // tblCombo rows of "tblDetails9".
            values = editor.comboQuery()->values();
            editor.okButton()->click();
        });
        QVERIFY(dialog.editSelected());
        QVERIFY(comboPage);
        QCOMPARE(values, (QStringList{u"M"_s, u"S"_s}));
    }

    // No step is registered, since deleting opens no window; the empty message list shows that
    // nothing was asked there either. The field must go from the file and its entry from the
    // schema, both under the same name.
    void deleteWithoutAQuestion()
    {
        ColumnsCatalog c;
        TfrmAddColumn editor(c.messages());
        TfrmColumns dialog(c.columns(), c.store(), editor, c.messages());
        dialog.setDetailSetupOpen(true);
        dialog.show();
        dialog.list()->setCurrentRow(1); // "Размер"
        dialog.deleteButton()->click();
        QVERIFY(c.messages().shown().isEmpty());
        QVERIFY(!c.fileFields(u"tblDetails"_s).contains(u"tblDetails9"_s));
        QVERIFY(!c.entryNames(FieldLevel::Details).contains(u"tblDetails9"_s));
        QCOMPARE(dialog.listed(), QStringList{u"Фото"_s});
        QVERIFY(dialog.hasChanges());
        // Its value list stays, and the master table was not touched.
        QCOMPARE(comboRows(c.db(), "tblDetails9"), 2);
        QVERIFY(c.fileFields(u"tblCurrent"_s).contains(u"tblCurrent4"_s));
    }

    // The master list has a single row, so one deletion empties it. A further call then finds
    // nothing selected and returns false.
    void deletingTheLastColumnDisablesTheButtons()
    {
        ColumnsCatalog c;
        TfrmAddColumn editor(c.messages());
        TfrmColumns dialog(c.columns(), c.store(), editor, c.messages());
        dialog.show();
        QVERIFY(dialog.deleteSelected());
        QVERIFY(dialog.listed().isEmpty());
        QVERIFY(!dialog.deleteButton()->isEnabled());
        QVERIFY(!dialog.editButton()->isEnabled());
        QVERIFY(!dialog.deleteSelected());
        // The system fields are still in the table.
        QCOMPARE(c.fileFields(u"tblCurrent"_s), (QStringList{u"ID"_s, u"Wizard"_s, u"GUID"_s, u"TS"_s}));
    }
};

// Widgets need a full QApplication, which this macro creates. The moc include has to follow
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestFrmColumns)
#include "tst_frmcolumns.moc"
