/*
 * Forms the executable tree of a script: expressions yield values through evalInt, evalReal,
 * evalStr or eval, and statements run through exec, whose Flow tells the parent whether to go on,
 * break or exit. Desig nodes also find cells, with ref for writing and peek for reading. Run-time
 * state lies mainly in Ctx: the current frame, the globals and the display of enclosing frames,
 * which CallE::call switches and restores. A parent must ask for the form that fits the node's
 * type, since many overrides read one Value member without checking its kind. Errors travel as
 * ScriptError exceptions.
 */
#pragma once
// The node kinds of compiled scripts. Each expression node evaluates in its natural form
// (ordinals as integers, reals as doubles, texts as QString) so the hot paths do no type tests.

#include "script/runtime.h"

#include <cmath>

namespace vellumix::script {

// Signed overflow is undefined in C++, so the sum is formed unsigned and wraps: the largest qint64
// plus 1 gives the smallest. subW and mulW work the same way.
inline qint64 addW(qint64 a, qint64 b)
{
    return qint64(quint64(a) + quint64(b));
}
inline qint64 subW(qint64 a, qint64 b)
{
    return qint64(quint64(a) - quint64(b));
}
inline qint64 mulW(qint64 a, qint64 b)
{
    return qint64(quint64(a) * quint64(b));
}

[[noreturn]] void raiseIndex();
[[noreturn]] void raiseDivZero();

// ---- constants and variables ----

struct ConstE final : Expr
{
    // Must be held in the form natural to the type, as each getter returns its member unconverted.
    Value v;
    ConstE(Type *t, Value val) : v(std::move(val))
    {
        type = t;
        isConst = true;
    }
    qint64 evalInt(Ctx &) override { return v.i; }
    double evalReal(Ctx &) override { return v.d; }
    QString evalStr(Ctx &) override { return v.str; }
    Value eval(Ctx &) override { return v; }
};

struct LocalD final : Desig
{
    int slot;
    LocalD(Type *t, int s) : slot(s) { type = t; }
    // Through h, ref reports the aggregate that contains the cell, or null for a plain variable.
    // CallE::call uses this to decide whether a var argument needs a pin.
    Value *ref(Ctx &c, Aggregate **h) override
    {
        *h = nullptr;
        return &c.frame[slot];
    }
    const Value *peek(Ctx &c) override { return &c.frame[slot]; }
    qint64 evalInt(Ctx &c) override { return c.frame[slot].i; }
    double evalReal(Ctx &c) override { return c.frame[slot].d; }
    QString evalStr(Ctx &c) override { return c.frame[slot].str; }
};

struct GlobalD final : Desig
{
    int slot;
    GlobalD(Type *t, int s) : slot(s) { type = t; }
    Value *ref(Ctx &c, Aggregate **h) override
    {
        *h = nullptr;
        return &c.globals[slot];
    }
    const Value *peek(Ctx &c) override { return &c.globals[slot]; }
    qint64 evalInt(Ctx &c) override { return c.globals[slot].i; }
    double evalReal(Ctx &c) override { return c.globals[slot].d; }
    QString evalStr(Ctx &c) override { return c.globals[slot].str; }
};

// A variable of an enclosing routine, reached through the display entry that CallE::call sets for
// each level while a routine of that level runs.
struct OuterD final : Desig
{
    int level, slot;
    OuterD(Type *t, int l, int s) : level(l), slot(s) { type = t; }
    Value *ref(Ctx &c, Aggregate **h) override
    {
        *h = nullptr;
        return &c.display[level][slot];
    }
    const Value *peek(Ctx &c) override { return &c.display[level][slot]; }
};

// A var parameter: the slot holds a reference to the caller's cell.
struct VarParamD final : Desig
{
    int level, slot;
    // True when the parameter belongs to the running routine, so its slot is in c.frame; otherwise
    // it is looked up through the display.
    bool local;
    VarParamD(Type *t, int l, int s, bool isLocal) : level(l), slot(s), local(isLocal) { type = t; }
    Value &cell(Ctx &c) { return local ? c.frame[slot] : c.display[level][slot]; }
    // A plain Ref points straight at the cell; the other form keeps the target in a box beside the
    // pinned aggregate.
    static Value *target(Value &v) { return v.kind == Kind::Ref ? v.ref : v.box->target; }
    Value *ref(Ctx &c, Aggregate **h) override
    {
        Value &v = cell(c);
        if (v.kind == Kind::Ref) {
            *h = nullptr;
            return v.ref;
        }
        *h = v.box->pin;
        // Gives the final cell and its holder, not this parameter's slot, so passing a var
        // parameter on to another call pins the same aggregate and builds no chain of references.
        return v.box->target;
    }
    const Value *peek(Ctx &c) override { return target(cell(c)); }
    qint64 evalInt(Ctx &c) override { return target(cell(c))->i; }
    double evalReal(Ctx &c) override { return target(cell(c))->d; }
    QString evalStr(Ctx &c) override { return target(cell(c))->str; }
};

// Reads a temporary value of any expression (an aggregate returned by a function, a constant).
inline const Value *peekOf(Expr *e, Ctx &c, Value &tmp)
{
    // A designator is read in place. Other results live in tmp, so the caller must keep tmp alive
    // as long as it uses the pointer.
    if (auto *d = dynamic_cast<Desig *>(e))
        return d->peek(c);
    tmp = e->eval(c);
    return &tmp;
}

// An element of an array. Reading goes through peek, which leaves shared aggregates shared;
// writing goes through ref, which first makes the aggregate unique.
struct IndexD final : Desig
{
    Expr *base; // a Desig for writes
    Expr *index;
    qint64 lo;
    bool dynamic;
    bool baseIsDesig;
    IndexD(Type *t, Expr *b, Expr *i, qint64 low, bool dyn);
    size_t position(qint64 i, const Aggregate *a) const
    {
        // Turns a script index into a position from 0: with lo = 5, index 7 gives 2, and 4 gives
        // -1 and raises. If the subtraction wraps, as for the smallest qint64 with lo = 1, the
        // result is huge and fails the size test.
        const qint64 p = subW(i, lo);
        if (p < 0 || quint64(p) >= a->items.size())
            raiseIndex();
        return size_t(p);
    }
    // Bases and indexes that are variables of the current frame or globals, and bases that are
    // themselves array cells (m[i, j]), are reached without a virtual call.
    int slotKind = 0; // 1: local, 2: global, 3: another IndexD
    int slot = 0;
    int indexKind = 0; // 1: local, 2: global
    int indexSlot = 0;
    qint64 indexValue(Ctx &c)
    {
        if (indexKind == 1)
            return c.frame[indexSlot].i;
        if (indexKind == 2)
            return c.globals[indexSlot].i;
        return index->evalInt(c);
    }
    Value *baseCell(Ctx &c)
    {
        // Receives the holder of the outer cell, which is not needed: only the innermost aggregate
        // is reported by ref.
        Aggregate *outer;
        switch (slotKind) {
        case 1:
            return &c.frame[slot];
        case 2:
            return &c.globals[slot];
        case 3:
            return static_cast<IndexD *>(base)->ref(c, &outer);
        default:
            return static_cast<Desig *>(base)->ref(c, &outer);
        }
    }
    Value *ref(Ctx &c, Aggregate **h) override
    {
        // The index comes first because evaluating it may run script code that resizes the array;
        // a base cell found earlier could then be stale.
        const qint64 i = indexValue(c);
        Value *b = baseCell(c);
        // Copy on write: with more than one owner the cell gets its own aggregate before an
        // element is handed out, so a write is not seen through the other owners. Testing refs
        // here spares the call in the common case.
        Aggregate *a = b->agg->refs > 1 ? uniqueAgg(*b) : b->agg;
        *h = a;
        return &a->items[position(i, a)];
    }
    // Keeps a temporary base alive after peek returns, since the result points into it. The
    // pointer is good only until the next peek of this node replaces the temporary.
    Value m_tmp;
    const Value *peek(Ctx &c) override
    {
        const qint64 i = indexValue(c);
        const Value *b;
        switch (slotKind) {
        case 1:
            b = &c.frame[slot];
            break;
        case 2:
            b = &c.globals[slot];
            break;
        case 3:
            b = static_cast<IndexD *>(base)->peek(c);
            break;
        default:
            if (baseIsDesig) {
                b = static_cast<Desig *>(base)->peek(c);
            } else {
                m_tmp = base->eval(c);
                b = &m_tmp;
            }
            break;
        }
        return &b->agg->items[position(i, b->agg)];
    }
    qint64 evalInt(Ctx &c) override { return peek(c)->i; }
    double evalReal(Ctx &c) override { return peek(c)->d; }
    QString evalStr(Ctx &c) override { return peek(c)->str; }
};

// A field of a record, addressed by its position in items. No bounds check is made, so the field
// number must fit the base type.
struct FieldD final : Desig
{
    Expr *base;
    int field;
    bool baseIsDesig;
    FieldD(Type *t, Expr *b, int f) : base(b), field(f), baseIsDesig(dynamic_cast<Desig *>(b) != nullptr)
    {
        type = t;
        depth = b->depth + 1;
    }
    Value *ref(Ctx &c, Aggregate **h) override
    {
        Aggregate *outer;
        Value *b = static_cast<Desig *>(base)->ref(c, &outer);
        // Each level of a path is made unique from the outside in, so a write to a.b.c reaches no
        // other record that shared a or b.
        Aggregate *a = uniqueAgg(*b);
        *h = a;
        return &a->items[size_t(field)];
    }
    // Holds the record when the base is not a designator, such as a function result, so the
    // returned field pointer stays valid until the next peek.
    Value m_tmp;
    const Value *peek(Ctx &c) override
    {
        if (baseIsDesig)
            return &static_cast<Desig *>(base)->peek(c)->agg->items[size_t(field)];
        m_tmp = base->eval(c);
        return &m_tmp.agg->items[size_t(field)];
    }
};

// Reads one character of a text, counting from 1: index 2 of 'abc' gives 98, the code of 'b'.
// Index 0 or one past the length raises.
struct StrIndexE final : Expr
{
    Expr *base, *index;
    StrIndexE(Type *t, Expr *b, Expr *i) : base(b), index(i)
    {
        type = t;
        depth = std::max(b->depth, i->depth) + 1;
    }
    qint64 evalInt(Ctx &c) override
    {
        const qint64 i = index->evalInt(c);
        Value tmp;
        const Value *s = peekOf(base, c, tmp);
        // A Char base counts as a text of length one, and its code is in i, not in str, so it
        // needs its own branch.
        if (base->type->k == Type::Char) {
            if (i != 1)
                raiseIndex();
            return s->i;
        }
        if (i < 1 || i > s->str.size())
            raiseIndex();
        return s->str.at(qsizetype(i - 1)).unicode();
    }
};

// ---- conversions ----

struct IntToRealE final : Expr
{
    Expr *a;
    IntToRealE(Type *t, Expr *x) : a(x)
    {
        type = t;
        depth = x->depth + 1;
    }
    double evalReal(Ctx &c) override { return double(a->evalInt(c)); }
};

struct CharToStrE final : Expr
{
    Expr *a;
    CharToStrE(Type *t, Expr *x) : a(x)
    {
        type = t;
        depth = x->depth + 1;
    }
    QString evalStr(Ctx &c) override { return QString(QChar(char16_t(a->evalInt(c)))); }
};

struct ToVariantE final : Expr
{
    Expr *a;
    ToVariantE(Type *t, Expr *x) : a(x)
    {
        type = t;
        depth = x->depth + 1;
    }
    // The static type of the operand goes along, since the value alone need not tell how the
    // script declared it.
    Value eval(Ctx &c) override { return toVariant(a->eval(c), a->type); }
};

// Converts a variant to a typed value at run time, using the decimal point set in the context.
struct VariantToE final : Expr
{
    Expr *a;
    VariantToE(Type *t, Expr *x) : a(x)
    {
        type = t;
        depth = x->depth + 1;
    }
    qint64 evalInt(Ctx &c) override;
    double evalReal(Ctx &c) override { return variantToReal(a->eval(c), c.decimalPoint); }
    QString evalStr(Ctx &c) override { return valueToText(a->eval(c), c.decimalPoint); }
    Value eval(Ctx &c) override;
};

// Typecasts between ordinal types: Char(65), Integer('A'), Boolean(1), TColor(2).
struct OrdCastE final : Expr
{
    Expr *a;
    OrdCastE(Type *t, Expr *x) : a(x)
    {
        type = t;
        depth = x->depth + 1;
    }
    qint64 evalInt(Ctx &c) override
    {
        const qint64 v = a->evalInt(c);
        if (type->k == Type::Int)
            return wrapInt(v, type->rep);
        // Keeps the low 16 bits, so 65601 becomes 65, the code of 'A'.
        if (type->k == Type::Char)
            return qint64(quint16(quint64(v)));
        // Any nonzero value becomes 1, so that later comparisons of Booleans as integers hold.
        if (type->k == Type::Bool)
            return v != 0;
        return v;
    }
};

// ---- arithmetic ----

enum class BinOp : quint8
{
    // One operator list serves integers, reals, texts and sets; each node handles the part that
    // makes sense for its operands.
    Add,
    Sub,
    Mul,
    RDiv,
    Div,
    Mod,
    And,
    Or,
    Xor,
    Shl,
    Shr,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge
};

// Picks the operation at compile time. Arithmetic wraps, comparisons give 0 or 1, and shift counts
// use their low 6 bits, so a shift by 64 moves nothing. Shr fills with zeros: -1 shr 60 is 15. Mod
// follows the sign of the left operand: -7 mod 3 is -1.
template <BinOp Op> inline qint64 intOp(qint64 x, qint64 y)
{
    if constexpr (Op == BinOp::Add)
        return addW(x, y);
    else if constexpr (Op == BinOp::Sub)
        return subW(x, y);
    else if constexpr (Op == BinOp::Mul)
        return mulW(x, y);
    else if constexpr (Op == BinOp::Div || Op == BinOp::Mod) {
        if (y == 0)
            raiseDivZero();
        // Dividing the smallest qint64 by -1 overflows, which traps on common processors. Negating
        // with wrap-around gives the quotient for every x, and the remainder is 0.
        if (y == -1)
            return Op == BinOp::Div ? subW(0, x) : 0;
        return Op == BinOp::Div ? x / y : x % y;
    } else if constexpr (Op == BinOp::And)
        return x & y;
    else if constexpr (Op == BinOp::Or)
        return x | y;
    else if constexpr (Op == BinOp::Xor)
        return x ^ y;
    else if constexpr (Op == BinOp::Shl)
        return qint64(quint64(x) << (y & 63));
    else if constexpr (Op == BinOp::Shr)
        return qint64(quint64(x) >> (y & 63));
    else if constexpr (Op == BinOp::Eq)
        return x == y;
    else if constexpr (Op == BinOp::Ne)
        return x != y;
    else if constexpr (Op == BinOp::Lt)
        return x < y;
    else if constexpr (Op == BinOp::Le)
        return x <= y;
    else if constexpr (Op == BinOp::Gt)
        return x > y;
    else
        return x >= y;
}

template <BinOp Op> struct IntBinE final : Expr
{
    Expr *l, *r;
    IntBinE(Type *t, Expr *a, Expr *b) : l(a), r(b)
    {
        type = t;
        depth = std::max(a->depth, b->depth) + 1;
    }
    qint64 evalInt(Ctx &c) override { return intOp<Op>(l->evalInt(c), r->evalInt(c)); }
};

// The same with a constant right operand, the common "i + 1", "n mod 3", "x = 0".
template <BinOp Op> struct IntBinKE final : Expr
{
    Expr *l;
    qint64 k;
    IntBinKE(Type *t, Expr *a, qint64 v) : l(a), k(v)
    {
        type = t;
        depth = a->depth + 1;
    }
    // A constant divisor of 0 still raises here, when the expression runs.
    qint64 evalInt(Ctx &c) override { return intOp<Op>(l->evalInt(c), k); }
};

// Integer operators whose operands are variables of the current frame (1), globals (2) or a
// constant (3): the operands are read in place, with no virtual call.
template <int K> inline qint64 fetchInt(Ctx &c, int slot, qint64 k)
{
    if constexpr (K == 1)
        return c.frame[slot].i;
    else if constexpr (K == 2)
        return c.globals[slot].i;
    else
        return k;
}

template <BinOp Op, int LK, int RK> struct IntVarE final : Expr
{
    int ls, rs;
    qint64 k;
    // Only the right side can be a constant, as evalInt passes 0 for the left one. No child nodes
    // exist, so depth is left at its default.
    IntVarE(Type *t, int l, int r, qint64 v) : ls(l), rs(r), k(v) { type = t; }
    qint64 evalInt(Ctx &c) override { return intOp<Op>(fetchInt<LK>(c, ls, 0), fetchInt<RK>(c, rs, k)); }
};

// Serves two groups of operators: evalReal is for arithmetic and evalInt for comparisons. The
// final else of each takes whatever is left, division in one and >= in the other, so the builder
// must call the form that fits Op.
template <BinOp Op> struct RealBinE final : Expr
{
    Expr *l, *r;
    RealBinE(Type *t, Expr *a, Expr *b) : l(a), r(b)
    {
        type = t;
        depth = std::max(a->depth, b->depth) + 1;
    }
    double evalReal(Ctx &c) override
    {
        const double x = l->evalReal(c), y = r->evalReal(c);
        if constexpr (Op == BinOp::Add)
            return x + y;
        else if constexpr (Op == BinOp::Sub)
            return x - y;
        else if constexpr (Op == BinOp::Mul)
            return x * y;
        else {
            // Also true for negative zero, so no division yields an infinity from a zero divisor.
            if (y == 0)
                raiseDivZero();
            return x / y;
        }
    }
    qint64 evalInt(Ctx &c) override
    {
        const double x = l->evalReal(c), y = r->evalReal(c);
        if constexpr (Op == BinOp::Eq)
            return x == y;
        else if constexpr (Op == BinOp::Ne)
            return x != y;
        else if constexpr (Op == BinOp::Lt)
            return x < y;
        else if constexpr (Op == BinOp::Le)
            return x <= y;
        else if constexpr (Op == BinOp::Gt)
            return x > y;
        else
            return x >= y;
    }
};

template <BinOp Op> struct StrCmpE final : Expr
{
    Expr *l, *r;
    StrCmpE(Type *t, Expr *a, Expr *b) : l(a), r(b)
    {
        type = t;
        depth = std::max(a->depth, b->depth) + 1;
    }
    qint64 evalInt(Ctx &c) override
    {
        // The comparison goes by UTF-16 code unit with case respected, so 'B' (66) sorts before
        // 'a' (97).
        const int x = l->evalStr(c).compare(r->evalStr(c));
        if constexpr (Op == BinOp::Eq)
            return x == 0;
        else if constexpr (Op == BinOp::Ne)
            return x != 0;
        else if constexpr (Op == BinOp::Lt)
            return x < 0;
        else if constexpr (Op == BinOp::Le)
            return x <= 0;
        else if constexpr (Op == BinOp::Gt)
            return x > 0;
        else
            return x >= 0;
    }
};

struct IntNegE final : Expr
{
    Expr *a;
    IntNegE(Type *t, Expr *x) : a(x)
    {
        type = t;
        depth = x->depth + 1;
    }
    // Subtracting from 0 with wrap-around leaves the smallest qint64 as it is instead of
    // overflowing.
    qint64 evalInt(Ctx &c) override { return subW(0, a->evalInt(c)); }
};

struct RealNegE final : Expr
{
    Expr *a;
    RealNegE(Type *t, Expr *x) : a(x)
    {
        type = t;
        depth = x->depth + 1;
    }
    double evalReal(Ctx &c) override { return -a->evalReal(c); }
};

struct NotE final : Expr
{
    Expr *a;
    bool boolean;
    NotE(Type *t, Expr *x, bool b) : a(x), boolean(b)
    {
        type = t;
        depth = x->depth + 1;
    }
    // The two meanings must not be mixed: for a Boolean 1 the logical form gives 0, while the
    // bitwise one gives -2, which a condition would still take as true.
    qint64 evalInt(Ctx &c) override { return boolean ? !a->evalInt(c) : ~a->evalInt(c); }
};

// Short-circuit and/or: the right side is not evaluated once the left one settles the result, so a
// guard such as a bounds test on the left protects the right.
struct AndThenE final : Expr
{
    Expr *l, *r;
    bool isOr;
    AndThenE(Type *t, Expr *a, Expr *b, bool o) : l(a), r(b), isOr(o)
    {
        type = t;
        depth = std::max(a->depth, b->depth) + 1;
    }
    qint64 evalInt(Ctx &c) override
    {
        if (isOr)
            return l->evalInt(c) || r->evalInt(c);
        return l->evalInt(c) && r->evalInt(c);
    }
};

struct ConcatE final : Expr
{
    // Needs at least one entry, since evalStr reads the first without a test.
    std::vector<Expr *> parts;
    explicit ConcatE(Type *t) { type = t; }
    QString evalStr(Ctx &c) override
    {
        QString first = parts[0]->evalStr(c);
        for (size_t i = 1; i < parts.size(); ++i) {
            const QString s = parts[i]->evalStr(c);
            // Checked before each append, so an oversized text is refused before memory is taken
            // for it.
            checkStringLength(first.size() + s.size());
            first.append(s);
        }
        // Long results cost extra in proportion to their size: 8000 characters add 500 steps,
        // while 4096 or fewer add none.
        if (first.size() > 4096)
            chargeSteps(c, first.size() >> 4);
        return first;
    }
};

struct VarBinE final : Expr
{
    VarOp op;
    Expr *l, *r;
    VarBinE(Type *t, VarOp o, Expr *a, Expr *b) : op(o), l(a), r(b)
    {
        type = t;
        depth = std::max(a->depth, b->depth) + 1;
    }
    Value eval(Ctx &c) override
    {
        // Separate statements fix the order, left before right, which shows when both operands
        // call functions with side effects.
        Value x = l->eval(c);
        Value y = r->eval(c);
        return variantOp(op, x, y, c.decimalPoint);
    }
    qint64 evalInt(Ctx &c) override { return eval(c).i; } // comparisons give Bool values
};

struct VarUnE final : Expr
{
    Expr *a;
    bool isNot;
    VarUnE(Type *t, Expr *x, bool n) : a(x), isNot(n)
    {
        type = t;
        depth = x->depth + 1;
    }
    Value eval(Ctx &c) override
    {
        return isNot ? variantNot(a->eval(c), c.decimalPoint) : variantNeg(a->eval(c), c.decimalPoint);
    }
};

// ---- sets ----

inline bool setHas(const Aggregate *a, qint64 v)
{
    // Values outside 0..255 are simply not members; the range test also keeps the word index
    // within the four words.
    return v >= 0 && v < 256 && (a->bits[size_t(v >> 6)] >> (v & 63)) & 1;
}

struct SetCtorE final : Expr
{
    std::vector<std::pair<Expr *, Expr *>> ranges; // second may be null
    explicit SetCtorE(Type *t) { type = t; }
    Value eval(Ctx &c) override;
};

struct InE final : Expr
{
    // The tested value is evaluated before the set.
    Expr *e, *set;
    InE(Type *t, Expr *x, Expr *s) : e(x), set(s)
    {
        type = t;
        depth = std::max(x->depth, s->depth) + 1;
    }
    qint64 evalInt(Ctx &c) override
    {
        const qint64 v = e->evalInt(c);
        Value tmp;
        const Value *s = peekOf(set, c, tmp);
        return setHas(s->agg, v);
    }
};

struct SetBinE final : Expr
{
    BinOp op;
    Expr *l, *r;
    SetBinE(Type *t, BinOp o, Expr *a, Expr *b) : op(o), l(a), r(b)
    {
        type = t;
        depth = std::max(a->depth, b->depth) + 1;
    }
    Value eval(Ctx &c) override;
    // Eq, Ne, Le (subset) and Ge (superset) are answered; other operators give 0.
    qint64 evalInt(Ctx &c) override; // comparisons
};

// ---- calls ----

struct CallE final : Expr
{
    Routine *routine;
    // Must match the routine's parameters in number and order, and an argument for a var parameter
    // must be a Desig, because call casts it unchecked.
    std::vector<Expr *> args;
    explicit CallE(Routine *r) : routine(r) { type = r->result; }
    // Runs the routine; take(resultCell) is called before its frame goes.
    template <class Take> void call(Ctx &c, Take &&take);
    void invoke(Ctx &c, Value *out);
    qint64 evalInt(Ctx &c) override;
    double evalReal(Ctx &c) override;
    QString evalStr(Ctx &c) override;
    Value eval(Ctx &c) override;
};

using NativeFn = void (*)(Ctx &c, Expr *const *args, size_t n, Value &out);

// Calls a library function. Each getter charges the steps, runs the function on a fresh Value and
// takes out one member, so the function must fill the member that belongs to the node's type.
struct NativeE final : Expr
{
    NativeFn fn;
    std::vector<Expr *> args;
    NativeE(Type *t, NativeFn f, std::vector<Expr *> a) : fn(f), args(std::move(a))
    {
        type = t;
        // One more than the deepest argument, as in the operator nodes; without arguments the
        // default stays.
        for (Expr *x : args)
            depth = std::max(depth, x->depth + 1);
    }
    qint64 evalInt(Ctx &c) override
    {
        chargeSteps(c, kNativeSteps);
        Value v;
        fn(c, args.data(), args.size(), v);
        return v.i;
    }
    double evalReal(Ctx &c) override
    {
        chargeSteps(c, kNativeSteps);
        Value v;
        fn(c, args.data(), args.size(), v);
        return v.d;
    }
    QString evalStr(Ctx &c) override
    {
        chargeSteps(c, kNativeSteps);
        Value v;
        fn(c, args.data(), args.size(), v);
        // The explicit move is needed because a member of a local is not moved on return by
        // itself.
        return std::move(v.str);
    }
    Value eval(Ctx &c) override
    {
        chargeSteps(c, kNativeSteps);
        Value v;
        fn(c, args.data(), args.size(), v);
        return v;
    }
};

// ---- statements ----

struct BlockS final : Stmt
{
    // Entries must not be null, as exec calls each without a test.
    std::vector<Stmt *> list;
    Flow exec(Ctx &c) override;
};

struct ExprS final : Stmt
{
    Expr *e;
    explicit ExprS(Expr *x) : e(x) {}
    Flow exec(Ctx &c) override
    {
        // Run for its side effects; the value is dropped at once.
        e->eval(c);
        return Flow::Normal;
    }
};

struct CallS final : Stmt
{
    CallE *call;
    explicit CallS(CallE *x) : call(x) {}
    Flow exec(Ctx &c) override
    {
        // Receives the result of a function called as a statement and releases it at the end of
        // exec.
        Value v;
        call->invoke(c, &v);
        return Flow::Normal;
    }
};

// Stores into a typed cell. The value is computed before the cell is found, so a call on the right
// that resizes an array cannot leave the left side pointing at freed cells.
struct AssignOrdS final : Stmt
{
    Desig *d;
    Expr *e;
    IntRep rep;
    // When false the value is stored as it comes and rep is not used.
    bool wrap;
    AssignOrdS(Desig *x, Expr *y, IntRep r, bool w) : d(x), e(y), rep(r), wrap(w) {}
    Flow exec(Ctx &c) override
    {
        qint64 v = e->evalInt(c);
        if (wrap)
            v = wrapInt(v, rep);
        Aggregate *h;
        d->ref(c, &h)->i = v;
        return Flow::Normal;
    }
};

// Shortcut for a plain local target. Calls inside e switch c.frame, but FrameGuard puts it back,
// so the slot belongs to the running routine again at the store.
struct AssignOrdLocalS final : Stmt
{
    int slot;
    Expr *e;
    IntRep rep;
    AssignOrdLocalS(int s, Expr *y, IntRep r) : slot(s), e(y), rep(r) {}
    Flow exec(Ctx &c) override
    {
        c.frame[slot].i = wrapInt(e->evalInt(c), rep);
        return Flow::Normal;
    }
};

struct AssignOrdGlobalS final : Stmt
{
    int slot;
    Expr *e;
    IntRep rep;
    AssignOrdGlobalS(int s, Expr *y, IntRep r) : slot(s), e(y), rep(r) {}
    Flow exec(Ctx &c) override
    {
        c.globals[slot].i = wrapInt(e->evalInt(c), rep);
        return Flow::Normal;
    }
};

struct AssignRealS final : Stmt
{
    Desig *d;
    Expr *e;
    RealRep rep;
    AssignRealS(Desig *x, Expr *y, RealRep r) : d(x), e(y), rep(r) {}
    Flow exec(Ctx &c) override;
};

// Ordered like AssignOrdS, and the text is moved into the cell, not copied. If the right side
// raises, the target keeps its old text.
struct AssignStrS final : Stmt
{
    Desig *d;
    Expr *e;
    AssignStrS(Desig *x, Expr *y) : d(x), e(y) {}
    Flow exec(Ctx &c) override
    {
        QString v = e->evalStr(c);
        Aggregate *h;
        d->ref(c, &h)->str = std::move(v);
        return Flow::Normal;
    }
};

// s := s + x, appended in place.
struct AppendStrS final : Stmt
{
    Desig *d;
    // What follows s on the right side, without s itself; at least one entry is needed.
    std::vector<Expr *> parts;
    explicit AppendStrS(Desig *x) : d(x) {}
    Flow exec(Ctx &c) override
    {
        if (parts.size() == 1) {
            const QString v = parts[0]->evalStr(c);
            Aggregate *h;
            QString &s = d->ref(c, &h)->str;
            checkStringLength(s.size() + v.size());
            s.append(v);
            return Flow::Normal;
        }
        // The parts are joined before s is touched, so a part that reads s sees the old text: with
        // s = 'a', s := s + 'b' + s builds 'ba' first and ends as 'aba'.
        QString v = parts[0]->evalStr(c);
        for (size_t i = 1; i < parts.size(); ++i)
            v.append(parts[i]->evalStr(c));
        Aggregate *h;
        QString &s = d->ref(c, &h)->str;
        checkStringLength(s.size() + v.size());
        s.append(v);
        return Flow::Normal;
    }
};

struct AssignValS final : Stmt
{
    Desig *d;
    Expr *e;
    AssignValS(Desig *x, Expr *y) : d(x), e(y) {}
    Flow exec(Ctx &c) override
    {
        // The value passes through shareForStore before it enters a cell, just as by-value
        // arguments do in CallE::call.
        Value v = shareForStore(e->eval(c));
        Aggregate *h;
        *d->ref(c, &h) = std::move(v);
        return Flow::Normal;
    }
};

// Replaces one character of a text in place, counting from 1. The text cannot grow this way: an
// index just past the end raises.
struct StrCharAssignS final : Stmt
{
    Desig *d;
    Expr *index, *e;
    StrCharAssignS(Desig *x, Expr *i, Expr *y) : d(x), index(i), e(y) {}
    Flow exec(Ctx &c) override
    {
        // Index and character are evaluated before the cell is found, and the bounds test comes
        // last, so it sees the length left by any call in them.
        const qint64 i = index->evalInt(c);
        const qint64 ch = e->evalInt(c);
        Aggregate *h;
        QString &s = d->ref(c, &h)->str;
        if (i < 1 || i > s.size())
            raiseIndex();
        s[qsizetype(i - 1)] = QChar(char16_t(ch));
        return Flow::Normal;
    }
};

struct IfS final : Stmt
{
    Expr *cond;
    // Either branch may be null, which does nothing and lets the flow go on.
    Stmt *then, *otherwise;
    IfS(Expr *c, Stmt *t, Stmt *e) : cond(c), then(t), otherwise(e) {}
    Flow exec(Ctx &c) override
    {
        if (cond->evalInt(c))
            return then ? then->exec(c) : Flow::Normal;
        return otherwise ? otherwise->exec(c) : Flow::Normal;
    }
};

struct WhileS final : Stmt
{
    Expr *cond;
    Stmt *body;
    WhileS(Expr *c, Stmt *b) : cond(c), body(b) {}
    Flow exec(Ctx &c) override
    {
        while (cond->evalInt(c)) {
            // Charged per round and outside the body test, so an empty endless loop still uses up
            // steps.
            chargeSteps(c, kLoopSteps);
            if (body) {
                const Flow f = body->exec(c);
                // Break ends here and becomes Normal for the parent, while Exit is handed on. Any
                // other flow starts the next round.
                if (f == Flow::Break)
                    break;
                if (f == Flow::Exit)
                    return f;
            }
        }
        return Flow::Normal;
    }
};

struct RepeatS final : Stmt
{
    // Must not be null, unlike the body of WhileS.
    Stmt *body;
    Expr *cond;
    RepeatS(Stmt *b, Expr *c) : body(b), cond(c) {}
    Flow exec(Ctx &c) override
    {
        // The body runs at least once, and the loop ends when the condition becomes true. A Break
        // leaves without evaluating the condition.
        do {
            chargeSteps(c, kLoopSteps);
            const Flow f = body->exec(c);
            if (f == Flow::Break)
                break;
            if (f == Flow::Exit)
                return f;
        } while (!cond->evalInt(c));
        return Flow::Normal;
    }
};

// Counts with a private variable and writes it to the script's counter each round, so an
// assignment to the counter in the body does not change the number of rounds.
struct ForS final : Stmt
{
    Desig *var;
    Expr *from, *to;
    bool down;
    IntRep rep;
    bool wrap;
    Stmt *body;
    ForS(Desig *v, Expr *f, Expr *t, bool d, IntRep r, bool w, Stmt *b)
        : var(v), from(f), to(t), down(d), rep(r), wrap(w), body(b)
    {}
    int slotKind = 0; // 1: a local, 2: a global counter, written without a virtual call
    int slot = 0;
    Flow exec(Ctx &c) override
    {
        // Both bounds are evaluated once, before the counter is written, so later changes to
        // variables in them have no effect. For an empty range the counter keeps its old value.
        const qint64 a = from->evalInt(c);
        const qint64 b = to->evalInt(c);
        if (down ? a < b : a > b)
            return Flow::Normal;
        qint64 i = a;
        while (true) {
            chargeSteps(c, kLoopSteps);
            Value *cell;
            if (slotKind == 1) {
                cell = &c.frame[slot];
            } else if (slotKind == 2) {
                cell = &c.globals[slot];
            } else {
                Aggregate *h;
                cell = var->ref(c, &h);
            }
            cell->i = wrap ? wrapInt(i, rep) : i;
            if (body) {
                const Flow f = body->exec(c);
                if (f == Flow::Break)
                    break;
                if (f == Flow::Exit)
                    return f;
            }
            // Tested before stepping, so i never goes past b. With b at the largest qint64, a step
            // followed by a comparison would overflow.
            if (i == b)
                break;
            i = down ? i - 1 : i + 1;
        }
        return Flow::Normal;
    }
};

struct CaseS final : Stmt
{
    Expr *e;
    // Selects how the value and labels are compared: as texts through str, or as ordinals through
    // i. The labels must be stored in the same form.
    bool strings;
    struct Arm
    {
        // A single label has the same value at both ends.
        std::vector<std::pair<Value, Value>> labels; // inclusive ranges
        Stmt *body;
    };
    std::vector<Arm> arms;
    Stmt *otherwise = nullptr;
    Flow exec(Ctx &c) override;
};

struct TryExceptS final : Stmt
{
    Stmt *body;
    struct Handler
    {
        Desig *var; // E in "on E: Exception do", may be null
        Stmt *body;
    };
    // Distinct from hasHandlers, which decides whether the error may be dropped silently: without
    // it an empty except part swallows the error, with it an error that nothing takes is raised
    // again.
    std::vector<Handler> handlers;
    Stmt *plain = nullptr; // except-part without "on" handlers, or the else of them
    bool hasHandlers = false;
    Flow exec(Ctx &c) override;
};

struct TryFinallyS final : Stmt
{
    // Neither part may be null, as both are run without a test.
    Stmt *body, *fin;
    TryFinallyS(Stmt *b, Stmt *f) : body(b), fin(f) {}
    Flow exec(Ctx &c) override;
};

struct RaiseS final : Stmt
{
    Expr *message; // null: raise the handled exception again
    explicit RaiseS(Expr *m) : message(m) {}
    Flow exec(Ctx &c) override;
};

// Does no work but return its fixed Flow, which blocks pass upwards until a loop or the routine
// call absorbs it.
struct FlowS final : Stmt
{
    Flow f;
    explicit FlowS(Flow x) : f(x) {}
    Flow exec(Ctx &) override { return f; }
};

// Exit(value): stores the result, then leaves the routine.
struct ExitValueS final : Stmt
{
    // Usually an assignment to the result slot; it must run first, since CallE::call reads that
    // slot as soon as the body returns. If it raises, the Exit does not happen.
    Stmt *store;
    explicit ExitValueS(Stmt *s) : store(s) {}
    Flow exec(Ctx &c) override
    {
        store->exec(c);
        return Flow::Exit;
    }
};

} // namespace vellumix::script
