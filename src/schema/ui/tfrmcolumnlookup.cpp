// The value chooser window.

#include "schema/ui/tfrmcolumnlookup.h"

#include "core/dataset.h"

#include <QCursor>
#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vellumix {

// Runs a modal list from which one text is picked, and writes a pick into a dataset. choose()
// fills the list, blocks in exec() and returns the text that pick() stored; Enter and double click
// both go through pick(), while a rejected dialog yields nothing. The mouse pointer is moved
// before opening, on show and on the first visible resize, then put back. applyLookupChoice() is
// the separate step that stores a value in the table.
TfrmColumnLookup::TfrmColumnLookup(QWidget *parent) : QDialog(parent), m_list(new QListWidget)
{
    setObjectName(u"frmColumnLookup"_s);
    setWindowTitle(u"Выберите значение"_s);
    setModal(true);
    m_list->setObjectName(u"listValues"_s);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { pick(); });
    // The list holds the focus, so its key presses pass through eventFilter() here before the list
    // handles them.
    m_list->installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_list);
    resize(260, 320);
}

TfrmColumnLookup::~TfrmColumnLookup() = default;

void TfrmColumnLookup::setValues(const QStringList &values)
{
    m_list->clear();
    m_list->addItems(values);
    m_list->setCurrentRow(-1);
    m_list->clearSelection();
    m_chosen.clear();
}

QStringList TfrmColumnLookup::values() const
{
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out.append(m_list->item(i)->text());
    return out;
}

void TfrmColumnLookup::pick()
{
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    // With nothing selected the dialog is still accepted, so choose() returns an optional that
    // holds an empty text.
    m_chosen = selected.isEmpty() ? QString() : selected.first()->text();
    accept();
}

void TfrmColumnLookup::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        pick();
        return;
    }
    QDialog::keyPressEvent(event); // Esc rejects
}

bool TfrmColumnLookup::eventFilter(QObject *watched, QEvent *event)
{
    // The list gets a current line with the focus but nothing is selected yet: the first arrow
    // key selects the first line instead of skipping it.
    if (watched == m_list && event->type() == QEvent::KeyPress && m_list->selectedItems().isEmpty() &&
        m_list->count() > 0) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_Home) {
            m_list->setCurrentRow(0);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmColumnLookup::movePointer(int offset)
{
    QCursor::setPos(frameGeometry().topLeft() + QPoint(offset, offset));
}

void TfrmColumnLookup::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // A resize before the window is visible leaves the one-time flag unused.
    if (!m_resized && isVisible()) {
        m_resized = true;
        movePointer(ShownOffset);
    }
}

void TfrmColumnLookup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_list->setFocus();
    movePointer(ShownOffset);
    Q_EMIT shown();
}

std::optional<QString> TfrmColumnLookup::choose(const QStringList &values)
{
    // Taken before the first move, so the pointer can be restored for both outcomes.
    const QPoint remembered = QCursor::pos();
    movePointer(OpenOffset);
    setValues(values);
    const int result = exec();
    QCursor::setPos(remembered);
    if (result != QDialog::Accepted)
        return std::nullopt;
    return m_chosen;
}

bool applyLookupChoice(Dataset &table, const QString &field, const QString &value)
{
    // A table that is editing already skips the row check; otherwise a negative recNo() stops
    // before edit() is tried.
    if (!table.hasField(field) || (!table.isEditing() && (table.recNo() < 0 || !table.edit())))
        return false;
    table.setValue(field, value);
    return true;
}

} // namespace vellumix
