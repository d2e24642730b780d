// Record stamps: the GUID's text form, the post time from the clock, and "DataAge" as an
// astronomical Julian date written with the user's decimal separator.

#include "core/documentstore.h"
#include "platform/clock.h"
#include "records/stamps.h"
#include "schema/tableschema.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using namespace vellumix;

// Checks the stamp functions without any dataset: GUID text, clock time, conversion of instants
// and days to Julian dates, and "DataAge" text in both directions. Julian days begin at noon, so
// the midnight that starts a civil day has the fraction .5, and most of the expected numbers
// follow from that. Tests that need "today" pin the Clock, and cleanup() releases it after each
// row. The last test takes the whole path, from the clock through the locale's text into the
// stored schema and back.
class TestStamps final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Clock::reset(); }

    void guidForm()
    {
        // Anchored at both ends and limited to capital hex digits, so lower case or missing braces
        // fail. Being static, the pattern is built once.
        static const QRegularExpression form(
            u"^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"_s);
        QSet<QString> seen;
        for (int i = 0; i < 100; ++i) {
            const QString guid = stamps::newGuid();
            QCOMPARE(guid.size(), 38);
            QVERIFY2(form.match(guid).hasMatch(), qPrintable(guid));
            seen.insert(guid);
        }
        // A set drops duplicates, so 100 entries mean that no GUID came twice.
        QCOMPARE(seen.size(), 100);
    }

    void timeStampIsClockNow()
    {
        // The 250 milliseconds are there to show that the stamp is not cut to whole seconds.
        const QDateTime fixed(QDate(2024, 3, 15), QTime(14, 5, 7, 250));
        Clock::setMockNow(fixed);
        QCOMPARE(stamps::timeStamp(), fixed);
    }

    void julianDateOfInstant_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<double>("julian");
        QTest::newRow("J2000.0, noon UTC")
            << QDateTime(QDate(2000, 1, 1), QTime(12, 0), QTimeZone::utc()) << 2451545.0;
        // The offset is given in seconds: 7200 is two hours, so 14:00 there is 12:00 UTC and the
        // result must equal the row above. A conversion that ignored the zone would be 2/24 of a
        // day off.
        QTest::newRow("same instant at +02:00")
            << QDateTime(QDate(2000, 1, 1), QTime(14, 0), QTimeZone(7200)) << 2451545.0;
        QTest::newRow("Unix epoch") << QDateTime(QDate(1970, 1, 1), QTime(0, 0), QTimeZone::utc())
                                    << 2440587.5;
        // Six hours are a quarter of a day, hence .25 after the noon value.
        QTest::newRow("six hours past J2000.0")
            << QDateTime(QDate(2000, 1, 1), QTime(18, 0), QTimeZone::utc()) << 2451545.25;
    }

    void julianDateOfInstant()
    {
        QFETCH(QDateTime, moment);
        QFETCH(double, julian);
        // QCOMPARE on doubles allows a relative difference of about 1e-12, here roughly 0.2
        // seconds, so the fractions above are still told apart.
        QCOMPARE(stamps::julianDate(moment), julian);
    }

    void julianDateOfDay_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<double>("julian");
        // Half a day before the noon value 2451545.0 of the same date. This overload takes a bare
        // date, so no time zone enters.
        QTest::newRow("2000-01-01") << QDate(2000, 1, 1) << 2451544.5;
        QTest::newRow("modified Julian date epoch") << QDate(1858, 11, 17) << 2400000.5;
        QTest::newRow("leap day 2024-02-29") << QDate(2024, 2, 29) << 2460369.5;
    }

    void julianDateOfDay()
    {
        QFETCH(QDate, day);
        QFETCH(double, julian);
        QCOMPARE(stamps::julianDate(day), julian);
    }

    void dataAgeText_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        // Russian groups digits with a space by default; the parameter must not.
        QTest::newRow("comma, Russian") << QLocale(QLocale::Russian, QLocale::Russia) << u"2451544,5"_s;
        QTest::newRow("comma, German") << QLocale(QLocale::German, QLocale::Germany) << u"2451544,5"_s;
        QTest::newRow("point, English") << QLocale(QLocale::English, QLocale::UnitedStates) << u"2451544.5"_s;
        QTest::newRow("point, C") << QLocale::c() << u"2451544.5"_s;
        // The expected text takes the separator from the locale itself but spells the digits in
        // ASCII, because the locale's own digits must not get into the parameter.
        QTest::newRow("Arabic separator, ASCII digits")
            << QLocale(QLocale::Arabic, QLocale::Egypt)
            << u"2451544"_s + QLocale(QLocale::Arabic, QLocale::Egypt).decimalPoint() + u"5"_s;
    }

    void dataAgeText()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        QCOMPARE(stamps::dataAgeText(QDate(2000, 1, 1), locale), text);
        // Today comes from the clock, at midnight whatever the time.
        Clock::setMockNow(QDateTime(QDate(2000, 1, 1), QTime(23, 59, 59)));
        // One second before midnight the text must still be that of the day's start, 2451544.5,
        // and not a value near 2451545.5.
        QCOMPARE(stamps::dataAgeText(locale), text);
        // Round trip: the text has to be read with the same locale that wrote it.
        QCOMPARE(stamps::dateFromDataAge(text, locale), std::optional<QDate>(QDate(2000, 1, 1)));
    }

    void dateFromDataAge_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("day"); // null: unreadable
        const QLocale ru(QLocale::Russian, QLocale::Russia);
        QTest::newRow("midnight") << u"2460384,5"_s << QDate(2024, 3, 15);
        // 2460385.25 lies 0.75 of a day after the midnight value 2460384.5, which is 18:00 on the
        // same date. Rounding to the nearest whole number would not give the day reliably.
        QTest::newRow("evening of the day") << u"2460385,25"_s << QDate(2024, 3, 15);
        QTest::newRow("whole number is noon") << u"2460385"_s << QDate(2024, 3, 15);
        QTest::newRow("blanks around") << u" 2460384,5 "_s << QDate(2024, 3, 15);
        // The reader uses the Russian locale, so a decimal point is refused rather than guessed
        // at.
        QTest::newRow("other separator") << u"2460384.5"_s << QDate();
        QTest::newRow("empty") << QString() << QDate();
        QTest::newRow("text") << u"вчера"_s << QDate();
        // This parses as a number but is far beyond any calendar date, so a range check has to
        // come before the conversion to a day.
        QTest::newRow("absurd") << u"1e300"_s << QDate();
        QTest::newRow("grouped digits") << u"2 460 384,5"_s << QDate();
    }

    void dateFromDataAge()
    {
        QFETCH(QString, text);
        QFETCH(QDate, day);
        const std::optional<QDate> got =
            stamps::dateFromDataAge(text, QLocale(QLocale::Russian, QLocale::Russia));
        // An unreadable text must give an empty optional, not an optional that holds a null date.
        if (day.isNull())
            QVERIFY(!got.has_value());
        else
            QCOMPARE(got, std::optional<QDate>(day));
    }

    void writeDataAgeStoresSchema()
    {
        SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        DocumentStore::ensureTable(db);
        DocumentStore store(&db);
        // The schema starts with another parameter and a field so that the test can see both
        // survive when "DataAge" is added.
        store.write(u"table.xml"_s,
                    u"<Table><General><DBAge>30</DBAge></General><Fields><Field><Name>tblCurrent1"
                    "</Name></Field></Fields></Table>"_s);
        Clock::setMockNow(QDateTime(QDate(2024, 3, 15), QTime(9, 30)));
        stamps::writeDataAge(store, QLocale(QLocale::Russian, QLocale::Russia));
        const TableSchema schema = TableSchema::load(store);
        // The clock stands at 09:30, yet the stored value ends in ,5: the date is written, not the
        // time.
        QCOMPARE(schema.parameter(u"DataAge"_s), u"2460384,5"_s);
        QCOMPARE(schema.parameter(u"DBAge"_s), u"30"_s);
        QCOMPARE(schema.findFields(FieldLevel::Master).names(), QStringList{u"tblCurrent1"_s});
    }
};

QTEST_MAIN(TestStamps)
#include "tst_stamps.moc"
