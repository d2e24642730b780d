#pragma once
// Setting record pictures of a catalog from outside the program (vellumix-tool picture): the
// thumbnail size comes from the image column's field entry in the catalog's "table.xml", read
// afresh for every picture, and the record must exist in the table of its level.

#include "records/imagestore.h"

#include <QString>

#include <memory>

namespace SQLite {
class Database;
}

namespace vellumix {

class CatalogPictures final
{
    Q_DISABLE_COPY_MOVE(CatalogPictures)
public:
    explicit CatalogPictures(const QString &catalogFolder);
    ~CatalogPictures();

    // Opens <catalog>/Data/database.edb (read only: the pictures live beside it); false with
    // errorText() when there is none or it cannot be opened.
    bool open();
    QString errorText() const { return m_error; }
    QString databasePath() const;

    // Whether tblCurrent (Master) or tblDetails (Details) has a row with that ID; false with
    // errorText() when the table cannot be read.
    bool recordExists(FieldLevel level, const QString &recordId);

    // As the program sets a picture for the record: NoFieldEntry when the level's field list has
    // no entry of that name; Failed for an unreadable schema, size or picture.
    PictureResult setPicture(FieldLevel level, const QString &fieldName, const QString &recordId,
                             const QString &sourceFile);

private:
    QString m_folder;
    QString m_error;
    std::unique_ptr<SQLite::Database> m_db;
};

} // namespace vellumix
