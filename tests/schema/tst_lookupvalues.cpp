// Lookup values of a column: guide names for "Wizard", the shown rows with "TableValuesFilter",
// otherwise the distinct values from the database (b, a, b -> a, b), a field name that is no
// field of the table refused before any statement is made, and the "ColumnLookup" switch with
// the completion lists.

#include "core/documentstore.h"
#include "core/memorydataset.h"
#include "schema/lookupvalues.h"
#include "schema/tableschema.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;

namespace {

// Stands in for an opened catalog: an in-memory SQLite database with one data table, and a
// document store on that same database. The tests build a fresh one inside the test function, so
// rows and saved parameters never carry over from one data row to the next. The schema document it
// writes has an empty field list, so a lookup here cannot take a column's name or type from that
// document.
class Catalog
{
public:
    Catalog() : m_db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
    {
        m_db.exec(
            "CREATE TABLE tblCurrent (ID INTEGER PRIMARY KEY, tblCurrent5 VARCHAR(512), tblCurrent6 REAL, "
            "tblCurrent7 DATE, Wizard VARCHAR(512))");
        // The order matters: the store's table has to exist, and the store has to know its
        // database, before the write below can land.
        DocumentStore::ensureTable(m_db);
        m_store.setDatabase(&m_db);
        m_store.write(TableSchema::documentName(), u"<Table><General/><Fields/></Table>"_s);
    }

    SQLite::Database &db() { return m_db; }
    DocumentStore &store() { return m_store; }

    void insertTexts(const QStringList &texts)
    {
        // One prepared statement serves all texts: exec runs the insert and reset makes it ready
        // for the next bind. ID is left out, so SQLite numbers the rows in list order. An empty
        // list inserts nothing, which is how the empty table case is made.
        SQLite::Statement q(m_db, "INSERT INTO tblCurrent (tblCurrent5) VALUES (?)");
        for (const QString &t : texts) {
            q.bind(1, t.toStdString());
            q.exec();
            q.reset();
        }
    }
    // Loads the document afresh on each call, so it reports what was saved to the store and not a
    // value that lives in some schema copy.
    QString parameter(const QString &name) const { return TableSchema::load(m_store).parameter(name); }
    // Loads, changes and saves in one step. Without the save the new value would stay in the local
    // copy, and the lookup, which is given the store, would not see it.
    void setParameter(const QString &name, const QString &value)
    {
        TableSchema s = TableSchema::load(m_store);
        s.setParameter(name, value);
        s.save(m_store);
    }

    // Leaves the request's level at its default. Without a callback, shownValues stays an empty
    // std::function, which is a request with no grid behind it.
    QStringList values(const QString &field, const QLocale &locale = QLocale::c(),
                       std::function<QStringList()> shown = {})
    {
        lookup::Request r;
        r.table = u"tblCurrent"_s;
        r.field = field;
        r.shownValues = std::move(shown);
        return lookup::columnValues(m_db, m_store, r, locale);
    }

private:
    SQLite::Database m_db;
    DocumentStore m_store;
};

} // namespace

class TestLookupValues final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void distinctValuesSortedOnce_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("b, a, b") << QStringList{u"b"_s, u"a"_s, u"b"_s} << QStringList{u"a"_s, u"b"_s};
        // SQLite's built-in case folding covers ASCII letters alone, so merging these Cyrillic
        // spellings takes more than NOCASE or lower(). The spelling inserted first is the one
        // expected to stay.
        QTest::newRow("letter case is one value")
            << QStringList{u"Стол"_s, u"стол"_s, u"Арка"_s} << QStringList{u"Арка"_s, u"Стол"_s};
        QTest::newRow("empty table") << QStringList() << QStringList();
        QTest::newRow("one value") << QStringList{u"x"_s, u"x"_s} << QStringList{u"x"_s};
    }

    void distinctValuesSortedOnce()
    {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, values);
        Catalog c;
        c.insertTexts(rows);
        QCOMPARE(c.values(u"tblCurrent5"_s), values);
    }

    // A name that matches no column gives an empty list, not an exception. Letter case is ignored,
    // as SQL itself does for column names. The last three rows contain a real column name with SQL
    // around it, so a test for a known prefix or substring would accept them; the whole text has
    // to match.
    void fieldNameMustNameAField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("other letter case") << u"TBLCURRENT5"_s << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("no such field") << u"tblCurrent99"_s << QStringList();
        QTest::newRow("injection through the name")
            << u"Name as ID from tblXml union select tblCurrent5"_s << QStringList();
        QTest::newRow("quote in the name") << u"tblCurrent5\" as ID from tblXml --"_s << QStringList();
        QTest::newRow("a statement after")
            << u"tblCurrent5 from tblCurrent; DROP TABLE tblXml; --"_s << QStringList();
    }

    void fieldNameMustNameAField()
    {
        QFETCH(QString, field);
        QFETCH(QStringList, values);
        Catalog c;
        c.insertTexts({u"b"_s, u"a"_s});
        QCOMPARE(c.values(field), values);
        // Asks distinctValues directly as well, so the name check has to hold there too and not
        // just behind columnValues. Comparing sizes is enough, as the line above has checked the
        // contents.
        QCOMPARE(lookup::distinctValues(c.db(), u"tblCurrent"_s, field, QLocale::c()).size(), values.size());
        QVERIFY(c.store().names().contains(u"table.xml"_s)); // nothing else ran
    }

    // The expected lists are in text order of the formatted values: "1234.5" comes before "3"
    // because the character 1 sorts before 3, although the number is larger. Russian changes the
    // decimal point to a comma and adds no thousands separator.
    void valuesAsTheUserReadsThem_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QStringList>("dates");
        QTest::newRow("C") << QLocale::c() << QStringList{u"1234.5"_s, u"3"_s}
                           << QStringList{QLocale::c().toString(QDate(2024, 5, 17), QLocale::ShortFormat)};
        const QLocale ru(QLocale::Russian, QLocale::Russia);
        QTest::newRow("Russian") << ru << QStringList{u"1234,5"_s, u"3"_s} << QStringList{u"17.05.2024"_s};
    }

    void valuesAsTheUserReadsThem()
    {
        QFETCH(QLocale, locale);
        QFETCH(QStringList, numbers);
        QFETCH(QStringList, dates);
        Catalog c;
        // 3 and 3.0 are the same value in a REAL column, so three rows yield two numbers. The
        // equal dates collapse into one as well, and the NULL date becomes an empty string, which
        // stands first in the date list.
        c.db().exec(
            "INSERT INTO tblCurrent (tblCurrent6, tblCurrent7) VALUES (3, '2024-05-17'), (1234.5, NULL), "
            "(3.0, '2024-05-17')");
        QStringList n = c.values(u"tblCurrent6"_s, locale);
        n.removeAll(QString()); // the row without a number
        QCOMPARE(n, numbers);
        QCOMPARE(c.values(u"tblCurrent7"_s, locale), QStringList{QString()} + dates);
    }

    // Guide names are cut out of document names: wizard.master.Заказ.xml gives Заказ. The fixed
    // parts match in any letter case, while wizard.xml and wizard.master, which lack a name in the
    // middle, give nothing.
    void wizardGivesTheGuideNames()
    {
        Catalog c;
        c.store().write(u"wizard.master.Заказ.xml"_s, u"<w/>"_s);
        c.store().write(u"WIZARD.MASTER.Доставка.XML"_s, u"<w/>"_s);
        c.store().write(u"wizard.details.Размер.xml"_s, u"<w/>"_s);
        c.store().write(u"wizard.xml"_s, u"<w/>"_s);
        c.store().write(u"wizard.master"_s, u"<w/>"_s);
        // guideNames returns the names here in the order they were written, whereas columnValues
        // sorts them, so the two expected lists differ.
        QCOMPARE(lookup::guideNames(c.store(), FieldLevel::Master), (QStringList{u"Заказ"_s, u"Доставка"_s}));
        QCOMPARE(c.values(u"Wizard"_s), (QStringList{u"Доставка"_s, u"Заказ"_s}));
        // Built by hand because the helper sets neither a level nor another table. The details
        // guide must come back alone, with no master guide mixed in.
        lookup::Request r;
        r.level = FieldLevel::Details;
        r.table = u"tblDetails"_s; // there is no such table: the guide names need none
        r.field = u"Wizard"_s;
        QCOMPARE(lookup::columnValues(c.db(), c.store(), r), QStringList{u"Размер"_s});
    }

    void tableValuesFilterTakesTheShownRows_data()
    {
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<bool>("shown");
        QTest::newRow("True") << u"True"_s << true;
        QTest::newRow("-1") << u"-1"_s << true;
        QTest::newRow("False") << u"False"_s << false;
        QTest::newRow("absent") << QString() << false;
    }

    // The callback is passed in each data row, so with the parameter off the test shows that it is
    // ignored: using it would give b, c and lose a.
    void tableValuesFilterTakesTheShownRows()
    {
        QFETCH(QString, parameter);
        QFETCH(bool, shown);
        Catalog c;
        c.insertTexts({u"b"_s, u"a"_s, u"c"_s});
        if (!parameter.isEmpty())
            c.setParameter(u"TableValuesFilter"_s, parameter);
        // The grid shows the rows that pass its filter: here those that are not "a".
        MemoryDataset grid;
        grid.load(c.db());
        grid.setFilter(
            [](const Dataset &d, int raw) { return d.rawValueAt(raw, u"tblCurrent5"_s) != u"a"_s; });
        // Captures the grid by reference, so the rows are read when the lookup calls it, with the
        // filter already set.
        const auto rows = [&] { return lookup::shownValues(grid, u"tblCurrent5"_s); };
        const QStringList expected =
            shown ? QStringList{u"b"_s, u"c"_s} : QStringList{u"a"_s, u"b"_s, u"c"_s};
        QCOMPARE(c.values(u"tblCurrent5"_s, QLocale::c(), rows), expected);
    }

    // toggleColumnLookup returns the new state and saves it. An absent parameter counts as on, so
    // the first call gives false and stores False, and the second gives true and stores True.
    void columnLookupToggles()
    {
        Catalog c;
        QVERIFY(lookup::completionEnabled(c.store())); // absent: on
        QVERIFY(!lookup::toggleColumnLookup(c.store()));
        QCOMPARE(c.parameter(u"ColumnLookup"_s), u"False"_s);
        QVERIFY(!lookup::completionEnabled(c.store()));
        QVERIFY(lookup::toggleColumnLookup(c.store()));
        QCOMPARE(c.parameter(u"ColumnLookup"_s), u"True"_s);
        QVERIFY(lookup::completionEnabled(c.store()));
    }

    // Just the exact text False turns completion off. The texts 0 and false leave it on, although
    // the schema's boolean parser reads both as false, so the switch must not be routed through
    // that parser.
    void completionSwitchText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("on");
        QTest::newRow("False") << u"False"_s << false;
        QTest::newRow("True") << u"True"_s << true;
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("false (lower case)") << u"false"_s << true;
        QTest::newRow("0") << u"0"_s << true;
    }

    void completionSwitchText()
    {
        QFETCH(QString, text);
        QFETCH(bool, on);
        QCOMPARE(lookup::completionEnabled(text), on);
    }

    // Walks one LookupCompletion through its states, each check building on the lists left by the
    // one before. focusChanged fills a field's list from the callback and tells whether it did,
    // and toggle flips the switch and saves it to the store.
    void completionLists()
    {
        Catalog c;
        LookupCompletion completion;
        completion.refresh(c.store());
        QVERIFY(completion.isEnabled());
        const auto values = [] { return QStringList{u"a"_s, u"b"_s}; };
        QVERIFY(completion.focusChanged(u"tblCurrent5"_s, ColumnType::Varchar, values));
        QVERIFY(completion.focusChanged(u"tblCurrent6"_s, ColumnType::Integer, values));
        QVERIFY(!completion.focusChanged(u"tblCurrent7"_s, ColumnType::Date, values)); // no such editor
        QCOMPARE(completion.list(u"tblCurrent5"_s), (QStringList{u"a"_s, u"b"_s}));
        QCOMPARE(completion.fieldsWithLists(), (QStringList{u"tblCurrent5"_s, u"tblCurrent6"_s}));

        completion.clear(u"tblCurrent5"_s); // actionServiceLookupClear
        QVERIFY(completion.list(u"tblCurrent5"_s).isEmpty());
        QCOMPARE(completion.fieldsWithLists(), QStringList{u"tblCurrent6"_s});

        completion.toggle(c.store()); // "Подстановка": off, every list emptied
        QVERIFY(!completion.isEnabled());
        QCOMPARE(c.parameter(u"ColumnLookup"_s), u"False"_s);
        QVERIFY(completion.fieldsWithLists().isEmpty());
        // While the switch is off, focusing must not refill a list, even for a column type that
        // was accepted above.
        QVERIFY(!completion.focusChanged(u"tblCurrent5"_s, ColumnType::Varchar, values));
        QVERIFY(completion.list(u"tblCurrent5"_s).isEmpty());

        LookupCompletion reopened; // a catalog opened with "False" starts off
        reopened.refresh(c.store());
        QVERIFY(!reopened.isEnabled());
        // Toggles the first object, not the reopened one. It is still off from its own earlier
        // toggle, so this call turns it on.
        completion.toggle(c.store());
        QVERIFY(completion.isEnabled());
        QCOMPARE(c.parameter(u"ColumnLookup"_s), u"True"_s);
    }
};

// No test opens a window, so a core application is enough. The moc output is included after the
// class because Q_OBJECT is used in a .cpp file.
QTEST_GUILESS_MAIN(TestLookupValues)
#include "tst_lookupvalues.moc"
