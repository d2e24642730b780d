#pragma once
// Shared by the record tests: pictures made on the fly and a small catalog folder with a schema.

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>

namespace vellumix::testing {

// A picture of that size, one colour, saved in the format the suffix names (".jpg", ".png").
bool writePicture(const QString &path, const QSize &size, const QColor &colour);
// A smooth two-way gradient, saved as JPEG: scaled versions of it differ little between filters.
bool writeGradientJpeg(const QString &path, const QSize &size);
QByteArray fileBytes(const QString &path);

// <folder>/Data/database.edb with tblXml ("table.xml" = schemaXml), tblCurrent and tblDetails
// holding the given IDs.
bool makeCatalog(const QString &folder, const QString &schemaXml, const QList<int> &masterIds,
                 const QList<int> &detailIds);

// A schema with one image field in each list.
QString schemaWithImageFields(const QString &masterField, const QString &masterWidth,
                              const QString &masterHeight, const QString &detailField,
                              const QString &detailWidth, const QString &detailHeight);

} // namespace vellumix::testing
