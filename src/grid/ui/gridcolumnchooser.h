#pragma once
// The column customization window: every column of a view with a check box for its
// visibility. Changes apply at once; hidden columns come back from here.

#include <QDialog>

class QListWidget;

namespace vellumix {

class BandedView;

class GridColumnChooser final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GridColumnChooser)
public:
    explicit GridColumnChooser(BandedView *view, QWidget *parent = nullptr);
    QListWidget *list() const { return m_list; }

private:
    void fill();
    BandedView *m_view;
    QListWidget *m_list;
    bool m_filling = false;
};

} // namespace vellumix
