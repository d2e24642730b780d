#pragma once
// The database field behind each column type: what a new column creates and how its values are
// held by the datasets.

#include "core/fielddef.h"
#include "schema/columntype.h"

namespace vellumix::columntypes {

// Text 512 for varchar, image (the image key) and combo; Float for Integer and money (the number
// type is floating point by design); Date; Bool. A Plain column is stored as text.
FieldKind fieldKind(ColumnType type);
FieldDef fieldDef(const QString &fieldName, ColumnType type);

} // namespace vellumix::columntypes
