// The stamps the record tables get: a GUID on insert, "TS" and "DataAge" on post while
// StampingEnabled is set, with the user's decimal separator, and the post going on when the
// schema cannot take "DataAge".

#include "core/documentstore.h"
#include "core/memorydataset.h"
#include "platform/clock.h"
#include "records/recordstamping.h"
#include "records/stamps.h"
#include "schema/tableschema.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;

namespace {

// Exercises RecordStamping on in-memory tables, with a pinned clock so that stamps can be compared
// exactly. Each test builds a Store (a catalog in an in-memory database), hands its document store
// to a RecordStamping, attaches a MemoryDataset and then drives it through append, edit and post.
// Results are read in two places: "GUID" and "TS" from the row, "DataAge" from the schema document
// in the store. The Store is declared first in each test, so it outlives the stamping object that
// was given its document store.
const QDateTime kNow(QDate(2024, 5, 17), QTime(9, 30, 15));

// The full set of stamped columns plus one plain text column; tableWithoutStampFields() uses the
// same list without GUID and TS.
FieldDefs stampedFields()
{
    return {systemfields::id(), systemfields::guid(), systemfields::ts(), {u"Name"_s, FieldKind::Text, 512}};
}

// A catalog reduced to its document table and an empty but well-formed schema, which is enough for
// "DataAge" to be written. The database is declared before the document store that points to it,
// so it is destroyed after it.
class Store
{
public:
    Store() : m_db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
    {
        // The table has to exist before the schema document can be written into it.
        DocumentStore::ensureTable(m_db);
        m_store.setDatabase(&m_db);
        m_store.write(TableSchema::documentName(), u"<Table><General/><Fields/></Table>"_s);
    }
    DocumentStore &store() { return m_store; }
    // Loads the schema anew on each call, so the tests see what was really saved and not a cached
    // object.
    QString dataAge() const { return TableSchema::load(m_store).parameter(u"DataAge"_s); }

private:
    SQLite::Database m_db;
    DocumentStore m_store;
};

} // namespace

class TestRecordStamping final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init() and cleanup() around each test function and each data row, so a clock
    // moved by one row does not leak into the next.
    void init() { Clock::setMockNow(kNow); }
    void cleanup() { Clock::reset(); }

    void guidOnInsert()
    {
        Store s;
        RecordStamping stamping(s.store());
        MemoryDataset table;
        table.setFieldDefs(stampedFields());
        stamping.attach(table);
        QVERIFY(table.append());
        const QString first = table.value(u"GUID"_s).toString();
        // 32 hex digits, 4 hyphens and 2 braces make 38 characters.
        QCOMPARE(first.size(), 38);
        QVERIFY(first.startsWith(u'{') && first.endsWith(u'}'));
        QVERIFY(table.post());
        // Stamping off does not stop the GUID: it belongs to the insert, not to the post.
        stamping.setEnabled(false);
        QVERIFY(table.append());
        QCOMPARE(table.value(u"GUID"_s).toString().size(), 38);
        QVERIFY(table.value(u"GUID"_s).toString() != first);
    }

    void tableWithoutStampFields()
    {
        Store s;
        RecordStamping stamping(s.store());
        MemoryDataset table;
        table.setFieldDefs({systemfields::id(), {u"Name"_s, FieldKind::Text, 512}});
        stamping.attach(table);
        QVERIFY(table.append());
        table.setValue(u"Name"_s, u"x"_s);
        QVERIFY(table.post());
        QCOMPARE(table.recordCount(), 1);
        // No setLocale() call was made here, so the expected text uses the system locale, the
        // default this test relies on.
        QCOMPARE(s.dataAge(), stamps::dataAgeText(kNow.date(), QLocale::system())); // the catalog still ages
    }

    void postStamps_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("dataAge");
        // 17 May 2024 at midnight is Julian date 2460447.5. The time 09:30:15 in kNow must not
        // show in the fraction.
        QTest::newRow("on, point") << true << QLocale::c() << u"2460447.5"_s;
        QTest::newRow("on, comma") << true << QLocale(QLocale::Russian, QLocale::Russia) << u"2460447,5"_s;
        QTest::newRow("off") << false << QLocale::c() << QString();
    }

    void postStamps()
    {
        QFETCH(bool, enabled);
        QFETCH(QLocale, locale);
        QFETCH(QString, dataAge);
        Store s;
        RecordStamping stamping(s.store());
        stamping.setLocale(locale);
        stamping.setEnabled(enabled);
        MemoryDataset table;
        table.setFieldDefs(stampedFields());
        stamping.attach(table);
        QVERIFY(table.append());
        QVERIFY(table.post());
        // With stamping off the field holds no value, and an empty variant converts to an invalid
        // QDateTime, which equals QDateTime().
        QCOMPARE(table.value(u"TS"_s).toDateTime(), enabled ? kNow : QDateTime());
        // Compared before the clock moves on, while the only post so far belongs to the first day.
        QCOMPARE(s.dataAge(), dataAge);
        // An edited row is stamped again at its post.
        Clock::setMockNow(kNow.addDays(1));
        QVERIFY(table.edit());
        QVERIFY(table.post());
        QCOMPARE(table.value(u"TS"_s).toDateTime(), enabled ? kNow.addDays(1) : QDateTime());
    }

    void boundFlag()
    {
        Store s;
        RecordStamping stamping(s.store());
        bool moduleFlag = false;
        // Both lambdas capture moduleFlag by reference, so the flag lives outside the stamping
        // object: reading goes through the first, setEnabled() through the second.
        stamping.bindEnabledFlag([&] { return moduleFlag; }, [&](bool on) { moduleFlag = on; });
        QVERIFY(!stamping.isEnabled());
        MemoryDataset table;
        table.setFieldDefs(stampedFields());
        stamping.attach(table);
        QVERIFY(table.append());
        QVERIFY(table.post());
        QVERIFY(!table.value(u"TS"_s).isValid());
        stamping.setEnabled(true);
        QVERIFY(moduleFlag);
        // The same row is posted again without a new attach(), which shows that the flag is
        // consulted at the time of the post and not when the table was attached.
        QVERIFY(table.edit());
        QVERIFY(table.post());
        QCOMPARE(table.value(u"TS"_s).toDateTime(), kNow);
    }

    void damagedSchemaDoesNotStopThePost()
    {
        Store s;
        // Overwrites the good schema with XML that is cut off after an opening tag, so "DataAge"
        // has nowhere to go.
        s.store().write(TableSchema::documentName(), u"<Table><General>"_s);
        RecordStamping stamping(s.store());
        // The spy has to be connected before the post, or the signal would be missed.
        QSignalSpy failed(&stamping, &RecordStamping::stampFailed);
        MemoryDataset table;
        table.setFieldDefs(stampedFields());
        stamping.attach(table);
        QVERIFY(table.append());
        QVERIFY(table.post());
        // Browse means that the post ran to its end; the failure is reported through the signal
        // and lastError() instead.
        QCOMPARE(table.state(), Dataset::State::Browse);
        QCOMPARE(failed.size(), 1);
        QVERIFY(!stamping.lastError().isEmpty());
        // The damaged text must stay as it was: a failed stamp may not replace it with an empty or
        // repaired schema.
        QCOMPARE(s.store().read(TableSchema::documentName()), u"<Table><General>"_s);
    }

    // After detach() neither the insert nor the post may leave a trace, in the row or in the
    // schema, although stamping itself was not switched off.
    void detached()
    {
        Store s;
        RecordStamping stamping(s.store());
        MemoryDataset table;
        table.setFieldDefs(stampedFields());
        stamping.attach(table);
        stamping.detach(table);
        QVERIFY(table.append());
        QVERIFY(table.post());
        QVERIFY(!table.value(u"GUID"_s).isValid());
        QVERIFY(!table.value(u"TS"_s).isValid());
        QVERIFY(s.dataAge().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRecordStamping)
#include "tst_recordcommands_stamping.moc"
