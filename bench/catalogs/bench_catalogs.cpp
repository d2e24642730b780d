// Benchmarks of the catalogs subsystem: listing a workspace, reading a parameter, checking a
// password, building a template.

#include "catalogs/catalogfolder.h"
#include "catalogs/catalogparameters.h"
#include "catalogs/passworddigest.h"
#include "catalogs/templatebuilder.h"
#include "catalogs/workspace.h"
#include "core/documentstore.h"
#include "platform/messages.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using namespace vellumix;

namespace {

// Times four catalog operations on folders made in temporary directories from the templates in the
// source tree. The scan and parameter benchmarks take their folders from one cache of workspaces,
// keyed by size and filled on first use, while the build benchmark writes to a directory of its
// own. Setup stands before each state loop, so only the loop body is timed. Both the templates
// root and the workspace paths end in a slash, and callers append names to them directly.
QString templatesRoot()
{
    return QStringLiteral(VELLUMIX_SOURCE_DIR) + u"/templates/Databases/"_s;
}

// A workspace of n copies of the fabrics template, built once per size.
const QString &workspaceOf(int n)
{
    static QTemporaryDir dir;
    static QHash<int, QString> made;
    if (!made.contains(n)) {
        const QString work = dir.path() + u"/ws"_s + QString::number(n) + u'/';
        const QString first = work + u"c0/"_s;
        // Only c0 is built from the template and the rest are copies of its files, so a workspace
        // of 100 costs one build and 99 copies.
        templatebuilder::build(templatesRoot() + u"Ткани"_s, first);
        for (int i = 1; i < n; ++i)
            catalogfolder::copyTree(first, work + u'c' + QString::number(i));
        made.insert(n, work);
    }
    // The reference points into the hash, where an insert for another size may move the entries,
    // so finish with it before asking for a new size.
    return made[n];
}

void BM_ScanWorkspace(benchmark::State &state)
{
    const QString &work = workspaceOf(int(state.range(0)));
    ScriptedMessages messages;
    for (auto _ : state) {
        const auto list = workspace::scan(work, messages);
        benchmark::DoNotOptimize(list->size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ScanWorkspace)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_ReadParameter(benchmark::State &state)
{
    const QString db = catalogfolder::databaseFile(workspaceOf(1) + u"c0/"_s);
    SQLite::Database database(db.toStdString(), SQLite::OPEN_READWRITE);
    DocumentStore store(&database);
    CatalogParameters params(&store);
    for (auto _ : state)
        benchmark::DoNotOptimize(params.read(param::PasswordDBAccess));
}
BENCHMARK(BM_ReadParameter)->Unit(benchmark::kMicrosecond);

void BM_PasswordCheck(benchmark::State &state)
{
    // The digest is computed once outside the loop, leaving only the comparison in the timing.
    const QString stored = passworddigest::digest(u"пароль"_s);
    for (auto _ : state)
        benchmark::DoNotOptimize(passworddigest::matches(u"пароль"_s, stored));
}
BENCHMARK(BM_PasswordCheck)->Unit(benchmark::kMillisecond);

void BM_BuildTemplate(benchmark::State &state)
{
    QTemporaryDir dir;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            templatebuilder::build(templatesRoot() + u"Мебель"_s, dir.path() + u"/t/"_s).ok);
}
BENCHMARK(BM_BuildTemplate)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
