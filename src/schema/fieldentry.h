#pragma once
// One "Field" element of a field list of the table schema, and the list itself. Both are views
// onto the parsed document: reading creates nothing, writing changes the tree, and only saving
// the schema stores it.

#include "schema/columntype.h"
#include "schema/schemavalues.h"

#include <QDomElement>
#include <QList>
#include <QString>

#include <optional>

namespace vellumix {

class FieldEntry
{
public:
    FieldEntry() = default;
    explicit FieldEntry(QDomElement element) : m_element(std::move(element)) {}

    bool isNull() const { return m_element.isNull(); }
    QDomElement element() const { return m_element; }

    // Whether the child element exists; tested before reading optional elements.
    bool has(const QString &child) const;
    // The child's text, "" when absent; creates nothing.
    QString text(const QString &child) const;
    // Sets the child's text, creating the element (appended) when missing.
    void setText(const QString &child, const QString &value);
    void remove(const QString &child);

    QString name() const;
    QString caption() const;
    QString typeText() const;
    ColumnType type() const;

    // "Visible" and "Protected" as booleans: nullopt when absent or empty, a ConversionError when
    // the text is no boolean.
    std::optional<bool> boolean(const QString &child) const;
    bool isVisible() const;   // absent or empty: visible
    bool isProtected() const; // absent or empty: not protected
    bool isDisabled() const;  // exactly "True"
    schemavalues::CellAlignment alignment() const;

    // "Width", "Height", "LineCount" as integers: nullopt when absent, a ConversionError when the
    // text is not a number (an empty element included).
    std::optional<int> integer(const QString &child) const;
    int width() const;  // a ConversionError when absent or not a number
    int height() const; // as width
    std::optional<int> lineCount() const;

    bool isImageField() const { return isImageFieldName(name()); }
    bool isSystemField() const { return isSystemFieldName(name()); }

private:
    QDomElement m_element;
};

// What a new field entry holds; written in the column editor's order (Name, Caption, Visible,
// Protected, Type, Alignment, Height, Width), then LineCount and Disabled when given.
struct FieldSpec
{
    QString name;
    QString caption;
    ColumnType type = ColumnType::Varchar;
    bool visible = true;
    bool protectedField = false;
    std::optional<schemavalues::CellAlignment> alignment;
    int width = 100; // image fields only
    int height = 50; // image fields only
    std::optional<int> lineCount;
    bool disabled = false;
};

enum class FieldLevel
{
    Master,
    Details
};

// A "Fields" element: the entries in column order.
class FieldList
{
public:
    FieldList() = default;
    explicit FieldList(QDomElement fields) : m_fields(std::move(fields)) {}

    bool isNull() const { return m_fields.isNull(); }
    QDomElement element() const { return m_fields; }

    QList<FieldEntry> entries() const; // every "Field" child, in order
    int count() const;
    bool isEmpty() const { return count() == 0; }
    // The first entry whose "Name" (or "Caption") equals the text exactly; a null entry otherwise.
    FieldEntry findByName(const QString &name) const;
    FieldEntry findByCaption(const QString &caption) const;
    QStringList names() const;
    // The entries the columns dialog offers: all but the system fields.
    QList<FieldEntry> userEntries() const;

    FieldEntry append(const FieldSpec &def);
    void remove(const FieldEntry &entry);

private:
    QDomElement m_fields;
};

} // namespace vellumix
