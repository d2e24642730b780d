// Helpers shared by the script tests.

#include "scripttest.h"

using namespace Qt::StringLiterals;

namespace vellumix::test {

// Each call builds a new engine, so no variables or steps carry over; evalExpr wraps its
// expression in a one-line program and goes through here.
RunResult runProgram(const QString &source, qint64 steps, const QLocale &locale)
{
    RunResult r;
    ScriptEngine engine;
    engine.setLocale(locale);
    engine.setStepBudget(steps);
    // Output is collected as it is written, so text from before a runtime error is kept.
    engine.setWriteHandler([&r](const QString &text) { r.output += text; });
    engine.setScript(source);
    r.ok = engine.run();
    r.error = engine.lastError();
    return r;
}

QString evalExpr(const QString &expression, const QLocale &locale)
{
    const RunResult r =
        runProgram(u"begin WriteLn("_s + expression + u") end."_s, ScriptEngine::kDefaultStepBudget, locale);
    if (!r.ok)
        return u"ERROR: "_s + r.error;
    QString out = r.output;
    // Removes just the line end added by WriteLn.
    if (out.endsWith(u'\n'))
        out.chop(1);
    return out;
}

} // namespace vellumix::test
