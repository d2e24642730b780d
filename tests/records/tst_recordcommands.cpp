// Record commands on a small catalog: adding, duplicating (with and without a "GUID" entry),
// deleting data rows and group rows after "Удалить запись?", refresh and posting, the group fill
// with and without "DnDUpdateTS", moving and Ctrl-copying detail rows, the drop rules and the two
// statements on the details table.

#include "catalogs/catalogdatabase.h"
#include "catalogs/catalogguards.h"
#include "catalogs/passwordprompt.h"
#include "core/datasetsql.h"
#include "core/documentstore.h"
#include "core/memorydataset.h"
#include "core/tabledataset.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "records/recordcommands.h"
#include "records/recordstamping.h"
#include "records/stamps.h"
#include "schema/tableschema.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;

namespace {

// Runs RecordCommands against a small real database and checks what lands in the datasets, in the
// file and in the schema's parameters. Tests that need records build their own Catalog, describe
// the focus with a FocusedView and call one command. The master table is held in memory and
// reaches the file on save, while detail rows are written when posted, so master results are read
// from the dataset and detail results mostly with SQL. Time is mocked, and message boxes and
// password prompts are answered from a script, so nothing waits for a user.
struct Entry
{
    QString name;
    QString caption;
    QString type;
};

// The texts go in without XML escaping, so names and captions must not hold markup characters.
// Empty lists give a valid schema with empty field lists, which the test of duplicating without
// fields relies on.
QString schemaXml(const QList<Entry> &master, const QList<Entry> &details, const QString &general = {})
{
    auto fields = [](const QList<Entry> &list) {
        QString out;
        for (const Entry &e : list)
            out += u"<Field><Name>" % e.name % u"</Name><Caption>" % e.caption % u"</Caption><Type>" %
                   e.type % u"</Type></Field>";
        return out;
    };
    return u"<?xml version=\"1.0\"?><Table><General>" % general % u"</General><Fields>" % fields(master) %
           u"</Fields><Details><Fields>" % fields(details) % u"</Fields></Details></Table>";
}

// Master fields beyond the defaults (ID, GUID, TS, Wizard): tblCurrent5 text "Название",
// tblCurrent6 money "Цена", tblCurrent7 text "Группа". Details (ID, CurrentID, GUID, TS, Wizard)
// plus tblDetails6 text "Размер", tblDetails7 money "Сумма".
QList<Entry> masterEntries(bool withGuid)
{
    QList<Entry> list{{u"ID"_s, u"Код"_s, u"Integer"_s},
                      {u"tblCurrent5"_s, u"Название"_s, u"varchar"_s},
                      {u"tblCurrent6"_s, u"Цена"_s, u"money"_s},
                      {u"tblCurrent7"_s, u"Группа"_s, u"varchar"_s}};
    // The GUID column exists in the table either way. The entry only decides whether a duplicate
    // takes over the GUID of its source.
    if (withGuid)
        list.append({u"GUID"_s, u"ГУИД"_s, u"varchar"_s});
    return list;
}

QList<Entry> detailEntries()
{
    // Neither "CurrentID" nor "GUID" is listed, so a copied detail row must get both from
    // somewhere other than the field list.
    return {{u"ID"_s, u"Код"_s, u"Integer"_s},
            {u"tblDetails6"_s, u"Размер"_s, u"varchar"_s},
            {u"tblDetails7"_s, u"Сумма"_s, u"money"_s}};
}

// Bundles a temporary catalog with the objects RecordCommands works on. The constructor fills the
// file first, then loads the datasets, then attaches the stamping, and creates the commands last
// because they refer to the others.
class Catalog
{
public:
    explicit Catalog(const QString &schema)
    {
        QVERIFY(m_dir.isValid());
        m_db = CatalogDatabase::create(m_dir.filePath(u"Data/database.edb"_s));
        SQLite::Database &db = m_db->db();
        db.exec("PRAGMA synchronous = OFF"); // a test catalog need not survive a power cut
        // The extra columns must exist before the rows below are inserted. Their kinds match the
        // schema entries: text for varchar and float for money.
        datasetsql::addColumn(db, u"tblCurrent"_s, {u"tblCurrent5"_s, FieldKind::Text, 512});
        datasetsql::addColumn(db, u"tblCurrent"_s, {u"tblCurrent6"_s, FieldKind::Float, 0});
        datasetsql::addColumn(db, u"tblCurrent"_s, {u"tblCurrent7"_s, FieldKind::Text, 512});
        datasetsql::addColumn(db, u"tblDetails"_s, {u"tblDetails6"_s, FieldKind::Text, 512});
        datasetsql::addColumn(db, u"tblDetails"_s, {u"tblDetails7"_s, FieldKind::Float, 0});
        // Records 1 and 2 form group A, 3 is group B, and 4 has neither group nor GUID. The TS is
        // the same as kOld, so a later check can tell a stamped record from an untouched one.
        db.exec(
            "INSERT INTO tblCurrent (ID, GUID, TS, tblCurrent5, tblCurrent6, tblCurrent7) VALUES "
            "(1, '{11111111-1111-1111-1111-111111111111}', '2020-01-01T10:00:00.000', 'Стол', 100.5, 'A'),"
            "(2, '{22222222-2222-2222-2222-222222222222}', '2020-01-01T10:00:00.000', 'Стул', 20, 'A'),"
            "(3, '{33333333-3333-3333-3333-333333333333}', '2020-01-01T10:00:00.000', 'Шкаф', 300, 'B'),"
            "(4, NULL, '2020-01-01T10:00:00.000', 'Полка', 40, NULL)");
        // Record 1 owns rows 1 to 3 and record 2 owns row 4. Rows 2 and 3 share the size "M" to
        // form a group, and the highest ID is 4, so the first new row is expected to get 5.
        db.exec("INSERT INTO tblDetails (ID, CurrentID, TS, tblDetails6, tblDetails7) VALUES "
                "(1, 1, '2020-01-01T10:00:00.000', 'S', 1),"
                "(2, 1, '2020-01-01T10:00:00.000', 'M', 2),"
                "(3, 1, '2020-01-01T10:00:00.000', 'M', 3),"
                "(4, 2, '2020-01-01T10:00:00.000', 'L', 4)");
        // The document table has to be there before the schema is written to the store.
        DocumentStore::ensureTable(db);
        m_store.setDatabase(&db);
        m_store.write(TableSchema::documentName(), schema);
        // The master rows are taken into memory here, so they must already be in the file. Later
        // SQL on tblCurrent would not show in this dataset.
        m_master.load(db);
        m_details = std::make_unique<TableDataset>(db);
        m_details->open();
        m_stamping = std::make_unique<RecordStamping>(m_store);
        // Must be the locale used by todayDataAge(), since the decimal separator is part of the
        // stamped text.
        m_stamping->setLocale(QLocale::c());
        m_stamping->attach(m_master);
        m_stamping->attach(*m_details);
        m_commands = std::make_unique<RecordCommands>(m_master, *m_details, m_store, *m_stamping, m_messages);
    }

    SQLite::Database &db() { return m_db->db(); }
    DocumentStore &store() { return m_store; }
    MemoryDataset &master() { return m_master; }
    TableDataset &details() { return *m_details; }
    RecordStamping &stamping() { return *m_stamping; }
    ScriptedMessages &messages() { return m_messages; }
    RecordCommands &commands() { return *m_commands; }

    QString parameter(const QString &name) const { return TableSchema::load(m_store).parameter(name); }
    // Loads the schema, changes one parameter and writes the document back. Tests call it after
    // the commands object exists, so the commands have to read their parameters when they run and
    // not when they are created.
    void setParameter(const QString &name, const QString &value)
    {
        TableSchema s = TableSchema::load(m_store);
        s.setParameter(name, value);
        s.save(m_store);
    }

    // Reads the dataset in memory, so it also sees changes not yet saved. A record that is gone
    // gives an invalid value, the same as a null field.
    QVariant masterValue(qint64 id, const QString &field) const
    {
        const int row = m_master.rowOfId(id);
        return row < 0 ? QVariant() : m_master.valueAt(row, field);
    }
    // Straight from the file, not from the dataset.
    QVariant fileValue(const QString &table, qint64 id, const QString &field)
    {
        // Names cannot be bound as parameters, so they are quoted into the text, while the ID is
        // bound.
        const QString sql =
            u"SELECT " % quoteIdentifier(field) % u" FROM " % quoteIdentifier(table) % u" WHERE ID = ?";
        SQLite::Statement q(db(), sql.toStdString());
        q.bind(1, static_cast<int64_t>(id));
        // A missing row and a NULL both give an invalid value. A test that expects "no value"
        // should therefore also check that the row exists.
        if (!q.executeStep() || q.getColumn(0).isNull())
            return {};
        // The variant follows the storage type SQLite reports for the value, which is why tests
        // expect qlonglong for links and double for money.
        const SQLite::Column c = q.getColumn(0);
        if (c.isInteger())
            return QVariant(static_cast<qlonglong>(c.getInt64()));
        if (c.isFloat())
            return QVariant(c.getDouble());
        return QVariant(QString::fromUtf8(c.getText()));
    }
    QList<qint64> fileDetailIds(qint64 currentId)
    {
        QList<qint64> ids;
        // Sorted by ID, so tests can compare with a plain ascending list whatever order the rows
        // were written in.
        SQLite::Statement q(db(), "SELECT ID FROM tblDetails WHERE CurrentID = ? ORDER BY ID");
        q.bind(1, static_cast<int64_t>(currentId));
        while (q.executeStep())
            ids.append(q.getColumn(0).getInt64());
        return ids;
    }
    int fileCount(const QString &table)
    {
        const QString sql = u"SELECT count(*) FROM " % quoteIdentifier(table);
        return db().execAndGet(sql.toStdString()).getInt();
    }

private:
    // Members are destroyed in reverse order, so the order matters: the commands go first, then
    // stamping, datasets and store, then the database they use, and the directory last, when the
    // file is closed.
    QTemporaryDir m_dir;
    std::unique_ptr<CatalogDatabase> m_db;
    DocumentStore m_store;
    MemoryDataset m_master;
    std::unique_ptr<TableDataset> m_details;
    std::unique_ptr<RecordStamping> m_stamping;
    ScriptedMessages m_messages;
    std::unique_ptr<RecordCommands> m_commands;
};

// The mocked present. Its date differs from that of kOld, so both a TS and a "DataAge" show
// whether a record was stamped during the test.
const QDateTime kNow(QDate(2024, 5, 17), QTime(9, 30, 15));
const QDateTime kOld(QDate(2020, 1, 1), QTime(10, 0));

// Accepts the braced form in upper case only. The length check is not redundant: "$" also matches
// before a final line break, which would make 39 characters.
bool isGuid(const QString &text)
{
    static const QRegularExpression form(
        u"^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"_s);
    return text.size() == 38 && form.match(text).hasMatch();
}

// Takes only the day from the mocked time, so it matches what a post during the test should leave
// in "DataAge".
QString todayDataAge()
{
    return stamps::dataAgeText(kNow.date(), QLocale::c());
}

} // namespace

// Has to stand outside the namespaces. It makes the type known to Qt's meta-type system, for the
// test column that holds lists of selected rows.
Q_DECLARE_METATYPE(vellumix::SelectedRow)

class TestRecordCommands final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Points the standard paths at test folders, so a run does not touch the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Set before a test row and reset after it, even a failed one, so a mocked time does not leak
    // into the next.
    void init() { Clock::setMockNow(kNow); }
    void cleanup() { Clock::reset(); }

    void addMasterRecordIsOpenWithZeroMoney()
    {
        Catalog c(schemaXml(masterEntries(false), detailEntries()));
        MemoryDataset &m = c.master();
        // A master record is left open for typing: the state stays Insert, and neither TS nor
        // "DataAge" is set until it is posted.
        QVERIFY(c.commands().addRecord(FocusedView::master(3)));
        QCOMPARE(m.state(), Dataset::State::Insert);
        QCOMPARE(m.recordCount(), 5);
        // Rows count from 0, so record 3 stood in row 2, and the new record takes its place in
        // front of it.
        QCOMPARE(m.recNo(), 2); // inserted at the focused row
        // Money starts at zero while the text field stays null. The schema's type makes the
        // difference.
        QCOMPARE(m.value(u"tblCurrent6"_s), QVariant(0.0));
        QVERIFY(!m.value(u"tblCurrent5"_s).isValid());
        QVERIFY(isGuid(m.value(u"GUID"_s).toString()));
        QVERIFY(m.value(u"ID"_s).toLongLong() > 4);
        QVERIFY(c.parameter(u"DataAge"_s).isEmpty()); // nothing posted yet
        // The menu command "Добавить" runs the same.
        QVERIFY(c.commands().postPendingEdit(FocusedView::master()));
        QCOMPARE(m.state(), Dataset::State::Browse);
        QCOMPARE(m.value(u"TS"_s).toDateTime(), kNow);
    }

    void addDetailRow_data()
    {
        QTest::addColumn<QStringList>("grouped");
        // -1 stands for a focus on a group row, where there is no data row to copy from.
        QTest::addColumn<qint64>("focused");
        QTest::addColumn<QVariant>("size");
        QTest::newRow("no grouping") << QStringList() << qint64(2) << QVariant();
        // Row 2 has the size "M", and the new row takes that over, so it appears in the group the
        // user was working in.
        QTest::newRow("grouped by size") << QStringList{u"tblDetails6"_s} << qint64(2) << QVariant(u"M"_s);
        QTest::newRow("grouped, focus on a group row")
            << QStringList{u"tblDetails6"_s} << qint64(-1) << QVariant();
        // The ID must stay the new row's own. Copying it would clash with the existing row 2.
        QTest::newRow("grouped by ID is not copied") << QStringList{u"ID"_s} << qint64(2) << QVariant();
    }

    void addDetailRow()
    {
        QFETCH(QStringList, grouped);
        QFETCH(qint64, focused);
        QFETCH(QVariant, size);
        Catalog c(schemaXml(masterEntries(false), detailEntries()));
        const std::optional<qint64> focus = focused < 0 ? std::nullopt : std::optional<qint64>(focused);
        QVERIFY(c.commands().addRecord(FocusedView::detail(1, focus, grouped)));
        TableDataset &d = c.details();
        QCOMPARE(d.state(), Dataset::State::Browse); // posted at once
        const qint64 id = d.value(u"ID"_s).toLongLong();
        QCOMPARE(id, 5);
        QCOMPARE(c.fileValue(u"tblDetails"_s, id, u"CurrentID"_s), QVariant(qlonglong(1)));
        QCOMPARE(c.fileValue(u"tblDetails"_s, id, u"tblDetails7"_s), QVariant(0.0));
        QCOMPARE(c.fileValue(u"tblDetails"_s, id, u"tblDetails6"_s), size);
        QVERIFY(isGuid(c.fileValue(u"tblDetails"_s, id, u"GUID"_s).toString()));
        // Unlike a new master record, a detail row is posted at once, so the data date is already
        // set here.
        QCOMPARE(c.parameter(u"DataAge"_s), todayDataAge());
    }

    void addDetailRowNeedsItsMasterRecord()
    {
        Catalog c(schemaXml(masterEntries(false), detailEntries()));
        // -1 is no existing master record. The command must refuse, as the row would have no
        // record to belong to.
        FocusedView view = FocusedView::detail(-1);
        QVERIFY(!c.commands().addRecord(view));
        QCOMPARE(c.fileCount(u"tblDetails"_s), 4);
    }

    void duplicateMaster_data()
    {
        QTest::addColumn<bool>("guidEntry");
        QTest::addColumn<bool>("stamping");
        QTest::newRow("without a GUID entry") << false << true;
        QTest::newRow("with a GUID entry") << true << true;
        QTest::newRow("stamping off") << false << false;
    }

    void duplicateMaster()
    {
        QFETCH(bool, guidEntry);
        QFETCH(bool, stamping);
        Catalog c(schemaXml(masterEntries(guidEntry), detailEntries()));
        // Switched off before the command runs, to show that the copy itself succeeds without any
        // stamp.
        c.stamping().setEnabled(stamping);
        MemoryDataset &m = c.master();
        QVERIFY(c.commands().duplicateRecord(FocusedView::master(1)));
        QCOMPARE(m.recordCount(), 5);
        // A duplicate is posted right away, whereas a record added empty stays open.
        QCOMPARE(m.state(), Dataset::State::Browse);
        const qint64 copy = m.value(u"ID"_s).toLongLong();
        QCOMPARE(copy, 5);
        QCOMPARE(c.masterValue(copy, u"tblCurrent5"_s), QVariant(u"Стол"_s));
        QCOMPARE(c.masterValue(copy, u"tblCurrent6"_s), QVariant(100.5));
        QCOMPARE(c.masterValue(copy, u"tblCurrent7"_s), QVariant(u"A"_s));
        const QString sourceGuid = u"{11111111-1111-1111-1111-111111111111}"_s;
        const QString copyGuid = c.masterValue(copy, u"GUID"_s).toString();
        QVERIFY(isGuid(copyGuid));
        // With the entry the GUID is copied like other listed fields. Without it the copy gets a
        // fresh one and is a record in its own right.
        if (guidEntry)
            QCOMPARE(copyGuid, sourceGuid);
        else
            QVERIFY(copyGuid != sourceGuid);
        // With stamping off the TS is empty. It is not copied from the source either, for then
        // kOld would appear here.
        QCOMPARE(c.masterValue(copy, u"TS"_s).toDateTime(), stamping ? kNow : QDateTime());
        QCOMPARE(c.parameter(u"DataAge"_s), stamping ? todayDataAge() : QString());
        // The source is untouched.
        QCOMPARE(c.masterValue(1, u"GUID"_s).toString(), sourceGuid);
        QCOMPARE(c.masterValue(1, u"TS"_s).toDateTime(), kOld);
    }

    void duplicateWithEmptyFieldListDoesNothing_data()
    {
        QTest::addColumn<bool>("detail");
        QTest::newRow("master") << false;
        QTest::newRow("detail") << true;
    }

    void duplicateWithEmptyFieldListDoesNothing()
    {
        QFETCH(bool, detail);
        // With nothing to copy, the command has to refuse instead of leaving a blank row behind.
        Catalog c(schemaXml({}, {}));
        const FocusedView view = detail ? FocusedView::detail(1, 2) : FocusedView::master(1);
        QVERIFY(!c.commands().duplicateRecord(view));
        QCOMPARE(c.master().recordCount(), 4);
        QCOMPARE(c.details().recordCount(), 4);
        QCOMPARE(c.fileCount(u"tblDetails"_s), 4);
        QVERIFY(c.commands().lastDuplicatedDetailId().isEmpty());
    }

    void duplicateDetail()
    {
        Catalog c(schemaXml(masterEntries(false), detailEntries()));
        TableDataset &d = c.details();
        // The detail field list has no "CurrentID" entry: the link comes from the view's master.
        QVERIFY(c.commands().duplicateRecord(FocusedView::detail(1, 2)));
        // The ID is kept as text, and it is empty as long as no detail row has been duplicated.
        QCOMPARE(c.commands().lastDuplicatedDetailId(), u"5"_s);
        QCOMPARE(c.fileDetailIds(1), (QList<qint64>{1, 2, 3, 5}));
        QCOMPARE(c.fileValue(u"tblDetails"_s, 5, u"tblDetails6"_s), QVariant(u"M"_s));
        QCOMPARE(c.fileValue(u"tblDetails"_s, 5, u"tblDetails7"_s), QVariant(2.0));
        // The seeded detail rows have no GUID, so one in row 5 must have been made for the copy.
        QVERIFY(isGuid(c.fileValue(u"tblDetails"_s, 5, u"GUID"_s).toString()));
        QCOMPARE(d.value(u"ID"_s), QVariant(qlonglong(5))); // the copy is current, re-read
        QCOMPARE(d.value(u"CurrentID"_s), QVariant(qlonglong(1)));
        QCOMPARE(d.state(), Dataset::State::Browse);
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deletes");
        QTest::newRow("Yes") << int(MessageSink::Answer::Yes) << true;
        QTest::newRow("No") << int(MessageSink::Answer::No) << false;
        // -1 scripts no answer at all. A box closed without a choice must count as No.
        QTest::newRow("no answer (closed)") << -1 << false;
    }

    void deleteAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(bool, deletes);
        Catalog c(schemaXml(masterEntries(false), detailEntries()));
        if (answer >= 0)
            c.messages().setNextAnswer(MessageSink::Answer(answer));
        const auto result = c.commands().deleteRecords(FocusedView::master(2), {SelectedRow::data(2)});
        // One box is expected for the call, also when the user declines.
        QCOMPARE(c.messages().shown().size(), 1);
        const ScriptedMessages::Shown &box = c.messages().shown().first();
        QCOMPARE(box.text, u"Удалить запись?"_s);
        QCOMPARE(box.caption, u"ВНИМАНИЕ"_s);
        QCOMPARE(box.icon, MessageSink::Icon::Question);
        QCOMPARE(box.buttons, MessageSink::Buttons::YesNo);
        QCOMPARE(result.confirmed, deletes);
        QCOMPARE(c.master().recordCount(), deletes ? 3 : 4);
        QCOMPARE(c.master().rowOfId(2) < 0, deletes);
        // A declined deletion reports an empty list, so a caller can go through the result without
        // asking whether it was confirmed.
        QCOMPARE(result.deleted, deletes ? QList<qint64>{2} : QList<qint64>());
    }

    void deleteSelection_data()
    {
        QTest::addColumn<bool>("detail");
        QTest::addColumn<QList<SelectedRow>>("selection");
        QTest::addColumn<QList<qint64>>("remaining");
        QTest::newRow("master data rows")
            << false << QList<SelectedRow>{SelectedRow::data(1), SelectedRow::data(3)} << QList<qint64>{2, 4};
        // A group row "Группа: A" stands for records 1 and 2.
        QTest::newRow("master group row")
            << false << QList<SelectedRow>{SelectedRow::group({1, 2})} << QList<qint64>{3, 4};
        // Record 2 is selected twice, through its group and by itself. It must be deleted once,
        // and the second mention must not count as a failure.
        QTest::newRow("group row and a row inside it")
            << false
            << QList<SelectedRow>{SelectedRow::group({1, 2}), SelectedRow::data(2), SelectedRow::data(4)}
            << QList<qint64>{3};
        // Record 99 does not exist. It is skipped without being reported as failed, and record 4
        // after it is still deleted.
        QTest::newRow("a vanished row is passed over")
            << false << QList<SelectedRow>{SelectedRow::data(99), SelectedRow::data(4)}
            << QList<qint64>{1, 2, 3};
        // Row 4 belongs to record 2 and must survive, since the group row names only rows 2 and 3.
        QTest::newRow("detail group row")
            << true << QList<SelectedRow>{SelectedRow::group({2, 3})} << QList<qint64>{1, 4};
        // An empty selection still goes through the question and comes back confirmed, with
        // nothing deleted.
        QTest::newRow("nothing selected") << false << QList<SelectedRow>{} << QList<qint64>{1, 2, 3, 4};
    }

    void deleteSelection()
    {
        QFETCH(bool, detail);
        QFETCH(QList<SelectedRow>, selection);
        QFETCH(QList<qint64>, remaining);
        Catalog c(schemaXml(masterEntries(false), detailEntries()));
        c.messages().setNextAnswer(MessageSink::Answer::Yes);
        const FocusedView view = detail ? FocusedView::detail(1, 2) : FocusedView::master(1);
        const auto result = c.commands().deleteRecords(view, selection);
        QVERIFY(result.confirmed);
        QVERIFY(result.failed.isEmpty());
        Dataset &t = c.commands().table(view.level);
        // The IDs are collected in row order, so the comparison also shows that the rows left over
        // keep their order.
        QList<qint64> ids;
        for (int row = 0; row < t.recordCount(); ++row)
            ids.append(t.rowId(row));
        QCOMPARE(ids, remaining);
        if (detail) { // written through at once
            // The seeded rows belong to records 1 and 2, so the two lists together are the whole
            // details table.
            QList<qint64> inFile = c.fileDetailIds(1);
            inFile.append(c.fileDetailIds(2));
            std::sort(inFile.begin(), inFile.end());
            QCOMPARE(inFile, remaining);
        } else { // the master table reaches the file when the catalog is saved
            QCOMPARE(c.fileCount(u"tblCurrent"_s), 4);
            // Saving must carry the deletions over to the file, not just write the rows that are
            // left.
            c.master().save(c.db());
            QCOMPARE(c.fileCount(u"tblCurrent"_s), remaining.size());
        }
    }

    void deleteCancelsAnUnpostedNewRecord()
    {
        Catalog c(schemaXml(masterEntries(false), detailEntries()));
        QVERIFY(c.commands().addRecord(FocusedView::master(1)));
        // The ID is already given while the record is open, so it can be selected for deletion
        // before it is posted.
        const qint64 fresh = c.master().value(u"ID"_s).toLongLong();
        c.messages().setNextAnswer(MessageSink::Answer::Yes);
        const auto result =
            c.commands().deleteRecords(FocusedView::master(fresh), {SelectedRow::data(fresh)});
        // Dropping the open insert is reported like a normal deletion. The dataset must also leave
        // the Insert state, or the next command would meet a pending edit.
        QCOMPARE(result.deleted, QList<qint64>{fresh});
        QCOMPARE(c.master().state(), Dataset::State::Browse);
        QCOMPARE(c.master().recordCount(), 4);
    }

    void refreshRereadsTheDetails()
    {
        Catalog c(schemaXml(masterEntries(false), detailEntries()));
        // Changes the file behind the dataset's back. The next line confirms the dataset still has
        // the old value, so the new one can only come from the refresh.
        c.db().exec("UPDATE tblDetails SET tblDetails6 = 'XL' WHERE ID = 3");
        QCOMPARE(c.details().valueAt(c.details().rowOfId(3), u"tblDetails6"_s), QVariant(u"M"_s));
        QVERIFY(c.commands().refresh(FocusedView::detail(1, 3)));
        QCOMPARE(c.details().valueAt(c.details().rowOfId(3), u"tblDetails6"_s), QVariant(u"XL"_s));
        QCOMPARE(c.details().value(u"ID"_s), QVariant(qlonglong(3))); // focus kept
    }

    void refreshKeepsUnsavedMasterRecords()
    {
        Catalog c(schemaXml(masterEntries(false), detailEntries()));
        QVERIFY(c.commands().addRecord(FocusedView::master(1)));
        c.master().setValue(u"tblCurrent5"_s, u"Новый"_s);
        // The new record exists only in memory, so rereading the master table from the file would
        // lose it. Refresh posts the open record instead.
        QVERIFY(c.commands().refresh(FocusedView::master()));
        QCOMPARE(c.master().state(), Dataset::State::Browse);
        QCOMPARE(c.master().recordCount(), 5);
        QCOMPARE(c.master().findRow(u"tblCurrent5"_s, u"Новый"_s) >= 0, true);
    }

    void failingPostStaysPending()
    {
        Catalog c(schemaXml(masterEntries(false), detailEntries()));
        // The trigger makes SQLite reject any update of the table, which forces the post to fail
        // in the database and not in a check before it.
        c.db().exec(
            "CREATE TRIGGER refuse BEFORE UPDATE ON tblDetails BEGIN SELECT RAISE(ABORT, 'refused'); END");
        TableDataset &d = c.details();
        // edit() works on the current row, so row 2 has to be made current first.
        QVERIFY(d.setRecNo(d.rowOfId(2)));
        QVERIFY(d.edit());
        d.setValue(u"tblDetails6"_s, u"XXL"_s);
        QVERIFY(!c.commands().postPendingEdit(FocusedView::detail(1, 2)));
        // After the failure the row stays in Edit with the typed text, so nothing is lost and the
        // same post can be tried again once the cause is gone.
        QCOMPARE(d.state(), Dataset::State::Edit);
        QCOMPARE(d.value(u"tblDetails6"_s), QVariant(u"XXL"_s));
        c.db().exec("DROP TRIGGER refuse");
        QVERIFY(c.commands().postPendingEdit(FocusedView::detail(1, 2)));
        QCOMPARE(c.fileValue(u"tblDetails"_s, 2, u"tblDetails6"_s), QVariant(u"XXL"_s));
    }

    void masterRecordChangePostsUnlessLoading()
    {
        Catalog c(schemaXml(masterEntries(false), detailEntries()));
        MemoryDataset &m = c.master();
        QVERIFY(m.edit());
        m.setValue(u"tblCurrent5"_s, u"Диван"_s);
        // The flag says that the tables are being loaded. The change of focus is allowed, but the
        // open edit is left as it is.
        QVERIFY(c.commands().focusedMasterRecordChanging(true));
        QCOMPARE(m.state(), Dataset::State::Edit);
        QVERIFY(c.commands().focusedMasterRecordChanging(false));
        QCOMPARE(m.state(), Dataset::State::Browse);
        // The post that came with the change of focus stamps the record like an explicit one.
        QCOMPARE(c.masterValue(1, u"TS"_s).toDateTime(), kNow);
    }

    void groupFillMaster_data()
    {
        QTest::addColumn<QString>("dnd"); // "" leaves DnDUpdateTS absent
        QTest::addColumn<bool>("stamps");
        // An absent parameter counts as off. "-1" and "True" both switch stamping on, while "0"
        // and "False" leave it off.
        QTest::newRow("DnDUpdateTS absent") << QString() << false;
        QTest::newRow("DnDUpdateTS 0") << u"0"_s << false;
        QTest::newRow("DnDUpdateTS False") << u"False"_s << false;
        QTest::newRow("DnDUpdateTS -1") << u"-1"_s << true;
        QTest::newRow("DnDUpdateTS True") << u"True"_s << true;
    }

    void groupFillMaster()
    {
        QFETCH(QString, dnd);
        QFETCH(bool, stamps);
        Catalog c(schemaXml(masterEntries(false), detailEntries()));
        if (!dnd.isEmpty())
            c.setParameter(u"DnDUpdateTS"_s, dnd);
        // Remembered before the fill, because without stamping the date must stay exactly as it
        // was.
        const QString dataAgeBefore = c.parameter(u"DataAge"_s);
        // Records 3 (group B) and 4 (no group) dropped onto record 1 of group A.
        const int posted = c.commands().groupFill(FocusedView::master(3, {u"tblCurrent7"_s}), 1, {3, 4});
        // The result counts the records posted, here both dragged ones.
        QCOMPARE(posted, 2);
        for (const qint64 id : {3, 4}) {
            QCOMPARE(c.masterValue(id, u"tblCurrent7"_s), QVariant(u"A"_s));
            // The group value is taken over in either case. The parameter only decides whether TS
            // moves from kOld to kNow.
            QCOMPARE(c.masterValue(id, u"TS"_s).toDateTime(), stamps ? kNow : kOld);
        }
        QCOMPARE(c.parameter(u"DataAge"_s), stamps ? todayDataAge() : dataAgeBefore);
        // Record 2 is in the target group but was not dragged, so it must not be stamped.
        QCOMPARE(c.masterValue(2, u"TS"_s).toDateTime(), kOld);
        QVERIFY(c.stamping().isEnabled()); // set again when the fill ends
    }

    void groupFillDetailAlwaysStamps()
    {
        Catalog c(schemaXml(masterEntries(false), detailEntries()));
        // The parameter is set to off and still has no effect: it applies to the master table, and
        // a detail row is stamped regardless.
        c.setParameter(u"DnDUpdateTS"_s, u"0"_s);
        const int posted = c.commands().groupFill(FocusedView::detail(1, 1, {u"tblDetails6"_s}), 2, {1});
        QCOMPARE(posted, 1);
        // Row 1 had "S" and was dropped on row 2, whose size is "M".
        QCOMPARE(c.fileValue(u"tblDetails"_s, 1, u"tblDetails6"_s), QVariant(u"M"_s));
        // TS is stored as ISO text with milliseconds, the same form as the seeded rows.
        QCOMPARE(c.fileValue(u"tblDetails"_s, 1, u"TS"_s).toString(),
                 kNow.toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s));
        QCOMPARE(c.parameter(u"DataAge"_s), todayDataAge());
    }

    void groupFillTakesOnlyNonNullGroupValues()
    {
        Catalog c(schemaXml(masterEntries(false), detailEntries()));
        c.setParameter(u"DnDUpdateTS"_s, u"-1"_s);
        // Grouped by Группа and Название; record 4 has no Группа: only Название is taken over.
        QCOMPARE(c.commands().groupFill(FocusedView::master(1, {u"tblCurrent7"_s, u"tblCurrent5"_s}), 4, {1}),
                 1);
        // The target's null group value is skipped. Record 1 keeps its "A" instead of being
        // blanked.
        QCOMPARE(c.masterValue(1, u"tblCurrent7"_s), QVariant(u"A"_s));
        QCOMPARE(c.masterValue(1, u"tblCurrent5"_s), QVariant(u"Полка"_s));
    }

    void dropOutsideAnyRecordChangesNothing_data()
    {
        QTest::addColumn<qint64>("target");
        QTest::newRow("no record under the cursor") << qint64(-1);
        QTest::newRow("a record that is gone") << qint64(77);
    }

    void dropOutsideAnyRecordChangesNothing()
    {
        QFETCH(qint64, target);
        Catalog c(schemaXml(masterEntries(false), detailEntries()));
        // Stamping is switched on, so an unchanged TS below shows that nothing was posted at all.
        c.setParameter(u"DnDUpdateTS"_s, u"-1"_s);
        const std::optional<qint64> t = target < 0 ? std::nullopt : std::optional<qint64>(target);
        QCOMPARE(c.commands().groupFill(FocusedView::master(3, {u"tblCurrent7"_s}), t, {3}), 0);
        QCOMPARE(c.masterValue(3, u"tblCurrent7"_s), QVariant(u"B"_s));
        QCOMPARE(c.masterValue(3, u"TS"_s).toDateTime(), kOld);
        // Leaving early must not skip switching the stamping back on, or later edits would go
        // unstamped.
        QVERIFY(c.stamping().isEnabled());
    }

    void moveDetailRows_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::newRow("plain drop moves") << false;
        QTest::newRow("Ctrl drop copies") << true;
    }

    void moveDetailRows()
    {
        QFETCH(bool, copy);
        Catalog c(schemaXml(masterEntries(false), detailEntries()));
        // Rows 2 and 3 of record 1 dropped onto the detail view of record 2.
        const int done = c.commands().moveDetailRows(FocusedView::detail(1, 2), 2, {2, 3}, copy);
        QCOMPARE(done, 2);
        if (copy) {
            QCOMPARE(c.fileDetailIds(1), (QList<qint64>{1, 2, 3}));
            // The copies get new IDs in the order of the list: 5 is the copy of row 2 and 6 that
            // of row 3, as their amounts 2 and 3 show below.
            QCOMPARE(c.fileDetailIds(2), (QList<qint64>{4, 5, 6}));
            // After several copies the last one is remembered, not the first.
            QCOMPARE(c.commands().lastDuplicatedDetailId(), u"6"_s);
            QCOMPARE(c.fileValue(u"tblDetails"_s, 5, u"tblDetails7"_s), QVariant(2.0));
            QCOMPARE(c.fileValue(u"tblDetails"_s, 6, u"tblDetails7"_s), QVariant(3.0));
        } else {
            QCOMPARE(c.fileDetailIds(1), (QList<qint64>{1}));
            QCOMPARE(c.fileDetailIds(2), (QList<qint64>{2, 3, 4}));
            // A move changes only the link to the master record, so the number of rows stays the
            // same.
            QCOMPARE(c.fileCount(u"tblDetails"_s), 4);
        }
        // The details table shows the file's state.
        QCOMPARE(c.details().valueAt(c.details().rowOfId(3), u"CurrentID"_s),
                 QVariant(qlonglong(copy ? 1 : 2)));
    }

    void moveDetailRowsInARangedTable()
    {
        Catalog c(schemaXml(masterEntries(false), detailEntries()));
        c.details().setMasterId(1); // only record 1's rows are held
        QCOMPARE(c.commands().moveDetailRows(FocusedView::detail(1, 1), 2, {1, 3}, true), 2);
        // The sources stay with record 1 although their copies go to a record whose rows are not
        // held.
        QCOMPARE(c.fileDetailIds(1), (QList<qint64>{1, 2, 3}));
        QCOMPARE(c.fileDetailIds(2), (QList<qint64>{4, 5, 6}));
        // The copies belong to record 2, so they lie outside the held range. They are in the file
        // but must not show up in this dataset.
        QCOMPARE(c.details().recordCount(), 3);
    }

    void cellEditingAsksTheChangePasswordOnce_data()
    {
        QTest::addColumn<QString>("answer"); // "" cancels the prompt
        QTest::addColumn<bool>("unlocked");
        QTest::addColumn<int>("boxes");
        QTest::newRow("right password") << u"тайна"_s << true << 0;
        // The two texts differ only in the case of the first letter, so the comparison has to tell
        // cases apart. A wrong answer shows one box, a cancelled prompt none.
        QTest::newRow("wrong password") << u"Тайна"_s << false << 1;
        QTest::newRow("cancelled") << QString() << false << 0;
    }

    void cellEditingAsksTheChangePasswordOnce()
    {
        QFETCH(QString, answer);
        QFETCH(bool, unlocked);
        QFETCH(int, boxes);
        Catalog c(schemaXml(masterEntries(false), detailEntries()));
        c.setParameter(u"PasswordDBChange"_s, u"тайна"_s); // a plain password of an older catalog
        ScriptedPasswordPrompt prompt;
        CatalogGuards guards(prompt, c.messages());
        if (answer.isEmpty())
            prompt.setNextCancel();
        else
            prompt.setNextAnswer(answer);
        // The refused edit uses up the scripted answer. Even the right password only opens the way
        // for the next attempt.
        QVERIFY(!c.commands().mayEditCell(guards, false)); // the edit that asks stays refused
        QCOMPARE(prompt.askedCount(), 1);
        QCOMPARE(c.messages().shown().size(), boxes);
        if (boxes)
            QCOMPARE(c.messages().shown().first().text, u"Неверный пароль"_s);
        // Once unlocked, this call succeeds without a prompt and the count stays at 1. Otherwise
        // it asks a second time, finds no scripted answer and refuses, so the count is 2.
        QCOMPARE(c.commands().mayEditCell(guards, false), unlocked);
        QCOMPARE(prompt.askedCount(), unlocked ? 1 : 2);
        // Closed for changes: nothing is editable, and nothing is asked.
        QVERIFY(!c.commands().mayEditCell(guards, true));
        QCOMPARE(prompt.askedCount(), unlocked ? 1 : 2);
    }

    void cellEditingWithoutChangePassword()
    {
        Catalog c(schemaXml(masterEntries(false), detailEntries()));
        ScriptedPasswordPrompt prompt;
        CatalogGuards guards(prompt, c.messages());
        // With no password set the first attempt already succeeds, so the refusal in the test
        // above belongs to the prompt.
        QVERIFY(c.commands().mayEditCell(guards, false));
        QCOMPARE(prompt.askedCount(), 0);
    }

    void dropRules_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("overHeaders");
        QTest::addColumn<bool>("setupOpen");
        QTest::addColumn<bool>("accepts");
        // The enum values travel as int columns and are cast back in dropRules().
        const int m = int(FieldLevel::Master), d = int(FieldLevel::Details);
        const int fromMaster = int(DragSource::MasterView), fromDetail = int(DragSource::DetailView),
                  other = int(DragSource::Other);
        // A view takes rows dragged within itself, with no further condition.
        QTest::newRow("master from master") << m << fromMaster << false << false << true;
        QTest::newRow("master from detail") << m << fromDetail << false << false << false;
        // The master view takes a drag from elsewhere only over its headers. The next row shows
        // that an open setup does not change that.
        QTest::newRow("master, palette over headers") << m << other << true << false << true;
        QTest::newRow("master, palette over cells") << m << other << false << true << false;
        QTest::newRow("detail from detail") << d << fromDetail << false << false << true;
        QTest::newRow("detail from master") << d << fromMaster << false << false << false;
        // The detail view works differently: an open setup makes it accept drags from other
        // sources, and the headers are not needed.
        QTest::newRow("detail from master, setup open") << d << fromMaster << false << true << true;
        QTest::newRow("detail, other, setup open") << d << other << false << true << true;
    }

    void dropRules()
    {
        QFETCH(int, target);
        QFETCH(int, source);
        QFETCH(bool, overHeaders);
        QFETCH(bool, setupOpen);
        QFETCH(bool, accepts);
        // The decision depends on the four arguments alone, so no catalog is built for it.
        QCOMPARE(RecordCommands::acceptsDrag(FieldLevel(target), DragSource(source), overHeaders, setupOpen),
                 accepts);
    }

    void statementsQuoteNamesAndBindValues()
    {
        QTemporaryDir dir;
        SQLite::Database db(dir.filePath(u"x.db"_s).toStdString(),
                            SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // The name holds a quotation mark and a semicolon. Pasted in without proper quoting it
        // would end the identifier early and break the statements.
        const QString table = u"tbl\"Details; DROP TABLE x"_s;
        const QString quoted = quoteIdentifier(table);
        db.exec(QString(u"CREATE TABLE " % quoted % u" (ID INTEGER PRIMARY KEY, CurrentID INTEGER)")
                    .toStdString());
        // max() over an empty table is NULL in SQL. It must arrive as "no value" and not as 0,
        // which could be taken for a real ID.
        QCOMPARE(RecordCommands::maxId(db, table), std::nullopt);
        db.exec(QString(u"INSERT INTO " % quoted % u" VALUES (3, 1), (8, 1)").toStdString());
        QCOMPARE(RecordCommands::maxId(db, table), std::optional<qint64>(8));
        // Only the row with ID 8 may change. The query below reads row 3 first and expects its old
        // link 1, then 42 for row 8.
        RecordCommands::setCurrentIdInFile(db, table, 8, 42);
        SQLite::Statement q(db, QString(u"SELECT CurrentID FROM " % quoted % u" ORDER BY ID").toStdString());
        QVERIFY(q.executeStep());
        QCOMPARE(q.getColumn(0).getInt64(), 1);
        QVERIFY(q.executeStep());
        QCOMPARE(q.getColumn(0).getInt64(), 42);
    }
};

// No GUI application is needed, because messages and password prompts are scripted.
QTEST_GUILESS_MAIN(TestRecordCommands)
#include "tst_recordcommands.moc"
