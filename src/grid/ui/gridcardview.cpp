// Card view: captioned value widgets per visible column of one record.
#include "gridcardview.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>

using namespace Qt::StringLiterals;

namespace vellumix {

namespace {

// Shows one record as a form, a caption and an editor per visible column, and writes edits back to
// the source. rebuild() makes the widgets when the view changes, and load() fills them from the
// current row. An edit runs through commit(), which reads the widget, and setValue(), which checks
// and stores; dropped text takes convert() and setValue() directly. m_loading keeps load() from
// being taken for an edit.
bool truthy(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // Non-bool values go by their text, so the numbers 1 and -1 tick the box, while 2, 0 and null
    // do not.
    const QString s = v.toString().trimmed().toLower();
    return s == u"true"_s || s == u"-1"_s || s == u"1"_s || s == u"yes"_s;
}

} // namespace

GridCardView::GridCardView(QWidget *parent)
    : QScrollArea(parent), m_body(new QWidget), m_layout(new QGridLayout(m_body))
{
    setWidgetResizable(true);
    setWidget(m_body);
    m_layout->setHorizontalSpacing(1);
    m_layout->setVerticalSpacing(1);
    m_layout->setContentsMargins(4, 4, 4, 4);
    m_layout->setColumnStretch(1, 1);
}

void GridCardView::setView(BandedView *view)
{
    // The old view must be cut off first, or its later structure changes would still rebuild this
    // card.
    if (m_view)
        m_view->disconnect(this);
    m_view = view;
    if (view)
        connect(view, &BandedView::structureChanged, this, &GridCardView::rebuild);
    rebuild();
}

void GridCardView::setDataSource(GridDataSource *source)
{
    if (m_source)
        m_source->disconnect(this);
    m_source = source;
    if (source) {
        // Changes in other rows do not touch the card. After a reset any row may hold other data,
        // so that reloads without a check.
        connect(source, &GridDataSource::rowChanged, this, [this](int r) {
            if (r == m_row)
                load();
        });
        connect(source, &GridDataSource::reset, this, [this] { load(); });
    }
    load();
}

void GridCardView::setRow(int row)
{
    // The row is not checked here: load() shows a row outside the source as empty, disabled
    // fields.
    m_row = row;
    load();
}

void GridCardView::setGridLocale(const QLocale &locale)
{
    m_locale = locale;
    load();
}

void GridCardView::setBeforeEditHandler(std::function<bool(int, GridColumn *)> handler)
{
    m_beforeEdit = std::move(handler);
}

void GridCardView::rebuild()
{
    // The widgets are deleted outright, which also takes them out of the layout. Everything is
    // made anew because captions, editor kinds and editability are read only here.
    for (const Item &it : m_items) {
        delete it.caption;
        delete it.value;
    }
    m_items.clear();
    if (!m_view)
        return;
    int r = 0;
    for (GridColumn *c : m_view->visibleColumns()) {
        // Skipping before r is advanced leaves no gap in the grid.
        if (c->kind() == GridEditorKind::Image)
            continue; // the card shows no pictures
        auto *caption = new QLabel(c->caption(), m_body);
        QFont bold = caption->font();
        bold.setBold(true);
        caption->setFont(bold);
        caption->setAutoFillBackground(true);
        caption->setBackgroundRole(QPalette::Window);
        caption->setContentsMargins(6, 3, 6, 3);
        QWidget *value = nullptr;
        const bool editable = c->isEditable();
        switch (c->kind()) {
        case GridEditorKind::CheckBox: {
            auto *box = new QCheckBox(m_body);
            box->setEnabled(editable);
            // The handler keeps the column and looks up its item on each signal, since the item is
            // appended to m_items only at the end of this pass. The other editors do the same.
            connect(box, &QCheckBox::toggled, this, [this, c] {
                for (const Item &it : m_items) {
                    if (it.column == c)
                        commit(it);
                }
            });
            value = box;
            break;
        }
        case GridEditorKind::Date: {
            auto *date = new QDateEdit(m_body);
            date->setCalendarPopup(true);
            date->setReadOnly(!editable);
            // editingFinished comes on Return or loss of focus, so a half-typed date is not
            // stored.
            connect(date, &QDateEdit::editingFinished, this, [this, c] {
                for (const Item &it : m_items) {
                    if (it.column == c)
                        commit(it);
                }
            });
            value = date;
            break;
        }
        case GridEditorKind::ImageCombo: {
            auto *combo = new QComboBox(m_body);
            for (const ImageComboItem &item : c->comboItems()) {
                QIcon icon;
                // An image index outside the column's list leaves the entry without an icon, but
                // it can still be chosen.
                if (item.imageIndex >= 0 && item.imageIndex < c->images().size())
                    icon = QIcon(QPixmap::fromImage(c->images()[item.imageIndex]));
                // The stored value travels as item data: load() finds the entry by it and commit()
                // reads it back, so the description is only for display.
                combo->addItem(icon, item.description, item.value);
            }
            combo->setEnabled(editable);
            // activated comes only from a choice by the user, not when load() sets the index.
            connect(combo, &QComboBox::activated, this, [this, c] {
                for (const Item &it : m_items) {
                    if (it.column == c)
                        commit(it);
                }
            });
            value = combo;
            break;
        }
        default: {
            auto *line = new QLineEdit(m_body);
            line->setReadOnly(!editable);
            line->setAlignment(c->alignment() & Qt::AlignHorizontal_Mask);
            if (c->kind() == GridEditorKind::ButtonText && editable) {
                QAction *button = line->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                                  QLineEdit::TrailingPosition);
                // m_row is read at the click, so the button reports the record shown then, not the
                // one shown when the card was built.
                connect(button, &QAction::triggered, this, [this, c] { Q_EMIT buttonClicked(m_row, c); });
            }
            connect(line, &QLineEdit::editingFinished, this, [this, c] {
                for (const Item &it : m_items) {
                    if (it.column == c)
                        commit(it);
                }
            });
            value = line;
            break;
        }
        }
        QPalette pal = value->palette();
        pal.setColor(QPalette::Base, QColor(0xDF, 0xEF, 0xFB)); // sky blue values
        value->setPalette(pal);
        value->setAcceptDrops(true);
        // Drops on a value are handled in eventFilter(), which needs both the accept flag and the
        // filter.
        value->installEventFilter(this);
        m_layout->addWidget(caption, r, 0);
        m_layout->addWidget(value, r, 1);
        m_items.append({c, caption, value});
        ++r;
    }
    m_layout->setRowStretch(r, 1);
    load();
}

void GridCardView::load()
{
    // setChecked() emits toggled even when called from code; without this flag, moving to another
    // row would commit the new row's value as an edit.
    m_loading = true;
    const bool valid = m_source && m_row >= 0 && m_row < m_source->rowCount();
    for (const Item &it : m_items) {
        const int field = m_source ? m_source->fieldIndex(it.column->fieldName()) : -1;
        const QVariant v = valid && field >= 0 ? m_source->value(m_row, field) : QVariant();
        // Text fields stay enabled on a valid row even when their column is not editable, so their
        // text can be selected and copied; the read-only flag set in rebuild() blocks typing.
        // Other editors are disabled.
        it.value->setEnabled(valid && (it.column->isEditable() || qobject_cast<QLineEdit *>(it.value)));
        if (auto *box = qobject_cast<QCheckBox *>(it.value))
            box->setChecked(truthy(v));
        else if (auto *date = qobject_cast<QDateEdit *>(it.value))
            date->setDate(v.toDate().isValid() ? v.toDate() : QDate::fromString(v.toString(), Qt::ISODate));
        else if (auto *combo = qobject_cast<QComboBox *>(it.value))
            combo->setCurrentIndex(combo->findData(v));
        else if (auto *line = qobject_cast<QLineEdit *>(it.value))
            line->setText(it.column->kind() == GridEditorKind::Currency ||
                                  it.column->kind() == GridEditorKind::Date
                              ? it.column->displayText(v, m_locale)
                              : v.toString());
    }
    m_loading = false;
}

// Turns typed or dropped text into the value type of the column. False means the text does not
// fit, and *out is then left untouched.
bool GridCardView::convert(const GridColumn *column, const QString &text, QVariant *out) const
{
    switch (column->kind()) {
    case GridEditorKind::Currency: {
        double d = 0;
        // Empty text is a valid entry that clears the amount; without this case it would go to the
        // number parser.
        if (text.trimmed().isEmpty()) {
            *out = QVariant();
            return true;
        }
        if (!DisplayFormat::parse(text, m_locale, &d))
            return false;
        *out = d;
        return true;
    }
    case GridEditorKind::Date: {
        // The short date form of the grid's locale is tried first, then the ISO form, so a text
        // that fits both is read by the locale.
        QDate d = m_locale.toDate(text.trimmed(), QLocale::ShortFormat);
        if (!d.isValid())
            d = QDate::fromString(text.trimmed(), Qt::ISODate);
        if (!d.isValid())
            return false;
        *out = d;
        return true;
    }
    case GridEditorKind::CheckBox: {
        const QString t = text.trimmed().toLower();
        if (t == u"true"_s || t == u"1"_s || t == u"-1"_s || t == u"да"_s)
            *out = true;
        else if (t == u"false"_s || t == u"0"_s || t == u"нет"_s)
            *out = false;
        else
            return false;
        return true;
    }
    // Other kinds take the text as it is and cannot fail.
    default:
        *out = text;
        return true;
    }
}

bool GridCardView::setValue(GridColumn *column, const QVariant &value)
{
    // The row is checked again because m_row may be -1 or lie past the end after rows were
    // removed.
    if (!m_source || m_row < 0 || m_row >= m_source->rowCount() || !column->isEditable())
        return false;
    // The handler is asked before anything is written and can veto the edit by returning false.
    if (m_beforeEdit && !m_beforeEdit(m_row, column))
        return false;
    const int field = m_source->fieldIndex(column->fieldName());
    // A source that signals rowChanged while storing makes load() run inside this call, so the
    // widgets are up to date before valueEdited goes out.
    if (field < 0 || !m_source->setValue(m_row, field, value))
        return false;
    Q_EMIT valueEdited(m_row, column);
    return true;
}

void GridCardView::commit(const Item &it)
{
    if (m_loading || !m_source || m_row < 0)
        return;
    QVariant v;
    if (auto *box = qobject_cast<QCheckBox *>(it.value))
        v = box->isChecked();
    else if (auto *date = qobject_cast<QDateEdit *>(it.value))
        v = date->date();
    else if (auto *combo = qobject_cast<QComboBox *>(it.value))
        v = combo->currentData();
    else if (auto *line = qobject_cast<QLineEdit *>(it.value)) {
        // A read-only field can also finish editing, by losing focus, and must not write its
        // display text back.
        if (line->isReadOnly())
            return;
        if (!convert(it.column, line->text(), &v)) {
            // Text that does not convert is thrown away and the stored value is shown again.
            load();
            return;
        }
    }
    const int field = m_source->fieldIndex(it.column->fieldName());
    // Leaving a field without a change also gets here. Stopping now spares the source a write and
    // keeps the before-edit handler from being asked for nothing.
    if (field >= 0 && m_source->value(m_row, field) == v)
        return;
    // On a refusal the widget still shows the user's input, so it is reloaded from the source.
    if (!setValue(it.column, v))
        load();
}

QWidget *GridCardView::valueWidget(const GridColumn *column) const
{
    for (const Item &it : m_items) {
        if (it.column == column)
            return it.value;
    }
    return nullptr;
}

QLabel *GridCardView::captionLabel(const GridColumn *column) const
{
    for (const Item &it : m_items) {
        if (it.column == column)
            return it.caption;
    }
    return nullptr;
}

bool GridCardView::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    // This check must precede the cast below: the drag enter and drag move events derive from
    // QDropEvent, but other events do not.
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QScrollArea::eventFilter(watched, event);
    for (const Item &it : m_items) {
        if (it.value != watched)
            continue;
        auto *de = static_cast<QDropEvent *>(event);
        if (!de->mimeData()->hasText()) {
            de->ignore();
            // Returning true keeps the event from the widget itself; a line edit would otherwise
            // insert dropped text at its cursor.
            return true;
        }
        if (type != QEvent::Drop) {
            // Enter and move are accepted for any text; whether it fits the column is decided only
            // at the drop.
            de->acceptProposedAction();
            return true;
        }
        de->acceptProposedAction();
        const QString text = de->mimeData()->text();
        QVariant v;
        // The text replaces the whole value. setValue() runs only if the conversion worked, so
        // unsuitable text never reaches the before-edit handler.
        const bool ok = convert(it.column, text, &v) && setValue(it.column, v);
        // Reloads in either case, so the widget shows what the source holds. The signal follows
        // even after a refusal, with ok false.
        load();
        Q_EMIT textDropped(m_row, it.column, text, ok);
        return true;
    }
    return QScrollArea::eventFilter(watched, event);
}

} // namespace vellumix
