#pragma once
// The compiled form of a script: typed, resolved nodes (variables are frame slots, never names),
// the types of the dialect and the context one run executes in. Internal to the engine.

#include "script/value.h"

#include <QChar>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace vellumix::script {

enum class IntRep : quint8
{
    I8,
    U8,
    I16,
    U16,
    I32,
    U32,
    I64
};
enum class RealRep : quint8
{
    Single,
    Double,
    Comp
};

struct Type
{
    enum K : quint8
    {
        Int,
        Real,
        Bool,
        Char,
        Str,
        Variant,
        Enum,
        Set,
        Array,
        Record,
        Void
    };
    K k = Void;
    QString name;
    IntRep rep = IntRep::I64;
    RealRep realRep = RealRep::Double;
    qint64 lo = 0, hi = 0; // ordinal bounds; index bounds of a static array
    Type *elem = nullptr;  // array element, set base; the base type of an enumeration
    Type *index = nullptr; // index type of a static array
    bool dynamic = false;
    struct Field
    {
        QString name;
        QString upper;
        Type *type;
    };
    std::vector<Field> fields;
    std::vector<QString> enumNames;
    Value init; // the value a fresh variable of this type holds

    bool ordinal() const { return k == Int || k == Bool || k == Char || k == Enum; }
    bool numeric() const { return k == Int || k == Real; }
    bool stringLike() const { return k == Str || k == Char; }
};

inline qint64 wrapInt(qint64 v, IntRep rep)
{
    switch (rep) {
    case IntRep::I8:
        return qint8(quint8(quint64(v)));
    case IntRep::U8:
        return quint8(quint64(v));
    case IntRep::I16:
        return qint16(quint16(quint64(v)));
    case IntRep::U16:
        return quint16(quint64(v));
    case IntRep::I32:
        return qint32(quint32(quint64(v)));
    case IntRep::U32:
        return quint32(quint64(v));
    case IntRep::I64:
        return v;
    }
    return v;
}

// Frames live in chunks that never move, so references into a caller's frame stay valid.
// Cells are left holding no text and no aggregate when a frame is popped.
class ValueStack
{
public:
    struct Mark
    {
        size_t chunk;
        int top;
    };
    Value *push(int n, Mark *mark)
    {
        *mark = Mark{m_chunk, m_top};
        if (m_chunk < m_chunks.size() && m_top + n <= m_chunks[m_chunk].size) {
            Value *f = m_chunks[m_chunk].cells.get() + m_top;
            m_top += n;
            return f;
        }
        return pushSlow(n);
    }
    // Releases what the frame's cells hold; scalar frames hold nothing and skip it.
    void pop(Value *frame, int n, const Mark &mark, bool scalar);

private:
    Value *pushSlow(int n);
    struct Chunk
    {
        std::unique_ptr<Value[]> cells;
        int size;
    };
    std::vector<Chunk> m_chunks;
    size_t m_chunk = 0;
    int m_top = 0;
};

struct Ctx
{
    Value *frame = nullptr;
    Value *globals = nullptr;
    std::vector<Value *> display;
    qint64 steps = 0;
    int depth = 0;
    int maxDepth = 0;
    const char *stackBase = nullptr;
    size_t stackLimit = 0;
    ValueStack stack;
    QChar decimalPoint = u'.';
    std::vector<ScriptError> exceptions; // handled exceptions, innermost last
    std::function<void(const QString &)> write;
    QString versionText;
};

[[noreturn]] void raiseBudget();

inline void chargeSteps(Ctx &c, qint64 n)
{
    c.steps -= n;
    if (c.steps < 0)
        raiseBudget();
}

// Work on long texts costs steps by length, and a caught exception costs as much as the
// unwinding takes, so the budget keeps measuring time.
inline void chargeText(Ctx &c, qsizetype n)
{
    if (n > 256)
        chargeSteps(c, n >> 4);
}
constexpr qint64 kExceptionSteps = 2000;
// Rough costs in steps, so that a budget of steps is close to a budget of time whatever a
// script spends it on: a loop turn (its test and one statement), a call, a library routine.
constexpr qint64 kLoopSteps = 2;
constexpr qint64 kCallSteps = 10;
constexpr qint64 kNativeSteps = 8;

struct Node
{
    virtual ~Node() = default;
};

struct Expr : Node
{
    Type *type = nullptr;
    int depth = 1;
    bool isConst = false;
    virtual qint64 evalInt(Ctx &c);
    virtual double evalReal(Ctx &c);
    virtual QString evalStr(Ctx &c);
    virtual Value eval(Ctx &c); // the value with its kind (variants, aggregates, host reads)
};

// A place that can be read in place and written: variables, array cells, record fields.
struct Desig : Expr
{
    // Writable cell (copy-on-write resolved); *holder gets the innermost aggregate holding it.
    virtual Value *ref(Ctx &c, Aggregate **holder) = 0;
    virtual const Value *peek(Ctx &c) = 0;
    qint64 evalInt(Ctx &c) override { return peek(c)->i; }
    double evalReal(Ctx &c) override { return peek(c)->d; }
    QString evalStr(Ctx &c) override { return peek(c)->str; }
    Value eval(Ctx &c) override;
};

enum class Flow : quint8
{
    Normal,
    Break,
    Continue,
    Exit
};

struct Stmt : Node
{
    int line = 0;
    virtual Flow exec(Ctx &c) = 0;
};

struct Routine
{
    struct Param
    {
        QString name;
        Type *type;
        enum Mode : quint8
        {
            ByValue,
            ByVar,
            ByConst
        } mode;
        int slot;
    };
    QString name;
    int level = 1;
    std::vector<Param> params;
    Type *result = nullptr; // nullptr: a procedure
    int resultSlot = -1;
    int frameSize = 0;
    std::vector<Value> init;
    Stmt *body = nullptr;
    bool defined = false;
    int line = 0;
    bool scalarFrame = false; // only numbers, chars and booleans: nothing to release
};

struct GlobalVar
{
    QString name;
    Type *type;
    int slot;
};

struct Program
{
    std::vector<std::unique_ptr<Node>> arena;
    std::vector<std::unique_ptr<Type>> types;
    std::vector<std::unique_ptr<Routine>> routines;
    Stmt *main = nullptr;
    std::vector<Value> globalInit;
    std::vector<GlobalVar> globals;
    int maxLevel = 0;

    template <class T, class... A> T *make(A &&...a)
    {
        auto p = std::make_unique<T>(std::forward<A>(a)...);
        T *raw = p.get();
        arena.push_back(std::move(p));
        return raw;
    }
    Type *newType(Type::K k, const QString &name = {})
    {
        auto t = std::make_unique<Type>();
        t->k = k;
        t->name = name;
        types.push_back(std::move(t));
        return types.back().get();
    }
};

// Variant rules shared by the interpreter and the host.
QString valueToText(const Value &v, QChar decimalPoint);
double variantToReal(const Value &v, QChar decimalPoint);
qint64 variantToInt(const Value &v, QChar decimalPoint);
bool variantToBool(const Value &v, QChar decimalPoint);
enum class VarOp : quint8
{
    Add,
    Sub,
    Mul,
    Div,
    IntDiv,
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
Value variantOp(VarOp op, const Value &a, const Value &b, QChar decimalPoint);
Value variantNeg(const Value &a, QChar decimalPoint);
Value variantNot(const Value &a, QChar decimalPoint);

// Converts a typed value held in its natural representation to the value a variant holds.
Value toVariant(const Value &natural, const Type *t);

} // namespace vellumix::script
