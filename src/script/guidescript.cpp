// Guide values in and out of the guide script.

#include "script/guidescript.h"

namespace vellumix {

// Lends a list of named texts to the script engine as variables and copies the results back into
// the same list. Both passes derive the variable name through one mapping, so each value is read
// from the variable it was declared as.
QString guideVariableName(const QString &valueName)
{
    QString name = valueName;
    name.replace(u'.', u'_');
    return name;
}

bool runGuideScript(ScriptEngine &engine, const QString &script, QList<QPair<QString, QString>> &values,
                    bool nilMarkers)
{
    engine.setScript(script);
    for (const auto &[name, value] : values)
        engine.declareString(guideVariableName(name), nilMarkers && value == kNilMarker ? QString() : value);
    const bool ok = engine.run();
    for (auto &[name, value] : values) {
        const QString v = engine.value(guideVariableName(name));
        value = nilMarkers && v.isEmpty() ? kNilMarker.toString() : v;
    }
    return ok;
}

} // namespace vellumix
