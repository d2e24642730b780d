// CSV exchange: RFC 4180 parsing, quoting on output, all-or-nothing import with line numbers,
// detail rows checked against their master, and export/import round trips.

#include "core/datasetcsv.h"
#include "core/datasetsql.h"
#include "core/memorydataset.h"

#include "sqlvalues.h"

#include <QDate>
#include <QTemporaryDir>
#include <QTest>

using namespace vellumix;
using namespace Qt::StringLiterals;

namespace {

using test::scalar;
using test::text;
} // namespace

// Checks CSV text going into and out of an SQLite catalog. Before each test, and each row of a
// table-driven one, init() creates a database with two master rows and an empty detail table. The
// parse and format tests work on bytes alone; the import tests run importCsv() on that database
// and read the outcome back with SQL through scalar() and text(). The round trip edits the rows
// through a MemoryDataset, exports them, imports them into a second database and compares the two
// exports.
class TestDatasetCsv : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void parse_data();
    void parse();
    void parseErrors_data();
    void parseErrors();
    void formatRecord_data();
    void formatRecord();
    void importAppendsRows();
    void importFailureWritesNothing_data();
    void importFailureWritesNothing();
    void importDetails_data();
    void importDetails();
    void exportImportRoundTrip();

private:
    // Declared ahead of m_db because members are destroyed in reverse order: the database closes
    // before its directory is deleted.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SQLite::Database> m_db;
};

void TestDatasetCsv::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = std::make_unique<SQLite::Database>(m_dir->filePath(u"database.edb"_s).toStdString(),
                                              SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    datasetsql::createTable(*m_db, u"tblCurrent"_s,
                            {systemfields::id(),
                             systemfields::guid(),
                             systemfields::ts(),
                             {u"Name"_s, FieldKind::Text, 512},
                             {u"Price"_s, FieldKind::Float, 0},
                             {u"Made"_s, FieldKind::Date, 0},
                             {u"InStock"_s, FieldKind::Bool, 0}});
    // A detail row names its master in CurrentID; importDetails() relies on that field.
    datasetsql::createTable(
        *m_db, u"tblDetails"_s,
        {systemfields::id(), systemfields::currentId(), {u"Roll"_s, FieldKind::Text, 512}});
    // The import tests build on these keys: new rows start at ID 3, an imported ID 2 collides, and
    // a master 9 does not exist.
    m_db->exec("INSERT INTO tblCurrent (ID, Name) VALUES (1, 'one'), (2, 'two')");
}

void TestDatasetCsv::parse_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QList<QStringList>>("records");
    // The line on which each record starts, counted from 1.
    QTest::addColumn<QList<int>>("lines");
    QTest::newRow("simple LF") << QByteArray("a,b\n1,2\n")
                               << QList<QStringList>{{u"a"_s, u"b"_s}, {u"1"_s, u"2"_s}} << QList<int>{1, 2};
    QTest::newRow("CRLF, no final newline")
        << QByteArray("a,b\r\n1,2") << QList<QStringList>{{u"a"_s, u"b"_s}, {u"1"_s, u"2"_s}}
        << QList<int>{1, 2};
    // The mark must not end up in the first field name, or the header would not match its field.
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFName\n") << QList<QStringList>{{u"Name"_s}}
                                     << QList<int>{1};
    QTest::newRow("quoted comma and quote")
        << QByteArray("\"a,b\",\"say \"\"hi\"\"\"\n") << QList<QStringList>{{u"a,b"_s, u"say \"hi\""_s}}
        << QList<int>{1};
    QTest::newRow("line break inside quotes counts lines")
        << QByteArray("h\n\"x\ny\"\nz\n") << QList<QStringList>{{u"h"_s}, {u"x\ny"_s}, {u"z"_s}}
        << QList<int>{1, 2, 4};
    // Two commas make three fields, all of them empty.
    QTest::newRow("empty fields") << QByteArray(",,\n")
                                  << QList<QStringList>{{QString(), QString(), QString()}} << QList<int>{1};
    QTest::newRow("cyrillic") << QByteArray("Имя\nБархат ёж\n")
                              << QList<QStringList>{{u"Имя"_s}, {u"Бархат ёж"_s}} << QList<int>{1, 2};
    // Empty input is no error for the parser; it is importCsv() that insists on a header.
    QTest::newRow("nothing") << QByteArray() << QList<QStringList>{} << QList<int>{};
}

void TestDatasetCsv::parse()
{
    QFETCH(QByteArray, input);
    QFETCH(QList<QStringList>, records);
    QFETCH(QList<int>, lines);
    const csv::ParseResult r = csv::parse(input);
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    // The sizes are compared first, so the loop cannot index past the records that were parsed.
    QCOMPARE(r.records.size(), records.size());
    for (int i = 0; i < records.size(); ++i) {
        QCOMPARE(r.records[i].fields, records[i]);
        QCOMPARE(r.records[i].line, lines[i]);
    }
}

void TestDatasetCsv::parseErrors_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("line");
    QTest::newRow("unclosed quote") << QByteArray("a\nb\n\"open\n") << 3;
    QTest::newRow("text after closing quote") << QByteArray("a\n\"x\"y\n") << 2;
    QTest::newRow("quote in unquoted field") << QByteArray("a\nb\nx\"y\n") << 3;
    // These two bytes cannot occur in valid UTF-8. The line is still found, by the line breaks
    // ahead of them.
    QTest::newRow("not UTF-8") << QByteArray("a\nb\n\xC0\xC1\n") << 3;
}

void TestDatasetCsv::parseErrors()
{
    QFETCH(QByteArray, input);
    QFETCH(int, line);
    const csv::ParseResult r = csv::parse(input);
    QVERIFY(!r.error.isEmpty());
    QCOMPARE(r.errorLine, line);
}

void TestDatasetCsv::formatRecord_data()
{
    QTest::addColumn<QStringList>("fields");
    // One flag per field to quote it even when its content does not call for it; an empty list
    // forces none.
    QTest::addColumn<QList<bool>>("force");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("plain") << QStringList{u"a"_s, u"1.5"_s} << QList<bool>{} << QByteArray("a,1.5\r\n");
    // A quote inside a field is doubled. The line break in it stays a bare LF, while the record
    // itself ends in CRLF.
    QTest::newRow("comma, quote, newline") << QStringList{u"a,b"_s, u"x\"y"_s, u"l1\nl2"_s} << QList<bool>{}
                                           << QByteArray("\"a,b\",\"x\"\"y\",\"l1\nl2\"\r\n");
    QTest::newRow("surrounding blank") << QStringList{u" a"_s} << QList<bool>{} << QByteArray("\" a\"\r\n");
    // Both fields are empty, but the forced one is written as "". On import that reads as empty
    // text, and the bare one as null.
    QTest::newRow("empty text forced")
        << QStringList{QString(), QString()} << QList<bool>{false, true} << QByteArray(",\"\"\r\n");
    QTest::newRow("cyrillic as UTF-8") << QStringList{u"ё"_s} << QList<bool>{} << QByteArray("\xD1\x91\r\n");
}

void TestDatasetCsv::formatRecord()
{
    QFETCH(QStringList, fields);
    QFETCH(QList<bool>, force);
    QFETCH(QByteArray, expected);
    QCOMPARE(csv::formatRecord(fields, force), expected);
}

void TestDatasetCsv::importAppendsRows()
{
    // The header says "name" for the field Name, so names are matched without regard to case. The
    // second row has a decimal comma, a dotted date and -1 for true; the last sets a quoted empty
    // text against bare empty fields.
    const QByteArray file = "name,Price,Made,InStock\n"
                            "Бархат,12.5,2024-03-01,True\n"
                            "\"Шёлк, синий\",\"3,75\",05.06.2023,-1\n"
                            "\"\",,,\n";
    const csv::ImportResult r = csv::importCsv(*m_db, u"tblCurrent"_s, file);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.rows, 3);
    // Two rows from init() plus three imported ones.
    QCOMPARE(scalar(*m_db, u"SELECT count(*) FROM tblCurrent"_s), 5);
    QCOMPARE(text(*m_db, u"SELECT Name FROM tblCurrent WHERE ID = 3"_s), u"Бархат"_s);
    QCOMPARE(text(*m_db, u"SELECT Made FROM tblCurrent WHERE ID = 3"_s), u"2024-03-01"_s);
    QCOMPARE(text(*m_db, u"SELECT Price FROM tblCurrent WHERE ID = 4"_s), u"3.75"_s);
    // 05.06.2023 is read day first and stored as the 5th of June in ISO form.
    QCOMPARE(text(*m_db, u"SELECT Made FROM tblCurrent WHERE ID = 4"_s), u"2023-06-05"_s);
    QCOMPARE(scalar(*m_db, u"SELECT InStock FROM tblCurrent WHERE ID = 4"_s), 1);
    QCOMPARE(text(*m_db, u"SELECT Name FROM tblCurrent WHERE ID = 5"_s), u""_s); // "" is empty text
    QCOMPARE(text(*m_db, u"SELECT Price FROM tblCurrent WHERE ID = 5"_s), u"<null>"_s);
    // New rows are stamped as posted rows are: a GUID each, and the time.
    QCOMPARE(
        scalar(*m_db, u"SELECT count(DISTINCT GUID) FROM tblCurrent WHERE ID > 2 AND length(GUID) = 38"_s),
        3);
    QCOMPARE(scalar(*m_db, u"SELECT count(*) FROM tblCurrent WHERE ID > 2 AND TS IS NOT NULL"_s), 3);
}

void TestDatasetCsv::importFailureWritesNothing_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("errorPart");
    QTest::newRow("number") << QByteArray("Name,Price\na,1\nb,two\nc,3\n") << 3 << u"Price"_s;
    QTest::newRow("date") << QByteArray("Name,Made\na,2024-01-01\nb,2024-13-01\n") << 3 << u"Made"_s;
    QTest::newRow("bool") << QByteArray("InStock\nTrue\nFalse\nmaybe\n") << 4 << u"InStock"_s;
    QTest::newRow("line of a record after a quoted line break")
        << QByteArray("Name,Price\n\"two\nlines\",1\nx,y\n") << 4 << u"Price"_s;
    QTest::newRow("unknown field") << QByteArray("Name,Colour\na,red\n") << 1 << u"Colour"_s;
    // Differing only in case is enough to count as the same field.
    QTest::newRow("field twice") << QByteArray("Name,name\na,b\n") << 1 << u"twice"_s;
    QTest::newRow("field count") << QByteArray("Name,Price\na,1\nb\n") << 3 << u"fields"_s;
    // ID 7 is free, ID 2 belongs to a row from init().
    QTest::newRow("existing ID") << QByteArray("ID,Name\n7,a\n2,b\n") << 3 << u"exists"_s;
    // Neither 7 is in the table yet, so the keys must also be checked against earlier records of
    // the same file.
    QTest::newRow("ID twice in the file") << QByteArray("ID,Name\n7,a\n7,b\n") << 3 << u"exists"_s;
    QTest::newRow("bad quoting") << QByteArray("Name\na\n\"b\"c\n") << 3 << u"quote"_s;
    QTest::newRow("empty file") << QByteArray() << 1 << u"header"_s;
}

void TestDatasetCsv::importFailureWritesNothing()
{
    QFETCH(QByteArray, file);
    QFETCH(int, line);
    QFETCH(QString, errorPart);
    // SQLite's running count of changed rows on this connection. A rollback does not lower it, so
    // an equal count afterwards means that no row was written even for a moment, not that it was
    // taken back.
    const int before = sqlite3_total_changes(m_db->getHandle());
    const csv::ImportResult r = csv::importCsv(*m_db, u"tblCurrent"_s, file);
    QVERIFY(!r.ok);
    QCOMPARE(r.line, line);
    QVERIFY2(r.error.contains(errorPart), qPrintable(r.error));
    QCOMPARE(sqlite3_total_changes(m_db->getHandle()), before);
    QCOMPARE(scalar(*m_db, u"SELECT count(*) FROM tblCurrent"_s), 2);
}

void TestDatasetCsv::importDetails_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("line");
    // On success the reported line is 0, as there is no error to place.
    QTest::newRow("rows of existing masters")
        << QByteArray("CurrentID,Roll\n1,r1\n2,r2\n1,r3\n") << true << 0;
    QTest::newRow("unknown master") << QByteArray("CurrentID,Roll\n1,r1\n9,r2\n") << false << 3;
    QTest::newRow("empty master") << QByteArray("CurrentID,Roll\n,r1\n") << false << 2;
    QTest::newRow("no CurrentID column") << QByteArray("Roll\nr1\n") << false << 1;
}

void TestDatasetCsv::importDetails()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, ok);
    QFETCH(int, line);
    csv::ImportOptions options;
    // Names the table in which each CurrentID has to exist as a row.
    options.masterTable = u"tblCurrent"_s;
    const csv::ImportResult r = csv::importCsv(*m_db, u"tblDetails"_s, file, options);
    QCOMPARE(r.ok, ok);
    QCOMPARE(r.line, line);
    // All three rows or none at all.
    QCOMPARE(scalar(*m_db, u"SELECT count(*) FROM tblDetails"_s), ok ? 3 : 0);
    if (ok)
        QCOMPARE(scalar(*m_db, u"SELECT count(*) FROM tblDetails WHERE CurrentID = 1"_s), 2);
}

void TestDatasetCsv::exportImportRoundTrip()
{
    {
        MemoryDataset ds;
        // Works on the same two rows that init() inserted; nothing reaches the database until
        // save().
        ds.load(*m_db);
        QVERIFY(ds.first());
        QVERIFY(ds.edit());
        // Comma, quotes and a line break in one value call for each kind of quoting at once.
        ds.setValue(u"Name"_s, u"Бархат, \"синий\"\nвторая строка"_s);
        // 0.1 has no exact binary form, so the number must be written in a way that reads back
        // unchanged.
        ds.setValue(u"Price"_s, 0.1);
        ds.setValue(u"Made"_s, QDate(2000, 2, 29));
        ds.setValue(u"InStock"_s, false);
        QVERIFY(ds.post());
        QVERIFY(ds.next());
        QVERIFY(ds.edit());
        // Empty text on row 2, whose other fields stay null: the two must remain distinct through
        // the file.
        ds.setValue(u"Name"_s, u""_s);
        QVERIFY(ds.post());
        ds.save(*m_db);
    }
    const QByteArray exported = csv::exportCsv(*m_db, u"tblCurrent"_s);
    QVERIFY(exported.startsWith("ID,GUID,TS,Name,Price,Made,InStock\r\n"));
    QVERIFY(exported.contains("\"Бархат, \"\"синий\"\"\nвторая строка\""));

    // Into an empty table of another catalog: the same rows, keys included.
    SQLite::Database other(m_dir->filePath(u"other.edb"_s).toStdString(),
                           SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // The second table takes its fields from the first, so both exports have the same columns in
    // the same order.
    datasetsql::createTable(other, u"tblCurrent"_s, datasetsql::tableFields(*m_db, u"tblCurrent"_s));
    const csv::ImportResult r = csv::importCsv(other, u"tblCurrent"_s, exported);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.rows, 2);
    // Equal bytes mean that ID, GUID and TS were taken from the file and not stamped anew.
    QCOMPARE(csv::exportCsv(other, u"tblCurrent"_s), exported);
    // Joining with NULL gives NULL, so a lost empty text would show up as "<null>" here and not as
    // "text:".
    QCOMPARE(text(other, u"SELECT typeof(Name) || ':' || Name FROM tblCurrent WHERE ID = 2"_s), u"text:"_s);
    // typeof() gives the word "null" for a missing value, which is not the "<null>" that text()
    // returns for an empty result.
    QCOMPARE(text(other, u"SELECT typeof(Price) FROM tblCurrent WHERE ID = 2"_s), u"null"_s);
}

// No GUI is needed, so a QCoreApplication is enough to run the slots.
QTEST_GUILESS_MAIN(TestDatasetCsv)
#include "tst_datasetcsv.moc"
