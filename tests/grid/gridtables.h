#pragma once
// Small tables written in the tests: a header line "ID:i|Name|Price:f|Day:d|Done:b" and one
// line per row, cells split by '|'. Types: i integer, f double, d ISO date, b boolean, none
// text; an empty cell is null.

#include "grid/bandedview.h"
#include "grid/memorygridsource.h"

#include <memory>

namespace vellumix::test {

std::unique_ptr<MemoryGridSource> table(const QString &text);
// Fills a detail provider: the header plus a link column name; rows go to the master id found
// in that column.
void fillDetails(MemoryDetailProvider &provider, const QString &link, const QString &text);
// A view with one column per field of the header (column name = "t_" + field).
std::unique_ptr<BandedView> viewFor(const MemoryGridSource &source,
                                    const QString &name = QStringLiteral("view"));
// Texts of column `field` down the ordered rows of a view.
QStringList columnTexts(const BandedView &view, const MemoryGridSource &source, const QString &field);
// Reads one entry of a zip archive (empty when missing).
QByteArray zipEntry(const QString &zipPath, const QString &entry);

} // namespace vellumix::test
