// The title rule and the command-line rule of the main window state.

#include "core/mainstate.h"

using namespace Qt::StringLiterals;

namespace vellumix {

QString initialMainWindowTitle()
{
    return u"Quorbeline Vellumix"_s;
}

QString mainWindowTitle(const QString &catalogName, const QString &viewName)
{
    // This part ends in one space and the view part starts with three, so four spaces separate
    // them; without a view the single space stays at the end.
    QString title = u"["_s + catalogName + u"] - Quorbeline Vellumix "_s;
    if (!viewName.isEmpty())
        title += u"   Вид: "_s + viewName;
    return title;
}

QString mainWindowTitle(const MainWindowState &state)
{
    if (!state.hasCatalog())
        return initialMainWindowTitle();
    const bool viewApplied = !state.ViewFile.isEmpty() && !state.ViewName.isEmpty();
    // An empty name makes the other overload leave out the view part.
    return mainWindowTitle(state.CatalogName, viewApplied ? state.ViewName : QString());
}

QString archiveArgument(const QStringList &arguments)
{
    return arguments.size() == 1 ? arguments.first() : QString();
}

} // namespace vellumix
