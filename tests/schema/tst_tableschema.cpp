// The table schema document: loading, navigating, field entries and writing back.

#include "core/documentstore.h"
#include "schema/schemaerror.h"
#include "schema/tableschema.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace vellumix;

namespace {

// Sample document that the tests depend on in detail. tblCurrent2 and tblCurrent4 share a caption,
// which pins down the search order. Disabled is lower-case true in tblCurrent4 and True in Wizard,
// which tells a flag without effect from one that works. The image entry leaves out Protected,
// Disabled, Alignment and LineCount. The import section names tblCurrent5 and tblDetails2, which
// are in neither field list.
const QString kSchema = uR"(<?xml version="1.0" encoding="windows-1251"?>
<Catalog>
  <General>
    <MasterStretch>-1</MasterStretch>
    <Disabled>False</Disabled>
  </General>
  <Fields>
    <Field><Name>ID</Name><Caption>Код</Caption><Type>Integer</Type></Field>
    <Field><Name>tblCurrent1</Name><Caption>Артикул</Caption><Visible>-1</Visible><Protected>0</Protected><Type>varchar</Type></Field>
    <Field><Name>tblCurrent2</Name><Caption>Цена</Caption><Visible>0</Visible><Protected>-1</Protected><Type>money</Type><Alignment>Right</Alignment></Field>
    <Field><Name>tblCurrent3_TImage</Name><Caption>Фото</Caption><Type>image</Type><Height>50</Height><Width>100</Width></Field>
    <Field><Name>tblCurrent4</Name><Caption>Цена</Caption><Type>integer</Type><Disabled>true</Disabled><LineCount>2</LineCount></Field>
    <Field><Name>Wizard</Name><Caption>ГИД</Caption><Type>varchar</Type><Disabled>True</Disabled></Field>
  </Fields>
  <Details>
    <Fields>
      <Field><Name>CurrentID</Name><Caption>Связь</Caption><Type>Integer</Type></Field>
      <Field><Name>tblDetails1</Name><Caption>Рулон</Caption><Type>varchar</Type></Field>
    </Fields>
  </Details>
  <Import>
    <Master><Articul>tblCurrent1</Articul><Qty>tblCurrent5</Qty></Master>
    <Details><Articul>tblDetails1</Articul><Qty>tblDetails2</Qty></Details>
  </Import>
</Catalog>
)"_s;

} // namespace

// A TableSchema is a working copy of the document: load or fromText builds it, changes stay in
// that copy, and save writes it back to the store. Two calls lead to a field list: fields creates
// the elements it needs, while findFields just looks and may return a null list. Where a test
// claims that a change was stored, it reads it back through a second schema object.
class TestTableSchema final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void anyRootNameLoads();
    void fieldLists();
    void fieldEntryValues();
    void findFirstMatch();
    void booleanElements_data();
    void booleanElements();
    void integerElements();
    void detailsPresence_data();
    void detailsPresence();
    void parameters();
    void lookupsCreateOnlyWhenSaved();
    void appendWritesEditorOrder();
    void malformedDocumentIsAnError();
    void emptyDocument();
    void importMapping();

private:
    // The store is given a raw pointer to this database. Members are destroyed in reverse order,
    // so when the suite object goes, the store goes before the database; keep the two declarations
    // in this order.
    std::unique_ptr<SQLite::Database> m_db;
    std::unique_ptr<DocumentStore> m_store;
};

// Qt Test calls a slot named init before each test function and each data row. Everything is
// rebuilt here, so a test may overwrite table.xml, even with broken text, without affecting the
// next one.
void TestTableSchema::init()
{
    m_db = std::make_unique<SQLite::Database>(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    DocumentStore::ensureTable(*m_db);
    m_store = std::make_unique<DocumentStore>(m_db.get());
    m_store->write(u"table.xml"_s, kSchema);
}

// The root element's name is not prescribed: Catalog loads here, and other tests use T.
void TestTableSchema::anyRootNameLoads()
{
    TableSchema s = TableSchema::load(*m_store);
    QCOMPARE(s.root().tagName(), u"Catalog"_s);
    QCOMPARE(s.fields(FieldLevel::Master).count(), 6);
    // Saving keeps the root's name.
    s.setParameter(u"RowCount"_s, u"3"_s);
    // Up to this call RowCount exists in s alone; the reload below would not find it without the
    // save.
    s.save(*m_store);
    const TableSchema again = TableSchema::load(*m_store);
    QCOMPARE(again.document().documentElement().tagName(), u"Catalog"_s);
    QCOMPARE(again.parameter(u"RowCount"_s), u"3"_s);
    // The XML declaration has to survive parsing and writing back, with its encoding name
    // unchanged, although the store hands the text over as a QString.
    QVERIFY(m_store->read(u"table.xml"_s).startsWith(u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>"_s));
}

void TestTableSchema::fieldLists()
{
    TableSchema s = TableSchema::load(*m_store);
    const FieldList master = s.fields(FieldLevel::Master);
    QCOMPARE(master.names(), (QStringList{u"ID"_s, u"tblCurrent1"_s, u"tblCurrent2"_s,
                                          u"tblCurrent3_TImage"_s, u"tblCurrent4"_s, u"Wizard"_s}));
    QCOMPARE(s.fields(FieldLevel::Details).names(), (QStringList{u"CurrentID"_s, u"tblDetails1"_s}));
    // The columns dialog never offers the system fields.
    QStringList user;
    for (const FieldEntry &f : master.userEntries())
        user.append(f.name());
    QCOMPARE(user,
             (QStringList{u"tblCurrent1"_s, u"tblCurrent2"_s, u"tblCurrent3_TImage"_s, u"tblCurrent4"_s}));
    // CurrentID is a system field, so tblDetails1 is the one details entry left.
    QVERIFY(s.fields(FieldLevel::Details).userEntries().size() == 1);
}

void TestTableSchema::fieldEntryValues()
{
    const TableSchema s = TableSchema::load(*m_store);
    // The schema is const here, so the list comes from findFields. The checks at the end rest on
    // that: a read that finds no element must not add one.
    const FieldList master = s.findFields(FieldLevel::Master);
    const FieldEntry price = master.findByName(u"tblCurrent2"_s);
    QCOMPARE(price.caption(), u"Цена"_s);
    QCOMPARE(price.type(), ColumnType::Money);
    // These two flags are written in integer form: Visible 0 reads as false and Protected -1 as
    // true.
    QVERIFY(!price.isVisible());
    QVERIFY(price.isProtected());
    QCOMPARE(price.alignment(), schemavalues::CellAlignment::Right);

    const FieldEntry number = master.findByName(u"tblCurrent4"_s);
    QCOMPARE(number.type(), ColumnType::Integer); // "integer" reads as the number type
    QVERIFY(!number.isDisabled());                // lower-case true has no effect
    QCOMPARE(number.lineCount(), std::optional<int>(2));
    QCOMPARE(number.alignment(), schemavalues::CellAlignment::Left);
    QVERIFY(master.findByName(u"Wizard"_s).isDisabled());

    const FieldEntry image = master.findByName(u"tblCurrent3_TImage"_s);
    QVERIFY(image.isImageField());
    QCOMPARE(image.width(), 100);
    QCOMPARE(image.height(), 50);
    // An absent LineCount gives an empty optional, which keeps "not set" apart from a number.
    QCOMPARE(image.lineCount(), std::nullopt);
    QVERIFY(master.findByName(u"ID"_s).isSystemField());
    // An unknown name yields a null entry instead of an error, so a caller can tell by isNull.
    QVERIFY(master.findByName(u"tblCurrent9"_s).isNull());

    // Reading optional elements created none of them.
    QVERIFY(!image.has(u"Protected"_s));
    QVERIFY(!image.has(u"Disabled"_s));
    QVERIFY(!image.has(u"Alignment"_s));
    QVERIFY(!image.has(u"LineCount"_s));
}

void TestTableSchema::findFirstMatch()
{
    const TableSchema s = TableSchema::load(*m_store);
    // Two entries carry the caption "Цена": the first in list order wins.
    QCOMPARE(s.findFields(FieldLevel::Master).findByCaption(u"Цена"_s).name(), u"tblCurrent2"_s);
    // Captions are compared with letter case, so the lower-case word finds neither entry.
    QVERIFY(s.findFields(FieldLevel::Master).findByCaption(u"цена"_s).isNull());
}

// Empty and absent both read as false, although parseBoolean rejects empty text, so the entry has
// to treat emptiness apart from the conversion. A word that is no boolean is an error and must not
// pass for false.
void TestTableSchema::booleanElements_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<int>("protectedState"); // 0 false, 1 true, -1 conversion error
    QTest::newRow("-1") << u"<Protected>-1</Protected>"_s << 1;
    QTest::newRow("True any case") << u"<Protected>tRuE</Protected>"_s << 1;
    QTest::newRow("other integer") << u"<Protected>5</Protected>"_s << 1;
    QTest::newRow("0") << u"<Protected>0</Protected>"_s << 0;
    QTest::newRow("empty") << u"<Protected></Protected>"_s << 0;
    QTest::newRow("absent") << QString() << 0;
    QTest::newRow("word") << u"<Protected>да</Protected>"_s << -1;
}

void TestTableSchema::booleanElements()
{
    QFETCH(QString, xml);
    QFETCH(int, protectedState);
    // Puts the fragment under test into a minimal field. Parsing accepts да without complaint,
    // since the conversion happens when isProtected is called; a bad value therefore surfaces
    // there and not while the document is read.
    const TableSchema s =
        TableSchema::fromText(u"<T><Fields><Field><Name>a</Name>"_s + xml + u"</Field></Fields></T>"_s);
    const FieldEntry f = s.findFields(FieldLevel::Master).findByName(u"a"_s);
    if (protectedState < 0) {
        try {
            (void)f.isProtected();
            QFAIL("no conversion error");
        } catch (const ConversionError &e) {
            QVERIFY(e.message().contains(u"\"да\""_s));
        }
    } else {
        QCOMPARE(f.isProtected(), protectedState == 1);
    }
}

// Numbers are stricter than flags: an empty Height throws, where an empty Protected reads as
// false. LineCount may be absent, but once the element is there its text has to convert.
void TestTableSchema::integerElements()
{
    const TableSchema s =
        TableSchema::fromText(u"<T><Fields><Field><Name>a_TImage</Name><Width>wide</Width><Height></Height>"
                              u"<LineCount>x</LineCount></Field></Fields></T>"_s);
    const FieldEntry f = s.findFields(FieldLevel::Master).findByName(u"a_TImage"_s);
    QVERIFY_THROWS_EXCEPTION(ConversionError, f.width());
    QVERIFY_THROWS_EXCEPTION(ConversionError, f.height());
    QVERIFY_THROWS_EXCEPTION(ConversionError, f.lineCount());
}

// Details count as present when their field list holds at least one entry. Bare containers are
// also what fields leaves behind when it creates the elements for that level, so they must not
// count.
void TestTableSchema::detailsPresence_data()
{
    QTest::addColumn<QString>("details");
    QTest::addColumn<bool>("has");
    QTest::newRow("no Details") << QString() << false;
    QTest::newRow("empty Details") << u"<Details/>"_s << false;
    QTest::newRow("empty Fields") << u"<Details><Fields/></Details>"_s << false;
    QTest::newRow("one field") << u"<Details><Fields><Field><Name>x</Name></Field></Fields></Details>"_s
                               << true;
}

void TestTableSchema::detailsPresence()
{
    QFETCH(QString, details);
    QFETCH(bool, has);
    const TableSchema s = TableSchema::fromText(u"<T><Fields/>"_s + details + u"</T>"_s);
    QCOMPARE(s.hasDetails(), has);
}

// An unknown name gives empty text, the same answer as a parameter that was set to empty, so
// parameter alone cannot tell the two apart.
void TestTableSchema::parameters()
{
    TableSchema s = TableSchema::load(*m_store);
    QCOMPARE(s.parameter(u"MasterStretch"_s), u"-1"_s);
    QCOMPARE(s.parameter(u"RowCount"_s), QString());
    QCOMPARE(s.parameter(u"masterstretch"_s), QString()); // element names are exact
    s.setParameter(u"Disabled"_s, u"True"_s);
    // The angle brackets and the ampersand have to be escaped on save and restored on load;
    // written raw, they would break the document.
    s.setParameter(u"Style"_s, u"<не разметка & текст>"_s);
    s.setParameter(u"MasterStretch"_s, QString());
    s.save(*m_store);
    const TableSchema again = TableSchema::load(*m_store);
    QCOMPARE(again.parameter(u"Disabled"_s), u"True"_s);
    QCOMPARE(again.parameter(u"Style"_s), u"<не разметка & текст>"_s);
    QCOMPARE(again.parameter(u"MasterStretch"_s), QString());
    // A name is one element, never a path.
    TableSchema p = TableSchema::fromText(u"<T/>"_s);
    // General is also the name of the element that holds the parameters in the sample, and the
    // bare root here has none yet. A parameter of that name still has to be stored and read back.
    p.setParameter(u"General"_s, u"x"_s);
    QCOMPARE(p.parameter(u"General"_s), u"x"_s);
}

// fields may add elements to the schema it is called on, but they reach the store through save
// alone. The stored text is compared as a whole, so even a change in formatting would show.
void TestTableSchema::lookupsCreateOnlyWhenSaved()
{
    const QString before = m_store->read(u"table.xml"_s);
    {
        TableSchema s = TableSchema::fromText(u"<T><General/></T>"_s);
        QVERIFY(s.fields(FieldLevel::Details).isEmpty()); // creates Details/Fields in this copy
        // findFields creates nothing itself, so a list that is not null shows that the fields call
        // above made the elements.
        QVERIFY(!s.findFields(FieldLevel::Details).isNull());
    }
    TableSchema s = TableSchema::load(*m_store);
    (void)s.fields(FieldLevel::Master);
    QCOMPARE(m_store->read(u"table.xml"_s), before); // not saved, not stored
}

// Pins down the exact child elements that append writes. Flags go out as -1, and Visible, Height
// 50 and Width 100 appear although the spec sets none of them, so they come from defaults.
// Disabled and LineCount were not set and do not appear.
void TestTableSchema::appendWritesEditorOrder()
{
    TableSchema s = TableSchema::fromText(u"<T/>"_s);
    FieldSpec def;
    def.name = u"tblCurrent5_TImage"_s;
    def.caption = u"Образец"_s;
    def.type = ColumnType::Image;
    def.alignment = schemavalues::CellAlignment::Center;
    def.protectedField = true;
    FieldEntry f = s.fields(FieldLevel::Master).append(def);
    QStringList order;
    // Walks the children in document order, so the compare below checks the order as well as the
    // texts, and an extra element would fail it.
    for (QDomElement e = f.element().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        order.append(e.tagName() + u'=' + e.text());
    QCOMPARE(order, (QStringList{u"Name=tblCurrent5_TImage"_s, u"Caption=Образец"_s, u"Visible=-1"_s,
                                 u"Protected=-1"_s, u"Type=image"_s, u"Alignment=Center"_s, u"Height=50"_s,
                                 u"Width=100"_s}));

    // The counterpart without an image: no Width is written, and an alignment that was left alone
    // adds no Alignment element. Disabled goes out as True and not as -1, because isDisabled
    // responds to that exact text.
    FieldSpec number;
    number.name = u"tblCurrent6"_s;
    number.type = ColumnType::Integer;
    number.disabled = true;
    number.lineCount = 3;
    const FieldEntry n = s.fields(FieldLevel::Master).append(number);
    QCOMPARE(n.typeText(), u"Integer"_s);
    QVERIFY(!n.has(u"Width"_s));
    QVERIFY(!n.has(u"Alignment"_s));
    QCOMPARE(n.text(u"Disabled"_s), u"True"_s);
    QCOMPARE(n.lineCount(), std::optional<int>(3));

    // f came from an earlier fields call but still refers to its element in the same document, so
    // a list fetched anew can remove it.
    s.fields(FieldLevel::Master).remove(f);
    QCOMPARE(s.fields(FieldLevel::Master).names(), QStringList{u"tblCurrent6"_s});
}

// Fields is never closed, so the text is not well-formed XML. Loading has to throw SchemaError and
// leave the stored text as it was, without putting an empty schema in its place.
void TestTableSchema::malformedDocumentIsAnError()
{
    m_store->write(u"table.xml"_s, u"<T><Fields></T>"_s);
    QVERIFY_THROWS_EXCEPTION(SchemaError, TableSchema::load(*m_store));
    QCOMPARE(m_store->read(u"table.xml"_s), u"<T><Fields></T>"_s);
}

// Empty text is not malformed: load returns a schema without a root, and the reading calls answer
// with empty, null or false instead of throwing. The first setParameter then creates the root
// under defaultRootName.
void TestTableSchema::emptyDocument()
{
    m_store->write(u"table.xml"_s, QString());
    TableSchema s = TableSchema::load(*m_store);
    QVERIFY(!s.hasRoot());
    QCOMPARE(s.parameter(u"Disabled"_s), QString());
    QVERIFY(s.findFields(FieldLevel::Master).isNull());
    QVERIFY(!s.hasDetails());
    s.setParameter(u"Disabled"_s, u"True"_s);
    QCOMPARE(s.root().tagName(), TableSchema::defaultRootName());
    QCOMPARE(s.parameter(u"Disabled"_s), u"True"_s);

    // A closed store reads as an empty document.
    const DocumentStore closed;
    // This store was never given a database, and loading from it must give the same rootless
    // schema, not an error.
    QVERIFY(!TableSchema::load(closed).hasRoot());
}

// The level picks the Master or Details branch of the import section, and the key picks the
// element inside it. The answer is the text as written: tblDetails2 comes back although no such
// field is listed. Without an import section the result is empty.
void TestTableSchema::importMapping()
{
    const TableSchema s = TableSchema::load(*m_store);
    QCOMPARE(s.importField(FieldLevel::Master, u"Articul"_s), u"tblCurrent1"_s);
    QCOMPARE(s.importField(FieldLevel::Details, u"Qty"_s), u"tblDetails2"_s);
    QCOMPARE(TableSchema::fromText(u"<T/>"_s).importField(FieldLevel::Master, u"Qty"_s), QString());
}

QTEST_GUILESS_MAIN(TestTableSchema)
#include "tst_tableschema.moc"
