// Catalog folder layout, case-insensitive file lookup and the "bf_" folder names.

#include "catalogs/catalogfolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace vellumix::catalogfolder {

QString withSeparator(const QString &folder)
{
    QString f = QDir::fromNativeSeparators(folder);
    while (f.size() > 1 && f.endsWith(u'/'))
        f.chop(1);
    if (f.isEmpty())
        return f;
    return f.endsWith(u'/') ? f : f + u'/';
}

bool sameFolder(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() && b.isEmpty();
    const QString ca = QDir::cleanPath(QDir::fromNativeSeparators(a));
    const QString cb = QDir::cleanPath(QDir::fromNativeSeparators(b));
#ifdef Q_OS_WIN
    return ca.compare(cb, Qt::CaseInsensitive) == 0;
#else
    return ca == cb;
#endif
}

QString findNoCase(const QString &folder, const QString &relative)
{
    QString current = withSeparator(folder);
    if (current.isEmpty())
        current = u"./"_s;
    const QStringList parts = QDir::fromNativeSeparators(relative).split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        const bool last = i + 1 == parts.size();
        QString found;
        const QFileInfo exact(current + part);
        if (exact.exists()) {
            found = part;
        } else {
            // Several names may differ only in letter case here: the first in sorted order wins,
            // so the answer does not depend on the order the file system lists them.
            QDir dir(current);
            const QStringList names = dir.entryList(
                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
            for (const QString &n : names) {
                if (n.compare(part, Qt::CaseInsensitive) == 0) {
                    found = n;
                    break;
                }
            }
        }
        if (found.isEmpty())
            return {};
        current += found;
        if (!last) {
            if (!QFileInfo(current).isDir())
                return {};
            current += u'/';
        }
    }
    return current;
}

QString resolve(const QString &folder, const QString &relative)
{
    const QString found = findNoCase(folder, relative);
    return found.isEmpty() ? withSeparator(folder) + relative : found;
}

QString databaseRelative()
{
    return u"Data/database.edb"_s;
}

QString pictureRelative()
{
    return u"Data/image.bmp"_s;
}

QString readmeRelative()
{
    return u"Data/readme.rtf"_s;
}

QString layoutsRelative()
{
    return u"Layouts/Layouts.ini"_s;
}

bool isCatalog(const QString &folder)
{
    for (const QString &rel : {databaseRelative(), pictureRelative(), readmeRelative(), layoutsRelative()}) {
        const QString path = findNoCase(folder, rel);
        if (path.isEmpty() || !QFileInfo(path).isFile())
            return false;
    }
    return true;
}

QString databaseFile(const QString &folder)
{
    return resolve(folder, databaseRelative());
}

QString pictureFile(const QString &folder)
{
    return resolve(folder, pictureRelative());
}

QString readmeFile(const QString &folder)
{
    return resolve(folder, readmeRelative());
}

QString layoutsFile(const QString &folder)
{
    return resolve(folder, layoutsRelative());
}

bool lessByName(const QString &a, const QString &b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

QString makeUniqueFolder(const QString &parent, const QString &prefix)
{
    const QString base = withSeparator(parent);
    if (!QDir().mkpath(base))
        return {};
    // Like a system temporary name: the prefix and a 16-bit number in hexadecimal, tried from a
    // random start until a name is free. mkdir fails on an existing name, so two callers never
    // get the same folder.
    const quint32 start = QRandomGenerator::global()->bounded(1u, 0x10000u);
    for (quint32 i = 0; i < 0xFFFF; ++i) {
        const quint32 n = (start + i - 1) % 0xFFFF + 1;
        const QString name = prefix + QString::number(n, 16).toUpper();
        if (!findNoCase(base, name).isEmpty())
            continue;
        if (QDir(base).mkdir(name))
            return base + name + u'/';
    }
    return {};
}

bool copyTree(const QString &source, const QString &target)
{
    const QString from = withSeparator(source);
    const QString to = withSeparator(target);
    if (!QFileInfo(from).isDir() || !QDir().mkpath(to))
        return false;
    bool ok = true;
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString rel = path.mid(from.size());
        if (info.isSymLink())
            continue; // a link could lead out of the template
        if (info.isDir()) {
            ok = QDir().mkpath(to + rel) && ok;
        } else {
            QDir().mkpath(QFileInfo(to + rel).path());
            QFile::remove(to + rel);
            const bool copied = QFile::copy(path, to + rel);
            // A template installed read-only must still give a catalog the user can change.
            if (copied)
                QFile::setPermissions(to + rel,
                                      QFile::permissions(to + rel) | QFile::WriteOwner | QFile::ReadOwner);
            ok = copied && ok;
        }
    }
    return ok;
}

} // namespace vellumix::catalogfolder
