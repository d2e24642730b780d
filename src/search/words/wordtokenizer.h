#pragma once
// The SQLite side of the word splitter: an FTS5 tokenizer named "vellumix" that the word index
// table is declared with. SQLite keeps tokenizers per connection, so every connection that reads
// or writes tblWords must have it registered; without it SQLite reports "no such tokenizer".

struct sqlite3;

namespace vellumix {

class WordTokenizer final
{
public:
    static const char *name(); // "vellumix"

    // Registers the tokenizer on one connection. Throws SQLite::Exception when the connection
    // has no FTS5.
    static void registerOn(sqlite3 *db);

    // Registers it on every connection the process opens from now on (an SQLite auto-extension),
    // so code that opens a catalog database elsewhere reads tblWords too. Safe to call repeatedly.
    static void registerOnEveryConnection();
};

// The same as WordTokenizer::registerOn, for callers that only hold the raw handle.
inline void registerTokenizer(sqlite3 *db)
{
    WordTokenizer::registerOn(db);
}

} // namespace vellumix
