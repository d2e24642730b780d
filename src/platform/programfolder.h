#pragma once
// The program folder: where "module.ini" and the default folders live. It is the folder of the
// program file when that is writable; otherwise the user's data folder (XDG), created on demand.

#include <QString>

namespace vellumix {

class ProgramFolder
{
public:
    // exeDir when a file can be created in it, else QStandardPaths::AppDataLocation. The result
    // has no trailing separator.
    static QString resolve(const QString &exeDir);
    static bool isWritableFolder(const QString &dir);
};

} // namespace vellumix
