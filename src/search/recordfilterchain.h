#pragma once
// The record filter of the master dataset, shared by everything that narrows the master rows.
// A dataset holds one filter function; the word search and any other narrowing (a column filter
// kept on the dataset) each set a named part here, and the dataset gets the AND of all parts, so a
// row is visible only when it passes every one. With no part the dataset is not filtered at all.
//
// The chain of a dataset is found (or made, as a child of the dataset) with of(); nothing else
// should call Dataset::setFilter on that dataset, or the parts are lost until the next change.

#include "core/dataset.h"

#include <QObject>
#include <QString>

#include <vector>

namespace vellumix {

class RecordFilterChain final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordFilterChain)
public:
    static RecordFilterChain &of(Dataset &dataset);

    // Sets or replaces a part; an empty filter removes it. The dataset's visible rows are worked
    // out anew (and it emits reset()).
    void setPart(const QString &name, Dataset::RecordFilter filter);
    void removePart(const QString &name) { setPart(name, {}); }
    bool hasPart(const QString &name) const;
    QStringList partNames() const;
    // Works the visible rows out again, for a part whose answers changed.
    void refilter();

private:
    explicit RecordFilterChain(Dataset &dataset);
    void install();

    struct Part
    {
        QString name;
        Dataset::RecordFilter filter;
    };
    Dataset &m_dataset;
    std::vector<Part> m_parts;
};

} // namespace vellumix
