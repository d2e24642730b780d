#pragma once
// Compiles script text in one pass (parse, resolve, type-check, fold constants) into a Program of
// typed nodes. Nesting and expression depth are bounded so hostile input cannot exhaust the stack.

#include "script/runtime.h"

#include <QString>

#include <memory>
#include <vector>

namespace vellumix::script {

struct CompileError
{
    QString message;
    int line = 0;
    int col = 0;
};

struct HostVariable
{
    QString name;
    bool variant = false; // false: String
};

struct CompileOptions
{
    bool allowWrite = false; // Write/WriteLn exist only where the host prints them
    // Only "variable := expression" with an optional ";": the text of an order formula, which is
    // built from user input, can then be nothing but one expression.
    bool singleAssignment = false;
};

constexpr int kMaxNesting = 200;    // statements, parentheses, types inside each other
constexpr int kMaxExprDepth = 2000; // operators chained in one expression

// Host variables become the first global slots, in order. Throws CompileError.
std::unique_ptr<Program> compileProgram(const QString &text, const std::vector<HostVariable> &hostVars,
                                        const CompileOptions &options);

} // namespace vellumix::script
