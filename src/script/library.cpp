// The standard library routines of the dialect.

#include "script/library.h"

#include "script/numbertext.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace vellumix::script::lib {

// Implements the built-in routines a script can call, from text, array and number functions to
// exception queries and the Write statement. Each routine receives unevaluated argument
// expressions, evaluates them itself through the context, and puts its result in the out value.
// Routines that change a variable cast that argument to a designator and take a reference to the
// storage, after evaluating the other arguments. Text results pass through one helper that charges
// for their length, and failures leave by raising a script error. Script indexes are 1-based and
// are shifted by one at the Qt calls.
static void setInt(Value &out, qint64 v)
{
    out.kind = Kind::Int;
    out.i = v;
}

static void setReal(Value &out, double v)
{
    out.kind = Kind::Real;
    out.d = v;
}

static void setStr(Ctx &c, Value &out, QString s)
{
    // Every routine that makes a text goes through here; long results cost their length.
    chargeText(c, s.size());
    out.kind = Kind::Str;
    out.str = std::move(s);
}

[[noreturn]] static void invalidFloat()
{
    raiseError(u"Invalid floating point operation"_s);
}

// Turns a NaN result into a script error. Infinity is let through, so exp of 1000 gives infinity
// without an error.
static double checked(double d)
{
    if (std::isnan(d))
        invalidFloat();
    return d;
}

void ord(Ctx &c, Expr *const *a, size_t, Value &out)
{
    setInt(out, a[0]->evalInt(c));
}

// Keeps the low 16 bits instead of rejecting large codes: 65601 is 65536 + 65 and gives "A".
void chr(Ctx &c, Expr *const *a, size_t, Value &out)
{
    out.kind = Kind::Char;
    out.i = qint64(quint16(quint64(a[0]->evalInt(c))));
}

void strGet(Ctx &c, Expr *const *a, size_t, Value &out)
{
    const QString s = a[0]->evalStr(c);
    const qint64 i = a[1]->evalInt(c);
    // The index is compared as 64 bits before it is narrowed, and 0 is out of range because the
    // first character is 1.
    if (i < 1 || i > s.size())
        raiseIndex();
    out.kind = Kind::Char;
    out.i = s.at(qsizetype(i - 1)).unicode();
}

void strSet(Ctx &c, Expr *const *a, size_t, Value &)
{
    const qint64 ch = a[0]->evalInt(c);
    const qint64 i = a[1]->evalInt(c);
    Aggregate *h;
    // The reference is taken last: evaluating the value or the index may run script code that
    // changes the same variable. The cast is unchecked, so the third argument must be a
    // designator.
    QString &s = static_cast<Desig *>(a[2])->ref(c, &h)->str;
    if (i < 1 || i > s.size())
        raiseIndex();
    s[qsizetype(i - 1)] = QChar(char16_t(ch));
}

// Text that parses but does not fit 32 bits also counts as invalid, although script integers hold
// 64 bits.
static bool toInt32(const QString &s, qint64 *v)
{
    return parseInt(s, v) && *v >= INT32_MIN && *v <= INT32_MAX;
}

void strToInt(Ctx &c, Expr *const *a, size_t, Value &out)
{
    const QString s = a[0]->evalStr(c);
    qint64 v;
    if (!toInt32(s, &v))
        raiseError(u"'"_s + s + u"' is not a valid integer value"_s);
    setInt(out, v);
}

void strToIntDef(Ctx &c, Expr *const *a, size_t, Value &out)
{
    const QString s = a[0]->evalStr(c);
    const qint64 def = a[1]->evalInt(c);
    qint64 v;
    // v is read only if the conversion succeeded. "2147483648" is one past the limit, so it gives
    // the default.
    setInt(out, toInt32(s, &v) ? v : def);
}

void strToFloat(Ctx &c, Expr *const *a, size_t, Value &out)
{
    const QString s = a[0]->evalStr(c);
    double d;
    if (!parseFloat(s, c.decimalPoint, &d))
        raiseError(u"'"_s + s + u"' is not a valid floating point value"_s);
    setReal(out, d);
}

void intToStr(Ctx &c, Expr *const *a, size_t, Value &out)
{
    setStr(c, out, QString::number(a[0]->evalInt(c)));
}

void floatToStr(Ctx &c, Expr *const *a, size_t, Value &out)
{
    setStr(c, out, formatFloat(a[0]->evalReal(c), c.decimalPoint));
}

void upperCase(Ctx &c, Expr *const *a, size_t, Value &out)
{
    setStr(c, out, a[0]->evalStr(c).toUpper());
}

void lowerCase(Ctx &c, Expr *const *a, size_t, Value &out)
{
    setStr(c, out, a[0]->evalStr(c).toLower());
}

// A start below 1 moves to 1 without shortening the count, and a missing count means the rest of
// the text. Copying 10 characters of "hello" from 4 clips the count to 5 - 4 + 1 = 2 and gives
// "lo".
void copy(Ctx &c, Expr *const *a, size_t n, Value &out)
{
    const QString s = a[0]->evalStr(c);
    qint64 index = a[1]->evalInt(c);
    qint64 count = n > 2 ? a[2]->evalInt(c) : qint64(s.size());
    if (index < 1)
        index = 1;
    const qint64 len = s.size();
    if (index > len || count <= 0) {
        setStr(c, out, QString(u""_s));
        return;
    }
    count = std::min(count, len - index + 1);
    setStr(c, out, s.mid(qsizetype(index - 1), qsizetype(count)));
}

void del(Ctx &c, Expr *const *a, size_t, Value &)
{
    const qint64 index = a[1]->evalInt(c);
    const qint64 count = a[2]->evalInt(c);
    Aggregate *h;
    QString &s = static_cast<Desig *>(a[0])->ref(c, &h)->str;
    const qint64 len = s.size();
    // Unlike copy, a start below 1 is not moved up; the call then leaves the text as it is.
    if (index < 1 || index > len || count <= 0)
        return;
    s.remove(qsizetype(index - 1), qsizetype(std::min(count, len - index + 1)));
}

void insert(Ctx &c, Expr *const *a, size_t, Value &)
{
    const QString src = a[0]->evalStr(c);
    qint64 index = a[2]->evalInt(c);
    Aggregate *h;
    QString &s = static_cast<Desig *>(a[1])->ref(c, &h)->str;
    checkStringLength(s.size() + src.size());
    // An index outside the text is pulled to the nearest end: for "abc", 0 inserts in front and 10
    // becomes 4, which appends.
    index = std::clamp<qint64>(index, 1, s.size() + 1);
    s.insert(qsizetype(index - 1), src);
}

void pos(Ctx &c, Expr *const *a, size_t, Value &out)
{
    const QString sub = a[0]->evalStr(c);
    const QString s = a[1]->evalStr(c);
    chargeText(c, s.size());
    // indexOf gives -1 when nothing is found, so adding 1 yields both the 1-based position and 0
    // for a miss. An empty search text, which Qt would find at the start, is made to give 0.
    setInt(out, sub.isEmpty() ? 0 : s.indexOf(sub) + 1);
}

void strLength(Ctx &c, Expr *const *a, size_t, Value &out)
{
    // A variable is looked at in place; other expressions have to be evaluated to a text first.
    if (auto *d = dynamic_cast<Desig *>(a[0])) {
        setInt(out, d->peek(c)->str.size());
        return;
    }
    setInt(out, a[0]->evalStr(c).size());
}

void arrayLength(Ctx &c, Expr *const *a, size_t, Value &out)
{
    Value tmp;
    const Value *v = peekOf(a[0], c, tmp);
    setInt(out, qint64(v->agg->items.size()));
}

// The third argument supplies the value for added elements. A negative length counts as 0, and the
// size limit is tested before anything is charged or allocated.
void setArrayLength(Ctx &c, Expr *const *a, size_t, Value &)
{
    qint64 n = a[1]->evalInt(c);
    if (n < 0)
        n = 0;
    if (n > kMaxCells)
        raiseFatal(u"Out of memory: arrays too large"_s);
    const Value fill = a[2]->eval(c);
    Aggregate *h;
    Value *v = static_cast<Desig *>(a[0])->ref(c, &h);
    // The pin test has to use the aggregate that uniqueAgg returns, since that is the one about to
    // be resized.
    Aggregate *agg = uniqueAgg(*v);
    if (agg->pins > 0)
        raiseError(u"Array is in use and cannot be resized"_s);
    // Charged before the work, at one step per 64 elements: 6400 elements cost 100.
    chargeSteps(c, n >> 6);
    agg->resize(size_t(n), fill);
}

void setStrLength(Ctx &c, Expr *const *a, size_t, Value &)
{
    qint64 n = a[1]->evalInt(c);
    if (n < 0)
        n = 0;
    checkStringLength(n);
    chargeSteps(c, n >> 4);
    Aggregate *h;
    QString &s = static_cast<Desig *>(a[0])->ref(c, &h)->str;
    const qsizetype old = s.size();
    s.resize(qsizetype(n));
    // QString::resize leaves added characters uninitialised, so they are set to zero to keep the
    // content defined.
    for (qsizetype i = old; i < s.size(); ++i)
        s[i] = QChar(u'\0');
}

// Covers the space and all control characters below it, but not the non-breaking space, which
// trimming therefore keeps.
static bool blank(QChar ch)
{
    return ch.unicode() <= 32;
}

void trim(Ctx &c, Expr *const *a, size_t, Value &out)
{
    const QString s = a[0]->evalStr(c);
    qsizetype b = 0, e = s.size();
    while (b < e && blank(s.at(b)))
        ++b;
    // Bounded by b, so a text of blanks only stops with b equal to e and gives an empty result.
    while (e > b && blank(s.at(e - 1)))
        --e;
    setStr(c, out, s.mid(b, e - b));
}

void trimLeft(Ctx &c, Expr *const *a, size_t, Value &out)
{
    const QString s = a[0]->evalStr(c);
    qsizetype b = 0;
    while (b < s.size() && blank(s.at(b)))
        ++b;
    setStr(c, out, s.mid(b));
}

void trimRight(Ctx &c, Expr *const *a, size_t, Value &out)
{
    const QString s = a[0]->evalStr(c);
    qsizetype e = s.size();
    while (e > 0 && blank(s.at(e - 1)))
        --e;
    setStr(c, out, s.left(e));
}

void intPart(Ctx &c, Expr *const *a, size_t, Value &out)
{
    setReal(out, std::trunc(a[0]->evalReal(c)));
}

// The fraction keeps the sign of the number: -2.75 gives -0.75.
void fracPart(Ctx &c, Expr *const *a, size_t, Value &out)
{
    const double d = a[0]->evalReal(c);
    setReal(out, d - std::trunc(d));
}

void stringOfChar(Ctx &c, Expr *const *a, size_t, Value &out)
{
    const qint64 ch = a[0]->evalInt(c);
    const qint64 n = a[1]->evalInt(c);
    if (n <= 0) {
        setStr(c, out, QString(u""_s));
        return;
    }
    // Length and cost are checked before the text is built, so an oversized request fails without
    // allocating it.
    checkStringLength(n);
    chargeSteps(c, n >> 4);
    setStr(c, out, QString(qsizetype(n), QChar(char16_t(ch))));
}

void version(Ctx &c, Expr *const *, size_t, Value &out)
{
    setStr(c, out, c.versionText);
}

void left(Ctx &c, Expr *const *a, size_t, Value &out)
{
    const QString s = a[0]->evalStr(c);
    const qint64 n = a[1]->evalInt(c);
    // Zero and negative counts are handled apart because QString::left returns the whole text for
    // a negative one.
    setStr(c, out, n <= 0 ? QString(u""_s) : s.left(qsizetype(std::min<qint64>(n, s.size()))));
}

void right(Ctx &c, Expr *const *a, size_t, Value &out)
{
    const QString s = a[0]->evalStr(c);
    const qint64 n = a[1]->evalInt(c);
    setStr(c, out, n <= 0 ? QString(u""_s) : s.right(qsizetype(std::min<qint64>(n, s.size()))));
}

// The code follows the value held at run time. An integer gives 3 within the 32-bit range and 20
// beyond it, so 2147483648 gives 20; a character and a text share one code.
void getType(Ctx &c, Expr *const *a, size_t, Value &out)
{
    const Value v = a[0]->eval(c);
    qint64 code = 0;
    switch (v.kind) {
    case Kind::Empty:
        code = 0;
        break;
    case Kind::Null:
        code = 1;
        break;
    case Kind::Int:
        code = v.i >= INT32_MIN && v.i <= INT32_MAX ? 3 : 20;
        break;
    case Kind::Real:
        code = 5;
        break;
    case Kind::Bool:
        code = 11;
        break;
    case Kind::Char:
    case Kind::Str:
        code = 258;
        break;
    default:
        code = 0x200C;
        break;
    }
    setInt(out, code);
}

void sin(Ctx &c, Expr *const *a, size_t, Value &out)
{
    setReal(out, checked(std::sin(a[0]->evalReal(c))));
}

void cos(Ctx &c, Expr *const *a, size_t, Value &out)
{
    setReal(out, checked(std::cos(a[0]->evalReal(c))));
}

void tan(Ctx &c, Expr *const *a, size_t, Value &out)
{
    setReal(out, checked(std::tan(a[0]->evalReal(c))));
}

void sqrt(Ctx &c, Expr *const *a, size_t, Value &out)
{
    const double d = a[0]->evalReal(c);
    if (d < 0)
        invalidFloat();
    setReal(out, std::sqrt(d));
}

void exp(Ctx &c, Expr *const *a, size_t, Value &out)
{
    setReal(out, checked(std::exp(a[0]->evalReal(c))));
}

void ln(Ctx &c, Expr *const *a, size_t, Value &out)
{
    const double d = a[0]->evalReal(c);
    // Written as a negation so that NaN is refused along with zero and negative numbers.
    if (!(d > 0))
        invalidFloat();
    setReal(out, std::log(d));
}

void arcTan(Ctx &c, Expr *const *a, size_t, Value &out)
{
    setReal(out, checked(std::atan(a[0]->evalReal(c))));
}

static qint64 toInt64(double r)
{
    // Converting an out-of-range double to an integer is undefined in C++. The upper bound is
    // exclusive because 2^63 itself does not fit, and the negated test also catches NaN.
    if (!(r >= -9.2233720368547758e18 && r < 9.2233720368547758e18))
        invalidFloat();
    return qint64(r);
}

// For example 2.5 gives 2 and 3.5 gives 4.
void round(Ctx &c, Expr *const *a, size_t, Value &out)
{
    // Halves go to the even neighbour, as the FPU rounds by default.
    setInt(out, toInt64(std::nearbyint(a[0]->evalReal(c))));
}

void trunc(Ctx &c, Expr *const *a, size_t, Value &out)
{
    setInt(out, toInt64(std::trunc(a[0]->evalReal(c))));
}

void absInt(Ctx &c, Expr *const *a, size_t, Value &out)
{
    const qint64 v = a[0]->evalInt(c);
    // A plain -v would be undefined for the smallest 64-bit value, which has no positive
    // counterpart.
    setInt(out, v < 0 ? subW(0, v) : v);
}

void absReal(Ctx &c, Expr *const *a, size_t, Value &out)
{
    setReal(out, std::fabs(a[0]->evalReal(c)));
}

void sqrInt(Ctx &c, Expr *const *a, size_t, Value &out)
{
    const qint64 v = a[0]->evalInt(c);
    setInt(out, mulW(v, v));
}

void sqrReal(Ctx &c, Expr *const *a, size_t, Value &out)
{
    const double v = a[0]->evalReal(c);
    setReal(out, v * v);
}

void odd(Ctx &c, Expr *const *a, size_t, Value &out)
{
    out.kind = Kind::Bool;
    // The lowest bit is right for negative numbers too: -3 gives 1, where the remainder by 2 would
    // be -1.
    out.i = a[0]->evalInt(c) & 1;
}

void raiseException(Ctx &c, Expr *const *a, size_t, Value &)
{
    const qint64 code = a[0]->evalInt(c);
    ScriptError e{a[1]->evalStr(c), 0, false};
    e.code = int(code);
    throw e;
}

void exceptionParam(Ctx &c, Expr *const *, size_t, Value &out)
{
    // The last entry of the stack is the one reported; with no exception recorded the text is
    // empty, and the type query gives 0.
    setStr(c, out, c.exceptions.empty() ? QString() : c.exceptions.back().message);
}

void exceptionType(Ctx &c, Expr *const *, size_t, Value &out)
{
    setInt(out, c.exceptions.empty() ? 0 : c.exceptions.back().code);
}

void exceptionToString(Ctx &c, Expr *const *a, size_t, Value &out)
{
    // The code does not affect the result, but it is still evaluated so that its side effects and
    // errors occur.
    a[0]->evalInt(c);
    setStr(c, out, a[1]->evalStr(c));
}

void varIsEmpty(Ctx &c, Expr *const *a, size_t, Value &out)
{
    out.kind = Kind::Bool;
    out.i = a[0]->eval(c).kind == Kind::Empty;
}

static QString realForWrite(double d)
{
    // The layout Pascal's Write gives a real without a format: " d.ddddddddddddddddE+ddd".
    if (std::isnan(d))
        return u"Nan"_s;
    if (std::isinf(d))
        return d < 0 ? u"-Inf"_s : u"+Inf"_s;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.16E", d);
    QString s = QString::fromLatin1(buf);
    const qsizetype e = s.indexOf(u'E');
    QString mant = s.left(e);
    const int exp = s.mid(e + 1).toInt();
    // printf gives an exponent of at least two digits, so it is parsed and padded to three. The
    // leading blank takes the place of the minus sign: 1.5 becomes " 1.5000000000000000E+000".
    QString out = (d < 0 ? QString() : u" "_s) + mant + u"E"_s + (exp < 0 ? u"-"_s : u"+"_s) +
                  QString::number(std::abs(exp)).rightJustified(3, u'0');
    return out;
}

// Formats by the static type of each item and joins everything into one text before writing, so an
// error in a later item means nothing is written.
Value WriteE::eval(Ctx &c)
{
    QString line;
    for (const Item &it : items) {
        QString text;
        const Type *t = it.e->type;
        switch (t->k) {
        case Type::Int:
        case Type::Enum:
            text = QString::number(it.e->evalInt(c));
            break;
        case Type::Bool:
            text = it.e->evalInt(c) ? u"TRUE"_s : u"FALSE"_s;
            break;
        case Type::Char:
            text = QString(QChar(char16_t(it.e->evalInt(c))));
            break;
        case Type::Str:
            text = it.e->evalStr(c);
            break;
        case Type::Real: {
            const double d = it.e->evalReal(c);
            if (it.decimals) {
                // Decimals apply to reals only and are held to 0 to 30. This path prints a point,
                // whereas the default case uses the context's decimal sign.
                const qint64 dec = std::clamp<qint64>(it.decimals->evalInt(c), 0, 30);
                text = QString::number(d, 'f', int(dec));
            } else {
                text = realForWrite(d);
            }
            break;
        }
        default:
            text = valueToText(it.e->eval(c), c.decimalPoint);
            break;
        }
        if (it.width) {
            // Width pads on the left and never cuts: "abc" with width 5 gets two blanks, with
            // width 2 it stays whole. The upper clamp bounds the padding a script can request.
            const qint64 w = std::clamp<qint64>(it.width->evalInt(c), 0, 4096);
            if (text.size() < w)
                text = QString(qsizetype(w) - text.size(), u' ') + text;
        }
        line += text;
    }
    if (newline)
        line += u'\n';
    // Without an output function the text is dropped, but the items have been evaluated all the
    // same.
    if (c.write)
        c.write(line);
    return {};
}

} // namespace vellumix::script::lib
