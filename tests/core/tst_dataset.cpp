// Dataset semantics without a database: cursor, edit states, events and vetoes, locate, filter,
// value conversion and restructuring, on a MemoryDataset built in memory.

#include "core/memorydataset.h"

#include <QDate>
#include <QTest>

using namespace vellumix;
using namespace Qt::StringLiterals;

namespace {

// Checks how a MemoryDataset behaves as a cursor over editable rows. Tests start from the small
// table that fill() builds through append, setValue and post, or from an empty one with the same
// fields. The script-driven tests then put the cursor on the middle row, attach a log or a veto
// and run a comma-separated list of operations; the others call the dataset directly. Observers
// are attached after filling, because the appends emit signals too. Each test builds its own
// dataset, so no rows pass between them.
FieldDefs testFields()
{
    return {systemfields::id(),
            {u"Name"_s, FieldKind::Text, 512},
            {u"Qty"_s, FieldKind::Float, 0},
            {u"Day"_s, FieldKind::Date, 0},
            {u"Flag"_s, FieldKind::Bool, 0}};
}

// Names "a", "b", ... with Qty 1, 2, ...; Day 2024-01-01 + i; Flag on even rows.
void fill(MemoryDataset &ds, const QStringList &names)
{
    // The fields have to exist before the first append, since setValue() throws on an unknown
    // name.
    ds.setFieldDefs(testFields());
    // Row i gets Qty i + 1, which equals its ID. With three names, row 2 has Qty 3, Day 2024-01-03
    // and Flag true.
    for (int i = 0; i < names.size(); ++i) {
        // A failed QVERIFY returns from fill() only, so the calling test carries on with the rows
        // built so far.
        QVERIFY(ds.append());
        ds.setValue(u"Name"_s, names[i]);
        ds.setValue(u"Qty"_s, i + 1);
        ds.setValue(u"Day"_s, QDate(2024, 1, 1).addDays(i));
        ds.setValue(u"Flag"_s, i % 2 == 0);
        QVERIFY(ds.post());
    }
    // The appends leave the cursor on the last row; the tests count on starting at row 0 with no
    // edit open.
    QVERIFY(ds.first());
}

QStringList visibleNames(const Dataset &ds)
{
    // Reads by visible row number, so the cursor stays put, a pending edit stays open, and rows
    // hidden by a filter are absent from the list.
    QStringList out;
    for (int r = 0; r < ds.recordCount(); ++r)
        out << ds.valueAt(r, u"Name"_s).toString();
    return out;
}

// Records every signal of a dataset as one word each.
class EventLog : public QObject
{
public:
    explicit EventLog(Dataset &ds)
    {
        // The handlers leave the bool of the "before" signals alone, so logging does not veto
        // anything. With this as context object the connections end when the log is destroyed.
        connect(&ds, &Dataset::beforeInsert, this, [this](bool &) { log << u"beforeInsert"_s; });
        connect(&ds, &Dataset::afterInsert, this, [this] { log << u"afterInsert"_s; });
        connect(&ds, &Dataset::beforeEdit, this, [this](bool &) { log << u"beforeEdit"_s; });
        connect(&ds, &Dataset::afterEdit, this, [this] { log << u"afterEdit"_s; });
        connect(&ds, &Dataset::beforePost, this, [this](bool &) { log << u"beforePost"_s; });
        connect(&ds, &Dataset::afterPost, this, [this] { log << u"afterPost"_s; });
        connect(&ds, &Dataset::afterCancel, this, [this] { log << u"afterCancel"_s; });
        connect(&ds, &Dataset::beforeDelete, this, [this](bool &) { log << u"beforeDelete"_s; });
        connect(&ds, &Dataset::afterDelete, this, [this] { log << u"afterDelete"_s; });
        connect(&ds, &Dataset::beforeScroll, this, [this](bool &) { log << u"beforeScroll"_s; });
        connect(&ds, &Dataset::afterScroll, this, [this] { log << u"afterScroll"_s; });
        // The row number goes into the logged word, so the expected lists pin the place as well as
        // the order.
        connect(&ds, &Dataset::rowInserted, this,
                [this](int r) { log << u"rowInserted:"_s + QString::number(r); });
        connect(&ds, &Dataset::rowRemoved, this,
                [this](int r) { log << u"rowRemoved:"_s + QString::number(r); });
        connect(&ds, &Dataset::rowChanged, this,
                [this](int r) { log << u"rowChanged:"_s + QString::number(r); });
        connect(&ds, &Dataset::reset, this, [this] { log << u"reset"_s; });
    }
    QStringList log;
};

// Runs a comma-separated script of operations on the dataset.
void runScript(Dataset &ds, const QString &script)
{
    // Return values are ignored: a vetoed step does not stop the script, and the caller judges the
    // end state. A DatasetError is not caught here.
    for (const QString &op : script.split(u',', Qt::SkipEmptyParts)) {
        // "set" writes "x" to Name and needs an insert, append or edit before it, or setValue()
        // throws. An unknown word fails the test but leaves only this function.
        if (op == u"insert")
            ds.insert();
        else if (op == u"append")
            ds.append();
        else if (op == u"edit")
            ds.edit();
        else if (op == u"set")
            ds.setValue(u"Name"_s, u"x"_s);
        else if (op == u"post")
            ds.post();
        else if (op == u"cancel")
            ds.cancel();
        else if (op == u"remove")
            ds.remove();
        else if (op == u"next")
            ds.next();
        else if (op == u"prior")
            ds.prior();
        else if (op == u"last")
            ds.last();
        else if (op == u"first")
            ds.first();
        else
            QFAIL(qPrintable(u"unknown op "_s + op));
    }
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data supplies rows to the slot of
// the same name without the suffix, which runs once per row, so the two names must be changed
// together.
class TestDataset : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void navigation();
    void emptyDataset();
    void eventOrder_data();
    void eventOrder();
    void veto_data();
    void veto();
    void editStates_data();
    void editStates();
    void movingPostsPendingEdit();
    void setValueOutsideEditThrows();
    void newRowsGetIds();
    void idIsGuarded();
    void setValueConversion_data();
    void setValueConversion();
    void locate_data();
    void locate();
    void filterNavigation();
    void filterKeepsInsertedRowUntilRefilter();
    void filterHidingCurrentRowMovesCursor();
    void restructureKeepsValues();
    void restructureRefusesId();
};

void TestDataset::navigation()
{
    MemoryDataset ds;
    fill(ds, {u"a"_s, u"b"_s, u"c"_s});
    QCOMPARE(ds.recordCount(), 3);
    QCOMPARE(ds.recNo(), 0);
    QVERIFY(ds.bof());
    QVERIFY(!ds.eof());
    QStringList seen;
    // Stepping onto the last row does not set eof yet, or the loop would miss "c"; the next() that
    // finds nowhere to go sets it.
    for (ds.first(); !ds.eof(); ds.next())
        seen << ds.value(u"Name"_s).toString();
    QCOMPARE(seen, (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    QCOMPARE(ds.recNo(), 2); // next() at the last row sets eof and stays
    QVERIFY(!ds.next());
    // Hitting the end did not put the cursor past the last row, so one step back from row 2 gives
    // "b", not "c".
    QVERIFY(ds.prior());
    QCOMPARE(ds.value(u"Name"_s).toString(), u"b"_s);
    QVERIFY(ds.first());
    QVERIFY(!ds.prior());
    QVERIFY(ds.bof());
    QVERIFY(ds.last());
    // last() sets eof at once, unlike reaching the same row with next().
    QVERIFY(ds.eof());
    QVERIFY(ds.setRecNo(1));
    QCOMPARE(ds.value(u"Name"_s).toString(), u"b"_s);
    // Valid rows run from 0 to recordCount() - 1. With three rows, 3 is refused and the cursor
    // stays.
    QVERIFY(!ds.setRecNo(3));
    QCOMPARE(ds.recNo(), 1);
}

void TestDataset::emptyDataset()
{
    MemoryDataset ds;
    ds.setFieldDefs(testFields());
    // Without rows there is no current record, and both ends are true at once, so a loop on !eof()
    // is not entered.
    QCOMPARE(ds.recNo(), -1);
    QVERIFY(ds.eof() && ds.bof());
    QVERIFY(!ds.first());
    QVERIFY(!ds.next());
    // Reading without a current row gives an invalid QVariant, while edit() and remove() throw.
    QVERIFY(!ds.value(u"Name"_s).isValid());
    QVERIFY_THROWS_EXCEPTION(DatasetError, ds.edit());
    QVERIFY_THROWS_EXCEPTION(DatasetError, ds.remove());
    QVERIFY(ds.insert()); // insert into an empty table is an append
    QCOMPARE(ds.recordCount(), 1);
    QCOMPARE(ds.recNo(), 0);
}

void TestDataset::eventOrder_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("expected");
    // The cursor starts on row 1, so the new row takes index 1 and pushes "b" down. The first
    // rowChanged comes from set, the second from post, after beforePost has let it through.
    QTest::newRow("insert-set-post") << u"insert,set,post"_s
                                     << QStringList{u"beforeInsert"_s, u"beforeScroll"_s, u"rowInserted:1"_s,
                                                    u"afterInsert"_s,  u"afterScroll"_s,  u"rowChanged:1"_s,
                                                    u"beforePost"_s,   u"rowChanged:1"_s, u"afterPost"_s};
    // The new row's index is the old row count, 3, wherever the cursor stood.
    QTest::newRow("append") << u"append"_s
                            << QStringList{u"beforeInsert"_s, u"beforeScroll"_s, u"rowInserted:3"_s,
                                           u"afterInsert"_s, u"afterScroll"_s};
    // The second rowChanged reports the old value coming back, so a listener that shows rows must
    // redraw on cancel as well as on set.
    QTest::newRow("edit-cancel") << u"edit,set,cancel"_s
                                 << QStringList{u"beforeEdit"_s, u"afterEdit"_s, u"rowChanged:1"_s,
                                                u"rowChanged:1"_s, u"afterCancel"_s};
    // Cancelling takes the row out again and the cursor lands on another record, hence the second
    // afterScroll. No second beforeScroll comes, so this move is not put to a veto.
    QTest::newRow("insert-cancel") << u"insert,cancel"_s
                                   << QStringList{u"beforeInsert"_s, u"beforeScroll"_s, u"rowInserted:1"_s,
                                                  u"afterInsert"_s,  u"afterScroll"_s,  u"rowRemoved:1"_s,
                                                  u"afterCancel"_s,  u"afterScroll"_s};
    // Both "before" signals come ahead of rowRemoved. The cursor counts as scrolled although its
    // index stays 1, because "c" moves up into that place.
    QTest::newRow("remove") << u"remove"_s
                            << QStringList{u"beforeDelete"_s, u"beforeScroll"_s, u"rowRemoved:1"_s,
                                           u"afterDelete"_s, u"afterScroll"_s};
    // The whole post, afterPost included, comes ahead of beforeScroll: the edit is already stored
    // when scroll handlers are asked.
    QTest::newRow("edit-next posts first")
        << u"edit,set,next"_s
        << QStringList{u"beforeEdit"_s,   u"afterEdit"_s, u"rowChanged:1"_s, u"beforePost"_s,
                       u"rowChanged:1"_s, u"afterPost"_s, u"beforeScroll"_s, u"afterScroll"_s};
    QTest::newRow("post in browse does nothing") << u"post,cancel"_s << QStringList{};
    // The one pair of scroll signals belongs to last(), which goes from row 1 to row 2. The next()
    // after it emits nothing.
    QTest::newRow("next at end does not scroll")
        << u"last,next"_s << QStringList{u"beforeScroll"_s, u"afterScroll"_s};
}

void TestDataset::eventOrder()
{
    QFETCH(QString, script);
    QFETCH(QStringList, expected);
    MemoryDataset ds;
    fill(ds, {u"a"_s, u"b"_s, u"c"_s});
    QVERIFY(ds.setRecNo(1));
    // Created after fill() and setRecNo(), so that their signals are not in the log.
    EventLog events(ds);
    runScript(ds, script);
    QCOMPARE(events.log, expected);
}

void TestDataset::veto_data()
{
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QString>("script");
    QTest::newRow("beforeInsert") << u"beforeInsert"_s << u"insert"_s;
    QTest::newRow("beforeInsert on append") << u"beforeInsert"_s << u"append"_s;
    QTest::newRow("beforeEdit") << u"beforeEdit"_s << u"edit"_s;
    // The edit has to come first: in Browse state post() does nothing and does not emit
    // beforePost.
    QTest::newRow("beforePost") << u"beforePost"_s << u"edit,set,post"_s;
    QTest::newRow("beforeDelete") << u"beforeDelete"_s << u"remove"_s;
    QTest::newRow("beforeScroll") << u"beforeScroll"_s << u"next"_s;
}

void TestDataset::veto()
{
    QFETCH(QString, signal);
    QFETCH(QString, script);
    MemoryDataset ds;
    fill(ds, {u"a"_s, u"b"_s, u"c"_s});
    QVERIFY(ds.setRecNo(1));
    // A listener refuses by setting the flag it gets by reference. The veto is connected after the
    // setup, whose own appends and moves it would otherwise block.
    const auto veto = [](bool &cancel) { cancel = true; };
    if (signal == u"beforeInsert")
        connect(&ds, &Dataset::beforeInsert, veto);
    else if (signal == u"beforeEdit")
        connect(&ds, &Dataset::beforeEdit, veto);
    else if (signal == u"beforePost")
        connect(&ds, &Dataset::beforePost, veto);
    else if (signal == u"beforeDelete")
        connect(&ds, &Dataset::beforeDelete, veto);
    else if (signal == u"beforeScroll")
        connect(&ds, &Dataset::beforeScroll, veto);
    runScript(ds, script);
    // Whichever signal was vetoed, the cursor and the row count must be untouched; a refused
    // insert, for one, must not leave a fourth row.
    QCOMPARE(ds.recNo(), 1);
    QCOMPARE(ds.recordCount(), 3);
    if (signal == u"beforePost") {
        // The edit stays pending with its value; nothing is posted.
        QCOMPARE(ds.state(), Dataset::State::Edit);
        QCOMPARE(ds.value(u"Name"_s).toString(), u"x"_s);
        QCOMPARE(ds.changedRowCount(), 3); // the three appended rows, not a fourth
        // Drops the pending "x", so that the common checks below hold for this case too.
        ds.cancel();
    }
    QCOMPARE(ds.state(), Dataset::State::Browse);
    QCOMPARE(visibleNames(ds), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
}

void TestDataset::editStates_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("recNo");
    QTest::addColumn<int>("state");
    // The state travels as an int in the table, and editStates() casts the real one to match.
    const int browse = int(Dataset::State::Browse);
    QTest::newRow("edit post") << u"edit,set,post"_s << QStringList{u"a"_s, u"x"_s, u"c"_s} << 1 << browse;
    QTest::newRow("edit cancel") << u"edit,set,cancel"_s << QStringList{u"a"_s, u"b"_s, u"c"_s} << 1
                                 << browse;
    // The row goes in before "b" and takes its index 1; "b" moves to 2.
    QTest::newRow("insert before current")
        << u"insert,set,post"_s << QStringList{u"a"_s, u"x"_s, u"b"_s, u"c"_s} << 1 << browse;
    QTest::newRow("append at end") << u"append,set,post"_s << QStringList{u"a"_s, u"b"_s, u"c"_s, u"x"_s} << 3
                                   << browse;
    QTest::newRow("insert cancel") << u"insert,set,cancel"_s << QStringList{u"a"_s, u"b"_s, u"c"_s} << 1
                                   << browse;
    // The cursor was on the pending row 3. With that gone it rests on the last row, 2, and does
    // not go back to row 1 where the script began.
    QTest::newRow("append cancel") << u"append,cancel"_s << QStringList{u"a"_s, u"b"_s, u"c"_s} << 2
                                   << browse;
    // On a row not yet posted, remove() drops just that row; "b" survives.
    QTest::newRow("insert remove = cancel")
        << u"insert,remove"_s << QStringList{u"a"_s, u"b"_s, u"c"_s} << 1 << browse;
    QTest::newRow("remove middle") << u"remove"_s << QStringList{u"a"_s, u"c"_s} << 1 << browse;
    // After row 2 is removed only 0 and 1 are left, so the cursor steps back to 1.
    QTest::newRow("remove last") << u"last,remove"_s << QStringList{u"a"_s, u"b"_s} << 1 << browse;
    QTest::newRow("remove while editing drops the edit")
        << u"edit,set,remove"_s << QStringList{u"a"_s, u"c"_s} << 1 << browse;
    // A pending row is counted and readable before it is posted; only the state tells it apart.
    QTest::newRow("insert pending") << u"insert,set"_s << QStringList{u"a"_s, u"x"_s, u"b"_s, u"c"_s} << 1
                                    << int(Dataset::State::Insert);
    // Edits do not stack: one cancel() is enough to return to Browse with "b" restored.
    QTest::newRow("edit twice is one edit")
        << u"edit,edit,set,cancel"_s << QStringList{u"a"_s, u"b"_s, u"c"_s} << 1 << browse;
}

void TestDataset::editStates()
{
    QFETCH(QString, script);
    QFETCH(QStringList, names);
    QFETCH(int, recNo);
    QFETCH(int, state);
    MemoryDataset ds;
    fill(ds, {u"a"_s, u"b"_s, u"c"_s});
    QVERIFY(ds.setRecNo(1));
    runScript(ds, script);
    QCOMPARE(visibleNames(ds), names);
    QCOMPARE(ds.recNo(), recNo);
    QCOMPARE(int(ds.state()), state);
}

void TestDataset::movingPostsPendingEdit()
{
    MemoryDataset ds;
    fill(ds, {u"a"_s, u"b"_s});
    // The cursor is on row 0, so the new row goes in ahead of "a".
    QVERIFY(ds.insert());
    ds.setValue(u"Name"_s, u"new"_s);
    QVERIFY(ds.last()); // moving posts the pending insert
    QCOMPARE(ds.state(), Dataset::State::Browse);
    QCOMPARE(visibleNames(ds), (QStringList{u"new"_s, u"a"_s, u"b"_s}));
    // A vetoed post keeps the cursor where it is.
    QVERIFY(ds.edit());
    ds.setValue(u"Name"_s, u"B"_s);
    const auto c = connect(&ds, &Dataset::beforePost, [](bool &cancel) { cancel = true; });
    // first() must post "B" before it may leave the row. The post is vetoed, so the move fails and
    // the edit stays open.
    QVERIFY(!ds.first());
    QCOMPARE(ds.recNo(), 2);
    QCOMPARE(ds.state(), Dataset::State::Edit);
    disconnect(c);
    // With the veto gone the same call posts and moves, and row 2 keeps "B".
    QVERIFY(ds.first());
    QCOMPARE(ds.valueAt(2, u"Name"_s).toString(), u"B"_s);
}

void TestDataset::setValueOutsideEditThrows()
{
    MemoryDataset ds;
    fill(ds, {u"a"_s});
    // fill() ends in Browse state, and setValue() needs an open edit or insert.
    QVERIFY_THROWS_EXCEPTION(DatasetError, ds.setValue(u"Name"_s, u"x"_s));
    QVERIFY(ds.edit());
    // An edit is open here, so the unknown name alone causes the exception.
    QVERIFY_THROWS_EXCEPTION(DatasetError, ds.setValue(u"NoSuchField"_s, 1));
    ds.cancel();
}

void TestDataset::newRowsGetIds()
{
    MemoryDataset ds;
    fill(ds, {u"a"_s, u"b"_s, u"c"_s});
    QCOMPARE(ds.rowId(0), 1);
    QCOMPARE(ds.rowId(2), 3);
    QVERIFY(ds.last());
    QVERIFY(ds.remove());
    QVERIFY(ds.append()); // a removed key is not handed out again
    // The highest ID left is 2, so the next key cannot be worked out from the rows still present.
    QCOMPARE(ds.value(u"ID"_s).toLongLong(), 4);
    QVERIFY(ds.post());
    // The new row stands at index 2, where ID 3 was; the key that is gone gives -1.
    QCOMPARE(ds.rowOfId(4), 2);
    QCOMPARE(ds.rowOfId(3), -1);
    // The insert handler sees the new row's key and can fill fields (GUID stamping hangs here).
    connect(&ds, &Dataset::afterInsert, &ds,
            [&ds] { ds.setValue(u"Name"_s, QString(u"id"_s + ds.value(u"ID"_s).toString())); });
    // The handler runs inside append() and may already call setValue(), so the pending row must be
    // open for editing before afterInsert is emitted.
    QVERIFY(ds.append());
    QCOMPARE(ds.value(u"Name"_s).toString(), u"id5"_s);
    ds.cancel();
}

void TestDataset::idIsGuarded()
{
    MemoryDataset ds;
    fill(ds, {u"a"_s, u"b"_s});
    QVERIFY(ds.edit());
    // The key of an existing row is fixed: even the free number 99 is refused.
    QVERIFY_THROWS_EXCEPTION(DatasetError, ds.setValue(u"ID"_s, 99));
    ds.cancel();
    QVERIFY(ds.append());
    // A row being inserted may change the key it was given, here 3, but not to one in use and not
    // to null.
    QVERIFY_THROWS_EXCEPTION(DatasetError, ds.setValue(u"ID"_s, 1)); // taken
    QVERIFY_THROWS_EXCEPTION(DatasetError, ds.setValue(u"ID"_s, QVariant()));
    // After 50 is posted the next key is 51, and the numbers between 3 and 50 are passed over.
    ds.setValue(u"ID"_s, 50);
    QVERIFY(ds.post());
    QVERIFY(ds.append());
    QCOMPARE(ds.value(u"ID"_s).toLongLong(), 51); // keys continue above the highest one
    ds.cancel();
}

void TestDataset::setValueConversion_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QVariant>("expected"); // invalid QVariant + ok=false: must throw
    QTest::addColumn<bool>("ok");
    // setValue() turns the input into the field's own type, so an int 3 reads back as the double
    // 3.0.
    QTest::newRow("float from int") << u"Qty"_s << QVariant(3) << QVariant(3.0) << true;
    QTest::newRow("float from text") << u"Qty"_s << QVariant(u"2.5"_s) << QVariant(2.5) << true;
    QTest::newRow("float from bad text") << u"Qty"_s << QVariant(u"abc"_s) << QVariant() << false;
    // An invalid QVariant is accepted and clears the field; it is not a failed conversion.
    QTest::newRow("float null") << u"Qty"_s << QVariant() << QVariant() << true;
    QTest::newRow("text from number") << u"Name"_s << QVariant(7) << QVariant(u"7"_s) << true;
    QTest::newRow("text cyrillic") << u"Name"_s << QVariant(u"Ткань ёж"_s) << QVariant(u"Ткань ёж"_s) << true;
    QTest::newRow("text empty is not null") << u"Name"_s << QVariant(u""_s) << QVariant(u""_s) << true;
    QTest::newRow("date from iso") << u"Day"_s << QVariant(u"2023-12-31"_s) << QVariant(QDate(2023, 12, 31))
                                   << true;
    // Dotted dates are read day first: 05.03.2022 is the 5th of March.
    QTest::newRow("date from dotted")
        << u"Day"_s << QVariant(u"05.03.2022"_s) << QVariant(QDate(2022, 3, 5)) << true;
    // Well formed, but there is no such day; it is refused and not rolled over into March.
    QTest::newRow("date bad") << u"Day"_s << QVariant(u"2023-02-30"_s) << QVariant() << false;
    QTest::newRow("bool True any case") << u"Flag"_s << QVariant(u"tRUE"_s) << QVariant(true) << true;
    // Both 1 and -1 style flags occur in text, and -1 must give true, not an error.
    QTest::newRow("bool -1") << u"Flag"_s << QVariant(u"-1"_s) << QVariant(true) << true;
    QTest::newRow("bool 0") << u"Flag"_s << QVariant(0) << QVariant(false) << true;
    QTest::newRow("bool bad") << u"Flag"_s << QVariant(u"maybe"_s) << QVariant() << false;
}

void TestDataset::setValueConversion()
{
    QFETCH(QString, field);
    QFETCH(QVariant, input);
    QFETCH(QVariant, expected);
    QFETCH(bool, ok);
    MemoryDataset ds;
    fill(ds, {u"a"_s});
    QVERIFY(ds.edit());
    // Kept for the failing rows: a refused setValue() must leave the field as it was, so "abc"
    // leaves Qty at 1.
    const QVariant before = ds.value(field);
    if (!ok) {
        QVERIFY_THROWS_EXCEPTION(DatasetError, ds.setValue(field, input));
        QCOMPARE(ds.value(field), before);
        return;
    }
    ds.setValue(field, input);
    QCOMPARE(ds.value(field), expected);
    QVERIFY(ds.post());
    // Compared again after the post, so the converted value must hold in the stored row and not
    // just in the pending edit.
    QCOMPARE(ds.valueAt(0, field), expected);
}

void TestDataset::locate_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("row");
    // locate() fills rows 0 to 2 with "Alpha", "Beta" and "Гамма", so Qty and ID run from 1 to 3.
    // The last column is the row expected, -1 for none.
    QTest::newRow("text exact") << u"Name"_s << QVariant(u"Beta"_s) << 0 << 1;
    QTest::newRow("text case differs") << u"Name"_s << QVariant(u"beta"_s) << 0 << -1;
    QTest::newRow("text case-insensitive")
        << u"Name"_s << QVariant(u"BETA"_s) << int(Dataset::CaseInsensitive) << 1;
    // Matching must fold case beyond ASCII for this row to be found.
    QTest::newRow("cyrillic case-insensitive")
        << u"Name"_s << QVariant(u"ГАММА"_s) << int(Dataset::CaseInsensitive) << 2;
    QTest::newRow("partial") << u"Name"_s << QVariant(u"Al"_s) << int(Dataset::PartialKey) << 0;
    QTest::newRow("partial is a prefix")
        << u"Name"_s << QVariant(u"lpha"_s) << int(Dataset::PartialKey) << -1;
    // The key is converted to the field's type first: "3" becomes 3.0 and meets the Qty of row 2.
    QTest::newRow("float from text") << u"Qty"_s << QVariant(u"3"_s) << 0 << 2;
    QTest::newRow("id") << u"ID"_s << QVariant(2) << 0 << 1;
    QTest::newRow("date") << u"Day"_s << QVariant(QDate(2024, 1, 2)) << 0 << 1;
    QTest::newRow("bool") << u"Flag"_s << QVariant(false) << 0 << 1;
    QTest::newRow("missing") << u"Name"_s << QVariant(u"Delta"_s) << 0 << -1;
    // An unknown field, or a key that does not convert, counts as not found; setValue() throws in
    // both cases.
    QTest::newRow("unknown field") << u"Nope"_s << QVariant(1) << 0 << -1;
    QTest::newRow("value that does not convert") << u"Qty"_s << QVariant(u"x"_s) << 0 << -1;
}

void TestDataset::locate()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(int, options);
    QFETCH(int, row);
    MemoryDataset ds;
    fill(ds, {u"Alpha"_s, u"Beta"_s, u"Гамма"_s});
    // Starting on the last row shows that the search also covers rows above the cursor: "Alpha" at
    // row 0 is still found.
    QVERIFY(ds.last());
    const Dataset::LocateOptions opts(options);
    // findRow() reports the row without moving; locate() then moves the cursor there.
    QCOMPARE(ds.findRow(field, value, opts), row);
    QCOMPARE(ds.locate(field, value, opts), row >= 0);
    QCOMPARE(ds.recNo(), row >= 0 ? row : 2); // a failed locate leaves the cursor
}

void TestDataset::filterNavigation()
{
    MemoryDataset ds;
    fill(ds, {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s});
    int resets = 0;
    connect(&ds, &Dataset::reset, &ds, [&resets] { ++resets; });
    const int qty = ds.fieldIndex(u"Qty"_s);
    // The filter is handed raw row numbers and must read with rawValueAt(). valueAt() counts
    // visible rows, which are just what is being worked out here.
    ds.setFilter(
        [qty](const Dataset &d, int raw) { return int(d.rawValueAt(raw, qty).toDouble()) % 2 == 0; });
    QCOMPARE(resets, 1);
    QVERIFY(ds.isFiltered());
    // Qty 2 and 4 are even, so raw rows 1 and 3 become visible rows 0 and 1.
    QCOMPARE(visibleNames(ds), (QStringList{u"b"_s, u"d"_s}));
    QCOMPARE(ds.recordCount(), 2);
    QCOMPARE(ds.rawRowCount(), 5);
    QCOMPARE(ds.rawRowOf(1), 3);
    QCOMPARE(ds.visibleRowOf(3), 1);
    // Raw row 2 is "c", which is hidden and so has no visible number.
    QCOMPARE(ds.visibleRowOf(2), -1);
    // rowId() takes a visible row: row 1 is "d", whose ID is 4.
    QCOMPARE(ds.rowId(1), 4);
    QStringList seen;
    for (ds.first(); !ds.eof(); ds.next())
        seen << ds.value(u"Name"_s).toString();
    QCOMPARE(seen, (QStringList{u"b"_s, u"d"_s}));
    QVERIFY(!ds.locate(u"Name"_s, u"c"_s)); // hidden rows are not found
    QVERIFY(ds.locate(u"Name"_s, u"b"_s));
    QCOMPARE(ds.recNo(), 0);
    // Removing a visible row keeps the mapping right.
    QVERIFY(ds.remove());
    QCOMPARE(visibleNames(ds), (QStringList{u"d"_s}));
    // "b" was raw row 1, so "d" moves from raw row 3 to 2, and the stored mapping has to shift
    // with it.
    QCOMPARE(ds.rawRowOf(0), 2);
    ds.clearFilter();
    QCOMPARE(visibleNames(ds), (QStringList{u"a"_s, u"c"_s, u"d"_s, u"e"_s}));
}

void TestDataset::filterKeepsInsertedRowUntilRefilter()
{
    MemoryDataset ds;
    fill(ds, {u"a"_s, u"b"_s, u"c"_s});
    const int name = ds.fieldIndex(u"Name"_s);
    ds.setFilter([name](const Dataset &d, int raw) { return d.rawValueAt(raw, name).toString() != u"x"; });
    QVERIFY(ds.setRecNo(1));
    QVERIFY(ds.insert());
    ds.setValue(name, u"x"_s);
    QVERIFY(ds.post());
    // The filter refuses "x", yet the posted row stays, because a post does not run the filter.
    // Both numberings grew by one, so visible row 3 is raw row 3.
    QCOMPARE(visibleNames(ds), (QStringList{u"a"_s, u"x"_s, u"b"_s, u"c"_s}));
    QCOMPARE(ds.rawRowOf(3), 3);
    QVERIFY(ds.setRecNo(2));
    QVERIFY(ds.edit());
    ds.setValue(name, u"x"_s);
    QVERIFY(ds.post());
    // The same holds for an edit: "b" became "x" and is still shown.
    QCOMPARE(ds.recordCount(), 4);
    // Now the filter runs over the raw rows again and both "x" rows drop out of view, while all
    // four remain stored.
    ds.refilter();
    QCOMPARE(visibleNames(ds), (QStringList{u"a"_s, u"c"_s}));
    QCOMPARE(ds.rawRowCount(), 4);
}

void TestDataset::filterHidingCurrentRowMovesCursor()
{
    MemoryDataset ds;
    fill(ds, {u"a"_s, u"b"_s, u"c"_s});
    QVERIFY(ds.setRecNo(1));
    int scrolls = 0;
    connect(&ds, &Dataset::afterScroll, &ds, [&scrolls] { ++scrolls; });
    ds.setFilter([](const Dataset &d, int raw) { return d.rawValueAt(raw, u"Name"_s).toString() != u"b"; });
    QCOMPARE(ds.value(u"Name"_s).toString(), u"c"_s); // the next visible row
    // The cursor was on the hidden row and had to move, which is announced with one afterScroll.
    QCOMPARE(scrolls, 1);
    ds.setFilter([](const Dataset &, int) { return false; });
    QCOMPARE(ds.recNo(), -1);
    QVERIFY(ds.eof() && ds.bof());
    // A new filter replaces the old one, or nothing would pass here. The cursor must also recover
    // from -1 once a row is visible again.
    ds.setFilter([](const Dataset &d, int raw) { return d.rawValueAt(raw, u"Name"_s).toString() == u"a"; });
    QCOMPARE(ds.value(u"Name"_s).toString(), u"a"_s);
}

void TestDataset::restructureKeepsValues()
{
    MemoryDataset ds;
    fill(ds, {u"a"_s, u"b"_s});
    QVERIFY(ds.edit());
    ds.setValue(u"Name"_s, u"pending"_s);
    ds.addField({u"Colour"_s, FieldKind::Text, 512}); // posts the pending edit first
    QCOMPARE(ds.state(), Dataset::State::Browse);
    QCOMPARE(ds.fieldNames(), (QStringList{u"ID"_s, u"Name"_s, u"Qty"_s, u"Day"_s, u"Flag"_s, u"Colour"_s}));
    // Rows that were there before the field was added hold null in it.
    QVERIFY(!ds.valueAt(0, u"Colour"_s).isValid());
    QCOMPARE(ds.valueAt(0, u"Name"_s).toString(), u"pending"_s);
    QVERIFY(ds.edit());
    ds.setValue(u"Colour"_s, u"red"_s);
    QVERIFY(ds.post());
    // Qty stands in the middle, so the fields after it move down one index, Day from 3 to 2. Their
    // values must move along, which the checks below prove with Colour and Day.
    ds.removeField(u"Qty"_s);
    QCOMPARE(ds.fieldNames(), (QStringList{u"ID"_s, u"Name"_s, u"Day"_s, u"Flag"_s, u"Colour"_s}));
    QCOMPARE(ds.valueAt(0, u"Colour"_s).toString(), u"red"_s);
    QCOMPARE(ds.valueAt(1, u"Day"_s).toDate(), QDate(2024, 1, 2));
    QCOMPARE(ds.rowId(1), 2);
    QVERIFY_THROWS_EXCEPTION(DatasetError, ds.addField({u"colour"_s, FieldKind::Text, 0})); // case-blind
}

void TestDataset::restructureRefusesId()
{
    MemoryDataset ds;
    fill(ds, {u"a"_s});
    // ID carries the key that rowId() and rowOfId() work with, so it cannot be removed. Both
    // refusals leave the five fields in place.
    QVERIFY_THROWS_EXCEPTION(DatasetError, ds.removeField(u"ID"_s));
    QVERIFY_THROWS_EXCEPTION(DatasetError, ds.removeField(u"Missing"_s));
    QCOMPARE(ds.fieldCount(), 5);
}

// Runs the slots under a QCoreApplication, without a GUI. The moc include after it is needed
// because a class with Q_OBJECT is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"
