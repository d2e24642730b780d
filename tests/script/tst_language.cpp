// The language of the script engine: each row is a program and the text it must write.

#include "scripttest.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;
using namespace vellumix::test;

// Tests the script language from the outside, by running whole programs through runProgram and
// comparing what they write or how they fail. There are three tables: programs that give an
// expected output, sources the compiler must refuse, and programs that compile but stop while
// running. The prefix of the error text tells the last two apart. Each row gets a fresh engine, so
// rows can be added or reordered freely. Expected numbers are written in the C format, the default
// of runProgram.
class TestLanguage final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void programs_data();
    void programs();
    void compileErrors_data();
    void compileErrors();
    void runtimeErrors_data();
    void runtimeErrors();
};

void TestLanguage::programs_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");

    QTest::newRow("header optional, case-insensitive keywords")
        << u"BEGIN writeln('a'); WriteLn('b') END."_s << u"a\nb\n"_s;
    QTest::newRow("program header and uses System")
        << u"program P; uses System; begin WriteLn(1) end."_s << u"1\n"_s;
    QTest::newRow("bare statement list") << u"WriteLn(2); WriteLn(3);"_s << u"2\n3\n"_s;
    // The line break in the source matters: it ends the "//" comment, which would otherwise
    // swallow the WriteLn.
    QTest::newRow("comments of three forms")
        << u"begin { a } (* b *) // c\n WriteLn('x' { inside } ) end."_s << u"x\n"_s;
    QTest::newRow("identifiers without case")
        << u"var Count: Integer; begin count := 4; COUNT := Count + 1; WriteLn(cOuNt) end."_s << u"5\n"_s;
    // Multiplication binds tighter, 2 + 12 = 14, and equal operators group from the left: 10 - 4 -
    // 3 is 3, not 9.
    QTest::newRow("precedence")
        << u"begin WriteLn(2 + 3 * 4, ' ', (2 + 3) * 4, ' ', -2 * 3, ' ', 10 - 4 - 3) end."_s
        << u"14 20 -6 3\n"_s;
    // The quotient drops its fraction, so -7 div 2 is -3 and not -4. The remainder takes the sign
    // of the left operand: -7 - (-3 * 2) = -1, and 7 - (-3 * -2) = 1.
    QTest::newRow("div and mod truncate toward zero")
        << u"begin WriteLn(-7 div 2, ' ', -7 mod 2, ' ', 7 div -2, ' ', 7 mod -2) end."_s
        << u"-3 -1 -3 1\n"_s;
    // The result of "/" is real even for 4 / 2, which is why it goes through FloatToStr; a whole
    // value is written without a fraction.
    QTest::newRow("slash gives a real")
        << u"var x: Real; begin x := 7 / 2; WriteLn(FloatToStr(x), ' ', FloatToStr(4 / 2)) end."_s
        << u"3.5 2\n"_s;
    // On integers these words work bit by bit: 1100 and 1010 is 1000, that is 8, and not 0 is -1.
    QTest::newRow("shl shr and or xor on integers")
        << u"begin WriteLn(1 shl 4, ' ', 256 shr 2, ' ', 12 and 10, ' ', 12 or 3, ' ', 5 xor 1, ' ', not 0) end."_s
        << u"16 64 8 15 4 -1\n"_s;
    QTest::newRow("boolean operators")
        << u"begin WriteLn(True and False, ' ', True or False, ' ', True xor True, ' ', not False) end."_s
        << u"FALSE TRUE FALSE TRUE\n"_s;
    // F raises i when called, so the 0 written at the end proves that neither condition evaluated
    // its right side.
    QTest::newRow("and short-circuits")
        << u"var i: Integer; function F: Boolean; begin i := i + 1; Result := True; end;\n"
           u"begin i := 0; if False and F then; if True or F then; WriteLn(i) end."_s
        << u"0\n"_s;
    QTest::newRow("comparisons")
        << u"begin WriteLn(1 < 2, 2 <= 2, 3 > 4, 'a' < 'b', 'abc' = 'abc', 'ab' <> 'ab', 1.5 >= 1) end."_s
        << u"TRUETRUEFALSETRUETRUEFALSETRUE\n"_s;
    // 250 + 10 is 260, and storing it in a Byte keeps 260 - 256 = 4.
    QTest::newRow("byte wraps") << u"var b: Byte; begin b := 250; b := b + 10; WriteLn(b) end."_s << u"4\n"_s;
    QTest::newRow("shortint wraps") << u"var b: ShortInt; begin b := 127; b := b + 1; WriteLn(b) end."_s
                                    << u"-128\n"_s;
    // -1 becomes 65535 in a Word; 32769 becomes 32769 - 65536 = -32767 in a SmallInt.
    QTest::newRow("word and smallint")
        << u"var w: Word; s: SmallInt; begin w := 0; w := w - 1; s := 32767; s := s + 2; WriteLn(w, ' ', s) end."_s
        << u"65535 -32767\n"_s;
    QTest::newRow("cardinal wraps") << u"var c: Cardinal; begin c := 0; c := c - 1; WriteLn(c) end."_s
                                    << u"4294967295\n"_s;
    QTest::newRow("integer wraps at 32 bits")
        << u"var i: Integer; begin i := 2147483647; i := i + 1; WriteLn(i) end."_s << u"-2147483648\n"_s;
    // 100000 * 100000 does not fit in 32 bits. The product must not be cut to Integer before it
    // reaches the Int64 variable.
    QTest::newRow("integer products computed wide")
        << u"var i: Integer; n: Int64; begin i := 100000; n := i * i; WriteLn(n) end."_s
        << u"10000000000\n"_s;
    // 0.1 is rounded to single precision when stored in s, and widening it to Double does not
    // bring back the lost digits.
    QTest::newRow("single keeps single precision")
        << u"var s: Single; d: Double; begin s := 0.1; d := s; WriteLn(d = 0.1) end."_s << u"FALSE\n"_s;
    // The fraction goes on assignment: 2.5 is stored as 2, not 3.
    QTest::newRow("comp holds whole numbers")
        << u"var c: Comp; begin c := 2.5; WriteLn(FloatToStr(c)) end."_s << u"2\n"_s;
    // Ord('A') is 65, and 65 + 2 is the code of 'C'. Ord gives a number, so 97 is written and not
    // a letter.
    QTest::newRow("char and ord and chr")
        << u"var c: Char; begin c := 'A'; c := Chr(Ord(c) + 2); WriteLn(c, Ord('a'), ' ', Chr(66)) end."_s
        << u"C97 B\n"_s;
    // A doubled quote stands for one quote, and codes such as #33 join the neighbouring literal
    // without a plus.
    QTest::newRow("string literals with quotes and codes")
        << u"begin WriteLn('it''s', #65#66, 'x'#33) end."_s << u"it'sABx!\n"_s;
    QTest::newRow("string indexing from 1")
        << u"var s: String; begin s := 'hello'; s[1] := 'J'; WriteLn(s, ' ', s[5], ' ', Length(s)) end."_s
        << u"Jello o 5\n"_s;
    QTest::newRow("concatenation with chars")
        << u"var s: String; c: Char; begin c := '-'; s := 'a' + c + 'b'; s := s + c; WriteLn(s) end."_s
        << u"a-b-\n"_s;
    QTest::newRow("if else chain")
        << u"var i: Integer; begin for i := 1 to 3 do if i = 1 then Write('one ') else if i = 2 then Write('two ') else WriteLn('three') end."_s
        << u"one two three\n"_s;
    // The third loop starts above its limit, so its body never runs and no x is written.
    QTest::newRow("for to and downto")
        << u"var i: Integer; begin for i := 1 to 3 do Write(i); for i := 3 downto 1 do Write(i); for i := 2 to 1 do Write('x'); WriteLn end."_s
        << u"123321\n"_s;
    // The while loop stops at 3. The repeat body runs before its test, giving 6, 12 and 24, the
    // first value above 20.
    QTest::newRow("while and repeat")
        << u"var i: Integer; begin i := 0; while i < 3 do i := i + 1; repeat i := i * 2 until i > 20; WriteLn(i) end."_s
        << u"24\n"_s;
    // Even numbers leave by Continue before the second test, so 8 does not stop the loop; 9 does,
    // after 1, 3, 5 and 7 are written.
    QTest::newRow("break and continue")
        << u"var i: Integer; begin for i := 1 to 10 do begin if i mod 2 = 0 then Continue; if i > 7 then Break; Write(i) end; WriteLn end."_s
        << u"1357\n"_s;
    QTest::newRow("case with ranges lists and else")
        << u"var i: Integer; begin for i := 0 to 6 do case i of 0: Write('z'); 1, 2: Write('s'); 3..5: Write('m') else Write('e') end; WriteLn end."_s
        << u"zssmmme\n"_s;
    QTest::newRow("case on char")
        << u"var c: Char; begin c := 'q'; case c of 'a'..'m': WriteLn('first'); 'n'..'z': WriteLn('second'); end end."_s
        << u"second\n"_s;
    QTest::newRow("case on string")
        << u"var s: String; begin s := 'beta'; case s of 'alpha': WriteLn(1); 'beta', 'gamma': WriteLn(2); else WriteLn(3) end end."_s
        << u"2\n"_s;
    // a is a copy, so x stays 1 while the routine writes 2. b refers to y, which becomes 10 + 2 =
    // 12.
    QTest::newRow("procedures with value var and const params")
        << u"procedure P(a: Integer; var b: Integer; const c: String); begin a := a + 1; b := b + a; "
           u"WriteLn(c, a) end;\n"
           u"var x, y: Integer; begin x := 1; y := 10; P(x, y, 'c='); WriteLn(x, ' ', y) end."_s
        << u"c=2\n1 12\n"_s;
    QTest::newRow("function result by name and by Result")
        << u"function A: Integer; begin A := 5; end; function B(n: Integer): String; begin Result := 'n' + "
           u"IntToStr(n); end;\n"
           u"begin WriteLn(A, B(3)) end."_s
        << u"5n3\n"_s;
    // A plain Exit keeps the Result set so far, so F(1) is 1 and F(0) is 2. Exit(7) sets the
    // result as it leaves. The output is three numbers written without spaces.
    QTest::newRow("exit leaves a routine")
        << u"function F(n: Integer): Integer; begin Result := 1; if n > 0 then Exit; Result := 2; end;\n"
           u"function G: Integer; begin Exit(7); end; begin WriteLn(F(1), F(0), G) end."_s
        << u"127\n"_s;
    // 20! is the largest factorial that fits in Int64, so the products must not be cut to 32 bits
    // on the way.
    QTest::newRow("recursion") << u"function Fact(n: Integer): Int64; begin if n <= 1 then Result := 1 else "
                                  u"Result := n * Fact(n - 1) end;\n"
                                  u"begin WriteLn(Fact(20)) end."_s
                               << u"2432902008176640000\n"_s;
    QTest::newRow("nested routines see outer locals")
        << u"procedure Outer; var k: Integer; procedure Inner; begin k := k * 10; end; begin k := 4; Inner; "
           u"Inner; WriteLn(k) end;\n"
           u"begin Outer end."_s
        << u"400\n"_s;
    // Every depth of Add must reach the acc of the Sum call that started it. 10 + 9 + ... + 1 is
    // 55, and the second call starts again from 0 and gives 10.
    QTest::newRow("nested recursion keeps its own frames")
        << u"function Sum(n: Integer): Integer; var acc: Integer; procedure Add(k: Integer); begin acc := "
           u"acc + k; if k > 1 then Add(k - 1) end;\n"
           u"begin acc := 0; Add(n); Result := acc end; begin WriteLn(Sum(10), ' ', Sum(4)) end."_s
        << u"55 10\n"_s;
    QTest::newRow("forward declarations") << u"function IsOdd(n: Integer): Boolean; forward;\n"
                                             u"function IsEven(n: Integer): Boolean; begin if n = 0 then "
                                             u"Result := True else Result := IsOdd(n - 1) end;\n"
                                             u"function IsOdd(n: Integer): Boolean; begin if n = 0 then "
                                             u"Result := False else Result := IsEven(n - 1) end;\n"
                                             u"begin WriteLn(IsEven(10), IsOdd(7)) end."_s
                                          << u"TRUETRUE\n"_s;
    // Low and High give the declared bounds 2 and 5, not 0 and 3; the length is 5 - 2 + 1 = 4.
    QTest::newRow("static arrays and bounds")
        << u"var a: array[2..5] of Integer; i: Integer; begin for i := Low(a) to High(a) do a[i] := i * i; WriteLn(a[2], ' ', a[5], ' ', Length(a)) end."_s
        << u"4 25 4\n"_s;
    // m[3][2] and m[3, 2] name the same element, here 3 * 10 + 2 = 32.
    QTest::newRow("two-dimensional arrays")
        << u"var m: array[1..3, 1..2] of Integer; i, j: Integer; begin for i := 1 to 3 do for j := 1 to 2 do m[i, j] := i * 10 + j; WriteLn(m[3][2], ' ', m[1, 1]) end."_s
        << u"32 11\n"_s;
    // Growing from 2 to 3 keeps the first elements, and shrinking to 1 keeps d[0]. Dynamic arrays
    // count from 0, so High is 2 for length 3.
    QTest::newRow("dynamic arrays")
        << u"var d: array of String; begin SetArrayLength(d, 2); d[0] := 'a'; d[1] := 'b'; SetArrayLength(d, "
           u"3); d[2] := 'c';\n"
           u"WriteLn(GetArrayLength(d), d[0], d[1], d[2], High(d)); SetArrayLength(d, 1); WriteLn(Length(d), d[0]) end."_s
        << u"3abc2\n1a\n"_s;
    // b is a separate copy, so changing b[1] leaves a[1] at 1.
    QTest::newRow("arrays copy on assignment")
        << u"type T = array[1..2] of Integer; var a, b: T; begin a[1] := 1; b := a; b[1] := 9; WriteLn(a[1], b[1]) end."_s
        << u"19\n"_s;
    // Fill writes through the reference, while Show changes only its copy. The sum is 1 + 2 + 3 =
    // 6; had Show reached a, it would be 105.
    QTest::newRow("array as var parameter")
        << u"type T = array[1..3] of Integer; procedure Fill(var x: T); var i: Integer; begin for i := 1 to "
           u"3 do x[i] := i end;\n"
           u"procedure Show(x: T); begin x[1] := 100; end;\n"
           u"var a: T; begin Fill(a); Show(a); WriteLn(a[1] + a[2] + a[3]) end."_s
        << u"6\n"_s;
    QTest::newRow("element as var parameter")
        << u"procedure Twice(var n: Integer); begin n := n * 2 end; var a: array[0..1] of Integer; begin a[1] := 21; Twice(a[1]); WriteLn(a[1]) end."_s
        << u"42\n"_s;
    // Assigning a record copies its fields: p.x is still 1 after q.x is set to 5. Inside with, y
    // and name mean the fields of p.
    QTest::newRow("records and with")
        << u"type TP = record x, y: Integer; name: String; end; var p, q: TP;\n"
           u"begin p.x := 1; with p do begin y := 2; name := 'pt'; end; q := p; q.x := 5; WriteLn(p.name, p.x, p.y, q.x) end."_s
        << u"pt125\n"_s;
    QTest::newRow("record arrays")
        << u"type TI = record n: Integer; end; var a: array[1..2] of TI; begin a[1].n := 3; a[2] := a[1]; a[2].n := a[2].n + 1; WriteLn(a[1].n, a[2].n) end."_s
        << u"34\n"_s;
    QTest::newRow("enumerations and ord")
        << u"type TColor = (Red, Green, Blue); var c: TColor; begin c := Green; WriteLn(Ord(c), ' ', Ord(High(TColor)), ' ', c = Green, ' ', Ord(Succ(c))) end."_s
        << u"1 2 TRUE 2\n"_s;
    QTest::newRow("enumeration for loop and array index")
        << u"type TC = (A, B, C); var k: TC; n: array[TC] of Integer; begin for k := A to C do n[k] := Ord(k) * 5; WriteLn(n[C]) end."_s
        << u"10\n"_s;
    QTest::newRow("subranges")
        << u"type TD = 1..31; var d: TD; begin d := 30; d := d + 1; WriteLn(d, ' ', Low(TD), ' ', High(TD)) end."_s
        << u"31 1 31\n"_s;
    // 7 lies outside 5..6, so the second test is False. 300 is above the range of a Byte and must
    // give False, not an error.
    QTest::newRow("sets in")
        << u"var c: Char; n: Integer; begin c := 'e'; n := 7;\n"
           u"WriteLn(c in ['a'..'f'], ' ', n in [1, 3, 5..6], ' ', n in [7], ' ', 300 in [1, 2]) end."_s
        << u"TRUE FALSE TRUE FALSE\n"_s;
    // [1, 2] + [5] - [1] leaves [2, 5]; the order in which elements were added plays no part in
    // the comparison.
    QTest::newRow("set variables")
        << u"type TS = set of Byte; var s: TS; begin s := [1, 2]; s := s + [5]; s := s - [1]; WriteLn(2 in s, 1 in s, 5 in s, s = [2, 5]) end."_s
        << u"TRUEFALSETRUETRUE\n"_s;
    QTest::newRow("constants")
        << u"const N = 10; S = 'ab' + 'c'; H = N * 2 + 1; var i: Integer; begin i := H; WriteLn(N, S, i) end."_s
        << u"10abc21\n"_s;
    QTest::newRow("typed constants and initialised variables")
        << u"const K: Integer = 5; Days: array[1..3] of String = ('Mo', 'Tu', 'We'); var v: Integer = 3; begin WriteLn(K + v, Days[2]) end."_s
        << u"8Tu\n"_s;
    // A cast to Byte keeps the low eight bits: 300 - 256 = 44.
    QTest::newRow("typecasts") << u"begin WriteLn(Integer('A'), Char(97), Boolean(1), Byte(300)) end."_s
                               << u"65aTRUE44\n"_s;
    // 5 + 1 + 10 - 2 = 14. Inc on a Char moves to the next character.
    QTest::newRow("inc and dec")
        << u"var i: Integer; c: Char; begin i := 5; Inc(i); Inc(i, 10); Dec(i, 2); c := 'a'; Inc(c); WriteLn(i, c) end."_s
        << u"14b\n"_s;
    QTest::newRow("try except catches and continues")
        << u"var i: Integer; begin i := 0; try i := 10 div i; WriteLn('not here') except WriteLn('caught') end; WriteLn('after') end."_s
        << u"caught\nafter\n"_s;
    // The finally part runs while the exception is still on its way, so "cleanup" comes before
    // "handled".
    QTest::newRow("try finally runs on success and failure")
        << u"begin try try WriteLn('body'); RaiseException(erCustomError, 'oops') finally WriteLn('cleanup') end except WriteLn('handled ', ExceptionParam) end end."_s
        << u"body\ncleanup\nhandled oops\n"_s;
    // A bare raise inside a handler passes on the exception being handled, and the outer handler
    // still sees its message.
    QTest::newRow("raise with Delphi habits")
        << u"begin try raise Exception.Create('bad ' + 'thing') except on E: Exception do WriteLn(E.Message) "
           u"end;\n"
           u"try try raise Exception.Create('inner') except WriteLn('once'); raise end except WriteLn('again ', ExceptionParam) end end."_s
        << u"bad thing\nonce\nagain inner\n"_s;
    // Deep(5) raises six calls down and is caught once. Deep(0) raises outside any try, so this
    // run ends in failure and writes nothing more.
    QTest::newRow("exception in called routine unwinds")
        << u"procedure Deep(n: Integer); begin if n = 0 then RaiseException(erCustomError, 'bottom'); Deep(n "
           u"- 1) end;\n"
           u"begin try Deep(5) except WriteLn(ExceptionParam) end; Deep(0) end."_s
        << u"bottom\n"_s; // the second call fails the run; see runtimeErrors
    // Exit must pass through the finally part on its way out, but it skips the statements after
    // the try.
    QTest::newRow("exit inside finally block runs finally")
        << u"procedure P; begin try Exit; finally WriteLn('fin') end; WriteLn('no') end; begin P end."_s
        << u"fin\n"_s;
    // Plus adds as soon as one side holds a number: 5 + '6' is 11. Two texts are joined, '6' + '6'
    // giving 66, while "*" converts both sides.
    QTest::newRow("variants")
        << u"var v, w: Variant; begin v := 5; w := '6'; WriteLn(v + w, ' ', v * w, ' ', w + w, ' ', v + 1) end."_s
        << u"11 30 66 6\n"_s;
    QTest::newRow("variant to typed")
        << u"var v: Variant; i: Integer; s: String; begin v := '42'; i := v; v := 3.5; s := v; WriteLn(i + 1, ' ', s) end."_s
        << u"43 3.5\n"_s;
    QTest::newRow("variant unassigned and gettype")
        << u"var v: Variant; begin WriteLn(VarIsEmpty(v), GetType(v)); v := 1; WriteLn(GetType(v)); v := 'a'; WriteLn(GetType(v)) end."_s
        << u"TRUE0\n3\n258\n"_s;
    // The first number is the least width, filled with spaces on the left, and the second is the
    // count of decimals. Width 0 adds no spaces.
    QTest::newRow("write formats")
        << u"begin WriteLn(3.14159:0:2, '|', 7:4, '|', 'ab':3, '|', 2.5:6:1) end."_s
        << u"3.14|   7| ab|   2.5\n"_s;
    // P(Out) passes a variable named like a parameter keyword; it receives 3, and 1 + 3 is 4.
    QTest::newRow("directives are not reserved words")
        << u"var On, Out, Forward: Integer; procedure P(out r: Integer); begin r := 3 end;\n"
           u"begin On := 1; P(Out); Forward := On + Out; WriteLn(Forward) end."_s
        << u"4\n"_s;
    // 10000 rounds of two characters give 20000, all within the default step budget.
    QTest::newRow("long append loop")
        << u"var s: String; i: Integer; begin for i := 1 to 10000 do s := s + 'xy'; WriteLn(Length(s)) end."_s
        << u"20000\n"_s;
}

void TestLanguage::programs()
{
    QFETCH(QString, source);
    QFETCH(QString, expected);
    const RunResult r = runProgram(source);
    // One row ends in an uncaught exception on purpose and is known here by its name, so renaming
    // that row means changing this text too.
    if (QByteArray(QTest::currentDataTag()) != "exception in called routine unwinds")
        QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.output, expected);
}

// The message column holds only a part of the error text, since the full text begins with a prefix
// and a position.
void TestLanguage::compileErrors_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown identifier") << u"begin x := 1 end."_s << u"Unknown identifier 'x'"_s;
    QTest::newRow("unknown unit") << u"uses Classes; begin end."_s << u"Unknown unit 'Classes'"_s;
    QTest::newRow("System is the only unit")
        << u"uses System, SysUtils; begin end."_s << u"Unknown unit 'SysUtils'"_s;
    QTest::newRow("missing semicolon") << u"var i: Integer begin end."_s << u"';' expected"_s;
    QTest::newRow("type mismatch") << u"var i: Integer; begin i := 'a' + 'b' end."_s << u"Type mismatch"_s;
    // A real is not rounded into an Integer silently; the program has to convert it itself.
    QTest::newRow("real to integer") << u"var i: Integer; begin i := 1.5 end."_s << u"Type mismatch"_s;
    QTest::newRow("string to char") << u"var c: Char; s: String; begin c := s end."_s << u"Type mismatch"_s;
    QTest::newRow("duplicate identifier")
        << u"var a: Integer; a: String; begin end."_s << u"Duplicate identifier 'a'"_s;
    QTest::newRow("wrong argument count")
        << u"procedure P(a: Integer); begin end; begin P(1, 2) end."_s << u"Invalid number of parameters"_s;
    QTest::newRow("var parameter needs a variable")
        << u"procedure P(var a: Integer); begin end; begin P(3) end."_s << u"Variable required"_s;
    QTest::newRow("const parameter is read-only")
        << u"procedure P(const a: Integer); begin a := 1 end; begin end."_s << u"Constant parameter"_s;
    // The counter may not be changed by the body, as the loop alone moves it.
    QTest::newRow("for counter assigned") << u"var i: Integer; begin for i := 1 to 10 do i := 1 end."_s
                                          << u"Illegal assignment to for-loop variable"_s;
    // A program written with begin and end needs the final dot, while a bare statement list does
    // without it.
    QTest::newRow("missing final dot") << u"begin end"_s << u"'.' expected"_s;
    QTest::newRow("procedure as a value")
        << u"procedure P; begin end; var i: Integer; begin i := P + 1 end."_s << u"Expression has no value"_s;
    QTest::newRow("procedure in a write")
        << u"procedure P; begin end; begin WriteLn(P) end."_s << u"Cannot write a value of this type"_s;
    QTest::newRow("break outside loop") << u"begin Break end."_s << u"outside a loop"_s;
    QTest::newRow("unterminated string") << u"begin WriteLn('abc) end."_s << u"Unterminated string"_s;
    QTest::newRow("unterminated comment") << u"begin { end."_s << u"Unterminated comment"_s;
    QTest::newRow("unsatisfied forward")
        << u"procedure P; forward; begin P end."_s << u"Unsatisfied forward"_s;
    // Constant expressions are worked out while compiling, so this fails before the program
    // starts. With a variable divisor the same error comes at run time.
    QTest::newRow("constant division by zero") << u"const X = 1 div 0; begin end."_s << u"Division by zero"_s;
    QTest::newRow("text after end") << u"begin end. x"_s << u"Unexpected text"_s;
    QTest::newRow("huge static array")
        << u"var a: array[0..100000000] of Integer; begin end."_s << u"Array too large"_s;
    // The index range has 2^64 values, and a 64-bit count of them would wrap to 0, so the size
    // check must not rely on such a count.
    QTest::newRow("array over all of Int64")
        << u"var a: array[Int64] of string; begin end."_s << u"Array too large"_s;
    // The range has 2^64 - 2 elements, which would read as -2 in a signed 64-bit count and pass a
    // plain "too large" test.
    QTest::newRow("array over most of Int64")
        << u"var a: array[-9223372036854775807..9223372036854775806] of Integer; begin end."_s
        << u"Array too large"_s;
    QTest::newRow("unknown field") << u"type R = record a: Integer; end; var x: R; begin x.b := 1 end."_s
                                   << u"Unknown field 'b'"_s;
}

void TestLanguage::compileErrors()
{
    QFETCH(QString, source);
    QFETCH(QString, message);
    const RunResult r = runProgram(source);
    QVERIFY(!r.ok);
    // The prefix proves that the source was refused by the compiler and did not fail while
    // running.
    QVERIFY2(r.error.startsWith(u"Compile error ("_s), qPrintable(r.error));
    QVERIFY2(r.error.contains(message), qPrintable(r.error));
}

// The output column holds what was written before the failure; it must not be lost when the run
// stops.
void TestLanguage::runtimeErrors_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("output");
    // The divisor is a variable, so the program compiles, writes "a" and then stops before "b".
    QTest::newRow("division by zero")
        << u"var i: Integer; begin WriteLn('a'); i := 0; i := 1 div i; WriteLn('b') end."_s
        << u"(line 1): Division by zero"_s << u"a\n"_s;
    QTest::newRow("real division by zero")
        << u"var x: Real; begin x := 0; x := 1 / x end."_s << u"Division by zero"_s << QString();
    // The source is split over three lines to check that the error names the line of the faulty
    // statement, not the line where the program starts.
    QTest::newRow("index out of bounds")
        << u"var a: array[1..3] of Integer; i: Integer;\nbegin i := 4;\n a[i] := 1 end."_s
        << u"(line 3): Index out of bounds"_s << QString();
    // Writing one past the end of a string does not lengthen it.
    QTest::newRow("string index") << u"var s: String; begin s := 'ab'; s[3] := 'c' end."_s
                                  << u"Index out of bounds"_s << QString();
    // A dynamic array is empty until SetArrayLength is called, so even index 0 is out of bounds.
    QTest::newRow("dynamic array index")
        << u"var d: array of Integer; begin d[0] := 1 end."_s << u"Index out of bounds"_s << QString();
    QTest::newRow("uncaught RaiseException")
        << u"begin RaiseException(erCustomError, 'Стоп') end."_s << u"Стоп"_s << QString();
    QTest::newRow("StrToInt of text")
        << u"begin WriteLn(StrToInt('12a')) end."_s << u"'12a' is not a valid integer value"_s << QString();
    QTest::newRow("variant conversion")
        << u"var v: Variant; begin v := 'abc'; v := v * 2 end."_s
        << u"Could not convert variant of type (String) into type (Double)"_s << QString();
    QTest::newRow("sqrt of negative") << u"var x: Real; begin x := -1; WriteLn(FloatToStr(Sqrt(x))) end."_s
                                      << u"Invalid floating point operation"_s << QString();
    // 1e300 is far above the largest Int64, about 9.2e18, so rounding must fail and not give an
    // arbitrary number.
    QTest::newRow("round out of range") << u"var x: Real; begin x := 1e300; WriteLn(Round(x)) end."_s
                                        << u"Invalid floating point operation"_s << QString();
    QTest::newRow("reraise outside handler")
        << u"begin raise end."_s << u"only allowed in exception handler"_s << QString();
    // x refers to d[0] during the call. Resizing could move the elements and leave x pointing at
    // old memory, so the engine refuses it while the reference lives.
    QTest::newRow("resizing an array held by reference")
        << u"var d: array of Integer; procedure P(var x: Integer); begin SetArrayLength(d, 100000); x := 1 "
           u"end;\n"
           u"begin SetArrayLength(d, 1); P(d[0]) end."_s
        << u"Array is in use"_s << QString();
}

void TestLanguage::runtimeErrors()
{
    QFETCH(QString, source);
    QFETCH(QString, message);
    QFETCH(QString, output);
    const RunResult r = runProgram(source);
    QVERIFY(!r.ok);
    QVERIFY2(r.error.startsWith(u"Runtime error"_s), qPrintable(r.error));
    QVERIFY2(r.error.contains(message), qPrintable(r.error));
    // Compared exactly, so rows that expect no output also fail if the program writes something
    // before it stops.
    QCOMPARE(r.output, output);
}

// The engine needs no windows, so the tests run with a core application only and work without a
// display.
QTEST_GUILESS_MAIN(TestLanguage)
#include "tst_language.moc"
