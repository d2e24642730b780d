// XML helpers: decoding by declared encoding, the creating lookup, cp1251 serialisation.

#include "platform/xml.h"

#include "platform/cp1251.h"

#include <QRegularExpression>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace vellumix::xml {
namespace {

// Reads XML bytes into QDom documents, finds or creates elements by path, and writes documents
// back as Windows-1251. Reading goes from decodeBytes, which picks the encoding, to parse; writing
// goes from toText, which sets the prolog, to toBytes. Failures come back as a null value plus a
// message, and setError lets callers pass no error pointer.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

bool isCp1251Name(const QString &enc)
{
    const QString e = enc.toLower();
    return e == u"windows-1251" || e == u"cp1251" || e == u"cp-1251" || e == u"win-1251" || e == u"x-cp1251";
}

} // namespace

QString declaredEncoding(const QByteArray &bytes)
{
    // The prolog is ASCII in every encoding we accept without a BOM.
    const QByteArray head = bytes.left(256);
    // Leading white space is tolerated here and in the pattern below. [^>]*? keeps the search
    // inside the prolog, so an attribute called encoding on a later element is not taken.
    if (!head.trimmed().startsWith("<?xml"))
        return {};
    static const QRegularExpression re(uR"(^\s*<\?xml[^>]*?\sencoding\s*=\s*["']([A-Za-z0-9._:\-]+)["'])"_s);
    const auto m = re.match(QString::fromLatin1(head));
    return m.hasMatch() ? m.captured(1) : QString();
}

QString decodeBytes(const QByteArray &bytes, QString *error)
{
    // A BOM decides over any declaration.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    // FF FE means little endian, FE FF big endian. The two mark bytes are cut off before decoding.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder dec(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                        : QStringConverter::Utf16BE);
        return dec(bytes.mid(2));
    }
    const QString enc = declaredEncoding(bytes);
    // No declaration means UTF-8, as the XML standard has it. fromUtf8 substitutes invalid bytes
    // instead of failing, so this branch sets no error.
    if (enc.isEmpty() || enc.compare(u"UTF-8"_s, Qt::CaseInsensitive) == 0 ||
        enc.compare(u"UTF8"_s, Qt::CaseInsensitive) == 0)
        return QString::fromUtf8(bytes);
    if (isCp1251Name(enc))
        return cp1251::toUnicode(bytes);
    QStringDecoder dec(enc.toLatin1().constData());
    if (!dec.isValid()) {
        setError(error, u"unknown encoding \""_s + enc + u'"');
        return {};
    }
    QString text = dec(bytes);
    if (dec.hasError()) {
        setError(error, u"bytes not valid in encoding \""_s + enc + u'"');
        return {};
    }
    return text;
}

QDomDocument parse(const QString &text, QString *error)
{
    QDomDocument doc;
    QString msg;
    int line = 0;
    int column = 0;
    // With false, namespaces are not processed and a prefixed name stays whole, so lookups must
    // use it as written, "a:b" for example.
    if (!doc.setContent(text, false, &msg, &line, &column)) {
        setError(error, QString::number(line) + u':' + QString::number(column) + u": "_s + msg);
        return QDomDocument();
    }
    return doc;
}

QDomDocument parseBytes(const QByteArray &bytes, QString *error)
{
    QString decodeError;
    const QString text = decodeBytes(bytes, &decodeError);
    // A null text alone proves no failure, since empty input can decode to one too. That case goes
    // on to parse, which reports it.
    if (text.isNull() && !decodeError.isEmpty()) {
        setError(error, decodeError);
        return QDomDocument();
    }
    return parse(text, error);
}

// Takes the first match at each step and never goes back. With two General elements of which the
// second alone holds Disabled, "General/Disabled" is not found. An empty name takes no step and
// yields the parent itself, if that is an element.
QDomElement findChild(const QDomNode &parent, const QString &name)
{
    QDomNode node = parent;
    for (const QStringView step : QStringView(name).split(u'/', Qt::SkipEmptyParts)) {
        if (node.isNull())
            return {};
        node = node.firstChildElement(step.toString());
    }
    return node.toElement();
}

// QDomNode is a handle to a shared node, so elements appended here show up in the caller's tree
// although parent is passed by value.
QDomElement child(QDomNode parent, const QString &name)
{
    QDomNode node = parent;
    for (const QStringView stepView : QStringView(name).split(u'/', Qt::SkipEmptyParts)) {
        const QString step = stepView.toString();
        QDomElement next = node.firstChildElement(step);
        if (next.isNull()) {
            QDomDocument doc = node.isDocument() ? node.toDocument() : node.ownerDocument();
            next = doc.createElement(step);
            node.appendChild(next);
        }
        node = next;
    }
    return node.toElement();
}

QDomElement child(QDomDocument &doc, const QString &name)
{
    // The element is not attached to anything, so the document still has no root when the lookup
    // starts.
    if (doc.isNull())
        doc.createElement(u"root"_s); // the first create gives a default-constructed document its body
    return child(QDomNode(doc), name);
}

QString childText(const QDomNode &parent, const QString &name)
{
    const QDomElement e = findChild(parent, name);
    return e.isNull() ? QString() : e.text();
}

void setChildText(QDomNode parent, const QString &name, const QString &text)
{
    QDomElement e = child(parent, name);
    // Everything inside goes, child elements and comments included. Empty text then leaves the
    // element in place without content.
    while (!e.firstChild().isNull())
        e.removeChild(e.firstChild());
    if (!text.isEmpty())
        e.appendChild(e.ownerDocument().createTextNode(text));
}

QString toText(const QDomDocument &doc)
{
    // An existing prolog (of whatever encoding) gives way to ours; QDom would also complain about
    // an encoding it cannot write, so it goes before serialising, on a copy.
    const auto isProlog = [](const QDomNode &n) {
        return n.isProcessingInstruction() && n.toProcessingInstruction().target() == u"xml";
    };
    // Assigning a QDomDocument shares its tree. Removing the prolog from this one would change the
    // caller's document, hence the deep clone below.
    QDomDocument out = doc;
    if (isProlog(doc.firstChild())) {
        out = doc.cloneNode(true).toDocument();
        out.removeChild(out.firstChild());
    }
    QString body = out.toString(2);
    if (!body.isEmpty() && !body.endsWith(u'\n'))
        body += u'\n';
    // The declared encoding becomes true once toBytes encodes the text; the QString itself is
    // already decoded.
    return u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"_s + body;
}

QByteArray toBytes(const QDomDocument &doc)
{
    return cp1251::fromUnicodeXml(toText(doc));
}

} // namespace vellumix::xml
