// Word splitting over UTF-8 bytes, without building strings: the index tokenizer runs this over
// every record on a rebuild, so it decodes, folds and re-encodes in one pass with table lookups.
// The folding table is generated at build time (wordfold.inc).

#include "search/words/wordsplitter.h"

#include <algorithm>
#include <array>

#include "wordfold.inc"

namespace vellumix {
namespace {

constexpr std::array<bool, 128> makeDelimiters()
{
    std::array<bool, 128> d{};
    for (const char c : " \r\n\t\"'`@,.;:?![]{}()<>/+-*=\\|_&#%$^~")
        d[static_cast<unsigned char>(c)] = true;
    d[0] = false; // the terminator of the literal above, not a delimiter
    return d;
}
constexpr std::array<bool, 128> kDelimiters = makeDelimiters();

// The table of gen/wordfoldgen.cpp: the BMP in shared blocks of differences, then the few
// characters beyond it that change, sorted.
inline char32_t foldCodePoint(char32_t cp)
{
    if (cp < 0x10000) {
        const unsigned short delta = wordfold::kBlocks[wordfold::kBlockOf[cp >> 8]][cp & 0xFF];
        return char16_t(cp + delta);
    }
    const wordfold::Pair *end = wordfold::kBeyond + wordfold::kBeyondCount;
    const wordfold::Pair *p = std::lower_bound(
        wordfold::kBeyond, end, cp, [](const wordfold::Pair &a, char32_t c) { return a.from < c; });
    return p != end && p->from == cp ? p->to : cp;
}

// ASCII folds as the code page folds it: a-z only.
constexpr std::array<char, 128> makeAsciiUpper()
{
    std::array<char, 128> t{};
    for (int c = 0; c < 128; ++c)
        t[size_t(c)] = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return t;
}
constexpr std::array<char, 128> kAsciiUpper = makeAsciiUpper();

inline bool isContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// Decodes one character at p (n > 0 bytes left). Returns its length; cp is -1 for a byte that
// does not start a well-formed sequence.
inline int decode(const unsigned char *p, int n, char32_t &cp, bool &valid)
{
    const unsigned char b = p[0];
    valid = true;
    if (b >= 0xC2 && b <= 0xDF && n >= 2 && isContinuation(p[1])) {
        cp = (char32_t(b & 0x1F) << 6) | (p[1] & 0x3F);
        return 2;
    }
    if (b >= 0xE0 && b <= 0xEF && n >= 3 && isContinuation(p[1]) && isContinuation(p[2])) {
        cp = (char32_t(b & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
        if (cp >= 0x800)
            return 3;
    }
    if (b >= 0xF0 && b <= 0xF4 && n >= 4 && isContinuation(p[1]) && isContinuation(p[2]) &&
        isContinuation(p[3])) {
        cp = (char32_t(b & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) | (char32_t(p[2] & 0x3F) << 6) |
             (p[3] & 0x3F);
        if (cp >= 0x10000 && cp <= 0x10FFFF)
            return 4;
    }
    valid = false;
    cp = b;
    return 1;
}

inline int encode(char32_t cp, char *out)
{
    if (cp < 0x80) {
        out[0] = char(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = char(0xC0 | (cp >> 6));
        out[1] = char(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = char(0xE0 | (cp >> 12));
        out[1] = char(0x80 | ((cp >> 6) & 0x3F));
        out[2] = char(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (cp >> 18));
    out[1] = char(0x80 | ((cp >> 12) & 0x3F));
    out[2] = char(0x80 | ((cp >> 6) & 0x3F));
    out[3] = char(0x80 | (cp & 0x3F));
    return 4;
}

} // namespace

bool WordSplitter::isDelimiter(char32_t ch)
{
    return ch < 128 && kDelimiters[ch];
}

char32_t WordSplitter::fold(char32_t ch)
{
    return ch > 0x10FFFF ? ch : foldCodePoint(ch);
}

int WordSplitter::forEachWord(const char *utf8, int size, void *context, WordCallback callback)
{
    const auto *p = reinterpret_cast<const unsigned char *>(utf8);
    // 40 characters of at most 4 bytes each.
    char word[kMaxWordLength * 4];
    int i = 0;
    while (i < size) {
        if (p[i] < 0x80 && kDelimiters[p[i]]) {
            ++i;
            continue;
        }
        const int start = i;
        int length = 0;
        int chars = 0;
        while (i < size) {
            const unsigned char b = p[i];
            if (b < 0x80) {
                if (kDelimiters[b])
                    break;
                if (chars < kMaxWordLength)
                    word[length++] = kAsciiUpper[b];
                ++chars;
                ++i;
                continue;
            }
            char32_t cp;
            bool valid;
            const int n = decode(p + i, size - i, cp, valid);
            if (chars < kMaxWordLength) {
                if (!valid)
                    word[length++] = char(b);
                else
                    length += encode(foldCodePoint(cp), word + length);
            }
            ++chars;
            i += n;
        }
        if (const int rc = callback(context, word, length, start, i))
            return rc;
    }
    return 0;
}

bool WordSplitter::hasWords(std::string_view utf8)
{
    for (const char c : utf8) {
        if (static_cast<unsigned char>(c) >= 0x80 || !kDelimiters[static_cast<unsigned char>(c)])
            return true;
    }
    return false;
}

} // namespace vellumix
