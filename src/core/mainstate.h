#pragma once
// The state of the main window that many handlers share: which catalog is open, which view is
// current, the column captions and value lists of the open catalog. A plain value, so the rules
// over it (the window title) are tested without a window.

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace vellumix {

struct MainWindowState
{
    QString CatalogPath;              // folder of the open catalog, ending in the separator
    QString CatalogName;              // display name of the open catalog
    QString CatalogId;                // the open catalog's ID in the catalog list, as text
    QString SchemaDocName;            // "table.xml" once a catalog was opened
    QString ViewFile;                 // full path of the current view file; empty when no view is current
    QString ViewName;                 // name of the current view, shown in the title
    QString UpdateDateText;           // the catalog's last update date as text
    bool LoadingCatalog = false;      // a catalog or a view is being loaded: record handlers do nothing
    bool CatalogClosed = false;       // the catalog is closed for changes
    bool ProtectedUnlocked = false;   // protected columns are built into the grid
    bool ChangeUnlocked = false;      // the change password was given since the catalog was opened
    bool DetailsShown = false;        // the catalog has detail fields and the details level is shown
    QStringList MasterColumnCaptions; // "field=caption", one per master column
    QStringList DetailColumnCaptions; // "field=caption", one per detail column
    QHash<QString, QStringList> ComboValueLists;   // column name -> its list values, in table order
    QHash<QString, QList<QImage>> ComboImageLists; // column name -> 16x16 picture per list value
    QStringList PluginLibraries;                   // button names of the loaded plug-in commands

    // Path of the catalog archive given as the only command-line argument, kept for the archive
    // loader; empty when the program started with none (or with more than one).
    QString PendingArchivePath;

    // True once a catalog was taken from the list (its caption is in the title), also after its
    // access password was refused.
    bool hasCatalog() const { return !CatalogPath.isEmpty() || !CatalogName.isEmpty(); }
};

// The window caption before any catalog was taken.
QString initialMainWindowTitle(); // "Quorbeline Vellumix"

// "[" + catalog + "] - Quorbeline Vellumix ", followed by "   Вид: " + view when a view is applied.
QString mainWindowTitle(const QString &catalogName, const QString &viewName = {});

// The caption for the state: the initial caption while no catalog was taken, otherwise the rule
// above, with the view part while a view is applied (ViewFile and ViewName both set).
QString mainWindowTitle(const MainWindowState &state);

// The one argument a start hands to the archive loader: the argument when exactly one was given
// (arguments without the program itself), else "" — two or more are ignored.
QString archiveArgument(const QStringList &arguments);

} // namespace vellumix
