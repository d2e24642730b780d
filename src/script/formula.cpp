// The order formula evaluator.

#include "script/formula.h"

#include "script/scriptengine.h"

using namespace Qt::StringLiterals;

namespace vellumix {

QString evaluateOrderFormula(const QString &formula, const QList<QPair<QString, QString>> &values)
{
    return evaluateOrderFormula(formula, values, QLocale::system());
}

QString evaluateOrderFormula(const QString &formula, const QList<QPair<QString, QString>> &values,
                             const QLocale &locale)
{
    if (!formula.startsWith(u'=')) {
        QString result = formula;
        for (const auto &[name, value] : values)
            result.replace(u"["_s + name + u"]"_s, value);
        return result;
    }
    // "=" + expression becomes the statement "result:=expression;". Every "." turns into "_",
    // decimal points of number literals included (such a formula then fails, as it always has).
    QString expression = formula;
    expression.replace(u'.', u'_');
    ScriptEngine engine;
    engine.setLocale(locale);
    // The script is made of user text: only the one assignment is accepted, never statements.
    engine.setSingleAssignment(true);
    engine.setScript(u"result:"_s + expression + u";"_s);
    for (const auto &[name, value] : values) {
        QString variable = name;
        variable.replace(u'.', u'_');
        engine.declareVariant(variable, value);
    }
    engine.declareVariant(u"result"_s, QString());
    if (!engine.run())
        return QString();
    return engine.value(u"result"_s);
}

} // namespace vellumix
