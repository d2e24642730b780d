// Order formulas: templates and expressions over text variables with variant rules.

#include "script/formula.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;

using Pairs = QList<QPair<QString, QString>>;

// Checks evaluateOrderFormula through a table of formulas, name and value pairs, and expected
// texts. Text without a leading "=" is a template whose placeholders are replaced; text with it is
// an expression computed by the script rules. A template leaves what it does not know in place,
// while a failed expression gives an empty string. The last test repeats a few expressions under
// two locales.
class TestFormula final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void formulas_data();
    void formulas();
    void numberFormatOfResult();
};

void TestFormula::formulas_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<Pairs>("values");
    QTest::addColumn<QString>("expected");

    QTest::newRow("template") << u"[Master.tblCurrent3]-[Wizard.wizardFld1]"_s
                              << Pairs{{u"Master.tblCurrent3"_s, u"A12"_s}, {u"Wizard.wizardFld1"_s, u"40"_s}}
                              << u"A12-40"_s;
    QTest::newRow("template unknown placeholder stays")
        << u"[Order.Скидка]"_s << Pairs{{u"Master.tblCurrent3"_s, u"A12"_s}} << u"[Order.Скидка]"_s;
    // Pairs are applied one after another to the whole text: "[a] [a] [b]" becomes "[b] [b] [b]"
    // and then "x x x". With b first the result would be "[b] [b] x".
    QTest::newRow("template repeated and in list order")
        << u"[a] [a] [b]"_s << Pairs{{u"a"_s, u"[b]"_s}, {u"b"_s, u"x"_s}} << u"x x x"_s;
    QTest::newRow("template with text around")
        << u"[Master.tblCurrent5] руб."_s << Pairs{{u"Master.tblCurrent5"_s, u"150"_s}} << u"150 руб."_s;
    // mid(1) drops the "=", so the input is the template "][".
    QTest::newRow("template never fails") << u"=]["_s.mid(1) << Pairs{} << u"]["_s;
    QTest::newRow("product") << u"=Master.tblCurrent5*Wizard.wizardFld2"_s
                             << Pairs{{u"Master.tblCurrent5"_s, u"150"_s}, {u"Wizard.wizardFld2"_s, u"3"_s}}
                             << u"450"_s;
    // The dot of 1.5 is turned into "_" like the others, and 1_5 is not a number.
    QTest::newRow("decimal literal fails")
        << u"=Master.tblCurrent5*1.5"_s << Pairs{{u"Master.tblCurrent5"_s, u"150"_s}} << QString();
    // Without an operator the value is not converted, so its outer spaces survive.
    QTest::newRow("text with spaces unchanged")
        << u"=Master.tblCurrent2"_s << Pairs{{u"Master.tblCurrent2"_s, u"  two words  "_s}}
        << u"  two words  "_s;
    // Values are texts, and plus between two texts joins them: "2" and "3" give "23". The next row
    // has a number on one side, so 2 + 1 is added.
    QTest::newRow("plus joins texts")
        << u"=Master.tblCurrent1+Master.tblCurrent2"_s
        << Pairs{{u"Master.tblCurrent1"_s, u"2"_s}, {u"Master.tblCurrent2"_s, u"3"_s}} << u"23"_s;
    QTest::newRow("number literal makes plus an addition")
        << u"=Master.tblCurrent1+1"_s << Pairs{{u"Master.tblCurrent1"_s, u"2"_s}} << u"3"_s;
    QTest::newRow("literal first") << u"=10+Master.a"_s << Pairs{{u"Master.a"_s, u"5"_s}} << u"15"_s;
    QTest::newRow("minus converts") << u"=Master.a-Master.b"_s
                                    << Pairs{{u"Master.a"_s, u"10"_s}, {u"Master.b"_s, u"4"_s}} << u"6"_s;
    QTest::newRow("division gives a fraction")
        << u"=Master.a/Master.b"_s << Pairs{{u"Master.a"_s, u"1"_s}, {u"Master.b"_s, u"4"_s}} << u"0.25"_s;
    QTest::newRow("parentheses and text literal")
        << u"=(Master.a*2)+' шт.'"_s << Pairs{{u"Master.a"_s, u"3"_s}}
        << QString(); // number + non-numeric text fails
    // Every "." of the formula turns into "_", inside text literals too.
    QTest::newRow("text literal joined")
        << u"=Master.a+' шт.'"_s << Pairs{{u"Master.a"_s, u"3"_s}} << u"3 шт_"_s;
    QTest::newRow("undeclared name") << u"=Master.zzz*2"_s << Pairs{{u"Master.a"_s, u"3"_s}} << QString();
    QTest::newRow("syntax error") << u"=Master.a*"_s << Pairs{{u"Master.a"_s, u"3"_s}} << QString();
    QTest::newRow("failed conversion") << u"=Master.a*2"_s << Pairs{{u"Master.a"_s, u"abc"_s}} << QString();
    // Empty text does not count as zero; the conversion fails.
    QTest::newRow("empty value in product") << u"=Master.a*2"_s << Pairs{{u"Master.a"_s, u""_s}} << QString();
    QTest::newRow("division by zero")
        << u"=Master.a/Master.b"_s << Pairs{{u"Master.a"_s, u"1"_s}, {u"Master.b"_s, u"0"_s}} << QString();
    QTest::newRow("just equals") << u"="_s << Pairs{} << QString();
    // The expression "1" is valid alone, but anything after it makes the whole formula fail
    // instead of being run or ignored.
    QTest::newRow("no statements after the expression") << u"=1; while True do"_s << Pairs{} << QString();
    QTest::newRow("no statement smuggled in")
        << u"=Master.a; Master_a := 'x'"_s << Pairs{{u"Master.a"_s, u"3"_s}} << QString();
    // Length gives the number 4, so plus adds the text "1" as a number and the result is 5.
    QTest::newRow("function of the library")
        << u"=Length(Master.a)+Master.b"_s << Pairs{{u"Master.a"_s, u"abcd"_s}, {u"Master.b"_s, u"1"_s}}
        << u"5"_s;
    // Names match without regard to case: master.A finds Master.a, and 4 * 2 is 8.
    QTest::newRow("name case") << u"=master.A*2"_s << Pairs{{u"Master.a"_s, u"4"_s}} << u"8"_s;
}

void TestFormula::formulas()
{
    QFETCH(QString, formula);
    QFETCH(Pairs, values);
    QFETCH(QString, expected);
    // A null and an empty QString compare equal, so QString() in the table matches either form of
    // failure.
    QCOMPARE(evaluateOrderFormula(formula, values, QLocale::c()), expected);
}

void TestFormula::numberFormatOfResult()
{
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    const Pairs v{{u"Master.a"_s, u"5"_s}, {u"Master.b"_s, u"2"_s}};
    // The locale decides how the result is written: 5 / 2 is "2,5" in Russian and "2.5" in the C
    // locale.
    QCOMPARE(evaluateOrderFormula(u"=Master.a/Master.b"_s, v, ru), u"2,5"_s);
    QCOMPARE(evaluateOrderFormula(u"=Master.a/Master.b"_s, v, QLocale::c()), u"2.5"_s);
    // Values written with the user's decimal separator are numbers.
    QCOMPARE(evaluateOrderFormula(u"=Master.a*2"_s, {{u"Master.a"_s, u"1,25"_s}}, ru), u"2,5"_s);
    // In the C locale the comma is no decimal separator, so "1,25" cannot be converted.
    QCOMPARE(evaluateOrderFormula(u"=Master.a*2"_s, {{u"Master.a"_s, u"1,25"_s}}, QLocale::c()), QString());
}

QTEST_GUILESS_MAIN(TestFormula)
#include "tst_formula.moc"
