#pragma once
// Open, save and folder dialogs. Tests queue the next answer with setNextFileName, so a whole
// workflow runs through the real windows without a modal dialog. Filters may be given in the
// Windows form "JPEG Image File (*.jpg)|*.jpg|All|*.*" and are converted.

#include <QString>

class QWidget;

namespace vellumix::dialogs {

// "" when the user cancels.
QString openFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter);
QString saveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter);
QString folder(QWidget *parent, const QString &caption, const QString &dir);

// Tests: the next call of any of the three returns name without showing a dialog ("" = cancel).
// Answers queue up in order.
void setNextFileName(const QString &name);
void clearNextFileNames();
bool hasNextFileName();

// "Desc|*.a;*.b|Other|*.c" -> "Desc (*.a *.b);;Other (*.c)"; a filter without "|" is kept.
QString toQtFilter(const QString &filter);

} // namespace vellumix::dialogs
