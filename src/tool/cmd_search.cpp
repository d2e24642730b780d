// vellumix-tool search / reindex: the word index of a catalog from the command line. Both attach
// the index as the program does when it opens the catalog, so a catalog without tblWords gets it
// built first.

#include "catalogs/catalogdatabase.h"
#include "search/tableindexsource.h"
#include "search/wordindex.h"
#include "tool/quicksearch.h"
#include "tool/toolcatalog.h"
#include "tool/toolcommand.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace vellumix::tool {

// The front's quick search serves only catalogs of the version this build writes.
static_assert(kQuickSearchSchemaVersion == CatalogDatabase::SchemaVersion,
              "the quick search must know the catalog schema version");

namespace {

int search(const QString &catalogFolder, const QString &query, Io &io)
{
    auto catalog = openCatalog(catalogFolder, io);
    if (!catalog)
        return NotFound;
    TableIndexSource source(catalog->db());
    WordIndex index(catalog->db());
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
    auto catalog = openCatalog(catalogFolder, io);
    if (!catalog)
        return NotFound;
    TableIndexSource source(catalog->db());
    WordIndex index(catalog->db());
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
                          return search(args.at(0), args.at(1), io);
                      });

VELLUMIX_TOOL_COMMAND("reindex", "reindex CATALOGFOLDER   (rebuilds the word index)",
                      [](const QStringList &args, Io &io) -> int {
                          if (args.size() != 1) {
                              io.err << "usage: vellumix-tool reindex CATALOGFOLDER\n";
                              return BadArguments;
                          }
                          return reindex(args.at(0), io);
                      });

} // namespace vellumix::tool
