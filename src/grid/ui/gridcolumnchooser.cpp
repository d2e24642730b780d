// Column visibility window.
#include "gridcolumnchooser.h"

#include "grid/bandedview.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vellumix {

GridColumnChooser::GridColumnChooser(BandedView *view, QWidget *parent)
    : QDialog(parent, Qt::Tool), m_view(view), m_list(new QListWidget(this))
{
    setWindowTitle(u"Выбор колонок"_s);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(u"Отметьте колонки, которые нужно показать:"_s, this));
    layout->addWidget(m_list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(u"Закрыть"_s);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
    resize(260, 360);
    fill();
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        // fill() sets texts and check marks itself, and each of these raises itemChanged. The flag
        // keeps such changes from being written back to the columns as if the user had clicked.
        if (m_filling)
            return;
        // The item stores the column's name, not a pointer, so an item whose column has left the
        // view gives null here and the click is ignored.
        GridColumn *c = m_view->column(item->data(Qt::UserRole).toString());
        const bool checked = item->checkState() == Qt::Checked;
        if (!c)
            return;
        if (checked && (c->bandIndex() < 0 || c->bandIndex() >= m_view->bandCount()) &&
            m_view->bandCount() > 0)
            m_view->moveColumn(c, 0, 0, 1000); // a column whose band was removed comes back in the main band
        c->setVisible(checked);
    });
    connect(view, &BandedView::structureChanged, this, [this] { fill(); });
}

// Brings the list in line with the view: items are recreated only when the number, names or order
// of the columns differ, and texts and check marks are set in any case.
void GridColumnChooser::fill()
{
    m_filling = true;
    const QList<GridColumn *> cols = m_view->columns();
    bool same = m_list->count() == cols.size();
    for (int i = 0; same && i < cols.size(); ++i)
        same = m_list->item(i)->data(Qt::UserRole).toString() == cols[i]->name();
    // Items are updated in place when the columns are the same, so a change made from an item's
    // own signal never deletes that item under its feet.
    if (!same) {
        m_list->clear();
        for (const GridColumn *c : cols) {
            auto *item = new QListWidgetItem(m_list);
            item->setData(Qt::UserRole, c->name());
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        }
    }
    for (int i = 0; i < cols.size(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        item->setText(cols[i]->caption().isEmpty() ? cols[i]->fieldName() : cols[i]->caption());
        // A column without a band counts as hidden even when its own flag says visible. Checking
        // it moves it to band 0 in the handler above, otherwise the mark would not stay set.
        item->setCheckState(cols[i]->isVisible() && cols[i]->bandIndex() >= 0 ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
}

} // namespace vellumix
