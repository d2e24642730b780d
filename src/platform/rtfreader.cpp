// The RTF reader: one pass over the bytes with an explicit stack of group states. Text is gathered
// into paragraphs of runs first and put into the document at the end, because a paragraph's
// properties are the ones in force at its \par.

#include "platform/rtfreader.h"

#include "platform/rtfcommon.h"

#include <QFile>
#include <QFont>
#include <QHash>
#include <QList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <climits>
#include <string_view>
#include <vector>

using namespace Qt::StringLiterals;

namespace vellumix {

namespace {

// Where the characters of a group go: into the paragraphs, into the name of a font entry, or
// nowhere.
enum class Destination : unsigned char
{
    Text,
    FontTable,
    Skip
};

// Character formatting as the control words leave it. The font stays a number until build(),
// because \deff and the font table may still change while parsing.
struct CharState
{
    int font = -1; // -1: the default font (\deff)
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const CharState &) const = default;
};

// Everything a group inherits when it opens and gives back when it closes.
struct GroupState
{
    CharState ch;
    rtf::ParaProps para;
    int unicodeSkip = 1; // \uc: fallback characters after each \uN
    Destination destination = Destination::Text;
};

struct Run
{
    CharState ch;
    QString text;
};

// A paragraph under construction. Its para and mark are filled in when it ends, since formatting
// words inside it may still change them.
struct Paragraph
{
    rtf::ParaProps para;
    CharState mark; // character state at the paragraph's \par
    QList<Run> runs;
};

// Destinations whose content is not text of the description. Groups marked \* are skipped too.
constexpr std::string_view kSkippedDestinations[] = {
    "annotation", "atnauthor",  "atnid",     "author",    "buptim",       "colortbl",
    "comment",    "creatim",    "datastore", "doccomm",   "field",        "fldinst",
    "filetbl",    "footer",     "footerf",   "footerl",   "footerr",      "footnote",
    "ftncn",      "ftnsep",     "ftnsepc",   "generator", "header",       "headerf",
    "headerl",    "headerr",    "info",      "keywords",  "latentstyles", "listoverridetable",
    "listtable",  "object",     "operator",  "pgdsctbl",  "pict",         "printim",
    "private",    "revtbl",     "revtim",    "rsidtbl",   "stylesheet",   "subject",
    "themedata",  "title",      "txe",       "xe",        "xmlnstbl",     "colorschememapping",
    "userprops",  "nonshppict", "shppict",   "shp",       "mmathPr",      "fonttblx"};

// The match is exact and case-sensitive, as RTF control words are.
bool isSkippedDestination(std::string_view word)
{
    return std::find(std::begin(kSkippedDestinations), std::end(kSkippedDestinations), word) !=
           std::end(kSkippedDestinations);
}

// Characters a document must not receive as text: controls other than tab, and the separators
// and markers the document itself uses for structure.
bool isStorable(char16_t c)
{
    if (c < 0x20)
        return c == u'\t';
    return c != 0x2029 && c != 0xFFFC && c != 0xFDD0 && c != 0xFDD1 && c != 0x7F;
}

// ASCII letters alone, independent of the locale, so a byte of Cyrillic text right after a control
// word ends the word.
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Use is run() once, then build(). run() fills the paragraphs and the font table, and build()
// resolves font numbers against the finished table. The parser keeps a pointer into the caller's
// bytes, which must outlive it.
class Parser final
{
    Q_DISABLE_COPY_MOVE(Parser)
public:
    explicit Parser(const QByteArray &bytes) : m_data(bytes.constData()), m_size(bytes.size())
    {
        // The stack never exceeds this depth, so pushing a group doesn't reallocate it.
        m_stack.reserve(RtfReader::kMaxGroupDepth);
        // There is always an open paragraph at the back of the list; character() and
        // endParagraph() append to it without checking.
        m_paragraphs.append(Paragraph{});
    }

    void run();
    void build(QTextDocument &document) const;

private:
    GroupState &state() { return m_stack.back(); }
    void openGroup();
    void closeGroup();
    void controlWord(std::string_view word, bool hasParam, int param);
    void controlSymbol(char c);
    void character(char16_t c);
    void commitFontName();
    void endParagraph();
    bool consumeSkip();

    const char *m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    bool m_done = false;

    std::vector<GroupState> m_stack;
    int m_overflowDepth = 0; // groups opened beyond kMaxGroupDepth, not pushed
    // Set by \* and used up by controlWord(), which then skips the group; a brace of either kind
    // clears it.
    bool m_ignorableNext = false;
    int m_pendingSkip = 0;

    int m_defaultFont = 0;
    QHash<int, QString> m_fonts;
    // The font entry being read, -1 when none is open.
    int m_fontNumber = -1;
    QString m_fontName;

    QList<Paragraph> m_paragraphs;
};

void Parser::run()
{
    // The caller checked the "{\rtf" prefix; the first brace opens the root group.
    m_stack.push_back(GroupState{});
    // Starts behind the root brace, whose state was pushed by hand above.
    m_pos = 1;
    while (m_pos < m_size && !m_done) {
        const char c = m_data[m_pos];
        switch (c) {
        case '{':
            ++m_pos;
            openGroup();
            break;
        case '}':
            ++m_pos;
            closeGroup();
            break;
        case '\\': {
            ++m_pos;
            // A lone backslash at the end of the input ends parsing; what was gathered so far is
            // kept.
            if (m_pos >= m_size)
                return;
            const char next = m_data[m_pos];
            if (isLetter(next)) {
                // Control word: letters, an optional signed number, an optional space delimiter.
                const qsizetype start = m_pos;
                while (m_pos < m_size && isLetter(m_data[m_pos]))
                    ++m_pos;
                // Longer words are no words of ours; they are read to their end and dropped.
                const qsizetype length = m_pos - start;
                // A view into the input, so no word is copied. The cut at 32 is harmless because
                // longer words are not passed on below.
                const std::string_view word(m_data + start, size_t(std::min<qsizetype>(length, 32)));
                bool negative = false;
                bool hasParam = false;
                qint64 value = 0;
                // The minus is a sign just when a digit follows; in "\b-x" it stays in the input
                // as text.
                if (m_pos < m_size && m_data[m_pos] == '-' && m_pos + 1 < m_size &&
                    isDigit(m_data[m_pos + 1])) {
                    negative = true;
                    ++m_pos;
                }
                while (m_pos < m_size && isDigit(m_data[m_pos])) {
                    hasParam = true;
                    // Stops the value from growing before it can overflow, while the remaining
                    // digits are still consumed. 99999999999 stays at 9999999999 after ten digits
                    // and is then clamped to INT_MAX.
                    if (value < (qint64(1) << 32))
                        value = value * 10 + (m_data[m_pos] - '0');
                    ++m_pos;
                }
                // One space belongs to the control word; a second one is text.
                if (m_pos < m_size && m_data[m_pos] == ' ')
                    ++m_pos;
                value = std::clamp<qint64>(negative ? -value : value, INT_MIN, INT_MAX);
                if (length <= 32)
                    controlWord(word, hasParam, int(value));
                else
                    consumeSkip();
            } else if (next == '\'') {
                ++m_pos;
                int hi = m_pos < m_size ? hexValue(m_data[m_pos]) : -1;
                int lo = m_pos + 1 < m_size ? hexValue(m_data[m_pos + 1]) : -1;
                // \'c0 gives 12 * 16 + 0 = 192, the index into the table. On a bad digit the
                // position stays behind the apostrophe, so the bytes there are read again as
                // ordinary input.
                if (hi >= 0 && lo >= 0) {
                    m_pos += 2;
                    if (!consumeSkip())
                        character(rtf::cp1251Table()[size_t(hi * 16 + lo)]);
                } else {
                    consumeSkip(); // a broken escape counts as one character and yields none
                }
            } else {
                ++m_pos;
                controlSymbol(next);
            }
            break;
        }
        // Bare line breaks are layout of the file, not text, and do not count as fallback
        // characters either.
        case '\r':
        case '\n':
            ++m_pos;
            break;
        default:
            ++m_pos;
            // The cast matters where char is signed: bytes from 0x80 up would otherwise give a
            // negative index.
            if (!consumeSkip())
                character(rtf::cp1251Table()[static_cast<unsigned char>(c)]);
            break;
        }
    }
}

void Parser::openGroup()
{
    // A brace ends the run of fallback characters, so a short fallback can't eat text outside its
    // group.
    m_pendingSkip = 0;
    m_ignorableNext = false;
    // Beyond the limit groups are just counted, which keeps the closing braces matched to the
    // right level.
    if (int(m_stack.size()) >= RtfReader::kMaxGroupDepth) {
        ++m_overflowDepth;
        return;
    }
    // The copy includes the destination, so groups nested in a skipped one are skipped as well.
    m_stack.push_back(m_stack.back());
}

void Parser::closeGroup()
{
    m_pendingSkip = 0;
    m_ignorableNext = false;
    // Uncounted first, in reverse order of opening: the groups beyond the limit are the innermost
    // and have no state to pop.
    if (m_overflowDepth > 0) {
        --m_overflowDepth;
        return;
    }
    // Done before the pop, while the destination is still known. It saves an entry whose name
    // lacks the closing ';'.
    if (state().destination == Destination::FontTable)
        commitFontName();
    // The root state is left on the stack, so state() stays valid and build() can read the final
    // paragraph properties from it.
    if (m_stack.size() <= 1) {
        m_done = true; // the root group is closed: whatever follows is not part of the document
        return;
    }
    m_stack.pop_back();
}

// Counts one character against the pending fallback. True means the caller must drop it.
bool Parser::consumeSkip()
{
    if (m_pendingSkip <= 0)
        return false;
    --m_pendingSkip;
    return true;
}

// Called at ';', at a new \f and at a closing brace, so one entry may be committed more than once.
// Resetting the number to -1 makes the repeats harmless.
void Parser::commitFontName()
{
    if (m_fontNumber >= 0) {
        const QString name = m_fontName.trimmed();
        // An empty name registers a new number but does not overwrite a name already known.
        if (!name.isEmpty() || !m_fonts.contains(m_fontNumber))
            m_fonts.insert(m_fontNumber, name);
    }
    m_fontName.clear();
    m_fontNumber = -1;
}

void Parser::endParagraph()
{
    Paragraph &p = m_paragraphs.back();
    // Filled before the append, which may move the list's storage and leave p dangling.
    p.para = state().para;
    p.mark = state().ch;
    m_paragraphs.append(Paragraph{});
}

// The single gate for text: raw bytes, escapes and named characters all pass through here, so the
// destination and the storable check are applied in one place.
void Parser::character(char16_t c)
{
    GroupState &s = state();
    if (s.destination == Destination::Skip)
        return;
    if (s.destination == Destination::FontTable) {
        // The length limit keeps a table without separators from growing one name without bound.
        if (c == u';')
            commitFontName();
        else if (m_fontName.size() < 256 && isStorable(c) && c != u'\t')
            m_fontName.append(QChar(c));
        return;
    }
    if (!isStorable(c))
        return;
    QList<Run> &runs = m_paragraphs.back().runs;
    // A new run starts on an actual difference in state; "\b\b0" between two letters leaves them
    // in one run.
    if (runs.isEmpty() || !(runs.back().ch == s.ch))
        runs.append(Run{s.ch, QString()});
    runs.back().text.append(QChar(c));
}

void Parser::controlSymbol(char c)
{
    // Tested before consumeSkip(), so \* is not counted as a fallback character.
    if (c == '*') {
        m_ignorableNext = true;
        return;
    }
    if (consumeSkip())
        return;
    switch (c) {
    case '\\':
    case '{':
    case '}':
        character(char16_t(c));
        break;
    case '~':
        character(0x00A0);
        break;
    case '_':
        character(0x2011);
        break;
    // An escaped line break acts as \par. With CR LF the CR ends the paragraph and run() drops the
    // LF, so there is one break and not two.
    case '\r':
    case '\n':
        if (state().destination == Destination::Text)
            endParagraph();
        break;
    case '\t':
        character(u'\t');
        break;
    default: // \- optional hyphen, \| \: index marks and unknown symbols
        break;
    }
}

// The order of the tests matters: binary data first, then \*, then fallback skipping, then
// destinations, and formatting last, for groups that hold text.
void Parser::controlWord(std::string_view word, bool hasParam, int param)
{
    GroupState &s = state();
    if (word == "bin") {
        // Binary data: skipped whole, and never past the end of the input.
        if (hasParam && param > 0)
            m_pos += std::min<qsizetype>(param, m_size - m_pos);
        // The word and its data together count as one fallback character. The data is jumped over
        // even in skipped groups, because it may contain braces that would upset the nesting.
        consumeSkip();
        return;
    }
    // Whatever word follows \*, known or not, its group is skipped; the closing brace restores the
    // outer destination.
    if (m_ignorableNext) {
        m_ignorableNext = false;
        s.destination = Destination::Skip;
        return;
    }
    if (consumeSkip())
        return;
    if (word == "fonttbl") {
        // A font table inside a skipped group stays skipped.
        if (s.destination != Destination::Skip)
            s.destination = Destination::FontTable;
        return;
    }
    if (isSkippedDestination(word)) {
        s.destination = Destination::Skip;
        return;
    }
    if (s.destination == Destination::Skip)
        return;
    if (word == "uc") {
        // The count is part of the group state, so it ends with the group. The upper bound limits
        // how much text one escape can swallow.
        s.unicodeSkip = std::clamp(hasParam ? param : 1, 0, 16);
        return;
    }
    // Handled before the font table branch, so font names may contain Unicode escapes too.
    if (word == "u") {
        if (hasParam) {
            // A signed 16-bit value: negative numbers stand for the upper half of the range.
            const int code = param < 0 ? param + 65536 : param;
            if (code >= 0 && code <= 0xFFFF)
                character(char16_t(code));
        }
        // Set even when the code was out of range, so the fallback doesn't show up as text.
        m_pendingSkip = s.unicodeSkip;
        return;
    }
    if (s.destination == Destination::FontTable) {
        if (word == "f" && hasParam) {
            // A new number closes the entry before it, in case that one had no ';'.
            commitFontName();
            m_fontNumber = param;
        }
        return; // \fcharset, \fnil, \fprq and the like do not change what we keep
    }

    // Toggle words: "\b" and "\b1" switch on, "\b0" switches off.
    const bool on = !hasParam || param != 0;
    auto is = [&word](std::string_view w) { return word == w; };
    if (is("par") || is("row") || is("page") || is("sect")) {
        endParagraph();
    } else if (is("pard")) {
        // Resets paragraph properties alone; \plain below does the same for the character state,
        // font included.
        s.para = rtf::ParaProps{};
    } else if (is("plain")) {
        s.ch = CharState{};
    } else if (is("b")) {
        s.ch.bold = on;
    } else if (is("i")) {
        s.ch.italic = on;
    } else if (is("ul") || is("ulw") || is("uld") || is("uldb") || is("ulth") || is("uldash") ||
               is("uldashd") || is("uldashdd") || is("ulwave") || is("ulhwave") || is("ulldash") ||
               is("ulthd") || is("ulthdash")) {
        s.ch.underline = on;
    } else if (is("ulnone")) {
        s.ch.underline = false;
    } else if (is("f")) {
        if (hasParam)
            s.ch.font = param;
    } else if (is("fs")) {
        // A missing number means the default 24; one out of range leaves the current size
        // unchanged.
        if (!hasParam)
            s.ch.halfPoints = 24;
        else if (param >= 1 && param <= rtf::kMaxHalfPoints)
            s.ch.halfPoints = param;
    } else if (is("ql")) {
        s.para.align = rtf::Align::Left;
    } else if (is("qc")) {
        s.para.align = rtf::Align::Center;
    } else if (is("qr")) {
        s.para.align = rtf::Align::Right;
    } else if (is("qj")) {
        s.para.align = rtf::Align::Justify;
    } else if (is("li")) {
        s.para.leftTwips = std::clamp(hasParam ? param : 0, -rtf::kMaxIndentTwips, rtf::kMaxIndentTwips);
    } else if (is("deff")) {
        if (hasParam)
            m_defaultFont = param;
    } else if (is("tab") || is("cell")) {
        character(u'\t');
    } else if (is("line")) {
        character(0x2028);
    } else if (is("emdash")) {
        character(0x2014);
    } else if (is("endash")) {
        character(0x2013);
    } else if (is("bullet")) {
        character(0x2022);
    } else if (is("lquote")) {
        character(0x2018);
    } else if (is("rquote")) {
        character(0x2019);
    } else if (is("ldblquote")) {
        character(0x201C);
    } else if (is("rdblquote")) {
        character(0x201D);
    } else if (is("emspace")) {
        character(0x2003);
    } else if (is("enspace")) {
        character(0x2002);
    }
    // Everything else (colours, spacing, tables' geometry, \rtf, \ansi, \ansicpg...) is outside the
    // kept subset. Escapes are read as Windows-1251, the code page of every description.
}

// Expects the document to be empty, as read() leaves it, because the first paragraph reuses the
// block already there.
void Parser::build(QTextDocument &document) const
{
    // An unknown font number falls back to the default font, and to an empty name when that one is
    // not in the table either.
    auto family = [this](int font) {
        const auto it = m_fonts.constFind(font < 0 ? m_defaultFont : font);
        if (it != m_fonts.cend())
            return *it;
        return m_fonts.value(m_defaultFont);
    };
    auto charFormat = [&family](const CharState &ch) {
        QTextCharFormat f;
        f.setFontFamilies(QStringList{family(ch.font)});
        // 21 half points become 10.5 points.
        f.setFontPointSize(ch.halfPoints / 2.0);
        f.setFontWeight(ch.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(ch.italic);
        f.setFontUnderline(ch.underline);
        return f;
    };
    auto blockFormat = [](const rtf::ParaProps &para) {
        QTextBlockFormat f;
        // Indexed by rtf::Align, so the order must follow the enum.
        static const Qt::Alignment kAlign[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight,
                                               Qt::AlignJustify};
        f.setAlignment(kAlign[int(para.align)]);
        f.setLeftMargin(para.leftTwips / RtfReader::kTwipsPerPixel);
        return f;
    };

    // For input without any text or \par this drops to 0 and the document stays as it was cleared.
    qsizetype count = m_paragraphs.size();
    // Text after the last \par is a paragraph only when there is some: a file ending in \par has
    // no empty paragraph after it.
    if (m_paragraphs.back().runs.isEmpty())
        --count;
    QTextCursor cursor(&document);
    for (qsizetype i = 0; i < count; ++i) {
        Paragraph p = m_paragraphs.at(i);
        // Holds just when the trailing paragraph was kept above; the others got their properties
        // in endParagraph().
        if (i == count - 1 && i == m_paragraphs.size() - 1) {
            // The last paragraph ended without \par: its properties are the ones at the end.
            p.para = m_stack.empty() ? rtf::ParaProps{} : m_stack.back().para;
            p.mark = p.runs.isEmpty() ? CharState{} : p.runs.back().ch;
        }
        // An empty document already has one block. Inserting another for the first paragraph would
        // leave a blank line on top.
        if (i == 0) {
            cursor.setBlockFormat(blockFormat(p.para));
            cursor.setBlockCharFormat(charFormat(p.mark));
        } else {
            cursor.insertBlock(blockFormat(p.para), charFormat(p.mark));
        }
        for (const Run &run : p.runs)
            cursor.insertText(run.text, charFormat(run.ch));
    }
}

} // namespace

bool RtfReader::looksLikeRtf(const QByteArray &bytes)
{
    return bytes.startsWith("{\\rtf");
}

// Past the prefix check there is no failure: truncated or unbalanced input still gives ok, with
// the text read up to that point.
RtfReadResult RtfReader::read(const QByteArray &bytes, QTextDocument &document)
{
    // Cleared before the check, so a rejected input doesn't leave the previous text behind.
    document.clear();
    if (!looksLikeRtf(bytes))
        return {false, u"not an RTF file"_s};
    Parser parser(bytes);
    parser.run();
    parser.build(document);
    return {true, {}};
}

RtfReadResult RtfReader::readFile(const QString &path, QTextDocument &document)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Same outcome as for bytes that are not RTF: an empty document and an error text.
        document.clear();
        return {false, file.errorString()};
    }
    return read(file.readAll(), document);
}

} // namespace vellumix
