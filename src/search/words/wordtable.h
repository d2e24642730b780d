#pragma once
// The table tblWords of the word index and its rules, in plain C++ without Qt, so the program's
// WordIndex and the command-line tool's quick search share one copy of them: which fields are
// indexed, the table's declaration (by which an index is known to be ours), the phrase query and
// how a query becomes its MATCH text.

#include "search/words/sqlitestatement.h"

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

namespace vellumix {

class WordTable final
{
public:
    static constexpr const char *kName = "tblWords";
    // Compared with the stored declaration: a table of the same name declared otherwise (an
    // older form, another program's table) is not this index and is built anew.
    static constexpr const char *kCreateSql =
        "CREATE VIRTUAL TABLE \"tblWords\" USING fts5(\"Words\", tokenize = 'vellumix', columnsize = 0)";
    static constexpr const char *kDropSql = "DROP TABLE IF EXISTS \"tblWords\"";
    static constexpr const char *kInsertSql = "INSERT INTO \"tblWords\"(rowid, \"Words\") VALUES (?1, ?2)";
    static constexpr const char *kDeleteSql = "DELETE FROM \"tblWords\" WHERE rowid = ?1";
    // ?1: a phraseExpression().
    static constexpr const char *kMatchSql =
        "SELECT rowid FROM \"tblWords\" WHERE \"tblWords\" MATCH ?1 ORDER BY rowid";

    // The fields that are never indexed, by exact (case-sensitive) name: GUID, ID, TS, Wizard,
    // CurrentID. Every other field of the master table is.
    static bool isIndexedField(std::string_view utf8Name);

    enum class State
    {
        Missing,
        Ours,
        Foreign
    };
    // Whether tblWords is there, and in this index's form.
    static State state(sqlite3 *db);

    // The MATCH text for a query: the whole query as one quoted phrase, inner quotes doubled, so
    // nothing in it (AND, OR, NOT, NEAR, *, ^, column names) acts as query syntax. NUL bytes are
    // dropped (the FTS5 query parser would stop at the first).
    static std::string phraseExpression(std::string_view utf8Query);

    // Runs a statement prepared from kMatchSql: the IDs, ascending, of the records whose indexed
    // text holds the query's words one after another, in order. Empty for a query without words.
    static std::vector<sqlite3_int64> match(SqliteStatement &matchStatement, std::string_view utf8Query);
};

} // namespace vellumix
