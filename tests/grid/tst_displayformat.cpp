// Delphi-style number display formats rendered in fixed locales.
#include "grid/displayformat.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;

// Qt Test runs each test slot once per row that its _data slot adds, so a new case needs only a
// new row. The QFETCH types must match the addColumn types.
class TestDisplayFormat : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void format_data();
    void format();
    void parse_data();
    void parse();
};

void TestDisplayFormat::format_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    // Russian output groups thousands with a no-break space, which looks like a plain space in
    // source, so it is built from its code point.
    const QString nb = QString(QChar(0x00A0));
    QTest::newRow("money en") << u",0.00;-,0.00"_s << 1234567.891 << u"en_US"_s << u"1,234,567.89"_s;
    QTest::newRow("money ru") << u",0.00;-,0.00"_s << 1234.5 << u"ru_RU"_s << (u"1"_s + nb + u"234,50"_s);
    QTest::newRow("money negative") << u",0.00;-,0.00"_s << -1234.5 << u"en_US"_s << u"-1,234.50"_s;
    QTest::newRow("money small") << u",0.00;-,0.00"_s << 7.0 << u"en_US"_s << u"7.00"_s;
    QTest::newRow("money zero") << u",0.00;-,0.00"_s << 0.0 << u"en_US"_s << u"0.00"_s;
    // The section has to be chosen after rounding: -0.001 becomes 0.00 at two decimals, and
    // choosing by the raw sign would print "(0.00)".
    QTest::newRow("negative rounds to zero") << u"0.00;(0.00)"_s << -0.001 << u"en_US"_s << u"0.00"_s;
    QTest::newRow("bracketed negative") << u"0.00;(0.00)"_s << -3.456 << u"en_US"_s << u"(3.46)"_s;
    QTest::newRow("zero section") << u"0.0;-0.0;'нет'"_s << 0.0 << u"en_US"_s << u"нет"_s;
    QTest::newRow("count summary") << u"Всего 0"_s << 12.0 << u"ru_RU"_s << u"Всего 12"_s;
    QTest::newRow("optional decimals") << u"0.##"_s << 2.5 << u"en_US"_s << u"2.5"_s;
    QTest::newRow("optional decimals whole") << u"0.##"_s << 2.0 << u"en_US"_s << u"2"_s;
    QTest::newRow("no integer digit") << u"#.00"_s << 0.5 << u"en_US"_s << u".50"_s;
    QTest::newRow("padded") << u"000"_s << 7.0 << u"en_US"_s << u"007"_s;
    // As a double, 0.995 lies slightly below the decimal value, so rounding the binary number
    // would give 0.99. The expected 1.00 requires rounding by the decimal digits.
    QTest::newRow("rounding up") << u"0.00"_s << 0.995 << u"en_US"_s << u"1.00"_s;
    QTest::newRow("suffix literal") << u"0.00 'руб.'"_s << 5.0 << u"ru_RU"_s << u"5,00 руб."_s;
    // With a single section the minus sign is added automatically. 1500.25 is an exact tie at one
    // decimal and goes away from zero, to 1,500.3.
    QTest::newRow("no negative section") << u"#,##0.0"_s << -1500.25 << u"en_US"_s << u"-1,500.3"_s;
    QTest::newRow("scientific") << u"0.00E+00"_s << 12345.0 << u"en_US"_s << u"1.23E+04"_s;
    QTest::newRow("empty pattern") << QString() << 1.5 << u"en_US"_s << u"1.5"_s;
}

void TestDisplayFormat::format()
{
    QFETCH(QString, pattern);
    QFETCH(double, value);
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    QCOMPARE(DisplayFormat(pattern).format(value, QLocale(locale)), expected);
}

void TestDisplayFormat::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("ru comma") << u"12,5"_s << u"ru_RU"_s << true << 12.5;
    QTest::newRow("ru grouped nbsp") << (u"1"_s + QChar(0x00A0) + u"234,5"_s) << u"ru_RU"_s << true << 1234.5;
    // A typed plain space must work as a group separator too, although the locale itself writes a
    // no-break space.
    QTest::newRow("ru plain space") << u"1 234,5"_s << u"ru_RU"_s << true << 1234.5;
    QTest::newRow("en grouped") << u"1,234.5"_s << u"en_US"_s << true << 1234.5;
    // The comma is followed by one digit, so it cannot be a thousands separator. Dropping it would
    // silently turn the input into 14905.
    QTest::newRow("en misplaced comma refused") << u"1490,5"_s << u"en_US"_s << false << 0.0;
    QTest::newRow("c misplaced comma refused") << u"1490,5"_s << u"C"_s << false << 0.0;
    // The Russian decimal separator is a comma, so this text is readable only by falling back to C
    // locale rules.
    QTest::newRow("c fallback") << u"7.25"_s << u"ru_RU"_s << true << 7.25;
    QTest::newRow("garbage") << u"abc"_s << u"en_US"_s << false << 0.0;
    QTest::newRow("empty") << QString() << u"en_US"_s << false << 0.0;
}

void TestDisplayFormat::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, locale);
    QFETCH(bool, ok);
    QFETCH(double, value);
    double v = 0;
    QCOMPARE(DisplayFormat::parse(text, QLocale(locale), &v), ok);
    // The number is compared only after a successful parse; the test makes no demand on the output
    // value when parsing is refused.
    if (ok)
        QCOMPARE(v, value);
}

QTEST_GUILESS_MAIN(TestDisplayFormat)
#include "tst_displayformat.moc"
