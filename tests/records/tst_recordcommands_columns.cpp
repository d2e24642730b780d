// Column changes on a catalog: a new column in the table and in "table.xml" together (names
// tblCurrent6 and tblDetails5_TImage, every type, an empty caption refused, a failing step
// undone), editing an entry ("LineCount" dropped, "Alignment" and "Protected" kept) and deleting
// a column (field and entry, nothing else).

#include "core/datasetsql.h"
#include "core/documentstore.h"
#include "core/memorydataset.h"
#include "core/tabledataset.h"
#include "platform/messages.h"
#include "records/recordcolumns.h"
#include "schema/schemaerror.h"
#include "schema/tableschema.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;

namespace {

// One schema serves every test, so its details matter. tblCurrent4 carries LineCount and Disabled,
// which an edit drops. In the details list ID and tblDetails9 share the caption "Размер", so a
// lookup by caption has two candidates. RowCount is a value outside the field lists, which shows
// whether adding a column leaves the rest of the document alone.
const QString kSchema = uR"(<?xml version="1.0" encoding="windows-1251"?>
<Table>
  <General><RowCount>2</RowCount></General>
  <Fields>
    <Field><Name>ID</Name><Caption>Код</Caption><Type>Integer</Type></Field>
    <Field><Name>tblCurrent4</Name><Caption>Название</Caption><Visible>-1</Visible><Protected>-1</Protected><Type>varchar</Type><Alignment>Left</Alignment><LineCount>3</LineCount><Disabled>True</Disabled></Field>
  </Fields>
  <Details>
    <Fields>
      <Field><Name>ID</Name><Caption>Размер</Caption><Type>Integer</Type></Field>
      <Field><Name>tblDetails4_TImage</Name><Caption>Фото</Caption><Visible>0</Visible><Protected>0</Protected><Type>image</Type><Alignment>Center</Alignment><Height>60</Height><Width>120</Width></Field>
      <Field><Name>tblDetails9</Name><Caption>Размер</Caption><Visible>-1</Visible><Protected>0</Protected><Type>varchar</Type></Field>
    </Fields>
  </Details>
</Table>
)"_s;

// tblCurrent: ID, Wizard, GUID, TS, tblCurrent4 (five fields); tblDetails: ID, CurrentID,
// tblDetails4_TImage and tblDetails9 (four fields).
class Catalog
{
public:
    // Builds the catalog from the bottom up: tables and rows first, then the schema document, then
    // the two datasets over the finished tables, and last the RecordColumns that joins them. The
    // datasets must come after the CREATE and INSERT statements, because they take their fields
    // and rows from the file.
    Catalog()
    {
        QVERIFY(m_dir.isValid());
        m_db = std::make_unique<SQLite::Database>(m_dir.filePath(u"database.edb"_s).toStdString(),
                                                  SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        SQLite::Database &db = *m_db;
        // The file lives only as long as the test, so waiting for the disk on each commit would
        // cost time and gain nothing.
        db.exec("PRAGMA synchronous = OFF");
        // The number of fields decides the names the tests expect: a new column takes the count
        // plus one. Five fields here give tblCurrent6, four in tblDetails give tblDetails5. Adding
        // a field to either CREATE statement shifts every expected name.
        db.exec("CREATE TABLE tblCurrent (ID INTEGER PRIMARY KEY AUTOINCREMENT, Wizard VARCHAR(512), "
                "GUID VARCHAR(38), TS DATETIME, tblCurrent4 VARCHAR(512))");
        db.exec("CREATE TABLE tblDetails (ID INTEGER PRIMARY KEY AUTOINCREMENT, CurrentID INTEGER, "
                "tblDetails4_TImage VARCHAR(512), tblDetails9 VARCHAR(512))");
        db.exec("CREATE TABLE tblCombo (ID INTEGER PRIMARY KEY AUTOINCREMENT, ColumnName VARCHAR(512), "
                "Value VARCHAR(512), Description TEXT, Image BLOB)");
        db.exec("INSERT INTO tblCurrent (ID, tblCurrent4) VALUES (1, 'one'), (2, 'two')");
        db.exec("INSERT INTO tblDetails (ID, CurrentID, tblDetails4_TImage, tblDetails9) VALUES "
                "(1, 1, 'k1', 'S'), (2, 1, NULL, 'M')");
        // A value list for tblDetails9. deleteColumn() removes that column and then counts this
        // table, expecting the row still to be there.
        db.exec("INSERT INTO tblCombo (ColumnName, Value) VALUES ('tblDetails9', 'S')");
        // The store's table has to exist before the schema is written into it below. Because the
        // document is already stored, a later change of it is an UPDATE, which is what the
        // refusing trigger on tblXml relies on.
        DocumentStore::ensureTable(db);
        m_store.setDatabase(&db);
        m_store.write(TableSchema::documentName(), kSchema);
        m_master.load(db);
        m_details = std::make_unique<TableDataset>(db);
        m_details->open();
        // The message sink is the scripted one, so a refusal can be read back through messages()
        // instead of opening a box.
        m_columns = std::make_unique<RecordColumns>(db, m_master, *m_details, m_store, m_messages);
    }

    SQLite::Database &db() { return *m_db; }
    DocumentStore &store() { return m_store; }
    MemoryDataset &master() { return m_master; }
    TableDataset &details() { return *m_details; }
    ScriptedMessages &messages() { return m_messages; }
    RecordColumns &columns() { return *m_columns; }
    Dataset &table(FieldLevel level) { return m_columns->table(level); }

    QString schemaText() const { return m_store.read(TableSchema::documentName()); }
    // Asks the database for the table's fields, not the dataset held in memory. Comparing both
    // shows a column that was added or removed on one side only.
    QStringList fileFields(const QString &table)
    {
        QStringList out;
        for (const FieldDef &f : datasetsql::tableFields(*m_db, table))
            out.append(f.name);
        return out;
    }
    // The children of an entry as "Name=text" in document order.
    QStringList entryChildren(FieldLevel level, const QString &name) const
    {
        QStringList out;
        // Loads the schema from the store on each call, so the tests see what was really written
        // and not a copy left over from before the change.
        const TableSchema s = TableSchema::load(m_store);
        const FieldEntry e = s.findFields(level).findByName(name);
        // Steps from element to element, so whitespace between tags is not listed. For tblCurrent4
        // the list starts with "Name=tblCurrent4", "Caption=Название". Order and duplicates are
        // kept, which makes a comparison with an expected list strict on both.
        for (QDomElement c = e.element().firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            out.append(c.tagName() % u'=' % c.text());
        return out;
    }

private:
    // Members are destroyed in reverse order, so the directory, declared first, goes last:
    // RecordColumns and the datasets go before the connection, and the connection is closed before
    // its file is removed. Keep this order when adding members.
    QTemporaryDir m_dir;
    std::unique_ptr<SQLite::Database> m_db;
    DocumentStore m_store;
    MemoryDataset m_master;
    std::unique_ptr<TableDataset> m_details;
    ScriptedMessages m_messages;
    std::unique_ptr<RecordColumns> m_columns;
};

// Fills in only the caption and the type; everything else stays at the defaults of
// ColumnEditorValues. The tests that need alignment, size or a name set them afterwards.
ColumnEditorValues values(const QString &caption, ColumnType type)
{
    ColumnEditorValues v;
    v.caption = caption;
    v.typeName = columntypes::name(type);
    return v;
}

QString levelTable(FieldLevel level)
{
    return level == FieldLevel::Master ? u"tblCurrent"_s : u"tblDetails"_s;
}

} // namespace

// Runs column additions, edits and deletions against a fresh Catalog per test and per data row, so
// no test depends on another's changes. The failure tests share one pattern: take the schema text,
// and where needed the field lists, make one step fail, then compare the held table, the file and
// the schema with what was taken.
class TestRecordColumns final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests and points the standard paths at test locations, so nothing lands
    // among the user's own settings and data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The enums travel as int, which QFETCH handles without registering a metatype; addColumn()
    // casts them back. Integer and money both end as Float fields, and only the image type adds a
    // suffix to the name.
    void addColumn_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        const int m = int(FieldLevel::Master), d = int(FieldLevel::Details);
        QTest::newRow("master varchar")
            << m << int(ColumnType::Varchar) << u"tblCurrent6"_s << int(FieldKind::Text);
        QTest::newRow("master Integer")
            << m << int(ColumnType::Integer) << u"tblCurrent6"_s << int(FieldKind::Float);
        QTest::newRow("master money")
            << m << int(ColumnType::Money) << u"tblCurrent6"_s << int(FieldKind::Float);
        QTest::newRow("master date") << m << int(ColumnType::Date) << u"tblCurrent6"_s
                                     << int(FieldKind::Date);
        QTest::newRow("master bool") << m << int(ColumnType::Bool) << u"tblCurrent6"_s
                                     << int(FieldKind::Bool);
        QTest::newRow("master image")
            << m << int(ColumnType::Image) << u"tblCurrent6_TImage"_s << int(FieldKind::Text);
        QTest::newRow("master combo")
            << m << int(ColumnType::Combo) << u"tblCurrent6"_s << int(FieldKind::Text);
        QTest::newRow("details varchar")
            << d << int(ColumnType::Varchar) << u"tblDetails5"_s << int(FieldKind::Text);
        // Four fields, and tblDetails5_TImage is free.
        QTest::newRow("details image")
            << d << int(ColumnType::Image) << u"tblDetails5_TImage"_s << int(FieldKind::Text);
    }

    void addColumn()
    {
        QFETCH(int, level);
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(int, kind);
        Catalog c;
        const FieldLevel lv = FieldLevel(level);
        ColumnEditorValues v = values(u"Новая"_s, ColumnType(type));
        // A name put in by the caller must have no effect: the expected name comes from the field
        // count alone.
        v.name = u"ignored"_s;
        v.alignment = schemavalues::CellAlignment::Right;
        // Width and height are set for every type, yet only an image entry is expected to store
        // them, as the list below checks.
        v.width = 80;
        v.height = 40;
        QCOMPARE(c.columns().addColumn(lv, v), name);
        QVERIFY(c.messages().shown().isEmpty());
        // In the table held, in the file (the master table is saved) and in the schema.
        const int f = c.table(lv).fieldIndex(name);
        QVERIFY(f >= 0);
        QCOMPARE(int(c.table(lv).field(f).kind), kind);
        QVERIFY(c.fileFields(levelTable(lv)).contains(name));
        // Visible and Protected are not set above, so -1 and 0 come from the defaults. The
        // comparison is by position, so the order of the children is part of the check: an image
        // entry has eight, with Height before Width, any other type six.
        QStringList expected{u"Name="_s + name,
                             u"Caption=Новая"_s,
                             u"Visible=-1"_s,
                             u"Protected=0"_s,
                             u"Type="_s + columntypes::name(ColumnType(type)),
                             u"Alignment=Right"_s};
        if (ColumnType(type) == ColumnType::Image)
            expected << u"Height=40"_s << u"Width=80"_s;
        QCOMPARE(c.entryChildren(lv, name), expected);
        // The entry is the last of its list; the rows keep their values.
        QCOMPARE(TableSchema::load(c.store()).findFields(lv).names().last(), name);
        QCOMPARE(c.table(lv).recordCount(), 2);
        // The rows that already existed get no value in the new column, not an empty text or a
        // zero.
        QVERIFY(!c.table(lv).valueAt(0, name).isValid());
        QCOMPARE(TableSchema::load(c.store()).parameter(u"RowCount"_s), u"2"_s);
    }

    // The count is taken anew for each column: five fields give 6, six give 7, and seven give 8
    // for the name asked for last. The image suffix follows the number.
    void secondColumnGetsTheNextNumber()
    {
        Catalog c;
        QCOMPARE(c.columns().addColumn(FieldLevel::Master, values(u"A"_s, ColumnType::Varchar)),
                 u"tblCurrent6"_s);
        QCOMPARE(c.columns().addColumn(FieldLevel::Master, values(u"B"_s, ColumnType::Varchar)),
                 u"tblCurrent7"_s);
        QCOMPARE(c.columns().newFieldName(FieldLevel::Master, ColumnType::Image), u"tblCurrent8_TImage"_s);
    }

    void emptyCaptionIsRefused_data()
    {
        QTest::addColumn<int>("level");
        QTest::newRow("master") << int(FieldLevel::Master);
        QTest::newRow("details") << int(FieldLevel::Details);
    }

    void emptyCaptionIsRefused()
    {
        QFETCH(int, level);
        Catalog c;
        const FieldLevel lv = FieldLevel(level);
        const QString before = c.schemaText();
        const QStringList fields = c.table(lv).fieldNames();
        const QStringList inFile = c.fileFields(levelTable(lv));
        // A refused column is reported by an empty name together with a single message, not by an
        // exception.
        QCOMPARE(c.columns().addColumn(lv, values(QString(), ColumnType::Money)), QString());
        QCOMPARE(c.messages().shown().size(), 1);
        QCOMPARE(c.messages().shown().first().text, u"Введите название колонки"_s);
        QCOMPARE(c.messages().shown().first().caption, u"ОШИБКА"_s);
        QCOMPARE(c.messages().shown().first().icon, MessageSink::Icon::Error);
        QCOMPARE(c.schemaText(), before);
        QCOMPARE(c.table(lv).fieldNames(), fields);
        QCOMPARE(c.fileFields(levelTable(lv)), inFile);
        // The refusal must come before the held table is touched, or a later save would have
        // something to write.
        QVERIFY(!c.master().isModified());
    }

    void failingSchemaWriteTakesTheFieldBack_data()
    {
        QTest::addColumn<int>("level");
        QTest::newRow("master") << int(FieldLevel::Master);
        QTest::newRow("details") << int(FieldLevel::Details);
    }

    void failingSchemaWriteTakesTheFieldBack()
    {
        QFETCH(int, level);
        Catalog c;
        const FieldLevel lv = FieldLevel(level);
        const QString before = c.schemaText();
        const QStringList fields = c.table(lv).fieldNames();
        // The trigger aborts every UPDATE of the stored documents while reads still work. The
        // addition therefore fails at the schema write, and the field has to be taken out again
        // from both the table held and the file.
        c.db().exec(
            "CREATE TRIGGER refuse BEFORE UPDATE ON tblXml BEGIN SELECT RAISE(ABORT, 'read only'); END");
        // The database error must reach the caller after the undoing, not be swallowed or turned
        // into an empty name.
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception,
                                 c.columns().addColumn(lv, values(u"Новая"_s, ColumnType::Varchar)));
        QCOMPARE(c.table(lv).fieldNames(), fields);
        QVERIFY(!c.fileFields(levelTable(lv))
                     .contains(lv == FieldLevel::Master ? u"tblCurrent6"_s : u"tblDetails5"_s));
        QCOMPARE(c.schemaText(), before);
        // Once the store takes writes again, the same column is added under the same name.
        c.db().exec("DROP TRIGGER refuse");
        QCOMPARE(c.columns().addColumn(lv, values(u"Новая"_s, ColumnType::Varchar)),
                 lv == FieldLevel::Master ? u"tblCurrent6"_s : u"tblDetails5"_s);
    }

    void failingMasterSaveTakesEverythingBack()
    {
        Catalog c;
        const QString before = c.schemaText();
        c.db().exec(
            "CREATE TRIGGER refuse BEFORE UPDATE ON tblCurrent BEGIN SELECT RAISE(ABORT, 'locked'); END");
        // A pending change of a row makes the save write rows too, which the trigger refuses.
        QVERIFY(c.master().edit());
        c.master().setValue(u"tblCurrent4"_s, u"changed"_s);
        QVERIFY(c.master().post());
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception,
                                 c.columns().addColumn(FieldLevel::Master, values(u"X"_s, ColumnType::Date)));
        QVERIFY(!c.master().hasField(u"tblCurrent6"_s));
        QVERIFY(!c.fileFields(u"tblCurrent"_s).contains(u"tblCurrent6"_s));
        QCOMPARE(c.schemaText(), before);
        // Undoing the column must not undo the user's own edit: "changed" stays in the held table
        // although the file refused it.
        QCOMPARE(c.master().valueAt(0, u"tblCurrent4"_s), QVariant(u"changed"_s)); // still pending
    }

    void damagedSchemaChangesNothing()
    {
        Catalog c;
        // Unclosed tags make the document unreadable as XML. The error must leave tblDetails with
        // its four fields and the damaged text as it was, not replaced by a fresh schema.
        c.store().write(TableSchema::documentName(), u"<Table><Fields>"_s);
        QVERIFY_THROWS_EXCEPTION(
            SchemaError, c.columns().addColumn(FieldLevel::Details, values(u"X"_s, ColumnType::Bool)));
        QCOMPARE(c.fileFields(u"tblDetails"_s),
                 (QStringList{u"ID"_s, u"CurrentID"_s, u"tblDetails4_TImage"_s, u"tblDetails9"_s}));
        QCOMPARE(c.schemaText(), u"<Table><Fields>"_s);
    }

    void editDropsWhatTheEditorDoesNotWrite()
    {
        Catalog c;
        const FieldEntry entry =
            columnchange::entryByCaption(TableSchema::load(c.store()), FieldLevel::Master, u"Название"_s);
        // Loads the entry into editor values as an editor would, so that what is not changed below
        // is written back from the entry: Protected=-1 and Alignment=Left survive this way.
        ColumnEditorValues v = columnchange::loadEntry(entry);
        QVERIFY(v.protectedField); // the box shows the entry ticked
        v.caption = u"Имя"_s;
        v.name = u"tblCurrent99"_s; // the field keeps its name whatever the editor holds
        // The entry is looked up by its old caption, while the new one, "Имя", travels in the
        // values.
        QVERIFY(c.columns().editColumn(FieldLevel::Master, u"Название"_s, v));
        // Eight children become six: LineCount=3 and Disabled=True are gone, because the editor
        // values do not carry them over.
        QCOMPARE(c.entryChildren(FieldLevel::Master, u"tblCurrent4"_s),
                 (QStringList{u"Name=tblCurrent4"_s, u"Caption=Имя"_s, u"Visible=-1"_s, u"Protected=-1"_s,
                              u"Type=varchar"_s, u"Alignment=Left"_s}));
        QCOMPARE(c.fileFields(u"tblCurrent"_s).last(), u"tblCurrent4"_s);
    }

    void editWithEmptyCaptionChangesNothing()
    {
        Catalog c;
        const QString before = c.schemaText();
        ColumnEditorValues v = columnchange::loadEntry(
            columnchange::entryByCaption(TableSchema::load(c.store()), FieldLevel::Master, u"Название"_s));
        v.caption.clear();
        // An edit reports refusal by returning false, where an addition returns an empty name; the
        // message is the same.
        QVERIFY(!c.columns().editColumn(FieldLevel::Master, u"Название"_s, v));
        QCOMPARE(c.messages().shown().size(), 1);
        QCOMPARE(c.messages().shown().first().text, u"Введите название колонки"_s);
        QCOMPARE(c.schemaText(), before);
    }

    void deleteColumn_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("field");
        QTest::newRow("master") << int(FieldLevel::Master) << u"Название"_s << u"tblCurrent4"_s;
        QTest::newRow("details picture") << int(FieldLevel::Details) << u"Фото"_s << u"tblDetails4_TImage"_s;
        // The "ID" entry is captioned "Размер" too and comes first: it is never the one deleted.
        QTest::newRow("details, caption shared with ID")
            << int(FieldLevel::Details) << u"Размер"_s << u"tblDetails9"_s;
    }

    void deleteColumn()
    {
        QFETCH(int, level);
        QFETCH(QString, caption);
        QFETCH(QString, field);
        Catalog c;
        const FieldLevel lv = FieldLevel(level);
        QVERIFY(c.columns().deleteColumn(lv, caption));
        QVERIFY(c.messages().shown().isEmpty()); // no question
        QVERIFY(!c.table(lv).hasField(field));
        QVERIFY(!c.fileFields(levelTable(lv)).contains(field));
        // The ID field and its entry are checked in both places. In the shared caption row a
        // lookup that took the first match would hit ID instead of tblDetails9.
        QVERIFY(c.fileFields(levelTable(lv)).contains(u"ID"_s));
        QVERIFY(!TableSchema::load(c.store()).findFields(lv).names().contains(field));
        QVERIFY(TableSchema::load(c.store()).findFields(lv).names().contains(u"ID"_s));
        QCOMPARE(c.table(lv).recordCount(), 2);
        QCOMPARE(c.db().execAndGet("SELECT count(*) FROM tblCombo").getInt(), 1); // value lists stay
    }

    // Both an unknown caption and the caption of the ID entry count as not found: the result is
    // false, and schema and fields stay as they are.
    void deleteUnknownCaptionDoesNothing()
    {
        Catalog c;
        const QString before = c.schemaText();
        QVERIFY(!c.columns().deleteColumn(FieldLevel::Master, u"Нет такой"_s));
        QVERIFY(!c.columns().deleteColumn(FieldLevel::Master, u"Код"_s)); // the system entry's caption
        QCOMPARE(c.schemaText(), before);
        QVERIFY(c.master().hasField(u"tblCurrent4"_s));
    }

    void failingDeleteKeepsTheColumn_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("field");
        QTest::newRow("master") << int(FieldLevel::Master) << u"Название"_s << u"tblCurrent4"_s;
        QTest::newRow("details") << int(FieldLevel::Details) << u"Размер"_s << u"tblDetails9"_s;
    }

    void failingDeleteKeepsTheColumn()
    {
        QFETCH(int, level);
        QFETCH(QString, caption);
        QFETCH(QString, field);
        Catalog c;
        const FieldLevel lv = FieldLevel(level);
        const QString before = c.schemaText();
        Dataset &t = c.table(lv);
        // Places the table on the record with ID 1 by looking up its row, since edit() and
        // setValue() work on the current record.
        QVERIFY(t.setRecNo(t.rowOfId(1)));
        QVERIFY(t.edit());
        t.setValue(field, u"edited"_s);
        QVERIFY(t.post());
        // A view over the column makes the file refuse to drop it; the pending edit of the master
        // table is saved before that.
        const QString view = u"CREATE VIEW keep AS SELECT "_s % field % u" FROM "_s % levelTable(lv);
        c.db().exec(view.toStdString());
        // Expects any std::exception, which covers SQLite::Exception too, so the test fixes that
        // the deletion fails but not which error type reports it.
        QVERIFY_THROWS_EXCEPTION(std::exception, c.columns().deleteColumn(lv, caption));
        QCOMPARE(c.schemaText(), before);
        QVERIFY(c.table(lv).hasField(field));
        // The row is looked up again by its ID, so the check holds even if the failed deletion
        // reloaded the table. The edited value must still be there along with the column.
        QCOMPARE(c.table(lv).valueAt(c.table(lv).rowOfId(1), field), QVariant(u"edited"_s));
        QVERIFY(c.fileFields(levelTable(lv)).contains(field));
    }
};

// The guiless main creates a QCoreApplication, so the tests run without a display; nothing here
// opens a window.
QTEST_GUILESS_MAIN(TestRecordColumns)
#include "tst_recordcommands_columns.moc"
