#pragma once
// The run-time value of the script engine: one small tagged cell, numbers inline, text as an
// implicitly shared QString, arrays/records/sets as reference-counted aggregates with copy-on-write
// (so assignment keeps Pascal's value semantics without copying until a write).

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace vellumix::script {

struct Aggregate;

enum class Kind : quint8
{
    Empty,
    Null,
    Int,
    Real,
    Bool,
    Char,
    Str,
    Agg,
    Ref,   // a cell of a frame (var parameter)
    PinRef // a cell of an aggregate, through a RefBox
};

struct Value;
// A reference into an aggregate's cell, which keeps the aggregate alive and unshared meanwhile.
struct RefBox
{
    Value *target;
    Aggregate *pin;
};

// Pascal run-time error. Fatal errors (step budget, depth, memory) pass through try/except and skip
// finally blocks, so a runaway script cannot keep itself alive.
struct ScriptError
{
    QString message;
    int line = 0;
    bool fatal = false;
    int code = 20; // the TIFException code: erException unless raised with another
};

[[noreturn]] void raiseError(const QString &message);
[[noreturn]] void raiseFatal(const QString &message);

struct Value
{
    Kind kind = Kind::Empty;
    union {
        qint64 i;
        double d;
        Aggregate *agg;
        Value *ref;  // Ref: a cell of a frame (var parameters)
        RefBox *box; // PinRef: a cell of an aggregate
    };
    QString str;

    Value() : i(0) {}
    ~Value() { release(); }
    Value(const Value &o) : kind(o.kind), i(o.i), str(o.str) { retain(); }
    Value(Value &&o) noexcept : kind(o.kind), i(o.i), str(std::move(o.str)) { o.kind = Kind::Empty; }
    Value &operator=(const Value &o);
    Value &operator=(Value &&o) noexcept;

    static Value ofInt(qint64 v)
    {
        Value r;
        r.kind = Kind::Int;
        r.i = v;
        return r;
    }
    static Value ofReal(double v)
    {
        Value r;
        r.kind = Kind::Real;
        r.d = v;
        return r;
    }
    static Value ofBool(bool v)
    {
        Value r;
        r.kind = Kind::Bool;
        r.i = v ? 1 : 0;
        return r;
    }
    static Value ofChar(qint64 code)
    {
        Value r;
        r.kind = Kind::Char;
        r.i = code;
        return r;
    }
    static Value ofStr(QString s)
    {
        Value r;
        r.kind = Kind::Str;
        r.str = std::move(s);
        return r;
    }
    static Value ofAgg(Aggregate *a); // takes one reference

    void clear()
    {
        release();
        kind = Kind::Empty;
        i = 0;
        str = QString();
    }

private:
    void retain();
    void release();
};

// Array cells are Values: keep them small.
static_assert(sizeof(Value) <= 40);

// Arrays, records and sets. refs counts values sharing it (copy-on-write), pins counts live
// references (var parameters, with) into its cells: a pinned aggregate is never resized or shared.
struct Aggregate
{
    int refs = 1;
    int pins = 0;
    std::vector<Value> items;
    std::array<quint64, 4> bits{}; // sets of ordinals 0..255

    Aggregate();
    explicit Aggregate(size_t n);
    Aggregate(const Aggregate &o);
    ~Aggregate();
    void resize(size_t n, const Value &fill);
};

// Live array cells of this thread, bounded so a script cannot exhaust memory.
qint64 &liveCells();
constexpr qint64 kMaxCells = qint64(1) << 22;
constexpr qsizetype kMaxString = qsizetype(1) << 24;
// Whether any reference into an aggregate is live: then copies are made at once instead of shared.
int &activePins();

inline void retainAgg(Aggregate *a)
{
    ++a->refs;
}
void releaseAgg(Aggregate *a);
// Makes the aggregate of v unique (cloning when shared) and returns it.
Aggregate *uniqueAgg(Value &v);
// A copy for storing elsewhere: shares unless a reference is live, then copies deeply.
Value shareForStore(const Value &v);
Aggregate *deepClone(const Aggregate *a);

inline void checkStringLength(qsizetype n)
{
    if (n > kMaxString)
        raiseFatal(QStringLiteral("Out of memory: string too long"));
}

} // namespace vellumix::script
