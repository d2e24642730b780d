#pragma once
// The rows one view shows over one data source: the rows passing the filter, in sort order,
// cut into group levels, with the expanded state of each group. Rebuilding orders an index
// vector (typed sort keys read once per row); nothing of the data is copied. Without grouping
// the display rows are the ordered rows themselves and nothing per row is stored beyond the
// index vector, so a view of 100 rows and one of 100,000 cost the same to paint.

#include "bandedview.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <vector>

namespace vellumix {

class GridDataSource;

class ViewRows final
{
public:
    struct Group
    {
        int level = 0;
        int first = 0; // position of the first row in order()
        int count = 0;
        int parent = -1;
        int sourceRow = -1; // first data row of the group: its value names the group
        QString path;       // level and values of the group and its parents; survives rebuilds
    };
    struct Entry
    {
        enum class Kind : quint8
        {
            Data,
            Group
        };
        Kind kind = Kind::Data;
        int level = 0; // group depth: data rows sit one deeper than their group
        int index = 0; // Data: position in order(); Group: index into groups()
    };

    using RowFilter = std::function<bool(int sourceRow)>;

    void rebuild(const BandedView &view, const GridDataSource *source, const RowFilter &extra = {});
    void clear();

    const std::vector<int> &order() const { return m_order; }
    int rowCount() const { return int(m_order.size()); }
    const std::vector<Group> &groups() const { return m_groups; }
    int groupLevelCount() const { return m_levels; }
    const QList<GridColumn *> &groupColumns() const { return m_groupColumns; }

    // Display rows (groups and data rows of expanded groups).
    int entryCount() const;
    Entry entry(int i) const;
    // Display row of a data row of the source, -1 when filtered out or inside a collapsed group.
    int entryOfSourceRow(int sourceRow) const;
    // Position in order() of a source row, -1 when filtered out.
    int positionOfSourceRow(int sourceRow) const;

    bool isGroupExpanded(int group) const;
    void setGroupExpanded(int group, bool expanded);
    void setAllGroupsExpanded(bool expanded);
    void setGroupsExpandedByDefault(bool expanded) { m_defaultExpanded = expanded; }

    // Source rows of a group (all levels below it).
    std::vector<int> groupRows(int group) const;
    // Summary of a group (-1: every row) over the given item, as a number.
    QVariant summary(const GridSummaryItem &item, int group) const;
    QString summaryText(const GridSummaryItem &item, int group, const QLocale &locale = QLocale()) const;
    // "Caption : value" for a group row, followed by the group summaries.
    QString groupText(int group, const QLocale &locale = QLocale()) const;

private:
    void buildEntries() const;
    QVariant groupValue(const Group &g) const;

    const BandedView *m_view = nullptr;
    const GridDataSource *m_source = nullptr;
    std::vector<int> m_order;
    std::vector<Group> m_groups;
    QList<GridColumn *> m_groupColumns;
    QList<int> m_groupFields;
    int m_levels = 0;
    bool m_defaultExpanded = true;
    QSet<QString> m_toggled; // paths whose state differs from the default
    mutable std::vector<Entry> m_entries;
    mutable bool m_entriesValid = false;
    mutable std::vector<int> m_positionOf; // source row -> position, built on demand
    mutable std::vector<int> m_entryOfPosition;
    mutable QHash<QString, QVariant> m_summaryCache;
};

} // namespace vellumix
