#pragma once
// The column editor frmAddColumn, caption "Добавить колонку": the caption of a column, its
// visibility and password protection, its type and the parameter page of that type (thumbnail
// size for pictures, the value list for list columns already named). The same window adds a
// column ("Добавить") and edits an entry of the schema ("Изменить"). It changes nothing itself:
// OK checks the caption and hands the values to the commit hook the caller set (in add mode the
// column is created there); the hook's refusal keeps the window open.

#include "schema/columnchange.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableView;
class QToolButton;

namespace SQLite {
class Database;
}

namespace vellumix {

class ComboValueQuery;
class ComboValueModel;
class MessageSink;

class TfrmAddColumn final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmAddColumn)

public:
    // Runs on OK after the caption check; false keeps the editor open (the hook shows why).
    using CommitHook = std::function<bool(const ColumnEditorValues &values, const ColumnEditorState &state)>;

    explicit TfrmAddColumn(MessageSink &messages, QWidget *parent = nullptr);
    ~TfrmAddColumn() override;

    // The catalog database whose tblCombo the value-list page edits; none: no value-list page.
    void setDatabase(SQLite::Database *db);
    void setCommitHook(CommitHook hook) { m_commit = std::move(hook); }
    // ProtectedUnlocked of the main window: only then the protected box is shown.
    void setProtectedUnlocked(bool on);

    // Add mode for a quick-add button (tags 0 to 6); false for a tag out of range.
    bool startAdd(int tag, bool details);
    // Add mode with a type the plug-in host lets the user choose (the type list is shown).
    void startAddSelectable(ColumnType type, bool details);
    // Edit mode on the values loaded from an entry (columnchange::loadEntry).
    void startEdit(const ColumnEditorValues &values, bool details);

    // The values as the controls hold them now, and the state besides them.
    ColumnEditorValues values() const;
    const ColumnEditorState &state() const { return m_state; }
    // Leaves edit mode (the columns dialog does so after the editor returns); clears type selectable.
    void finish();

    columnchange::ParameterPage shownPage() const;

    // The controls, for the caller's wiring and for tests.
    QLineEdit *captionEdit() const { return m_caption; }
    QLineEdit *nameEdit() const { return m_name; }
    QCheckBox *visibilityBox() const { return m_visible; }
    QCheckBox *protectedBox() const { return m_protected; }
    QComboBox *alignBox() const { return m_align; }
    QListWidget *typeList() const { return m_typeList; }
    QLabel *typeLabel() const { return m_typeLabel; }
    QSpinBox *imageWidthBox() const { return m_imageWidth; }
    QSpinBox *imageHeightBox() const { return m_imageHeight; }
    QTableView *comboGrid() const { return m_comboGrid; }
    ComboValueQuery *comboQuery() const { return m_query.get(); }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

    // The value-list navigator: a new empty row (it gets the column's name), the selected row
    // deleted without a question, a picture for the selected row from a file.
    bool appendComboRow();
    bool deleteComboRow();
    bool loadComboImage();

Q_SIGNALS:
    // Emitted each time the window is shown (tests drive the modal editor from here).
    void shown();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void load(const ColumnEditorValues &values);
    void showPage();
    void typeListChanged(int row);
    void okClicked();
    void restoreWorkingDirectory();
    int selectedComboRow() const;

    MessageSink &m_messages;
    SQLite::Database *m_db = nullptr;
    CommitHook m_commit;
    ColumnEditorState m_state;
    QString m_typeName;
    bool m_protectedUnlocked = false;
    bool m_inTypeChange = false;
    QString m_savedDirectory;

    QLineEdit *m_caption;
    QLineEdit *m_name;
    QCheckBox *m_visible;
    QCheckBox *m_protected;
    QComboBox *m_align;
    QLabel *m_typeCaption;
    QListWidget *m_typeList;
    QLabel *m_typeLabel;
    QStackedWidget *m_pages;
    QWidget *m_pageNo;
    QWidget *m_pageImage;
    QWidget *m_pageCombo;
    QSpinBox *m_imageWidth;
    QSpinBox *m_imageHeight;
    QTableView *m_comboGrid;
    QToolButton *m_comboAdd;
    QToolButton *m_comboDelete;
    QToolButton *m_comboImage;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    std::unique_ptr<ComboValueQuery> m_query;
    ComboValueModel *m_comboModel = nullptr;
};

} // namespace vellumix
