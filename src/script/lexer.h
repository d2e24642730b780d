#pragma once
// Tokens of the Pascal dialect: identifiers and keywords without letter case, numbers, quoted
// texts with #nn character codes, the three comment forms. Works in one pass over the text.

#include <QString>

#include <vector>

namespace vellumix::script {

enum class Tok : quint8
{
    End,
    Ident,
    Int,
    Real,
    Str, // Str: quoted text or #codes (one char gives a Char constant)
    // punctuation
    Plus,
    Minus,
    Star,
    Slash,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    LParen,
    RParen,
    LBracket,
    RBracket,
    Comma,
    Semi,
    Colon,
    Assign,
    Dot,
    DotDot,
    Caret,
    At,
    // keywords
    kAnd,
    kArray,
    kBegin,
    kCase,
    kConst,
    kDiv,
    kDo,
    kDownto,
    kElse,
    kEnd,
    kExcept,
    kFinally,
    kFor,
    kFunction,
    kIf,
    kIn,
    kMod,
    kNot,
    kOf,
    kOr,
    kProcedure,
    kProgram,
    kRaise,
    kRecord,
    kRepeat,
    kSet,
    kShl,
    kShr,
    kThen,
    kTo,
    kTry,
    kType,
    kUntil,
    kUses,
    kVar,
    kWhile,
    kWith,
    kXor
};

struct Token
{
    Tok kind = Tok::End;
    int line = 1;
    int col = 1;
    QString text;  // identifier as written, string value
    QString upper; // identifier in upper case (lookup key)
    qint64 ival = 0;
    double rval = 0;
};

struct LexError
{
    QString message;
    int line;
    int col;
};

// Splits the whole text; throws LexError on a bad character, an unterminated text or comment.
std::vector<Token> tokenize(const QString &text);

QString tokenName(Tok t);

} // namespace vellumix::script
