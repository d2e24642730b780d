#pragma once
// Generated catalogs for the word index benchmarks: a master table tblCurrent of about twelve
// words per record (three in Name, six in Description, a colour, a price of two number words),
// the system fields filled, words from a generated Cyrillic vocabulary with a skewed frequency
// and mixed letter case.

#include <QString>
#include <QStringList>

namespace vellumix::bench {

struct BenchQuery
{
    QString label;
    QString phrase;
};

// Writes folder/Data/database.edb (replacing it) and returns queries for it: a rare phrase, a
// frequent word pair, the most common word, a phrase nobody wrote.
QList<BenchQuery> writeCatalog(const QString &folder, int records, unsigned seed = 20240601u);

// Random record texts of the same make, for re-indexing.
QStringList randomTexts(int count, unsigned seed);

} // namespace vellumix::bench
