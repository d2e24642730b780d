// Field entries and field lists of the table schema.

#include "schema/fieldentry.h"

#include "platform/xml.h"
#include "schema/schemaerror.h"

using namespace Qt::StringLiterals;

namespace vellumix {

// Reads and writes the child elements of a schema "Field" element, and searches or changes the
// list that holds such elements. Entries and lists wrap DOM handles, so copies share their node
// and a write through one of them changes the document. The typed readers fetch text through has
// and text and leave its conversion to schemavalues; they differ in how they treat a missing or
// empty element. The list functions scan the elements afresh on each call, so nothing needs
// refreshing after a change.
bool FieldEntry::has(const QString &child) const
{
    return !m_element.firstChildElement(child).isNull();
}

QString FieldEntry::text(const QString &child) const
{
    const QDomElement e = m_element.firstChildElement(child);
    // A missing child and an empty one both give an empty text; use has() to tell them apart.
    return e.isNull() ? QString() : e.text();
}

void FieldEntry::setText(const QString &child, const QString &value)
{
    xml::setChildText(m_element, child, value);
}

void FieldEntry::remove(const QString &child)
{
    const QDomElement e = m_element.firstChildElement(child);
    if (!e.isNull())
        m_element.removeChild(e);
}

QString FieldEntry::name() const
{
    return text(u"Name"_s);
}

QString FieldEntry::caption() const
{
    return text(u"Caption"_s);
}

QString FieldEntry::typeText() const
{
    return text(u"Type"_s);
}

ColumnType FieldEntry::type() const
{
    return columntypes::fromName(typeText());
}

std::optional<bool> FieldEntry::boolean(const QString &child) const
{
    if (!has(child))
        return std::nullopt;
    const QString t = text(child);
    // Empty counts as absent, which lets the caller choose the default: true for "Visible", false
    // for "Protected".
    if (t.isEmpty())
        return std::nullopt;
    return schemavalues::toBoolean(t);
}

bool FieldEntry::isVisible() const
{
    return boolean(u"Visible"_s).value_or(true);
}

bool FieldEntry::isProtected() const
{
    return boolean(u"Protected"_s).value_or(false);
}

bool FieldEntry::isDisabled() const
{
    return has(u"Disabled"_s) && schemavalues::isExactTrue(text(u"Disabled"_s));
}

schemavalues::CellAlignment FieldEntry::alignment() const
{
    // Only a missing element is settled here as Left; an empty one goes on to alignmentFromText.
    if (!has(u"Alignment"_s))
        return schemavalues::CellAlignment::Left;
    return schemavalues::alignmentFromText(text(u"Alignment"_s));
}

std::optional<int> FieldEntry::integer(const QString &child) const
{
    if (!has(child))
        return std::nullopt;
    // Unlike in boolean(), an empty element is not taken as absent: its text is passed to the
    // conversion.
    return schemavalues::toInteger(text(child));
}

int FieldEntry::width() const
{
    // There is no check for a missing element, so the conversion then receives an empty text.
    // integer() is the reader for a size that may be absent, as loadEntry uses it.
    return schemavalues::toInteger(text(u"Width"_s));
}

int FieldEntry::height() const
{
    return schemavalues::toInteger(text(u"Height"_s));
}

std::optional<int> FieldEntry::lineCount() const
{
    return integer(u"LineCount"_s);
}

QList<FieldEntry> FieldList::entries() const
{
    QList<FieldEntry> out;
    // Visits only direct children named "Field", in document order.
    for (QDomElement e = m_fields.firstChildElement(u"Field"_s); !e.isNull();
         e = e.nextSiblingElement(u"Field"_s))
        out.append(FieldEntry(e));
    return out;
}

int FieldList::count() const
{
    int n = 0;
    for (QDomElement e = m_fields.firstChildElement(u"Field"_s); !e.isNull();
         e = e.nextSiblingElement(u"Field"_s))
        ++n;
    return n;
}

FieldEntry FieldList::findByName(const QString &name) const
{
    // The comparison is exact and the first match wins, so a later entry with the same name is not
    // reached.
    for (const FieldEntry &f : entries()) {
        if (f.name() == name)
            return f;
    }
    return {};
}

FieldEntry FieldList::findByCaption(const QString &caption) const
{
    for (const FieldEntry &f : entries()) {
        if (f.caption() == caption)
            return f;
    }
    return {};
}

QStringList FieldList::names() const
{
    QStringList out;
    for (const FieldEntry &f : entries())
        out.append(f.name());
    return out;
}

QList<FieldEntry> FieldList::userEntries() const
{
    QList<FieldEntry> out;
    for (const FieldEntry &f : entries()) {
        if (!f.isSystemField())
            out.append(f);
    }
    return out;
}

FieldEntry FieldList::append(const FieldSpec &def)
{
    QDomDocument doc = m_fields.ownerDocument();
    QDomElement e = doc.createElement(u"Field"_s);
    m_fields.appendChild(e);
    // Shares its node with the element just attached, so the texts set below land in the document.
    FieldEntry f(e);
    f.setText(u"Name"_s, def.name);
    f.setText(u"Caption"_s, def.caption);
    f.setText(u"Visible"_s, schemavalues::booleanText(def.visible));
    f.setText(u"Protected"_s, schemavalues::booleanText(def.protectedField));
    f.setText(u"Type"_s, columntypes::name(def.type));
    if (def.alignment)
        f.setText(u"Alignment"_s, schemavalues::alignmentText(*def.alignment));
    // Only picture entries get a size, so width() and height() find no element on other entries
    // made here.
    if (def.type == ColumnType::Image) {
        f.setText(u"Height"_s, QString::number(def.height));
        f.setText(u"Width"_s, QString::number(def.width));
    }
    if (def.lineCount)
        f.setText(u"LineCount"_s, QString::number(*def.lineCount));
    // Written only when true; isDisabled() reads a missing element as false.
    if (def.disabled)
        f.setText(u"Disabled"_s, u"True"_s);
    return f;
}

void FieldList::remove(const FieldEntry &entry)
{
    // An entry of another list, or one already removed, has a different parent or none and is
    // ignored, so removing it twice does no harm.
    if (!entry.isNull() && entry.element().parentNode() == m_fields)
        m_fields.removeChild(entry.element());
}

} // namespace vellumix
