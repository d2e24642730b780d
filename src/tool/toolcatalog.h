#pragma once
// The catalog a command names by its folder, opened as the program opens it (a database of an
// older build is brought up to date). Failures to open throw; the dispatcher reports them.

#include "catalogs/catalogdatabase.h"
#include "tool/toolcommand.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace vellumix::tool {

// nullptr, with the message, when the folder holds no catalog database.
inline std::unique_ptr<CatalogDatabase> openCatalog(const QString &catalogFolder, Io &io)
{
    const QString path = CatalogDatabase::databasePath(catalogFolder);
    if (!QFileInfo(path).isFile()) {
        io.err << "vellumix-tool: no catalog database \"" << QDir::toNativeSeparators(path) << "\"\n";
        return nullptr;
    }
    return CatalogDatabase::open(path);
}

} // namespace vellumix::tool
