// Windows-1251 conversion by table: bytes 0x00-0x7F are ASCII, 0xC0-0xFF are А-я, and the
// 64 bytes between them are listed here.

#include "platform/cp1251.h"

#include <QChar>

#include <array>

namespace vellumix::cp1251 {
namespace {

constexpr std::array<char16_t, 64> kHigh = {
    // 0x80
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F,
    // 0x90 (0x98 is unassigned; it maps to U+0098 as Windows does)
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122, 0x0459, 0x203A, 0x045A,
    0x045C, 0x045B, 0x045F,
    // 0xA0
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC,
    0x00AD, 0x00AE, 0x0407,
    // 0xB0
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458,
    0x0405, 0x0455, 0x0457};

// The highest character of kHigh is U+2122; a byte table up to there makes encoding one lookup.
constexpr char16_t kReverseEnd = 0x2123;

constexpr std::array<unsigned char, kReverseEnd> makeReverse()
{
    std::array<unsigned char, kReverseEnd> r{};
    for (int i = 0; i < 64; ++i)
        r[kHigh[i]] = static_cast<unsigned char>(0x80 + i);
    for (int i = 0; i < 64; ++i)
        r[0x0410 + i] = static_cast<unsigned char>(0xC0 + i);
    return r;
}

constexpr std::array<unsigned char, kReverseEnd> kReverse = makeReverse();

// The byte of a character, -1 when the code page lacks it.
inline int encodeChar(char16_t ch)
{
    if (ch < 0x80)
        return ch;
    if (ch >= kReverseEnd)
        return -1;
    const unsigned char b = kReverse[ch];
    return b ? b : -1;
}

template <typename Lacking> QByteArray encode(const QString &text, Lacking onLacking)
{
    const qsizetype n = text.size();
    const char16_t *src = reinterpret_cast<const char16_t *>(text.constData());
    // One byte per character unless a lacking one is written longer: fill in place.
    QByteArray out(n, Qt::Uninitialized);
    char *dst = out.data();
    qsizetype o = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ch = src[i];
        const int b = encodeChar(ch);
        if (b >= 0) {
            dst[o++] = char(b);
            continue;
        }
        char32_t cp = ch;
        if (QChar::isHighSurrogate(ch) && i + 1 < n && QChar::isLowSurrogate(src[i + 1])) {
            cp = QChar::surrogateToUcs4(ch, src[i + 1]);
            ++i;
        }
        out.truncate(o);
        onLacking(out, cp);
        o = out.size();
        out.resize(o + (n - i - 1));
        dst = out.data();
    }
    out.truncate(o);
    return out;
}

} // namespace

QByteArray fromUnicode(const QString &text)
{
    return encode(text, [](QByteArray &out, char32_t) { out.append('?'); });
}

QByteArray fromUnicodeXml(const QString &text)
{
    return encode(text, [](QByteArray &out, char32_t cp) {
        out.append("&#");
        out.append(QByteArray::number(uint(cp)));
        out.append(';');
    });
}

QString toUnicode(const char *data, qsizetype size)
{
    QString out(size, Qt::Uninitialized);
    QChar *dst = out.data();
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        char16_t ch;
        if (b < 0x80)
            ch = b;
        else if (b >= 0xC0)
            ch = char16_t(0x0410 + (b - 0xC0));
        else
            ch = kHigh[b - 0x80];
        dst[i] = QChar(ch);
    }
    return out;
}

QString toUnicode(const QByteArray &bytes)
{
    return toUnicode(bytes.constData(), bytes.size());
}

bool canEncode(char16_t ch)
{
    return encodeChar(ch) >= 0;
}

bool canEncode(const QString &text)
{
    for (const QChar c : text) {
        if (encodeChar(c.unicode()) < 0)
            return false;
    }
    return true;
}

char16_t upper(char16_t ch)
{
    const char16_t up = QChar::toUpper(ch);
    if (up != ch && canEncode(ch) && !canEncode(up))
        return ch;
    return up;
}

QString upper(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        c = QChar(upper(c.unicode()));
    return out;
}

} // namespace vellumix::cp1251
