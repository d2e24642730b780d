// The script host: compiles on demand, runs with the limits, copies the variables back.

#include "script/scriptengine.h"

#include "script/compiler.h"
#include "script/numbertext.h"
#include "script/runtime.h"

#include <new>

using namespace Qt::StringLiterals;

namespace vellumix {

using namespace script;

#ifdef Q_OS_WIN
// Compiles a script text against the host's declared variables, runs it on a vector of globals and
// turns the results back into text. The usual path is setScript(), the declarations, run(), then
// value(). The compiled program is cached between runs and dropped when something the compiler was
// given changes: the text, the set or kind of variables, or a compile option. Values, limits and
// locale are read anew by each run, so changing them costs no compile. run() relies on the
// program's first globals standing in the same order as m_vars.
static constexpr size_t kDefaultStack = 512 * 1024; // the main thread has 1 MB there
#else
static constexpr size_t kDefaultStack = 4 * 1024 * 1024;
#endif

ScriptEngine::ScriptEngine() : m_stackLimit(kDefaultStack), m_locale(QLocale::system()) {}

// Defined here because the header only forward-declares Program and Value; destroying the
// unique_ptr and the vector needs the complete types.
ScriptEngine::~ScriptEngine() = default;

// Call this before declaring variables, since it drops the ones declared so far.
void ScriptEngine::setScript(const QString &text)
{
    m_text = text;
    m_vars.clear();
    m_program.reset();
    m_globals.clear();
    m_error.clear();
}

int ScriptEngine::find(const QString &name) const
{
    for (size_t i = 0; i < m_vars.size(); ++i)
        if (m_vars[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void ScriptEngine::declareString(const QString &name, const QString &value)
{
    const int i = find(name);
    if (i >= 0) {
        // The compiler saw only the name and the kind, so a new value keeps the compiled program.
        // The kind stays too: a name declared as Variant remains one.
        m_vars[size_t(i)].value = value;
        return;
    }
    m_vars.push_back({name, false, value});
    m_program.reset();
}

void ScriptEngine::declareVariant(const QString &name, const QString &value)
{
    const int i = find(name);
    if (i >= 0) {
        // Turning a String into a Variant changes what the compiler was told, so the program must
        // be compiled again.
        if (!m_vars[size_t(i)].variant) {
            m_vars[size_t(i)].variant = true;
            m_program.reset();
        }
        m_vars[size_t(i)].value = value;
        return;
    }
    m_vars.push_back({name, true, value});
    m_program.reset();
}

bool ScriptEngine::run()
{
    m_error.clear();
    m_globals.clear();
    if (!m_program) {
        std::vector<HostVariable> host;
        host.reserve(m_vars.size());
        // Host variables go in by declaration order; the loops over p.globals[i] below depend on
        // it.
        for (const Variable &v : m_vars)
            host.push_back({v.name, v.variant});
        CompileOptions options;
        options.allowWrite = bool(m_write);
        options.singleAssignment = m_singleAssignment;
        try {
            m_program = compileProgram(m_text, host, options);
        } catch (const CompileError &e) {
            // The message is filled in last, so a "%1" inside it is not taken for a placeholder.
            // After a failed compile m_program stays null and the next run compiles again.
            m_error = u"Compile error (%1:%2): %3"_s.arg(e.line).arg(e.col).arg(e.message);
            return false;
        } catch (const ScriptError &e) {
            m_error = u"Compile error: "_s + e.message;
            return false;
        } catch (const std::bad_alloc &) {
            m_error = u"Compile error: out of memory"_s;
            return false;
        }
    }
    const Program &p = *m_program;
    // Each run starts from a fresh copy of the initial globals, so nothing a script left in its
    // own globals carries over. Declared variables do carry over, through m_vars.
    m_globals = p.globalInit;
    for (size_t i = 0; i < m_vars.size(); ++i)
        m_globals[size_t(p.globals[i].slot)] = Value::ofStr(m_vars[i].value);

    Ctx c;
    // The context points straight into m_globals, so the vector must not be resized while the
    // script runs. The display gets one entry per level, 0 to maxLevel (three for a maxLevel of
    // 2), with the globals at level 0.
    c.frame = m_globals.data();
    c.globals = m_globals.data();
    c.display.assign(size_t(p.maxLevel) + 1, nullptr);
    c.display[0] = m_globals.data();
    c.steps = m_steps;
    c.maxDepth = m_maxDepth;
    // The address of this local marks where the run's stack use begins; it goes to the context
    // together with the limit.
    const char base = 0;
    c.stackBase = &base;
    c.stackLimit = m_stackLimit;
    c.decimalPoint = decimalSeparator(m_locale);
    c.write = m_write;
    c.versionText = QStringLiteral(VELLUMIX_VERSION);
    bool ok = true;
    try {
        p.main->exec(c);
    } catch (const ScriptError &e) {
        ok = false;
        m_error = e.line > 0 ? u"Runtime error (line %1): %2"_s.arg(e.line).arg(e.message)
                             : u"Runtime error: "_s + e.message;
    } catch (const std::bad_alloc &) {
        ok = false;
        m_error = u"Runtime error: out of memory"_s;
    }
    // The variables keep what the script left in them, whether it ended or failed.
    for (size_t i = 0; i < m_vars.size(); ++i) {
        const Value &v = m_globals[size_t(p.globals[i].slot)];
        try {
            // A value without a text form makes valueToText throw; the variable then becomes empty
            // and the remaining ones are still copied back.
            m_vars[i].value = valueToText(v, c.decimalPoint);
        } catch (const ScriptError &) {
            m_vars[i].value.clear();
        }
    }
    return ok;
}

// Declared variables win over the script's own globals. The latter can be read only while the
// program of the last run is held, so a setter that drops the program also makes them read as ""
// until the next run.
QString ScriptEngine::value(const QString &name) const
{
    const int i = find(name);
    if (i >= 0)
        return m_vars[size_t(i)].value;
    if (m_program && !m_globals.empty()) {
        for (const GlobalVar &g : m_program->globals) {
            if (g.name.compare(name, Qt::CaseInsensitive) == 0) {
                const Value &v = m_globals[size_t(g.slot)];
                const QChar dp = decimalSeparator(m_locale);
                try {
                    // The declared type, not the kind in the cell, decides which union member is
                    // read. An Enum comes out as its number, a Char holding 65 as "A"; types not
                    // listed give an empty text.
                    switch (g.type->k) {
                    case Type::Int:
                    case Type::Enum:
                        return QString::number(v.i);
                    case Type::Bool:
                        return v.i ? u"True"_s : u"False"_s;
                    case Type::Char:
                        return QString(QChar(char16_t(v.i)));
                    case Type::Real:
                        return formatFloat(v.d, dp);
                    case Type::Str:
                        return v.str;
                    case Type::Variant:
                        return valueToText(v, dp);
                    default:
                        return QString();
                    }
                } catch (const ScriptError &) {
                    return QString();
                }
            }
        }
    }
    return QString();
}

QString ScriptEngine::lastError() const
{
    return m_error;
}

QStringList ScriptEngine::declaredNames() const
{
    QStringList names;
    for (const Variable &v : m_vars)
        names << v.name;
    return names;
}

void ScriptEngine::setStepBudget(qint64 steps)
{
    m_steps = steps;
}

void ScriptEngine::setMaxDepth(int depth)
{
    m_maxDepth = depth;
}

void ScriptEngine::setStackLimit(size_t bytes)
{
    m_stackLimit = bytes;
}

void ScriptEngine::setLocale(const QLocale &locale)
{
    m_locale = locale;
}

// A compile option, unlike the limits above, so the cached program is dropped.
void ScriptEngine::setSingleAssignment(bool on)
{
    m_singleAssignment = on;
    m_program.reset();
}

void ScriptEngine::setWriteHandler(std::function<void(const QString &)> handler)
{
    m_write = std::move(handler);
    // Whether a handler is present decides allowWrite at compile time.
    m_program.reset();
}

} // namespace vellumix
