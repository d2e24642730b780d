// Record texts from the column store of a dataset, taking the typed values directly where the
// kind allows (text, numbers) and the value otherwise.

#include "search/datasetindexsource.h"

#include "core/dataset.h"

#include <algorithm>

namespace vellumix {

// Feeds the word index from the rows a dataset holds in memory. forEachRecord() pairs each row's
// ID with its raw row number, puts the pairs in ID order and hands the visitor one text per row.
// appendRecordText() builds that text and is static, so a single changed row can be turned into
// text in the same way.
QStringList DatasetIndexSource::fieldNames() const
{
    return m_dataset.fieldNames();
}

void DatasetIndexSource::appendRecordText(QByteArray &out, const Dataset &dataset, int rawRow,
                                          const QList<int> &fields)
{
    bool first = true;
    for (const int f : fields) {
        // The separator comes before the null test, so a null field still takes its place: "a",
        // null, "b" gives two spaces between a and b, just as IndexText::join() does.
        if (!first)
            out += IndexText::kSeparator;
        first = false;
        const DatasetColumn &column = dataset.column(f);
        if (column.isNull(rawRow))
            continue;
        switch (column.def().kind) {
        case FieldKind::Text:
        case FieldKind::Memo:
            out += column.textAt(rawRow).toUtf8();
            break;
        case FieldKind::Integer:
            out += QByteArray::number(column.intAt(rawRow));
            break;
        case FieldKind::Float:
            IndexText::appendDouble(out, column.realAt(rawRow));
            break;
        default:
            IndexText::appendValue(out, column.value(rawRow));
            break;
        }
    }
}

void DatasetIndexSource::forEachRecord(const QList<int> &fields, const RecordVisitor &visit) const
{
    const int idField = m_dataset.fieldIndex(QStringLiteral("ID"));
    if (idField < 0)
        return;
    const DatasetColumn &ids = m_dataset.column(idField);
    // Pairs compare by ID first and raw row second, so rows sharing an ID are visited in raw
    // order. Rows (5, 0) and (2, 1) are visited as 2, then 5.
    std::vector<std::pair<qint64, int>> order;
    order.reserve(size_t(m_dataset.rawRowCount()));
    const bool intIds = ids.storage() == DatasetColumn::Storage::Int;
    for (int raw = 0; raw < m_dataset.rawRowCount(); ++raw) {
        if (!ids.isNull(raw))
            order.emplace_back(intIds ? ids.intAt(raw) : ids.value(raw).toLongLong(), raw);
    }
    // Loaded rows are in key order already; rows added since may not be.
    if (!std::is_sorted(order.begin(), order.end()))
        std::sort(order.begin(), order.end());
    QByteArray text;
    for (const auto &[id, raw] : order) {
        text.clear();
        appendRecordText(text, m_dataset, raw, fields);
        // The buffer is reused for the next record, so the pointer holds good only during the
        // call; a visitor that keeps the text must copy it.
        visit(id, text.constData(), int(text.size()));
    }
}

} // namespace vellumix
