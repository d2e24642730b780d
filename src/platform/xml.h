#pragma once
// XML helpers over QDom, used the same way by every document of the program: element lookup
// that creates what is missing, reading an absent element as "", indented output in Windows-1251.
// A name may be a path "General/Disabled": each step is the first child element of that name.

#include <QByteArray>
#include <QDomDocument>
#include <QString>

namespace vellumix::xml {

// Parses text (a declared encoding is irrelevant here: the text is already decoded).
// Returns a null document on error and sets *error to "line:column: message".
QDomDocument parse(const QString &text, QString *error = nullptr);
// Parses bytes, honouring a BOM or the declared encoding (windows-1251, UTF-8, ...; UTF-8 when
// nothing is declared).
QDomDocument parseBytes(const QByteArray &bytes, QString *error = nullptr);
// Decodes bytes of an XML document to text the way parseBytes does. Returns a null QString and
// sets *error when the declared encoding is unknown.
QString decodeBytes(const QByteArray &bytes, QString *error = nullptr);
// The encoding named in the prolog ("" when none).
QString declaredEncoding(const QByteArray &bytes);

// The first child element named name; created (appended) when missing. On a document without a
// root element, child(doc, "Root") creates the root.
QDomElement child(QDomNode parent, const QString &name);
// The same on a document, which may still be empty (a null QDomDocument gets its body here, so
// the created root stays in the caller's document).
QDomElement child(QDomDocument &doc, const QString &name);
// The first child element named name, or a null element; creates nothing.
QDomElement findChild(const QDomNode &parent, const QString &name);
// The text of the child element, "" when it is absent; creates nothing.
QString childText(const QDomNode &parent, const QString &name);
// Sets the child element's content to one text node, creating the element when missing.
void setChildText(QDomNode parent, const QString &name, const QString &text);

// Indented text with the prolog <?xml version="1.0" encoding="windows-1251"?>.
QString toText(const QDomDocument &doc);
// toText encoded in Windows-1251; characters the code page lacks become &#N;.
QByteArray toBytes(const QDomDocument &doc);

} // namespace vellumix::xml
