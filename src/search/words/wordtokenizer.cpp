// The tokenizer callbacks hand the text to WordSplitter as it is; queries pass the same way
// (FTS5 calls the tokenizer on the text of a quoted phrase), so stored and searched words agree.

#include "search/words/wordtokenizer.h"

#include "search/words/wordsplitter.h"

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

namespace vellumix {
namespace {

// The tokenizer keeps no state; FTS5 only needs a non-null handle.
int dummyInstance = 0;

int createTokenizer(void *, const char **, int, Fts5Tokenizer **out)
{
    *out = reinterpret_cast<Fts5Tokenizer *>(&dummyInstance);
    return SQLITE_OK;
}

void deleteTokenizer(Fts5Tokenizer *) {}

struct TokenSink
{
    void *ftsContext;
    int (*token)(void *, int, const char *, int, int, int);
};

int tokenize(Fts5Tokenizer *, void *ftsContext, int, const char *text, int size,
             int (*token)(void *, int, const char *, int, int, int))
{
    if (!text || size <= 0)
        return SQLITE_OK;
    TokenSink sink{ftsContext, token};
    return WordSplitter::forEachWord(text, size, &sink,
                                     [](void *context, const char *word, int length, int start, int end) {
                                         auto *s = static_cast<TokenSink *>(context);
                                         return s->token(s->ftsContext, 0, word, length, start, end);
                                     });
}

fts5_api *fts5Api(sqlite3 *db)
{
    fts5_api *api = nullptr;
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_pointer(stmt, 1, static_cast<void *>(&api), "fts5_api_ptr", nullptr);
        sqlite3_step(stmt);
        rc = sqlite3_finalize(stmt);
    }
    if (rc != SQLITE_OK)
        throw SQLite::Exception(db, rc);
    return api;
}

int registerWithApi(sqlite3 *db)
{
    fts5_api *api = nullptr;
    try {
        api = fts5Api(db);
    } catch (const SQLite::Exception &) {
        return SQLITE_ERROR;
    }
    if (!api)
        return SQLITE_ERROR;
    fts5_tokenizer tokenizer{createTokenizer, deleteTokenizer, tokenize};
    return api->xCreateTokenizer(api, WordTokenizer::name(), nullptr, &tokenizer, nullptr);
}

int autoExtension(sqlite3 *db, const char **, const sqlite3_api_routines *)
{
    // A connection without FTS5 simply has no word index; opening it must not fail for that.
    registerWithApi(db);
    return SQLITE_OK;
}

} // namespace

const char *WordTokenizer::name()
{
    return "vellumix";
}

void WordTokenizer::registerOn(sqlite3 *db)
{
    fts5_api *api = fts5Api(db);
    if (!api)
        throw SQLite::Exception("SQLite was built without FTS5");
    fts5_tokenizer tokenizer{createTokenizer, deleteTokenizer, tokenize};
    const int rc = api->xCreateTokenizer(api, name(), nullptr, &tokenizer, nullptr);
    if (rc != SQLITE_OK)
        throw SQLite::Exception(db, rc);
}

void WordTokenizer::registerOnEveryConnection()
{
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(autoExtension));
}

} // namespace vellumix
