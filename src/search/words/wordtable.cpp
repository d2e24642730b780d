// The rules of tblWords, shared by WordIndex and the command-line tool's quick search.

#include "search/words/wordtable.h"

#include "search/words/wordsplitter.h"

#include <algorithm>
#include <array>

namespace vellumix {

bool WordTable::isIndexedField(std::string_view utf8Name)
{
    static constexpr std::array<std::string_view, 5> excluded = {"GUID", "ID", "TS", "Wizard", "CurrentID"};
    return std::find(excluded.begin(), excluded.end(), utf8Name) == excluded.end();
}

WordTable::State WordTable::state(sqlite3 *db)
{
    SqliteStatement query(
        db, "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = 'tblWords' COLLATE NOCASE");
    if (!query.step())
        return State::Missing;
    return query.columnView(0) == kCreateSql ? State::Ours : State::Foreign;
}

std::string WordTable::phraseExpression(std::string_view utf8Query)
{
    std::string text = "\"";
    for (const char c : utf8Query) {
        if (c == '\0')
            continue;
        text += c;
        if (c == '"')
            text += '"';
    }
    text += '"';
    return text;
}

std::vector<sqlite3_int64> WordTable::match(SqliteStatement &matchStatement, std::string_view utf8Query)
{
    std::vector<sqlite3_int64> ids;
    // A NUL is no word character anyone types; the query is taken without it, as the MATCH
    // text is.
    std::string text(utf8Query);
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    if (!WordSplitter::hasWords(text))
        return ids;
    const std::string expression = phraseExpression(text);
    matchStatement.bindText(1, expression);
    while (matchStatement.step())
        ids.push_back(matchStatement.columnInt64(0));
    matchStatement.reset();
    return ids;
}

} // namespace vellumix
