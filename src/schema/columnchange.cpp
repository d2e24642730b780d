// The column editor's rules over the table schema: naming, loading and writing field entries,
// the columns dialog's list.

#include "schema/columnchange.h"

#include "core/documentstore.h"
#include "platform/messages.h"
#include "schema/tableschema.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace vellumix::columnchange {

using schemavalues::CellAlignment;

// Carries column data between the column editor and the schema's field entries, with
// ColumnEditorValues as the common form. quickAdd starts a blank set of values, loadEntry fills
// one from an existing entry, and fillEntry writes one back; appendEntry and editColumn both write
// through fillEntry. The dialog's functions find an entry by its caption and not by its field
// name. editColumn loads and saves the schema itself, whereas appendEntry only changes the schema
// it is given, so saving is left to its caller.
std::optional<ColumnEditorValues> quickAdd(int tag)
{
    // An out-of-range tag comes back as Plain, which no button stands for, so tag 7 or -1 ends in
    // nullopt.
    const ColumnType type = columntypes::fromButtonTag(tag);
    if (type == ColumnType::Plain)
        return std::nullopt;
    ColumnEditorValues values;
    values.typeName = columntypes::name(type);
    return values;
}

QString newFieldName(const QString &tableName, const QStringList &fieldNames, ColumnType type)
{
    // Names are case-folded on both sides of the comparison, so an existing "goods3" blocks
    // "Goods3".
    QSet<QString> taken;
    for (const QString &f : fieldNames)
        taken.insert(f.toCaseFolded());
    // isImageFieldName looks for "TImage" in the field name, so without this suffix a new picture
    // column would not be recognised by its name.
    const QString suffix = type == ColumnType::Image ? u"_TImage"_s : QString();
    // The loop needs no upper limit: the candidates all differ, so at most one more than the
    // number of fields is tried. With table "Goods" and fields "ID" and "goods3", n starts at 3,
    // "Goods3" is taken and "Goods4" is returned.
    for (qsizetype n = fieldNames.size() + 1;; ++n) {
        const QString name = tableName % QString::number(n) % suffix;
        if (!taken.contains(name.toCaseFolded()))
            return name;
    }
}

QStringList alignmentChoices()
{
    // The same three texts appear in alignmentChoice and alignmentFromChoice; change them
    // together, or a choice no longer converts back.
    return {u"Направо"_s, u"По центру"_s, u"Налево"_s};
}

QString alignmentChoice(CellAlignment alignment)
{
    switch (alignment) {
    case CellAlignment::Right:
        return u"Направо"_s;
    case CellAlignment::Center:
        return u"По центру"_s;
    case CellAlignment::Left:
        break;
    }
    return u"Налево"_s;
}

std::optional<CellAlignment> alignmentFromChoice(const QString &choice)
{
    if (choice == u"Направо")
        return CellAlignment::Right;
    if (choice == u"По центру")
        return CellAlignment::Center;
    if (choice == u"Налево")
        return CellAlignment::Left;
    // With no alignment set, fillEntry writes no "Alignment" element at all.
    return std::nullopt;
}

QString okButtonCaption(bool editMode)
{
    return editMode ? u"Изменить"_s : u"Добавить"_s;
}

QString missingCaptionText()
{
    return u"Введите название колонки"_s;
}

QString noParametersText()
{
    return u"Для поля не предусмотрены дополнительные параметры"_s;
}

ParameterPage parameterPage(const ColumnEditorValues &values)
{
    switch (values.type()) {
    case ColumnType::Image:
        return ParameterPage::Image;
    case ColumnType::Combo:
        // A column added just now has no value list yet: it is edited by editing the column.
        return values.name.isEmpty() ? ParameterPage::None : ParameterPage::Combo;
    default:
        return ParameterPage::None;
    }
}

bool acceptCaption(const QString &caption, MessageSink &messages)
{
    if (!caption.isEmpty())
        return true;
    // The message is shown here, so a caller only has to stop when it gets false.
    messages.show(missingCaptionText(), MessageSink::errorCaption(), MessageSink::Icon::Error,
                  MessageSink::Buttons::Ok);
    return false;
}

ColumnEditorValues loadEntry(const FieldEntry &entry)
{
    // Starts from the struct's defaults, so a picture entry without "Height" or "Width" keeps 50
    // and 100.
    ColumnEditorValues v;
    v.name = entry.name();
    v.caption = entry.caption();
    v.visible = entry.boolean(u"Visible"_s).value_or(true);
    v.protectedField = entry.boolean(u"Protected"_s).value_or(false);
    v.typeName = entry.typeText();
    // FieldEntry::alignment() is not used because it reports Left for a missing element; fillEntry
    // would then add an "Alignment" the entry never had.
    const QString alignment = entry.text(u"Alignment"_s);
    if (alignment == u"Right")
        v.alignment = CellAlignment::Right;
    else if (alignment == u"Center")
        v.alignment = CellAlignment::Center;
    else if (alignment == u"Left")
        v.alignment = CellAlignment::Left;
    // isImage() is derived from typeName, so the type has to be loaded before this test. Other
    // column types never have their size converted, so bad size text there raises no error.
    if (v.isImage()) {
        if (const std::optional<int> h = entry.integer(u"Height"_s))
            v.height = *h;
        if (const std::optional<int> w = entry.integer(u"Width"_s))
            v.width = *w;
    }
    return v;
}

// The entry is taken by value, but a QDomElement copy refers to the same node, so the writes reach
// the caller's document.
void fillEntry(FieldEntry entry, const ColumnEditorValues &values)
{
    QDomElement e = entry.element();
    // Clearing first also drops the old "Height" and "Width" when a picture column becomes another
    // type. Anything still needed from the entry must be read before this loop.
    while (!e.firstChild().isNull())
        e.removeChild(e.firstChild());
    entry.setText(u"Name"_s, values.name);
    entry.setText(u"Caption"_s, values.caption);
    entry.setText(u"Visible"_s, schemavalues::booleanText(values.visible));
    entry.setText(u"Protected"_s, schemavalues::booleanText(values.protectedField));
    entry.setText(u"Type"_s, values.typeName);
    if (values.alignment)
        entry.setText(u"Alignment"_s, schemavalues::alignmentText(*values.alignment));
    if (values.isImage()) {
        entry.setText(u"Height"_s, QString::number(values.height));
        entry.setText(u"Width"_s, QString::number(values.width));
    }
}

FieldEntry appendEntry(TableSchema &schema, FieldLevel level, const ColumnEditorValues &values)
{
    FieldList list = schema.fields(level);
    QDomElement e = schema.document().createElement(u"Field"_s);
    // The element can be attached before it is filled, since e, entry and the tree share one node.
    list.element().appendChild(e);
    FieldEntry entry(e);
    fillEntry(entry, values);
    return entry;
}

FieldLevel columnsDialogLevel(bool detailSetupOpen)
{
    return detailSetupOpen ? FieldLevel::Details : FieldLevel::Master;
}

QStringList listedCaptions(const TableSchema &schema, FieldLevel level)
{
    QStringList out;
    const FieldList list = schema.findFields(level);
    if (list.isNull())
        return out;
    for (const FieldEntry &f : list.userEntries())
        out.append(f.caption());
    return out;
}

QStringList listedCaptions(const DocumentStore &store, FieldLevel level)
{
    // Loads the schema from the store on each call, so changes made to another TableSchema and not
    // yet saved do not show.
    return listedCaptions(TableSchema::load(store), level);
}

FieldEntry entryByCaption(const TableSchema &schema, FieldLevel level, const QString &caption)
{
    const FieldList list = schema.findFields(level);
    if (list.isNull())
        return {};
    // Goes through the same userEntries() as listedCaptions, so a caption picked from the dialog's
    // list resolves to an entry of that list.
    for (const FieldEntry &f : list.userEntries()) {
        if (f.caption() == caption)
            return f;
    }
    return {};
}

bool editColumn(DocumentStore &store, FieldLevel level, const QString &caption,
                const ColumnEditorValues &values, MessageSink &messages)
{
    if (!acceptCaption(values.caption, messages))
        return false;
    TableSchema schema = TableSchema::load(store);
    // The entry refers to a node inside this schema, so filling it changes what save writes.
    FieldEntry entry = entryByCaption(schema, level, caption);
    if (entry.isNull())
        return false;
    ColumnEditorValues written = values;
    // Replaces whatever name the caller passed with the stored one. It must be read here, because
    // fillEntry removes the "Name" element before writing it again.
    written.name = entry.name();
    fillEntry(entry, written);
    schema.save(store);
    return true;
}

} // namespace vellumix::columnchange
