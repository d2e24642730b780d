// The host contract of ScriptEngine, the guide values round trip and the limits of a run.

#include "script/guidescript.h"
#include "script/scriptengine.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;

using Pairs = QList<QPair<QString, QString>>;

// Exercises ScriptEngine as a host program uses it: set the script, declare string variables, run
// it, then read the values and the last error. The guide tests go through runGuideScript, which
// passes a list of name and text pairs into the script and writes the results back into the same
// list. The remaining tests feed in scripts that loop, recurse, nest or allocate without end, and
// require the run to fail with a message instead of hanging or crashing. Setting a script clears
// the declared variables, so declarations have to follow setScript.
class TestScriptHost final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void declaredVariablesInAndOut();
    void namesWithoutLetterCase();
    void setScriptResets();
    void compileErrorKeepsValues();
    void runErrorKeepsValuesAsTheyStand();
    void writeOnlyWithHandler();
    void scriptGlobalsReadable();
    void runTwiceStartsFresh();
    void guideAssignsField();
    void guideEmptiedVariableBecomesNil();
    void guideNilMarker_data();
    void guideNilMarker();
    void guideFailedScriptKeepsPartialValues();
    void guideScriptWithUserNumbers();
    void infiniteLoopStops_data();
    void infiniteLoopStops();
    void infiniteRecursionStops_data();
    void infiniteRecursionStops();
    void deepRecursionWithinLimitRuns();
    void depthLimitSettable();
    void stepBudgetSettable();
    void deepNestingIsACompileError_data();
    void deepNestingIsACompileError();
    void memoryBombsFail_data();
    void memoryBombsFail();
    void exceptFinallyDoNotCatchLimits();
};

void TestScriptHost::declaredVariablesInAndOut()
{
    ScriptEngine e;
    e.setScript(u"begin Wizard_a := Wizard_a + '!'; Master_b := 'x' end."_s);
    e.declareString(u"Wizard_a"_s, u"hi"_s);
    e.declareString(u"Master_b"_s, u"old"_s);
    QVERIFY2(e.run(), qPrintable(e.lastError()));
    QCOMPARE(e.value(u"Wizard_a"_s), u"hi!"_s);
    QCOMPARE(e.value(u"Master_b"_s), u"x"_s);
    // An unknown name yields empty text and is not an error, as the empty lastError below
    // confirms.
    QCOMPARE(e.value(u"Unknown"_s), QString());
    QCOMPARE(e.lastError(), QString());
    // Names come back in the order of declaration and with the spelling used there.
    QCOMPARE(e.declaredNames(), (QStringList{u"Wizard_a"_s, u"Master_b"_s}));
}

void TestScriptHost::namesWithoutLetterCase()
{
    ScriptEngine e;
    e.setScript(u"begin TABLETYPE := tabletype + '2' end."_s);
    e.declareString(u"TableType"_s, u"Master"_s);
    e.declareString(u"tabletype"_s, u"Details"_s); // the same variable: the value is replaced
    QVERIFY2(e.run(), qPrintable(e.lastError()));
    // 'Details' plus '2' shows that the second declaration replaced 'Master', and that the script
    // reaches the variable in any letter case.
    QCOMPARE(e.value(u"TableType"_s), u"Details2"_s);
    QCOMPARE(e.declaredNames().size(), 1);
}

void TestScriptHost::setScriptResets()
{
    ScriptEngine e;
    e.setScript(u"begin A := 'one' end."_s);
    e.declareString(u"A"_s, QString());
    QVERIFY(e.run());
    e.setScript(u"begin A := 'two' end."_s);
    QVERIFY(e.declaredNames().isEmpty());
    QVERIFY(!e.run()); // A is no longer declared
    QVERIFY(e.lastError().contains(u"Unknown identifier 'A'"_s));
    QCOMPARE(e.value(u"A"_s), QString());
}

void TestScriptHost::compileErrorKeepsValues()
{
    ScriptEngine e;
    // The first statement is valid but must not take effect: the whole text is compiled before
    // anything runs, so A keeps its value.
    e.setScript(u"begin A := 'changed'; this is not Pascal end."_s);
    e.declareString(u"A"_s, u"kept"_s);
    QVERIFY(!e.run());
    QVERIFY(e.lastError().startsWith(u"Compile error (1:"_s));
    QCOMPARE(e.value(u"A"_s), u"kept"_s);
}

void TestScriptHost::runErrorKeepsValuesAsTheyStand()
{
    ScriptEngine e;
    // The zero sits in a variable, so the division fails only at run time. By then A holds
    // 'first', and that assignment is not rolled back.
    e.setScript(u"var i: Integer; begin A := 'first'; i := 0; i := 5 div i; A := 'second' end."_s);
    e.declareString(u"A"_s, u"start"_s);
    QVERIFY(!e.run());
    QVERIFY(e.lastError().contains(u"Division by zero"_s));
    QCOMPARE(e.value(u"A"_s), u"first"_s);
}

void TestScriptHost::writeOnlyWithHandler()
{
    ScriptEngine e;
    e.setScript(u"begin WriteLn('x') end."_s);
    // Without a handler WriteLn does not exist for the script, so using it is an unknown
    // identifier and not silent output.
    QVERIFY(!e.run());
    QVERIFY(e.lastError().contains(u"Unknown identifier 'WriteLn'"_s));
    QString out;
    // The handler holds a reference to out, which must therefore outlive every run that writes.
    // Setting it after a failed run is enough; the script need not be set again.
    e.setWriteHandler([&out](const QString &t) { out += t; });
    QVERIFY(e.run());
    QCOMPARE(out, u"x\n"_s);
}

void TestScriptHost::scriptGlobalsReadable()
{
    ScriptEngine e;
    e.setScript(u"var n: Integer; x: Real; ok: Boolean; begin n := 42; x := 1.5; ok := True end."_s);
    QVERIFY(e.run());
    QCOMPARE(e.value(u"N"_s), u"42"_s);
    // No locale was set, so the decimal separator follows the system and the test has to accept
    // either form.
    QCOMPARE(e.value(u"x"_s), QLocale::system().decimalPoint() == u","_s ? u"1,5"_s : u"1.5"_s);
    QCOMPARE(e.value(u"ok"_s), u"True"_s);
}

void TestScriptHost::runTwiceStartsFresh()
{
    ScriptEngine e;
    // n goes from 0 to 1 in both runs, so A grows from 'x' to 'x1' and then 'x11'. Had n carried
    // over, the second run would have added a 2.
    e.setScript(u"var n: Integer; begin n := n + 1; A := A + IntToStr(n) end."_s);
    e.declareString(u"A"_s, u"x"_s);
    QVERIFY(e.run());
    QVERIFY(e.run());
    QCOMPARE(e.value(u"A"_s), u"x11"_s); // globals start from zero, declared values carry on
}

void TestScriptHost::guideAssignsField()
{
    ScriptEngine e;
    // The script sees the dot of a name as an underscore: the pair Wizard.wizardFld2 is the
    // variable Wizard_wizardFld2. The results go back under the original names, at the same
    // positions in the list.
    Pairs values{{u"Wizard.wizardFld1"_s, u"5"_s},
                 {u"Wizard.wizardFld2"_s, u"nil"_s},
                 {u"TableType"_s, u"Master"_s},
                 {u"Master.ID"_s, u"12"_s},
                 {u"RecordID"_s, u"12"_s}};
    QVERIFY(runGuideScript(e, u"begin Wizard_wizardFld2 := '7'; end."_s, values, true));
    QCOMPARE(values[1].second, u"7"_s);
    QCOMPARE(values[0].second, u"5"_s);
    QCOMPARE(values[2].second, u"Master"_s);
    // The bare statement, without begin and end, works the same.
    values[1].second = u"nil"_s;
    QVERIFY(runGuideScript(e, u"Wizard_wizardFld2 := '7';"_s, values, true));
    QCOMPARE(values[1].second, u"7"_s);
    // The same script on the order line, without nil markers.
    Pairs data{{u"Wizard.wizardFld2"_s, u""_s}};
    QVERIFY(runGuideScript(e, u"begin Wizard_wizardFld2 := '7'; end."_s, data, false));
    QCOMPARE(data[0].second, u"7"_s);
}

void TestScriptHost::guideEmptiedVariableBecomesNil()
{
    ScriptEngine e;
    Pairs values{{u"Wizard.f"_s, u"text"_s}, {u"Wizard.g"_s, u"keep"_s}};
    // With markers on, empty text is written back as 'nil'. The other call below, with markers
    // off, leaves it empty.
    QVERIFY(runGuideScript(e, u"begin Wizard_f := ''; end."_s, values, true));
    QCOMPARE(values[0].second, u"nil"_s);
    QCOMPARE(values[1].second, u"keep"_s);
    Pairs data{{u"Wizard.f"_s, u"text"_s}};
    QVERIFY(runGuideScript(e, u"begin Wizard_f := ''; end."_s, data, false));
    QCOMPARE(data[0].second, QString());
}

void TestScriptHost::guideNilMarker_data()
{
    QTest::addColumn<bool>("nilMarkers");
    QTest::addColumn<QString>("seen");
    QTest::newRow("Рассчитать: the marker is empty text") << true << u"[]"_s;
    QTest::newRow("OK: the text nil as it is") << false << u"[nil]"_s;
}

void TestScriptHost::guideNilMarker()
{
    QFETCH(bool, nilMarkers);
    QFETCH(QString, seen);
    ScriptEngine e;
    Pairs values{{u"Wizard.f"_s, u"nil"_s}, {u"Seen"_s, u"-"_s}};
    // Seen records what the script itself read from the field: empty text with markers on, the
    // three letters without. The field ends as 'nil' either way, since an untouched empty value
    // turns back into the marker.
    QVERIFY(runGuideScript(e, u"begin Seen := '[' + Wizard_f + ']' end."_s, values, nilMarkers));
    QCOMPARE(values[1].second, seen);
    QCOMPARE(values[0].second, u"nil"_s);
}

void TestScriptHost::guideFailedScriptKeepsPartialValues()
{
    ScriptEngine e;
    Pairs values{{u"Wizard.a"_s, u"1"_s}, {u"Wizard.b"_s, u"2"_s}};
    // The error comes between the two assignments, so the first reaches the list and the second
    // does not. A false result therefore does not mean that the values are unchanged.
    QVERIFY(!runGuideScript(
        e, u"begin Wizard_a := 'done'; RaiseException(erCustomError, 'x'); Wizard_b := 'never' end."_s,
        values, true));
    QCOMPARE(values[0].second, u"done"_s);
    QCOMPARE(values[1].second, u"2"_s);
    // This failure is a compile error, so nothing runs and the value from the previous script
    // stays.
    QVERIFY(!runGuideScript(e, u"begin Wizard_a := 'changed' end"_s, values, true)); // no final "."
    QCOMPARE(values[0].second, u"done"_s);
}

void TestScriptHost::guideScriptWithUserNumbers()
{
    // A typical guide script: numbers from the fields, a price with the user's decimal comma.
    ScriptEngine e;
    // The locale lets StrToFloat accept '150,5' and makes FloatToStr write a comma.
    e.setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    Pairs values{{u"Wizard.wizardFld2"_s, u"120"_s},
                 {u"Wizard.wizardFld3"_s, u"50"_s},
                 {u"Wizard.wizardFld4"_s, u"nil"_s},
                 {u"Wizard.wizardFld5"_s, u"nil"_s},
                 {u"Master.tblCurrent5"_s, u"150,5"_s}};
    const QString script = uR"(var w, h: Integer; price: Extended;
begin
  w := StrToInt(Wizard_wizardFld2, 0);
  h := StrToInt(Wizard_wizardFld3, 0);
  price := StrToFloat(Master_tblCurrent5);
  Wizard_wizardFld4 := FloatToStr(price * w * h / 10000);
  if w > 100 then Wizard_wizardFld5 := 'Большой' else Wizard_wizardFld5 := 'Малый';
end.)"_s;
    QVERIFY2(runGuideScript(e, script, values, true), qPrintable(e.lastError()));
    // 150.5 * 120 * 50 / 10000 is 90.3, and the width 120 is over 100, which selects the first
    // text.
    QCOMPARE(values[2].second, u"90,3"_s);
    QCOMPARE(values[3].second, u"Большой"_s);
}

void TestScriptHost::infiniteLoopStops_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("while true") << u"begin while True do ; end."_s;
    QTest::newRow("repeat") << u"var i: Integer; begin repeat i := i + 1 until False end."_s;
    // Each pass is a single statement but scans a million characters. If only statements were
    // counted, the budget would take very long to run out.
    QTest::newRow("long texts scanned")
        << u"var s: String; n: Integer; begin s := StringOfChar('x', 1000000); while True do n := Pos('y', s) end."_s;
    // Each raised error is caught and the loop goes on, so the budget failure must be one that
    // except cannot swallow.
    QTest::newRow("loop in except")
        << u"begin while True do try RaiseException(erCustomError, 'x') except end end."_s;
    QTest::newRow("string work")
        << u"var s: String; begin s := StringOfChar('x', 100000); while True do s := Copy(s, 2, 100000) + 'y' end."_s;
}

void TestScriptHost::infiniteLoopStops()
{
    // With the default budget: the run ends as a failure instead of hanging.
    QFETCH(QString, source);
    ScriptEngine e;
    e.setScript(source);
    QVERIFY(!e.run());
    QVERIFY2(e.lastError().contains(u"step budget exhausted"_s), qPrintable(e.lastError()));
}

void TestScriptHost::infiniteRecursionStops_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("procedure") << u"procedure P; begin P end; begin P end."_s;
    QTest::newRow("function in expression")
        << u"function F(n: Integer): Integer; begin Result := F(n + 1) + 1 end; begin WriteLn(F(0)) end."_s;
    // The forward line lets A call B before its body appears. Neither procedure calls itself
    // directly, so the limit has to count all nested calls.
    QTest::newRow("mutual")
        << u"procedure B; forward; procedure A; begin B end; procedure B; begin A end; begin A end."_s;
    // Each call holds 50 strings and a parameter one character longer than the last, so memory for
    // frames may run out before the call count does.
    QTest::newRow("with big frames")
        << u"procedure P(s: String); var a: array[1..50] of String; begin a[1] := s; P(s + 'x') end; begin P('') end."_s;
    // The 90 parentheses must stay below the compiler's nesting limit, since this row expects a
    // failure at run time. They add expression depth to each level of recursion.
    QTest::newRow("deep expression per call") << u"function F(n: Integer): Integer; begin Result := "_s +
                                                     QString(90, u'(') + u"F(n + 1)"_s + QString(90, u')') +
                                                     u" end; begin F(0) end."_s;
}

void TestScriptHost::infiniteRecursionStops()
{
    QFETCH(QString, source);
    ScriptEngine e;
    // An empty handler is needed because one row calls WriteLn, which would otherwise fail to
    // compile and hide the recursion error.
    e.setWriteHandler([](const QString &) {});
    e.setScript(source);
    QVERIFY(!e.run());
    // Either limit may be reached first, depending on how much each call uses, so both messages
    // are accepted.
    QVERIFY2(e.lastError().contains(u"Recursion too deep"_s) || e.lastError().contains(u"Stack overflow"_s),
             qPrintable(e.lastError()));
}

void TestScriptHost::deepRecursionWithinLimitRuns()
{
    ScriptEngine e;
    e.setScript(u"var n: Integer; function Depth(k: Integer): Integer; begin if k = 0 then Result := 0 else "
                u"Result := Depth(k - 1) + 1 end;\n"
                u"begin n := Depth(1500) end."_s);
    // Guards the other side of the limit: the default depth must allow the 1501 nested calls from
    // Depth(1500) down to Depth(0).
    QVERIFY2(e.run(), qPrintable(e.lastError()));
    QCOMPARE(e.value(u"n"_s), u"1500"_s);
}

void TestScriptHost::depthLimitSettable()
{
    ScriptEngine e;
    e.setMaxDepth(10);
    e.setScript(
        u"var n: Integer; procedure P(k: Integer); begin n := k; if k < 20 then P(k + 1) end; begin P(1) end."_s);
    QVERIFY(!e.run());
    QVERIFY(e.lastError().contains(u"Recursion too deep"_s));
    // P stores k on entry, so n equals the depth reached: the tenth call runs and the eleventh is
    // refused.
    QCOMPARE(e.value(u"n"_s), u"10"_s);
    // The new limit applies to the next run without setting the script again; 20 nested calls now
    // fit.
    e.setMaxDepth(100);
    QVERIFY(e.run());
    QCOMPARE(e.value(u"n"_s), u"20"_s);
}

void TestScriptHost::stepBudgetSettable()
{
    ScriptEngine e;
    e.setScript(u"var i, n: Integer; begin for i := 1 to 1000 do n := n + 1 end."_s);
    e.setStepBudget(500);
    QVERIFY(!e.run());
    QVERIFY(e.lastError().contains(u"step budget"_s));
    const int stopped = e.value(u"n"_s).toInt();
    // The loop must stop part way. The exact count is left open, so the cost of one pass can
    // change without breaking the test.
    QVERIFY(stopped > 0 && stopped < 1000);
    e.setStepBudget(5000);
    QVERIFY2(e.run(), qPrintable(e.lastError()));
    QCOMPARE(e.value(u"n"_s), u"1000"_s);
}

void TestScriptHost::deepNestingIsACompileError_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("100000 parentheses") << u"var i: Integer; begin i := "_s + QString(100000, u'(') + u"1"_s +
                                               QString(100000, u')') + u" end."_s;
    // The nesting limit must be hit while reading, before the missing parentheses are noticed,
    // since the test asks for the depth message.
    QTest::newRow("100000 unclosed parentheses") << u"begin WriteLn("_s + QString(100000, u'(') + u" end."_s;
    QTest::newRow("nested begin") << QString(u"begin "_s.repeated(50000) + u"end "_s.repeated(50000) +
                                             u"."_s);
    QTest::newRow("nested if") << QString(u"begin "_s + u"if True then "_s.repeated(50000) + u"; end."_s);
    QTest::newRow("unary minus chain")
        << u"var i: Integer; begin i := "_s + QString(100000, u'-') + u"1 end."_s;
    QTest::newRow("not chain") << u"var b: Boolean; begin b := "_s + u"not "_s.repeated(100000) +
                                      u"True end."_s;
    // Nothing is nested to the eye, but subtraction groups to the left, so each operator encloses
    // all those before it, 100000 levels deep.
    QTest::newRow("long operator chain")
        << u"var i: Integer; begin i := 1"_s + u" - i"_s.repeated(100000) + u" end."_s;
    QTest::newRow("nested array types")
        << u"type T = "_s + u"array of "_s.repeated(50000) + u"Integer; begin end."_s;
    QTest::newRow("nested routines") << QString(u"procedure P; "_s.repeated(5000) +
                                                u"begin end; "_s.repeated(5000) + u"begin end."_s);
}

void TestScriptHost::deepNestingIsACompileError()
{
    QFETCH(QString, source);
    ScriptEngine e;
    e.setWriteHandler([](const QString &) {});
    e.setScript(source);
    QVERIFY(!e.run());
    QVERIFY2(e.lastError().startsWith(u"Compile error"_s), qPrintable(e.lastError()));
    // A mere compile error would not do: a syntax error in a generated source would pass without
    // reaching the limit, so the message must name depth or complexity.
    QVERIFY2(e.lastError().contains(u"too deep"_s) || e.lastError().contains(u"too complex"_s),
             qPrintable(e.lastError()));
}

void TestScriptHost::memoryBombsFail_data()
{
    QTest::addColumn<QString>("source");
    // The length doubles on each pass and exceeds a billion characters after 30, so counting
    // statements alone would not stop it in time.
    QTest::newRow("doubling string") << u"var s: String; begin s := 'x'; while True do s := s + s end."_s;
    QTest::newRow("huge StringOfChar") << u"var s: String; begin s := StringOfChar('x', 2000000000) end."_s;
    QTest::newRow("huge dynamic array")
        << u"var a: array of Integer; begin SetArrayLength(a, 2000000000) end."_s;
    // Each inner array is moderate, but together they hold 1000 * 1000000, a billion elements. The
    // limit has to cover the total, not just a single request.
    QTest::newRow("many arrays")
        << u"var a: array of array of Integer; i: Integer; begin SetArrayLength(a, 1000); for i := 0 to 999 do SetArrayLength(a[i], 1000000) end."_s;
}

void TestScriptHost::memoryBombsFail()
{
    QFETCH(QString, source);
    ScriptEngine e;
    e.setScript(source);
    QVERIFY(!e.run());
    QVERIFY2(e.lastError().contains(u"Out of memory"_s) || e.lastError().contains(u"step budget"_s),
             qPrintable(e.lastError()));
}

void TestScriptHost::exceptFinallyDoNotCatchLimits()
{
    ScriptEngine e;
    e.setStepBudget(100000);
    // Were the limit an ordinary script error, finally would set n to 1 and except would then set
    // it to 2 and let the run succeed. A script could then escape its budget by catching the
    // failure.
    e.setScript(u"var n: Integer; begin try try while True do ; finally n := 1 end except n := 2 end end."_s);
    QVERIFY(!e.run());
    QVERIFY(e.lastError().contains(u"step budget"_s));
    QCOMPARE(e.value(u"n"_s), u"0"_s); // neither the finally nor the except part ran
}

// Runs without a GUI, so ScriptEngine and runGuideScript must work with only a core application
// present.
QTEST_GUILESS_MAIN(TestScriptHost)
#include "tst_scripthost.moc"
