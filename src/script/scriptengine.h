#pragma once
// The host side of the guide script engine: give it a script text, declare String variables with
// values, run the main block, read the variables back. A failed compile or run keeps its message in
// lastError() and leaves every variable as it stood when the script stopped.

#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace vellumix {

namespace script {
struct Program;
struct Value;
} // namespace script

class ScriptEngine final
{
    Q_DISABLE_COPY_MOVE(ScriptEngine)
public:
    // Defaults stop a runaway script within about a second.
    static constexpr qint64 kDefaultStepBudget = 200'000'000;
    static constexpr int kDefaultMaxDepth = 5000;

    ScriptEngine();
    ~ScriptEngine();

    // A new text resets the engine: no variables, nothing compiled.
    void setScript(const QString &text);
    // A String variable of the script; declaring a name again (any letter case) sets its value.
    void declareString(const QString &name, const QString &value);
    // A Variant variable holding text (order formulas compute with variant rules).
    void declareVariant(const QString &name, const QString &value);
    // Compiles (once per text and set of names) and runs the main block. False on a compile or
    // run-time error, with the message in lastError().
    bool run();
    // A declared variable (or a global of the script after a run) as text; "" when unknown.
    QString value(const QString &name) const;
    QString lastError() const;
    // Names of the declared variables, in declaration order.
    QStringList declaredNames() const;

    void setStepBudget(qint64 steps);
    void setMaxDepth(int depth);
    // Bytes of machine stack a run may use before it is stopped (deep recursion).
    void setStackLimit(size_t bytes);
    // The number format for FloatToStr, StrToFloat and variant conversions (default: the system's).
    void setLocale(const QLocale &locale);
    // Accept only "variable := expression" (order formulas; off by default).
    void setSingleAssignment(bool on);
    // Installs Write/WriteLn (the command-line tool does; guides do not).
    void setWriteHandler(std::function<void(const QString &)> handler);

private:
    struct Variable
    {
        QString name;
        bool variant;
        QString value;
    };
    int find(const QString &name) const;

    QString m_text;
    std::vector<Variable> m_vars;
    std::unique_ptr<script::Program> m_program;
    std::vector<script::Value> m_globals;
    QString m_error;
    qint64 m_steps = kDefaultStepBudget;
    int m_maxDepth = kDefaultMaxDepth;
    size_t m_stackLimit;
    bool m_singleAssignment = false;
    QLocale m_locale;
    std::function<void(const QString &)> m_write;
};

} // namespace vellumix
