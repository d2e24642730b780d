// Replacing the catalog picture.

#include "catalogs/catalogpicture.h"

#include "catalogs/catalogfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vellumix::catalogpicture {

bool replace(const QString &catalogPath, const QString &source)
{
    const QString target = catalogfolder::pictureFile(catalogPath);
    const QFileInfo src(source);
    if (!src.isFile())
        return false;
    if (QFileInfo::exists(target) && src.canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return true;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QDir().mkpath(QFileInfo(target).path());
    // Written beside the target and renamed over it: the catalog has its old or its new picture.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            out.cancelWriting();
            return false;
        }
        if (out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return false;
        }
    }
    return out.commit();
}

} // namespace vellumix::catalogpicture
