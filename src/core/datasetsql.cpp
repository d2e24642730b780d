// SQLite helpers of the datasets: structure, restructuring and typed values.

#include "core/datasetsql.h"

#include "core/dataset.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vellumix::datasetsql {

namespace {

std::string sql(const QString &text)
{
    return text.toStdString();
}

QString columnText(sqlite3_stmt *stmt, int c)
{
    // The text is fetched before its length because sqlite3_column_bytes then counts the UTF-8
    // form just made. Passing the length keeps zero bytes inside the text.
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
    return QString::fromUtf8(p, sqlite3_column_bytes(stmt, c));
}

// "yyyy-MM-dd" for a Julian day, without going through QDate::toString.
QByteArray isoDate(qint64 julianDay)
{
    const QDate d = QDate::fromJulianDay(julianDay);
    const int y = d.year();
    // The digit arithmetic below needs a year of one to four digits. Other years, and an invalid
    // date, whose year is 0, are left to Qt.
    if (y < 1 || y > 9999)
        return d.toString(Qt::ISODate).toLatin1();
    char buf[11];
    // For 2024 the four steps give 2, 20 % 10 = 0, 202 % 10 = 2 and 4. Small years are padded with
    // zeros, so the text has ten characters and sorts in date order.
    buf[0] = char('0' + y / 1000);
    buf[1] = char('0' + y / 100 % 10);
    buf[2] = char('0' + y / 10 % 10);
    buf[3] = char('0' + y % 10);
    buf[4] = '-';
    buf[5] = char('0' + d.month() / 10);
    buf[6] = char('0' + d.month() % 10);
    buf[7] = '-';
    buf[8] = char('0' + d.day() / 10);
    buf[9] = char('0' + d.day() % 10);
    buf[10] = 0;
    return QByteArray(buf, 10);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Julian day number of a proleptic Gregorian date, or -1 when there is no such date; the same
// numbers as QDate::toJulianDay, without its overhead on every cell of a loaded table.
qint64 julianDay(int y, int m, int d)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || m < 1 || m > 12 || d < 1)
        return -1;
    // 2000 is a leap year by the second part, 1900 fails both. February then allows 29 days in the
    // test below.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > days[m - 1] + (m == 2 && leap ? 1 : 0))
        return -1;
    // Counts the year from March, which puts the leap day at its end: a is 1 for January and
    // February, which then belong to the year before, and mm runs from 0 (March) to 11 (February).
    // For 2000-01-01, a = 1, yy = 6799 and mm = 10, so the sum is 1 + 306 + 2481635 + 1699 - 67 +
    // 16 - 32045 = 2451545.
    const int a = (14 - m) / 12;
    const qint64 yy = y + 4800 - a;
    const int mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

// Julian day of "yyyy-MM-dd..." text, or of a Julian day number stored as a number.
std::optional<qint64> julianDayOf(sqlite3_stmt *stmt, int c)
{
    // The callers have already dealt with NULL; here a cell holds a number or something SQLite can
    // give as text.
    const int type = sqlite3_column_type(stmt, c);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        // A number is an astronomical Julian date (noon-based, fraction .5 at midnight).
        const double jd = sqlite3_column_double(stmt, c);
        // Midnight at the start of 2000-01-01 is 2451544.5; adding a half and cutting the fraction
        // gives 2451545, the day number julianDay() uses.
        return static_cast<qint64>(jd + 0.5);
    }
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
    const int n = sqlite3_column_bytes(stmt, c);
    // The length is tested first, so no byte past the end is read. Whatever follows the tenth
    // character is ignored, which lets a stored date-time serve as a date.
    if (n >= 10 && isDigit(p[0]) && isDigit(p[1]) && isDigit(p[2]) && isDigit(p[3]) && p[4] == '-' &&
        isDigit(p[5]) && isDigit(p[6]) && p[7] == '-' && isDigit(p[8]) && isDigit(p[9])) {
        const qint64 jd =
            julianDay((p[0] - '0') * 1000 + (p[1] - '0') * 100 + (p[2] - '0') * 10 + (p[3] - '0'),
                      (p[5] - '0') * 10 + (p[6] - '0'), (p[8] - '0') * 10 + (p[9] - '0'));
        if (jd >= 0)
            return jd;
    }
    // Reached by other spellings and by well-formed text that names no real day, such as
    // 2023-02-30. What cannot be read here either ends up as NULL in the column.
    const auto v = valueFromText(FieldKind::Date, QString::fromUtf8(p, n));
    if (v && v->isValid())
        return v->toDate().toJulianDay();
    return std::nullopt;
}

int digits(const char *p, int n)
{
    // Returns -1 as soon as a character is not a digit, so callers can catch bad text with their
    // range checks. It is called for at most four characters, far from an overflow.
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (!isDigit(p[i]))
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// Wall-clock milliseconds of "yyyy-MM-ddTHH:mm:ss[.zzz]" (or with a blank for the T).
std::optional<qint64> parseWallClock(const char *p, int n)
{
    // The length test must stay first, as the others index up to p[16]. The digits themselves are
    // checked by digits() and the range tests further down.
    if (n < 19 || p[4] != '-' || p[7] != '-' || (p[10] != 'T' && p[10] != ' ') || p[13] != ':' ||
        p[16] != ':')
        return std::nullopt;
    const int y = digits(p, 4), mo = digits(p + 5, 2), d = digits(p + 8, 2);
    const int h = digits(p + 11, 2), mi = digits(p + 14, 2), sec = digits(p + 17, 2);
    int ms = 0;
    // Exactly 19 characters, or 23 with three decimals, are taken here. Other lengths, for example
    // with a zone at the end, return nothing and leave the cell to the slower dateTimeOf.
    if (n == 23 && p[19] == '.')
        ms = digits(p + 20, 3);
    else if (n != 19)
        return std::nullopt;
    const qint64 jd = julianDay(y, mo, d);
    if (jd < 0 || h < 0 || h > 23 || mi < 0 || mi > 59 || sec < 0 || sec > 59 || ms < 0)
        return std::nullopt;
    // Day number times the milliseconds of a day, plus the time of day, with no time zone
    // involved. 2000-01-01T01:00:00 gives 2451545 * 86400000 + 3600000 = 211813491600000.
    return jd * 86400000 + ((h * 60 + mi) * 60 + sec) * 1000 + ms;
}

QByteArray formatWallClock(qint64 wall)
{
    // Undoes the sum made in parseWallClock. The rest after taking out the days is less than one
    // day and fits an int.
    const qint64 day = wall / 86400000;
    int ms = int(wall - day * 86400000);
    QByteArray out = isoDate(day);
    char buf[14];
    // Each unit is divided out and subtracted before the next. 3723004 ms leave 123004 after 1
    // hour, 3004 after 2 minutes and 4 after 3 seconds, which gives T01:02:03.004.
    const int h = ms / 3600000;
    ms -= h * 3600000;
    const int mi = ms / 60000;
    ms -= mi * 60000;
    const int sec = ms / 1000;
    ms -= sec * 1000;
    buf[0] = 'T';
    buf[1] = char('0' + h / 10);
    buf[2] = char('0' + h % 10);
    buf[3] = ':';
    buf[4] = char('0' + mi / 10);
    buf[5] = char('0' + mi % 10);
    buf[6] = ':';
    buf[7] = char('0' + sec / 10);
    buf[8] = char('0' + sec % 10);
    buf[9] = '.';
    buf[10] = char('0' + ms / 100);
    buf[11] = char('0' + ms / 10 % 10);
    buf[12] = char('0' + ms % 10);
    // The milliseconds are written even when they are zero, so with a four-digit year the text has
    // the 23 characters that parseWallClock accepts.
    out.append(buf, 13);
    return out;
}

QDateTime dateTimeOf(sqlite3_stmt *stmt, int c)
{
    const int type = sqlite3_column_type(stmt, c);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        const double jd = sqlite3_column_double(stmt, c);
        // Julian dates begin at noon, so the half moves the start of the day to midnight.
        // 2451545.0 becomes 2451545.5: day 2451545 and a fraction of 0.5, which is noon of
        // 2000-01-01.
        const qint64 day = static_cast<qint64>(jd + 0.5);
        const double frac = jd + 0.5 - static_cast<double>(day);
        return QDateTime(QDate::fromJulianDay(day), QTime(0, 0)).addMSecs(qRound64(frac * 86400000.0));
    }
    QString text = columnText(stmt, c);
    // SQLite's own date functions put a blank between date and time; it is turned into the 'T'
    // before the text is parsed.
    if (text.size() > 10 && text.at(10) == u' ')
        text[10] = u'T';
    const auto v = valueFromText(FieldKind::DateTime, text);
    // Text that cannot be read gives an invalid QDateTime, which appendColumnValue stores as NULL.
    return v ? v->toDateTime() : QDateTime();
}

} // namespace

Stmt::Stmt(SQLite::Database &db, const QString &sql) : m_db(db)
{
    // A statement that does not compile throws from the constructor, so an existing Stmt can be
    // stepped at once. Only the first statement of the text is compiled, as the address of the
    // rest is not asked for. The persistent flag tells SQLite that the statement may be kept and
    // run many times.
    const QByteArray text = sql.toUtf8();
    check(db, sqlite3_prepare_v3(db.getHandle(), text.constData(), static_cast<int>(text.size()),
                                 SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr));
}

Stmt::~Stmt()
{
    sqlite3_finalize(m_stmt);
}

int Stmt::run()
{
    const int rc = sqlite3_step(m_stmt);
    // The reset comes before the error test, so that a failed statement does not stay active and
    // can be bound and run again. Only one step is made: a statement that yields rows is stopped
    // after its first.
    sqlite3_reset(m_stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw SQLite::Exception(m_db.getHandle(), rc);
    // SQLite counts the rows of the last completed INSERT, UPDATE or DELETE; after another kind of
    // statement this is still the earlier number.
    return sqlite3_changes(m_db.getHandle());
}

std::vector<DatasetColumn> readRows(SQLite::Database &db, const QString &table, const FieldDefs &fields,
                                    const QString &linkField, qint64 linkValue)
{
    // Sorting by "ID" needs a field of that name that is also an Integer; otherwise the rows come
    // in row number order.
    bool hasId = false;
    QStringList names;
    for (const FieldDef &f : fields) {
        names << quoteIdentifier(f.name);
        hasId = hasId ||
                (f.name.compare(systemfields::Id, Qt::CaseInsensitive) == 0 && f.kind == FieldKind::Integer);
    }
    // An empty linkField means the whole table, and linkValue is then ignored. The value is bound
    // as a parameter after the SELECT is prepared.
    const QString from =
        u" FROM " % quoteIdentifier(table) %
        (linkField.isEmpty() ? QString() : u" WHERE " % quoteIdentifier(linkField) % u" = ?1");
    // Room for the rows to come: counting them would read the whole table once more, so the
    // highest row number stands in for the whole table (it is found in the b-tree at once).
    int expected = 0;
    if (linkField.isEmpty()) {
        Stmt count(db, u"SELECT max(rowid)" % from);
        // This is only a reservation: a wrong guess costs memory or a regrowth, not correctness.
        // The limit of 16777216 keeps one very large key from reserving room for rows that do not
        // exist, and an empty table yields NULL, which reads as 0.
        if (sqlite3_step(count.get()) == SQLITE_ROW)
            expected = static_cast<int>(std::clamp<qint64>(sqlite3_column_int64(count.get(), 0), 0, 1 << 24));
    }
    std::vector<DatasetColumn> columns;
    columns.reserve(fields.size());
    for (const FieldDef &f : fields) {
        columns.emplace_back(f);
        columns.back().reserve(expected);
    }
    Stmt select(db, u"SELECT " % names.join(u", "_s) % from %
                        (hasId ? u" ORDER BY \"ID\""_s : u" ORDER BY rowid"_s));
    sqlite3_stmt *stmt = select.get();
    if (!linkField.isEmpty())
        sqlite3_bind_int64(stmt, 1, linkValue);
    const int n = static_cast<int>(columns.size());
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        // Result column c and columns[c] belong together because both were built from fields in
        // the same order. Each call appends one value, so the columns stay equally long.
        for (int c = 0; c < n; ++c)
            appendColumnValue(stmt, c, columns[c]);
    }
    // A read that breaks off throws here, and the partly filled columns are dropped.
    check(db, rc);
    return columns;
}

SavepointGuard::SavepointGuard(SQLite::Database &db) : m_db(db)
{
    // A savepoint works inside an open transaction and also without one, where it starts its own.
    // Guards may nest under this one name because SQLite takes the most recent savepoint of a
    // name; they must therefore end in reverse order, as nested scopes do.
    m_db.exec("SAVEPOINT vellumix_step");
}

SavepointGuard::~SavepointGuard()
{
    if (!m_open)
        return;
    // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE has to follow.
    // Errors are swallowed because the destructor may run while another exception is on its way,
    // and a second one would end the program.
    try {
        m_db.exec("ROLLBACK TO vellumix_step");
        m_db.exec("RELEASE vellumix_step");
    } catch (...) {
    }
}

void SavepointGuard::release()
{
    // The flag is cleared only after RELEASE has succeeded. If it throws, the destructor still
    // rolls the step back.
    m_db.exec("RELEASE vellumix_step");
    m_open = false;
}

void check(SQLite::Database &db, int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw SQLite::Exception(db.getHandle(), rc);
}

bool tableExists(SQLite::Database &db, const QString &table)
{
    // Finds tables only, not views. NOCASE follows SQLite's own rule that the case of ASCII
    // letters in table names does not matter.
    SQLite::Statement q(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE");
    q.bind(1, table.toStdString());
    return q.executeStep();
}

FieldDefs tableFields(SQLite::Database &db, const QString &table)
{
    FieldDefs fields;
    SQLite::Statement q(db, "SELECT name, type FROM pragma_table_info(?) ORDER BY cid");
    q.bind(1, table.toStdString());
    while (q.executeStep()) {
        fields.append(fieldDefFromSql(QString::fromStdString(q.getColumn(0).getString()),
                                      QString::fromStdString(q.getColumn(1).getString())));
    }
    return fields;
}

QString createTableSql(const QString &table, const FieldDefs &fields)
{
    QStringList cols;
    for (const FieldDef &f : fields) {
        // Such a key is the row number itself, and AUTOINCREMENT keeps SQLite from handing out the
        // key of a deleted row again. An "ID" of another kind is created as an ordinary column.
        if (f.name.compare(systemfields::Id, Qt::CaseInsensitive) == 0 && f.kind == FieldKind::Integer)
            cols << quoteIdentifier(f.name) % u" INTEGER PRIMARY KEY AUTOINCREMENT";
        else
            cols << columnSql(f);
    }
    return u"CREATE TABLE " % quoteIdentifier(table) % u" (" % cols.join(u", "_s) % u')';
}

void createTable(SQLite::Database &db, const QString &table, const FieldDefs &fields)
{
    db.exec(sql(createTableSql(table, fields)));
}

void addColumn(SQLite::Database &db, const QString &table, const FieldDef &field)
{
    db.exec(sql(u"ALTER TABLE " % quoteIdentifier(table) % u" ADD COLUMN " % columnSql(field)));
}

void dropColumn(SQLite::Database &db, const QString &table, const QString &column)
{
    // The outer savepoint spans both ways of dropping the column. The inner one undoes a failed
    // ALTER before the rebuild starts, since it goes out of scope before the catch block is
    // entered.
    SavepointGuard sp(db);
    try {
        SavepointGuard inner(db);
        db.exec(sql(u"ALTER TABLE " % quoteIdentifier(table) % u" DROP COLUMN " % quoteIdentifier(column)));
        inner.release();
    } catch (const SQLite::Exception &) {
        // SQLite refuses DROP COLUMN for, among others, a column that is part of the primary key
        // or of an index. Copying the remaining fields into a new table works there too.
        FieldDefs fields = tableFields(db, table);
        fields.removeIf([&](const FieldDef &f) { return f.name.compare(column, Qt::CaseInsensitive) == 0; });
        rebuildTable(db, table, fields);
    }
    sp.release();
}

qint64 highestId(SQLite::Database &db, const QString &table)
{
    qint64 highest = 0;
    // SQLite creates sqlite_sequence with the first AUTOINCREMENT table, so it may be absent. It
    // remembers deleted keys: if row 5 of five rows is deleted, max(ID) is 4 but the sequence
    // still gives 5.
    if (tableExists(db, u"sqlite_sequence"_s)) {
        SQLite::Statement q(db, "SELECT seq FROM sqlite_sequence WHERE name = ? COLLATE NOCASE");
        q.bind(1, table.toStdString());
        if (q.executeStep())
            highest = q.getColumn(0).getInt64();
    }
    bool hasId = false;
    for (const FieldDef &f : tableFields(db, table))
        hasId = hasId || f.name.compare(systemfields::Id, Qt::CaseInsensitive) == 0;
    if (hasId) {
        SQLite::Statement q(db, sql(u"SELECT max(\"ID\") FROM " % quoteIdentifier(table)));
        // max() over an empty table is NULL and must not replace the value from the sequence. With
        // neither source the result is 0, and the first key becomes 1.
        if (q.executeStep() && !q.getColumn(0).isNull())
            highest = std::max<qint64>(highest, q.getColumn(0).getInt64());
    }
    return highest;
}

// Copies the rows into a new table, drops the old one and gives the copy its name, then restores
// indexes, triggers and the key counter. An exception on the way undoes all of it through the
// savepoint.
void rebuildTable(SQLite::Database &db, const QString &table, const FieldDefs &fields)
{
    SavepointGuard sp(db);
    const FieldDefs old = tableFields(db, table);
    // Read before the drop, because DROP TABLE also removes the table's entry in sqlite_sequence.
    const qint64 highest = highestId(db, table);
    QStringList extras; // indexes and triggers, made again after the rebuild
    {
        // Automatic indexes have no SQL text and are left out; SQLite makes them along with the
        // table. The braces around the query finish it before the drop, which SQLite refuses while
        // a statement is still reading.
        SQLite::Statement q(db, "SELECT sql FROM sqlite_master WHERE tbl_name = ? COLLATE NOCASE "
                                "AND type IN ('index', 'trigger') AND sql IS NOT NULL");
        q.bind(1, table.toStdString());
        while (q.executeStep())
            extras << QString::fromStdString(q.getColumn(0).getString());
    }
    const QString tmp = table % u"_vellumix_rebuild";
    createTable(db, tmp, fields);
    QStringList to, from;
    // Fields are matched by name, ignoring case. New ones are left out of the INSERT, and old
    // columns that fields does not list are lost with the old table.
    for (const FieldDef &f : fields) {
        bool found = false;
        for (const FieldDef &o : old) {
            if (o.name.compare(f.name, Qt::CaseInsensitive) == 0) {
                to << quoteIdentifier(f.name);
                from << quoteIdentifier(o.name);
                found = true;
                break;
            }
        }
        // A table without a key gets one from SQLite's own row numbers.
        if (!found && f.name.compare(systemfields::Id, Qt::CaseInsensitive) == 0) {
            to << quoteIdentifier(f.name);
            from << u"rowid"_s;
        }
    }
    // With no field in common there is nothing to select, and the rebuilt table starts out empty.
    if (!to.isEmpty()) {
        db.exec(sql(u"INSERT INTO " % quoteIdentifier(tmp) % u" (" % to.join(u", "_s) % u") SELECT " %
                    from.join(u", "_s) % u" FROM " % quoteIdentifier(table) % u" ORDER BY rowid"));
    }
    // This also drops the table's indexes and triggers, which is why their SQL was collected
    // above.
    db.exec(sql(u"DROP TABLE " % quoteIdentifier(table)));
    db.exec(sql(u"ALTER TABLE " % quoteIdentifier(tmp) % u" RENAME TO " % quoteIdentifier(table)));
    for (const QString &s : std::as_const(extras)) {
        try {
            // A savepoint for each statement lets one that fails be skipped without losing those
            // already made.
            SavepointGuard inner(db);
            db.exec(sql(s));
            inner.release();
        } catch (const SQLite::Exception &) {
            // It named a column that is gone.
        }
    }
    if (highest > 0 && tableExists(db, u"sqlite_sequence"_s)) {
        // The rename gave the table exactly this spelling, so the name can be compared as it is.
        // max() only ever raises the counter.
        SQLite::Statement up(db, "UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?");
        up.bind(1, static_cast<int64_t>(highest));
        up.bind(2, table.toStdString());
        // The counter has no entry while the new table has had no insert. If all rows up to key 9
        // were deleted before the rebuild, 9 is entered here and the next key is 10, not 1.
        if (up.exec() == 0) {
            bool autoinc = false;
            for (const FieldDef &f : fields)
                autoinc = autoinc || (f.name.compare(systemfields::Id, Qt::CaseInsensitive) == 0 &&
                                      f.kind == FieldKind::Integer);
            // Only tables that createTableSql gave an AUTOINCREMENT key use the counter; others
            // get no entry.
            if (autoinc) {
                SQLite::Statement ins(db, "INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)");
                ins.bind(1, table.toStdString());
                ins.bind(2, static_cast<int64_t>(highest));
                ins.exec();
            }
        }
    }
    sp.release();
}

void bindValue(sqlite3_stmt *stmt, int index, FieldKind kind, const QVariant &value)
{
    // An invalid QVariant stands for NULL in all kinds. Past this point the field's kind, not the
    // type inside the QVariant, decides how the value is stored. Parameter numbers start at 1.
    if (!value.isValid()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (kind) {
    case FieldKind::Integer:
        sqlite3_bind_int64(stmt, index, value.toLongLong());
        return;
    case FieldKind::Bool:
        sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
        return;
    case FieldKind::Float:
        sqlite3_bind_double(stmt, index, value.toDouble());
        return;
    case FieldKind::Date: {
        const QByteArray t = isoDate(value.toDate().toJulianDay());
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once; the local array is gone before the
        // statement runs. The same holds for the other text and blob cases.
        sqlite3_bind_text(stmt, index, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        return;
    }
    case FieldKind::DateTime: {
        // Uses the same wall-clock number that the columns hold, so bindColumnValue writes the
        // same text for the same moment.
        const QByteArray t = formatWallClock(DatasetColumn::wallClock(value.toDateTime()));
        sqlite3_bind_text(stmt, index, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        return;
    }
    case FieldKind::Text:
    case FieldKind::Memo: {
        const QByteArray t = value.toString().toUtf8();
        sqlite3_bind_text(stmt, index, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        return;
    }
    case FieldKind::Blob: {
        const QByteArray b = value.toByteArray();
        sqlite3_bind_blob(stmt, index, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        return;
    }
    }
}

void bindColumnValue(sqlite3_stmt *stmt, int index, const DatasetColumn &column, int row)
{
    if (column.isNull(row)) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (column.storage()) {
    case DatasetColumn::Storage::Int:
        // Integer storage also carries dates as Julian days and date-times as wall-clock
        // milliseconds. These are written as ISO text, so the kind has to be asked before the
        // number is bound.
        if (column.def().kind == FieldKind::Date || column.def().kind == FieldKind::DateTime) {
            const QByteArray t = column.def().kind == FieldKind::Date ? isoDate(column.intAt(row))
                                                                      : formatWallClock(column.intAt(row));
            sqlite3_bind_text(stmt, index, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(stmt, index, column.intAt(row));
        }
        return;
    case DatasetColumn::Storage::Real:
        sqlite3_bind_double(stmt, index, column.realAt(row));
        return;
    case DatasetColumn::Storage::Text: {
        // The column's buffer does not change while the statement runs: SQLite reads it in place.
        const QStringView t = column.textView(row);
        if (t.isEmpty()) // an empty buffer has no address, and a null pointer would bind NULL
            sqlite3_bind_text(stmt, index, "", 0, SQLITE_STATIC);
        else
            sqlite3_bind_text16(stmt, index, t.utf16(), static_cast<int>(t.size() * 2), SQLITE_STATIC);
        return;
    }
    case DatasetColumn::Storage::Other:
        bindValue(stmt, index, column.def().kind, column.otherAt(row));
        return;
    }
}

QVariant readValue(sqlite3_stmt *stmt, int c, FieldKind kind)
{
    // A column of one row does the work, so single values and whole tables are converted by the
    // same rules.
    DatasetColumn col(FieldDef{QString(), kind, 0});
    appendColumnValue(stmt, c, col);
    return col.value(0);
}

void appendColumnValue(sqlite3_stmt *stmt, int c, DatasetColumn &target)
{
    // Each path appends exactly one value, a NULL where the cell cannot be read; a path that
    // appended none would shift all later rows of this column against the others. SQLite lets a
    // cell hold another type than its column declares, so the cell's own type is looked at.
    const FieldKind kind = target.def().kind;
    if (kind == FieldKind::Text || kind == FieldKind::Memo) {
        // The most common cell: one call less, NULL shows as no text at all.
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
        if (p)
            target.appendUtf8(p, sqlite3_column_bytes(stmt, c));
        else
            target.appendNull();
        return;
    }
    const int type = sqlite3_column_type(stmt, c);
    if (type == SQLITE_NULL) {
        target.appendNull();
        return;
    }
    switch (target.def().kind) {
    case FieldKind::Integer:
        if (type == SQLITE_TEXT) {
            const auto v = valueFromText(FieldKind::Integer, columnText(stmt, c));
            if (v && v->isValid())
                target.appendInt(v->toLongLong());
            else
                target.appendNull();
        } else {
            // A fractional number is cut toward zero: 2.9 is read as 2.
            target.appendInt(sqlite3_column_int64(stmt, c));
        }
        return;
    case FieldKind::Bool:
        if (type == SQLITE_TEXT) {
            // Templates written by hand may hold "True"/"False".
            const auto v = valueFromText(FieldKind::Bool, columnText(stmt, c));
            if (v && v->isValid())
                target.appendInt(v->toBool() ? 1 : 0);
            else
                target.appendNull();
        } else {
            // Read as a double so that 0.5 counts as true; as an integer it would be cut to 0.
            target.appendInt(sqlite3_column_double(stmt, c) != 0 ? 1 : 0);
        }
        return;
    case FieldKind::Float:
        if (type == SQLITE_TEXT) {
            const auto v = valueFromText(FieldKind::Float, columnText(stmt, c));
            if (v && v->isValid())
                target.appendReal(v->toDouble());
            else
                target.appendNull();
        } else {
            target.appendReal(sqlite3_column_double(stmt, c));
        }
        return;
    case FieldKind::Date:
        if (const auto jd = julianDayOf(stmt, c))
            target.appendInt(*jd);
        else
            target.appendNull();
        return;
    case FieldKind::DateTime: {
        // Text in the form formatWallClock writes is decoded without building a QDateTime. Other
        // text and Julian date numbers take the longer way below.
        if (type == SQLITE_TEXT) {
            const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
            if (const auto wall = parseWallClock(p, sqlite3_column_bytes(stmt, c))) {
                target.appendInt(*wall);
                return;
            }
        }
        const QDateTime dt = dateTimeOf(stmt, c);
        if (dt.isValid())
            target.appendInt(DatasetColumn::wallClock(dt));
        else
            target.appendNull();
        return;
    }
    case FieldKind::Text:
    case FieldKind::Memo:
        target.appendUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)),
                          sqlite3_column_bytes(stmt, c));
        return;
    case FieldKind::Blob: {
        const auto *p = static_cast<const char *>(sqlite3_column_blob(stmt, c));
        // QByteArray copies the bytes, as SQLite's pointer holds only until the next step.
        target.appendOther(QVariant(QByteArray(p, sqlite3_column_bytes(stmt, c))));
        return;
    }
    }
}

} // namespace vellumix::datasetsql
