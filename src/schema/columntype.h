#pragma once
// The seven column types of the table schema: their names in "Type", the captions the user sees,
// the quick-add button tags, the editor's list order, and the database field each one is stored in.
// Image columns are known by "TImage" in the field name, not by their type. The database field
// of each type: columnstorage.h.

#include <QList>
#include <QString>
#include <QStringList>

namespace vellumix {

enum class ColumnType
{
    Varchar,
    Integer, // a floating-point number, whatever the name says
    Money,
    Date,
    Bool,
    Image,
    Combo,
    Plain // a "Type" text that names no type: a column with the grid's default editor
};

namespace columntypes {

// "varchar", "Integer" (also "integer"), "money", "date", "bool", "image", "combo"; other text
// (other letter case included) is Plain.
ColumnType fromName(const QString &typeText);
// The name the program writes ("Integer" for the number type); "" for Plain.
QString name(ColumnType type);
// "Строка", "Число", "Денежный формат", "Дата", "Галочка", "Картинка", "Список"; "" for Plain.
QString caption(ColumnType type);
// The quick-add button tag: 0 for varchar ... 6 for combo; -1 for Plain.
int buttonTag(ColumnType type);
ColumnType fromButtonTag(int tag); // Plain for a tag out of range

// The column editor's type list: Строка, Картинка, Число, Денежный формат, Дата, Галочка, Список.
QList<ColumnType> editorOrder();
QStringList editorCaptions();
ColumnType fromEditorPosition(int position); // Plain for a position out of range
int editorPosition(ColumnType type);         // -1 for Plain

// "varchar=Строка", "Integer=Число", "money=Денежный формат", "date=Дата", "bool=Галочка",
// "image=Картинка", "combo=Список".
QStringList captionPairs();
// The caption of a type name through those pairs (names compared without letter case, as a
// name=value list looks them up); "" for an unknown name.
QString captionForName(const QString &typeName);

} // namespace columntypes

// Image columns: the field name contains "TImage" (letter case as written).
bool isImageFieldName(const QString &fieldName);
// "ID", "CurrentID", "GUID", "TS", "Wizard", exactly as written.
bool isSystemFieldName(const QString &fieldName);
QStringList systemFieldNames();

} // namespace vellumix
