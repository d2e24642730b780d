// Cell editors by column kind.
#include "gridcelleditor.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStringListModel>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace vellumix {

namespace {

// The icon is drawn at run time as three dots on a transparent 16 by 16 pixmap. Their centres lie
// at x = 3.5, 8 and 12.5, all at y = 11.
QIcon ellipsisIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(60, 60, 60));
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(3.5 + i * 4.5, 11), 1.3, 1.3);
    return QIcon(pm);
}

} // namespace

class ComboWithSignal final : public QComboBox
{
public:
    std::function<void()> aboutToShow;
    using QComboBox::QComboBox;
    void showPopup() override
    {
        // The callback runs before the width is measured, so items it changes are counted in the
        // list's minimum width.
        if (aboutToShow)
            aboutToShow();
        // A narrow cell must not cut the values short: the list is as wide as its longest item.
        if (QAbstractItemView *list = view())
            list->setMinimumWidth(list->sizeHintForColumn(0) + list->frameWidth() * 2 +
                                  list->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        QComboBox::showPopup();
    }
};

GridCellEditor::GridCellEditor(const GridColumn *column, const QVariant &value, const QLocale &locale,
                               QWidget *parent)
    : QWidget(parent), m_kind(column->kind()), m_locale(locale), m_original(value)
{
    setAutoFillBackground(true);
    switch (m_kind) {
    case GridEditorKind::Date: {
        m_date = new QDateEdit(this);
        m_date->setCalendarPopup(true);
        m_date->setLocale(locale);
        m_date->setDisplayFormat(locale.dateFormat(QLocale::ShortFormat));
        // A QDateTime is cut to its date, and text in ISO form is tried next. A value that gives
        // no date at all opens the editor at today's date.
        QDate d = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        if (!d.isValid())
            d = QDate::fromString(value.toString(), Qt::ISODate);
        m_date->setDate(d.isValid() ? d : QDate::currentDate());
        m_inner = m_date;
        break;
    }
    case GridEditorKind::ImageCombo: {
        auto *combo = new ComboWithSignal(this);
        combo->aboutToShow = [this] { Q_EMIT comboAboutToShow(); };
        m_combo = combo;
        const QList<QImage> &images = column->images();
        for (const ImageComboItem &item : column->comboItems()) {
            QIcon icon;
            if (item.imageIndex >= 0 && item.imageIndex < images.size())
                icon = QIcon(QPixmap::fromImage(images[item.imageIndex]));
            m_combo->addItem(icon, item.description, item.value);
        }
        const ImageComboItem *current = column->comboItem(value);
        // The subtraction turns the item pointer into its index, which holds only while
        // comboItem() points into the same array that comboItems() exposes. Setting -1 matters
        // too: adding the first item has already made it current.
        m_combo->setCurrentIndex(current ? int(current - column->comboItems().constData()) : -1);
        // A value that is not among the column's items is added as an extra entry and selected.
        // Without it the combo would show nothing, and a commit would replace the value with an
        // empty one.
        if (m_combo->currentIndex() < 0 && value.isValid() && !value.toString().isEmpty()) {
            m_combo->addItem(value.toString(), value);
            m_combo->setCurrentIndex(m_combo->count() - 1);
        }
        m_inner = m_combo;
        break;
    }
    default: {
        m_line = new QLineEdit(this);
        m_line->setFrame(false);
        if (m_kind == GridEditorKind::Currency) {
            bool ok = false;
            const double d = value.toDouble(&ok);
            // The number is shown with two decimals in the user's locale, so 12.5 reads 12,50
            // where the comma is the decimal sign. Null values and text that is no number give an
            // empty line instead of a zero.
            m_line->setText(ok && value.isValid() && !value.isNull() ? locale.toString(d, 'f', 2)
                                                                     : QString());
            m_line->setAlignment(Qt::AlignRight);
        } else {
            m_line->setText(value.toString());
            m_line->setAlignment(column->alignment() & Qt::AlignHorizontal_Mask);
        }
        if (m_kind == GridEditorKind::ButtonText) {
            QAction *button = m_line->addAction(ellipsisIcon(), QLineEdit::TrailingPosition);
            button->setToolTip(u"Выбрать значение"_s);
            connect(button, &QAction::triggered, this, &GridCellEditor::buttonClicked);
            if (!column->completionList().isEmpty()) {
                auto *completer = new QCompleter(column->completionList(), m_line);
                completer->setCaseSensitivity(Qt::CaseInsensitive);
                completer->setFilterMode(Qt::MatchStartsWith);
                m_line->setCompleter(completer);
            }
        }
        m_line->selectAll();
        m_inner = m_line;
        break;
    }
    }
    // Keys go to the inner widget, so the filter must sit there for eventFilter() to see them
    // first. The focus proxy makes setFocus() and hasFocus() on the editor mean the inner widget.
    m_inner->installEventFilter(this);
    setFocusProxy(m_inner);
}

void GridCellEditor::setInitialText(const QString &text)
{
    if (m_line) {
        m_line->setText(text);
        // The typed text replaces the old value and the cursor goes behind it with nothing
        // selected, so the next key appends. Date and combo editors have no line edit and ignore
        // the text.
        m_line->end(false);
    }
}

bool GridCellEditor::value(QVariant *out) const
{
    switch (m_kind) {
    case GridEditorKind::Date:
        *out = m_date->date();
        return true;
    case GridEditorKind::ImageCombo:
        *out = m_combo->currentIndex() >= 0 ? m_combo->currentData() : QVariant();
        return true;
    case GridEditorKind::Currency: {
        // An emptied amount is a legal edit and yields an invalid QVariant. Text that does not
        // parse returns false and leaves *out untouched, and GridControl::commitEdit() then keeps
        // the editor open.
        if (m_line->text().trimmed().isEmpty()) {
            *out = QVariant();
            return true;
        }
        double d = 0;
        if (!DisplayFormat::parse(m_line->text(), m_locale, &d))
            return false;
        *out = d;
        return true;
    }
    default:
        *out = m_line->text();
        return true;
    }
}

bool GridCellEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_inner && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // While the completion list is open, Enter, Esc and the arrows belong to it, so they are
        // passed on instead of ending the edit. Tab commits in either case.
        const bool popupOpen = (m_line && m_line->completer() && m_line->completer()->popup()->isVisible());
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!popupOpen) {
                Q_EMIT commitRequested(0);
                return true;
            }
            break;
        case Qt::Key_Escape:
            if (!popupOpen) {
                Q_EMIT cancelRequested();
                return true;
            }
            break;
        case Qt::Key_Tab:
            Q_EMIT commitRequested(1);
            return true;
        case Qt::Key_Backtab:
            Q_EMIT commitRequested(-1);
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            // The codes 100 and -100 tell the grid to move one row, apart from the 1 and -1 of
            // Tab. Date and combo editors keep the arrows, because there they change the value.
            if (m_line && !popupOpen) {
                // Arrows leave the cell like in the grid itself: commit, then move.
                Q_EMIT commitRequested(k->key() == Qt::Key_Up ? -100 : 100);
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void GridCellEditor::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // There is no layout, so the inner widget is stretched over the whole cell here each time the
    // grid moves or resizes the editor.
    if (m_inner)
        m_inner->setGeometry(rect());
}

} // namespace vellumix
