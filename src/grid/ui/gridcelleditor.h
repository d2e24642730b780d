#pragma once
// The one editor widget of a grid: created on the cell being edited, for the column's kind
// (line edit with button and completion, number in the user's notation, date, image combo),
// removed when the edit ends. Enter commits, Esc cancels, leaving the editor commits.

#include "grid/gridcolumn.h"

#include <QLocale>
#include <QWidget>

class QLineEdit;
class QDateEdit;
class QComboBox;

namespace vellumix {

class GridCellEditor final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GridCellEditor)
public:
    GridCellEditor(const GridColumn *column, const QVariant &value, const QLocale &locale, QWidget *parent);

    // The edited value; false when the text is not a value of the column's kind.
    bool value(QVariant *out) const;
    void setInitialText(const QString &text);
    QWidget *inner() const { return m_inner; }

Q_SIGNALS:
    void commitRequested(int moveColumns); // 0: stay; +1/-1: Tab / Shift+Tab
    void cancelRequested();
    void buttonClicked();
    void comboAboutToShow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    GridEditorKind m_kind;
    QLocale m_locale;
    QWidget *m_inner = nullptr;
    QLineEdit *m_line = nullptr;
    QDateEdit *m_date = nullptr;
    QComboBox *m_combo = nullptr;
    QVariant m_original;
};

} // namespace vellumix
