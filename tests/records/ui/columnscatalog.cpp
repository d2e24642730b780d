// The catalog fixture of the column window tests.

#include "columnscatalog.h"

#include "core/datasetsql.h"
#include "schema/tableschema.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDomElement>
#include <QStringBuilder>
#include <QTest>

using namespace Qt::StringLiterals;

namespace vellumix::testing {

namespace {
// Builds a throwaway catalog in which the database tables, the schema document and the objects
// working on them agree with each other. The constructor creates and fills the tables, stores this
// schema, then loads the datasets and finally hands everything to RecordColumns. The query methods
// go back to the database or the stored document on each call, so a test sees what was saved.
// Column names here must match the CREATE TABLE statements below.
const QString kSchema = uR"(<?xml version="1.0" encoding="windows-1251"?>
<Table>
  <General><RowCount>2</RowCount></General>
  <Fields>
    <Field><Name>ID</Name><Caption>Код</Caption><Type>Integer</Type></Field>
    <Field><Name>Wizard</Name><Caption>Мастер</Caption><Type>varchar</Type></Field>
    <Field><Name>GUID</Name><Caption>ГИД</Caption><Type>varchar</Type></Field>
    <Field><Name>TS</Name><Caption>Изменено</Caption><Type>date</Type></Field>
    <Field><Name>tblCurrent4</Name><Caption>Название</Caption><Visible>-1</Visible><Protected>-1</Protected><Type>varchar</Type><Alignment>Left</Alignment><LineCount>3</LineCount><Disabled>True</Disabled></Field>
  </Fields>
  <Details>
    <Fields>
      <Field><Name>ID</Name><Caption>Код строки</Caption><Type>Integer</Type></Field>
      <Field><Name>CurrentID</Name><Caption>Запись</Caption><Type>Integer</Type></Field>
      <Field><Name>tblDetails4_TImage</Name><Caption>Фото</Caption><Visible>0</Visible><Protected>0</Protected><Type>image</Type><Alignment>Center</Alignment><Height>60</Height><Width>120</Width></Field>
      <Field><Name>tblDetails9</Name><Caption>Размер</Caption><Visible>-1</Visible><Protected>0</Protected><Type>combo</Type></Field>
    </Fields>
  </Details>
</Table>
)"_s;
} // namespace

// The order matters: tables and rows first, then the document store, then the datasets that read
// the tables, and last the RecordColumns that is given all of them. Members are destroyed in
// reverse order of declaration, so the database closes after its users and before the temporary
// directory is removed.
ColumnsCatalog::ColumnsCatalog()
{
    QVERIFY(m_dir.isValid());
    m_db = std::make_unique<SQLite::Database>(m_dir.filePath(u"database.edb"_s).toStdString(),
                                              SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    SQLite::Database &db = *m_db;
    // Skips waiting for the disk; the file is thrown away after the test, so surviving a power
    // loss does not matter.
    db.exec("PRAGMA synchronous = OFF");
    db.exec("CREATE TABLE tblCurrent (ID INTEGER PRIMARY KEY AUTOINCREMENT, Wizard VARCHAR(512), "
            "GUID VARCHAR(38), TS DATETIME, tblCurrent4 VARCHAR(512))");
    db.exec("CREATE TABLE tblDetails (ID INTEGER PRIMARY KEY AUTOINCREMENT, CurrentID INTEGER, "
            "tblDetails4_TImage VARCHAR(512), tblDetails9 VARCHAR(512))");
    db.exec("CREATE TABLE tblCombo (ID INTEGER PRIMARY KEY AUTOINCREMENT, ColumnName VARCHAR(512), "
            "Value VARCHAR(512), Description TEXT, Image BLOB)");
    db.exec("INSERT INTO tblCurrent (ID, tblCurrent4) VALUES (1, 'one'), (2, 'two')");
    // Both detail rows belong to record 1 and record 2 has none. One picture key is set and the
    // other is NULL.
    db.exec("INSERT INTO tblDetails (ID, CurrentID, tblDetails4_TImage, tblDetails9) VALUES "
            "(1, 1, 'k1', 'S'), (2, 1, NULL, 'M')");
    // 'M' goes in before 'S', so table order differs from descending value order, and the row of
    // 'other' shows whether a list is filtered by column.
    db.exec("INSERT INTO tblCombo (ColumnName, Value) VALUES ('tblDetails9', 'M'), ('tblDetails9', 'S'), "
            "('other', 'X')");
    DocumentStore::ensureTable(db);
    m_store.setDatabase(&db);
    m_store.write(TableSchema::documentName(), kSchema);
    m_master.load(db);
    m_details = std::make_unique<TableDataset>(db);
    m_details->open();
    m_columns = std::make_unique<RecordColumns>(db, m_master, *m_details, m_store, m_messages);
}

// Defined here because the header only forward-declares SQLite::Database, and unique_ptr needs the
// complete type to delete it.
ColumnsCatalog::~ColumnsCatalog() = default;

QString ColumnsCatalog::schemaText() const
{
    return m_store.read(TableSchema::documentName());
}

// Asks the database and not the schema document, so a test can notice when the two drift apart.
QStringList ColumnsCatalog::fileFields(const QString &table)
{
    QStringList out;
    for (const FieldDef &f : datasetsql::tableFields(*m_db, table))
        out.append(f.name);
    return out;
}

QStringList ColumnsCatalog::entryChildren(FieldLevel level, const QString &name) const
{
    QStringList out;
    const TableSchema s = TableSchema::load(m_store);
    const FieldEntry e = s.findFields(level).findByName(name);
    // Walks child elements only, in document order, so both the set of elements and their order
    // can be compared, for example "Name=tblDetails9" first. A null element gives an empty list.
    for (QDomElement c = e.element().firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        out.append(c.tagName() % u'=' % c.text());
    return out;
}

QStringList ColumnsCatalog::entryNames(FieldLevel level) const
{
    return TableSchema::load(m_store).findFields(level).names();
}

} // namespace vellumix::testing
