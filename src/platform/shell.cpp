// Shell open: xdg-open, detached, on Linux; the desktop services elsewhere.

#include "platform/shell.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
#include <QDesktopServices>
#include <QUrl>
#endif

using namespace Qt::StringLiterals;

namespace vellumix::shell {
namespace {
// Resolves a document path against a working folder, checks that the file exists and starts the
// desktop's program for it. An opener set through setOpenerForTests takes the place of that last
// step and still gets checked, absolute paths.
Opener g_opener;
}

void setOpenerForTests(Opener opener)
{
    g_opener = std::move(opener);
}

bool openDocument(const QString &path, const QString &workDir)
{
    const QString base = workDir.isEmpty() ? QDir::currentPath() : workDir;
    const QString absolute = QDir(base).absoluteFilePath(QDir::fromNativeSeparators(path));
    // An empty path would resolve to the base folder, which normally exists, so it is refused
    // separately.
    if (path.isEmpty() || !QFileInfo::exists(absolute))
        return false;
    if (g_opener)
        return g_opener(absolute, base);
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return QDesktopServices::openUrl(QUrl::fromLocalFile(absolute));
#else
    const QString opener = QStandardPaths::findExecutable(u"xdg-open"_s);
    if (opener.isEmpty())
        return false;
    return QProcess::startDetached(opener, {absolute}, base);
#endif
}

} // namespace vellumix::shell
