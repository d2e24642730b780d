// Numbers as text: FloatToStr's general form and the StrToFloat/StrToInt rules.

#include "script/numbertext.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using namespace vellumix::script;

// Checks the conversion between numbers and text directly, without running a script. Formatting is
// tried with both a point and a comma from one table, while the parsing tables also list the texts
// that must be refused. The parsers return whether the text was valid and hand the number back
// through a pointer, so the tests look at the number only after a success.
class TestNumberText final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void format_data();
    void format();
    void parseFloat_data();
    void parseFloat();
    void parseInt_data();
    void parseInt();
};

void TestNumberText::format_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << u"0"_s;
    QTest::newRow("integer") << 100.0 << u"100"_s;
    QTest::newRow("negative fraction") << -0.5 << u"-0.5"_s;
    QTest::newRow("15 digits fixed") << 999999999999999.0 << u"999999999999999"_s;
    // The literal has 16 digits; rounding to 15 carries through all the nines up to 1E16, so the
    // form must be chosen after rounding.
    QTest::newRow("rounds up into exponent") << 9999999999999999.0 << u"1E16"_s;
    QTest::newRow("1e15") << 1e15 << u"1E15"_s;
    QTest::newRow("small fixed") << 0.0001234 << u"0.0001234"_s;
    QTest::newRow("small scientific") << 0.00000123 << u"1.23E-6"_s;
    QTest::newRow("15 significant") << 2.0 / 3.0 << u"0.666666666666667"_s;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << u"INF"_s;
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << u"-INF"_s;
    QTest::newRow("nan") << std::nan("") << u"NAN"_s;
}

void TestNumberText::format()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(formatFloat(value, u'.'), text);
    // The comma form differs only in the separator. Rows without a point, such as 1E16, INF and
    // NAN, must come out the same both times.
    QString comma = text;
    comma.replace(u'.', u',');
    QCOMPARE(formatFloat(value, u','), comma);
}

void TestNumberText::parseFloat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("point");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << u"12"_s << QChar(u'.') << true << 12.0;
    QTest::newRow("blanks") << u"  -1.5 "_s << QChar(u'.') << true << -1.5;
    QTest::newRow("comma locale") << u"1,5"_s << QChar(u',') << true << 1.5;
    // Only the given separator counts: a point is an error when the comma is expected, so 1.5 is
    // never read as 15.
    QTest::newRow("point in comma locale") << u"1.5"_s << QChar(u',') << false << 0.0;
    QTest::newRow("exponent") << u"2E3"_s << QChar(u'.') << true << 2000.0;
    QTest::newRow("negative exponent") << u"25e-1"_s << QChar(u'.') << true << 2.5;
    QTest::newRow("leading point") << u".5"_s << QChar(u'.') << true << 0.5;
    QTest::newRow("trailing point") << u"5."_s << QChar(u'.') << true << 5.0;
    QTest::newRow("empty") << u""_s << QChar(u'.') << false << 0.0;
    QTest::newRow("blank") << u"   "_s << QChar(u'.') << false << 0.0;
    QTest::newRow("sign only") << u"-"_s << QChar(u'.') << false << 0.0;
    // Blanks are accepted around a number but not inside it, so grouped thousands do not parse.
    QTest::newRow("group separator") << u"1 000"_s << QChar(u',') << false << 0.0;
    QTest::newRow("text after") << u"12abc"_s << QChar(u'.') << false << 0.0;
    QTest::newRow("exponent without digits") << u"1e"_s << QChar(u'.') << false << 0.0;
    QTest::newRow("two points") << u"1.2.3"_s << QChar(u'.') << false << 0.0;
}

void TestNumberText::parseFloat()
{
    QFETCH(QString, text);
    QFETCH(QChar, point);
    QFETCH(bool, ok);
    QFETCH(double, value);
    double d = -99;
    // The qualified name is required: inside the class, plain parseFloat would find the test slot.
    // For refused texts the value column is only a filler.
    QCOMPARE(vellumix::script::parseFloat(text, point, &d), ok);
    if (ok)
        QCOMPARE(d, value);
}

void TestNumberText::parseInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("value");
    QTest::newRow("plain") << u"42"_s << true << qint64(42);
    QTest::newRow("leading blanks and sign") << u"  -7"_s << true << qint64(-7);
    // Integers are stricter than floats here: leading blanks pass, a trailing one does not.
    QTest::newRow("trailing blank") << u"7 "_s << false << qint64(0);
    QTest::newRow("dollar hex") << u"$ff"_s << true << qint64(255);
    QTest::newRow("0x hex") << u"0x10"_s << true << qint64(16);
    QTest::newRow("empty") << u""_s << false << qint64(0);
    QTest::newRow("fraction") << u"1.5"_s << false << qint64(0);
    QTest::newRow("int64 max") << u"9223372036854775807"_s << true << std::numeric_limits<qint64>::max();
    // The lowest value has no positive counterpart in 64 bits, so parsing the digits first and
    // negating afterwards would overflow.
    QTest::newRow("int64 min") << u"-9223372036854775808"_s << true << std::numeric_limits<qint64>::min();
    // One more than the largest qint64 must be refused, not wrapped to a negative number.
    QTest::newRow("overflow") << u"9223372036854775808"_s << false << qint64(0);
}

void TestNumberText::parseInt()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, value);
    qint64 v = -99;
    QCOMPARE(vellumix::script::parseInt(text, &v), ok);
    if (ok)
        QCOMPARE(v, value);
}

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
