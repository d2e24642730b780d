// Column type to database field.

#include "schema/columnstorage.h"

namespace vellumix::columntypes {

// Chooses the database field for a column type: fieldKind picks the kind, and fieldDef adds a size
// of 512 for text and 0 otherwise, so Combo gives Text with 512 and Money gives Float with 0.
FieldKind fieldKind(ColumnType type)
{
    switch (type) {
    case ColumnType::Integer:
    case ColumnType::Money:
        return FieldKind::Float;
    case ColumnType::Date:
        return FieldKind::Date;
    case ColumnType::Bool:
        return FieldKind::Bool;
    case ColumnType::Varchar:
    case ColumnType::Image:
    case ColumnType::Combo:
    case ColumnType::Plain:
        break;
    }
    return FieldKind::Text;
}

FieldDef fieldDef(const QString &fieldName, ColumnType type)
{
    const FieldKind kind = fieldKind(type);
    return FieldDef{fieldName, kind, kind == FieldKind::Text ? 512 : 0};
}

} // namespace vellumix::columntypes
