#pragma once
// Helpers shared by the script tests: run a program and collect what it writes.

#include "script/scriptengine.h"

#include <QString>

namespace vellumix::test {

struct RunResult
{
    bool ok = false;
    QString output;
    QString error;
};

// Runs a whole program with Write/WriteLn collected; C number format unless a locale is given.
RunResult runProgram(const QString &source, qint64 steps = ScriptEngine::kDefaultStepBudget,
                     const QLocale &locale = QLocale::c());
// Runs "begin WriteLn(<expression>) end." and returns the line written (or the error text).
QString evalExpr(const QString &expression, const QLocale &locale = QLocale::c());

} // namespace vellumix::test
