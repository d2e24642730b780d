#pragma once
// Order formulas: a template ("[Master.tblCurrent3] руб.") has each "[name]" replaced by its value;
// an expression ("=Master.tblCurrent5*Wizard.wizardFld2") is computed by the script engine over the
// values as text variants. A failed expression gives empty text, silently.

#include <QList>
#include <QLocale>
#include <QPair>
#include <QString>

namespace vellumix {

QString evaluateOrderFormula(const QString &formula, const QList<QPair<QString, QString>> &values);
// The same with the number format given (the first form uses the system's).
QString evaluateOrderFormula(const QString &formula, const QList<QPair<QString, QString>> &values,
                             const QLocale &locale);

} // namespace vellumix
