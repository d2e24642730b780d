#pragma once
// The column editor and the columns dialog without their windows: what the editor holds, how a
// new column is named, how a field entry is loaded into the editor and written back from it, and
// which entries the columns dialog lists. Everything here works on the table schema alone; the
// operation that restructures the database table together with the schema lives in
// records/recordcolumns.h.

#include "schema/fieldentry.h"
#include "schema/schemavalues.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vellumix {

class MessageSink;
class TableSchema;
class DocumentStore;

// The values the column editor shows and writes back.
struct ColumnEditorValues
{
    QString name;                // eFieldName: the database field (generated in add mode, kept in edit mode)
    QString caption;             // eFieldCaption
    QString typeName;            // the column type as "Type" holds it ("varchar", "image", ...; kept as read)
    bool visible = true;         // checkVisibility, stored as "Visible"
    bool protectedField = false; // checkProtected, stored as "Protected"
    std::optional<schemavalues::CellAlignment> alignment; // eAlign; nothing when it shows nothing
    int width = 100;                                      // eImageWidth (image columns)
    int height = 50;                                      // eImageHeight (image columns)

    ColumnType type() const { return columntypes::fromName(typeName); }
    bool isImage() const { return type() == ColumnType::Image; }
};

// The editor's state besides its controls.
struct ColumnEditorState
{
    bool details = false;        // the new column goes into the details table
    bool editMode = false;       // an existing entry is edited
    bool typeSelectable = false; // the type list is shown (the plug-in host asks for it)
};

namespace columnchange {

// A quick-add button (tags 0 to 6: Строка, Число, Денежный формат, Дата, Галочка, Картинка,
// Список): cleared values of that type; nothing for a tag out of range (the editor is not shown).
std::optional<ColumnEditorValues> quickAdd(int tag);

// The name of a new column: table name + number (+ "_TImage" for pictures), the number starting
// at the field count + 1 and rising until no field has that name (compared without letter case,
// as the database compares field names).
QString newFieldName(const QString &tableName, const QStringList &fieldNames, ColumnType type);

// The editor's alignment choice: "Направо", "По центру", "Налево".
QStringList alignmentChoices();
QString alignmentChoice(schemavalues::CellAlignment alignment);
std::optional<schemavalues::CellAlignment> alignmentFromChoice(const QString &choice);

// The editor's texts and pages.
QString okButtonCaption(bool editMode); // "Изменить" / "Добавить"
QString missingCaptionText();           // "Введите название колонки"
enum class ParameterPage
{
    None, // pageNo: "Для поля не предусмотрены дополнительные параметры"
    Image, // pageImage: thumbnail width and height
    Combo  // pageCombo: the value list (only for a column that has a name already)
};
ParameterPage parameterPage(const ColumnEditorValues &values);
QString noParametersText(); // "Для поля не предусмотрены дополнительные параметры"

// The caption check of OK: an empty caption shows "Введите название колонки" (caption "ОШИБКА",
// error icon) and refuses.
bool acceptCaption(const QString &caption, MessageSink &messages);

// Loading an entry for editing: name, caption, the two boxes (an empty or absent "Protected"
// unchecks, an empty or absent "Visible" checks), the type, the alignment as the choice shows it
// ("Left", "Center", "Right"; other text shows nothing) and, for pictures, the thumbnail size.
// A "Visible", "Protected", "Width" or "Height" that does not convert is a ConversionError.
ColumnEditorValues loadEntry(const FieldEntry &entry);

// Writes the entry anew from the editor: every child is removed, then Name, Caption, Visible,
// Protected, Type, Alignment (when chosen) and, for pictures, Height and Width. Elements the
// editor does not write ("LineCount", "Disabled", any other) are gone afterwards.
void fillEntry(FieldEntry entry, const ColumnEditorValues &values);

// Appends a new entry filled from the editor to the level's field list.
FieldEntry appendEntry(TableSchema &schema, FieldLevel level, const ColumnEditorValues &values);

// The columns dialog: its field list is the detail list while the detail table setup window is
// open, else the master list.
FieldLevel columnsDialogLevel(bool detailSetupOpen);
// The captions it lists, in document order, without the system fields ("ID", "CurrentID",
// "Wizard", "GUID", "TS").
QStringList listedCaptions(const TableSchema &schema, FieldLevel level);
QStringList listedCaptions(const DocumentStore &store, FieldLevel level);

// The entry the dialog edits or deletes: the first listed one with that caption; a null entry
// when none has it. System fields are passed over, so a column captioned like a system field's
// entry never makes the dialog change "ID" or "CurrentID" instead.
FieldEntry entryByCaption(const TableSchema &schema, FieldLevel level, const QString &caption);

// "Редактировать" after OK of the editor: the first entry with that caption is written anew from
// the values, keeping its field name (the database field keeps its name and type); the schema is
// saved. False, with the schema untouched, when the caption is empty (the error is shown) or no
// entry has the old caption.
bool editColumn(DocumentStore &store, FieldLevel level, const QString &caption,
                const ColumnEditorValues &values, MessageSink &messages);

} // namespace columnchange
} // namespace vellumix
