// The catalog tree window.

#include "catalogs/ui/tfrmtree.h"

#include "catalogs/catalogtree.h"

#include <QHeaderView>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vellumix {
namespace {

constexpr int kNodeHeight = 26;
constexpr int kColumnWidth = 532;

class NodeDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(kNodeHeight);
        return s;
    }
};

// The header sized in its own font. A standard header measures its sections in bold (as a
// highlighted section would be painted), which sets up a bold font at every start for a header
// that never highlights; only its height is used, as the column has a fixed width.
class NodeHeader final : public QHeaderView
{
public:
    using QHeaderView::QHeaderView;

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        if (highlightSections())
            return QHeaderView::sectionSizeFromContents(logicalIndex);
        ensurePolished();
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.section = logicalIndex;
        option.fontMetrics = fontMetrics();
        if (model())
            option.text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
        return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
    }
};

} // namespace

TfrmTree::TfrmTree(CatalogTree *catalogs, QWidget *parent)
    : QWidget(parent), m_catalogs(catalogs), m_view(new QTreeView(this))
{
    setObjectName(u"frmTree"_s);
    m_view->setObjectName(u"dxTree"_s);
    auto *header = new NodeHeader(Qt::Horizontal, m_view);
    // As a tree view sets up its own header.
    header->setSectionsMovable(true);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_view->setHeader(header);
    m_view->setRootIsDecorated(false);
    m_view->setItemsExpandable(false);
    m_view->setUniformRowHeights(true);
    m_view->setIconSize(QSize(24, 24));
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setItemDelegate(new NodeDelegate(m_view));
    m_view->setModel(catalogs);
    m_view->header()->setStretchLastSection(false);
    m_view->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    m_view->setColumnWidth(0, kColumnWidth);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    // Selection, not the current index: a view that gets the focus makes a row current without
    // selecting it, and that must not open a catalog.
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected) {
                if (!selected.indexes().isEmpty())
                    currentChanged(selected.indexes().first());
            });
    // A rebuilt list resets the model; the main window then refreshes with the open catalog.
    connect(catalogs, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_refreshing = true; });
    connect(catalogs, &QAbstractItemModel::modelReset, this, [this] { m_refreshing = false; });
}

TfrmTree::~TfrmTree() = default;

void TfrmTree::refresh(int catalogId)
{
    m_refreshing = true;
    const int row = catalogId - 1;
    if (row >= 0 && row < m_catalogs->rowCount()) {
        const QModelIndex index = m_catalogs->index(row);
        m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        m_view->scrollTo(index);
    } else {
        m_view->selectionModel()->clearSelection();
        m_view->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    m_refreshing = false;
}

void TfrmTree::currentChanged(const QModelIndex &current)
{
    if (m_refreshing || !current.isValid())
        return;
    const int id = current.row() + 1;
    if (m_catalogs->openById(QString::number(id)))
        Q_EMIT catalogPicked(id);
}

} // namespace vellumix
