// One combined filter function installed on the dataset; parts are tested in the order they were
// first set.

#include "search/recordfilterchain.h"

#include <algorithm>
#include <memory>

namespace vellumix {

// Combines several named filter functions into the single one a dataset can hold. Callers get the
// dataset's chain from of() and change it with setPart(), which ends in install(), where the
// combined function is built anew from m_parts. The chain is a child of the dataset and is deleted
// along with it.
RecordFilterChain::RecordFilterChain(Dataset &dataset) : QObject(&dataset), m_dataset(dataset)
{
    setObjectName(QStringLiteral("RecordFilterChain"));
}

RecordFilterChain &RecordFilterChain::of(Dataset &dataset)
{
    if (auto *chain = dataset.findChild<RecordFilterChain *>(QString(), Qt::FindDirectChildrenOnly))
        return *chain;
    // The parent owns the new object. It has no parts yet and leaves the dataset's filter alone
    // until the first setPart().
    return *new RecordFilterChain(dataset);
}

void RecordFilterChain::setPart(const QString &name, Dataset::RecordFilter filter)
{
    auto it = std::find_if(m_parts.begin(), m_parts.end(), [&](const Part &p) { return p.name == name; });
    if (!filter) {
        // Removing a part that is not set returns before install(), so the rows are not worked out
        // again for nothing.
        if (it == m_parts.end())
            return;
        m_parts.erase(it);
    } else if (it == m_parts.end()) {
        m_parts.push_back({name, std::move(filter)});
    } else {
        // Replacing keeps the part's place in the test order; removing it and setting it again
        // moves it to the end.
        it->filter = std::move(filter);
    }
    install();
}

bool RecordFilterChain::hasPart(const QString &name) const
{
    return std::any_of(m_parts.begin(), m_parts.end(), [&](const Part &p) { return p.name == name; });
}

QStringList RecordFilterChain::partNames() const
{
    QStringList names;
    for (const Part &p : m_parts)
        names.append(p.name);
    return names;
}

void RecordFilterChain::refilter()
{
    // Setting the filter again, even with the same functions, is what makes the dataset test its
    // rows anew.
    install();
}

void RecordFilterChain::install()
{
    if (m_parts.empty()) {
        m_dataset.clearFilter();
        return;
    }
    if (m_parts.size() == 1) {
        m_dataset.setFilter(m_parts.front().filter);
        return;
    }
    // A copy of the parts: the dataset keeps the function while parts change here.
    auto parts = std::make_shared<std::vector<Dataset::RecordFilter>>();
    for (const Part &p : m_parts)
        parts->push_back(p.filter);
    // The lambda holds the list by shared pointer, so copying the function does not copy the
    // parts, and the list lives as long as the last copy. Testing stops at the first part that
    // refuses the row.
    m_dataset.setFilter([parts](const Dataset &dataset, int rawRow) {
        for (const auto &f : *parts) {
            if (!f(dataset, rawRow))
                return false;
        }
        return true;
    });
}

} // namespace vellumix
