#pragma once
// Small catalog folders for the catalogs tests: the four files, a document store with "info.xml"
// and "table.xml", file names in any letter case.

#include <QString>
#include <QStringList>

namespace vellumix::fixture {

QString defaultTableXml();

struct CatalogFiles
{
    QString database = QStringLiteral("Data/database.edb");
    QString picture = QStringLiteral("Data/image.bmp");
    QString readme = QStringLiteral("Data/readme.rtf");
    QString layouts = QStringLiteral("Layouts/Layouts.ini");
};

// Makes workDir/folder as a catalog named displayName; returns its path ending in "/".
QString makeCatalog(const QString &workDir, const QString &folder, const QString &displayName,
                    const QString &tableXml = defaultTableXml(), const CatalogFiles &files = {});

// Overwrites a file with bytes that are no database and no picture.
void spoil(const QString &file);

// Reads one document of a catalog database through a connection of its own.
QString readDocument(const QString &databaseFile, const QString &name);
void writeDocument(const QString &databaseFile, const QString &name, const QString &text);

} // namespace vellumix::fixture
