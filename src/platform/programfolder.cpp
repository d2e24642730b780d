// Program folder choice. Writability is tried, not read from permission bits, because ACLs,
// read-only mounts and root all make the bits lie.

#include "platform/programfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;

namespace vellumix {

bool ProgramFolder::isWritableFolder(const QString &dir)
{
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return false;
    QTemporaryFile probe(QDir(dir).filePath(u".vellumix-write-probe-XXXXXX"_s));
    return probe.open();
}

QString ProgramFolder::resolve(const QString &exeDir)
{
    if (isWritableFolder(exeDir))
        return QDir::cleanPath(QDir(exeDir).absolutePath());
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(data);
    return QDir::cleanPath(data);
}

} // namespace vellumix
