// Effective formats, the code page table and the document dump shared by the RTF reader and writer.

#include "platform/rtfcommon.h"

#include "platform/cp1251.h"

#include <QFont>
#include <QHash>
#include <QTextBlock>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace vellumix::rtf {

namespace {

// The family list wins over the single-name property, and of a list just the first name counts. An
// empty list falls through to the single name.
QString firstFamily(const QTextCharFormat &format)
{
    if (format.hasProperty(QTextFormat::FontFamilies)) {
        const QStringList families = format.fontFamilies().toStringList();
        if (!families.isEmpty())
            return families.first();
    }
    if (format.hasProperty(QTextFormat::FontFamily))
        return format.stringProperty(QTextFormat::FontFamily);
    return {};
}

// Rounds into [low, high] without the overflow qRound has for values out of int range.
int boundedRound(double value, int low, int high)
{
    if (!(value >= low)) // also NaN
        return low;
    if (value > high)
        return high;
    return qRound(value);
}

QString escaped(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7F && u != u'\\')
            out.append(c);
        else
            out.append(u"\\u"_s + QString::number(u, 16).rightJustified(4, u'0'));
    }
    return out;
}

} // namespace

// Resolves each property on its own: the format's value when it is set, else the document's
// default font. dump() and the writer detect changes by comparing these results.
CharProps effectiveChar(const QTextCharFormat &format, const QTextDocument &document)
{
    const QFont font = document.defaultFont();
    CharProps p;
    p.family = firstFamily(format);
    // Presence is tested, not emptiness: a format that carries an empty family keeps it and does
    // not take the default font's.
    if (!format.hasProperty(QTextFormat::FontFamilies) && !format.hasProperty(QTextFormat::FontFamily))
        p.family = font.family();
    double points =
        format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize() : font.pointSizeF();
    // A font sized in pixels reports a point size of -1; 12 points matches the 24 half points
    // CharProps starts with.
    if (points <= 0)
        points = 12;
    // 10.5 points become 21 half points; the lower bound keeps a tiny size from rounding to 0.
    p.halfPoints = boundedRound(points * 2, 1, kMaxHalfPoints);
    // Weights collapse to one flag: Medium (500) counts as normal, DemiBold (600) and above as
    // bold.
    p.bold = (format.hasProperty(QTextFormat::FontWeight) ? format.fontWeight() : font.weight()) >=
             QFont::DemiBold;
    p.italic = format.hasProperty(QTextFormat::FontItalic) ? format.fontItalic() : font.italic();
    if (format.hasProperty(QTextFormat::TextUnderlineStyle))
        p.underline = format.underlineStyle() != QTextCharFormat::NoUnderline;
    else if (format.hasProperty(QTextFormat::FontUnderline))
        p.underline = format.boolProperty(QTextFormat::FontUnderline);
    else
        p.underline = font.underline();
    return p;
}

ParaProps effectivePara(const QTextBlockFormat &format)
{
    ParaProps p;
    // Vertical alignment bits are masked off; whatever matches no branch below stays Left, the
    // default of ParaProps.
    const Qt::Alignment a = format.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        p.align = Align::Center;
    else if (a & Qt::AlignJustify)
        p.align = Align::Justify;
    else if (a & (Qt::AlignRight | Qt::AlignTrailing))
        p.align = Align::Right;
    // 15 twips per pixel, the same factor as RtfReader::kTwipsPerPixel: a 48 pixel margin gives
    // 720.
    p.leftTwips = boundedRound(format.leftMargin() * 15.0, -kMaxIndentTwips, kMaxIndentTwips);
    return p;
}

const std::array<char16_t, 256> &cp1251Table()
{
    static const std::array<char16_t, 256> table = [] {
        QByteArray all(256, Qt::Uninitialized);
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        // The loop below needs one UTF-16 unit per byte, so that index i is the character of byte
        // i.
        const QString text = cp1251::toUnicode(all);
        std::array<char16_t, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[i] = text.at(i).unicode();
        return t;
    }();
    return table;
}

int cp1251Byte(char16_t ch)
{
    // ASCII maps to itself, so the reverse map holds just the upper half. The writer relies on
    // this split: a result of 0x80 or more becomes a \' escape.
    if (ch < 0x80)
        return ch;
    static const QHash<char16_t, int> reverse = [] {
        QHash<char16_t, int> r;
        const auto &t = cp1251Table();
        for (int i = 0x80; i < 256; ++i)
            r.insert(t[i], i);
        return r;
    }();
    return reverse.value(ch, -1);
}

// A block with one bold run gives a line such as: P L li=0: [Arial/24/b]"Hi"
QString dump(const QTextDocument &document)
{
    // Indexed by rtf::Align, so the order must follow the enum.
    static const char16_t kAlign[] = {u'L', u'C', u'R', u'J'};
    auto charText = [](const CharProps &c) -> QString {
        return u"["_s + escaped(c.family) + u'/' + QString::number(c.halfPoints) +
               (c.bold ? u"/b"_s : QString()) + (c.italic ? u"/i"_s : QString()) +
               (c.underline ? u"/u"_s : QString()) + u']';
    };
    QString out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const ParaProps para = effectivePara(block.blockFormat());
        out += u"P "_s + QChar(kAlign[int(para.align)]) + u" li="_s + QString::number(para.leftTwips) + u':';
        // A block's length counts its separator, so 1 means no text.
        if (block.length() <= 1) {
            out += u" mark"_s + charText(effectiveChar(block.charFormat(), document));
        } else {
            // Runs are merged by their effective properties: the document may split a run for
            // formats that differ only outside the subset.
            CharProps current;
            QString text;
            bool any = false;
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const CharProps props = effectiveChar(fragment.charFormat(), document);
                // Without "any", a first run equal to a default CharProps would be taken as a
                // continuation and its text lost.
                if (any && props == current) {
                    text += fragment.text();
                    continue;
                }
                if (any)
                    out += u' ' + charText(current) + u'"' + escaped(text) + u'"';
                current = props;
                text = fragment.text();
                any = true;
            }
            // The loop writes a run when the next one starts, so the last is still pending here.
            if (any)
                out += u' ' + charText(current) + u'"' + escaped(text) + u'"';
        }
        out += u'\n';
    }
    return out;
}

} // namespace vellumix::rtf
