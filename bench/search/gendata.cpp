// search-bench-data FOLDER RECORDS [SEED]: writes a benchmark catalog to FOLDER (see benchdata.h)
// and FOLDER/queries.txt, one "label<TAB>phrase" per line.

#include "benchdata.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

using namespace Qt::StringLiterals;

// Checks the arguments, writes the catalog and saves its queries as UTF-8 text. A record count
// that is not a positive number ends the program with 2 before anything is written, as toInt()
// gives 0 for other text. Without SEED, writeCatalog() uses its default.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3 || args.at(2).toInt() <= 0) {
        std::fprintf(stderr, "usage: search-bench-data FOLDER RECORDS [SEED]\n");
        return 2;
    }
    const QString folder = args.at(1);
    const auto queries = args.size() > 3
                             ? vellumix::bench::writeCatalog(folder, args.at(2).toInt(), args.at(3).toUInt())
                             : vellumix::bench::writeCatalog(folder, args.at(2).toInt());
    // Opening a file does not create its folder; writeCatalog() has done that by now.
    QFile out(folder + u"/queries.txt"_s);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    for (const auto &q : queries)
        out.write((q.label + u'\t' + q.phrase + u'\n').toUtf8());
    return 0;
}
