#pragma once
// The workspace: every catalog folder directly under the folder of the setting "WorkDir". The scan
// reads each catalog's display name ("Name" of the document "info.xml") and picture through a
// connection of its own, so the open catalog's connection and its in-memory master table are
// never touched.

#include <QImage>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace vellumix {

class MessageSink;

// One row of the catalog list.
struct CatalogEntry
{
    int id = 0;     // position in the list, 1 for the first catalog
    QString title;  // not filled
    QString name;   // display name from "info.xml"
    QString path;   // WorkDir + folder name + "/"
    QImage picture; // "Data/image.bmp" stretched to 24x24
};

namespace workspace {

inline constexpr int PictureSize = 24;

// Lists the catalogs of workDir, folders sorted by name. A missing workDir shows "Каталог базы
// данных указан неверно" (caption "ВНИМАНИЕ", error icon) and gives nullopt. A catalog whose
// database or picture cannot be read is left out with one error message naming its folder; the
// scan goes on with the next folder.
std::optional<QList<CatalogEntry>> scan(const QString &workDir, MessageSink &messages);

// The display name stored in the catalog database's "info.xml" ("" when the document or its
// "Name" is missing or does not parse). Errors of the database are thrown (SQLite::Exception).
QString readDisplayName(const QString &databaseFile);

// Writes newName into "Name" of "info.xml" of the catalog at catalogPath through a connection of
// its own. False, with nothing changed, when anything fails (the rename menu drops errors).
bool renameCatalog(const QString &catalogPath, const QString &newName);

// The catalog picture stretched to 24x24; a null image when the file cannot be read.
QImage listPicture(const QString &pictureFile);

} // namespace workspace
} // namespace vellumix

Q_DECLARE_METATYPE(vellumix::CatalogEntry)
