#pragma once
// The in-memory master table as the word index's source: what the program indexes, since the
// table in the file is only written back when the catalog is saved. Every held row counts, also
// those a filter hides.

#include "search/indexsource.h"

namespace vellumix {

class Dataset;

class DatasetIndexSource final : public IndexSource
{
public:
    explicit DatasetIndexSource(const Dataset &dataset) : m_dataset(dataset) {}

    QStringList fieldNames() const override;
    // Rows in ascending "ID"; rows without an "ID" are skipped (they cannot be found again).
    void forEachRecord(const QList<int> &fields, const RecordVisitor &visit) const override;

    // The indexed text of one held row: the given fields joined as IndexText makes them.
    static void appendRecordText(QByteArray &out, const Dataset &dataset, int rawRow,
                                 const QList<int> &fields);

private:
    const Dataset &m_dataset;
};

} // namespace vellumix
