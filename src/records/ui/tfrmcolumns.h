#pragma once
// The columns dialog frmColumns, caption "Колонки": the captions of the master columns (of the
// detail columns while the detail table setup window is open), system fields never listed.
// "Редактировать" (or a double click) edits the first entry with the selected caption in the
// column editor; "Удалить" deletes that column from the table and the schema without a question;
// "Закрыть" closes with OK, Esc with Cancel. When the dialog hides it emits closed(): the main
// window rebuilds the word index and opens the catalog again, which rebuilds the grid.

#include "schema/columnchange.h"

#include <QDialog>

class QListWidget;
class QPushButton;

namespace vellumix {

class DocumentStore;
class MessageSink;
class RecordColumns;
class TfrmAddColumn;

class TfrmColumns final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmColumns)

public:
    // All must outlive the dialog.
    TfrmColumns(RecordColumns &columns, DocumentStore &store, TfrmAddColumn &editor, MessageSink &messages,
                QWidget *parent = nullptr);
    ~TfrmColumns() override;

    // Whether the detail table setup window is open: then the detail columns are listed.
    void setDetailSetupOpen(bool open);
    FieldLevel level() const;

    // Lists the captions again, keeping the selected line where it can.
    void refresh();
    QStringList listed() const;

    // The buttons' work on the selected line; false when nothing changed.
    bool editSelected();
    bool deleteSelected();

    // Whether a column was edited or deleted since the dialog was last shown.
    bool hasChanges() const { return m_changed; }

    QListWidget *list() const { return m_list; }
    QPushButton *editButton() const { return m_edit; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *closeButton() const { return m_close; }

Q_SIGNALS:
    void shown();
    // The dialog hid; changed tells whether any column was edited or deleted meanwhile.
    void closed(bool changed);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QString selectedCaption() const;
    void updateButtons();

    RecordColumns &m_columns;
    DocumentStore &m_store;
    TfrmAddColumn &m_editor;
    MessageSink &m_messages;
    bool m_detailSetupOpen = false;
    bool m_changed = false;

    QListWidget *m_list;
    QPushButton *m_edit;
    QPushButton *m_delete;
    QPushButton *m_close;
};

} // namespace vellumix
