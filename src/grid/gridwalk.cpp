// The export walk over master rows, groups and detail tables.
#include "gridwalk.h"

#include "griddatasource.h"

namespace vellumix {

namespace {

// Builds its own row set for one view, opens all groups and hands each entry to visit as a line,
// header first. Under a master row it calls itself once for the detail table, so depth adds up
// from the master row's depth. Row sets and detail sources are locals, which limits how long a
// line's pointers last.
void walkView(const BandedView &view, const GridDataSource &source, const ViewRows::RowFilter &filter,
              bool detail, int baseDepth, const GridWalkInput &input,
              const std::function<void(const GridLine &)> &visit)
{
    ViewRows rows;
    rows.rebuild(view, &source, filter);
    rows.setAllGroupsExpanded(true);
    GridLine header;
    header.kind = detail ? GridLine::Kind::DetailHeader : GridLine::Kind::Header;
    header.detail = detail;
    header.depth = baseDepth;
    header.view = &view;
    header.source = &source;
    header.rows = &rows;
    visit(header);
    const int n = rows.entryCount();
    for (int i = 0; i < n; ++i) {
        const ViewRows::Entry e = rows.entry(i);
        GridLine line;
        line.detail = detail;
        line.view = &view;
        line.source = &source;
        line.rows = &rows;
        // A master row of level 2 has depth 2, its detail header 3, and a detail entry of level 1
        // has 4.
        line.depth = baseDepth + e.level;
        if (e.kind == ViewRows::Entry::Kind::Group) {
            line.kind = GridLine::Kind::Group;
            line.group = e.index;
            visit(line);
            continue;
        }
        line.kind = GridLine::Kind::Row;
        line.row = rows.order()[size_t(e.index)];
        visit(line);
        // The detail flag ends the recursion after one level.
        if (!detail && input.detail && input.details && input.detail->columnCount() > 0) {
            const std::shared_ptr<GridDataSource> d = input.details->detailSource(source.rowId(line.row));
            // An empty detail table gives no header line, and the master filter is not passed on.
            if (d && d->rowCount() > 0)
                walkView(*input.detail, *d, {}, true, line.depth + 1, input, visit);
        }
    }
}

} // namespace

void walkGrid(const GridWalkInput &input, const std::function<void(const GridLine &)> &visit)
{
    if (!input.master || !input.masterSource)
        return;
    walkView(*input.master, *input.masterSource, input.masterFilter, false, 0, input, visit);
}

} // namespace vellumix
