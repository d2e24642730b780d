// Reference counting, copy-on-write and the memory bounds of script values.

#include "script/value.h"

namespace vellumix::script {

// Manages the shared ownership behind script values. An aggregate counts the values that share it
// (refs) and the references into its cells (pins), and is deleted once both are zero, whichever
// falls last. Code about to write calls uniqueAgg() first; code that stores a copy calls
// shareForStore(), which clones at once while a pin is live on the thread. Aggregates also charge
// their cells to a per-thread total, which the destructor pays back.
void raiseError(const QString &message)
{
    throw ScriptError{message, 0, false};
}

void raiseFatal(const QString &message)
{
    throw ScriptError{message, 0, true};
}

qint64 &liveCells()
{
    thread_local qint64 cells = 0;
    return cells;
}

int &activePins()
{
    thread_local int pins = 0;
    return pins;
}

// Tests before adding, so a refused charge leaves the total as it was. With 4194300 cells live, 4
// more reach the limit of 4194304 and pass, while 5 raise a fatal error. A negative n gives cells
// back.
static void chargeCells(qint64 n)
{
    qint64 &c = liveCells();
    if (n > 0 && c + n > kMaxCells)
        raiseFatal(QStringLiteral("Out of memory: arrays too large"));
    c += n;
}

Aggregate::Aggregate() = default;

Aggregate::Aggregate(size_t n)
{
    chargeCells(qint64(n));
    items.resize(n);
}

// Nested aggregates go through shareForStore(), so they are only shared unless a pin is live. The
// copy starts without pins, as nothing refers into it yet.
Aggregate::Aggregate(const Aggregate &o) : refs(1), pins(0), bits(o.bits)
{
    chargeCells(qint64(o.items.size()));
    items.reserve(o.items.size());
    for (const Value &v : o.items)
        items.push_back(shareForStore(v));
}

Aggregate::~Aggregate()
{
    liveCells() -= qint64(items.size());
}

void Aggregate::resize(size_t n, const Value &fill)
{
    // Only the difference is charged: growing from 4 to 10 cells charges 6, shrinking back returns
    // 6.
    const qint64 delta = qint64(n) - qint64(items.size());
    chargeCells(delta);
    if (n < items.size()) {
        items.resize(n);
    } else if (fill.kind != Kind::Agg) {
        items.resize(n, fill);
    } else {
        items.reserve(n);
        while (items.size() < n)
            items.push_back(shareForStore(fill));
    }
}

void releaseAgg(Aggregate *a)
{
    if (--a->refs == 0 && a->pins == 0)
        delete a;
}

Aggregate *deepClone(const Aggregate *a)
{
    return new Aggregate(*a);
}

// v must hold an aggregate. The clone is made before the old reference is given up, so v is
// unchanged if cloning throws.
Aggregate *uniqueAgg(Value &v)
{
    Aggregate *a = v.agg;
    if (a->refs > 1) {
        Aggregate *c = deepClone(a);
        releaseAgg(a);
        v.agg = c;
        a = c;
    }
    return a;
}

Value shareForStore(const Value &v)
{
    if (v.kind == Kind::Agg && activePins() > 0) {
        // A reference into this aggregate (or below it) may be live: a shared copy could be
        // changed through that reference, so the copy is made now.
        Value r;
        r.kind = Kind::Agg;
        r.agg = deepClone(v.agg);
        return r;
    }
    return v;
}

Value Value::ofAgg(Aggregate *a)
{
    Value r;
    r.kind = Kind::Agg;
    r.agg = a;
    return r;
}

void Value::retain()
{
    if (kind == Kind::Agg) {
        retainAgg(agg);
    } else if (kind == Kind::PinRef) {
        // The copy constructor has copied the box pointer along with the union. Each value needs a
        // box of its own, because release() deletes it.
        box = new RefBox{box->target, box->pin};
        ++box->pin->pins;
        ++activePins();
    }
}

void Value::release()
{
    if (kind == Kind::Agg) {
        releaseAgg(agg);
    } else if (kind == Kind::PinRef) {
        --activePins();
        Aggregate *pin = box->pin;
        delete box;
        box = nullptr;
        if (--pin->pins == 0 && pin->refs == 0)
            delete pin;
    }
}

Value &Value::operator=(const Value &o)
{
    if (this == &o)
        return *this;
    // Copying first keeps the source alive when it sits inside the aggregate this value is about
    // to release, as in assigning an array's element to the array variable.
    Value tmp(o);
    *this = std::move(tmp);
    return *this;
}

Value &Value::operator=(Value &&o) noexcept
{
    if (this == &o)
        return *this;
    release();
    kind = o.kind;
    // Copying i carries the whole union over, pointers included. Marking the source Empty then
    // keeps its destructor from releasing the same object again.
    i = o.i;
    str = std::move(o.str);
    o.kind = Kind::Empty;
    return *this;
}

} // namespace vellumix::script
