// The column builder and the list builder of the grid.

#include "schema/columnbuilder.h"

#include "grid/bandedview.h"
#include "schema/schemavalues.h"

using namespace Qt::StringLiterals;

namespace vellumix::columnbuilder {

namespace {

// The tag of columns whose button runs the lookup-button handler.
const QString kLookupTag = u"LookupButton"_s;

// Value lists are found by the column's field name; a list kept under another letter case still
// belongs to it, as field names ignore case everywhere else.
template <typename Map> const typename Map::mapped_type *findList(const Map *lists, const QString &field)
{
    if (!lists)
        return nullptr;
    auto it = lists->constFind(field);
    if (it != lists->constEnd())
        return &it.value();
    for (auto i = lists->constBegin(); i != lists->constEnd(); ++i) {
        if (i.key().compare(field, Qt::CaseInsensitive) == 0)
            return &i.value();
    }
    return nullptr;
}

// Integers a look reads without failing the build ("Width", "Height" of pictures).
int optionalInteger(const FieldEntry &entry, const QString &child)
{
    if (!entry.has(child))
        return 0;
    return schemavalues::parseInteger(entry.text(child)).value_or(0);
}

} // namespace

QString moneyFormat()
{
    return u",0.00;-,0.00"_s;
}

QString recordCountFormat()
{
    return u"Всего 0"_s;
}

QString componentName(const QString &tableName, const QString &viewName, const QString &fieldName)
{
    return (tableName.isEmpty() ? viewName : tableName) % u'_' % fieldName;
}

ViewDataOptions dataOptions(bool catalogClosed)
{
    const bool open = !catalogClosed;
    return {open, open, open, open};
}

GridColumn *buildColumn(BandedView &view, const FieldEntry &entry, const ColumnBuildContext &context)
{
    // 1. Protected columns stay out while they are locked.
    if (entry.has(u"Protected"_s) && !entry.text(u"Protected"_s).isEmpty() &&
        schemavalues::toBoolean(entry.text(u"Protected"_s)) && !context.protectedUnlocked)
        return nullptr;

    const QString field = entry.name();
    if (view.bandCount() == 0)
        view.addBand(QString());

    // 2., 4., 6. The column, bound to its field and named after the view's dataset.
    GridColumn *column = view.addColumn(componentName(context.tableName, view.name(), field), field);
    bool editable = !context.catalogClosed;
    // 3. Caption, centred header; a new column sits in the first band.
    column->setCaption(entry.caption());
    column->setHeaderAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    // 5. A record count per group over the key.
    if (field == u"ID"_s)
        view.setGroupSummaries({GridSummaryItem{column->name(), SummaryKind::Count, recordCountFormat()}});

    // 7. Row span.
    if (entry.has(u"LineCount"_s) && !entry.text(u"LineCount"_s).isEmpty())
        column->setLineCount(schemavalues::toInteger(entry.text(u"LineCount"_s)));

    // 8. "Disabled" with the exact text "True".
    if (editable && entry.isDisabled())
        editable = false;

    // 9.
    const Qt::Alignment alignment = schemavalues::toQtAlignment(entry.alignment());

    // 10. The card row, like the column.
    GridColumn *cardRow = nullptr;
    if (context.card) {
        cardRow =
            context.card->addColumn(componentName(context.cardTableName, context.card->name(), field), field);
        cardRow->setCaption(entry.caption());
    }

    // 11. The editor by type.
    switch (entry.type()) {
    case ColumnType::Money:
        column->setKind(GridEditorKind::Currency);
        column->setDisplayFormat(moneyFormat());
        column->setAlignment(alignment);
        if (cardRow) {
            cardRow->setKind(GridEditorKind::Currency);
            cardRow->setDisplayFormat(moneyFormat());
        }
        break;
    case ColumnType::Date:
        column->setKind(GridEditorKind::Date);
        column->setAlignment(alignment);
        if (cardRow)
            cardRow->setKind(GridEditorKind::Date);
        break;
    case ColumnType::Bool:
        // The alignment places the box.
        column->setKind(GridEditorKind::CheckBox);
        column->setAlignment(alignment);
        if (cardRow)
            cardRow->setKind(GridEditorKind::CheckBox);
        break;
    case ColumnType::Image: {
        column->setKind(GridEditorKind::Image);
        if (context.imagePainter)
            column->setPainter(context.imagePainter);
        editable = false;
        // The thumbnail is drawn unscaled: the cell takes its size (a look, not a rule).
        if (const int h = optionalInteger(entry, u"Height"_s); h > 0)
            column->setPreferredRowHeight(h);
        if (const int w = optionalInteger(entry, u"Width"_s); w > 0)
            column->setWidth(w);
        // The card shows no pictures.
        if (cardRow) {
            context.card->removeColumn(cardRow);
            cardRow = nullptr;
        }
        break;
    }
    case ColumnType::Combo: {
        column->setKind(GridEditorKind::ImageCombo);
        column->setAlignment(alignment);
        const QList<QImage> *images = findList(context.imageLists, field);
        if (images)
            column->setImages(*images);
        if (const QStringList *values = findList(context.valueLists, field)) {
            QList<ImageComboItem> items;
            items.reserve(values->size());
            for (int i = 0; i < values->size(); ++i)
                items.append(ImageComboItem{values->at(i), values->at(i), images ? i : -1});
            column->setComboItems(items);
        }
        break;
    }
    case ColumnType::Varchar:
    case ColumnType::Integer:
        column->setKind(GridEditorKind::ButtonText);
        column->setAlignment(alignment);
        if (context.lookupButtons)
            column->setTag(kLookupTag);
        break;
    case ColumnType::Plain:
        break; // the grid's default text editor, no alignment
    }

    // 12. The guide column.
    if (field == u"Wizard"_s) {
        if (context.wizardPainter)
            column->setPainter(context.wizardPainter);
        editable = false;
    }

    column->setEditable(editable);
    if (cardRow)
        cardRow->setEditable(editable);
    return column;
}

QList<GridColumn *> buildList(BandedView &view, const FieldList &fields, const ColumnBuildContext &context,
                              ViewDataOptions *options)
{
    const ViewDataOptions data = dataOptions(context.catalogClosed);
    view.setEditable(data.editing);
    if (context.card)
        context.card->setEditable(data.editing);
    if (options)
        *options = data;
    QList<GridColumn *> built;
    view.beginUpdate();
    try {
        for (const FieldEntry &entry : fields.entries()) {
            if (GridColumn *c = buildColumn(view, entry, context))
                built.append(c);
        }
    } catch (...) {
        view.endUpdate();
        throw;
    }
    view.endUpdate();
    return built;
}

QStringList captionLines(const BandedView &view)
{
    QStringList lines;
    lines.reserve(view.columnCount());
    for (int i = 0; i < view.columnCount(); ++i) {
        const GridColumn *c = view.column(i);
        lines.append(c->fieldName() % u'=' % c->caption());
    }
    return lines;
}

QString captionOf(const QStringList &lines, const QString &fieldName)
{
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        if (QStringView(line).left(eq).compare(fieldName, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

void restoreCaptions(BandedView &view, const QStringList &lines)
{
    view.beginUpdate();
    for (int i = 0; i < view.columnCount(); ++i) {
        GridColumn *c = view.column(i);
        c->setCaption(captionOf(lines, c->fieldName()));
    }
    view.endUpdate();
}

bool hasLookupButton(const GridColumn &column)
{
    return column.kind() == GridEditorKind::ButtonText && column.tag().toString() == kLookupTag;
}

} // namespace vellumix::columnbuilder
