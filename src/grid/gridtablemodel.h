#pragma once
// One view's rows as a Qt item model: group rows and data rows as model rows, the visible
// columns as model columns. For accessibility, tools and tests; the grid widget paints from
// the same ViewRows without going through it. It follows the source by model resets.

#include "viewrows.h"

#include <QAbstractTableModel>
#include <QLocale>

namespace vellumix {

class GridDataSource;

class GridTableModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GridTableModel)
public:
    // Roles beyond Qt's: the source row of a data row (-1 for a group row), and whether the
    // row is a group row.
    enum Role
    {
        SourceRowRole = Qt::UserRole + 1,
        IsGroupRole
    };

    GridTableModel(BandedView *view, GridDataSource *source, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const ViewRows &rows() const { return m_rows; }
    void setLocale(const QLocale &locale) { m_locale = locale; }
    void setGroupExpanded(int modelRow, bool expanded);

private:
    void rebuild();

    BandedView *m_view;
    GridDataSource *m_source;
    ViewRows m_rows;
    QList<GridColumn *> m_columns;
    QLocale m_locale;
};

} // namespace vellumix
