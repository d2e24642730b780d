// MemoryDataset against SQLite files: round trip of every field kind, dirty-tracking save,
// failed saves, restructuring kept through save and reload, lenient reading of foreign data.

#include "core/datasetsql.h"
#include "core/memorydataset.h"

#include "sqlvalues.h"

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace vellumix;
using namespace Qt::StringLiterals;

namespace {

// Runs MemoryDataset against SQLite files and checks both sides: what the dataset holds and what
// plain SQL finds in tblCurrent. Typically makeTable writes a table through one dataset, another
// loads it, is edited and saved, and the result is read back by SQL or a new load. An edit goes
// from edit, insert or append through setValue to post or cancel. Some tests also compare SQLite's
// count of changed rows, so a save that writes too much fails even when the final content is
// right. This helper creates the file if needed, as init provides an empty directory.
std::unique_ptr<SQLite::Database> openDb(const QString &path)
{
    return std::make_unique<SQLite::Database>(path.toStdString(),
                                              SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
}

// The round trip compares this list with the fields after a load, so names, order, kinds and sizes
// must all be recoverable from the table. The key stands at index 0, and the loop over NULL fields
// starts at 1 because of that.
FieldDefs allKinds()
{
    return {systemfields::id(),
            {u"Name"_s, FieldKind::Text, 512},
            {u"Price"_s, FieldKind::Float, 0},
            {u"Made"_s, FieldKind::Date, 0},
            {u"InStock"_s, FieldKind::Bool, 0},
            {u"Notes"_s, FieldKind::Memo, 0},
            systemfields::ts(),
            {u"Icon"_s, FieldKind::Blob, 0},
            {u"Count"_s, FieldKind::Integer, 0}};
}

// A table of `rows` rows: Name "row N", Price N * 1.5.
void makeTable(SQLite::Database &db, int rows)
{
    MemoryDataset ds;
    // The fields get the indexes 0, 1 and 2 in this order; the setValue calls below rely on it.
    ds.setFieldDefs(
        {systemfields::id(), {u"Name"_s, FieldKind::Text, 512}, {u"Price"_s, FieldKind::Float, 0}});
    for (int i = 1; i <= rows; ++i) {
        // A failed QVERIFY leaves only this helper, not the test that called it, which then goes
        // on with a missing or incomplete table.
        QVERIFY(ds.append());
        // The key at index 0 is left to the dataset, which numbers the rows from 1. Row N thus has
        // ID N, which the tests use to look up rows such as "row 700".
        ds.setValue(1, QString(u"row "_s + QString::number(i)));
        ds.setValue(2, i * 1.5);
        QVERIFY(ds.post());
    }
    // The dataset was never loaded, so this works only on a file that has no tblCurrent yet;
    // saveRefusesUnloadedTableOverExisting shows the other case.
    ds.save(db);
}

using test::scalar;
using test::text;
} // namespace

class TestMemoryDataset : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void roundTripEveryKind();
    void storageForms_data();
    void storageForms();
    void emptyTextIsNotNull();
    void saveWritesOnlyChanges();
    void saveWithoutChangesWritesNothing();
    void fileMatchesMemoryAfterMixedEdits();
    void isoDatesAtEdges_data();
    void isoDatesAtEdges();
    void failedSaveKeepsChangesPending();
    void saveInsideCallersTransaction_data();
    void saveInsideCallersTransaction();
    void saveRefusesAnotherDatabase();
    void saveRefusesUnloadedTableOverExisting();
    void restructureSurvivesSave_data();
    void restructureSurvivesSave();
    void keysAreNotReusedAcrossSaves();
    void readsForeignForms();
    void loadMissingTableThrows();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestMemoryDataset::init()
{
    // Replacing the pointer deletes the previous test's directory. The connections are locals of
    // the tests, so they are closed by then.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(u"database.edb"_s);
}

void TestMemoryDataset::roundTripEveryKind()
{
    const QDateTime stamp(QDate(2024, 2, 29), QTime(23, 59, 58, 123));
    {
        // The inner scope closes the writing connection and drops its dataset, so the checks below
        // see only what reached the file.
        auto db = openDb(m_path);
        MemoryDataset ds;
        ds.setFieldDefs(allKinds());
        QVERIFY(ds.append());
        ds.setValue(u"Name"_s, u"Бархат «синий», ёлочка"_s);
        ds.setValue(u"Price"_s, 1234.5678);
        ds.setValue(u"Made"_s, QDate(1999, 12, 31));
        ds.setValue(u"InStock"_s, true);
        ds.setValue(u"Notes"_s, u"строка 1\nстрока 2 \"кавычки\""_s);
        ds.setValue(u"TS"_s, stamp);
        // The length is given because the data begins with a zero byte, at which a plain C string
        // would end.
        ds.setValue(u"Icon"_s, QByteArray("\x00\x01\xff", 3));
        // This is 2^53 + 1, the first whole number a double cannot hold. A detour through floating
        // point would return a number ending in 992.
        ds.setValue(u"Count"_s, Q_INT64_C(9007199254740993));
        QVERIFY(ds.post());
        QVERIFY(ds.append()); // every field but the key NULL
        QVERIFY(ds.post());
        QVERIFY(ds.append());
        ds.setValue(u"Name"_s, u""_s);
        ds.setValue(u"Price"_s, 0.0);
        ds.setValue(u"InStock"_s, false);
        QVERIFY(ds.post());
        const auto r = ds.save(*db);
        QCOMPARE(r.inserted, 3);
    }
    auto db = openDb(m_path);
    MemoryDataset ds;
    ds.load(*db);
    QCOMPARE(ds.fields(), allKinds());
    QCOMPARE(ds.recordCount(), 3);
    QCOMPARE(ds.valueAt(0, u"Name"_s).toString(), u"Бархат «синий», ёлочка"_s);
    QCOMPARE(ds.valueAt(0, u"Price"_s).toDouble(), 1234.5678);
    QCOMPARE(ds.valueAt(0, u"Made"_s).toDate(), QDate(1999, 12, 31));
    QCOMPARE(ds.valueAt(0, u"InStock"_s), QVariant(true));
    QCOMPARE(ds.valueAt(0, u"Notes"_s).toString(), u"строка 1\nстрока 2 \"кавычки\""_s);
    QCOMPARE(ds.valueAt(0, u"TS"_s).toDateTime(), stamp);
    QCOMPARE(ds.valueAt(0, u"Icon"_s).toByteArray(), QByteArray("\x00\x01\xff", 3));
    QCOMPARE(ds.valueAt(0, u"Count"_s).toLongLong(), Q_INT64_C(9007199254740993));
    // Starts after the key, which the second row has although nothing was set in it.
    for (int f = 1; f < ds.fieldCount(); ++f)
        QVERIFY2(!ds.valueAt(1, f).isValid(), qPrintable(ds.field(f).name));
    QCOMPARE(ds.valueAt(2, u"Name"_s), QVariant(u""_s)); // empty text stays apart from NULL
    QCOMPARE(ds.valueAt(2, u"Price"_s), QVariant(0.0));
    QCOMPARE(ds.valueAt(2, u"InStock"_s), QVariant(false));
    QVERIFY(!ds.isModified());
}

void TestMemoryDataset::storageForms_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("type");  // typeof() in SQLite
    QTest::addColumn<QString>("value"); // the stored value as text
    QTest::newRow("text") << u"Name"_s << u"text"_s << u"Ткань"_s;
    // The test sets the integer 12. The field kind decides the storage, so the file has a real,
    // which SQLite prints as 12.0.
    QTest::newRow("float") << u"Price"_s << u"real"_s << u"12.0"_s;
    QTest::newRow("date iso") << u"Made"_s << u"text"_s << u"2024-03-05"_s;
    QTest::newRow("bool") << u"InStock"_s << u"integer"_s << u"1"_s;
    // The time is set with 10 milliseconds, which must be padded to .010; written as .10 it would
    // mean 100.
    QTest::newRow("datetime iso") << u"TS"_s << u"text"_s << u"2024-03-05T07:08:09.010"_s;
    // Notes is never set in the test, and the text helper shows NULL as this word in angle
    // brackets.
    QTest::newRow("null") << u"Notes"_s << u"null"_s << u"<null>"_s;
}

void TestMemoryDataset::storageForms()
{
    QFETCH(QString, field);
    QFETCH(QString, type);
    QFETCH(QString, value);
    auto db = openDb(m_path);
    MemoryDataset ds;
    ds.setFieldDefs(allKinds());
    QVERIFY(ds.append());
    ds.setValue(u"Name"_s, u"Ткань"_s);
    ds.setValue(u"Price"_s, 12);
    ds.setValue(u"Made"_s, QDate(2024, 3, 5));
    ds.setValue(u"InStock"_s, true);
    ds.setValue(u"TS"_s, QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 10)));
    QVERIFY(ds.post());
    ds.save(*db);
    // A column name cannot be bound as a parameter, so it goes into the SQL text and has to be
    // quoted.
    const QString col = quoteIdentifier(field);
    QCOMPARE(text(*db, u"SELECT typeof(" % col % u") FROM tblCurrent"), type);
    QCOMPARE(text(*db, u"SELECT " % col % u" FROM tblCurrent"), value);
}

void TestMemoryDataset::emptyTextIsNotNull()
{
    // The only text of its column is empty: still an empty text in the file, not NULL.
    auto db = openDb(m_path);
    MemoryDataset ds;
    ds.setFieldDefs(
        {systemfields::id(), {u"Name"_s, FieldKind::Text, 512}, {u"Notes"_s, FieldKind::Memo, 0}});
    QVERIFY(ds.append());
    ds.setValue(u"Name"_s, u""_s);
    QVERIFY(ds.post());
    ds.save(*db);
    // Both types come back in one string. typeof gives the word null for a NULL, so the
    // concatenation itself does not become NULL.
    QCOMPARE(text(*db, u"SELECT typeof(Name) || '/' || typeof(Notes) FROM tblCurrent"_s), u"text/null"_s);
    MemoryDataset back;
    back.load(*db);
    QCOMPARE(back.valueAt(0, u"Name"_s), QVariant(u""_s));
    QVERIFY(!back.valueAt(0, u"Notes"_s).isValid());
}

void TestMemoryDataset::saveWritesOnlyChanges()
{
    auto db = openDb(m_path);
    makeTable(*db, 1000);
    // Every row written to the table leaves a trace here.
    db->exec("CREATE TABLE written (ID INTEGER, op TEXT)");
    // The triggers are made after makeTable, so the thousand rows it inserted are not in the
    // trace. Each later write leaves the operation's letter and the ID.
    db->exec("CREATE TRIGGER t_upd AFTER UPDATE ON tblCurrent BEGIN INSERT INTO written VALUES (new.ID, "
             "'u'); END");
    db->exec("CREATE TRIGGER t_ins AFTER INSERT ON tblCurrent BEGIN INSERT INTO written VALUES (new.ID, "
             "'i'); END");
    db->exec("CREATE TRIGGER t_del AFTER DELETE ON tblCurrent BEGIN INSERT INTO written VALUES (old.ID, "
             "'d'); END");

    MemoryDataset ds;
    ds.load(*db);
    QCOMPARE(ds.recordCount(), 1000);
    QVERIFY(!ds.isModified());
    QVERIFY(ds.locate(u"ID"_s, 500));
    QVERIFY(ds.edit());
    ds.setValue(u"Name"_s, u"changed"_s);
    QVERIFY(ds.post());
    QVERIFY(ds.locate(u"ID"_s, 10));
    QVERIFY(ds.remove());
    QVERIFY(ds.append());
    ds.setValue(u"Name"_s, u"new"_s);
    QVERIFY(ds.post());
    // An edit that is cancelled is no change.
    QVERIFY(ds.locate(u"ID"_s, 700));
    QVERIFY(ds.edit());
    ds.setValue(u"Name"_s, u"not kept"_s);
    ds.cancel();
    // The edited row 500, the removed row 10 and the added row count; the cancelled edit of row
    // 700 does not.
    QCOMPARE(ds.changedRowCount(), 3);

    // This counter runs from the opening of the connection and includes rows written by triggers,
    // so only the difference across the save is of use.
    const int before = sqlite3_total_changes(db->getHandle());
    const auto r = ds.save(*db);
    QCOMPARE(r.inserted, 1);
    QCOMPARE(r.updated, 1);
    QCOMPARE(r.deleted, 1);
    QCOMPARE(sqlite3_total_changes(db->getHandle()) - before, 3 + 3); // three rows, three trace rows
    // The inner query sorts by letter and then ID, so the trace does not depend on the order in
    // which the save did its work.
    QCOMPARE(text(*db, u"SELECT group_concat(op || ID, ' ') FROM (SELECT * FROM written ORDER BY op, ID)"_s),
             u"d10 i1001 u500"_s);
    QCOMPARE(text(*db, u"SELECT Name FROM tblCurrent WHERE ID = 500"_s), u"changed"_s);
    QCOMPARE(text(*db, u"SELECT Name FROM tblCurrent WHERE ID = 700"_s), u"row 700"_s);
    QCOMPARE(text(*db, u"SELECT Name FROM tblCurrent WHERE ID = 1001"_s), u"new"_s);
    QCOMPARE(scalar(*db, u"SELECT count(*) FROM tblCurrent WHERE ID = 10"_s), 0);
    // One row removed and one added leave the count at 1000.
    QCOMPARE(scalar(*db, u"SELECT count(*) FROM tblCurrent"_s), 1000);
    QVERIFY(!ds.isModified());
}

void TestMemoryDataset::saveWithoutChangesWritesNothing()
{
    auto db = openDb(m_path);
    makeTable(*db, 50);
    MemoryDataset ds;
    ds.load(*db);
    const int before = sqlite3_total_changes(db->getHandle());
    const auto r = ds.save(*db);
    QCOMPARE(r.inserted + r.updated + r.deleted, 0);
    // Not even a rewrite with equal values is allowed, since SQLite would count those rows as
    // changed.
    QCOMPARE(sqlite3_total_changes(db->getHandle()), before);
    // A pending edit is posted by save.
    QVERIFY(ds.first());
    QVERIFY(ds.edit());
    ds.setValue(u"Price"_s, 99);
    QCOMPARE(ds.save(*db).updated, 1);
    QCOMPARE(ds.state(), Dataset::State::Browse);
    QCOMPARE(scalar(*db, u"SELECT Price FROM tblCurrent WHERE ID = 1"_s), 99);
}

void TestMemoryDataset::fileMatchesMemoryAfterMixedEdits()
{
    // Inserts and deletes move the rows behind the ones already changed; every change must still
    // reach the file once, and nothing else.
    auto db = openDb(m_path);
    makeTable(*db, 300);
    MemoryDataset ds;
    ds.load(*db);
    // The fixed seed gives the same sequence of operations in each run, so a failure can be
    // repeated.
    QRandomGenerator rng(20240501);
    for (int round = 0; round < 4; ++round) {
        for (int op = 0; op < 80; ++op) {
            // With no rows there is no position to draw. Otherwise the move must succeed or the
            // cursor must at least stand on a row.
            if (!ds.isEmpty())
                QVERIFY(ds.setRecNo(int(rng.bounded(ds.recordCount()))) || ds.recNo() >= 0);
            const QString name = u"r%1-%2"_s.arg(round).arg(op);
            // Draws 0 to 5, so the default branch handles exactly the 5.
            switch (rng.bounded(6)) {
            case 0:
                QVERIFY(ds.edit());
                ds.setValue(u"Name"_s, name);
                QVERIFY(ds.post());
                break;
            case 1:
                QVERIFY(ds.insert());
                ds.setValue(u"Name"_s, name);
                QVERIFY(ds.post());
                break;
            case 2:
                QVERIFY(ds.append());
                ds.setValue(u"Price"_s, op);
                QVERIFY(ds.post());
                break;
            case 3:
                if (!ds.isEmpty())
                    QVERIFY(ds.remove());
                break;
            case 4:
                QVERIFY(ds.edit());
                ds.setValue(u"Name"_s, u"cancelled"_s);
                ds.cancel();
                break;
            // An insert given up before post must leave neither a row nor a pending change; the
            // count after the loop would show it.
            default:
                QVERIFY(ds.insert());
                ds.cancel();
                break;
            }
        }
        // Taken before the save, which sets the count back to zero.
        const int changes = ds.changedRowCount();
        const int before = sqlite3_total_changes(db->getHandle());
        const auto r = ds.save(*db);
        QCOMPARE(r.inserted + r.updated + r.deleted, changes);
        // There are no triggers here, so SQLite's counter rises by exactly the number of changed
        // rows. A row written twice or a needless update would make it larger.
        QCOMPARE(sqlite3_total_changes(db->getHandle()) - before, changes);
        QCOMPARE(ds.changedRowCount(), 0);

        // Keyed by ID because inserts put rows in the middle of the dataset, so its row order need
        // not be the file's order.
        QMap<qint64, QString> memory, file;
        for (int row = 0; row < ds.recordCount(); ++row)
            memory.insert(ds.rowId(row), ds.valueAt(row, u"Name"_s).toString() + u'|' +
                                             ds.valueAt(row, u"Price"_s).toString());
        SQLite::Statement q(*db, "SELECT ID, Name, Price FROM tblCurrent");
        while (q.executeStep()) {
            // getDouble would return 0 for a NULL. Kept as an empty variant it prints as nothing,
            // just like an unset price in memory.
            const QVariant price =
                q.getColumn(2).isNull() ? QVariant() : QVariant(q.getColumn(2).getDouble());
            file.insert(
                q.getColumn(0).getInt64(),
                (q.getColumn(1).isNull() ? QString() : QString::fromStdString(q.getColumn(1).getString())) +
                    u'|' + price.toString());
        }
        QCOMPARE(file, memory);
    }
}

void TestMemoryDataset::isoDatesAtEdges_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QDate>("date");
    QTest::newRow("first year") << u"0001-01-01"_s << QDate(1, 1, 1);
    QTest::newRow("last day") << u"9999-12-31"_s << QDate(9999, 12, 31);
    QTest::newRow("leap 2000") << u"2000-02-29"_s << QDate(2000, 2, 29);
    // 1900 is divisible by 100 but not by 400, so it has no 29 February, while 2000 has one. The
    // reader must give no date here, not roll over to 1 March.
    QTest::newRow("1900 is no leap year") << u"1900-02-29"_s << QDate();
    QTest::newRow("leap 2024") << u"2024-02-29"_s << QDate(2024, 2, 29);
    QTest::newRow("april has 30 days") << u"2023-04-31"_s << QDate();
    QTest::newRow("month 13") << u"2023-13-01"_s << QDate();
    QTest::newRow("new year's eve") << u"1999-12-31"_s << QDate(1999, 12, 31);
    QTest::newRow("gregorian switch") << u"1582-10-15"_s << QDate(1582, 10, 15);
}

void TestMemoryDataset::isoDatesAtEdges()
{
    QFETCH(QString, stored);
    QFETCH(QDate, date);
    auto db = openDb(m_path);
    // Made by hand so that the reader also meets dates that do not exist. The declared types DATE
    // and DATETIME are what mark the two columns.
    db->exec("CREATE TABLE tblCurrent (ID INTEGER PRIMARY KEY, Day DATE, Stamp DATETIME)");
    // The ID is a literal, so parameter 1 is the Day column and parameter 2 is Stamp.
    SQLite::Statement ins(*db, "INSERT INTO tblCurrent VALUES (1, ?, ?)");
    ins.bind(1, stored.toStdString());
    // The last millisecond of the day: rounding up anywhere would move the stamp to the next date,
    // for 9999-12-31 even out of the four-digit years.
    ins.bind(2, QString(stored + u"T23:59:59.999"_s).toStdString());
    ins.exec();
    MemoryDataset ds;
    ds.load(*db);
    QCOMPARE(ds.valueAt(0, u"Day"_s).toDate(), date);
    QCOMPARE(ds.valueAt(0, u"Stamp"_s).toDateTime(),
             date.isValid() ? QDateTime(date, QTime(23, 59, 59, 999)) : QDateTime());
    if (date.isValid()) { // and back in the same form
        QVERIFY(ds.first());
        QVERIFY(ds.edit());
        ds.setValue(u"Day"_s, date);
        ds.setValue(u"Stamp"_s, QDateTime(date, QTime(23, 59, 59, 999)));
        QVERIFY(ds.post());
        ds.save(*db);
        // Compares the raw text, so a year such as 0001 must keep its leading zeros.
        QCOMPARE(text(*db, u"SELECT Day FROM tblCurrent"_s), stored);
        QCOMPARE(text(*db, u"SELECT Stamp FROM tblCurrent"_s), stored + u"T23:59:59.999"_s);
    }
}

void TestMemoryDataset::failedSaveKeepsChangesPending()
{
    auto db = openDb(m_path);
    makeTable(*db, 10);
    MemoryDataset ds;
    ds.load(*db);
    QVERIFY(ds.first());
    QVERIFY(ds.edit());
    ds.setValue(u"Name"_s, u"first change"_s);
    QVERIFY(ds.post());
    QVERIFY(ds.append());
    ds.setValue(u"Name"_s, u"refused"_s);
    QVERIFY(ds.post());
    // Only the row named "refused" sets this off. RAISE(ABORT) undoes the failing statement alone,
    // so taking back the earlier update is left to the save.
    db->exec("CREATE TRIGGER refuse BEFORE INSERT ON tblCurrent WHEN new.Name = 'refused' "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    QVERIFY_THROWS_EXCEPTION(SQLite::Exception, ds.save(*db));
    // Nothing of the save reached the file, the update before the failing insert included.
    QCOMPARE(text(*db, u"SELECT Name FROM tblCurrent WHERE ID = 1"_s), u"row 1"_s);
    QCOMPARE(scalar(*db, u"SELECT count(*) FROM tblCurrent"_s), 10);
    // The update and the insert are both still pending, so the save can be repeated without
    // editing again.
    QCOMPARE(ds.changedRowCount(), 2);
    db->exec("DROP TRIGGER refuse");
    const auto r = ds.save(*db);
    QCOMPARE(r.updated, 1);
    QCOMPARE(r.inserted, 1);
    QCOMPARE(text(*db, u"SELECT Name FROM tblCurrent WHERE ID = 1"_s), u"first change"_s);
    // The ten rows of makeTable and the appended one; the failed attempt left no extra row.
    QCOMPARE(scalar(*db, u"SELECT count(*) FROM tblCurrent"_s), 11);
}

void TestMemoryDataset::saveInsideCallersTransaction_data()
{
    QTest::addColumn<bool>("commit");
    QTest::newRow("caller commits") << true;
    QTest::newRow("caller rolls back") << false;
}

void TestMemoryDataset::saveInsideCallersTransaction()
{
    QFETCH(bool, commit);
    auto db = openDb(m_path);
    makeTable(*db, 5);
    MemoryDataset ds;
    ds.load(*db);
    // With a new field the save has to alter the table as well as write a row, so the caller's
    // transaction covers both.
    ds.addField({u"Colour"_s, FieldKind::Text, 0});
    QVERIFY(ds.first());
    QVERIFY(ds.edit());
    ds.setValue(u"Colour"_s, u"синий"_s);
    QVERIFY(ds.post());
    // SQLite does not allow a BEGIN inside an open transaction, so save has to work within this
    // one and leave its end to the caller.
    db->exec("BEGIN");
    QCOMPARE(ds.save(*db).updated, 1);
    db->exec(commit ? "COMMIT" : "ROLLBACK");
    // makeTable gives three columns and Colour is the fourth. SQLite rolls back changes to the
    // table structure too, so after ROLLBACK there are three again.
    QCOMPARE(datasetsql::tableFields(*db, u"tblCurrent"_s).size(), commit ? 4 : 3);
    if (commit)
        QCOMPARE(text(*db, u"SELECT Colour FROM tblCurrent WHERE ID = 1"_s), u"синий"_s);
}

void TestMemoryDataset::saveRefusesAnotherDatabase()
{
    auto db = openDb(m_path);
    makeTable(*db, 3);
    auto other = openDb(m_dir->filePath(u"other.edb"_s));
    // The same columns and the same IDs 1 to 3 as in the first file. An update meant for the first
    // would run here without any SQL error, so the dataset itself must notice the difference.
    makeTable(*other, 3);
    MemoryDataset ds;
    ds.load(*db);
    QVERIFY(ds.first());
    QVERIFY(ds.edit());
    ds.setValue(u"Name"_s, u"belongs to the first"_s);
    QVERIFY(ds.post());
    QVERIFY_THROWS_EXCEPTION(DatasetError, ds.save(*other));
    QCOMPARE(text(*other, u"SELECT Name FROM tblCurrent WHERE ID = 1"_s), u"row 1"_s);
    // The refused save left the change pending, and it still goes to the database it was loaded
    // from.
    ds.save(*db);
    QCOMPARE(text(*db, u"SELECT Name FROM tblCurrent WHERE ID = 1"_s), u"belongs to the first"_s);
}

void TestMemoryDataset::saveRefusesUnloadedTableOverExisting()
{
    auto db = openDb(m_path);
    makeTable(*db, 3);
    MemoryDataset ds;
    // Defined in code, not loaded, and with the key as its only field. Saving it must not replace
    // the structure and the rows already there.
    ds.setFieldDefs({systemfields::id()});
    QVERIFY_THROWS_EXCEPTION(DatasetError, ds.save(*db));
    QCOMPARE(datasetsql::tableFields(*db, u"tblCurrent"_s).size(), 3);
}

void TestMemoryDataset::restructureSurvivesSave_data()
{
    QTest::addColumn<bool>("indexed"); // an index on the removed column makes SQLite refuse DROP COLUMN
    QTest::newRow("drop column") << false;
    QTest::newRow("rebuild") << true;
}

void TestMemoryDataset::restructureSurvivesSave()
{
    QFETCH(bool, indexed);
    auto db = openDb(m_path);
    makeTable(*db, 20);
    // This index is on a column that stays. SQLite drops a table's indexes with the table, so a
    // rebuild has to create it again; the query on sqlite_master below checks that.
    db->exec("CREATE INDEX byName ON tblCurrent (Name)");
    if (indexed)
        db->exec("CREATE INDEX byPrice ON tblCurrent (Price)");
    {
        MemoryDataset ds;
        ds.load(*db);
        ds.addField({u"Colour"_s, FieldKind::Text, 512});
        ds.removeField(u"Price"_s);
        QVERIFY(ds.locate(u"ID"_s, 7));
        QVERIFY(ds.edit());
        ds.setValue(u"Colour"_s, u"красный"_s);
        QVERIFY(ds.post());
        const auto r = ds.save(*db);
        QCOMPARE(r.fieldsAdded, 1);
        QCOMPARE(r.fieldsRemoved, 1);
        // Only row 7 was edited. Adding and removing a field does not mark the other 19 rows as
        // changed.
        QCOMPARE(r.updated, 1);
    }
    MemoryDataset ds;
    ds.load(*db);
    QCOMPARE(ds.fieldNames(), (QStringList{u"ID"_s, u"Name"_s, u"Colour"_s}));
    QCOMPARE(ds.recordCount(), 20);
    for (int r = 0; r < 20; ++r) {
        // IDs start at 1 and row positions at 0, so the edited ID 7 is at position 6 below.
        QCOMPARE(ds.rowId(r), r + 1);
        QCOMPARE(ds.valueAt(r, u"Name"_s).toString(), QString(u"row "_s + QString::number(r + 1)));
        // The rows that were not edited have NULL here, which toString turns into an empty string.
        QCOMPARE(ds.valueAt(r, u"Colour"_s).toString(), r == 6 ? u"красный"_s : QString());
    }
    QCOMPARE(scalar(*db, u"SELECT count(*) FROM sqlite_master WHERE name = 'byName'"_s), 1);
    QCOMPARE(text(*db, u"PRAGMA integrity_check"_s), u"ok"_s);
    // The key stays the table's primary key after a rebuild.
    QVERIFY_THROWS_EXCEPTION(SQLite::Exception, db->exec("INSERT INTO tblCurrent (ID) VALUES (1)"));
}

void TestMemoryDataset::keysAreNotReusedAcrossSaves()
{
    auto db = openDb(m_path);
    makeTable(*db, 5);
    {
        MemoryDataset ds;
        ds.load(*db);
        QVERIFY(ds.last());
        // Removes the row with the highest key, 5. Counting on from the highest key left in the
        // table would give 5 again.
        QVERIFY(ds.remove());
        ds.save(*db);
    }
    MemoryDataset ds;
    ds.load(*db);
    QVERIFY(ds.append());
    // The dataset that removed the row is gone, so the highest key ever given must be known from
    // the database itself.
    QCOMPARE(ds.value(u"ID"_s).toLongLong(), 6); // 5 was given once and is not given again
    ds.cancel();
}

void TestMemoryDataset::readsForeignForms()
{
    // Tables written by hand (templates, older files): booleans as words, dates as Julian numbers.
    auto db = openDb(m_path);
    // The type names differ from one tool to another; the reader has to derive the field kind from
    // them, and the text size from VARCHAR(40).
    db->exec("CREATE TABLE tblCurrent (ID INTEGER PRIMARY KEY, Flag BOOLEAN, Day DATE, Qty REAL, Name "
             "VARCHAR(40))");
    // SQLite keeps 'True' and '2,5' as text because neither reads as a number, so the dataset has
    // to interpret them. Julian days begin at noon, so 2460310.5 is midnight at the start of 1
    // January 2024.
    db->exec("INSERT INTO tblCurrent VALUES (3, 'True', 2460310.5, '2,5', 'c')");
    db->exec("INSERT INTO tblCurrent VALUES (1, 'false', '2024-01-01', 7, 'a')");
    // Any number but 0 counts as true, here -1. The quantity 'n/a' cannot be read and must become
    // NULL, not 0.
    db->exec("INSERT INTO tblCurrent VALUES (2, -1, '31.12.2023', 'n/a', NULL)");
    MemoryDataset ds;
    ds.load(*db);
    QCOMPARE(ds.field(4).size, 40);
    QCOMPARE(ds.rowId(0), 1); // in key order
    // The rows went in as 3, 1, 2 but are loaded by key, so positions 0, 1 and 2 are the IDs 1, 2
    // and 3.
    QCOMPARE(ds.valueAt(0, u"Flag"_s), QVariant(false));
    QCOMPARE(ds.valueAt(1, u"Flag"_s), QVariant(true));
    QCOMPARE(ds.valueAt(2, u"Flag"_s), QVariant(true));
    QCOMPARE(ds.valueAt(0, u"Day"_s).toDate(), QDate(2024, 1, 1));
    QCOMPARE(ds.valueAt(1, u"Day"_s).toDate(), QDate(2023, 12, 31));
    QCOMPARE(ds.valueAt(2, u"Day"_s).toDate(), QDate(2024, 1, 1));
    QCOMPARE(ds.valueAt(2, u"Qty"_s).toDouble(), 2.5);
    QVERIFY(!ds.valueAt(1, u"Qty"_s).isValid());
    QVERIFY(!ds.valueAt(1, u"Name"_s).isValid());
}

void TestMemoryDataset::loadMissingTableThrows()
{
    auto db = openDb(m_path);
    MemoryDataset ds;
    // openDb has just created the file, so the database is valid but empty. The dataset reports
    // this with its own error type, not with an SQLite exception.
    QVERIFY_THROWS_EXCEPTION(DatasetError, ds.load(*db));
}

QTEST_GUILESS_MAIN(TestMemoryDataset)
#include "tst_memorydataset.moc"
