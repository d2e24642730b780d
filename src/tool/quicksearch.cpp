// The quick search reads the catalog database read-only, in one read transaction, and uses the
// word index only when WordIndex::connect would leave tblWords as it stands (the table in the
// index's form, some field indexed). The query then runs through the same WordTable::match.
// Everything the full tool would do otherwise (an upgrade, a journal mode to switch, an index to
// build, an error to report) is left to it.

#include "tool/quicksearch.h"

#include "search/words/sqlitestatement.h"
#include "search/words/wordtable.h"
#include "search/words/wordtokenizer.h"

#include <SQLiteCpp/Database.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace vellumix::tool {
namespace {

// The full tool reads its arguments as QString (from the locale's 8-bit form, UTF-8) and writes
// them back as UTF-8. Well-formed UTF-8 without a byte order mark or noncharacters comes back
// byte for byte; anything else is left to the full tool, which decodes it as it always has.
bool isPlainUtf8(std::string_view s)
{
    if (s.size() >= 3 && s.substr(0, 3) == "\xEF\xBB\xBF")
        return false;
    const auto *p = reinterpret_cast<const unsigned char *>(s.data());
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        int length;
        char32_t cp;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            cp = b & 0x07;
        } else {
            return false;
        }
        if (i + size_t(length) > n)
            return false;
        for (int k = 1; k < length; ++k) {
            if ((p[i + size_t(k)] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + size_t(k)] & 0x3F);
        }
        const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
        const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
        const bool nonCharacter = (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE;
        if (overlong || surrogate || nonCharacter || cp > 0x10FFFF)
            return false;
        i += size_t(length);
    }
    return true;
}

// CatalogDatabase::databasePath on this platform, whose separator is "/": the folder without its
// trailing slashes, then "/Data/database.edb".
std::string databasePath(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder + "/Data/database.edb";
}

// True when CatalogDatabase::open would change nothing: the current schema version (no upgrade)
// and the rollback journal it sets.
bool opensUnchanged(SQLite::Database &db)
{
    if (db.execAndGet("PRAGMA user_version").getInt() != kQuickSearchSchemaVersion)
        return false;
    std::string mode = db.execAndGet("PRAGMA journal_mode").getString();
    std::transform(mode.begin(), mode.end(), mode.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return mode == "delete";
}

bool hasIndexedField(sqlite3 *db)
{
    const std::vector<std::string> fields = SqliteStatement::tableColumns(db, "tblCurrent");
    return std::any_of(fields.begin(), fields.end(),
                       [](const std::string &name) { return WordTable::isIndexedField(name); });
}

} // namespace

std::optional<int> quickSearch(const char *catalogFolder, const char *query)
{
    const std::string_view folder(catalogFolder);
    const std::string_view text(query);
    if (!isPlainUtf8(folder) || !isPlainUtf8(text))
        return std::nullopt;
    try {
        std::vector<sqlite3_int64> ids;
        {
            SQLite::Database db(databasePath(std::string(folder)),
                                SQLite::OPEN_READONLY | SQLite::OPEN_NOMUTEX, 5000);
            sqlite3 *handle = db.getHandle();
            // One read transaction: the checks and the search see one state of the file.
            db.exec("BEGIN");
            if (!opensUnchanged(db) || !hasIndexedField(handle) ||
                WordTable::state(handle) != WordTable::State::Ours)
                return std::nullopt;
            WordTokenizer::registerOn(handle);
            SqliteStatement match(handle, WordTable::kMatchSql);
            ids = WordTable::match(match, text);
        }
        std::string lines;
        lines.reserve(ids.size() * 8);
        for (const sqlite3_int64 id : ids) {
            lines += std::to_string(id);
            lines += '\n';
        }
        std::fwrite(lines.data(), 1, lines.size(), stdout);
        return ids.empty() ? 1 : 0;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace vellumix::tool
