// Pictures and catalog folders for the record tests.

#include "picturefixtures.h"

#include "core/documentstore.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace vellumix::testing {

bool writePicture(const QString &path, const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    // The null format makes Qt choose it from the file suffix; an unknown suffix makes the save
    // fail and returns false. 95 is the quality.
    return image.save(path, nullptr, 95);
}

bool writeGradientJpeg(const QString &path, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    // Runs from the top left to the bottom right corner, with a third colour halfway.
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(30, 60, 200));
    g.setColorAt(0.5, QColor(220, 180, 40));
    g.setColorAt(1, QColor(20, 150, 60));
    p.fillRect(image.rect(), g);
    // Painting must be finished before the image is saved.
    p.end();
    return image.save(path, "JPEG", 90);
}

// An unreadable file and an empty one both give an empty array, so comparing two results does not
// prove that the files exist.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Expects a folder without a database: on an existing one CREATE TABLE throws an SQLite exception
// instead of returning false. A repeated ID throws as well, because ID is the primary key.
bool makeCatalog(const QString &folder, const QString &schemaXml, const QList<int> &masterIds,
                 const QList<int> &detailIds)
{
    if (!QDir().mkpath(folder + u"/Data"_s))
        return false;
    SQLite::Database db(QString(folder + u"/Data/database.edb"_s).toStdString(),
                        SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    DocumentStore::ensureTable(db);
    DocumentStore(&db).write(u"table.xml"_s, schemaXml);
    db.exec("CREATE TABLE tblCurrent (ID INTEGER PRIMARY KEY, GUID TEXT)");
    db.exec("CREATE TABLE tblDetails (ID INTEGER PRIMARY KEY, CurrentID INTEGER)");
    for (const int id : masterIds) {
        SQLite::Statement q(db, "INSERT INTO tblCurrent (ID) VALUES (?)");
        q.bind(1, id);
        q.exec();
    }
    for (const int id : detailIds) {
        // Every detail row is attached to master record 1, whether or not masterIds contains it.
        SQLite::Statement q(db, "INSERT INTO tblDetails (ID, CurrentID) VALUES (?, 1)");
        q.bind(1, id);
        q.exec();
    }
    return true;
}

QString schemaWithImageFields(const QString &masterField, const QString &masterWidth,
                              const QString &masterHeight, const QString &detailField,
                              const QString &detailWidth, const QString &detailHeight)
{
    // The explicit return type forces a finished QString. With Qt's string builder in use, a
    // deduced type could refer to temporaries that are already gone.
    auto field = [](const QString &name, const QString &w, const QString &h) -> QString {
        return u"<Field><Name>"_s + name + u"</Name><Caption>Фото</Caption><Type>image</Type><Width>"_s + w +
               u"</Width><Height>"_s + h + u"</Height></Field>"_s;
    };
    // The arguments are inserted without escaping, so they must not contain "<" or "&".
    return u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<Table><General/><Fields>"
           "<Field><Name>tblCurrent1</Name><Caption>Название</Caption><Type>varchar</Type></Field>"_s +
           field(masterField, masterWidth, masterHeight) + u"</Fields><Details><Fields>"_s +
           field(detailField, detailWidth, detailHeight) + u"</Fields></Details></Table>"_s;
}

} // namespace vellumix::testing
