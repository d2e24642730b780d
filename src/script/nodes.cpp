// Execution of the node kinds that need more than a line: calls, blocks, case, exceptions, sets.

#include "script/nodes.h"

using namespace Qt::StringLiterals;

namespace vellumix::script {

// Sorts base and index once, at build time, so that later access can skip the virtual call for
// plain locals and globals. The slots are copied, so a LocalD or GlobalD child must already have
// its final slot. Other designators, such as OuterD and VarParamD, keep kind 0 and go through
// their own ref and peek.
IndexD::IndexD(Type *t, Expr *b, Expr *i, qint64 low, bool dyn)
    : base(b), index(i), lo(low), dynamic(dyn), baseIsDesig(dynamic_cast<Desig *>(b) != nullptr)
{
    type = t;
    depth = std::max(b->depth, i->depth) + 1;
    if (auto *l = dynamic_cast<LocalD *>(b)) {
        slotKind = 1;
        slot = l->slot;
    } else if (auto *g = dynamic_cast<GlobalD *>(b)) {
        slotKind = 2;
        slot = g->slot;
    } else if (dynamic_cast<IndexD *>(b)) {
        slotKind = 3;
    }
    if (auto *l = dynamic_cast<LocalD *>(i)) {
        indexKind = 1;
        indexSlot = l->slot;
    } else if (auto *g = dynamic_cast<GlobalD *>(i)) {
        indexKind = 2;
        indexSlot = g->slot;
    }
}

void raiseIndex()
{
    raiseError(u"Index out of bounds"_s);
}

void raiseDivZero()
{
    raiseError(u"Division by zero"_s);
}

qint64 VariantToE::evalInt(Ctx &c)
{
    const Value v = a->eval(c);
    switch (type->k) {
    case Type::Bool:
        return variantToBool(v, c.decimalPoint);
    case Type::Char: {
        if (v.kind == Kind::Char)
            return v.i;
        // Anything but a Char goes through its text, which must be exactly one UTF-16 unit long:
        // 'A' gives 65, while an empty or longer text raises.
        const QString s = valueToText(v, c.decimalPoint);
        if (s.size() != 1)
            raiseError(u"Could not convert variant of type (String) into type (Char)"_s);
        return s.at(0).unicode();
    }
    case Type::Int:
        return wrapInt(variantToInt(v, c.decimalPoint), type->rep);
    default:
        return variantToInt(v, c.decimalPoint);
    }
}

// Wraps the natural form for the target type in a Value, so the conversion rules live only in
// evalInt, evalReal and evalStr.
Value VariantToE::eval(Ctx &c)
{
    switch (type->k) {
    case Type::Real:
        return Value::ofReal(evalReal(c));
    case Type::Str:
        return Value::ofStr(evalStr(c));
    case Type::Bool:
        return Value::ofBool(evalInt(c));
    case Type::Char:
        return Value::ofChar(evalInt(c));
    default:
        return Value::ofInt(evalInt(c));
    }
}

Value SetCtorE::eval(Ctx &c)
{
    auto *a = new Aggregate();
    // r takes the aggregate before any element is evaluated, so an error raised in the loop does
    // not strand it.
    Value r = Value::ofAgg(a);
    for (auto &[lo, hi] : ranges) {
        const qint64 x = lo->evalInt(c);
        const qint64 y = hi ? hi->evalInt(c) : x;
        // A reversed range is empty, and this test comes before the bounds check: [300..200] adds
        // nothing instead of raising.
        if (x > y)
            continue;
        if (x < 0 || y > 255)
            raiseError(u"Set element out of range (0..255)"_s);
        // Each value picks a 64-bit word and a bit in it: 70 goes to word 70 >> 6 = 1, bit 70 & 63
        // = 6.
        for (qint64 v = x; v <= y; ++v)
            a->bits[size_t(v >> 6)] |= quint64(1) << (v & 63);
    }
    return r;
}

Value SetBinE::eval(Ctx &c)
{
    Value x = l->eval(c), y = r->eval(c);
    auto *a = new Aggregate();
    Value out = Value::ofAgg(a);
    for (size_t i = 0; i < 4; ++i) {
        const quint64 p = x.agg->bits[i], q = y.agg->bits[i];
        // Add is union, Sub is difference and every other operator is intersection. For {1,2} and
        // {2,3} these give {1,2,3}, {1} and {2}.
        a->bits[i] = op == BinOp::Add ? (p | q) : op == BinOp::Sub ? (p & ~q) : (p & q);
    }
    return out;
}

qint64 SetBinE::evalInt(Ctx &c)
{
    Value x = l->eval(c), y = r->eval(c);
    // One pass gathers all three relations: sub stays true while no bit of the left set is missing
    // on the right, sup the other way round. Two empty sets satisfy all three.
    bool eq = true, sub = true, sup = true;
    for (size_t i = 0; i < 4; ++i) {
        const quint64 p = x.agg->bits[i], q = y.agg->bits[i];
        eq = eq && p == q;
        sub = sub && (p & ~q) == 0;
        sup = sup && (q & ~p) == 0;
    }
    switch (op) {
    case BinOp::Eq:
        return eq;
    case BinOp::Ne:
        return !eq;
    case BinOp::Le:
        return sub;
    case BinOp::Ge:
        return sup;
    default:
        return 0;
    }
}

namespace {
// Undoes a call on every way out, including an exception. It is built right after the depth is
// raised, and its fields record how far the call got, so only the finished steps are reversed.
struct FrameGuard
{
    Ctx &c;
    Value *frame;
    int size;
    int level;
    bool scalar;
    ValueStack::Mark mark{};
    Value *savedFrame = nullptr;
    Value *savedDisplay = nullptr;
    bool switched = false;
    ~FrameGuard()
    {
        if (switched) {
            c.frame = savedFrame;
            c.display[size_t(level)] = savedDisplay;
        }
        // Still null if the push itself threw, in which case there is nothing to pop.
        if (frame)
            c.stack.pop(frame, size, mark, scalar);
        --c.depth;
    }
};
} // namespace

// Builds the callee's frame, fills in the arguments, switches to it and runs the body. The
// definition sits here and not in the header, so code that uses call must be in this file, like
// invoke and the eval functions below.
template <class Take> void CallE::call(Ctx &c, Take &&take)
{
    Routine *r = routine;
    const char probe = 0;
    // Measures native stack use as the distance from the recorded base down to a local, which
    // presumes a stack that grows towards lower addresses.
    if (size_t(c.stackBase - &probe) > c.stackLimit)
        raiseFatal(u"Stack overflow"_s);
    if (c.depth >= c.maxDepth)
        raiseFatal(u"Recursion too deep"_s);
    chargeSteps(c, kCallSteps);
    ++c.depth;
    const bool scalar = r->scalarFrame;
    FrameGuard g{c, nullptr, r->frameSize, r->level, scalar};
    Value *f = c.stack.push(r->frameSize, &g.mark);
    g.frame = f;
    const int n = r->frameSize;
    if (scalar) {
        for (int i = 0; i < n; ++i) {
            f[i].kind = r->init[i].kind;
            f[i].i = r->init[i].i;
        }
    } else {
        for (int i = 0; i < n; ++i) {
            const Value &src = r->init[i];
            Value &dst = f[i];
            dst.kind = src.kind;
            dst.i = src.i;
            // Copying i has already carried the aggregate pointer over, so the new cell must count
            // as one more owner.
            if (src.kind == Kind::Agg)
                retainAgg(src.agg);
            if (!src.str.isNull())
                dst.str = src.str;
        }
    }
    for (size_t i = 0; i < args.size(); ++i) {
        const Routine::Param &p = r->params[i];
        Value &dst = f[p.slot];
        Expr *a = args[i];
        if (p.mode == Routine::Param::ByVar) {
            Aggregate *holder = nullptr;
            Value *target = static_cast<Desig *>(a)->ref(c, &holder);
            // The cell is fresh: nothing to release.
            if (holder) {
                dst.kind = Kind::PinRef;
                dst.box = new RefBox{target, holder};
                // The cell lies inside an aggregate, so that aggregate stays pinned for as long as
                // the parameter refers to it.
                ++holder->pins;
                ++activePins();
            } else {
                dst.kind = Kind::Ref;
                dst.ref = target;
            }
            continue;
        }
        switch (p.type->k) {
        case Type::Int:
            dst.i = wrapInt(a->evalInt(c), p.type->rep);
            break;
        case Type::Bool:
        case Type::Char:
        case Type::Enum:
            dst.i = a->evalInt(c);
            break;
        case Type::Real: {
            const double d = a->evalReal(c);
            // Stores what the declared type can hold: Single rounds through float, and Comp rounds
            // to a whole number, with 2.5 becoming 2 in the default rounding mode.
            dst.d = p.type->realRep == RealRep::Single ? double(float(d))
                    : p.type->realRep == RealRep::Comp ? std::nearbyint(d)
                                                       : d;
            break;
        }
        case Type::Str:
            dst.str = a->evalStr(c);
            break;
        default:
            dst = shareForStore(a->eval(c));
            break;
        }
    }
    // The switch comes after the last argument, because arguments are evaluated in the caller's
    // frame. The old display entry is kept since a recursive call reuses the same level.
    g.savedFrame = c.frame;
    g.savedDisplay = c.display[size_t(r->level)];
    c.display[size_t(r->level)] = f;
    c.frame = f;
    g.switched = true;
    // The returned Flow is dropped, so an Exit ends this routine and goes no further up.
    r->body->exec(c);
    // A negative slot means no result: take is not called and the caller keeps its initial value,
    // such as 0 in evalInt.
    if (r->resultSlot >= 0)
        take(f[r->resultSlot]);
}

void CallE::invoke(Ctx &c, Value *out)
{
    call(c, [out](Value &v) { *out = std::move(v); });
}

qint64 CallE::evalInt(Ctx &c)
{
    qint64 r = 0;
    call(c, [&r](Value &v) { r = v.i; });
    return r;
}

double CallE::evalReal(Ctx &c)
{
    double r = 0;
    call(c, [&r](Value &v) { r = v.d; });
    return r;
}

QString CallE::evalStr(Ctx &c)
{
    QString r;
    call(c, [&r](Value &v) { r = std::move(v.str); });
    return r;
}

Value CallE::eval(Ctx &c)
{
    Value r;
    call(c, [&r](Value &v) { r = std::move(v); });
    return r;
}

Flow BlockS::exec(Ctx &c)
{
    // The whole list is charged up front, even if a Break or Exit leaves it early.
    chargeSteps(c, qint64(list.size()));
    size_t i = 0;
    try {
        for (const size_t n = list.size(); i < n; ++i) {
            const Flow f = list[i]->exec(c);
            if (f != Flow::Normal)
                return f;
        }
    } catch (ScriptError &e) {
        // The innermost block sets the line and outer blocks see it is no longer 0. The rethrow
        // passes on the same object, so the change is kept.
        if (e.line == 0)
            e.line = list[i]->line;
        throw;
    }
    return Flow::Normal;
}

Flow AssignRealS::exec(Ctx &c)
{
    double v = e->evalReal(c);
    if (rep == RealRep::Single)
        v = double(float(v));
    else if (rep == RealRep::Comp)
        v = std::nearbyint(v);
    Aggregate *h;
    d->ref(c, &h)->d = v;
    return Flow::Normal;
}

Flow CaseS::exec(Ctx &c)
{
    if (strings) {
        const QString s = e->evalStr(c);
        // Arms are tried in order and the first match wins. Texts compare by code unit, so a label
        // 'a'..'c' takes 'bz' but not 'cz'.
        for (const Arm &a : arms)
            for (const auto &[lo, hi] : a.labels)
                if (s.compare(lo.str) >= 0 && s.compare(hi.str) <= 0)
                    return a.body ? a.body->exec(c) : Flow::Normal;
    } else {
        const qint64 v = e->evalInt(c);
        for (const Arm &a : arms)
            for (const auto &[lo, hi] : a.labels)
                if (v >= lo.i && v <= hi.i)
                    return a.body ? a.body->exec(c) : Flow::Normal;
    }
    return otherwise ? otherwise->exec(c) : Flow::Normal;
}

namespace {
// Keeps the handled error on c.exceptions while its handler runs, so that RaiseS can find it. The
// destructor removes it even when the handler raises.
struct ExceptionScope
{
    Ctx &c;
    ExceptionScope(Ctx &ctx, ScriptError e) : c(ctx) { c.exceptions.push_back(std::move(e)); }
    ~ExceptionScope() { c.exceptions.pop_back(); }
};
} // namespace

Flow TryExceptS::exec(Ctx &c)
{
    const int depth = c.depth;
    ScriptError caught;
    try {
        return body->exec(c);
    } catch (ScriptError &e) {
        // Fatal errors pass through, so a script cannot catch a stack overflow or too deep a
        // recursion.
        if (e.fatal)
            throw;
        caught = e;
    }
    chargeSteps(c, kExceptionSteps);
    c.depth = depth;
    ExceptionScope scope(c, caught);
    if (!hasHandlers)
        return plain ? plain->exec(c) : Flow::Normal;
    if (!handlers.empty()) {
        const Handler &h = handlers.front();
        if (h.var) {
            Aggregate *holder;
            Value *v = h.var->ref(c, &holder);
            // The record is made unshared before the message is written, so other holders of the
            // same aggregate keep their text.
            Aggregate *rec = uniqueAgg(*v);
            rec->items[0].str = caught.message;
        }
        return h.body ? h.body->exec(c) : Flow::Normal;
    }
    if (plain)
        return plain->exec(c);
    // Neither a handler nor an else part took the error, so it goes on outwards with its line
    // intact.
    throw caught;
}

Flow TryFinallyS::exec(Ctx &c)
{
    Flow f;
    try {
        f = body->exec(c);
    } catch (ScriptError &e) {
        // A fatal error skips the finally part as well.
        if (e.fatal)
            throw;
        ScriptError copy = e;
        chargeSteps(c, kExceptionSteps);
        // If the finally part raises an error of its own, that one leaves here and the first is
        // lost.
        const Flow g = fin->exec(c);
        if (g != Flow::Normal)
            return g; // Exit/Break inside finally swallows the exception, as in Delphi
        throw copy;
    }
    const Flow g = fin->exec(c);
    // The finally part wins if it breaks or exits; otherwise the body's own flow goes on, so an
    // Exit in the body still takes effect after the finally part has run.
    return g != Flow::Normal ? g : f;
}

Flow RaiseS::exec(Ctx &c)
{
    if (!message) {
        if (c.exceptions.empty())
            raiseError(u"Re-raising an exception only allowed in exception handler"_s);
        ScriptError e = c.exceptions.back();
        // Clearing the line lets the block around this raise record its own position instead of
        // the first one.
        e.line = 0;
        throw e;
    }
    raiseError(message->evalStr(c));
}

} // namespace vellumix::script
