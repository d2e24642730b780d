#pragma once
// Runs a guide script over the guide values: each "name=value" pair becomes a String variable
// named with every "." turned into "_", the script runs, and each pair takes the variable's value
// back. With nil markers (the "Рассчитать" button) a value "nil" reaches the script as empty text
// and an emptied variable comes back as "nil"; without them (the order line) values pass as they are.

#include "script/scriptengine.h"

#include <QList>
#include <QPair>
#include <QString>

namespace vellumix {

inline constexpr QStringView kNilMarker = u"nil";

// The script variable name of a guide value name ("Wizard.wizardFld2" -> "Wizard_wizardFld2").
QString guideVariableName(const QString &valueName);

// Returns run()'s result; the values are taken back whether or not the script succeeded.
bool runGuideScript(ScriptEngine &engine, const QString &script, QList<QPair<QString, QString>> &values,
                    bool nilMarkers);

} // namespace vellumix
