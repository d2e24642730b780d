// vellumix-tool commands of the script engine: run a script file with String variables, and
// evaluate an order formula.

#include "tool/toolcommand.h"

#include "script/formula.h"
#include "script/scriptengine.h"

#include <QFile>

using namespace Qt::StringLiterals;
using namespace vellumix;
using namespace vellumix::tool;

namespace {

// Runs a script file or evaluates a formula typed on the command line. Both commands fill this
// struct through parseOptions, whose defaults hold until an option replaces them, and stop with
// exit code 2 and its message if parsing fails. The script command then sets up an engine, runs it
// and prints the variables; the formula command passes the text and variables to one call and
// prints the result.
struct Options
{
    QString positional;
    QList<QPair<QString, QString>> vars;
    qint64 steps = ScriptEngine::kDefaultStepBudget;
    int depth = ScriptEngine::kDefaultMaxDepth;
};

// Parses "[--var NAME=VALUE]... [--steps N] [--depth N] POSITIONAL"; false on bad arguments.
bool parseOptions(const QStringList &args, Options *o, QString *error)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == u"--var"_s || a == u"--steps"_s || a == u"--depth"_s) {
            if (i + 1 >= args.size()) {
                *error = a + u" needs a value"_s;
                return false;
            }
            // The next argument is taken whatever it looks like: "--var --steps" fails for want of
            // "=", and --steps is not read as an option.
            const QString v = args[++i];
            if (a == u"--var"_s) {
                // Only the first "=" splits, so "A=b=c" gives A the value "b=c" and "A=" an empty
                // one. The test below refuses both a missing "=" (-1) and an empty name (0).
                const qsizetype eq = v.indexOf(u'=');
                if (eq <= 0) {
                    *error = u"--var expects NAME=VALUE"_s;
                    return false;
                }
                o->vars.append({v.left(eq), v.mid(eq + 1)});
            } else {
                bool ok = false;
                const qint64 n = v.toLongLong(&ok);
                // The upper limit on the depth also keeps the narrowing to int below from losing
                // digits; steps stay 64-bit.
                if (!ok || n <= 0 || (a == u"--depth"_s && n > 1000000)) {
                    *error = a + u" expects a positive number"_s;
                    return false;
                }
                if (a == u"--steps"_s)
                    o->steps = n;
                else
                    o->depth = int(n);
            }
        } else if (o->positional.isNull()) {
            // The slot counts as free only while null, so a second positional argument is an error
            // even if the first was an empty string.
            o->positional = a;
        } else {
            *error = u"unexpected argument \""_s + a + u"\""_s;
            return false;
        }
    }
    if (o->positional.isNull()) {
        *error = u"missing argument"_s;
        return false;
    }
    return true;
}

int runScript(const QStringList &args, Io &io)
{
    Options o;
    QString error;
    if (!parseOptions(args, &o, &error)) {
        io.err << "script: " << error << '\n';
        return BadArguments;
    }
    QFile f(o.positional);
    if (!f.open(QIODevice::ReadOnly)) {
        io.err << "script: cannot read " << o.positional << '\n';
        return NotFound;
    }
    ScriptEngine engine;
    engine.setScript(QString::fromUtf8(f.readAll()));
    for (const auto &[name, value] : o.vars)
        engine.declareString(name, value);
    engine.setStepBudget(o.steps);
    engine.setMaxDepth(o.depth);
    engine.setWriteHandler([&io](const QString &text) { io.out << text; });
    const bool ok = engine.run();
    if (!ok) {
        // The script's own output goes out first, so it comes before the error message when both
        // streams share a terminal.
        io.out.flush();
        io.err << engine.lastError() << '\n';
        io.err.flush();
    }
    // Printed after a failed run too, showing the values the variables had when it stopped.
    for (const QString &name : engine.declaredNames())
        io.out << name << '=' << engine.value(name) << '\n';
    return ok ? Ok : NotFound;
}

// The positional argument is the formula itself, not a file name.
int runFormula(const QStringList &args, Io &io)
{
    Options o;
    QString error;
    if (!parseOptions(args, &o, &error)) {
        io.err << "formula: " << error << '\n';
        return BadArguments;
    }
    io.out << evaluateOrderFormula(o.positional, o.vars) << '\n';
    return Ok;
}

} // namespace

VELLUMIX_TOOL_COMMAND("script",
                      "script FILE [--var NAME=VALUE]... [--steps N] [--depth N]  run a guide script",
                      runScript);
VELLUMIX_TOOL_COMMAND("formula", "formula TEXT [--var NAME=VALUE]...  evaluate an order formula", runFormula);
