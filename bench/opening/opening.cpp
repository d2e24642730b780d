// bench_opening: the catalog-opening road without a window, for timing.
//   bench_opening grow CATALOG ROWS PASSWORD   copies the catalog's records until it holds ROWS,
//                                             sets its access password and a cursor position
//   bench_opening open CATALOG PASSWORD [RUNS] opens it RUNS times (1 by default) in a process
//                                             of its own and prints the times in milliseconds
// The open runs the whole road: the password prompt is answered, the value lists, the schema and
// the parameters are read, both views' columns and cards are built, the master table is loaded
// and the cursor returned.

#include "catalogs/catalogdatabase.h"
#include "catalogs/catalogopening.h"
#include "catalogs/catalogparameters.h"
#include "catalogs/passworddigest.h"
#include "catalogs/passwordprompt.h"
#include "core/dmmodule.h"
#include "core/documentstore.h"
#include "core/mainstate.h"
#include "grid/bandedview.h"
#include "platform/messages.h"
#include "platform/registrystore.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace vellumix;

namespace {

int grow(const QString &catalog, qint64 rows, const QString &password)
{
    auto c = CatalogDatabase::open(CatalogDatabase::databasePath(catalog));
    SQLite::Database &db = c->db();
    QStringList columns, select;
    for (const FieldDef &f : c->fields(u"tblCurrent"_s)) {
        if (f.name == u"ID"_s)
            continue;
        columns << quoteIdentifier(f.name);
        // Copies show the picture of the record they were copied from.
        select << (f.name.contains(u"TImage"_s)
                       ? u"COALESCE(NULLIF("_s + quoteIdentifier(f.name) + u", ''), CAST(ID AS TEXT))"_s
                       : quoteIdentifier(f.name));
    }
    SQLite::Transaction t(db);
    qint64 have = db.execAndGet("SELECT count(*) FROM tblCurrent").getInt64();
    while (have < rows) {
        const qint64 take = std::min(have, rows - have);
        const QString sql = u"INSERT INTO tblCurrent ("_s + columns.join(u", "_s) + u") SELECT "_s +
                            select.join(u", "_s) + u" FROM tblCurrent ORDER BY ID LIMIT "_s +
                            QString::number(take);
        db.exec(sql.toStdString());
        have += take;
    }
    DocumentStore store(&db);
    CatalogParameters params(&store);
    params.write(param::PasswordDBAccess, passworddigest::digest(password));
    params.write(param::CursorCurrentPosition, QString::number(rows / 2));
    t.commit();
    std::printf("%lld records\n", static_cast<long long>(have));
    return 0;
}

int open(const QString &catalog, const QString &password, int runs)
{
    QTemporaryDir home;
    RegistryStore::setRootFolderForTests(home.path());
    TdmModule dm(TdmModule::Location{home.filePath(u"vellumix"_s), home.path(), false});
    MainWindowState state;
    ScriptedPasswordPrompt prompt;
    ScriptedMessages messages;
    BandedView master(u"cxTableView"_s), detail(u"cxTableViewDetail"_s), masterCard(u"cxLineView"_s),
        detailCard(u"cxDetailsLineView"_s);
    QTextDocument description;
    CatalogOpening road(dm, state, prompt, messages);
    road.setViews({&master, &detail, &masterCard, &detailCard});
    road.setDescription(&description);
    const CatalogEntry entry{1, {}, u"Ткани"_s, catalog, {}};
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        // Every run opens it as another catalog, so the password is asked each time.
        road.disconnectDB();
        prompt.setNextAnswer(password);
        QElapsedTimer timer;
        timer.start();
        const CatalogOpening::Outcome outcome = road.open(entry);
        times << timer.nsecsElapsed() / 1e6;
        if (outcome != CatalogOpening::Outcome::Opened || !messages.shown().isEmpty()) {
            std::fprintf(stderr, "the catalog did not open%s\n",
                         messages.shown().isEmpty() ? "" : qPrintable(u": "_s + messages.shown()[0].text));
            return 1;
        }
    }
    std::sort(times.begin(), times.end());
    std::printf("%d records, %d columns, cursor on row %d: median %.1f ms, best %.1f ms\n",
                road.master().recordCount(), master.columnCount(), road.master().recNo(),
                times[times.size() / 2], times.front());
    RegistryStore::setRootFolderForTests(QString());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The description editor's document needs the application's fonts.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 5 && args[1] == u"grow"_s)
        return grow(args[2], args[3].toLongLong(), args[4]);
    if (args.size() >= 4 && args[1] == u"open"_s)
        return open(args[2], args[3], args.size() >= 5 ? args[4].toInt() : 1);
    std::fprintf(stderr, "usage: bench_opening grow CATALOG ROWS PASSWORD | open CATALOG PASSWORD [RUNS]\n");
    return 2;
}
