// Shared pieces of the interpreter: value conversions, variant arithmetic, the frame stack.

#include "script/runtime.h"

#include "script/numbertext.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace vellumix::script {

// Supports the evaluation of script nodes with frame storage, default evaluators and the rules for
// variant values. ValueStack hands out frames in stack order, and each pop needs the Mark that its
// push filled in. The Expr defaults route between eval and the typed evaluators by static type.
// The variant operators look at the kinds of their operands first and convert them only when no
// kind-specific rule applies, reading text with the decimal separator they are given. Failed
// conversions end in raiseError, while an exhausted step budget goes through raiseFatal.
void raiseBudget()
{
    raiseFatal(u"Script stopped: step budget exhausted"_s);
}

// Takes over when the current chunk has no room for n cells. It moves on chunk by chunk, leaving
// the tail of the old one unused until a pop restores the mark: with 16380 of 16384 cells taken, a
// frame of 10 starts at cell 0 of the next chunk. An existing chunk that is too small is skipped,
// and a new one holds at least n cells, so the loop ends.
Value *ValueStack::pushSlow(int n)
{
    while (true) {
        // Growing m_chunks may move the Chunk objects but not the cell arrays they own, so
        // pointers to live frames survive. Chunks stay allocated after a pop and are used again.
        if (m_chunk == m_chunks.size())
            m_chunks.push_back(
                Chunk{std::make_unique<Value[]>(size_t(std::max(n, 16384))), std::max(n, 16384)});
        Chunk &ch = m_chunks[m_chunk];
        if (m_top + n <= ch.size) {
            Value *f = ch.cells.get() + m_top;
            m_top += n;
            return f;
        }
        ++m_chunk;
        m_top = 0;
    }
}

void ValueStack::pop(Value *frame, int n, const Mark &mark, bool scalar)
{
    // A frame may be passed as scalar only if none of its cells can own text or an aggregate,
    // since its cells are left as they are.
    if (!scalar) {
        for (int i = 0; i < n; ++i) {
            Value &v = frame[i];
            // str is tested whatever the kind is, so text left in a cell is released too. Plain
            // cells just have their kind reset, which is cheaper than a full clear.
            if (v.kind == Kind::Agg || v.kind == Kind::PinRef || !v.str.isNull())
                v.clear();
            else
                v.kind = Kind::Empty;
        }
    }
    // Going back to the mark also drops any frame pushed later, so frames must be popped in
    // reverse order of their pushes.
    m_chunk = mark.chunk;
    m_top = mark.top;
}

// This default and eval call each other: a node of an integer type must override evalInt or eval,
// or the two recurse without end. The same holds for evalReal and evalStr with their types. The
// field is read as it is, with no conversion from another kind.
qint64 Expr::evalInt(Ctx &c)
{
    return eval(c).i;
}

double Expr::evalReal(Ctx &c)
{
    return eval(c).d;
}

QString Expr::evalStr(Ctx &c)
{
    return eval(c).str;
}

Value Expr::eval(Ctx &c)
{
    switch (type ? type->k : Type::Void) {
    case Type::Int:
    case Type::Enum:
        return Value::ofInt(evalInt(c));
    case Type::Bool:
        return Value::ofBool(evalInt(c) != 0);
    case Type::Char:
        return Value::ofChar(evalInt(c));
    case Type::Real:
        return Value::ofReal(evalReal(c));
    case Type::Str:
        return Value::ofStr(evalStr(c));
    // Variants, sets, arrays, records and nodes without a type have no typed evaluator to fall
    // back on, so such nodes must override eval themselves.
    default:
        break;
    }
    raiseError(u"Internal error: value of this expression is not available"_s);
}

Value Desig::eval(Ctx &c)
{
    return *peek(c);
}

// The conversions below break out of their switch to reach this call when a kind or text doesn't
// fit. It doesn't return, so they need no result after it.
[[noreturn]] static void cannotConvert(const Value &v, const QString &to)
{
    QString from;
    switch (v.kind) {
    case Kind::Empty:
        from = u"Empty"_s;
        break;
    case Kind::Null:
        from = u"Null"_s;
        break;
    case Kind::Int:
        from = u"Integer"_s;
        break;
    case Kind::Real:
        from = u"Double"_s;
        break;
    case Kind::Bool:
        from = u"Boolean"_s;
        break;
    case Kind::Char:
    case Kind::Str:
        from = u"String"_s;
        break;
    default:
        from = u"Array"_s;
        break;
    }
    raiseError(u"Could not convert variant of type ("_s + from + u") into type ("_s + to + u")"_s);
}

QString valueToText(const Value &v, QChar dp)
{
    switch (v.kind) {
    // Null becomes text without an error here, whereas the conversions to numbers and Boolean
    // reject it.
    case Kind::Empty:
    case Kind::Null:
        return QString();
    case Kind::Int:
        return QString::number(v.i);
    case Kind::Real:
        return formatFloat(v.d, dp);
    case Kind::Bool:
        return v.i ? u"True"_s : u"False"_s;
    case Kind::Char:
        return QString(QChar(char16_t(v.i)));
    case Kind::Str:
        return v.str;
    default:
        break;
    }
    cannotConvert(v, u"String"_s);
}

static qint64 realToInt(double d, const Value &v)
{
    // With the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(d);
    // The bounds are -2^63, which fits, and 2^63, which doesn't, hence >= and <. NaN fails both
    // comparisons, so the negated test catches it as well.
    if (!(r >= -9.2233720368547758e18 && r < 9.2233720368547758e18))
        cannotConvert(v, u"Integer"_s);
    return qint64(r);
}

double variantToReal(const Value &v, QChar dp)
{
    switch (v.kind) {
    case Kind::Empty:
        return 0;
    case Kind::Int:
        return double(v.i);
    case Kind::Real:
        return v.d;
    case Kind::Bool:
        // True counts as -1 in arithmetic, so True + 1 is 0.
        return v.i ? -1 : 0;
    case Kind::Char:
    case Kind::Str: {
        double d;
        // Only decimal text passes: "$10" is 16 for variantToInt but an error here.
        if (parseFloat(valueToText(v, dp), dp, &d))
            return d;
        break;
    }
    default:
        break;
    }
    cannotConvert(v, u"Double"_s);
}

qint64 variantToInt(const Value &v, QChar dp)
{
    switch (v.kind) {
    case Kind::Empty:
        return 0;
    case Kind::Int:
        return v.i;
    case Kind::Real:
        return realToInt(v.d, v);
    case Kind::Bool:
        return v.i ? -1 : 0;
    case Kind::Char:
    case Kind::Str: {
        const QString s = valueToText(v, dp);
        qint64 i;
        // parseInt goes first because it takes hexadecimal and keeps large integers exact, which a
        // double can't above 2^53. The second attempt picks up "1e3", "2.5" (rounded to 2) and "12
        // " with its trailing blank.
        if (parseInt(s, &i))
            return i;
        double d;
        if (parseFloat(s, dp, &d))
            return realToInt(d, v);
        break;
    }
    default:
        break;
    }
    cannotConvert(v, u"Integer"_s);
}

bool variantToBool(const Value &v, QChar dp)
{
    switch (v.kind) {
    case Kind::Empty:
        return false;
    case Kind::Int:
    case Kind::Bool:
        return v.i != 0;
    case Kind::Real:
        return v.d != 0;
    case Kind::Char:
    case Kind::Str: {
        const QString s = valueToText(v, dp).trimmed();
        if (s.compare(u"true"_s, Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(u"false"_s, Qt::CaseInsensitive) == 0)
            return false;
        // Other text must be a number: "0" is false, "-1" is true, "yes" raises the conversion
        // error.
        double d;
        if (parseFloat(s, dp, &d))
            return d != 0;
        break;
    }
    default:
        break;
    }
    cannotConvert(v, u"Boolean"_s);
}

static bool isText(const Value &v)
{
    return v.kind == Kind::Str || v.kind == Kind::Char;
}

static qint64 addWrap(qint64 a, qint64 b)
{
    // Unsigned arithmetic wraps modulo 2^64, where signed overflow would be undefined: the largest
    // qint64 plus 1 gives the smallest.
    return qint64(quint64(a) + quint64(b));
}

static qint64 subWrap(qint64 a, qint64 b)
{
    return qint64(quint64(a) - quint64(b));
}

static qint64 mulWrap(qint64 a, qint64 b)
{
    return qint64(quint64(a) * quint64(b));
}

static int compareResult(VarOp op, int cmp)
{
    switch (op) {
    case VarOp::Eq:
        return cmp == 0;
    case VarOp::Ne:
        return cmp != 0;
    case VarOp::Lt:
        return cmp < 0;
    case VarOp::Le:
        return cmp <= 0;
    case VarOp::Gt:
        return cmp > 0;
    case VarOp::Ge:
        return cmp >= 0;
    default:
        return 0;
    }
}

Value variantOp(VarOp op, const Value &a, const Value &b, QChar dp)
{
    // Relies on the comparisons standing last in VarOp, from Eq on.
    const bool cmp = op >= VarOp::Eq;
    // Null is settled before any other kind. Arithmetic and logic with it give Null; Lt, Le, Gt
    // and Ge give False even for two Nulls, and only Eq and Ne can give True.
    if (a.kind == Kind::Null || b.kind == Kind::Null) {
        if (!cmp) {
            Value n;
            n.kind = Kind::Null;
            return n;
        }
        const bool bothNull = a.kind == b.kind;
        if (op == VarOp::Eq)
            return Value::ofBool(bothNull);
        if (op == VarOp::Ne)
            return Value::ofBool(!bothNull);
        return Value::ofBool(false);
    }
    if (a.kind == Kind::Agg || b.kind == Kind::Agg)
        raiseError(u"Invalid variant operation"_s);
    // Text with text (or nothing) stays text for "+" and the comparisons.
    const bool at = isText(a) || (a.kind == Kind::Empty && isText(b));
    // Empty counts as text only opposite text. Two Empty operands go on to the integer branch as
    // zeros.
    const bool bt = isText(b) || (b.kind == Kind::Empty && isText(a));
    // Text is compared by character, so "10" < "9" is True. With a number on one side the values
    // are used instead: "5" + 3 gives the real 8.
    if (at && bt && (op == VarOp::Add || cmp)) {
        const QString x = valueToText(a, dp), y = valueToText(b, dp);
        if (op == VarOp::Add) {
            checkStringLength(x.size() + y.size());
            return Value::ofStr(x + y);
        }
        return Value::ofBool(compareResult(op, x.compare(y)));
    }
    if (op == VarOp::And || op == VarOp::Or || op == VarOp::Xor) {
        if (a.kind == Kind::Bool && b.kind == Kind::Bool) {
            const bool x = a.i, y = b.i;
            return Value::ofBool(op == VarOp::And ? (x && y) : op == VarOp::Or ? (x || y) : (x != y));
        }
        // A Boolean mixed with another kind becomes -1 or 0, that is all bits or none: True and 6
        // gives 6.
        const qint64 x = variantToInt(a, dp), y = variantToInt(b, dp);
        return Value::ofInt(op == VarOp::And ? (x & y) : op == VarOp::Or ? (x | y) : (x ^ y));
    }
    if (op == VarOp::IntDiv || op == VarOp::Mod || op == VarOp::Shl || op == VarOp::Shr) {
        // Real operands are rounded before the operation, so 7.5 div 2 computes 8 / 2 = 4.
        const qint64 x = variantToInt(a, dp), y = variantToInt(b, dp);
        // Masking keeps the count in 0..63, as a C++ shift by 64 or more is undefined; a count of
        // 64 shifts by 0. Shr fills with zeros, so -1 shr 63 is 1.
        if (op == VarOp::Shl)
            return Value::ofInt(qint64(quint64(x) << (y & 63)));
        if (op == VarOp::Shr)
            return Value::ofInt(qint64(quint64(x) >> (y & 63)));
        if (y == 0)
            raiseError(u"Division by zero"_s);
        // The smallest qint64 divided by -1 overflows, so this case negates with wrap-around
        // instead.
        if (y == -1)
            return Value::ofInt(op == VarOp::Mod ? 0 : subWrap(0, x));
        return Value::ofInt(op == VarOp::Mod ? x % y : x / y);
    }
    // Without this branch variantToReal would turn True into -1 and sort it below False.
    if (a.kind == Kind::Bool && b.kind == Kind::Bool && cmp)
        return Value::ofBool(compareResult(op, int(a.i > b.i) - int(a.i < b.i)));
    const bool ints =
        (a.kind == Kind::Int || a.kind == Kind::Empty) && (b.kind == Kind::Int || b.kind == Kind::Empty);
    // Div is left to the real branch, so 1 / 2 gives 0.5.
    if (ints && op != VarOp::Div) {
        const qint64 x = a.kind == Kind::Int ? a.i : 0, y = b.kind == Kind::Int ? b.i : 0;
        switch (op) {
        case VarOp::Add:
            return Value::ofInt(addWrap(x, y));
        case VarOp::Sub:
            return Value::ofInt(subWrap(x, y));
        case VarOp::Mul:
            return Value::ofInt(mulWrap(x, y));
        // Only comparisons get here, since the other operators have returned above; a new operator
        // needs its own case.
        default:
            return Value::ofBool(compareResult(op, int(x > y) - int(x < y)));
        }
    }
    const double x = variantToReal(a, dp), y = variantToReal(b, dp);
    switch (op) {
    case VarOp::Add:
        return Value::ofReal(x + y);
    case VarOp::Sub:
        return Value::ofReal(x - y);
    case VarOp::Mul:
        return Value::ofReal(x * y);
    case VarOp::Div:
        if (y == 0)
            raiseError(u"Division by zero"_s);
        return Value::ofReal(x / y);
    default:
        return Value::ofBool(compareResult(op, int(x > y) - int(x < y)));
    }
}

Value variantNeg(const Value &a, QChar dp)
{
    if (a.kind == Kind::Null)
        return a;
    if (a.kind == Kind::Int)
        return Value::ofInt(subWrap(0, a.i));
    if (a.kind == Kind::Empty)
        return Value::ofInt(0);
    // Booleans and text end up real: the negative of True is 1, that of "5" is -5.
    return Value::ofReal(-variantToReal(a, dp));
}

Value variantNot(const Value &a, QChar dp)
{
    if (a.kind == Kind::Null)
        return a;
    if (a.kind == Kind::Bool)
        return Value::ofBool(!a.i);
    // The words "true" and "false" are negated logically, other text bitwise as an integer: not
    // "5" is -6.
    if (isText(a)) {
        const QString s = valueToText(a, dp).trimmed();
        if (s.compare(u"true"_s, Qt::CaseInsensitive) == 0 || s.compare(u"false"_s, Qt::CaseInsensitive) == 0)
            return Value::ofBool(!variantToBool(a, dp));
    }
    return Value::ofInt(~variantToInt(a, dp));
}

// The static type t, not v.kind, decides which field is read. A Char becomes a one-character
// string and an enumeration its ordinal number, so the variant no longer knows the original type;
// sets, arrays and records raise the error.
Value toVariant(const Value &v, const Type *t)
{
    switch (t->k) {
    case Type::Int:
    case Type::Enum:
        return Value::ofInt(v.i);
    case Type::Bool:
        return Value::ofBool(v.i != 0);
    case Type::Char:
        return Value::ofStr(QString(QChar(char16_t(v.i))));
    case Type::Real:
        return Value::ofReal(v.d);
    case Type::Str:
        return Value::ofStr(v.str);
    case Type::Variant:
        return v;
    default:
        break;
    }
    raiseError(u"Type mismatch"_s);
}

} // namespace vellumix::script
