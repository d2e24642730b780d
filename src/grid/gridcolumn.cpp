// Column properties; every setter tells the view so the widgets follow.
#include "gridcolumn.h"

#include "bandedview.h"

#include <QDate>
#include <QDateTime>

using namespace Qt::StringLiterals;

namespace vellumix {

// Holds the settings of one column and turns cell values into the text shown for them. Setters
// store the new value and report it through changed() to the view, while setCompletionList() and
// setTag() store silently. displayText() decides by editor kind first and by the value's own type
// after that, using comboItem() for image combos.
GridColumn::GridColumn(BandedView *view, QString name, QString field)
    : m_view(view), m_name(std::move(name)), m_fieldName(std::move(field))
{}

// Without a view the change is stored and reported to no one. Only setFieldName() passes rows as
// true, since another field means other cell values.
void GridColumn::changed(bool rows)
{
    if (m_view)
        m_view->notify(true, rows);
}

void GridColumn::setFieldName(const QString &field)
{
    m_fieldName = field;
    changed(true);
}

void GridColumn::setCaption(const QString &caption)
{
    if (m_caption == caption)
        return;
    m_caption = caption;
    changed();
}

void GridColumn::setKind(GridEditorKind kind)
{
    m_kind = kind;
    changed();
}

void GridColumn::setAlignment(Qt::Alignment alignment)
{
    // Flags that name only a horizontal side get vertical centring added, so AlignRight is stored
    // as AlignRight with AlignVCenter.
    if (!(alignment & Qt::AlignVertical_Mask))
        alignment |= Qt::AlignVCenter;
    m_alignment = alignment;
    changed();
}

void GridColumn::setHeaderAlignment(Qt::Alignment alignment)
{
    if (!(alignment & Qt::AlignVertical_Mask))
        alignment |= Qt::AlignVCenter;
    m_headerAlignment = alignment;
    changed();
}

void GridColumn::setDisplayFormat(const QString &pattern)
{
    m_format = DisplayFormat(pattern);
    changed();
}

void GridColumn::setWidth(int width)
{
    // The limit is applied before the comparison, so asking for 3 on a column already 8 wide
    // changes nothing and notifies no one.
    width = qMax(8, width);
    if (m_width == width)
        return;
    m_width = width;
    changed();
}

void GridColumn::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    changed();
}

void GridColumn::setLineCount(int lines)
{
    m_lineCount = qBound(1, lines, 99);
    changed();
}

void GridColumn::setEditable(bool editable)
{
    m_ownerEditable = editable;
    changed();
}

void GridColumn::setLayoutEditable(bool editable)
{
    m_layoutEditable = editable;
    changed();
}

bool GridColumn::isEditable() const
{
    if (m_kind == GridEditorKind::Image || !m_ownerEditable || !m_layoutEditable)
        return false;
    return !m_view || m_view->isEditable();
}

void GridColumn::setComboItems(const QList<ImageComboItem> &items)
{
    m_items = items;
    changed();
}

void GridColumn::setImages(const QList<QImage> &images)
{
    m_images = images;
    changed();
}

void GridColumn::setCompletionList(const QStringList &values)
{
    m_completion = values;
}

void GridColumn::setPainter(CellPainter painter)
{
    m_painter = std::move(painter);
    changed();
}

void GridColumn::setPreferredRowHeight(int pixels)
{
    m_rowHeight = qMax(0, pixels);
    changed();
}

const ImageComboItem *GridColumn::comboItem(const QVariant &value) const
{
    const QString text = value.toString();
    for (const ImageComboItem &item : m_items) {
        // The first match wins. Comparing the text as well lets a number 1 find an item stored as
        // "1". The returned pointer refers into m_items, so it must not be kept across
        // setComboItems().
        if (item.value == value || item.value.toString() == text)
            return &item;
    }
    return nullptr;
}

QString GridColumn::displayText(const QVariant &value, const QLocale &locale) const
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (m_kind) {
    case GridEditorKind::Currency: {
        bool ok = false;
        // Strings leave ok false and go to parse() in the C locale, so stored text is read the
        // same way whatever locale it is shown in. Text that is no number is shown unchanged.
        const double d = value.typeId() == QMetaType::QString ? 0 : value.toDouble(&ok);
        double parsed = d;
        if (!ok && !DisplayFormat::parse(value.toString(), QLocale::c(), &parsed))
            return value.toString();
        return m_format.isEmpty() ? locale.toString(parsed, 'f', 2) : m_format.format(parsed, locale);
    }
    case GridEditorKind::Date: {
        QDate d = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        if (!d.isValid())
            d = QDate::fromString(value.toString(), Qt::ISODate);
        if (!d.isValid())
            return value.toString();
        // For dates the pattern is a QDate format string, not a number pattern, so it goes to
        // toString() directly.
        return m_format.isEmpty() ? locale.toString(d, QLocale::ShortFormat) : d.toString(m_format.pattern());
    }
    case GridEditorKind::CheckBox:
        return {};
    case GridEditorKind::ImageCombo: {
        const ImageComboItem *item = comboItem(value);
        return item ? item->description : value.toString();
    }
    default:
        break;
    }
    if (!m_format.isEmpty()) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        // Strings are kept out because QVariant would convert them: a code such as "007" would
        // otherwise be formatted as the number 7.
        if (ok && value.typeId() != QMetaType::QString)
            return m_format.format(d, locale);
    }
    if (value.typeId() == QMetaType::Double)
        return locale.toString(value.toDouble(), 'g', 15);
    if (value.typeId() == QMetaType::QDate)
        return locale.toString(value.toDate(), QLocale::ShortFormat);
    if (value.typeId() == QMetaType::QDateTime)
        return locale.toString(value.toDateTime(), QLocale::ShortFormat);
    return value.toString();
}

} // namespace vellumix
