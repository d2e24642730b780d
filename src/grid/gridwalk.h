#pragma once
// The grid as its exports and printouts see it: every master row in view order with all groups
// open, each followed by its detail rows, whether or not it is expanded on screen. One walk
// feeds the Excel and XML writers and the report printer, so they always agree.

#include "viewrows.h"

#include <QLocale>

#include <functional>

namespace vellumix {

class GridDataSource;
class GridDetailProvider;

struct GridWalkInput
{
    const BandedView *master = nullptr;
    const GridDataSource *masterSource = nullptr;
    const BandedView *detail = nullptr; // the detail pattern; null: no detail level
    GridDetailProvider *details = nullptr;
    ViewRows::RowFilter masterFilter; // an extra filter of the owner (word search)
    QLocale locale;
};

struct GridLine
{
    enum class Kind
    {
        Header,
        Group,
        Row,
        DetailHeader
    };
    Kind kind = Kind::Row;
    bool detail = false; // a line of a detail table
    int depth = 0;       // indentation: group depth, +1 inside a detail table
    const BandedView *view = nullptr;
    const GridDataSource *source = nullptr;
    const ViewRows *rows = nullptr;
    int row = -1;   // Row: source row
    int group = -1; // Group: group index in rows
};

// Calls visit for each line; the sources and row sets it points to live for the call only.
void walkGrid(const GridWalkInput &input, const std::function<void(const GridLine &)> &visit);

} // namespace vellumix
