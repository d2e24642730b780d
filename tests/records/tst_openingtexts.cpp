// The update-date field of an opened catalog: no age limit, a date within the limit, one day
// past it, and unreadable texts.

#include "records/openingtexts.h"
#include "records/stamps.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;

// Checks how an age limit in days and a stamped date text become the line about the last update
// and its outdated flag. The stamps are made by stamps::dataAgeText() and read back by
// openingtexts::updateDate(), so writer and reader are tested as a pair and must use the same
// locale. The current day is passed in as a fixed date, which keeps the results free of the real
// clock.
class TestOpeningTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void updateDate_data();
    void updateDate();
    void decimalSeparatorOfTheLocale();
};

void TestOpeningTexts::updateDate_data()
{
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    const QDate today(2024, 3, 31);
    QTest::addColumn<QString>("dbAge");
    QTest::addColumn<QString>("dataAge");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("outdated");
    // Gives the stamp of a day that lies the given number of days before the fixed one.
    const auto age = [&](int daysAgo) { return stamps::dataAgeText(today.addDays(-daysAgo), ru); };
    const QString d30 = ru.toString(today.addDays(-30), QLocale::ShortFormat);
    const QString d31 = ru.toString(today.addDays(-31), QLocale::ShortFormat);
    // The limit itself still counts as fresh: 30 days back is 1 March 2024 and passes, 31 days
    // back is 29 February and is outdated.
    QTest::newRow("30 days, limit 30") << u"30"_s << age(30) << (u"Дата обновления: "_s + d30) << false;
    QTest::newRow("31 days, limit 30")
        << u"30"_s << age(31) << (u"Данные устарели. Дата обновления: "_s + d31) << true;
    QTest::newRow("today, limit 0") << u"0"_s << age(0)
                                    << (u"Дата обновления: "_s + ru.toString(today, QLocale::ShortFormat))
                                    << false;
    QTest::newRow("yesterday, limit 0")
        << u"0"_s << age(1)
        << (u"Данные устарели. Дата обновления: "_s + ru.toString(today.addDays(-1), QLocale::ShortFormat))
        << true;
    // A date ahead of today has a negative age and so stays within the limit.
    QTest::newRow("future date") << u"5"_s << stamps::dataAgeText(today.addDays(3), ru)
                                 << (u"Дата обновления: "_s +
                                     ru.toString(today.addDays(3), QLocale::ShortFormat))
                                 << false;
    // Without a usable limit the date is not shown at all, even though the stamp can be read. It
    // takes both texts to get a date line.
    QTest::newRow("no limit") << QString() << age(400) << u"Дата обновления отсутствует"_s << false;
    QTest::newRow("limit, no date") << u"30"_s << QString() << u"Дата обновления отсутствует"_s << false;
    QTest::newRow("date unreadable") << u"30"_s << u"вчера"_s << u"Дата обновления отсутствует"_s << false;
    QTest::newRow("limit unreadable") << u"месяц"_s << age(400) << u"Дата обновления отсутствует"_s << false;
}

void TestOpeningTexts::updateDate()
{
    QFETCH(QString, dbAge);
    QFETCH(QString, dataAge);
    QFETCH(QString, text);
    QFETCH(bool, outdated);
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    const openingtexts::UpdateDate u = openingtexts::updateDate(dbAge, dataAge, QDate(2024, 3, 31), ru);
    QCOMPARE(u.text, text);
    QCOMPARE(u.outdated, outdated);
    // The date text is empty exactly when the "no date" line is shown, so a caller can test either
    // one.
    QCOMPARE(u.dateText.isEmpty(), text == openingtexts::noUpdateDateText());
}

void TestOpeningTexts::decimalSeparatorOfTheLocale()
{
    // "DataAge" is written with the user's decimal separator; a text with the other one is no date.
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    const QDate day(2024, 3, 1);
    const QString stamped = stamps::dataAgeText(day, ru);
    QVERIFY(stamped.contains(u','));
    // The unchanged stamp is accepted first. This shows that the refusal below comes from the
    // separator alone.
    QVERIFY(!openingtexts::updateDate(u"10"_s, stamped, day, ru).dateText.isEmpty());
    QString dotted = stamped;
    dotted.replace(u',', u'.');
    QCOMPARE(openingtexts::updateDate(u"10"_s, dotted, day, ru).text, openingtexts::noUpdateDateText());
}

QTEST_GUILESS_MAIN(TestOpeningTexts)
#include "tst_openingtexts.moc"
