// vellumix-tool search / reindex: the word index of a catalog from the command line. Both attach
// the index as the program does when it opens the catalog, so a catalog without tblWords gets it
// built first.

#include "search/tableindexsource.h"
#include "search/wordindex.h"
#include "tool/toolcommand.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace vellumix::tool {
namespace {

QString databasePath(const QString &catalogFolder)
{
    return QDir(catalogFolder).filePath(u"Data/database.edb"_s);
}

std::unique_ptr<SQLite::Database> openCatalog(const QString &catalogFolder, Io &io)
{
    const QString path = databasePath(catalogFolder);
    if (!QFileInfo(path).isFile()) {
        io.err << "vellumix-tool: no catalog database \"" << QDir::toNativeSeparators(path) << "\"\n";
        return nullptr;
    }
    return std::make_unique<SQLite::Database>(QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE);
}

template <typename Body> int guarded(Io &io, Body body)
{
    try {
        return body();
    } catch (const std::exception &e) {
        io.err << "vellumix-tool: " << QString::fromUtf8(e.what()) << '\n';
        return NotFound;
    }
}

int search(const QString &catalogFolder, const QString &query, Io &io)
{
    auto db = openCatalog(catalogFolder, io);
    if (!db)
        return NotFound;
    TableIndexSource source(*db);
    WordIndex index(*db);
    if (!index.connect(source))
        return NotFound;
    const SearchResult result = index.search(query);
    QByteArray lines;
    lines.reserve(result.size() * 8);
    for (const qint64 id : result.ids()) {
        lines += QByteArray::number(id);
        lines += '\n';
    }
    io.out << QLatin1StringView(lines);
    return result.isActive() ? Ok : NotFound;
}

int reindex(const QString &catalogFolder, Io &io)
{
    auto db = openCatalog(catalogFolder, io);
    if (!db)
        return NotFound;
    TableIndexSource source(*db);
    WordIndex index(*db);
    if (!index.connect(source)) {
        io.err << "vellumix-tool: the catalog has no field to index\n";
        return NotFound;
    }
    if (!index.createdOnConnect())
        index.rebuild(source);
    return Ok;
}

} // namespace

VELLUMIX_TOOL_COMMAND("search", "search CATALOGFOLDER QUERY   (IDs of the matching records, ascending)",
                      [](const QStringList &args, Io &io) -> int {
                          if (args.size() != 2) {
                              io.err << "usage: vellumix-tool search CATALOGFOLDER QUERY\n";
                              return BadArguments;
                          }
                          return guarded(io, [&] { return search(args.at(0), args.at(1), io); });
                      });

VELLUMIX_TOOL_COMMAND("reindex", "reindex CATALOGFOLDER   (rebuilds the word index)",
                      [](const QStringList &args, Io &io) -> int {
                          if (args.size() != 1) {
                              io.err << "usage: vellumix-tool reindex CATALOGFOLDER\n";
                              return BadArguments;
                          }
                          return guarded(io, [&] { return reindex(args.at(0), io); });
                      });

} // namespace vellumix::tool
