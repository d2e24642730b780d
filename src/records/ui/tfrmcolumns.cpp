// The columns dialog window.

#include "records/ui/tfrmcolumns.h"

#include "platform/messages.h"
#include "records/recordcolumns.h"
#include "records/ui/tfrmaddcolumn.h"
#include "schema/schemaerror.h"
#include "schema/tableschema.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

using namespace Qt::StringLiterals;

namespace vellumix {

// Lists the captions of one field level and passes edits and deletes of the selected line to
// RecordColumns, rereading the captions through the store afterwards. The column editor is
// borrowed for each edit: it gets the entry's values and a commit hook, runs modally, then loses
// the hook and leaves edit mode. m_changed collects successes from showEvent(), which clears it,
// to hideEvent(), which hands it on with closed().
TfrmColumns::TfrmColumns(RecordColumns &columns, DocumentStore &store, TfrmAddColumn &editor,
                         MessageSink &messages, QWidget *parent)
    : QDialog(parent), m_columns(columns), m_store(store), m_editor(editor), m_messages(messages),
      m_list(new QListWidget), m_edit(new QPushButton(u"Редактировать"_s)),
      m_delete(new QPushButton(u"Удалить"_s)), m_close(new QPushButton(u"Закрыть"_s))
{
    setObjectName(u"frmColumns"_s);
    setWindowTitle(u"Колонки"_s);
    setModal(true);

    m_list->setObjectName(u"lbColumns"_s);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setMinimumSize(240, 260);
    m_edit->setObjectName(u"btnEdit"_s);
    // Push buttons in a QDialog are auto-default, so Enter would press the focused one; with that
    // off here and on the delete button, Enter goes to the default close button.
    m_edit->setAutoDefault(false);
    m_delete->setObjectName(u"btnDelete"_s);
    m_delete->setAutoDefault(false);
    m_close->setObjectName(u"btnClose"_s);
    m_close->setDefault(true);
    connect(m_edit, &QPushButton::clicked, this, [this] { editSelected(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { deleteSelected(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { editSelected(); });
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { updateButtons(); });

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_edit);
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    updateButtons();
}

TfrmColumns::~TfrmColumns() = default;

// Stores the flag only; the list follows at the next refresh(), which showEvent() also runs.
void TfrmColumns::setDetailSetupOpen(bool open)
{
    m_detailSetupOpen = open;
}

FieldLevel TfrmColumns::level() const
{
    return columnchange::columnsDialogLevel(m_detailSetupOpen);
}

void TfrmColumns::refresh()
{
    // Read before clear(), which resets the current row to -1; with no selection the search for a
    // row starts at 0.
    const int row = qMax(0, m_list->currentRow());
    m_list->clear();
    try {
        m_list->addItems(columnchange::listedCaptions(m_store, level()));
    } catch (const SchemaError &e) {
        m_messages.error(e.message());
    }
    // Clamped because the list may have shrunk: with row 4 of 5 deleted, 4 lines remain and min(4,
    // 3) selects row 3. After a failed load the list stays empty and both buttons go grey.
    if (m_list->count() > 0)
        m_list->setCurrentRow(qMin(row, m_list->count() - 1));
    updateButtons();
}

QStringList TfrmColumns::listed() const
{
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out.append(m_list->item(i)->text());
    return out;
}

QString TfrmColumns::selectedCaption() const
{
    const QListWidgetItem *item = m_list->currentItem();
    return item ? item->text() : QString();
}

void TfrmColumns::updateButtons()
{
    const bool any = m_list->currentItem() != nullptr;
    m_edit->setEnabled(any);
    m_delete->setEnabled(any);
}

bool TfrmColumns::editSelected()
{
    if (!m_list->currentItem())
        return false;
    const QString caption = selectedCaption();
    const FieldLevel lv = level();
    ColumnEditorValues values;
    try {
        const TableSchema schema = TableSchema::load(m_store);
        const FieldEntry entry = columnchange::entryByCaption(schema, lv, caption);
        if (entry.isNull())
            return false;
        values = columnchange::loadEntry(entry);
    } catch (const SchemaError &e) {
        // A "Visible" that is no boolean and the like: reported, the editor is not shown.
        m_messages.error(e.message());
        return false;
    }
    m_editor.startEdit(values, lv == FieldLevel::Details);
    // The hook captures the caption by value as the key of the column being edited, since the
    // edited values may carry a new one. Its result goes back to the editor, where false keeps the
    // window open.
    m_editor.setCommitHook([this, lv, caption](const ColumnEditorValues &edited, const ColumnEditorState &) {
        return m_columns.editColumn(lv, caption, edited);
    });
    const bool accepted = m_editor.exec() == QDialog::Accepted;
    // The hook holds this dialog's pointer and the old caption, so it must not stay in an editor
    // that outlives the call.
    m_editor.setCommitHook({});
    m_editor.finish();
    if (accepted)
        m_changed = true;
    refresh();
    return accepted;
}

bool TfrmColumns::deleteSelected()
{
    const QListWidgetItem *item = m_list->currentItem();
    if (!item)
        return false;
    // Copied now because refresh() clears the list and destroys the item.
    const QString caption = item->text();
    bool deleted = false;
    // The window takes no input while the column is being deleted. The catch below lets a
    // std::exception reach the line that enables it again, with deleted still false.
    setEnabled(false);
    try {
        deleted = m_columns.deleteColumn(level(), caption);
    } catch (const std::exception &e) {
        m_messages.error(QString::fromUtf8(e.what()));
    }
    setEnabled(true);
    if (deleted)
        m_changed = true;
    refresh();
    return deleted;
}

void TfrmColumns::showEvent(QShowEvent *event)
{
    m_changed = false;
    QDialog::showEvent(event);
    // Drops the row left from the previous showing, so refresh() starts from the top instead of
    // restoring it.
    m_list->setCurrentRow(-1);
    refresh();
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    m_list->setFocus();
    Q_EMIT shown();
}

void TfrmColumns::hideEvent(QHideEvent *event)
{
    // The base handler runs first, so closed() reaches its receivers after the hide has been
    // handled.
    QDialog::hideEvent(event);
    Q_EMIT closed(m_changed);
}

} // namespace vellumix
