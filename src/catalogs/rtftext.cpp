// Plain text to RTF.

#include "catalogs/rtftext.h"

#include "platform/cp1251.h"

#include <QStringList>

namespace vellumix::rtftext {
namespace {

// Writes text as RTF made of ASCII bytes alone: fromPlainText sets the header and wraps each line
// as a paragraph, and appendEscaped turns the characters of a line into literals, escapes or
// control words.
void appendEscaped(QByteArray &out, const QString &line)
{
    for (const QChar ch : line) {
        const char16_t c = ch.unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += char(c);
        } else if (c == u'\t') {
            // The space ends the control word and is not shown as text.
            out += "\\tab ";
        } else if (c < 0x80) {
            out += char(c);
        } else if (cp1251::canEncode(c)) {
            const QByteArray b = cp1251::fromUnicode(QString(ch));
            out += "\\'";
            out += QByteArray::number(uchar(b.at(0)), 16).rightJustified(2, '0');
        } else {
            out += "\\u" + QByteArray::number(qint16(c)) + '?';
        }
    }
}

} // namespace

QByteArray fromPlainText(const QString &text, bool boldFirstLine)
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\r\n"
                     "\\viewkind4\\uc1\\pard\\f0\\fs20 ";
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = normalised.split(u'\n');
    // Blank lines at the end give no paragraphs; empty text leaves just the header and the closing
    // brace.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const bool bold = boldFirstLine && i == 0 && !lines[i].isEmpty();
        if (bold)
            out += "\\b ";
        appendEscaped(out, lines[i]);
        if (bold)
            out += "\\b0";
        out += "\\par\r\n";
    }
    out += "}\r\n";
    return out;
}

} // namespace vellumix::rtftext
