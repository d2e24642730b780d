// Column type names, captions and storage.

#include "schema/columntype.h"

#include <array>

using namespace Qt::StringLiterals;

namespace vellumix {
namespace {

// Translates column types to and from stored names, captions, button tags and editor positions by
// searching two fixed tables. The index in kTypes is the button tag, and the index in kEditorOrder
// is the position in the editor's list. Plain is in neither table, so it serves as the answer for
// unknown input and itself yields an empty text or -1.
struct TypeInfo
{
    ColumnType type;
    const char16_t *name;
    const char16_t *caption;
};

// In button-tag order.
constexpr std::array<TypeInfo, 7> kTypes{{
    {ColumnType::Varchar, u"varchar", u"Строка"},
    {ColumnType::Integer, u"Integer", u"Число"},
    {ColumnType::Money, u"money", u"Денежный формат"},
    {ColumnType::Date, u"date", u"Дата"},
    {ColumnType::Bool, u"bool", u"Галочка"},
    {ColumnType::Image, u"image", u"Картинка"},
    {ColumnType::Combo, u"combo", u"Список"},
}};

// Holds the same types as kTypes in another order: Image has position 1 here but button tag 5. A
// type added to kTypes alone would get -1 from editorPosition.
constexpr std::array<ColumnType, 7> kEditorOrder{ColumnType::Varchar, ColumnType::Image, ColumnType::Integer,
                                                 ColumnType::Money,   ColumnType::Date,  ColumnType::Bool,
                                                 ColumnType::Combo};

const TypeInfo *info(ColumnType type)
{
    // The pointer refers to a constant table and stays valid; callers must expect null for Plain.
    for (const TypeInfo &t : kTypes) {
        if (t.type == type)
            return &t;
    }
    return nullptr;
}

} // namespace

namespace columntypes {

ColumnType fromName(const QString &typeText)
{
    for (const TypeInfo &t : kTypes) {
        if (typeText == QStringView(t.name))
            return t.type;
    }
    // A second accepted spelling of the number type. It is only read, since name() returns
    // "Integer".
    if (typeText == u"integer")
        return ColumnType::Integer;
    return ColumnType::Plain;
}

QString name(ColumnType type)
{
    const TypeInfo *t = info(type);
    return t ? QString::fromUtf16(t->name) : QString();
}

QString caption(ColumnType type)
{
    const TypeInfo *t = info(type);
    return t ? QString::fromUtf16(t->caption) : QString();
}

int buttonTag(ColumnType type)
{
    for (size_t i = 0; i < kTypes.size(); ++i) {
        if (kTypes[i].type == type)
            return int(i);
    }
    return -1;
}

ColumnType fromButtonTag(int tag)
{
    // The range check must precede the cast, because a negative tag would turn into a huge index.
    if (tag < 0 || tag >= int(kTypes.size()))
        return ColumnType::Plain;
    return kTypes[size_t(tag)].type;
}

QList<ColumnType> editorOrder()
{
    return QList<ColumnType>(kEditorOrder.begin(), kEditorOrder.end());
}

QStringList editorCaptions()
{
    QStringList out;
    for (ColumnType t : kEditorOrder)
        out.append(caption(t));
    return out;
}

ColumnType fromEditorPosition(int position)
{
    if (position < 0 || position >= int(kEditorOrder.size()))
        return ColumnType::Plain;
    return kEditorOrder[size_t(position)];
}

int editorPosition(ColumnType type)
{
    for (size_t i = 0; i < kEditorOrder.size(); ++i) {
        if (kEditorOrder[i] == type)
            return int(i);
    }
    return -1;
}

QStringList captionPairs()
{
    QStringList out;
    for (const TypeInfo &t : kTypes)
        out.append(QString::fromUtf16(t.name) + u'=' + QString::fromUtf16(t.caption));
    return out;
}

QString captionForName(const QString &typeName)
{
    for (const TypeInfo &t : kTypes) {
        // Letter case is ignored here but not in fromName: "VARCHAR" gets the caption "Строка",
        // yet fromName makes it Plain.
        if (typeName.compare(QStringView(t.name), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(t.caption);
    }
    return {};
}

} // namespace columntypes

bool isImageFieldName(const QString &fieldName)
{
    return fieldName.contains(u"TImage");
}

QStringList systemFieldNames()
{
    return {u"ID"_s, u"CurrentID"_s, u"GUID"_s, u"TS"_s, u"Wizard"_s};
}

bool isSystemFieldName(const QString &fieldName)
{
    // The comparison is exact, so "id" does not count as a system field.
    return systemFieldNames().contains(fieldName);
}

} // namespace vellumix
