#pragma once
// What the RTF reader and writer agree on: the character and paragraph properties of the kept
// subset as they take effect in a document (format properties falling back to the document's
// default font), the Windows-1251 byte table, and a plain-text dump of a document's subset that
// tests and the fuzz target compare.

#include <QString>

#include <array>

class QTextBlockFormat;
class QTextCharFormat;
class QTextDocument;

namespace vellumix::rtf {

// Limits both sides keep: \fs is a 16-bit half-point size (word processors stop at 1638 points),
// and an indent beyond 22 inches is no indent anyone set.
constexpr int kMaxHalfPoints = 3276;
constexpr int kMaxIndentTwips = 31680;

struct CharProps
{
    QString family;
    int halfPoints = 24; // font size in half points, as \fs has it
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const CharProps &) const = default;
};

enum class Align
{
    Left,
    Center,
    Right,
    Justify
};

struct ParaProps
{
    Align align = Align::Left;
    int leftTwips = 0;

    bool operator==(const ParaProps &) const = default;
};

CharProps effectiveChar(const QTextCharFormat &format, const QTextDocument &document);
ParaProps effectivePara(const QTextBlockFormat &format);

// Windows-1251 byte -> UTF-16 unit, and the reverse (-1 for characters outside the code page).
const std::array<char16_t, 256> &cp1251Table();
int cp1251Byte(char16_t ch);

// One line per block: its paragraph properties, then each run of equal character properties with
// its text; an empty block shows the character properties of its paragraph mark.
QString dump(const QTextDocument &document);

} // namespace vellumix::rtf
