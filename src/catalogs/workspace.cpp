// Scanning the workspace and renaming catalogs through a connection of their own.

#include "catalogs/workspace.h"

#include "catalogs/catalogfolder.h"
#include "catalogs/texts.h"
#include "core/documentstore.h"
#include "platform/messages.h"
#include "platform/xml.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vellumix::workspace {
namespace {

// Turns the folders under a workspace into catalog entries and renames a catalog inside its own
// database. scan checks the base folder, walks its subfolders in sorted order and takes the name
// from readDisplayName and the picture from listPicture; a catalog that fails in either is
// reported and skipped. Reading and renaming each open a connection that ends with the call, and
// both work on the Name element of the same document.
QString infoDocumentName()
{
    return u"info.xml"_s;
}

std::string utf8Path(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdString();
}

QStringList sortedFolders(const QString &workDir)
{
    // Hidden folders count too. The order set by lessByName matters beyond display, as scan
    // numbers the catalogs in it.
    QStringList names = QDir(workDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    std::sort(names.begin(), names.end(), catalogfolder::lessByName);
    return names;
}

} // namespace

QImage listPicture(const QString &pictureFile)
{
    QImageReader reader(pictureFile);
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    // Proportions are given up: a 300 x 100 picture also becomes 24 x 24.
    return image.scaled(PictureSize, PictureSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}

QString readDisplayName(const QString &databaseFile)
{
    // Opened read-only, a missing file is not created but makes the constructor throw, which scan
    // turns into a message.
    SQLite::Database db(utf8Path(databaseFile), SQLite::OPEN_READONLY);
    const DocumentStore store(&db);
    const QString text = store.read(infoDocumentName());
    if (text.isEmpty())
        return {};
    const QDomDocument doc = xml::parse(text);
    if (doc.isNull())
        return {};
    return xml::childText(doc.documentElement(), u"Name"_s);
}

std::optional<QList<CatalogEntry>> scan(const QString &workDir, MessageSink &messages)
{
    const QString base = catalogfolder::withSeparator(workDir);
    if (base.isEmpty() || !QFileInfo(base).isDir()) {
        messages.show(texts::wrongWorkspace(), MessageSink::warningCaption(), MessageSink::Icon::Error,
                      MessageSink::Buttons::Ok);
        return std::nullopt;
    }
    QList<CatalogEntry> entries;
    for (const QString &folder : sortedFolders(base)) {
        const QString path = base + folder + u'/';
        if (!catalogfolder::isCatalog(path))
            continue;
        CatalogEntry entry;
        entry.path = path;
        try {
            entry.name = readDisplayName(catalogfolder::databaseFile(path));
        } catch (const std::exception &e) {
            messages.show(texts::unreadableCatalog(path, QString::fromUtf8(e.what())),
                          MessageSink::errorCaption(), MessageSink::Icon::Error, MessageSink::Buttons::Ok);
            continue;
        }
        entry.picture = listPicture(catalogfolder::pictureFile(path));
        if (entry.picture.isNull()) {
            messages.show(texts::unreadableCatalog(path, u"картинка каталога не читается"_s),
                          MessageSink::errorCaption(), MessageSink::Icon::Error, MessageSink::Buttons::Ok);
            continue;
        }
        // Only accepted catalogs are numbered, so IDs have no gaps: if the second of three cannot
        // be read, the third gets ID 2. TfrmTree relies on this when it takes row ID - 1.
        entry.id = int(entries.size()) + 1;
        entries.append(entry);
    }
    return entries;
}

bool renameCatalog(const QString &catalogPath, const QString &newName)
{
    try {
        const QString file = catalogfolder::findNoCase(catalogPath, catalogfolder::databaseRelative());
        if (file.isEmpty())
            return false;
        SQLite::Database db(utf8Path(file), SQLite::OPEN_READWRITE);
        // Waits up to 2000 ms for a lock held by another connection instead of failing at once.
        db.setBusyTimeout(2000);
        DocumentStore store(&db);
        const std::optional<QString> text = store.find(infoDocumentName());
        if (!text)
            return false;
        QDomDocument doc = xml::parse(*text);
        if (doc.isNull() || doc.documentElement().isNull())
            return false;
        // documentElement() is a handle onto doc, so the change lands in the tree that is written
        // back whole below.
        xml::setChildText(doc.documentElement(), u"Name"_s, newName);
        store.write(infoDocumentName(), xml::toText(doc));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace vellumix::workspace
