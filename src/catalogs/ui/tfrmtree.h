#pragma once
// The catalog tree frmTree: a one-column tree ("Название", 532 wide, nodes 26 high) over the
// catalog list, node i showing the Name and the 24x24 picture of the catalog with ID i + 1. The
// main window puts it into the panel of the dock "Каталоги". Picking a node opens that catalog;
// selections made while the tree is refreshed open nothing.

#include <QWidget>

class QTreeView;

namespace vellumix {

class CatalogTree;

class TfrmTree final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmTree)

public:
    explicit TfrmTree(CatalogTree *catalogs, QWidget *parent = nullptr);
    ~TfrmTree() override;

    // Refresh: the nodes follow the list; the node of the open catalog (ID catalogId) is selected.
    void refresh(int catalogId);
    QTreeView *view() const { return m_view; }

Q_SIGNALS:
    // The user picked the catalog with this ID; it was asked to open. The main window then runs
    // actionDBBarCreateSelect.
    void catalogPicked(int id);

private:
    void currentChanged(const QModelIndex &current);

    CatalogTree *m_catalogs;
    QTreeView *m_view;
    bool m_refreshing = false;
};

} // namespace vellumix
