#pragma once
// The word search of the front vellumix-tool: "search CATALOGFOLDER QUERY" answered in plain C++
// on SQLite, without Qt, for a catalog the full tool would open without changing anything in it.

#include <optional>

namespace vellumix::tool {

// The catalog schema version (CatalogDatabase::SchemaVersion, checked against it where both are
// seen: cmd_search.cpp). A database of any other version is left to the full tool.
inline constexpr int kQuickSearchSchemaVersion = 1;

// Prints the IDs of the matching master records (ascending, one a line) and returns the exit
// code, exactly as the full tool's "search" does. Returns nothing, having printed nothing, when
// the full tool must do it: an argument that is not plain UTF-8, no database or one it cannot
// read, another schema version or journal mode (opening would change them), no indexed field,
// tblWords missing or not in the index's form (opening would build it), or any error. The
// database is opened read-only: this path never writes.
std::optional<int> quickSearch(const char *catalogFolder, const char *query);

} // namespace vellumix::tool
