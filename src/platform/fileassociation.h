#pragma once
// Registers the catalog archive type ".vlx" with the desktop at every start: the classes-root
// values (program path in quotes, so folders with spaces work), and on Linux a user-level desktop
// entry and MIME type. Every failure is ignored: a refused write must not stop the start.

#include <QString>

namespace vellumix {

class FileAssociation
{
public:
    static QString extension(); // ".vlx"
    static QString progId();    // "Quorbeline.Tessoru"
    static QString mimeType();  // "application/x-vellumix-catalog"
    // The open command: "\"<program>\" \"%1\"" with native separators.
    static QString openCommand(const QString &programPath);
    // The Exec line of the desktop entry: the program quoted and escaped, then %f.
    static QString desktopExec(const QString &programPath);

    // Writes the association for programPath. With refreshCaches, runs the desktop's database
    // updaters (detached) when a file changed.
    static void registerArchiveType(const QString &programPath, bool refreshCaches = true);

    // Where the Linux files go (under GenericDataLocation).
    static QString desktopFilePath();
    static QString mimeFilePath();
};

} // namespace vellumix
