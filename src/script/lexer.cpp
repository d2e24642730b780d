// The lexer of the Pascal dialect.

#include "script/lexer.h"

#include <QHash>

#include <cmath>

using namespace Qt::StringLiterals;

namespace vellumix::script {

// Turns script text into a flat vector of tokens that ends with an End token, and names token
// kinds as readable text. One loop skips blanks and comments, notes the position, then picks a
// branch by the first character: word, number, hex number, quoted text or punctuation. The index,
// line number and line start are shared by all branches, so whatever consumes a line break must
// update the last two. The first error throws and the tokens gathered so far are lost. The keyword
// table, built once on first use, serves both directions: word to kind while scanning, kind to
// word for names.
static const QHash<QString, Tok> &keywords()
{
    static const QHash<QString, Tok> k = {
        {u"AND"_s, Tok::kAnd},
        {u"ARRAY"_s, Tok::kArray},
        {u"BEGIN"_s, Tok::kBegin},
        {u"CASE"_s, Tok::kCase},
        {u"CONST"_s, Tok::kConst},
        {u"DIV"_s, Tok::kDiv},
        {u"DO"_s, Tok::kDo},
        {u"DOWNTO"_s, Tok::kDownto},
        {u"ELSE"_s, Tok::kElse},
        {u"END"_s, Tok::kEnd},
        {u"EXCEPT"_s, Tok::kExcept},
        {u"FINALLY"_s, Tok::kFinally},
        {u"FOR"_s, Tok::kFor},

        {u"FUNCTION"_s, Tok::kFunction},
        {u"IF"_s, Tok::kIf},
        {u"IN"_s, Tok::kIn},
        {u"MOD"_s, Tok::kMod},
        {u"NOT"_s, Tok::kNot},
        {u"OF"_s, Tok::kOf},

        {u"OR"_s, Tok::kOr},
        {u"PROCEDURE"_s, Tok::kProcedure},
        {u"PROGRAM"_s, Tok::kProgram},
        {u"RAISE"_s, Tok::kRaise},
        {u"RECORD"_s, Tok::kRecord},
        {u"REPEAT"_s, Tok::kRepeat},
        {u"SET"_s, Tok::kSet},
        {u"SHL"_s, Tok::kShl},
        {u"SHR"_s, Tok::kShr},
        {u"THEN"_s, Tok::kThen},
        {u"TO"_s, Tok::kTo},
        {u"TRY"_s, Tok::kTry},
        {u"TYPE"_s, Tok::kType},
        {u"UNTIL"_s, Tok::kUntil},
        {u"USES"_s, Tok::kUses},
        {u"VAR"_s, Tok::kVar},
        {u"WHILE"_s, Tok::kWhile},
        {u"WITH"_s, Tok::kWith},
        {u"XOR"_s, Tok::kXor},

    };
    return k;
}

// Punctuation and the literal kinds are named by the switch. Keywords fall out of it through the
// default case and are found in the table, so a new keyword needs no case here.
QString tokenName(Tok t)
{
    switch (t) {
    case Tok::End:
        return u"end of text"_s;
    case Tok::Ident:
        return u"identifier"_s;
    case Tok::Int:
    case Tok::Real:
        return u"number"_s;
    case Tok::Str:
        return u"string"_s;
    case Tok::Plus:
        return u"'+'"_s;
    case Tok::Minus:
        return u"'-'"_s;
    case Tok::Star:
        return u"'*'"_s;
    case Tok::Slash:
        return u"'/'"_s;
    case Tok::Eq:
        return u"'='"_s;
    case Tok::Ne:
        return u"'<>'"_s;
    case Tok::Lt:
        return u"'<'"_s;
    case Tok::Le:
        return u"'<='"_s;
    case Tok::Gt:
        return u"'>'"_s;
    case Tok::Ge:
        return u"'>='"_s;
    case Tok::LParen:
        return u"'('"_s;
    case Tok::RParen:
        return u"')'"_s;
    case Tok::LBracket:
        return u"'['"_s;
    case Tok::RBracket:
        return u"']'"_s;
    case Tok::Comma:
        return u"','"_s;
    case Tok::Semi:
        return u"';'"_s;
    case Tok::Colon:
        return u"':'"_s;
    case Tok::Assign:
        return u"':='"_s;
    case Tok::Dot:
        return u"'.'"_s;
    case Tok::DotDot:
        return u"'..'"_s;
    case Tok::Caret:
        return u"'^'"_s;
    case Tok::At:
        return u"'@'"_s;
    default:
        break;
    }
    // The table is keyed by spelling, so finding a kind means walking it. Each kind has just one
    // spelling there, so the unordered walk still gives one answer: kDownto gives 'downto'.
    for (auto it = keywords().cbegin(); it != keywords().cend(); ++it)
        if (it.value() == t)
            return u"'"_s + it.key().toLower() + u"'"_s;
    return u"token"_s;
}

// ASCII is tested by range, and above it whatever Unicode counts as a letter is accepted, so
// Cyrillic names are valid identifiers.
static bool identStart(QChar c)
{
    return c == u'_' ||
           (c.unicode() < 128 ? ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) : c.isLetter());
}

// Only ASCII digits may continue a name; a digit from another script ends it and then fails as an
// unexpected character.
static bool identPart(QChar c)
{
    return identStart(c) || (c >= u'0' && c <= u'9');
}

std::vector<Token> tokenize(const QString &src)
{
    std::vector<Token> out;
    const qsizetype n = src.size();
    qsizetype i = 0;
    int line = 1;
    qsizetype lineStart = 0;
    // Reads line and lineStart by reference when called, so it reports the line the scan has
    // reached. It throws, so the code after a call relies on not being reached.
    auto fail = [&](const QString &msg, qsizetype at) -> void {
        throw LexError{msg, line, int(at - lineStart) + 1};
    };
    while (true) {
        // blanks and comments
        while (i < n) {
            const QChar c = src.at(i);
            if (c == u'\n') {
                ++line;
                // The new line starts just after the break, hence the increment before the
                // assignment; the next character then gets column 1.
                lineStart = ++i;
            } else if (c.unicode() <= 32) {
                // Every control character up to the space counts as blank, carriage returns
                // included, so CR LF endings add one line, not two.
                ++i;
            } else if (c == u'{') {
                const qsizetype at = i;
                // Comments of this form do not nest: the first closing brace ends the comment,
                // whatever was opened inside.
                while (i < n && src.at(i) != u'}') {
                    if (src.at(i) == u'\n') {
                        ++line;
                        lineStart = i + 1;
                    }
                    ++i;
                }
                if (i >= n)
                    fail(u"Unterminated comment"_s, at);
                ++i;
            } else if (c == u'(' && i + 1 < n && src.at(i + 1) == u'*') {
                const qsizetype at = i;
                // Both opening characters are skipped before the search, so the star of "(*"
                // cannot also serve as the star of "*)": the text "(*)" is still an open comment.
                i += 2;
                while (i + 1 < n && !(src.at(i) == u'*' && src.at(i + 1) == u')')) {
                    if (src.at(i) == u'\n') {
                        ++line;
                        lineStart = i + 1;
                    }
                    ++i;
                }
                if (i + 1 >= n)
                    fail(u"Unterminated comment"_s, at);
                i += 2;
            } else if (c == u'/' && i + 1 < n && src.at(i + 1) == u'/') {
                // Stops on the line break without consuming it, so the next turn of the loop
                // counts the line.
                while (i < n && src.at(i) != u'\n')
                    ++i;
            } else {
                break;
            }
        }
        // The position is taken after the blanks and before any of the token is consumed, so it
        // marks the token's first character.
        Token t;
        t.line = line;
        t.col = int(i - lineStart) + 1;
        // End is emitted as a real token with its own position, so a reader of the vector can rely
        // on a last element and on a place to report for text that stops early.
        if (i >= n) {
            t.kind = Tok::End;
            out.push_back(std::move(t));
            return out;
        }
        const QChar c = src.at(i);
        if (identStart(c)) {
            const qsizetype b = i;
            while (i < n && identPart(src.at(i)))
                ++i;
            t.text = src.mid(b, i - b);
            // Lookup uses the upper-case form, so "Begin" and "BEGIN" give the same keyword, while
            // text keeps the spelling as written.
            t.upper = t.text.toUpper();
            auto kw = keywords().constFind(t.upper);
            t.kind = kw == keywords().cend() ? Tok::Ident : kw.value();
        } else if (c.isDigit() && c.unicode() < 128) {
            const qsizetype b = i;
            while (i < n && src.at(i) >= u'0' && src.at(i) <= u'9')
                ++i;
            bool real = false;
            // The point belongs to the number only if a digit follows it. "1..5" therefore gives
            // Int, DotDot, Int, and "1." gives Int and Dot.
            if (i + 1 < n && src.at(i) == u'.' && src.at(i + 1) >= u'0' && src.at(i + 1) <= u'9') {
                real = true;
                ++i;
                while (i < n && src.at(i) >= u'0' && src.at(i) <= u'9')
                    ++i;
            }
            if (i < n && (src.at(i) == u'e' || src.at(i) == u'E')) {
                // The exponent is scanned ahead with a separate index and accepted only if it has
                // a digit. "2e" leaves i on the letter and gives the number 2 followed by the
                // identifier e, while "2e3" is a Real even without a point.
                qsizetype j = i + 1;
                if (j < n && (src.at(j) == u'+' || src.at(j) == u'-'))
                    ++j;
                if (j < n && src.at(j) >= u'0' && src.at(j) <= u'9') {
                    real = true;
                    i = j;
                    while (i < n && src.at(i) >= u'0' && src.at(i) <= u'9')
                        ++i;
                }
            }
            const QString num = src.mid(b, i - b);
            if (real) {
                t.kind = Tok::Real;
                t.rval = num.toDouble();
            } else {
                // A whole number beyond the 64-bit range is not an error but becomes a Real:
                // 9223372036854775807 stays Int, and one more gives about 9.22e18.
                bool ok = false;
                t.ival = num.toLongLong(&ok);
                if (ok) {
                    t.kind = Tok::Int;
                } else {
                    t.kind = Tok::Real;
                    t.rval = num.toDouble();
                }
            }
            t.text = num;
        } else if (c == u'$') {
            const qsizetype b = ++i;
            quint64 v = 0;
            // A character outside ASCII is passed as 0, which is no hex digit, because isxdigit is
            // defined only for values of an unsigned char and EOF.
            while (i < n && std::isxdigit(src.at(i).unicode() < 128 ? int(src.at(i).unicode()) : 0)) {
                v = v * 16 + quint64(QStringView(src).mid(i, 1).toUInt(nullptr, 16));
                if (v > quint64(INT64_MAX))
                    fail(u"Number too large"_s, b);
                ++i;
            }
            if (i == b)
                fail(u"Invalid number"_s, b);
            t.kind = Tok::Int;
            t.ival = qint64(v);
        } else if (c == u'\'' || c == u'#') {
            QString s;
            // Quoted pieces and character codes that touch are joined into one token: 'ab'#33
            // gives "ab!". A blank between them ends the token.
            while (i < n && (src.at(i) == u'\'' || src.at(i) == u'#')) {
                if (src.at(i) == u'\'') {
                    const qsizetype at = i++;
                    while (true) {
                        // A quoted piece must close on its own line; a line break inside a text
                        // has to be written as a character code.
                        if (i >= n || src.at(i) == u'\n')
                            fail(u"Unterminated string"_s, at);
                        if (src.at(i) == u'\'') {
                            // Two quotes in a row inside the text stand for one quote, so 'it''s'
                            // gives "it's"; a single quote closes the piece.
                            if (i + 1 < n && src.at(i + 1) == u'\'') {
                                s.append(u'\'');
                                i += 2;
                                continue;
                            }
                            ++i;
                            break;
                        }
                        s.append(src.at(i++));
                    }
                } else {
                    const qsizetype at = i++;
                    quint32 code = 0;
                    bool hex = i < n && src.at(i) == u'$';
                    if (hex)
                        ++i;
                    const qsizetype db = i;
                    while (i < n && src.at(i).unicode() < 128 &&
                           (hex ? std::isxdigit(int(src.at(i).unicode())) != 0 : src.at(i).isDigit())) {
                        // Parsing one digit in base 16 also suits decimal codes, since the loop
                        // has admitted only 0 to 9 for them. #65 and #$41 both give "A".
                        code =
                            code * (hex ? 16 : 10) + quint32(QStringView(src).mid(i, 1).toUInt(nullptr, 16));
                        // Checked after every digit, so the code never grows far enough to
                        // overflow 32 bits, and the result fits one UTF-16 unit.
                        if (code > 0xFFFF)
                            fail(u"Invalid character code"_s, at);
                        ++i;
                    }
                    // A "#" or "#$" with no digit after it is an error rather than a zero
                    // character.
                    if (i == db)
                        fail(u"Invalid character code"_s, at);
                    s.append(QChar(char16_t(code)));
                }
            }
            t.kind = Tok::Str;
            t.text = s;
        } else {
            // Looks one character past the current one. The two-character operators are tried
            // before their one-character prefixes; otherwise ":=" would split into Colon and Eq.
            auto next = [&](QChar x) { return i + 1 < n && src.at(i + 1) == x; };
            switch (c.unicode()) {
            case u'+':
                t.kind = Tok::Plus;
                break;
            case u'-':
                t.kind = Tok::Minus;
                break;
            case u'*':
                t.kind = Tok::Star;
                break;
            case u'/':
                t.kind = Tok::Slash;
                break;
            case u'=':
                t.kind = Tok::Eq;
                break;
            case u'(':
                t.kind = Tok::LParen;
                break;
            case u')':
                t.kind = Tok::RParen;
                break;
            case u'[':
                t.kind = Tok::LBracket;
                break;
            case u']':
                t.kind = Tok::RBracket;
                break;
            case u',':
                t.kind = Tok::Comma;
                break;
            case u';':
                t.kind = Tok::Semi;
                break;
            case u'^':
                t.kind = Tok::Caret;
                break;
            case u'@':
                t.kind = Tok::At;
                break;
            case u'<':
                if (next(u'>')) {
                    t.kind = Tok::Ne;
                    ++i;
                } else if (next(u'=')) {
                    t.kind = Tok::Le;
                    ++i;
                } else {
                    t.kind = Tok::Lt;
                }
                break;
            case u'>':
                if (next(u'=')) {
                    t.kind = Tok::Ge;
                    ++i;
                } else {
                    t.kind = Tok::Gt;
                }
                break;
            case u':':
                if (next(u'=')) {
                    t.kind = Tok::Assign;
                    ++i;
                } else {
                    t.kind = Tok::Colon;
                }
                break;
            case u'.':
                if (next(u'.')) {
                    t.kind = Tok::DotDot;
                    ++i;
                } else {
                    t.kind = Tok::Dot;
                }
                break;
            default:
                fail(u"Unexpected character '"_s + c + u"'"_s, i);
            }
            // Consumes the last character of the operator. Cases that matched two characters have
            // already advanced once, so each case must leave i on its final character.
            ++i;
        }
        out.push_back(std::move(t));
    }
}

} // namespace vellumix::script
