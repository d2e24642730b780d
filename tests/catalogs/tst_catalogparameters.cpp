// Reading and writing catalog parameters through "table.xml".

#include "catalogs/catalogparameters.h"
#include "core/documentstore.h"
#include "schema/schemaerror.h"
#include "schema/tableschema.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace vellumix;

// Exercises reading and writing the children of the General element in the stored "table.xml". Qt
// Test calls init() before each test function and each data row, so every case starts from a new
// in-memory database whose document holds Disabled as False and no other parameter. Tests change
// the document through CatalogParameters or directly through the store, then check it by the other
// route, with TableSchema::load as an independent reader. The later cases cover documents with no
// General element, with no text at all, and with broken XML.
class TestCatalogParameters final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void closedStore();
    void everyParameter_data();
    void everyParameter();
    void eachAccessRereadsTheDocument();
    void writeCreatesGeneral();
    void writeKeepsTheRest();
    void emptyDocument();
    void damagedDocument();
    void names_data();
    void names();

private:
    // Owned here: the store receives only the raw pointer, so the database has to live as long as
    // m_store is used.
    std::unique_ptr<SQLite::Database> m_db;
    std::unique_ptr<DocumentStore> m_store;
};

void TestCatalogParameters::init()
{
    m_db = std::make_unique<SQLite::Database>(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // A new in-memory database is empty, so the table is made before the store writes its first
    // document.
    DocumentStore::ensureTable(*m_db);
    m_store = std::make_unique<DocumentStore>(m_db.get());
    m_store->write(u"table.xml"_s,
                   u"<Schema><General><Disabled>False</Disabled></General><Fields/></Schema>"_s);
}

void TestCatalogParameters::closedStore()
{
    // Two ways of having no document are covered: a null store pointer, and a store constructed
    // without a database. Both give isOpen() false, an empty read and a write without effect.
    CatalogParameters none(nullptr);
    QVERIFY(!none.isOpen());
    QCOMPARE(none.read(param::Disabled), QString());
    none.write(param::Disabled, u"True"_s); // nothing happens
    DocumentStore closed;
    CatalogParameters p(&closed);
    QVERIFY(!p.isOpen());
    QCOMPARE(p.read(param::Disabled), QString());
    p.write(param::Disabled, u"True"_s);
    // The two writes of "True" went nowhere; the open store from init() still holds its "False".
    QCOMPARE(CatalogParameters(m_store.get()).read(param::Disabled), u"False"_s);
}

// Pairs names and values by position, so this list has to follow the order of param::all(). A new
// parameter needs a value at the same index. The size check comes before the loop because a failed
// QCOMPARE leaves the function, and values[i] is then not reached with an index past the 19
// entries.
void TestCatalogParameters::everyParameter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    const QStringList values{u"pbkdf2-sha256$1$c2FsdA$aGFzaA"_s,
                             u"x"_s,
                             u"y"_s,
                             u"z"_s,
                             u"w"_s,
                             u"-1"_s,
                             u"0"_s,
                             u"3"_s,
                             u"30"_s,
                             u"2460000.5"_s,
                             u"True"_s,
                             u"17"_s,
                             u"False"_s,
                             u"-1"_s,
                             u"0"_s,
                             u"<Style a=\"1\"/>"_s,
                             u"False"_s,
                             u"clWhite"_s,
                             u"3000"_s};
    const QStringList names = param::all();
    QCOMPARE(names.size(), 19);
    for (qsizetype i = 0; i < names.size(); ++i)
        QTest::newRow(qPrintable(names[i])) << names[i] << values[i];
}

void TestCatalogParameters::everyParameter()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    CatalogParameters p(m_store.get());
    // Disabled is the one parameter that init() stores; the others must read as empty before their
    // first write. QCOMPARE takes a null and an empty QString as equal, so this does not tell a
    // missing element from an empty one.
    if (name != param::Disabled)
        QCOMPARE(p.read(name), QString());
    p.write(name, value);
    QCOMPARE(p.read(name), value);
    // Loads the schema anew from the store, which proves that the value reached the document and
    // not just the object p. The value that looks like markup must come back as plain text here
    // too.
    QCOMPARE(TableSchema::load(*m_store).parameter(name), value);
    // Writing an empty value clears the parameter. Whether the element goes or stays empty is left
    // open.
    p.write(name, QString());
    QCOMPARE(p.read(name), QString());
}

void TestCatalogParameters::eachAccessRereadsTheDocument()
{
    CatalogParameters p(m_store.get());
    QCOMPARE(p.read(param::Disabled), u"False"_s);
    // Another writer changes the document between two reads: the second read sees it.
    m_store->write(u"table.xml"_s, u"<Schema><General><Disabled>True</Disabled></General></Schema>"_s);
    QCOMPARE(p.read(param::Disabled), u"True"_s);
    // A write starts from the stored document, not from an earlier copy.
    m_store->write(u"table.xml"_s, u"<Schema><General><RowCount>4</RowCount></General></Schema>"_s);
    // The stored document now has RowCount and no Disabled. If the write started from the copy
    // read earlier, RowCount would be lost and Disabled would return as "True"; the three reads
    // below rule out both.
    p.write(param::DBAge, u"10"_s);
    QCOMPARE(p.read(param::RowCount), u"4"_s);
    QCOMPARE(p.read(param::DBAge), u"10"_s);
    QCOMPARE(p.read(param::Disabled), QString());
}

void TestCatalogParameters::writeCreatesGeneral()
{
    m_store->write(u"table.xml"_s, u"<Schema><Fields><Field><Name>a</Name></Field></Fields></Schema>"_s);
    CatalogParameters p(m_store.get());
    QCOMPARE(p.read(param::RowCount), QString());
    // The document has no General element, so this write has to add one. The checks after it make
    // sure that the root element and the field definitions survive the change.
    p.write(param::RowCount, u"2"_s);
    const TableSchema s = TableSchema::load(*m_store);
    QCOMPARE(s.document().documentElement().tagName(), u"Schema"_s);
    QCOMPARE(s.parameter(param::RowCount), u"2"_s);
    QCOMPARE(s.findFields(FieldLevel::Master).names(), QStringList{u"a"_s});
}

void TestCatalogParameters::writeKeepsTheRest()
{
    CatalogParameters p(m_store.get());
    // The ampersand and angle brackets must be escaped on writing and restored on reading, or the
    // next read would meet broken XML.
    p.write(param::Style, u"a & <b>"_s);
    p.write(param::ColumnLookup, u"False"_s);
    QCOMPARE(p.read(param::Style), u"a & <b>"_s);
    QCOMPARE(p.read(param::Disabled), u"False"_s);
    QCOMPARE(p.read(param::ColumnLookup), u"False"_s);
    // init() stored the document without an XML declaration; after the parameter writes the text
    // begins with this one.
    QVERIFY(m_store->read(u"table.xml"_s).startsWith(u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>"_s));
}

void TestCatalogParameters::emptyDocument()
{
    // Empty text is not treated as damage: reads find nothing, and the first write builds a
    // document from scratch. Compare damagedDocument(), where text that cannot be parsed throws.
    m_store->write(u"table.xml"_s, QString());
    CatalogParameters p(m_store.get());
    QCOMPARE(p.read(param::Disabled), QString());
    p.write(param::Disabled, u"True"_s);
    QCOMPARE(p.read(param::Disabled), u"True"_s);
}

void TestCatalogParameters::damagedDocument()
{
    // PasswordDBAccess is opened and never closed, which makes the text malformed XML.
    const QString damaged = u"<Schema><General><PasswordDBAccess>x</General>"_s;
    m_store->write(u"table.xml"_s, damaged);
    CatalogParameters p(m_store.get());
    // A damaged schema never reads as "no password".
    QVERIFY_THROWS_EXCEPTION(SchemaError, p.read(param::PasswordDBAccess));
    // A write refuses as well. The comparison below shows that the damaged text stays exactly as
    // it was, so a failed write does not replace it with a fresh document.
    QVERIFY_THROWS_EXCEPTION(SchemaError, p.write(param::Disabled, u"True"_s));
    QCOMPARE(m_store->read(u"table.xml"_s), damaged);
}

// Accepted names start with a Latin letter or an underscore and contain no slash or blank. "1x"
// fails on its first character. The Cyrillic word would be a legal XML element name, yet it is
// rejected, so the rule is narrower than that of XML.
void TestCatalogParameters::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("RowCount") << u"RowCount"_s << true;
    QTest::newRow("underscore") << u"_x1"_s << true;
    QTest::newRow("leading digit") << u"1x"_s << false;
    QTest::newRow("path") << u"General/RowCount"_s << false;
    QTest::newRow("blank") << u"Row Count"_s << false;
    QTest::newRow("Cyrillic") << u"Пароль"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestCatalogParameters::names()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(param::isValidName(name), valid);
}

QTEST_GUILESS_MAIN(TestCatalogParameters)
#include "tst_catalogparameters.moc"
