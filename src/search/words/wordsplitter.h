#pragma once
// How catalog text is cut into words for the word index, and how each word is folded before it
// is stored or looked up. One implementation serves the index (through the SQLite tokenizer),
// the queries and the tests, so a word is the same thing everywhere. Plain C++ without Qt: the
// command-line tool's quick search runs it without loading Qt.

#include <string_view>

namespace vellumix {

class WordSplitter final
{
public:
    // A longer word is cut to its first 40 characters: two words that share them are one word.
    static constexpr int kMaxWordLength = 40;

    // Called once per word with the folded word (UTF-8) and the byte range of the whole word in
    // the input. A non-zero return stops the split and is returned by forEachWord().
    using WordCallback = int (*)(void *context, const char *word, int size, int start, int end);

    // The 36 delimiters: space, CR, LF, tab, " ' ` @ and , . ; : ? ! [ ] { } ( ) < > / + - * = \ | _ & # % $
    // ^ ~. Every other character, control characters included, belongs to words.
    static bool isDelimiter(char32_t ch);

    // Upper case as the Windows-1251 code page has it (а→А, ё→Ё, ў→Ў; µ stays). Characters
    // outside the code page cannot occur in the code page's texts; they fold by the simple
    // Unicode upper-case rule, the nearest equivalent. The table is made at build time from
    // cp1251::upper and QChar::toUpper (gen/wordfoldgen.cpp).
    static char32_t fold(char32_t ch);

    // Splits UTF-8 text. Bytes that are not valid UTF-8 count as one character each and are kept
    // as they are, so no input is refused.
    static int forEachWord(const char *utf8, int size, void *context, WordCallback callback);

    // True when the text holds at least one word.
    static bool hasWords(std::string_view utf8);
};

} // namespace vellumix
