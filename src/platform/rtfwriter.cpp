// The RTF writer: a font table of every family the document uses, then one \pard ... \par per
// block. Character properties are written as changes against the state the reader tracks, so the
// output stays small and reads back to the same subset.

#include "platform/rtfwriter.h"

#include "platform/rtfcommon.h"

#include <QHash>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace vellumix {

namespace {

class Writer final
{
    Q_DISABLE_COPY_MOVE(Writer)
public:
    explicit Writer(const QTextDocument &document) : m_document(document) {}
    QByteArray run();

private:
    int fontIndex(const QString &family);
    void word(const char *w);
    void word(const char *w, int param);
    void literal(char c);
    void character(char16_t c, bool inFontTable);
    void switchTo(const rtf::CharProps &props);
    static QString sanitizedFamily(const QString &family);

    const QTextDocument &m_document;
    QByteArray m_out;
    bool m_needDelimiter = false;
    QStringList m_families;
    QHash<QString, int> m_familyIndex;
    // What the reader's state is at this point of the output.
    int m_font = 0;
    rtf::CharProps m_state;
};

QString Writer::sanitizedFamily(const QString &family)
{
    // The reader ends a name at ';' and trims it; keep only what it can give back.
    QString name;
    for (const QChar c : family) {
        if (c != u';' && c.unicode() >= 0x20 && c.unicode() != 0x7F && c.unicode() != 0x2029 &&
            c.unicode() != 0xFFFC && c.unicode() != 0xFDD0 && c.unicode() != 0xFDD1)
            name.append(c);
    }
    return name.trimmed().left(256);
}

int Writer::fontIndex(const QString &family)
{
    const QString name = sanitizedFamily(family);
    const auto it = m_familyIndex.constFind(name);
    if (it != m_familyIndex.cend())
        return *it;
    const int index = int(m_families.size());
    m_families.append(name);
    m_familyIndex.insert(name, index);
    return index;
}

void Writer::word(const char *w)
{
    m_out.append('\\');
    m_out.append(w);
    m_needDelimiter = true;
}

void Writer::word(const char *w, int param)
{
    word(w);
    m_out.append(QByteArray::number(param));
}

void Writer::literal(char c)
{
    // Only what could continue a control word needs the space that ends it.
    const bool continues =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-';
    if (m_needDelimiter && continues)
        m_out.append(' ');
    m_needDelimiter = false;
    m_out.append(c);
}

void Writer::character(char16_t c, bool inFontTable)
{
    if (c == u'\\' || c == u'{' || c == u'}') {
        m_out.append('\\');
        m_out.append(char(c));
        m_needDelimiter = false;
        return;
    }
    if (!inFontTable && c == u'\t') {
        word("tab");
        return;
    }
    if (!inFontTable && c == 0x2028) {
        word("line");
        return;
    }
    if (c >= 0x20 && c < 0x7F) {
        literal(char(c));
        return;
    }
    if (c < 0x20 || c == 0x7F || c == 0x2029 || c == 0xFFFC || c == 0xFDD0 || c == 0xFDD1)
        return; // no text of the kept subset: objects, structure markers, control characters
    const int byte = rtf::cp1251Byte(c);
    if (byte >= 0x80) {
        static const char kHex[] = "0123456789abcdef";
        m_out.append("\\'");
        m_out.append(kHex[byte >> 4]);
        m_out.append(kHex[byte & 15]);
        m_needDelimiter = false;
        return;
    }
    word("u", c >= 0x8000 ? int(c) - 65536 : int(c));
    literal('?'); // the fallback that \uc1 skips
}

void Writer::switchTo(const rtf::CharProps &props)
{
    const int font = fontIndex(props.family);
    if (font != m_font)
        word("f", font);
    if (props.halfPoints != m_state.halfPoints)
        word("fs", props.halfPoints);
    if (props.bold != m_state.bold)
        props.bold ? word("b") : word("b", 0);
    if (props.italic != m_state.italic)
        props.italic ? word("i") : word("i", 0);
    if (props.underline != m_state.underline)
        word(props.underline ? "ul" : "ulnone");
    m_font = font;
    m_state = props;
}

QByteArray Writer::run()
{
    // The font table comes first in the file but is known only after the body: write the body
    // into its own buffer.
    const QTextBlock first = m_document.begin();
    rtf::CharProps initial;
    if (first.isValid()) {
        if (first.length() > 1 && !first.begin().atEnd())
            initial = rtf::effectiveChar(first.begin().fragment().charFormat(), m_document);
        else
            initial = rtf::effectiveChar(first.charFormat(), m_document);
    }
    // Font 0 is \deff0, the reader's font until the first \f; the size starts at \fs24.
    fontIndex(initial.family);
    m_state = rtf::CharProps{m_families.first(), 24, false, false, false};

    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        const rtf::ParaProps para = rtf::effectivePara(block.blockFormat());
        word("pard");
        if (para.align == rtf::Align::Center)
            word("qc");
        else if (para.align == rtf::Align::Right)
            word("qr");
        else if (para.align == rtf::Align::Justify)
            word("qj");
        if (para.leftTwips != 0)
            word("li", para.leftTwips);
        bool wroteText = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString text = fragment.text();
            if (text.isEmpty())
                continue;
            switchTo(rtf::effectiveChar(fragment.charFormat(), m_document));
            for (const QChar c : text)
                character(c.unicode(), false);
            wroteText = true;
        }
        if (!wroteText)
            switchTo(rtf::effectiveChar(block.charFormat(), m_document)); // the empty line's look
        word("par");
        m_out.append("\r\n");
        m_needDelimiter = false;
    }
    m_out.append('}');

    QByteArray body;
    body.swap(m_out);
    m_out.append("{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1{\\fonttbl");
    for (int i = 0; i < m_families.size(); ++i) {
        m_out.append("{\\f" + QByteArray::number(i) + "\\fnil\\fcharset204");
        m_needDelimiter = true;
        for (const QChar c : m_families.at(i))
            character(c.unicode(), true);
        m_out.append(";}");
        m_needDelimiter = false;
    }
    m_out.append("}\r\n");
    m_out.append(body);
    return m_out;
}

} // namespace

QByteArray RtfWriter::write(const QTextDocument &document)
{
    Writer writer(document);
    return writer.run();
}

bool RtfWriter::writeFile(const QTextDocument &document, const QString &path, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(write(document)) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace vellumix
