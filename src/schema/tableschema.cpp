// Loading, saving and navigating the table schema document.

#include "schema/tableschema.h"

#include "core/documentstore.h"
#include "platform/xml.h"
#include "schema/schemaerror.h"

using namespace Qt::StringLiterals;

namespace vellumix {

// Holds the schema as a DOM tree that is parsed from the document store, read or changed in place,
// and written back whole. The const readers look elements up without creating them, while fields
// and setParameter go through root and build what is missing. Changes stay in memory until save,
// so load, change and save belong in one operation.
QString TableSchema::documentName()
{
    return u"table.xml"_s;
}

QString TableSchema::defaultRootName()
{
    return u"Table"_s;
}

TableSchema TableSchema::fromText(const QString &text)
{
    // Blank text is a valid start, not an error: the schema has no root until root() creates one.
    if (text.trimmed().isEmpty())
        return TableSchema(QDomDocument());
    QString error;
    QDomDocument doc = xml::parse(text, &error);
    if (doc.isNull() || doc.documentElement().isNull())
        throw SchemaError(u"Документ \"table.xml\" каталога повреждён: "_s + error);
    return TableSchema(std::move(doc));
}

TableSchema TableSchema::load(const DocumentStore &store)
{
    return fromText(store.read(documentName()));
}

QString TableSchema::toText() const
{
    return xml::toText(m_doc);
}

void TableSchema::save(DocumentStore &store) const
{
    store.write(documentName(), toText());
}

QDomElement TableSchema::root()
{
    QDomElement r = m_doc.documentElement();
    if (r.isNull()) {
        r = m_doc.createElement(defaultRootName());
        m_doc.appendChild(r);
    }
    return r;
}

// Even a call meant only for reading can add elements to the tree; findFields is the one for that.
FieldList TableSchema::fields(FieldLevel level)
{
    return FieldList(xml::child(root(), level == FieldLevel::Master ? u"Fields"_s : u"Details/Fields"_s));
}

FieldList TableSchema::findFields(FieldLevel level) const
{
    const QDomElement r = m_doc.documentElement();
    if (r.isNull())
        return {};
    return FieldList(xml::findChild(r, level == FieldLevel::Master ? u"Fields"_s : u"Details/Fields"_s));
}

bool TableSchema::hasDetails() const
{
    // Uses findFields so that asking does not itself create "Details".
    const FieldList details = findFields(FieldLevel::Details);
    return !details.isNull() && !details.isEmpty();
}

QString TableSchema::parameter(const QString &name) const
{
    const QDomElement r = m_doc.documentElement();
    // An empty name must stop here, because firstChildElement with an empty tag name returns the
    // first child of any name.
    if (r.isNull() || name.isEmpty())
        return {};
    const QDomElement general = r.firstChildElement(u"General"_s);
    if (general.isNull())
        return {};
    const QDomElement e = general.firstChildElement(name);
    return e.isNull() ? QString() : e.text();
}

void TableSchema::setParameter(const QString &name, const QString &value)
{
    // Without this check an empty name would match the first parameter and overwrite its value.
    if (name.isEmpty())
        return;
    QDomElement general = xml::child(root(), u"General"_s);
    // The name is one element, never a path.
    QDomElement e = general.firstChildElement(name);
    if (e.isNull()) {
        e = m_doc.createElement(name);
        general.appendChild(e);
    }
    // Removes every child, not just one text node, so no part of the old value remains beside the
    // new one.
    while (!e.firstChild().isNull())
        e.removeChild(e.firstChild());
    // An empty value leaves an empty element, which parameter() reads as "", the same as an absent
    // one.
    if (!value.isEmpty())
        e.appendChild(m_doc.createTextNode(value));
}

QString TableSchema::importField(FieldLevel level, const QString &which) const
{
    const QDomElement r = m_doc.documentElement();
    if (r.isNull())
        return {};
    // For the master level and "Qty" the path is "Import/Master/Qty".
    return xml::childText(r, u"Import/"_s + (level == FieldLevel::Master ? u"Master"_s : u"Details"_s) +
                                 u'/' + which);
}

} // namespace vellumix
