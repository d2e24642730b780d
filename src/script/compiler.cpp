// One-pass compiler of the Pascal dialect: recursive descent with bounded nesting, names resolved
// to frame slots, types checked and conversions inserted, constant expressions folded.

#include "script/compiler.h"

#include "script/lexer.h"
#include "script/library.h"
#include "script/nodes.h"

#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace vellumix::script {

namespace {

// Turns Pascal-like source text into a Program tree in one pass. The Compiler constructor
// tokenizes, fills the library scope and gives host variables the first global slots; run() then
// parses, and the parse methods return typed nodes made through the Program. Names resolve through
// a stack of scopes to frame slots, so a declaration must stand before its use. coerce() inserts
// conversions, fold() evaluates constant nodes during compilation, and syntax and type errors are
// thrown as CompileError with a token position. A Compiler serves one run(), which moves the
// Program out.
struct Symbol
{
    enum K
    {
        Var,
        VarParam,
        Const,
        TypeSym,
        Proc,
        Builtin,
        Field
    } k = Var;
    Type *type = nullptr;
    // Depth of the frame that owns the slot: 0 for globals, 1 for a top-level routine, 2 for a
    // routine inside it. varDesig() compares it with the current level to pick the access node.
    int level = 0;
    int slot = 0;
    // Set for const parameters. varDesig() carries the mark over to the nodes it makes, where
    // assign(), varArg() and callRoutine() look for it.
    bool readOnly = false;
    // Filled for Const symbols, as routine is for Proc and builtin for Builtin; k tells which
    // members may be read.
    Value constVal;
    Routine *routine = nullptr;
    int builtin = 0;
};

// One entry of the name stack. An ordinary scope maps upper-case names to symbols; a with-scope
// leaves syms empty and points at a record whose fields become visible. level() and declScope()
// pass over with-scopes, because their level and routine are not filled in.
struct Scope
{
    QHash<QString, Symbol> syms;
    int level = 0;
    Routine *routine = nullptr;
    // a with-scope: fields of the record behind base
    Desig *withBase = nullptr;
};

// The switch values of builtin(). Numbering starts at 1, so the default 0 in Symbol::builtin
// stands for no library routine. Several script names may share one value, as UpperCase and
// AnsiUpperCase do.
enum Builtin
{
    bOrd = 1,
    bChr,
    bStrGet,
    bStrSet,
    bStrToInt,
    bStrToIntDef,
    bStrToFloat,
    bIntToStr,
    bFloatToStr,
    bUpperCase,
    bLowerCase,
    bCopy,
    bDelete,
    bInsert,
    bPos,
    bLength,
    bTrim,
    bTrimLeft,
    bTrimRight,
    bInt,
    bFrac,
    bReplicate,
    bVersion,
    bLeft,
    bRight,
    bStringOfChar,
    bSetArrayLength,
    bGetArrayLength,
    bSetLength,
    bGetType,
    bSin,
    bCos,
    bTan,
    bSqrt,
    bExp,
    bLn,
    bArcTan,
    bRound,
    bTrunc,
    bPi,
    bAbs,
    bSqr,
    bInc,
    bDec,
    bHigh,
    bLow,
    bSucc,
    bPred,
    bOdd,
    bRaiseException,
    bExceptionParam,
    bExceptionType,
    bExceptionToString,
    bWrite,
    bWriteLn,
    bVarIsEmpty,
    bSizeOfUnused
};

// Holds the state of one compilation: token cursor, scope stack, nesting counters and the Program
// under construction. A parse method leaves the cursor just past its construct. Errors unwind the
// whole compilation by exception, so no method restores the cursor, the scopes or the counters on
// failure.
class Compiler
{
public:
    // The order is fixed: tokens, then library types, because allocSlot() copies the initial value
    // of m_string or m_variant, then the global scope with the host variables. As hosts are placed
    // before any script declaration, n distinct host names occupy global slots 0 to n - 1 in the
    // order given.
    Compiler(const QString &text, const std::vector<HostVariable> &host, const CompileOptions &options)
        : m_options(options), m_prog(std::make_unique<Program>())
    {
        try {
            m_toks = tokenize(text);
        } catch (const LexError &e) {
            throw CompileError{e.message, e.line, e.col};
        }
        setupRoot();
        auto *globals = new Scope;
        globals->level = 0;
        m_scopes.emplace_back(globals);
        for (const HostVariable &h : host) {
            const QString key = h.name.toUpper();
            if (globals->syms.contains(key)) // declared twice: the same variable
                continue;
            Type *t = h.variant ? m_variant : m_string;
            Symbol s;
            s.k = Symbol::Var;
            s.type = t;
            s.level = 0;
            s.slot = allocSlot(t);
            // Host names share a scope with the script's own globals, so a script that declares
            // one of them again gets the duplicate identifier error.
            globals->syms.insert(key, s);
            m_prog->globals.push_back({h.name, t, s.slot});
        }
    }

    std::unique_ptr<Program> run()
    {
        parseProgram();
        return std::move(m_prog);
    }

private:
    // ---------------------------------------------------------------- tokens
    const Token &tok() const { return m_toks[m_pos]; }
    // Clamps at the last token, so looking past the end repeats the final token. With 5 tokens and
    // m_pos at 4, peekTok(2) still returns token 4. The token list must not be empty, or size() -
    // 1 would wrap around.
    const Token &peekTok(size_t k = 1) const { return m_toks[std::min(m_pos + k, m_toks.size() - 1)]; }
    bool at(Tok k) const { return tok().kind == k; }
    // Compares with the stored upper-case form, so the argument has to be in upper case too. It
    // serves words such as OUT, FORWARD and ON, which the lexer delivers as identifiers.
    bool atIdent(const char16_t *upper) const
    {
        return tok().kind == Tok::Ident && tok().upper == QStringView(upper);
    }
    // Stays on the last token once it is reached, so the cursor is a valid index at all times.
    // Loops that skip tokens must therefore test for Tok::End themselves.
    void next()
    {
        if (m_pos + 1 < m_toks.size())
            ++m_pos;
    }
    bool accept(Tok k)
    {
        if (at(k)) {
            next();
            return true;
        }
        return false;
    }
    // Reports at the current token, which may already lie behind the construct in question.
    // Callers that kept the token to blame use failAt().
    [[noreturn]] void fail(const QString &msg) const { throw CompileError{msg, tok().line, tok().col}; }
    [[noreturn]] void failAt(const Token &t, const QString &msg) const
    {
        throw CompileError{msg, t.line, t.col};
    }
    void expect(Tok k)
    {
        if (!accept(k))
            fail(tokenName(k) + u" expected but "_s + describe(tok()) + u" found"_s);
    }
    static QString describe(const Token &t)
    {
        if (t.kind == Tok::Ident)
            return u"'"_s + t.text + u"'"_s;
        return tokenName(t.kind);
    }
    QString expectIdent()
    {
        if (!at(Tok::Ident))
            fail(u"Identifier expected but "_s + describe(tok()) + u" found"_s);
        QString s = tok().text;
        next();
        return s;
    }

    // Counts parser recursion for the lifetime of a local object, so deeply nested source ends in
    // a compile error and not in an exhausted stack. Statements, expressions, factors, types,
    // initializers and index brackets share the one counter, so mixed nesting adds up.
    struct Nest
    {
        Compiler &c;
        explicit Nest(Compiler &x) : c(x)
        {
            if (++c.m_nesting > kMaxNesting)
                c.fail(u"Nesting too deep"_s);
        }
        ~Nest() { --c.m_nesting; }
    };

    // Limits the depth of the tree, which Nest does not see: a chain of operators is parsed in a
    // loop without recursion, yet each operator can make the tree one level deeper, and evaluation
    // has to descend through it. Returns the node so that it can be wrapped around a make() call.
    template <class T> T *check(T *e)
    {
        if (e->depth > kMaxExprDepth)
            fail(u"Expression too complex"_s);
        return e;
    }

    // ---------------------------------------------------------------- types and scopes
    Type *intType(const QString &name, IntRep rep, qint64 lo, qint64 hi)
    {
        Type *t = m_prog->newType(Type::Int, name);
        t->rep = rep;
        t->lo = lo;
        t->hi = hi;
        t->init = Value::ofInt(0);
        return t;
    }
    Type *realType(const QString &name, RealRep rep)
    {
        Type *t = m_prog->newType(Type::Real, name);
        t->realRep = rep;
        t->init = Value::ofReal(0);
        return t;
    }

    // Registers in m_root and not on the scope stack. lookup() tries m_root last and declare()
    // does not consult it, so a script may reuse a library name for its own declaration.
    void addType(const QString &name, Type *t)
    {
        Symbol s;
        s.k = Symbol::TypeSym;
        s.type = t;
        m_root.syms.insert(name.toUpper(), s);
    }
    void addConst(const QString &name, Type *t, Value v)
    {
        Symbol s;
        s.k = Symbol::Const;
        s.type = t;
        s.constVal = std::move(v);
        m_root.syms.insert(name.toUpper(), s);
    }
    void addBuiltin(const QString &name, int id)
    {
        Symbol s;
        s.k = Symbol::Builtin;
        s.builtin = id;
        m_root.syms.insert(name.toUpper(), s);
    }

    // Types come before the constants and routines that refer to them. Aliases share one Type
    // object, so Integer and Longint are equal by pointer and coerce() returns at once for them,
    // while Byte or Word are objects of their own.
    void setupRoot()
    {
        // Also the result type of integer arithmetic, whatever the operands. Byte + Byte is typed
        // Int64, and it is the assignment node that receives the representation of the target.
        m_int64 = intType(u"Int64"_s, IntRep::I64, INT64_MIN, INT64_MAX);
        m_integer = intType(u"Integer"_s, IntRep::I32, INT32_MIN, INT32_MAX);
        addType(u"Integer"_s, m_integer);
        addType(u"Longint"_s, m_integer);
        addType(u"Int64"_s, m_int64);
        addType(u"Byte"_s, intType(u"Byte"_s, IntRep::U8, 0, 255));
        addType(u"ShortInt"_s, intType(u"ShortInt"_s, IntRep::I8, -128, 127));
        addType(u"Word"_s, intType(u"Word"_s, IntRep::U16, 0, 65535));
        addType(u"SmallInt"_s, intType(u"SmallInt"_s, IntRep::I16, -32768, 32767));
        Type *card = intType(u"Cardinal"_s, IntRep::U32, 0, UINT32_MAX);
        addType(u"Cardinal"_s, card);
        addType(u"LongWord"_s, card);
        // Real, Extended and Currency are registered below as names of this same type, so a script
        // gets Double from each of them. Single and Comp have a representation of their own.
        m_double = realType(u"Double"_s, RealRep::Double);
        addType(u"Real"_s, m_double);
        addType(u"Double"_s, m_double);
        addType(u"Extended"_s, m_double);
        addType(u"Single"_s, realType(u"Single"_s, RealRep::Single));
        addType(u"Comp"_s, realType(u"Comp"_s, RealRep::Comp));
        addType(u"Currency"_s, m_double);
        m_bool = m_prog->newType(Type::Bool, u"Boolean"_s);
        m_bool->lo = 0;
        m_bool->hi = 1;
        m_bool->init = Value::ofBool(false);
        addType(u"Boolean"_s, m_bool);
        m_char = m_prog->newType(Type::Char, u"Char"_s);
        m_char->lo = 0;
        m_char->hi = 65535;
        m_char->init = Value::ofChar(0);
        addType(u"Char"_s, m_char);
        addType(u"AnsiChar"_s, m_char);
        addType(u"WideChar"_s, m_char);
        m_string = m_prog->newType(Type::Str, u"String"_s);
        m_string->init = Value::ofStr(QString());
        for (const QString &n : {u"String"_s, u"AnsiString"_s, u"WideString"_s, u"UnicodeString"_s,
                                 u"ShortString"_s, u"PChar"_s, u"TbtString"_s})
            addType(n, m_string);
        m_variant = m_prog->newType(Type::Variant, u"Variant"_s);
        addType(u"Variant"_s, m_variant);
        // A record with the single field Message, and the type an on clause has to name.
        // parseTry() compares with this pointer, and selectors() resolves E.Message like any other
        // record field.
        m_exception = m_prog->newType(Type::Record, u"Exception"_s);
        m_exception->fields.push_back({u"Message"_s, u"MESSAGE"_s, m_string});
        {
            auto *a = new Aggregate(1);
            a->items[0] = m_string->init;
            m_exception->init = Value::ofAgg(a);
        }
        addType(u"Exception"_s, m_exception);

        addConst(u"True"_s, m_bool, Value::ofBool(true));
        addConst(u"False"_s, m_bool, Value::ofBool(false));
        addConst(u"MaxInt"_s, m_integer, Value::ofInt(INT32_MAX));
        {
            Value n;
            // Null and Unassigned are two different variant constants: this one carries the kind
            // Null, the other is a default-constructed Value.
            n.kind = Kind::Null;
            addConst(u"Null"_s, m_variant, n);
            addConst(u"Unassigned"_s, m_variant, Value{});
        }
        // The error codes of RaiseException, in their usual order.
        m_errorType = m_prog->newType(Type::Enum, u"TIFException"_s);
        // An enumeration is identified by its elem pointer, which leads to itself. Subranges copy
        // that pointer, so sameOrdinal() sees them as the same enumeration.
        m_errorType->elem = m_errorType;
        m_errorType->init = Value::ofInt(0);
        const char16_t *errs[] = {u"erNoError",
                                  u"erCannotImport",
                                  u"erInvalidType",
                                  u"erInternalError",
                                  u"erInvalidHeader",
                                  u"erInvalidOpcode",
                                  u"erInvalidOpcodeParameter",
                                  u"erNoMainProc",
                                  u"erOutOfGlobalVarsRange",
                                  u"erOutOfProcRange",
                                  u"erOutOfRange",
                                  u"erOutOfStackRange",
                                  u"erTypeMismatch",
                                  u"erUnexpectedEof",
                                  u"erVersionError",
                                  u"erDivideByZero",
                                  u"erMathError",
                                  u"erCouldNotCallProc",
                                  u"erOutofRecordRange",
                                  u"erOutOfMemory",
                                  u"erException",
                                  u"erNullPointerException",
                                  u"erNullVariantError",
                                  u"erInterfaceNotSupported",
                                  u"erCustomError"};
        for (const char16_t *e : errs) {
            const QString name = QString::fromUtf16(e);
            // The code is the number of names stored so far, so it has to be read before the push
            // below. erNoError becomes 0, erCannotImport 1 and erCustomError, the last of 25,
            // becomes 24; moving an entry in the list changes the codes.
            addConst(name, m_errorType, Value::ofInt(qint64(m_errorType->enumNames.size())));
            m_errorType->enumNames.push_back(name);
        }
        m_errorType->lo = 0;
        m_errorType->hi = qint64(m_errorType->enumNames.size()) - 1;
        addType(u"TIFException"_s, m_errorType);
        addType(u"TPSError"_s, m_errorType);

        // Each script name leads to an id that builtin() switches on. A new routine needs an
        // enumerator, an entry here and a case there; an id without a case ends in the unknown
        // identifier error.
        const std::pair<const char16_t *, int> builtins[] = {{u"Ord", bOrd},
                                                             {u"Chr", bChr},
                                                             {u"StrGet", bStrGet},
                                                             {u"StrSet", bStrSet},
                                                             {u"StrToInt", bStrToInt},
                                                             {u"StrToIntDef", bStrToIntDef},
                                                             {u"StrToFloat", bStrToFloat},
                                                             {u"IntToStr", bIntToStr},
                                                             {u"FloatToStr", bFloatToStr},
                                                             {u"UpperCase", bUpperCase},
                                                             {u"LowerCase", bLowerCase},
                                                             {u"AnsiUpperCase", bUpperCase},
                                                             {u"AnsiLowerCase", bLowerCase},
                                                             {u"Copy", bCopy},
                                                             {u"Delete", bDelete},
                                                             {u"Insert", bInsert},
                                                             {u"Pos", bPos},
                                                             {u"Length", bLength},
                                                             {u"Trim", bTrim},
                                                             {u"TrimLeft", bTrimLeft},
                                                             {u"TrimRight", bTrimRight},
                                                             {u"Int", bInt},
                                                             {u"Frac", bFrac},
                                                             {u"Replicate", bReplicate},
                                                             {u"Version", bVersion},
                                                             {u"Left", bLeft},
                                                             {u"Right", bRight},
                                                             {u"StringOfChar", bStringOfChar},
                                                             {u"SetArrayLength", bSetArrayLength},
                                                             {u"GetArrayLength", bGetArrayLength},
                                                             {u"SetLength", bSetLength},
                                                             {u"GetType", bGetType},
                                                             {u"VarType", bGetType},
                                                             {u"Sin", bSin},
                                                             {u"Cos", bCos},
                                                             {u"Tan", bTan},
                                                             {u"Sqrt", bSqrt},
                                                             {u"Exp", bExp},
                                                             {u"Ln", bLn},
                                                             {u"ArcTan", bArcTan},
                                                             {u"Round", bRound},
                                                             {u"Trunc", bTrunc},
                                                             {u"Pi", bPi},
                                                             {u"Abs", bAbs},
                                                             {u"Sqr", bSqr},
                                                             {u"Inc", bInc},
                                                             {u"Dec", bDec},
                                                             {u"High", bHigh},
                                                             {u"Low", bLow},
                                                             {u"Succ", bSucc},
                                                             {u"Pred", bPred},
                                                             {u"Odd", bOdd},
                                                             {u"RaiseException", bRaiseException},
                                                             {u"ExceptionParam", bExceptionParam},
                                                             {u"GetExceptionMessage", bExceptionParam},
                                                             {u"ExceptionType", bExceptionType},
                                                             {u"ExceptionToString", bExceptionToString},
                                                             {u"VarIsEmpty", bVarIsEmpty}};
        for (const auto &[n, id] : builtins)
            addBuiltin(QString::fromUtf16(n), id);
        // Without the option the two names are not registered, so a script that uses them gets the
        // ordinary unknown identifier error.
        if (m_options.allowWrite) {
            addBuiltin(u"Write"_s, bWrite);
            addBuiltin(u"WriteLn"_s, bWriteLn);
        }
    }

    Scope &cur() { return *m_scopes.back(); }
    // Level of the innermost scope that belongs to a frame. With-scopes are skipped, and the scope
    // of an exception handler copies the level around it, so neither changes the answer.
    int level() const
    {
        for (auto it = m_scopes.rbegin(); it != m_scopes.rend(); ++it)
            if (!(*it)->withBase)
                return (*it)->level;
        return 0;
    }
    // The scope that receives new names. An enumeration written inside a local var section
    // therefore declares its members in that routine's scope, next to the variables.
    Scope &declScope()
    {
        for (auto it = m_scopes.rbegin(); it != m_scopes.rend(); ++it)
            if (!(*it)->withBase)
                return **it;
        return *m_scopes.front();
    }
    Routine *currentRoutine() { return declScope().routine; }

    // Reserves the next slot by appending the type's initial value to the init list of the frame,
    // so a slot number is a list position: the first call for an empty list returns 0, the fourth
    // returns 3. At level 0 the list belongs to the Program, deeper down to the current routine,
    // whose frameSize follows the list length. A slot is not handed back when the scope that named
    // it ends.
    int allocSlot(Type *t)
    {
        Routine *r = level() == 0 ? nullptr : currentRoutine();
        std::vector<Value> &init = r ? r->init : m_prog->globalInit;
        init.push_back(t->init);
        if (r)
            r->frameSize = int(init.size());
        return int(init.size()) - 1;
    }

    // Just the innermost declaring scope is searched for a duplicate, so a local name may hide one
    // from an outer routine. The token serves as the error position.
    void declare(const Token &at, const QString &name, Symbol s)
    {
        Scope &sc = declScope();
        const QString key = name.toUpper();
        if (sc.syms.contains(key))
            failAt(at, u"Duplicate identifier '"_s + name + u"'"_s);
        sc.syms.insert(key, std::move(s));
    }

    // Finds a name: with-scopes give fields, then scopes outward, then the library.
    bool lookup(const QString &upper, Symbol *out, Desig **withBase, int *field)
    {
        // Searches from the innermost scope outward. For a record field, withBase and field are
        // set and out receives nothing but its kind, so a caller has to test for Field before it
        // reads other members of out. For other symbols withBase and field are left as they were.
        for (auto it = m_scopes.rbegin(); it != m_scopes.rend(); ++it) {
            Scope &s = **it;
            if (s.withBase) {
                const Type *t = s.withBase->type;
                for (size_t i = 0; i < t->fields.size(); ++i) {
                    if (t->fields[i].upper == upper) {
                        *withBase = s.withBase;
                        *field = int(i);
                        out->k = Symbol::Field;
                        return true;
                    }
                }
                // A with-scope has no symbols of its own, so a name that is not a field goes on to
                // the scopes around it.
                continue;
            }
            auto f = s.syms.constFind(upper);
            if (f != s.syms.cend()) {
                *out = f.value();
                return true;
            }
        }
        auto f = m_root.syms.constFind(upper);
        if (f != m_root.syms.cend()) {
            *out = f.value();
            return true;
        }
        return false;
    }

    // ---------------------------------------------------------------- program structure
    void parseProgram()
    {
        // This mode takes one target := expression with an optional semicolon and nothing behind
        // it. Declarations and other kinds of statement are not reachable.
        if (m_options.singleAssignment) {
            auto *main = m_prog->make<BlockS>();
            main->line = tok().line;
            // The target has to be a bare name directly followed by :=, so x := 1 passes while r.f
            // := 1 and a[1] := 1 are turned away, although assign() can handle them elsewhere.
            if (!at(Tok::Ident) || peekTok().kind != Tok::Assign)
                fail(u"Assignment expected"_s);
            Expr *target = parsePrimary(true);
            expect(Tok::Assign);
            main->list.push_back(assign(target, parseExpr()));
            // parseStatement() normally stamps the line. This statement was built without it, so
            // the line is set by hand.
            main->list.back()->line = main->line;
            accept(Tok::Semi);
            if (!at(Tok::End))
                fail(describe(tok()) + u" unexpected after the expression"_s);
            m_prog->main = main;
            return;
        }
        if (accept(Tok::kProgram)) {
            expectIdent();
            if (accept(Tok::LParen)) {
                // Names in the program heading are skipped unread. The test for End is needed
                // because next() stops moving at the last token, and a missing parenthesis would
                // loop forever.
                while (!at(Tok::RParen) && !at(Tok::End))
                    next();
                expect(Tok::RParen);
            }
            expect(Tok::Semi);
        }
        if (accept(Tok::kUses)) {
            do {
                const Token t = tok();
                const QString unit = expectIdent();
                // System is the one unit name accepted, in any letter case. It adds nothing, since
                // the library is registered already.
                if (unit.toUpper() != u"SYSTEM"_s)
                    failAt(t, u"Unknown unit '"_s + unit + u"'"_s);
            } while (accept(Tok::Comma));
            expect(Tok::Semi);
        }
        parseDeclarations();
        // Done after the declarations, when each forward routine has had its chance to be
        // completed. The list also contains nested routines, so one left open inside another
        // routine is found here as well.
        for (const auto &r : m_prog->routines)
            if (!r->defined)
                failAt(tok(), u"Unsatisfied forward declaration '"_s + r->name + u"'"_s);
        auto *main = m_prog->make<BlockS>();
        if (at(Tok::kBegin)) {
            main->line = tok().line;
            next();
            parseStatementList(main, Tok::kEnd);
            expect(Tok::kEnd);
            expect(Tok::Dot);
            if (!at(Tok::End))
                fail(u"Unexpected text after the end of the program"_s);
        } else {
            // A bare statement list (order formulas are one statement).
            main->line = tok().line;
            parseStatementList(main, Tok::End);
            if (!at(Tok::End))
                fail(describe(tok()) + u" unexpected"_s);
        }
        m_prog->main = main;
    }

    // Sections may come in any order and may repeat; the first token that opens none of them ends
    // the loop. The program and the routine bodies share this method, and names are entered as
    // they are read, so a section sees just what stands above it.
    void parseDeclarations()
    {
        while (true) {
            if (accept(Tok::kVar))
                parseVarSection();
            else if (accept(Tok::kConst))
                parseConstSection();
            else if (accept(Tok::kType))
                parseTypeSection();
            else if (at(Tok::kProcedure) || at(Tok::kFunction))
                parseRoutine();
            else
                return;
        }
    }

    void parseVarSection()
    {
        while (at(Tok::Ident)) {
            // Whole tokens are kept, because the type follows the names and a duplicate is
            // reported later at its own position.
            std::vector<Token> names;
            do {
                names.push_back(tok());
                expectIdent();
            } while (accept(Tok::Comma));
            expect(Tok::Colon);
            Type *t = parseType();
            Value init;
            bool hasInit = false;
            if (accept(Tok::Eq)) {
                if (names.size() != 1)
                    fail(u"Only one variable can be initialized"_s);
                init = parseInitializer(t);
                hasInit = true;
            }
            expect(Tok::Semi);
            for (const Token &n : names) {
                Symbol s;
                s.k = Symbol::Var;
                s.type = t;
                s.level = level();
                // allocSlot() puts the default of the type into the init list. An initializer then
                // replaces that entry, so no assignment statement is generated for it.
                s.slot = allocSlot(t);
                if (hasInit)
                    slotInit(s.slot) = init;
                declare(n, n.text, s);
                // Globals are also listed by name in the Program, like the host variables. Locals
                // are known by their slot alone.
                if (s.level == 0)
                    m_prog->globals.push_back({n.text, t, s.slot});
            }
        }
    }

    // Has to choose the list by the same rule as allocSlot(), or an initial value would land in
    // the wrong frame. The returned reference lasts until the next allocSlot(), which may make the
    // vector grow.
    Value &slotInit(int slot)
    {
        Routine *r = level() == 0 ? nullptr : currentRoutine();
        return r ? r->init[size_t(slot)] : m_prog->globalInit[size_t(slot)];
    }

    // A constant value for a variable of type t: an expression or a parenthesized array list.
    Value parseInitializer(Type *t)
    {
        Nest n(*this);
        // One parenthesized list is read per array dimension, with exactly as many items as the
        // bounds span. For array[1..2, 0..2] that is ((1, 2, 3), (4, 5, 6)): the outer call
        // expects 2 items and each inner call 3.
        if (t->k == Type::Array && !t->dynamic && at(Tok::LParen)) {
            next();
            // The count hi - lo + 1 cannot overflow, because staticArray() refused wider index
            // types when the type was made.
            auto *a = new Aggregate(size_t(t->hi - t->lo + 1));
            Value v = Value::ofAgg(a);
            for (size_t i = 0; i < a->items.size(); ++i) {
                if (i > 0)
                    expect(Tok::Comma);
                a->items[i] = parseInitializer(t->elem);
            }
            expect(Tok::RParen);
            return v;
        }
        // coerce() folds a converted constant, so the test below also passes for values that
        // needed a conversion, such as 1 given for a Double.
        Expr *e = coerce(parseExpr(), t);
        if (!e->isConst)
            fail(u"Constant expression expected"_s);
        return static_cast<ConstE *>(e)->v;
    }

    void parseConstSection()
    {
        while (at(Tok::Ident)) {
            const Token name = tok();
            next();
            // A constant with a type is stored like an initialized variable: it takes a slot and
            // can hold an array. It is not marked readOnly, so assignments to it compile, and it
            // is not added to the Program's list of globals.
            if (accept(Tok::Colon)) {
                Type *t = parseType();
                expect(Tok::Eq);
                Value init = parseInitializer(t);
                expect(Tok::Semi);
                Symbol s;
                s.k = Symbol::Var;
                s.type = t;
                s.level = level();
                s.slot = allocSlot(t);
                slotInit(s.slot) = init;
                declare(name, name.text, s);
                continue;
            }
            expect(Tok::Eq);
            Expr *e = parseExpr();
            if (!e->isConst)
                fail(u"Constant expression expected"_s);
            expect(Tok::Semi);
            Symbol s;
            // Without a type the constant takes no slot; its value is copied into a node at each
            // use. The type is that of the expression, so 5 is an Integer, 'ab' a String and 'a' a
            // Char.
            s.k = Symbol::Const;
            s.type = e->type;
            s.constVal = static_cast<ConstE *>(e)->v;
            declare(name, name.text, s);
        }
    }

    void parseTypeSection()
    {
        while (at(Tok::Ident)) {
            const Token name = tok();
            next();
            expect(Tok::Eq);
            Type *t = parseType();
            expect(Tok::Semi);
            Symbol s;
            s.k = Symbol::TypeSym;
            s.type = t;
            // Declared after its right side has been parsed, so a type cannot refer to itself.
            declare(name, name.text, s);
        }
    }

    // Uses the normal name lookup, so a variable or record field that hides a type name makes the
    // result null.
    Type *typeByName(const Token &t)
    {
        Symbol s;
        Desig *wb;
        int f;
        if (!lookup(t.upper, &s, &wb, &f) || s.k != Symbol::TypeSym)
            return nullptr;
        return s.type;
    }

    Type *parseType()
    {
        Nest n(*this);
        // The word packed arrives as an ordinary identifier. It is skipped and has no effect on
        // the type.
        if (at(Tok::Ident) && tok().upper == u"PACKED"_s)
            next();
        if (at(Tok::Ident)) {
            if (Type *t = typeByName(tok())) {
                next();
                if (t->k == Type::Str && accept(Tok::LBracket)) { // string[N]: the length is not kept
                    parseExpr();
                    expect(Tok::RBracket);
                }
                return t;
            }
        }
        if (accept(Tok::kArray)) {
            // Without brackets the array is dynamic: it starts empty, and its length is not part
            // of the type.
            if (!accept(Tok::LBracket)) {
                expect(Tok::kOf);
                Type *elem = parseType();
                Type *t = m_prog->newType(Type::Array, u"array of "_s + elem->name);
                t->dynamic = true;
                t->elem = elem;
                t->init = Value::ofAgg(new Aggregate());
                return t;
            }
            std::vector<Type *> indexes;
            do {
                indexes.push_back(parseOrdinalType());
            } while (accept(Tok::Comma));
            expect(Tok::RBracket);
            expect(Tok::kOf);
            Type *elem = parseType();
            // Dimensions are built from the last to the first, because each one is the element
            // type of the one before it. array[1..2, 0..4] of Byte becomes array[1..2] of
            // array[0..4] of Byte.
            for (auto it = indexes.rbegin(); it != indexes.rend(); ++it)
                elem = staticArray(*it, elem);
            return elem;
        }
        if (accept(Tok::kRecord)) {
            Type *t = m_prog->newType(Type::Record, u"record"_s);
            while (!at(Tok::kEnd)) {
                std::vector<Token> names;
                do {
                    names.push_back(tok());
                    expectIdent();
                } while (accept(Tok::Comma));
                expect(Tok::Colon);
                Type *ft = parseType();
                for (const Token &nm : names) {
                    // Names are compared in upper case against the fields stored so far, which
                    // include those from the same comma list, so "a, A: Byte" is refused.
                    for (const auto &f : t->fields)
                        if (f.upper == nm.upper)
                            failAt(nm, u"Duplicate identifier '"_s + nm.text + u"'"_s);
                    t->fields.push_back({nm.text, nm.upper, ft});
                }
                if (!accept(Tok::Semi))
                    break;
            }
            expect(Tok::kEnd);
            auto *a = new Aggregate(t->fields.size());
            // The default of the record is assembled from the defaults of its fields, in field
            // order, so a field number is also the position in the Aggregate.
            for (size_t i = 0; i < t->fields.size(); ++i)
                a->items[i] = t->fields[i].type->init;
            t->init = Value::ofAgg(a);
            return t;
        }
        if (accept(Tok::kSet)) {
            expect(Tok::kOf);
            Type *base = parseOrdinalType();
            // Members have to lie within 0 to 255. set of Byte passes, set of Integer fails on its
            // negative lower bound and set of Char on its upper bound 65535.
            if (base->lo < 0 || base->hi > 255)
                fail(u"Set base type out of range (0..255)"_s);
            Type *t = m_prog->newType(Type::Set, u"set"_s);
            t->elem = base;
            t->init = Value::ofAgg(new Aggregate());
            return t;
        }
        return parseOrdinalType();
    }

    // Makes one dimension of a static array. Its default holds a copy of the element default per
    // cell, and a ScriptError thrown while that is built is reported as a compile error.
    Type *staticArray(Type *index, Type *elem)
    {
        // The span is measured unsigned: an index type as wide as Int64 overflows a signed one.
        if (index->hi < index->lo || quint64(index->hi) - quint64(index->lo) >= quint64(kMaxCells))
            fail(u"Array too large"_s);
        // Cannot overflow after the check above, as the span is known to be small. For 1..10 the
        // span is 9 and the count 10.
        const qint64 count = index->hi - index->lo + 1;
        Type *t = m_prog->newType(Type::Array, u"array"_s);
        t->lo = index->lo;
        t->hi = index->hi;
        t->elem = elem;
        t->dynamic = false;
        try {
            auto *a = new Aggregate(size_t(count));
            for (Value &v : a->items)
                v = elem->init;
            t->init = Value::ofAgg(a);
        } catch (const ScriptError &e) {
            fail(e.message);
        }
        t->index = index;
        return t;
    }

    // An ordinal type: a name, an enumeration "(a, b)" or a subrange "lo..hi".
    Type *parseOrdinalType()
    {
        if (at(Tok::Ident)) {
            // A name that is not a type falls through, because it may be a constant that opens a
            // subrange, as in First..Last.
            if (Type *t = typeByName(tok())) {
                if (!t->ordinal())
                    fail(u"Ordinal type expected"_s);
                next();
                return t;
            }
        }
        if (accept(Tok::LParen)) {
            Type *t = m_prog->newType(Type::Enum, u"enum"_s);
            t->elem = t;
            t->init = Value::ofInt(0);
            do {
                const Token nm = tok();
                expectIdent();
                Symbol s;
                s.k = Symbol::Const;
                s.type = t;
                // Members become constants of the surrounding scope, numbered from 0 in the order
                // written. (red, green, blue) gives 0, 1 and 2, and the bounds 0..2.
                s.constVal = Value::ofInt(qint64(t->enumNames.size()));
                declare(nm, nm.text, s);
                t->enumNames.push_back(nm.text);
            } while (accept(Tok::Comma));
            expect(Tok::RParen);
            t->lo = 0;
            t->hi = qint64(t->enumNames.size()) - 1;
            return t;
        }
        // parseSimple() stops before a comparison sign, and this matters in "var x: 1..5 = 3":
        // there the sign introduces the initial value, while parseExpr() would take it as part of
        // the upper bound.
        Expr *lo = parseSimple();
        expect(Tok::DotDot);
        Expr *hi = parseSimple();
        if (!lo->isConst || !hi->isConst || !lo->type->ordinal() || !sameOrdinal(lo->type, hi->type))
            fail(u"Constant ordinal range expected"_s);
        Type *base = lo->type;
        Type *t = m_prog->newType(base->k, u"subrange"_s);
        t->lo = static_cast<ConstE *>(lo)->v.i;
        t->hi = static_cast<ConstE *>(hi)->v.i;
        if (t->lo > t->hi)
            fail(u"Invalid range"_s);
        t->elem = base->elem;
        t->init = base->init;
        // Integer subranges start at 0, other ordinals at their lower bound. So 5..9 starts at 0
        // and 'c'..'f' starts at 'c'.
        t->init.i = base->k == Type::Int ? 0 : t->lo;
        if (base->k == Type::Int) {
            // Picks the narrowest representation that holds both bounds, an unsigned one if the
            // lower bound is not negative. 0..200 gives U8, -1..200 gives I16 and 0..70000 gives
            // U32.
            t->rep = t->lo >= 0 ? (t->hi <= 255          ? IntRep::U8
                                   : t->hi <= 65535      ? IntRep::U16
                                   : t->hi <= UINT32_MAX ? IntRep::U32
                                                         : IntRep::I64)
                                : (t->lo >= -128 && t->hi <= 127              ? IntRep::I8
                                   : t->lo >= -32768 && t->hi <= 32767        ? IntRep::I16
                                   : t->lo >= INT32_MIN && t->hi <= INT32_MAX ? IntRep::I32
                                                                              : IntRep::I64);
        }
        return t;
    }

    // Compares the kind and ignores the bounds, so a subrange matches its base type and other
    // subranges of it. Two enumerations match just when they share the elem pointer.
    static bool sameOrdinal(const Type *a, const Type *b)
    {
        if (a->k != b->k)
            return false;
        if (a->k == Type::Enum)
            return a->elem == b->elem;
        return true;
    }

    // Structural comparison for var parameters and for whole arrays and records. Integers are
    // equal by representation, so 0..100 and Byte match, both being U8. Static arrays need equal
    // bounds and equal elements. Records end in the default branch, so they match just as the same
    // Type object, which the pointer test at the top catches.
    bool sameType(const Type *a, const Type *b) const
    {
        if (a == b)
            return true;
        if (a->k != b->k)
            return false;
        switch (a->k) {
        case Type::Int:
            return a->rep == b->rep;
        case Type::Real:
            return a->realRep == b->realRep;
        case Type::Bool:
        case Type::Char:
        case Type::Str:
        case Type::Variant:
            return true;
        case Type::Enum:
            return a->elem == b->elem;
        case Type::Set:
            return sameOrdinal(a->elem, b->elem);
        case Type::Array:
            return a->dynamic == b->dynamic && (a->dynamic || (a->lo == b->lo && a->hi == b->hi)) &&
                   sameType(a->elem, b->elem);
        default:
            return false;
        }
    }

    // Reads a heading, an optional forward mark and then the body with its nested declarations.
    // The routine is entered into the surrounding scope before its body is parsed, which is what
    // lets it call itself.
    void parseRoutine()
    {
        const bool isFunction = at(Tok::kFunction);
        next();
        const Token nameTok = tok();
        const QString name = expectIdent();
        auto r = std::make_unique<Routine>();
        r->name = name;
        r->level = level() + 1;
        r->line = nameTok.line;
        m_prog->maxLevel = std::max(m_prog->maxLevel, r->level);
        // Nested routines recurse through parseDeclarations() without a Nest object, so this limit
        // is what bounds that recursion.
        if (r->level > kMaxNesting)
            fail(u"Nesting too deep"_s);
        std::vector<Routine::Param> params;
        if (accept(Tok::LParen)) {
            while (!at(Tok::RParen)) {
                Routine::Param::Mode mode = Routine::Param::ByValue;
                // "forward", "on" and "out" are directives, not reserved words: names elsewhere.
                if (atIdent(u"OUT") && peekTok().kind == Tok::Ident) {
                    // The word is the passing mode just when another name follows it. In "out:
                    // Integer" a colon follows, and out is the parameter itself.
                    next();
                    mode = Routine::Param::ByVar;
                } else if (accept(Tok::kVar)) {
                    mode = Routine::Param::ByVar;
                } else if (accept(Tok::kConst))
                    mode = Routine::Param::ByConst;
                std::vector<QString> names;
                do {
                    names.push_back(expectIdent());
                } while (accept(Tok::Comma));
                expect(Tok::Colon);
                Type *t = parseType();
                for (const QString &n : names)
                    params.push_back({n, t, mode, 0});
                if (!accept(Tok::Semi))
                    break;
            }
            expect(Tok::RParen);
        }
        Type *result = nullptr;
        if (isFunction) {
            expect(Tok::Colon);
            result = parseType();
        }
        expect(Tok::Semi);
        // The comma expression consumes the word as part of the test, so next() runs just when
        // FORWARD is really there.
        const bool isForward = atIdent(u"FORWARD") && (next(), true);
        if (isForward)
            expect(Tok::Semi);

        // A definition after a forward declaration completes that routine.
        Routine *routine = nullptr;
        // Searched in the current scope alone, so a nested routine may carry the name of an outer
        // one.
        auto existing = declScope().syms.find(name.toUpper());
        if (existing != declScope().syms.end()) {
            // The one permitted match is a forward routine still without a body that is now being
            // defined. A second forward, a second body or a name of another kind counts as a
            // duplicate.
            if (existing->k != Symbol::Proc || existing->routine->defined || isForward)
                failAt(nameTok, u"Duplicate identifier '"_s + name + u"'"_s);
            routine = existing->routine;
            if (routine->params.size() != params.size() ||
                (routine->result == nullptr) != (result == nullptr))
                failAt(nameTok, u"Declaration of '"_s + name + u"' differs from its forward declaration"_s);
        } else {
            // The raw pointer is taken before ownership moves into the Program. When a forward
            // declaration is completed, r is dropped and the first object lives on, so calls
            // compiled against it remain valid.
            routine = r.get();
            m_prog->routines.push_back(std::move(r));
            Symbol s;
            s.k = Symbol::Proc;
            s.routine = routine;
            declare(nameTok, name, s);
        }
        routine->result = result;
        if (isForward) {
            // Parameter types and modes are enough to check and convert the arguments of a call.
            // Slots are assigned when the definition arrives.
            routine->params = params;
            return;
        }

        auto *scope = new Scope;
        scope->level = routine->level;
        scope->routine = routine;
        // From here on level() and allocSlot() refer to the new routine. Parameters take the first
        // slots of its frame in the order declared, then comes the result, then the locals.
        m_scopes.emplace_back(scope);
        routine->init.clear();
        // A forward declaration has already filled this list, and the loop below would append a
        // second set.
        routine->params.clear();
        for (Routine::Param p : params) {
            Symbol s;
            s.type = p.type;
            s.level = routine->level;
            if (p.mode == Routine::Param::ByVar) {
                s.k = Symbol::VarParam;
                // The slot of a var parameter does not hold a value of the declared type, so it
                // starts with an empty Value and not with the type's default. As allocSlot() is
                // bypassed, frameSize is updated here.
                routine->init.push_back(Value{});
                routine->frameSize = int(routine->init.size());
                s.slot = routine->frameSize - 1;
            } else {
                s.k = Symbol::Var;
                s.readOnly = p.mode == Routine::Param::ByConst;
                s.slot = allocSlot(p.type);
            }
            p.slot = s.slot;
            routine->params.push_back(p);
            declare(nameTok, p.name, s);
        }
        if (result) {
            Symbol s;
            s.k = Symbol::Var;
            s.type = result;
            s.level = routine->level;
            s.slot = allocSlot(result);
            routine->resultSlot = s.slot;
            // Result is an ordinary variable of this scope. Assigning to the function's own name
            // or leaving with exit(value) reaches the same slot through resultDesig().
            scope->syms.insert(u"RESULT"_s, s);
        }
        parseDeclarations();
        auto *body = m_prog->make<BlockS>();
        body->line = tok().line;
        expect(Tok::kBegin);
        const int loops = m_loops;
        // Loop depth is counted per routine body, so a break here cannot refer to a loop outside
        // the routine.
        m_loops = 0;
        parseStatementList(body, Tok::kEnd);
        m_loops = loops;
        expect(Tok::kEnd);
        expect(Tok::Semi);
        routine->body = body;
        routine->defined = true;
        // Stays true while each slot starts as a plain Int, Real, Bool or Char. One string, array
        // or record among parameters, result and locals clears it. It can be decided just now,
        // because handlers inside the body may have added slots.
        routine->scalarFrame = true;
        for (const Value &v : routine->init)
            if (v.kind != Kind::Int && v.kind != Kind::Real && v.kind != Kind::Bool && v.kind != Kind::Char)
                routine->scalarFrame = false;
        // Removes the names. The nodes stay usable because they refer to slots and levels, not to
        // symbols.
        m_scopes.pop_back();
    }

    // ---------------------------------------------------------------- statements
    void parseStatementList(BlockS *block, Tok end)
    {
        // Collects statements up to the closing token and leaves that token for the caller to
        // consume. Empty statements come back as null and are not stored, so repeated semicolons
        // add nothing to the block.
        while (true) {
            if (at(end) || at(Tok::End))
                return;
            if (Stmt *s = parseStatement())
                block->list.push_back(s);
            if (!accept(Tok::Semi)) {
                // The last statement needs no semicolon. A list closed by end may also stop at
                // except or finally, since parseTry() reads its body with kEnd as the closing
                // token. In "try a; except" the empty statement before except leads here.
                if (at(end) || (end == Tok::kEnd && (at(Tok::kExcept) || at(Tok::kFinally))))
                    return;
                if (end == Tok::kUntil && at(Tok::kUntil))
                    return;
                fail(u"';' expected but "_s + describe(tok()) + u" found"_s);
            }
        }
    }

    // Adds the nesting count and the line number around parseStatementInner(). A line that is set
    // already is kept, so a begin-end block reduced to its one statement keeps the line of that
    // statement.
    Stmt *parseStatement()
    {
        Nest n(*this);
        const int line = tok().line;
        Stmt *s = parseStatementInner();
        if (s && s->line == 0)
            s->line = line;
        return s;
    }

    // Accepts a Boolean or a Variant; the variant is wrapped in a conversion to Boolean. Numbers
    // are not taken as conditions, so "if 1 then" is an error.
    Expr *condition()
    {
        Expr *e = parseExpr();
        if (e->type->k == Type::Variant)
            return m_prog->make<VariantToE>(m_bool, e);
        if (e->type->k != Type::Bool)
            fail(u"Type mismatch: Boolean expected"_s);
        return e;
    }

    Stmt *parseStatementInner()
    {
        switch (tok().kind) {
        // A token that can follow a statement means an empty statement here. Nothing is consumed
        // and null is returned, as in "if a then else b".
        case Tok::Semi:
        case Tok::kEnd:
        case Tok::kUntil:
        case Tok::kExcept:
        case Tok::kFinally:
        case Tok::kElse:
            return nullptr;
        case Tok::kBegin: {
            next();
            auto *b = m_prog->make<BlockS>();
            parseStatementList(b, Tok::kEnd);
            expect(Tok::kEnd);
            // A block around a single statement is replaced by that statement, which saves a level
            // in the tree. An empty block remains a node.
            if (b->list.size() == 1)
                return b->list[0];
            return b;
        }
        case Tok::kIf: {
            next();
            Expr *c = condition();
            expect(Tok::kThen);
            Stmt *t = parseStatement();
            Stmt *e = nullptr;
            // An else goes to the nearest open if, because the inner parseStatement() has the
            // first chance to take it.
            if (accept(Tok::kElse))
                e = parseStatement();
            return m_prog->make<IfS>(c, t, e);
        }
        case Tok::kWhile: {
            next();
            Expr *c = condition();
            expect(Tok::kDo);
            ++m_loops;
            Stmt *b = parseStatement();
            --m_loops;
            return m_prog->make<WhileS>(c, b);
        }
        case Tok::kRepeat: {
            next();
            ++m_loops;
            auto *b = m_prog->make<BlockS>();
            parseStatementList(b, Tok::kUntil);
            --m_loops;
            expect(Tok::kUntil);
            return m_prog->make<RepeatS>(b, condition());
        }
        case Tok::kFor:
            return parseFor();
        case Tok::kCase:
            return parseCase();
        case Tok::kTry:
            return parseTry();
        case Tok::kRaise: {
            next();
            // A bare raise is passed on as a null message.
            if (at(Tok::Semi) || at(Tok::kEnd) || at(Tok::kElse) || at(Tok::End))
                return m_prog->make<RaiseS>(nullptr);
            // The form Exception.Create(text) is recognised by its words and is the one
            // constructor call known. Otherwise the operand is an expression converted to String,
            // so raise 'text' works as well.
            if (atIdent(u"EXCEPTION") && peekTok().kind == Tok::Dot) {
                next();
                next();
                if (!atIdent(u"CREATE"))
                    fail(u"'Create' expected"_s);
                next();
                expect(Tok::LParen);
                Expr *m = coerce(parseExpr(), m_string);
                expect(Tok::RParen);
                return m_prog->make<RaiseS>(m);
            }
            return m_prog->make<RaiseS>(coerce(parseExpr(), m_string));
        }
        case Tok::kWith:
            return parseWith();
        case Tok::Ident:
            return parseSimpleStatement();
        default:
            fail(describe(tok()) + u" unexpected"_s);
        }
    }

    Stmt *parseFor()
    {
        next();
        Expr *v = parsePrimary(false);
        auto *d = dynamic_cast<Desig *>(v);
        if (!d || !d->type->ordinal())
            fail(u"Ordinal variable expected"_s);
        expect(Tok::Assign);
        // Both bounds are converted to the type of the counter. A Char counter accepts 'a' to 'z',
        // while 1 to 'z' is refused for a Char counter as well as for an integer one.
        Expr *from = coerce(parseExpr(), d->type);
        bool down = false;
        if (accept(Tok::kDownto))
            down = true;
        else
            expect(Tok::kTo);
        Expr *to = coerce(parseExpr(), d->type);
        expect(Tok::kDo);
        ++m_loops;
        // While the body is parsed the counter is on this list, and assign() refuses plain
        // variables found there. Inc and Dec are covered too, as they are built through assign().
        m_forVars.push_back(d);
        Stmt *body = parseStatement();
        m_forVars.pop_back();
        --m_loops;
        auto *f = m_prog->make<ForS>(d, from, to, down, d->type->rep, d->type->k == Type::Int, body);
        // A counter that is a plain local or global passes its slot number along, with kind 1 or
        // 2, the codes that operandKind() uses. Other counters are given to the node as a
        // designator alone.
        if (auto *l = dynamic_cast<LocalD *>(d)) {
            f->slotKind = 1;
            f->slot = l->slot;
        } else if (auto *g = dynamic_cast<GlobalD *>(d)) {
            f->slotKind = 2;
            f->slot = g->slot;
        }
        return f;
    }

    Value caseLabel(Type *t)
    {
        Expr *e = parseSimple();
        if (!e->isConst)
            fail(u"Constant expression expected"_s);
        // The label takes the type of the selector: with a String selector the label 'a', which is
        // a Char literal, becomes a string of one character. coerce() returns a constant node for
        // a constant, which the cast below depends on.
        e = coerce(e, t);
        return static_cast<ConstE *>(e)->v;
    }

    Stmt *parseCase()
    {
        next();
        Expr *e = parseExpr();
        auto *s = m_prog->make<CaseS>();
        // A variant selector is compared as text, so its labels have to be strings or characters;
        // a number as label is a type mismatch.
        if (e->type->k == Type::Variant)
            e = m_prog->make<VariantToE>(m_string, e);
        s->strings = e->type->k == Type::Str;
        if (!s->strings && !e->type->ordinal())
            fail(u"Ordinal or string expression expected"_s);
        s->e = e;
        expect(Tok::kOf);
        while (!at(Tok::kEnd) && !at(Tok::kElse) && !atIdent(u"OTHERWISE")) {
            CaseS::Arm arm;
            do {
                Value lo = caseLabel(e->type);
                // A single label is stored as a range from itself to itself, so 3 and 3..3 produce
                // the same entry.
                Value hi = lo;
                if (accept(Tok::DotDot))
                    hi = caseLabel(e->type);
                arm.labels.emplace_back(lo, hi);
            } while (accept(Tok::Comma));
            expect(Tok::Colon);
            arm.body = parseStatement();
            s->arms.push_back(std::move(arm));
            if (!accept(Tok::Semi))
                break;
        }
        // Both words open the default part. If the last arm ends in an if statement without a
        // semicolon, an else that follows is taken by that if and does not arrive here.
        if (accept(Tok::kElse) || (atIdent(u"OTHERWISE") && (next(), true))) {
            auto *b = m_prog->make<BlockS>();
            parseStatementList(b, Tok::kEnd);
            s->otherwise = b;
        }
        expect(Tok::kEnd);
        return s;
    }

    Stmt *parseTry()
    {
        next();
        auto *body = m_prog->make<BlockS>();
        parseStatementList(body, Tok::kEnd);
        if (accept(Tok::kFinally)) {
            auto *fin = m_prog->make<BlockS>();
            parseStatementList(fin, Tok::kEnd);
            expect(Tok::kEnd);
            return m_prog->make<TryFinallyS>(body, fin);
        }
        expect(Tok::kExcept);
        auto *s = m_prog->make<TryExceptS>();
        s->body = body;
        // The word on starts a handler just when a name follows, so it remains usable as a
        // variable: "on := 1" after except is parsed as a statement.
        auto atOn = [this] { return atIdent(u"ON") && peekTok().kind == Tok::Ident; };
        if (atOn()) {
            s->hasHandlers = true;
            while (atOn() && (next(), true)) {
                TryExceptS::Handler h{nullptr, nullptr};
                QString varName;
                Token varTok = tok();
                // In "on E: Exception do" the colon shows that the first name is the variable and
                // the class comes next. In "on Exception do" there is no variable and h.var stays
                // null.
                if (at(Tok::Ident) && peekTok().kind == Tok::Colon) {
                    varName = tok().text;
                    next();
                    next();
                }
                const Token typeTok = tok();
                const QString typeName = expectIdent();
                Type *t = typeByName(typeTok);
                // The class is compared by its Type object, so an alias declared with "type TErr =
                // Exception" is accepted as well.
                if (t != m_exception)
                    failAt(typeTok, u"Unknown exception class '"_s + typeName + u"'"_s);
                expect(Tok::kDo);
                auto *scope = new Scope;
                // Level and routine are copied so that level() and currentRoutine() give the same
                // answers inside the handler as around it.
                scope->level = level();
                scope->routine = currentRoutine();
                if (!varName.isEmpty()) {
                    // The variable lives in the enclosing frame; the scope only names it.
                    Symbol sym;
                    sym.k = Symbol::Var;
                    sym.type = m_exception;
                    sym.level = level();
                    sym.slot = allocSlot(m_exception);
                    h.var = varDesig(sym);
                    scope->syms.insert(varName.toUpper(), sym);
                }
                m_scopes.emplace_back(scope);
                h.body = parseStatement();
                m_scopes.pop_back();
                // Each handler names the same class, so the first one would match everything.
                // Later ones are parsed, and their errors reported, but not kept.
                if (s->handlers.empty())
                    s->handlers.push_back(h);
                if (!accept(Tok::Semi))
                    break;
            }
            if (accept(Tok::kElse)) {
                auto *b = m_prog->make<BlockS>();
                parseStatementList(b, Tok::kEnd);
                // plain holds the else part of a handler list or, when there are no on clauses,
                // the complete except part; hasHandlers tells the two apart.
                s->plain = b;
            }
        } else {
            auto *b = m_prog->make<BlockS>();
            parseStatementList(b, Tok::kEnd);
            s->plain = b;
        }
        expect(Tok::kEnd);
        return s;
    }

    Stmt *parseWith()
    {
        next();
        size_t pushed = 0;
        do {
            Expr *e = parsePrimary(false);
            auto *d = dynamic_cast<Desig *>(e);
            if (!d || d->type->k != Type::Record)
                fail(u"Record variable expected"_s);
            // Each record gets its own with-scope, pushed before the next record is parsed. In
            // "with a, b do" b may therefore be a field of a, and fields of b hide fields of a
            // that have the same name.
            auto *scope = new Scope;
            scope->withBase = d;
            m_scopes.emplace_back(scope);
            ++pushed;
        } while (accept(Tok::Comma));
        expect(Tok::kDo);
        Stmt *body = parseStatement();
        for (size_t i = 0; i < pushed; ++i)
            m_scopes.pop_back();
        // An empty body gives an empty block, so the with statement itself does not come back as
        // null.
        return body ? body : m_prog->make<BlockS>();
    }

    Stmt *parseSimpleStatement()
    {
        const Token first = tok();
        Symbol sym;
        Desig *wb;
        int field;
        const bool known = lookup(first.upper, &sym, &wb, &field);
        // Exit, Break and Continue are not reserved words. They act as control words just while no
        // declaration of the script hides them, so a procedure called Exit takes precedence.
        if (!known || sym.k == Symbol::Builtin) {
            if (first.upper == u"EXIT"_s) {
                next();
                if (accept(Tok::LParen)) {
                    Routine *r = currentRoutine();
                    if (!r || !r->result)
                        fail(u"Exit with a value outside a function"_s);
                    Expr *v = parseExpr();
                    expect(Tok::RParen);
                    // The value goes through the normal result assignment with its conversions,
                    // and the wrapping node then leaves the function.
                    return m_prog->make<ExitValueS>(assign(resultDesig(r), v));
                }
                return m_prog->make<FlowS>(Flow::Exit);
            }
            if (first.upper == u"BREAK"_s || first.upper == u"CONTINUE"_s) {
                if (m_loops == 0)
                    fail(first.text + u" outside a loop"_s);
                next();
                return m_prog->make<FlowS>(first.upper == u"BREAK"_s ? Flow::Break : Flow::Continue);
            }
        }
        // An assignment and a call start alike, so one method reads both, and the following token
        // and the node type decide. Passing true lets a function's own name stand for its result
        // in front of the := sign.
        Expr *target = parsePrimary(true);
        if (accept(Tok::Assign)) {
            Expr *v = parseExpr();
            return assign(target, v);
        }
        // What is left has to be a routine call, a library call, Write, or Inc or Dec. A lone
        // variable or constant is not a statement.
        if (auto *c = dynamic_cast<CallE *>(target))
            return m_prog->make<CallS>(c);
        if (dynamic_cast<NativeE *>(target) || dynamic_cast<lib::WriteE *>(target) ||
            dynamic_cast<IncE *>(target))
            return m_prog->make<ExprS>(target);
        failAt(first, u"Statement expected"_s);
    }

    // Within the function itself the result is a local slot. In a routine nested inside it, the
    // same slot has to be reached in the outer frame by its level.
    Desig *resultDesig(Routine *r)
    {
        if (r->level == level())
            return m_prog->make<LocalD>(r->result, r->resultSlot);
        return m_prog->make<OuterD>(r->result, r->level, r->resultSlot);
    }

    // Recognises plain variables by slot, and by level where the node does not imply the frame.
    // Fields and array elements give false even when written identically, so r.name := r.name +
    // 'x' is compiled as a plain string assignment and not as an append.
    static bool sameVariable(Expr *a, Expr *b)
    {
        if (auto *x = dynamic_cast<LocalD *>(a))
            if (auto *y = dynamic_cast<LocalD *>(b))
                return x->slot == y->slot;
        if (auto *x = dynamic_cast<GlobalD *>(a))
            if (auto *y = dynamic_cast<GlobalD *>(b))
                return x->slot == y->slot;
        if (auto *x = dynamic_cast<OuterD *>(a))
            if (auto *y = dynamic_cast<OuterD *>(b))
                return x->slot == y->slot && x->level == y->level;
        if (auto *x = dynamic_cast<VarParamD *>(a))
            if (auto *y = dynamic_cast<VarParamD *>(b))
                return x->slot == y->slot && x->level == y->level && x->local == y->local;
        return false;
    }

    // Chooses the store node. The target is checked first, for being a string character, a
    // designator, a loop counter or read-only; then the value is converted to the target's type,
    // and that type selects the node. Inc, Dec, exit(value) and single assignment mode come
    // through here too and share these rules.
    Stmt *assign(Expr *target, Expr *value)
    {
        // A character inside a string has no slot of its own. The node is given the string
        // variable and the index, so the base has to be a variable of type String.
        if (auto *si = dynamic_cast<StrIndexE *>(target)) {
            auto *d = dynamic_cast<Desig *>(si->base);
            if (!d || d->type->k != Type::Str)
                fail(u"Left side cannot be assigned to"_s);
            if (m_readOnly.contains(d))
                fail(u"Constant parameter cannot be assigned to"_s);
            return m_prog->make<StrCharAssignS>(d, si->index, coerce(value, m_char));
        }
        auto *d = dynamic_cast<Desig *>(target);
        if (!d)
            fail(u"Left side cannot be assigned to"_s);
        for (Expr *v : m_forVars)
            if (sameVariable(v, d))
                fail(u"Illegal assignment to for-loop variable"_s);
        if (m_readOnly.contains(d))
            fail(u"Constant parameter cannot be assigned to"_s);
        Type *t = d->type;
        Expr *v = coerce(value, t);
        if (t->ordinal()) {
            // Integers are stored in the representation of the target; Boolean, Char and
            // enumerations pass I64, the widest form.
            const IntRep rep = t->k == Type::Int ? t->rep : IntRep::I64;
            // Plain locals and globals get nodes that need just the slot number. Fields, elements,
            // outer variables and var parameters are written through the designator.
            if (auto *l = dynamic_cast<LocalD *>(d))
                return m_prog->make<AssignOrdLocalS>(l->slot, v, rep);
            if (auto *g = dynamic_cast<GlobalD *>(d))
                return m_prog->make<AssignOrdGlobalS>(g->slot, v, rep);
            return m_prog->make<AssignOrdS>(d, v, rep, t->k == Type::Int);
        }
        if (t->k == Type::Real)
            return m_prog->make<AssignRealS>(d, v, t->realRep);
        if (t->k == Type::Str) {
            if (auto *cat = dynamic_cast<ConcatE *>(v)) {
                // s := s + a + b becomes an append of a and b to s. Concatenations are flattened,
                // so parts[0] is the leftmost operand, and it is left out because the target
                // already contains it.
                if (sameVariable(cat->parts[0], d)) {
                    auto *s = m_prog->make<AppendStrS>(d);
                    s->parts.assign(cat->parts.begin() + 1, cat->parts.end());
                    return s;
                }
            }
            return m_prog->make<AssignStrS>(d, v);
        }
        return m_prog->make<AssignValS>(d, v);
    }

    // ---------------------------------------------------------------- conversions
    [[noreturn]] void mismatch(const Type *from, const Type *to)
    {
        fail(u"Type mismatch: "_s + typeText(from) + u" cannot be used as "_s + typeText(to));
    }
    static QString typeText(const Type *t)
    {
        switch (t->k) {
        case Type::Int:
            return t->name.isEmpty() || t->name == u"subrange"_s ? u"Integer"_s : t->name;
        case Type::Real:
            return t->name;
        case Type::Bool:
            return u"Boolean"_s;
        case Type::Char:
            return u"Char"_s;
        case Type::Str:
            return u"String"_s;
        case Type::Variant:
            return u"Variant"_s;
        case Type::Enum:
            return u"enumeration"_s;
        case Type::Set:
            return u"set"_s;
        case Type::Array:
            return u"array"_s;
        case Type::Record:
            return t->name == u"Exception"_s ? t->name : u"record"_s;
        case Type::Void:
            return u"no value"_s;
        }
        return {};
    }

    // Replaces a node whose operands are constants by its value, keeping the node's type. It calls
    // the node's own eval() with a private context whose steps are set to 1 << 20 = 1048576. A
    // ScriptError thrown by the evaluation becomes a compile error at the current token.
    Expr *fold(Expr *e)
    {
        Ctx c;
        c.steps = 1 << 20;
        c.maxDepth = 0;
        try {
            Value v = e->eval(c);
            return m_prog->make<ConstE>(e->type, std::move(v));
        } catch (const ScriptError &err) {
            fail(err.message);
        }
    }

    // Implicit conversion to a wanted type: returns the expression itself if it fits, a converting
    // node if there is one, and reports a mismatch otherwise. Integer goes to Real and Char to
    // String, but not back, so a script needs Round or Trunc to get an integer from a Real. A
    // Variant converts to the simple types, and simple values convert to Variant.
    Expr *coerce(Expr *e, Type *t)
    {
        Type *s = e->type;
        if (s == t)
            return e;
        if (!s || s->k == Type::Void)
            fail(u"Expression has no value"_s);
        Expr *r = nullptr;
        switch (t->k) {
        case Type::Int:
            // Integers of different width pass without a conversion node, so the expression keeps
            // its own type here and not that of the target.
            if (s->k == Type::Int)
                return e;
            if (s->k == Type::Variant)
                r = m_prog->make<VariantToE>(t, e);
            break;
        case Type::Real:
            if (s->k == Type::Real)
                return e;
            if (s->k == Type::Int)
                r = m_prog->make<IntToRealE>(t, e);
            else if (s->k == Type::Variant)
                r = m_prog->make<VariantToE>(t, e);
            break;
        case Type::Bool:
            if (s->k == Type::Bool)
                return e;
            if (s->k == Type::Variant)
                r = m_prog->make<VariantToE>(t, e);
            break;
        case Type::Char:
            if (s->k == Type::Char)
                return e;
            // A constant string of length one also fits a Char. Literals of that length are Char
            // from the start, so this serves computed constants such as UpperCase('a').
            if (s->k == Type::Str && e->isConst && static_cast<ConstE *>(e)->v.str.size() == 1)
                return m_prog->make<ConstE>(t,
                                            Value::ofChar(static_cast<ConstE *>(e)->v.str.at(0).unicode()));
            if (s->k == Type::Variant)
                r = m_prog->make<VariantToE>(t, e);
            break;
        case Type::Str:
            if (s->k == Type::Str)
                return e;
            if (s->k == Type::Char)
                r = m_prog->make<CharToStrE>(t, e);
            else if (s->k == Type::Variant)
                r = m_prog->make<VariantToE>(t, e);
            break;
        case Type::Enum:
            if (s->k == Type::Enum && s->elem == t->elem)
                return e;
            if (s->k == Type::Variant)
                r = m_prog->make<VariantToE>(t, e);
            break;
        case Type::Variant:
            if (s->k == Type::Variant)
                return e;
            if (s->ordinal() || s->k == Type::Real || s->k == Type::Str)
                r = m_prog->make<ToVariantE>(t, e);
            break;
        case Type::Set:
            if (s->k == Type::Set && (s->elem == nullptr || sameOrdinal(s->elem, t->elem)))
                return e;
            break;
        case Type::Array:
        case Type::Record:
            if (sameType(s, t))
                return e;
            break;
        default:
            break;
        }
        if (!r)
            mismatch(s, t);
        check(r);
        // Folding at once keeps a converted constant a constant. caseLabel() and
        // parseInitializer() rely on it when they cast the result to ConstE.
        return e->isConst ? fold(r) : r;
    }

    // ---------------------------------------------------------------- expressions
    Expr *parseExpr()
    {
        Nest n(*this);
        // Comparison binds loosest, then + and or, then * and and. So "a > 1 and b > 2" groups as
        // (a > (1 and b)) > 2, and comparisons joined by and need parentheses.
        Expr *l = parseSimple();
        while (true) {
            const Tok op = tok().kind;
            if (op != Tok::Eq && op != Tok::Ne && op != Tok::Lt && op != Tok::Le && op != Tok::Gt &&
                op != Tok::Ge && op != Tok::kIn)
                return l;
            next();
            Expr *r = parseSimple();
            l = binary(op, l, r);
        }
    }

    Expr *parseSimple()
    {
        Expr *l;
        if (accept(Tok::Minus)) {
            // A leading sign covers the whole first term and not just its first factor: -7 mod 4
            // is -(7 mod 4) = -3.
            l = unaryMinus(parseTerm());
        } else {
            accept(Tok::Plus);
            l = parseTerm();
        }
        while (true) {
            const Tok op = tok().kind;
            if (op != Tok::Plus && op != Tok::Minus && op != Tok::kOr && op != Tok::kXor)
                return l;
            next();
            l = binary(op, l, parseTerm());
        }
    }

    // Operators of this level group from left to right: 20 div 4 * 2 is (20 div 4) * 2 = 10. The
    // words and, shl and shr rank equally with multiplication.
    Expr *parseTerm()
    {
        Expr *l = parseFactor();
        while (true) {
            const Tok op = tok().kind;
            if (op != Tok::Star && op != Tok::Slash && op != Tok::kDiv && op != Tok::kMod &&
                op != Tok::kAnd && op != Tok::kShl && op != Tok::kShr)
                return l;
            next();
            l = binary(op, l, parseFactor());
        }
    }

    // An integer operand of any width gives an Int64 result, so the negative of the smallest
    // Integer, -2147483648, still fits as 2147483648.
    Expr *unaryMinus(Expr *e)
    {
        Expr *r;
        if (e->type->k == Type::Int)
            r = m_prog->make<IntNegE>(m_int64, e);
        else if (e->type->k == Type::Real)
            r = m_prog->make<RealNegE>(m_double, e);
        else if (e->type->k == Type::Variant)
            r = m_prog->make<VarUnE>(m_variant, e, false);
        else
            fail(u"Type mismatch: number expected"_s);
        check(r);
        return e->isConst ? fold(r) : r;
    }

    Expr *parseFactor()
    {
        Nest n(*this);
        const Token t = tok();
        switch (t.kind) {
        case Tok::Int:
            next();
            // A literal that fits into 32 bits is an Integer, a larger one an Int64: 2147483647 is
            // the last Integer and 2147483648 the first Int64.
            return m_prog->make<ConstE>(t.ival >= INT32_MIN && t.ival <= INT32_MAX ? m_integer : m_int64,
                                        Value::ofInt(t.ival));
        case Tok::Real:
            next();
            return m_prog->make<ConstE>(m_double, Value::ofReal(t.rval));
        case Tok::Str:
            next();
            // A literal of one character is a Char; coerce() turns it into a string where one is
            // wanted. Longer literals and the empty one are String.
            if (t.text.size() == 1)
                return m_prog->make<ConstE>(m_char, Value::ofChar(t.text.at(0).unicode()));
            return m_prog->make<ConstE>(m_string, Value::ofStr(t.text));
        case Tok::LParen: {
            next();
            Expr *e = parseExpr();
            expect(Tok::RParen);
            // A value in parentheses can be indexed too, as in (a + b)[1] for strings.
            return selectors(e);
        }
        case Tok::kNot: {
            next();
            // The word not applies to one factor, so "not a and b" means (not a) and b. Its
            // meaning follows the operand: logical for Boolean, integer for numbers, and left to
            // run time for a variant.
            Expr *e = parseFactor();
            Expr *r;
            if (e->type->k == Type::Bool)
                r = m_prog->make<NotE>(m_bool, e, true);
            else if (e->type->k == Type::Int)
                r = m_prog->make<NotE>(m_int64, e, false);
            else if (e->type->k == Type::Variant)
                r = m_prog->make<VarUnE>(m_variant, e, true);
            else
                fail(u"Type mismatch: Boolean or integer expected"_s);
            check(r);
            return e->isConst ? fold(r) : r;
        }
        case Tok::Minus:
            next();
            // Reached for a sign inside a term, as in a * -b; a sign in front of the first term is
            // taken by parseSimple().
            return unaryMinus(parseFactor());
        case Tok::Plus:
            next();
            return parseFactor();
        case Tok::LBracket:
            return parseSetCtor();
        case Tok::Ident:
            return parsePrimary(false);
        default:
            fail(describe(t) + u" unexpected in an expression"_s);
        }
    }

    Expr *parseSetCtor()
    {
        expect(Tok::LBracket);
        Type *base = nullptr;
        // The type is not known before the members are read, so the node starts with a null type
        // that is filled in after the closing bracket. [1, 3..5] is stored as the pairs (1, null)
        // and (3, 5).
        auto *s = m_prog->make<SetCtorE>(nullptr);
        bool allConst = true;
        while (!at(Tok::RBracket)) {
            Expr *lo = parseExpr();
            if (!lo->type->ordinal())
                fail(u"Ordinal expression expected"_s);
            if (base && !sameOrdinal(base, lo->type))
                fail(u"Type mismatch in set"_s);
            base = lo->type;
            Expr *hi = nullptr;
            if (accept(Tok::DotDot)) {
                hi = parseExpr();
                if (!sameOrdinal(base, hi->type))
                    fail(u"Type mismatch in set"_s);
                allConst = allConst && hi->isConst;
            }
            allConst = allConst && lo->isConst;
            s->ranges.emplace_back(lo, hi);
            // Members are attached after the node was constructed, so its depth has to follow
            // here; check() below depends on it.
            s->depth = std::max({s->depth, lo->depth + 1, hi ? hi->depth + 1 : 0});
            if (!accept(Tok::Comma))
                break;
        }
        expect(Tok::RBracket);
        Type *t = m_prog->newType(Type::Set, u"set"_s);
        t->elem = base; // null for []: fits every set
        t->init = Value::ofAgg(new Aggregate());
        s->type = t;
        check(s);
        return allConst ? fold(s) : s;
    }

    // Picks the access node by where the variable lives as seen from the current routine. Inside a
    // level 2 routine, a variable of level 0 gives GlobalD, one of level 2 LocalD, and one of
    // level 1 OuterD, which finds the frame by its level.
    Desig *varDesig(const Symbol &s)
    {
        const int cur = level();
        // A var parameter keeps its own kind of node at any level; the last argument tells whether
        // it belongs to the current routine.
        if (s.k == Symbol::VarParam)
            return m_prog->make<VarParamD>(s.type, s.level, s.slot, s.level == cur);
        Desig *d;
        if (s.level == 0)
            d = m_prog->make<GlobalD>(s.type, s.slot);
        else if (s.level == cur)
            d = m_prog->make<LocalD>(s.type, s.slot);
        else
            d = m_prog->make<OuterD>(s.type, s.level, s.slot);
        // The mark belongs to this node and not to the variable. Each use makes a fresh
        // designator, so each is marked anew.
        if (s.readOnly)
            m_readOnly.insert(d);
        return d;
    }

    // An identifier with what follows it: a variable with selectors, a constant, a call, a cast.
    Expr *parsePrimary(bool lhs)
    {
        const Token t = tok();
        if (!at(Tok::Ident))
            fail(u"Identifier expected but "_s + describe(t) + u" found"_s);
        Symbol s;
        Desig *withBase = nullptr;
        int field = 0;
        if (!lookup(t.upper, &s, &withBase, &field))
            failAt(t, u"Unknown identifier '"_s + t.text + u"'"_s);
        next();
        switch (s.k) {
        case Symbol::Field: {
            // The record node made by the with statement is shared by the field accesses that go
            // through it.
            Desig *d = m_prog->make<FieldD>(withBase->type->fields[size_t(field)].type, withBase, field);
            return selectors(d);
        }
        case Symbol::Var:
        case Symbol::VarParam: {
            Desig *d = varDesig(s);
            return selectors(d);
        }
        case Symbol::Const:
            return selectors(m_prog->make<ConstE>(s.type, s.constVal));
        case Symbol::TypeSym: {
            expect(Tok::LParen);
            Expr *e = parseExpr();
            expect(Tok::RParen);
            return selectors(typecast(s.type, e));
        }
        case Symbol::Proc: {
            Routine *r = s.routine;
            // Holds just in front of := and inside the function or a routine nested in it.
            // Anywhere else the name is a call, so in a parameterless f the line f := f + 1 sets
            // the result and calls f recursively on the right.
            if (lhs && at(Tok::Assign) && r->result) {
                // Assigning to the function's name sets its result.
                for (auto it = m_scopes.rbegin(); it != m_scopes.rend(); ++it)
                    if ((*it)->routine == r && !(*it)->withBase)
                        return resultDesig(r);
            }
            return selectors(callRoutine(r, t));
        }
        case Symbol::Builtin:
            return selectors(builtin(s.builtin, t));
        }
        failAt(t, u"Unknown identifier '"_s + t.text + u"'"_s);
    }

    // Ordinals convert freely among each other, so Char(65) is 'A' and Integer('A') is 65. A
    // variant can be cast to an ordinal as well. In the remaining cases a cast does no more than
    // coerce(), so Integer(2.5) is refused.
    Expr *typecast(Type *t, Expr *e)
    {
        Type *s = e->type;
        Expr *r = nullptr;
        if (t->ordinal() && s->ordinal())
            r = m_prog->make<OrdCastE>(t, e);
        else if (t->ordinal() && s->k == Type::Variant)
            r = m_prog->make<VariantToE>(t, e);
        else
            return coerce(e, t);
        check(r);
        return e->isConst ? fold(r) : r;
    }

    // Takes any run of [index] and .field after a value and wraps the node once per step. The
    // comma loop applies one index after the other, so a[i, j] builds the same tree as a[i][j].
    Expr *selectors(Expr *e)
    {
        while (true) {
            if (at(Tok::LBracket)) {
                next();
                do {
                    Nest n(*this);
                    Type *t = e->type;
                    Expr *idx = parseExpr();
                    if (t->k == Type::Str || t->k == Type::Char) {
                        idx = coerceIndex(idx, m_int64);
                        e = check(m_prog->make<StrIndexE>(m_char, e, idx));
                    } else if (t->k == Type::Array) {
                        if (t->dynamic) {
                            idx = coerceIndex(idx, m_int64);
                            e = check(m_prog->make<IndexD>(t->elem, e, idx, 0, true));
                        } else {
                            idx = coerceIndex(idx, t->index);
                            // The lower bound goes along with the index: for array[5..9], index 5
                            // means the first element. Dynamic arrays pass 0 above.
                            e = check(m_prog->make<IndexD>(t->elem, e, idx, t->lo, false));
                        }
                    } else if (t->k == Type::Variant) {
                        fail(u"Variant arrays are not supported"_s);
                    } else {
                        fail(u"Array type required"_s);
                    }
                } while (accept(Tok::Comma));
                expect(Tok::RBracket);
            } else if (at(Tok::Dot)) {
                if (e->type->k != Type::Record)
                    fail(u"Record type required"_s);
                next();
                const Token f = tok();
                expectIdent();
                int found = -1;
                for (size_t i = 0; i < e->type->fields.size(); ++i)
                    if (e->type->fields[i].upper == f.upper)
                        found = int(i);
                if (found < 0)
                    failAt(f, u"Unknown field '"_s + f.text + u"'"_s);
                e = check(m_prog->make<FieldD>(e->type->fields[size_t(found)].type, e, found));
            } else {
                return e;
            }
        }
    }

    // For indexes, counts and codes. It checks the kind and not the bounds, and returns the node
    // as it is; just a variant gets a conversion. For an integer target that conversion goes to
    // Int64 and not to the index type, so a value outside a small subrange is not narrowed before
    // it is used as an index.
    Expr *coerceIndex(Expr *idx, Type *t)
    {
        if (idx->type->k == Type::Variant)
            return m_prog->make<VariantToE>(t->k == Type::Int ? m_int64 : t, idx);
        if (!idx->type->ordinal() ||
            !(t->k == Type::Int ? idx->type->k == Type::Int : sameOrdinal(t, idx->type)))
            mismatch(idx->type, t);
        return idx;
    }

    // Parentheses are optional, so f and f() are the same call. Arguments keep their own types
    // here, because builtin() chooses between variants of a routine by them.
    std::vector<Expr *> parseArgs()
    {
        std::vector<Expr *> args;
        if (accept(Tok::LParen)) {
            while (!at(Tok::RParen)) {
                args.push_back(parseExpr());
                if (!accept(Tok::Comma))
                    break;
            }
            expect(Tok::RParen);
        }
        return args;
    }

    Expr *callRoutine(Routine *r, const Token &at)
    {
        std::vector<Expr *> args = parseArgs();
        if (args.size() != r->params.size())
            failAt(at, u"Invalid number of parameters for '"_s + r->name + u"'"_s);
        auto *c = m_prog->make<CallE>(r);
        // The node has no type when the routine has no result. A Void type is put in, so that
        // using the call as a value is reported by coerce() or binaryNode() and type->k can be
        // read without a null test.
        if (!c->type)
            c->type = voidType(); // a procedure: no value
        for (size_t i = 0; i < args.size(); ++i) {
            const Routine::Param &p = r->params[i];
            if (p.mode == Routine::Param::ByVar) {
                auto *d = dynamic_cast<Desig *>(args[i]);
                if (!d || m_readOnly.contains(d))
                    failAt(at, u"Variable required for parameter '"_s + p.name + u"'"_s);
                // A var parameter allows no conversion, because the routine writes into the
                // caller's variable. As sameType() compares representations, a Byte variable
                // cannot be passed where Integer is declared.
                if (!sameType(d->type, p.type))
                    failAt(at, u"Types of actual and formal var parameters must be identical ('"_s + p.name +
                                   u"')"_s);
                c->args.push_back(d);
            } else {
                c->args.push_back(coerce(args[i], p.type));
            }
            c->depth = std::max(c->depth, c->args.back()->depth + 1);
        }
        return check(c);
    }

    // ---------------------------------------------------------------- operators
    static VarOp varOp(Tok op)
    {
        switch (op) {
        case Tok::Plus:
            return VarOp::Add;
        case Tok::Minus:
            return VarOp::Sub;
        case Tok::Star:
            return VarOp::Mul;
        case Tok::Slash:
            return VarOp::Div;
        case Tok::kDiv:
            return VarOp::IntDiv;
        case Tok::kMod:
            return VarOp::Mod;
        case Tok::kAnd:
            return VarOp::And;
        case Tok::kOr:
            return VarOp::Or;
        case Tok::kXor:
            return VarOp::Xor;
        case Tok::kShl:
            return VarOp::Shl;
        case Tok::kShr:
            return VarOp::Shr;
        case Tok::Eq:
            return VarOp::Eq;
        case Tok::Ne:
            return VarOp::Ne;
        case Tok::Lt:
            return VarOp::Lt;
        case Tok::Le:
            return VarOp::Le;
        case Tok::Gt:
            return VarOp::Gt;
        default:
            return VarOp::Ge;
        }
    }

    static bool isCompare(Tok op)
    {
        return op == Tok::Eq || op == Tok::Ne || op == Tok::Lt || op == Tok::Le || op == Tok::Gt ||
               op == Tok::Ge;
    }

    // Maps an operator known at run time to a template argument, so each comparison gets a node
    // class of its own. The default stands for >=, so it has to be called with a comparison.
    template <template <BinOp> class N> Expr *cmpNode(Tok op, Type *t, Expr *l, Expr *r)
    {
        switch (op) {
        case Tok::Eq:
            return m_prog->make<N<BinOp::Eq>>(t, l, r);
        case Tok::Ne:
            return m_prog->make<N<BinOp::Ne>>(t, l, r);
        case Tok::Lt:
            return m_prog->make<N<BinOp::Lt>>(t, l, r);
        case Tok::Le:
            return m_prog->make<N<BinOp::Le>>(t, l, r);
        case Tok::Gt:
            return m_prog->make<N<BinOp::Gt>>(t, l, r);
        default:
            return m_prog->make<N<BinOp::Ge>>(t, l, r);
        }
    }

    // Returns 1 for a local, 2 for a global and 0 for anything else; slot is written just in the
    // first two cases. The numbers double as template arguments of IntVarE.
    static int operandKind(Expr *e, int *slot)
    {
        if (auto *x = dynamic_cast<LocalD *>(e)) {
            *slot = x->slot;
            return 1;
        }
        if (auto *x = dynamic_cast<GlobalD *>(e)) {
            *slot = x->slot;
            return 2;
        }
        return 0;
    }

    // LK is the kind of the left operand; the right one is classified here as 1 local, 2 global or
    // 3 constant. For n + 1 with n in local slot 4 the node is IntVarE<Add, 1, 3> with ls 4, rs 0
    // and k 1. It has no child nodes. Null means that the right operand is something else and the
    // caller has to use a general node.
    template <BinOp Op, int LK> Expr *intVarNode(Type *t, int ls, Expr *r)
    {
        int rs = 0;
        const int rk = r->isConst ? 3 : operandKind(r, &rs);
        const qint64 k = r->isConst ? static_cast<ConstE *>(r)->v.i : 0;
        switch (rk) {
        case 1:
            return m_prog->make<IntVarE<Op, LK, 1>>(t, ls, rs, k);
        case 2:
            return m_prog->make<IntVarE<Op, LK, 2>>(t, ls, rs, k);
        case 3:
            return m_prog->make<IntVarE<Op, LK, 3>>(t, ls, rs, k);
        default:
            return nullptr;
        }
    }

    // Tries the special forms before the general one: a plain variable combined with a variable or
    // a constant, then any left side with a constant on the right, then two subtrees. Boolean xor
    // and comparisons of other ordinals come here as well, since their values are kept in the same
    // integer member.
    template <BinOp Op> Expr *intNode(Type *t, Expr *l, Expr *r)
    {
        constexpr bool fast = Op == BinOp::Add || Op == BinOp::Sub || Op == BinOp::Mul || Op == BinOp::Eq ||
                              Op == BinOp::Ne || Op == BinOp::Lt || Op == BinOp::Le || Op == BinOp::Gt ||
                              Op == BinOp::Ge;
        // Decided at compile time, so IntVarE is not instantiated for the remaining operators,
        // such as Div, Mod and the shifts.
        if constexpr (fast) {
            int ls = 0;
            const int lk = operandKind(l, &ls);
            Expr *e = lk == 1 ? intVarNode<Op, 1>(t, ls, r) : lk == 2 ? intVarNode<Op, 2>(t, ls, r) : nullptr;
            if (e) {
                // The node has no children to derive a depth from, so it gets that of one operator
                // over two leaves.
                e->depth = 2;
                return e;
            }
        }
        // Two constants are left to the general node below, which binary() then folds.
        if (r->isConst && !l->isConst)
            return m_prog->make<IntBinKE<Op>>(t, l, static_cast<ConstE *>(r)->v.i);
        return m_prog->make<IntBinE<Op>>(t, l, r);
    }

    Expr *intCmp(Tok op, Expr *l, Expr *r)
    {
        switch (op) {
        case Tok::Eq:
            return intNode<BinOp::Eq>(m_bool, l, r);
        case Tok::Ne:
            return intNode<BinOp::Ne>(m_bool, l, r);
        case Tok::Lt:
            return intNode<BinOp::Lt>(m_bool, l, r);
        case Tok::Le:
            return intNode<BinOp::Le>(m_bool, l, r);
        case Tok::Gt:
            return intNode<BinOp::Gt>(m_bool, l, r);
        default:
            return intNode<BinOp::Ge>(m_bool, l, r);
        }
    }

    // Adds the depth check and the folding to binaryNode(). In 2 * 3 + x the product is the
    // constant 6 before the + is handled.
    Expr *binary(Tok op, Expr *l, Expr *r)
    {
        Expr *e = binaryNode(op, l, r);
        check(e);
        if (l->isConst && r->isConst && !dynamic_cast<ConstE *>(e))
            return fold(e);
        return e;
    }

    // Decides by operand types in a fixed order: the in operator, variants, sets, then integers,
    // reals and strings. A variant on either side makes the whole operation a variant one, so 1 +
    // v is not tried as an integer addition, and its result type is Variant.
    Expr *binaryNode(Tok op, Expr *l, Expr *r)
    {
        Type *a = l->type, *b = r->type;
        if (a->k == Type::Void || b->k == Type::Void)
            fail(u"Expression has no value"_s);
        if (op == Tok::kIn) {
            if (b->k != Type::Set)
                fail(u"Set expected after 'in'"_s);
            if (a->k == Type::Variant)
                l = m_prog->make<VariantToE>(m_int64, l);
            else if (!a->ordinal() || (b->elem && !sameOrdinal(a, b->elem)))
                fail(u"Type mismatch in 'in'"_s);
            return m_prog->make<InE>(m_bool, l, r);
        }
        if (a->k == Type::Variant || b->k == Type::Variant) {
            // Sets, arrays and records have no variant form, so combining one of them with a
            // variant ends in a type mismatch here.
            l = coerce(l, m_variant);
            r = coerce(r, m_variant);
            return m_prog->make<VarBinE>(isCompare(op) ? m_bool : m_variant, varOp(op), l, r);
        }
        if (a->k == Type::Set && b->k == Type::Set) {
            if (a->elem && b->elem && !sameOrdinal(a->elem, b->elem))
                fail(u"Type mismatch in set operation"_s);
            // The constructor [] has no element type, so the result takes the type of the other
            // side.
            Type *t = a->elem ? a : b;
            switch (op) {
            case Tok::Plus:
                return m_prog->make<SetBinE>(t, BinOp::Add, l, r);
            case Tok::Minus:
                return m_prog->make<SetBinE>(t, BinOp::Sub, l, r);
            case Tok::Star:
                return m_prog->make<SetBinE>(t, BinOp::Mul, l, r);
            case Tok::Eq:
                return m_prog->make<SetBinE>(m_bool, BinOp::Eq, l, r);
            case Tok::Ne:
                return m_prog->make<SetBinE>(m_bool, BinOp::Ne, l, r);
            case Tok::Le:
                return m_prog->make<SetBinE>(m_bool, BinOp::Le, l, r);
            case Tok::Ge:
                return m_prog->make<SetBinE>(m_bool, BinOp::Ge, l, r);
            default:
                fail(u"Invalid set operation"_s);
            }
        }
        // Tested before nums below, so two integers stay in integer arithmetic and one real
        // operand makes both sides real. The slash has no integer case: 7 / 2 is 3.5.
        const bool ints = a->k == Type::Int && b->k == Type::Int;
        const bool nums = a->numeric() && b->numeric();
        const bool strs = a->stringLike() && b->stringLike();
        switch (op) {
        case Tok::Plus:
            if (ints)
                return intNode<BinOp::Add>(m_int64, l, r);
            if (nums)
                return m_prog->make<RealBinE<BinOp::Add>>(m_double, coerce(l, m_double), coerce(r, m_double));
            if (strs) {
                // Chained additions are flattened: a + b + c ends as one node with three parts.
                // The intermediate text a + b is not built, and the depth does not grow with each
                // further part.
                auto *c = m_prog->make<ConcatE>(m_string);
                auto add = [&](Expr *x) {
                    if (auto *cx = dynamic_cast<ConcatE *>(x); cx && !cx->isConst) {
                        c->parts.insert(c->parts.end(), cx->parts.begin(), cx->parts.end());
                        c->depth = std::max(c->depth, cx->depth);
                    } else {
                        c->parts.push_back(coerce(x, m_string));
                        c->depth = std::max(c->depth, x->depth + 1);
                    }
                };
                add(l);
                add(r);
                return c;
            }
            break;
        case Tok::Minus:
        case Tok::Star:
            if (ints)
                return op == Tok::Minus ? static_cast<Expr *>(intNode<BinOp::Sub>(m_int64, l, r))
                                        : intNode<BinOp::Mul>(m_int64, l, r);
            if (nums) {
                l = coerce(l, m_double);
                r = coerce(r, m_double);
                return op == Tok::Minus
                           ? static_cast<Expr *>(m_prog->make<RealBinE<BinOp::Sub>>(m_double, l, r))
                           : m_prog->make<RealBinE<BinOp::Mul>>(m_double, l, r);
            }
            break;
        case Tok::Slash:
            if (nums)
                return m_prog->make<RealBinE<BinOp::RDiv>>(m_double, coerce(l, m_double),
                                                           coerce(r, m_double));
            break;
        case Tok::kDiv:
            if (ints)
                return intNode<BinOp::Div>(m_int64, l, r);
            break;
        case Tok::kMod:
            if (ints)
                return intNode<BinOp::Mod>(m_int64, l, r);
            break;
        case Tok::kShl:
            if (ints)
                return intNode<BinOp::Shl>(m_int64, l, r);
            break;
        case Tok::kShr:
            if (ints)
                return intNode<BinOp::Shr>(m_int64, l, r);
            break;
        case Tok::kAnd:
        case Tok::kOr:
            // For Booleans one node class serves both words; its last argument is true for or.
            if (a->k == Type::Bool && b->k == Type::Bool)
                return m_prog->make<AndThenE>(m_bool, l, r, op == Tok::kOr);
            if (ints)
                return op == Tok::kAnd ? static_cast<Expr *>(intNode<BinOp::And>(m_int64, l, r))
                                       : intNode<BinOp::Or>(m_int64, l, r);
            break;
        case Tok::kXor:
            if (a->k == Type::Bool && b->k == Type::Bool)
                return intNode<BinOp::Xor>(m_bool, l, r);
            if (ints)
                return intNode<BinOp::Xor>(m_int64, l, r);
            break;
        default:
            if (isCompare(op)) {
                // Char, Boolean and enumerations are compared as integers within their own kind.
                // Two characters take this path, while a Char against a String goes to the string
                // comparison below.
                if (ints || (a->ordinal() && b->ordinal() && sameOrdinal(a, b)))
                    return intCmp(op, l, r);
                if (nums)
                    return cmpNode<RealBinE>(op, m_bool, coerce(l, m_double), coerce(r, m_double));
                if (strs)
                    return cmpNode<StrCmpE>(op, m_bool, coerce(l, m_string), coerce(r, m_string));
            }
            break;
        }
        fail(u"Type mismatch: operator "_s + tokenName(op) + u" cannot be applied to "_s + typeText(a) +
             u" and "_s + typeText(b));
    }

    // ---------------------------------------------------------------- the library
    Expr *native(Type *t, NativeFn f, std::vector<Expr *> args)
    {
        return check(m_prog->make<NativeE>(t, f, std::move(args)));
    }

    void arity(const Token &at, const std::vector<Expr *> &args, size_t lo, size_t hi)
    {
        if (args.size() < lo || args.size() > hi)
            failAt(at, u"Invalid number of parameters for '"_s + at.text + u"'"_s);
    }
    // For library routines that write into an argument: it has to be a variable and not a const
    // parameter. Type::Void as k accepts a variable of any type, which Inc and Dec use before they
    // check for an ordinal themselves.
    Desig *varArg(const Token &at, Expr *e, Type::K k)
    {
        auto *d = dynamic_cast<Desig *>(e);
        if (!d || m_readOnly.contains(d) || (k != Type::Void && d->type->k != k))
            failAt(at, u"Variable required as parameter of '"_s + at.text + u"'"_s);
        return d;
    }

    // Parses and types a library call; the name is consumed already and serves for messages.
    // Write, and High or Low of a type name, have a syntax of their own and must be handled before
    // parseArgs() reads the arguments as expressions. The other routines check their argument
    // count, convert the arguments and mostly end as a NativeE node.
    Expr *builtin(int id, const Token &nameTok)
    {
        if (id == bWrite || id == bWriteLn) {
            auto *w = m_prog->make<lib::WriteE>();
            w->type = m_prog->newType(Type::Void);
            w->newline = id == bWriteLn;
            if (accept(Tok::LParen)) {
                while (!at(Tok::RParen)) {
                    lib::WriteE::Item item{parseExpr(), nullptr, nullptr};
                    if (item.e->type->k == Type::Void || item.e->type->k == Type::Array ||
                        item.e->type->k == Type::Record || item.e->type->k == Type::Set)
                        fail(u"Cannot write a value of this type"_s);
                    // The form value:width:decimals, where decimals can follow just after a width.
                    // Parts that are not given stay null.
                    if (accept(Tok::Colon)) {
                        item.width = coerceIndex(parseExpr(), m_int64);
                        if (accept(Tok::Colon))
                            item.decimals = coerceIndex(parseExpr(), m_int64);
                    }
                    w->items.push_back(item);
                    w->depth = std::max(w->depth, item.e->depth + 1);
                    if (!accept(Tok::Comma))
                        break;
                }
                expect(Tok::RParen);
            }
            return check(w);
        }
        // parseArgs() would take a type name for the start of a cast and fail. The lookahead
        // consumes nothing, so if the name is a variable the normal path below still sees the
        // whole argument. For a type, the three next() calls skip the parenthesis, the name and
        // the closing parenthesis.
        if ((id == bHigh || id == bLow) && at(Tok::LParen) && peekTok().kind == Tok::Ident &&
            peekTok(2).kind == Tok::RParen) {
            // High(TypeName), Low(TypeName)
            if (Type *t = typeByName(peekTok()); t && t->ordinal()) {
                next();
                next();
                next();
                // Starting from init gives the value the right kind for the type; just the number
                // is replaced.
                Value v = t->init;
                v.i = id == bLow ? t->lo : t->hi;
                return m_prog->make<ConstE>(t->k == Type::Int ? m_int64 : t, v);
            }
        }
        std::vector<Expr *> a = parseArgs();
        Type *voidT = voidType();
        // These helpers convert argument i on demand. They index without a check, so arity() has
        // to run before them in each case.
        auto str = [&](size_t i) { return coerce(a[i], m_string); };
        auto integer = [&](size_t i) { return coerceIndex(a[i], m_int64); };
        auto real = [&](size_t i) { return coerce(a[i], m_double); };
        // Folds a library call whose arguments are all constant, so Length('abc') compiles to 3.
        // An error in such a call is then a compile error, whereas calls that are not wrapped,
        // such as StrToInt, fail while the script runs. The cast requires a node that came
        // straight from native().
        auto pureFold = [&](Expr *e) {
            for (Expr *x : static_cast<NativeE *>(e)->args)
                if (!x->isConst)
                    return e;
            return fold(e);
        };
        switch (id) {
        case bOrd:
            arity(nameTok, a, 1, 1);
            // A variant is read as a Char first, so Ord of a variant gives a character code.
            if (a[0]->type->k == Type::Variant)
                return native(m_int64, lib::ord, {m_prog->make<VariantToE>(m_char, a[0])});
            if (!a[0]->type->ordinal())
                fail(u"Ordinal expression expected"_s);
            return pureFold(native(m_int64, lib::ord, {a[0]}));
        case bChr:
            arity(nameTok, a, 1, 1);
            return pureFold(native(m_char, lib::chr, {integer(0)}));
        case bStrGet:
            arity(nameTok, a, 2, 2);
            return native(m_char, lib::strGet, {str(0), integer(1)});
        case bStrSet:
            arity(nameTok, a, 3, 3);
            return native(voidT, lib::strSet,
                          {coerce(a[0], m_char), integer(1), varArg(nameTok, a[2], Type::Str)});
        case bStrToInt:
            arity(nameTok, a, 1, 2);
            // With a second argument StrToInt behaves exactly like StrToIntDef.
            if (a.size() == 2)
                return native(m_integer, lib::strToIntDef, {str(0), integer(1)});
            return native(m_integer, lib::strToInt, {str(0)});
        case bStrToIntDef:
            arity(nameTok, a, 2, 2);
            return native(m_integer, lib::strToIntDef, {str(0), integer(1)});
        case bStrToFloat:
            arity(nameTok, a, 1, 1);
            return native(m_double, lib::strToFloat, {str(0)});
        case bIntToStr:
            arity(nameTok, a, 1, 1);
            return pureFold(native(m_string, lib::intToStr, {integer(0)}));
        case bFloatToStr:
            arity(nameTok, a, 1, 1);
            return native(m_string, lib::floatToStr, {real(0)});
        case bUpperCase:
            arity(nameTok, a, 1, 1);
            return pureFold(native(m_string, lib::upperCase, {str(0)}));
        case bLowerCase:
            arity(nameTok, a, 1, 1);
            return pureFold(native(m_string, lib::lowerCase, {str(0)}));
        case bCopy:
            arity(nameTok, a, 2, 3);
            if (a.size() == 2)
                return native(m_string, lib::copy, {str(0), integer(1)});
            return native(m_string, lib::copy, {str(0), integer(1), integer(2)});
        case bDelete:
            arity(nameTok, a, 3, 3);
            return native(voidT, lib::del, {varArg(nameTok, a[0], Type::Str), integer(1), integer(2)});
        case bInsert:
            arity(nameTok, a, 3, 3);
            return native(voidT, lib::insert, {str(0), varArg(nameTok, a[1], Type::Str), integer(2)});
        case bPos:
            arity(nameTok, a, 2, 2);
            return pureFold(native(m_integer, lib::pos, {str(0), str(1)}));
        case bLength:
            arity(nameTok, a, 1, 1);
            // Arrays have to be tried first, because str(0) would report a type mismatch for them.
            if (a[0]->type->k == Type::Array)
                return native(m_integer, lib::arrayLength, {a[0]});
            return pureFold(native(m_integer, lib::strLength, {str(0)}));
        case bTrim:
            arity(nameTok, a, 1, 1);
            return native(m_string, lib::trim, {str(0)});
        case bTrimLeft:
            arity(nameTok, a, 1, 1);
            return native(m_string, lib::trimLeft, {str(0)});
        case bTrimRight:
            arity(nameTok, a, 1, 1);
            return native(m_string, lib::trimRight, {str(0)});
        case bInt:
            arity(nameTok, a, 1, 1);
            return native(m_double, lib::intPart, {real(0)});
        case bFrac:
            arity(nameTok, a, 1, 1);
            return native(m_double, lib::fracPart, {real(0)});
        case bReplicate:
        case bStringOfChar:
            arity(nameTok, a, 2, 2);
            return native(m_string, lib::stringOfChar, {coerce(a[0], m_char), integer(1)});
        case bVersion:
            arity(nameTok, a, 0, 0);
            return native(m_string, lib::version, {});
        case bLeft:
            arity(nameTok, a, 2, 2);
            return native(m_string, lib::left, {str(0), integer(1)});
        case bRight:
            arity(nameTok, a, 2, 2);
            return native(m_string, lib::right, {str(0), integer(1)});
        case bSetArrayLength:
        case bSetLength:
            arity(nameTok, a, 2, 2);
            // SetLength and SetArrayLength share this code. The type of the first argument
            // decides, so either name works for strings and for dynamic arrays.
            if (a[0]->type->k == Type::Str)
                return native(voidT, lib::setStrLength, {varArg(nameTok, a[0], Type::Str), integer(1)});
            {
                Desig *d = varArg(nameTok, a[0], Type::Array);
                if (!d->type->dynamic)
                    fail(u"Dynamic array expected"_s);
                // The element default travels as a constant argument.
                Expr *fill = m_prog->make<ConstE>(d->type->elem, d->type->elem->init);
                return native(voidT, lib::setArrayLength, {d, integer(1), fill});
            }
        case bGetArrayLength:
            arity(nameTok, a, 1, 1);
            if (a[0]->type->k != Type::Array)
                fail(u"Array expected"_s);
            return native(m_integer, lib::arrayLength, {a[0]});
        case bGetType: {
            arity(nameTok, a, 1, 1);
            qint64 code;
            // Just a variant has to be asked at run time. For other types the answer is known now,
            // so the call becomes a constant and the argument is not evaluated.
            switch (a[0]->type->k) {
            case Type::Variant:
                return native(m_integer, lib::getType, {a[0]});
            case Type::Int:
                switch (a[0]->type->rep) {
                case IntRep::I8:
                    code = 16;
                    break;
                case IntRep::U8:
                    code = 17;
                    break;
                case IntRep::I16:
                    code = 2;
                    break;
                case IntRep::U16:
                    code = 18;
                    break;
                case IntRep::U32:
                    code = 19;
                    break;
                case IntRep::I64:
                    code = 20;
                    break;
                default:
                    code = 3;
                    break;
                }
                break;
            case Type::Real:
                code = a[0]->type->realRep == RealRep::Single ? 4 : 5;
                break;
            case Type::Bool:
                code = 11;
                break;
            case Type::Char:
            case Type::Str:
                code = 258;
                break;
            case Type::Array:
                code = 0x200C;
                break;
            case Type::Enum:
                code = 17;
                break;
            default:
                code = 0;
                break;
            }
            return m_prog->make<ConstE>(m_integer, Value::ofInt(code));
        }
        case bSin:
            arity(nameTok, a, 1, 1);
            return pureFold(native(m_double, lib::sin, {real(0)}));
        case bCos:
            arity(nameTok, a, 1, 1);
            return pureFold(native(m_double, lib::cos, {real(0)}));
        case bTan:
            arity(nameTok, a, 1, 1);
            return pureFold(native(m_double, lib::tan, {real(0)}));
        case bSqrt:
            arity(nameTok, a, 1, 1);
            return pureFold(native(m_double, lib::sqrt, {real(0)}));
        case bExp:
            arity(nameTok, a, 1, 1);
            return pureFold(native(m_double, lib::exp, {real(0)}));
        case bLn:
            arity(nameTok, a, 1, 1);
            return pureFold(native(m_double, lib::ln, {real(0)}));
        case bArcTan:
            arity(nameTok, a, 1, 1);
            return pureFold(native(m_double, lib::arcTan, {real(0)}));
        case bRound:
            arity(nameTok, a, 1, 1);
            return pureFold(native(m_int64, lib::round, {real(0)}));
        case bTrunc:
            arity(nameTok, a, 1, 1);
            return pureFold(native(m_int64, lib::trunc, {real(0)}));
        case bPi:
            arity(nameTok, a, 0, 0);
            return m_prog->make<ConstE>(m_double, Value::ofReal(3.14159265358979323846));
        case bAbs:
        case bSqr:
            arity(nameTok, a, 1, 1);
            // Integers stay integers. Any other argument is converted to Double, so Abs of a
            // variant gives a Double.
            if (a[0]->type->k == Type::Int)
                return pureFold(native(m_int64, id == bAbs ? lib::absInt : lib::sqrInt, {a[0]}));
            return pureFold(native(m_double, id == bAbs ? lib::absReal : lib::sqrReal, {real(0)}));
        case bInc:
        case bDec: {
            arity(nameTok, a, 1, 2);
            // Inc(x, n) is compiled as x := x + n, so the same designator is read and written. Dec
            // negates the step first: Dec(x, 3) adds -3, already folded when the step is constant.
            Desig *d = varArg(nameTok, a[0], Type::Void);
            if (!d->type->ordinal())
                fail(u"Ordinal variable expected"_s);
            Expr *delta = a.size() == 2 ? integer(1) : m_prog->make<ConstE>(m_int64, Value::ofInt(1));
            if (id == bDec)
                delta = delta->isConst ? fold(m_prog->make<IntNegE>(m_int64, delta))
                                       : m_prog->make<IntNegE>(m_int64, delta);
            Expr *cur = d;
            Expr *sum = intNode<BinOp::Add>(m_int64, cur, delta);
            // The sum is an Int64, and a Char, Boolean or enumeration variable cannot take it
            // without this cast back to its own type.
            if (d->type->k != Type::Int)
                sum = m_prog->make<OrdCastE>(d->type, sum);
            return check(m_prog->make<IncE>(voidT, assign(d, sum)));
        }
        case bHigh:
        case bLow: {
            arity(nameTok, a, 1, 1);
            Type *t = a[0]->type;
            if (t->k == Type::Array && t->dynamic) {
                if (id == bLow)
                    return m_prog->make<ConstE>(m_integer, Value::ofInt(0));
                // The highest index is the current length minus 1, worked out at run time: 2 for
                // three elements and -1 for an empty array.
                Expr *len = native(m_integer, lib::arrayLength, {a[0]});
                return intNode<BinOp::Sub>(m_int64, len, m_prog->make<ConstE>(m_int64, Value::ofInt(1)));
            }
            // Strings are counted from 1, so the highest index equals the length.
            if (t->k == Type::Str) {
                if (id == bLow)
                    return m_prog->make<ConstE>(m_integer, Value::ofInt(1));
                return native(m_integer, lib::strLength, {a[0]});
            }
            if (t->k == Type::Array) {
                Type *it = t->index;
                Value v = Value::ofInt(id == bLow ? t->lo : t->hi);
                // The bound gets the kind of the index type, so Low of array['a'..'z'] is the
                // character 'a' and not a number.
                if (it->k == Type::Bool)
                    v = Value::ofBool(v.i != 0);
                else if (it->k == Type::Char)
                    v = Value::ofChar(v.i);
                return m_prog->make<ConstE>(it->k == Type::Int ? m_int64 : it, v);
            }
            if (t->ordinal()) {
                Value v = t->init;
                v.i = id == bLow ? t->lo : t->hi;
                return m_prog->make<ConstE>(t->k == Type::Int ? m_int64 : t, v);
            }
            fail(u"Type has no bounds"_s);
        }
        case bSucc:
        case bPred: {
            arity(nameTok, a, 1, 1);
            if (!a[0]->type->ordinal())
                fail(u"Ordinal expression expected"_s);
            // Pred is the same addition with -1, so both routines share the code below.
            Expr *one = m_prog->make<ConstE>(m_int64, Value::ofInt(id == bSucc ? 1 : -1));
            Expr *sum = intNode<BinOp::Add>(m_int64, a[0], one);
            Expr *r = a[0]->type->k == Type::Int ? sum : m_prog->make<OrdCastE>(a[0]->type, sum);
            // The node from intNode() may carry a fixed depth, so it is set from the operand: one
            // level for the addition and one for the cast.
            r->depth = a[0]->depth + 2;
            return a[0]->isConst ? fold(check(r)) : check(r);
        }
        case bOdd:
            arity(nameTok, a, 1, 1);
            return pureFold(native(m_bool, lib::odd, {integer(0)}));
        case bRaiseException:
            arity(nameTok, a, 2, 2);
            // The code has to be a member of the error enumeration or a variant. A plain integer
            // is refused by coerceIndex().
            return native(voidT, lib::raiseException, {coerceIndex(a[0], m_errorType), str(1)});
        case bExceptionParam:
            arity(nameTok, a, 0, 0);
            return native(m_string, lib::exceptionParam, {});
        case bExceptionType:
            arity(nameTok, a, 0, 0);
            return native(m_errorType, lib::exceptionType, {});
        case bExceptionToString:
            arity(nameTok, a, 2, 2);
            return native(m_string, lib::exceptionToString, {coerceIndex(a[0], m_errorType), str(1)});
        case bVarIsEmpty:
            arity(nameTok, a, 1, 1);
            return native(m_bool, lib::varIsEmpty, {coerce(a[0], m_variant)});
        default:
            break;
        }
        failAt(nameTok, u"Unknown identifier '"_s + nameTok.text + u"'"_s);
    }

    // Made on first use and then shared by procedure calls and by library calls without a value.
    Type *voidType() { return m_void ? m_void : (m_void = m_prog->newType(Type::Void)); }

    // Inc/Dec as an expression node that runs its assignment.
    struct IncE final : Expr
    {
        Stmt *s;
        IncE(Type *t, Stmt *x) : s(x) { type = t; }
        Value eval(Ctx &c) override
        {
            // The value returned is empty, which fits the Void type given to the node.
            s->exec(c);
            return {};
        }
    };

    CompileOptions m_options;
    std::unique_ptr<Program> m_prog;
    std::vector<Token> m_toks;
    size_t m_pos = 0;
    int m_nesting = 0;
    // Loops open around the current statement within the current routine. At 0, break and continue
    // are errors.
    int m_loops = 0;
    std::vector<Expr *> m_forVars; // counters of the enclosing for loops: not assignable
    // The library scope. It is not part of m_scopes, so it is never popped and declarations do not
    // reach it.
    Scope m_root;
    // The global scope is at the bottom and stays there. The entries are pointers, so a Scope
    // keeps its address when the vector grows.
    std::vector<std::unique_ptr<Scope>> m_scopes;
    // Designator nodes made for const parameters, looked up by pointer.
    QSet<Desig *> m_readOnly;
    // Shared types that other methods compare with or convert to. setupRoot() fills them, except
    // m_void, which voidType() makes on demand.
    Type *m_int64 = nullptr, *m_integer = nullptr, *m_double = nullptr, *m_bool = nullptr, *m_char = nullptr,
         *m_string = nullptr, *m_variant = nullptr, *m_exception = nullptr, *m_errorType = nullptr,
         *m_void = nullptr;
};

} // namespace

// Builds a Compiler for one text and hands out the finished tree. Syntax and type errors leave as
// CompileError, in which case no partial Program is returned.
std::unique_ptr<Program> compileProgram(const QString &text, const std::vector<HostVariable> &hostVars,
                                        const CompileOptions &options)
{
    Compiler c(text, hostVars, options);
    return c.run();
}

} // namespace vellumix::script
