// Every routine of the standard library: each row is an expression and the text WriteLn shows.

#include "scripttest.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;
using namespace vellumix::test;

// Runs snippets of script through the interpreter and compares the text they print with the text
// expected. Routines that return a value go through evalExpr as a bare expression, while those
// that change a variable need statements and go through runProgram. Qt Test calls a slot once for
// each row of the _data slot with the same name, so both must agree on column names and types. A
// script that fails at run time yields its error as text, which a row can expect like any other
// output.
class TestLibrary final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void routines_data();
    void routines();
    void varRoutines_data();
    void varRoutines();
    void numberFormat();
    void version();
};

void TestLibrary::routines_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");
    // Columns must be added before the first row, and values are streamed in column order:
    // expression, then expected.
    auto row = [](const char *name, const QString &e, const QString &x) { QTest::newRow(name) << e << x; };
    row("Ord char", u"Ord('A')"_s, u"65"_s);
    row("Ord boolean", u"Ord(True)"_s, u"1"_s);
    // 1071 is U+042F, so Chr must accept codes beyond one byte.
    row("Chr", u"Chr(65) + Chr(1071)"_s, u"AЯ"_s);
    row("StrGet", u"StrGet('hello', 2)"_s, u"e"_s);
    // Text positions count from 1: 'hello' has positions 1 to 5, so 6 is the first one refused.
    row("StrGet out of range", u"StrGet('hello', 6)"_s,
        u"ERROR: Runtime error (line 1): Index out of bounds"_s);
    row("StrToInt", u"StrToInt('  -42') + 1"_s, u"-41"_s);
    row("StrToInt hex", u"StrToInt('$1F')"_s, u"31"_s);
    row("StrToInt with default", u"StrToInt('x1', 7)"_s, u"7"_s);
    row("StrToInt with default valid", u"StrToInt('12', 7)"_s, u"12"_s);
    // 99999999999 is made of valid digits but does not fit a 32-bit Integer, so the default is
    // returned instead of a cut-off number.
    row("StrToInt with default out of range", u"StrToInt('99999999999', -1)"_s, u"-1"_s);
    row("StrToIntDef", u"StrToIntDef('', 3)"_s, u"3"_s);
    row("IntToStr", u"IntToStr(-123) + IntToStr(0)"_s, u"-1230"_s);
    row("Uppercase", u"Uppercase('abc Жук')"_s, u"ABC ЖУК"_s);
    row("LowerCase", u"LowerCase('ABC Жук')"_s, u"abc жук"_s);
    row("Copy", u"Copy('abcdef', 2, 3)"_s, u"bcd"_s);
    row("Copy past the end", u"'[' + Copy('abcdef', 5, 10) + ']'"_s, u"[ef]"_s);
    // A start of 0 is moved to 1 and the count stays 3. Counting from the position before the text
    // would give only 'ab'.
    row("Copy from before the start", u"Copy('abcdef', 0, 3)"_s, u"abc"_s);
    row("Copy beyond length", u"'[' + Copy('abc', 4, 1) + ']'"_s, u"[]"_s);
    row("Copy negative count", u"'[' + Copy('abc', 1, -1) + ']'"_s, u"[]"_s);
    row("Pos", u"Pos('cd', 'abcdcd')"_s, u"3"_s);
    row("Pos missing", u"Pos('x', 'abc')"_s, u"0"_s);
    row("Pos empty", u"Pos('', 'abc')"_s, u"0"_s);
    row("Length", u"Length('Привет')"_s, u"6"_s);
    row("Length empty", u"Length('')"_s, u"0"_s);
    // #9 is a tab, so Trim strips more than spaces; the inner blank stays. The brackets make
    // leftover blanks visible.
    row("Trim", u"'[' + Trim('  a b ' + #9) + ']'"_s, u"[a b]"_s);
    // Int drops the fraction towards zero: -2.7 gives -2, where rounding down would give -3.
    row("Int", u"FloatToStr(Int(-2.7)) + ' ' + FloatToStr(Int(3.9))"_s, u"-2 3"_s);
    row("FloatToStr fraction", u"FloatToStr(1 / 3)"_s, u"0.333333333333333"_s);
    row("FloatToStr large", u"FloatToStr(1e20)"_s, u"1E20"_s);
    row("FloatToStr 15 digits", u"FloatToStr(123456789012345.0)"_s, u"123456789012345"_s);
    // Up to 15 digits before the point are written out. 1.5e15 needs 16, so the form switches to
    // an exponent.
    row("FloatToStr 16 digits", u"FloatToStr(1.5e15)"_s, u"1.5E15"_s);
    // The lower switch lies between these two values: 0.00001 is still written out, 0.000001 is
    // not.
    row("FloatToStr small", u"FloatToStr(0.00001) + ' ' + FloatToStr(0.000001)"_s, u"0.00001 1E-6"_s);
    row("FloatToStr negative exponent", u"FloatToStr(-2.5e-10)"_s, u"-2.5E-10"_s);
    // The sum as a double is slightly above 0.3; rounding to 15 significant digits hides the
    // difference.
    row("FloatToStr rounding", u"FloatToStr(0.1 + 0.2)"_s, u"0.3"_s);
    row("replicate char", u"replicate('z', 3)"_s, u"zzz"_s);
    row("StringOfChar", u"StringOfChar('-', 4) + '|'"_s, u"----|"_s);
    row("StringOfChar none", u"'[' + StringOfChar('-', -2) + ']'"_s, u"[]"_s);
    row("Left", u"Left('abcdef', 2)"_s, u"ab"_s);
    row("Left beyond", u"Left('ab', 5)"_s, u"ab"_s);
    row("Left negative", u"'[' + Left('ab', -1) + ']'"_s, u"[]"_s);
    row("GetType of typed values",
        u"IntToStr(GetType(1)) + ' ' + IntToStr(GetType('s')) + ' ' + IntToStr(GetType(1.5))"_s,
        u"3 258 5"_s);
    row("sin", u"FloatToStr(sin(0)) + ' ' + FloatToStr(Round(sin(PI / 2) * 1000))"_s, u"0 1000"_s);
    row("cos", u"FloatToStr(cos(0))"_s, u"1"_s);
    row("tan", u"FloatToStr(Round(tan(PI / 4) * 1000))"_s, u"1000"_s);
    // To 15 digits the root is 1.41421356237310, and the trailing zero is dropped, which leaves 14
    // digits.
    row("SQRT", u"FloatToStr(SQRT(2))"_s, u"1.4142135623731"_s);
    row("PI", u"FloatToStr(PI)"_s, u"3.14159265358979"_s);
    // A half goes to the even neighbour: 2.5 to 2, 3.5 to 4, -2.5 to -2 and 0.5 to 0, which joined
    // read 24-20.
    row("Round halves to even",
        u"IntToStr(Round(2.5)) + IntToStr(Round(3.5)) + IntToStr(Round(-2.5)) + IntToStr(Round(0.5))"_s,
        u"24-20"_s);
    row("Round", u"Round(2.6) + Round(-2.6)"_s, u"0"_s);
    row("Trunc", u"IntToStr(Trunc(2.9)) + ' ' + IntToStr(Trunc(-2.9))"_s, u"2 -2"_s);
    row("Abs", u"IntToStr(Abs(-5)) + ' ' + FloatToStr(Abs(-1.5))"_s, u"5 1.5"_s);
    row("Sqr", u"Sqr(7)"_s, u"49"_s);
    // The comma makes two WriteLn arguments, printed with nothing between them.
    row("Odd", u"Odd(3), Odd(4)"_s, u"TRUEFALSE"_s);
    row("Succ Pred", u"Succ(5), Pred('b')"_s, u"6a"_s);
    row("High Low of types", u"High(Byte), ' ', Low(ShortInt), ' ', High(Word), ' ', High(Integer)"_s,
        u"255 -128 65535 2147483647"_s);
    row("ExceptionParam outside handler", u"'[' + ExceptionParam + ']'"_s, u"[]"_s);
    row("StrToFloat", u"FloatToStr(StrToFloat(' 2.5 ') * 2)"_s, u"5"_s);
    row("StrToFloat exponent", u"FloatToStr(StrToFloat('-1.5e3'))"_s, u"-1500"_s);
    row("StrToFloat invalid", u"StrToFloat('1,5')"_s,
        u"ERROR: Runtime error (line 1): '1,5' is not a valid floating point value"_s);
    row("StrToFloat empty", u"StrToFloat('')"_s,
        u"ERROR: Runtime error (line 1): '' is not a valid floating point value"_s);
}

void TestLibrary::routines()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    QCOMPARE(evalExpr(expression), expected);
}

void TestLibrary::varRoutines_data()
{
    QTest::addColumn<QString>("statements");
    QTest::addColumn<QString>("expected");
    QTest::newRow("StrSet") << u"s := 'abc'; StrSet('X', 2, s)"_s << u"aXc"_s;
    QTest::newRow("Delete") << u"s := 'abcdef'; Delete(s, 2, 3)"_s << u"aef"_s;
    QTest::newRow("Delete past end") << u"s := 'abcdef'; Delete(s, 5, 10)"_s << u"abcd"_s;
    // Delete ignores a start of 0 altogether, unlike Copy, which moves it to 1.
    QTest::newRow("Delete at zero does nothing") << u"s := 'abcdef'; Delete(s, 0, 2)"_s << u"abcdef"_s;
    QTest::newRow("Insert") << u"s := 'abc'; Insert('XY', s, 2)"_s << u"aXYbc"_s;
    QTest::newRow("Insert before start") << u"s := 'abc'; Insert('XY', s, 0)"_s << u"XYabc"_s;
    QTest::newRow("Insert after end") << u"s := 'abc'; Insert('XY', s, 10)"_s << u"abcXY"_s;
    QTest::newRow("SetLength of a string") << u"s := 'abcdef'; SetLength(s, 2)"_s << u"ab"_s;
    // a[0] was never assigned and adds empty text, so the parts are '4', 'z', '' and, after the
    // array is emptied, '0'.
    QTest::newRow("SetArrayLength GetArrayLength")
        << u"SetArrayLength(a, 4); a[3] := 'z'; s := IntToStr(GetArrayLength(a)) + a[3] + a[0]; SetArrayLength(a, 0); s := s + IntToStr(GetArrayLength(a))"_s
        << u"4z0"_s;
}

void TestLibrary::varRoutines()
{
    QFETCH(QString, statements);
    QFETCH(QString, expected);
    // The row's statements are placed between begin and the closing WriteLn, so they must leave
    // their result in s and need no final semicolon. Only s and a are declared for them.
    const RunResult r =
        runProgram(u"var s: String; a: array of String; begin "_s + statements + u"; WriteLn(s) end."_s);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.output, expected + u'\n');
}

void TestLibrary::numberFormat()
{
    // FloatToStr, StrToFloat and variant text follow the user's number format.
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    QCOMPARE(evalExpr(u"FloatToStr(2.5)"_s, ru), u"2,5"_s);
    QCOMPARE(evalExpr(u"FloatToStr(StrToFloat('1,25') * 2)"_s, ru), u"2,5"_s);
    // With a decimal comma the point is refused, not accepted as a second separator.
    QVERIFY(evalExpr(u"StrToFloat('1.25')"_s, ru).contains(u"not a valid floating point value"_s));
    QCOMPARE(evalExpr(u"FloatToStr(StrToFloat('1.25') * 2)"_s, QLocale::c()), u"2.5"_s);
}

void TestLibrary::version()
{
    // QStringLiteral needs a literal at compile time, so VELLUMIX_VERSION must expand to a quoted
    // string.
    QCOMPARE(evalExpr(u"Version"_s), QStringLiteral(VELLUMIX_VERSION));
}

// The guiless main sets up a QCoreApplication, so no display is needed. The moc file is included
// below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestLibrary)
#include "tst_library.moc"
