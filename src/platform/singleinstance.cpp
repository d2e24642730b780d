// QLockFile-based single instance. QLockFile writes the owner's PID into the file and treats the
// file as stale when that process no longer runs.

#include "platform/singleinstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace vellumix {
namespace {

QString lockFileName(const QString &name)
{
    QString n = name.toUpper();
    n.replace(u'/', u'_');
    n.replace(u'\\', u'_');
    return n + u".lock"_s;
}

// The user's runtime folder: the lock is per user and per session, as a named lock of the desktop
// session is, so another user's running copy never keeps this one from starting. Without one the
// temp folder serves.
QString lockFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime;
    return QDir::tempPath();
}

} // namespace

SingleInstance::SingleInstance(const QString &name) : SingleInstance(name, lockFolder()) {}

SingleInstance::SingleInstance(const QString &name, const QString &folder)
    : m_path(QDir(folder).filePath(lockFileName(name))), m_lock(std::make_unique<QLockFile>(m_path))
{
    // Only a dead owner makes the lock stale; a copy that simply runs long keeps it.
    m_lock->setStaleLockTime(0);
    m_first = m_lock->tryLock(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::programLockName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUpper();
}

} // namespace vellumix
