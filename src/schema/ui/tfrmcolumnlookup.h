#pragma once
// The value chooser frmColumnLookup, caption "Выберите значение": the lookup values of the
// focused column in a list. Double click or Enter chooses the selected line (empty text when no
// line is selected) and closes with OK; Esc closes with Cancel. The mouse is led onto the list:
// on its first resize and on every later show the pointer goes 40 pixels right of and below the
// window's top-left corner. choose() runs the whole cell-button sequence and puts the pointer
// back where it was.

#include <QDialog>
#include <QStringList>

#include <optional>

class QListWidget;

namespace vellumix {

class Dataset;

class TfrmColumnLookup final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmColumnLookup)

public:
    explicit TfrmColumnLookup(QWidget *parent = nullptr);
    ~TfrmColumnLookup() override;

    // The values as given (lookup::columnValues sorts them); no line selected.
    void setValues(const QStringList &values);
    QStringList values() const;
    // The chosen value after OK.
    const QString &chosen() const { return m_chosen; }
    QListWidget *list() const { return m_list; }

    // The cell button: remembers the pointer, moves it 30 pixels right of and below the
    // chooser's top-left corner, fills the list, shows the chooser modally and puts the pointer
    // back. The chosen value on OK; nothing on Cancel.
    std::optional<QString> choose(const QStringList &values);

    // The offsets the pointer is moved by.
    static constexpr int OpenOffset = 30;
    static constexpr int ShownOffset = 40;

Q_SIGNALS:
    // Emitted each time the window is shown (tests drive the modal chooser from here).
    void shown();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pick();
    void movePointer(int offset);

    QListWidget *m_list;
    QString m_chosen;
    bool m_resized = false;
};

// OK of the chooser: the focused view's table goes into edit state unless it is editing already
// (a row being inserted stays in insert), and the focused column's field takes the chosen value.
// False when there is no current row, the field is unknown or the table refuses to edit.
bool applyLookupChoice(Dataset &table, const QString &field, const QString &value);

} // namespace vellumix
