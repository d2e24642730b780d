#pragma once
// The outcome of one word search: the sorted "ID"s of the matching master records. An empty
// result is no filter at all: the grid then shows every record.

#include <QtGlobal>

#include <algorithm>
#include <vector>

namespace vellumix {

class SearchResult final
{
public:
    SearchResult() = default;
    // ids ascending, without repeats (as the index returns them).
    explicit SearchResult(std::vector<qint64> ids) : m_ids(std::move(ids)) {}

    // True when the search found at least one record, the only case in which it filters.
    bool isActive() const { return !m_ids.empty(); }
    bool contains(qint64 id) const { return std::binary_search(m_ids.begin(), m_ids.end(), id); }
    const std::vector<qint64> &ids() const { return m_ids; }
    qsizetype size() const { return qsizetype(m_ids.size()); }

private:
    std::vector<qint64> m_ids;
};

} // namespace vellumix
