/*
 * Declares the native side of calls: each function has the NativeFn signature, so a NativeE can
 * hold it and call it with the argument nodes, their count and a result cell. Arguments arrive as
 * unevaluated nodes, so a body evaluates them itself and can reach the cell of a variable argument
 * through Desig::ref. The result goes into the last parameter, from which NativeE reads the member
 * matching the form it was asked for. WriteE is a node of its own, with an item list in place of
 * the flat argument array.
 */
#pragma once
// The standard library of the dialect as native functions over already type-checked arguments.

#include "script/nodes.h"

namespace vellumix::script::lib {

void ord(Ctx &, Expr *const *, size_t, Value &);
void chr(Ctx &, Expr *const *, size_t, Value &);
void strGet(Ctx &, Expr *const *, size_t, Value &);
void strSet(Ctx &, Expr *const *, size_t, Value &);
void strToInt(Ctx &, Expr *const *, size_t, Value &);
void strToIntDef(Ctx &, Expr *const *, size_t, Value &);
void strToFloat(Ctx &, Expr *const *, size_t, Value &);
void intToStr(Ctx &, Expr *const *, size_t, Value &);
void floatToStr(Ctx &, Expr *const *, size_t, Value &);
void upperCase(Ctx &, Expr *const *, size_t, Value &);
void lowerCase(Ctx &, Expr *const *, size_t, Value &);
void copy(Ctx &, Expr *const *, size_t, Value &);
void del(Ctx &, Expr *const *, size_t, Value &);
void insert(Ctx &, Expr *const *, size_t, Value &);
void pos(Ctx &, Expr *const *, size_t, Value &);
void strLength(Ctx &, Expr *const *, size_t, Value &);
void arrayLength(Ctx &, Expr *const *, size_t, Value &);
void setArrayLength(Ctx &, Expr *const *, size_t, Value &);
void setStrLength(Ctx &, Expr *const *, size_t, Value &);
void trim(Ctx &, Expr *const *, size_t, Value &);
void trimLeft(Ctx &, Expr *const *, size_t, Value &);
void trimRight(Ctx &, Expr *const *, size_t, Value &);
void intPart(Ctx &, Expr *const *, size_t, Value &);
void fracPart(Ctx &, Expr *const *, size_t, Value &);
void stringOfChar(Ctx &, Expr *const *, size_t, Value &);
void version(Ctx &, Expr *const *, size_t, Value &);
void left(Ctx &, Expr *const *, size_t, Value &);
void right(Ctx &, Expr *const *, size_t, Value &);
void getType(Ctx &, Expr *const *, size_t, Value &);
// Within this namespace the names hide the C math functions spelled the same way, so a body that
// needs the real sine must write std::sin.
void sin(Ctx &, Expr *const *, size_t, Value &);
void cos(Ctx &, Expr *const *, size_t, Value &);
void tan(Ctx &, Expr *const *, size_t, Value &);
void sqrt(Ctx &, Expr *const *, size_t, Value &);
void exp(Ctx &, Expr *const *, size_t, Value &);
void ln(Ctx &, Expr *const *, size_t, Value &);
void arcTan(Ctx &, Expr *const *, size_t, Value &);
void round(Ctx &, Expr *const *, size_t, Value &);
void trunc(Ctx &, Expr *const *, size_t, Value &);
// Separate integer and real entries let a body choose evalInt or evalReal without testing the
// argument type.
void absInt(Ctx &, Expr *const *, size_t, Value &);
void absReal(Ctx &, Expr *const *, size_t, Value &);
void sqrInt(Ctx &, Expr *const *, size_t, Value &);
void sqrReal(Ctx &, Expr *const *, size_t, Value &);
void incDec(Ctx &, Expr *const *, size_t, Value &); // args: var, delta (already negated for Dec)
void odd(Ctx &, Expr *const *, size_t, Value &);
void raiseException(Ctx &, Expr *const *, size_t, Value &);
void exceptionParam(Ctx &, Expr *const *, size_t, Value &);
void exceptionType(Ctx &, Expr *const *, size_t, Value &);
void exceptionToString(Ctx &, Expr *const *, size_t, Value &);
void varIsEmpty(Ctx &, Expr *const *, size_t, Value &);

// Write/WriteLn: items of (value, width or null, decimals or null).
struct WriteE final : Expr
{
    struct Item
    {
        // Plain pointers: no destructor here deletes the nodes.
        Expr *e, *width, *decimals;
    };
    std::vector<Item> items;
    bool newline = false;
    // Only eval is overridden, which is the entry ExprS uses to run an expression as a statement.
    Value eval(Ctx &c) override;
};

} // namespace vellumix::script::lib
