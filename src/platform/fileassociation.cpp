// The ".vlx" association: registry values everywhere, desktop entry and MIME package on Linux.

#include "platform/fileassociation.h"

#include "platform/registrystore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace vellumix {
namespace {

// Writes bytes unless the file already holds them. True when the file changed.
bool writeIfChanged(const QString &path, const QByteArray &bytes)
{
    QFile current(path);
    // A file that cannot be opened counts as different, so a missing target falls through to the
    // write below.
    if (current.open(QIODevice::ReadOnly) && current.readAll() == bytes)
        return false;
    current.close();
    // The target folders may not exist yet in a fresh user profile, and QSaveFile does not create
    // them.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile f(path);
    // Returning here without commit() drops the temporary file and leaves the old target as it
    // was.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return false;
    return f.commit();
}

// Looks the program up in PATH and starts it without waiting. A tool that is not installed is
// skipped, and the result of the start is ignored.
void runDetached(const QString &program, const QStringList &args)
{
    const QString exe = QStandardPaths::findExecutable(program);
    if (!exe.isEmpty())
        QProcess::startDetached(exe, args);
}

} // namespace

QString FileAssociation::extension()
{
    return u".vlx"_s;
}

QString FileAssociation::progId()
{
    return u"Quorbeline.Tessoru"_s;
}

QString FileAssociation::mimeType()
{
    return u"application/x-vellumix-catalog"_s;
}

// Both parts are quoted, so blanks in the program path or in the opened file's path do not split
// the arguments: "C:\My Apps\v.exe" "%1".
QString FileAssociation::openCommand(const QString &programPath)
{
    return u'"' + QDir::toNativeSeparators(programPath) + u"\" \"%1\""_s;
}

QString FileAssociation::desktopExec(const QString &programPath)
{
    // Desktop entry rules: inside a quoted argument ", `, $ and \ take a backslash; % is doubled;
    // then the string-value escaping doubles every backslash once more.
    QString quoted;
    for (const QChar c : programPath) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    // Must run before "%f" is appended, or the field code itself would become a literal "%%f".
    quoted.replace(u"%"_s, u"%%"_s);
    // Must follow the loop, so that the backslashes added there are doubled too: a$b becomes a\$b
    // and then a\\$b, while a single backslash in the path ends up as four.
    quoted.replace(u"\\"_s, u"\\\\"_s);
    return u'"' + quoted + u"\" %f"_s;
}

QString FileAssociation::desktopFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           u"/applications/vellumix.desktop"_s;
}

QString FileAssociation::mimeFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           u"/mime/packages/vellumix-vlx.xml"_s;
}

void FileAssociation::registerArchiveType(const QString &programPath, bool refreshCaches)
{
    // The empty value name addresses the key's default value, which links the extension to the
    // progId key written next.
    RegistryStore(RegistryStore::Hive::ClassesRoot, extension()).writeString(QString(), progId());
    RegistryStore(RegistryStore::Hive::ClassesRoot, progId() + u"\\shell\\open\\command"_s)
        .writeString(QString(), openCommand(programPath));

#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    const QString desktop = u"[Desktop Entry]\n"
                            u"Type=Application\n"
                            u"Name=Vellumix\n"
                            u"Comment=Каталоги Vellumix\n"
                            u"Exec="_s +
                            desktopExec(programPath) +
                            u"\n"
                            u"MimeType="_s +
                            mimeType() +
                            u";\n"
                            u"Terminal=false\n"
                            u"Categories=Office;\n"_s;
    const QString mime = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         u"<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                         u"  <mime-type type=\""_s +
                         mimeType() +
                         u"\">\n"
                         u"    <comment>Vellumix catalog archive</comment>\n"
                         u"    <comment xml:lang=\"ru\">Архив каталога Vellumix</comment>\n"
                         u"    <glob pattern=\"*.vlx\"/>\n"
                         u"  </mime-type>\n"
                         u"</mime-info>\n"_s;
    // Both files are written before refreshCaches is looked at, so passing false skips just the
    // updaters. Each result is kept apart because each file has its own updater.
    const bool desktopChanged = writeIfChanged(desktopFilePath(), desktop.toUtf8());
    const bool mimeChanged = writeIfChanged(mimeFilePath(), mime.toUtf8());
    if (refreshCaches) {
        const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        // The updater takes the "mime" folder, the parent of "packages" where the XML file lies.
        if (mimeChanged)
            runDetached(u"update-mime-database"_s, {dataHome + u"/mime"_s});
        if (desktopChanged)
            runDetached(u"update-desktop-database"_s, {dataHome + u"/applications"_s});
    }
#else
    Q_UNUSED(refreshCaches)
#endif
}

} // namespace vellumix
