#pragma once
// The filter editor: the condition tree of a grid filter (groups joined by "И"/"ИЛИ", optionally
// negated, and conditions of column, operator and values), an active flag and the text form,
// which can be edited directly. It edits a working copy; the owner applies filter() to a view.

#include "grid/bandedview.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vellumix {

class GridFilterEditor final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GridFilterEditor)
public:
    explicit GridFilterEditor(QWidget *parent = nullptr);

    // Columns offered come from this view (visible or not).
    void setView(BandedView *view);
    void setFilter(const GridFilter &filter);
    GridFilter filter() const;

    // Editing operations (also used by the buttons); path = child indexes from the root.
    QList<int> currentPath() const;
    void setCurrentPath(const QList<int> &path);
    void addCondition(const QString &column, FilterOperator op, const QVariantList &values);
    void addGroup(FilterNode::Join join);
    void removeCurrent();
    void setCurrentJoin(FilterNode::Join join);
    void setCurrentNegated(bool negated);
    // Parses the text field; false (and a message under it) when the text is not a filter.
    bool applyText(const QString &text);

    QTreeWidget *tree() const { return m_tree; }

Q_SIGNALS:
    void filterChanged();

private:
    FilterNode *nodeAt(const QList<int> &path);
    FilterNode *currentGroup(QList<int> *groupPath);
    void refill(const QList<int> &select);
    void showCurrent();
    void writeCurrentCondition();
    QString describe(const FilterNode &n) const;
    QString captionOf(const QString &column) const;

    QPointer<BandedView> m_view;
    FilterNode m_root = FilterNode::group(FilterNode::Join::And);
    bool m_active = true;
    bool m_updating = false;
    QTreeWidget *m_tree;
    QCheckBox *m_activeBox;
    QComboBox *m_join;
    QCheckBox *m_not;
    QComboBox *m_column;
    QComboBox *m_op;
    QLineEdit *m_value1;
    QLineEdit *m_value2;
    QLineEdit *m_text;
    QLabel *m_error;
};

} // namespace vellumix
