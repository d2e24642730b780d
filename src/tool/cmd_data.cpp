// vellumix-tool import / export: a catalog's master (or detail) rows to and from UTF-8 CSV; and the
// hidden bench-data commands that time loading and saving the master table.

#include "catalogs/catalogdatabase.h"
#include "core/datasetcsv.h"
#include "core/datasetsql.h"
#include "core/memorydataset.h"
#include "tool/toolcatalog.h"
#include "tool/toolcommand.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vellumix::tool {
namespace {

// Options may stand anywhere among the arguments. An unknown one is refused and not taken for a
// file name. The comma expression prints the message first and then yields the exit code.
int importCommand(const QStringList &args, Io &io)
{
    QStringList positional;
    bool details = false;
    for (const QString &a : args) {
        if (a == u"--details")
            details = true;
        else if (a.startsWith(u"--"))
            return io.err << "vellumix-tool import: unknown option " << a << '\n', BadArguments;
        else
            positional << a;
    }
    if (positional.size() != 2) {
        io.err << "usage: vellumix-tool import CATALOGFOLDER FILE.csv [--details]\n";
        return BadArguments;
    }
    // The CSV is read in full before the catalog is opened, so an unreadable file is reported
    // without touching the database.
    QFile file(positional[1]);
    if (!file.open(QIODevice::ReadOnly)) {
        io.err << "vellumix-tool import: cannot read \"" << QDir::toNativeSeparators(positional[1]) << "\"\n";
        return NotFound;
    }
    const QByteArray bytes = file.readAll();
    auto catalog = openCatalog(positional[0], io);
    if (!catalog)
        return NotFound;
    csv::ImportOptions options;
    // With --details the rows go into the details table, and the import is also told which table
    // is its master.
    if (details)
        options.masterTable = catalogtables::Current;
    const csv::ImportResult r = csv::importCsv(
        catalog->db(), details ? catalogtables::Details : catalogtables::Current, bytes, options);
    if (!r.ok) {
        io.err << QDir::toNativeSeparators(positional[1]);
        // The line number is added only when the error has one, as in "rows.csv:12: ...". A
        // failure that belongs to no line prints just the path and the text.
        if (r.line > 0)
            io.err << ':' << r.line;
        io.err << ": " << r.error << "; nothing was imported\n";
        return NotFound;
    }
    // The count goes to standard error like the other messages, so standard output stays empty.
    io.err << "imported " << r.rows << " rows\n";
    return Ok;
}

int exportCommand(const QStringList &args, Io &io)
{
    if (args.size() != 2) {
        io.err << "usage: vellumix-tool export CATALOGFOLDER FILE.csv\n";
        return BadArguments;
    }
    auto catalog = openCatalog(args[0], io);
    if (!catalog)
        return NotFound;
    const QByteArray text = csv::exportCsv(catalog->db(), catalogtables::Current);
    QSaveFile out(args[1]);
    // QSaveFile writes to a temporary file and replaces the target only in commit(). If the open
    // or the write fails, commit() is not reached and an existing export stays as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
        io.err << "vellumix-tool export: cannot write \"" << QDir::toNativeSeparators(args[1]) << "\"\n";
        return NotFound;
    }
    return Ok;
}

// --- benchmarks

// The 16 catalog columns of the benchmark table; with ID, GUID, TS and Wizard 20 in all.
FieldDefs benchColumns()
{
    // The names matter beyond this function: benchSaveOne() edits tblCurrent1 as a text and
    // benchSaveAll() edits tblCurrent9 as a number. The _TImage suffix marks the column that
    // benchGenerate() leaves empty.
    FieldDefs f;
    for (int i = 1; i <= 8; ++i)
        f.append({u"tblCurrent"_s + QString::number(i), FieldKind::Text, 512});
    for (int i = 9; i <= 12; ++i)
        f.append({u"tblCurrent"_s + QString::number(i), FieldKind::Float, 0});
    f.append({u"tblCurrent13"_s, FieldKind::Date, 0});
    f.append({u"tblCurrent14"_s, FieldKind::Date, 0});
    f.append({u"tblCurrent15"_s, FieldKind::Bool, 0});
    f.append({u"tblCurrent16_TImage"_s, FieldKind::Text, 512});
    return f;
}

// Replaces the database in the folder with a new one, so point it at a scratch folder. The same
// row count gives the same values on each run, which keeps timings comparable.
int benchGenerate(const QString &folder, int rows, Io &io)
{
    const QString path = CatalogDatabase::databasePath(folder);
    QFile::remove(path);
    auto catalog = CatalogDatabase::create(path);
    SQLite::Database &db = catalog->db();
    const FieldDefs extra = benchColumns();
    for (const FieldDef &f : extra)
        datasetsql::addColumn(db, catalogtables::Current, f);
    // Read back after the columns are added, so the list holds the system fields too. The column
    // names, the placeholders and the binding loop all follow this one list, which is what keeps
    // values and columns aligned.
    const FieldDefs fields = catalog->fields(catalogtables::Current);
    QStringList names, marks;
    for (const FieldDef &f : fields) {
        names << quoteIdentifier(f.name);
        marks << u"?"_s;
    }
    static const QStringList words{u"бархат"_s, u"синий"_s,  u"хлопок"_s,  u"шёлк"_s, u"velvet"_s,
                                   u"рулон"_s,  u"120 см"_s, u"красный"_s, u"лён"_s,  u"Ткань"_s};
    // The seed is fixed. Adding, removing or reordering draws below changes all the data that
    // follows.
    QRandomGenerator rng(42);
    // One transaction spans all rows; otherwise each INSERT would be committed by itself, which is
    // far slower. An exception on the way rolls everything back.
    SQLite::Transaction transaction(db);
    datasetsql::Stmt ins(db, u"INSERT INTO tblCurrent (" % names.join(u", "_s) % u") VALUES (" %
                                 marks.join(u", "_s) % u')');
    const QDateTime ts(QDate(2024, 5, 1), QTime(12, 0));
    for (int r = 1; r <= rows; ++r) {
        for (int c = 0; c < fields.size(); ++c) {
            const FieldDef &f = fields[c];
            QVariant v;
            // System fields are matched by name before the tests by kind, and the image suffix
            // before plain text, or they would get random values. Row 1 gets a GUID ending in
            // 000000000001 and the time 12:00:01; every tenth row has a Wizard value.
            if (f.name == systemfields::Id)
                v = QVariant(static_cast<qlonglong>(r));
            else if (f.name == systemfields::Guid)
                v = QString(u"{00000000-0000-4000-8000-"_s + QString::number(r).rightJustified(12, u'0') +
                            u'}');
            else if (f.name == systemfields::Ts)
                v = ts.addSecs(r);
            else if (f.name == systemfields::Wizard)
                v = r % 10 == 0 ? QVariant(u"Заказ"_s) : QVariant();
            else if (f.kind == FieldKind::Text && f.name.endsWith(u"_TImage"))
                v = QVariant();
            else if (f.kind == FieldKind::Text) {
                QString s;
                // One to four words, since bounded(4) yields 0 to 3. Words may repeat within a
                // text.
                const int n = 1 + int(rng.bounded(4));
                for (int w = 0; w < n; ++w)
                    s += (w ? u" "_s : QString()) + words[int(rng.bounded(words.size()))];
                v = s;
            } else if (f.kind == FieldKind::Float)
                v = double(rng.bounded(100000)) / 100.0;
            else if (f.kind == FieldKind::Date)
                v = QDate(2020, 1, 1).addDays(rng.bounded(1500));
            else if (f.kind == FieldKind::Bool)
                v = rng.bounded(2) == 1;
            // SQL parameters count from 1 and the fields from 0, hence c + 1. The kind is passed
            // along because a null value does not tell it.
            datasetsql::bindValue(ins.get(), c + 1, f.kind, v);
        }
        ins.run();
    }
    transaction.commit();
    io.out << QDir::toNativeSeparators(path) << '\n';
    return Ok;
}

// Takes a copy, so sorting leaves the caller's order alone. With an even count it returns the
// upper of the two middle values: 1, 2, 3, 4 gives 3.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Needs at least one measurement, because the minimum is dereferenced. benchData() ensures this by
// refusing a repeat count below 1.
void report(Io &io, const char *what, const std::vector<double> &ms)
{
    io.out << what << ": median " << QString::number(median(ms), 'f', 3) << " ms, min "
           << QString::number(*std::min_element(ms.begin(), ms.end()), 'f', 3) << " ms over " << ms.size()
           << " runs\n";
}

int benchLoad(const QString &folder, int repeat, Io &io)
{
    auto catalog = openCatalog(folder, io);
    if (!catalog)
        return NotFound;
    std::vector<double> ms;
    int rows = 0;
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer t;
        t.start();
        // A fresh dataset each time, so every pass loads from nothing. The connection stays open
        // across passes, so later ones can profit from pages SQLite has already cached. The time
        // is taken before the dataset is destroyed.
        MemoryDataset ds;
        ds.load(catalog->db());
        ms.push_back(t.nsecsElapsed() / 1e6);
        rows = ds.rawRowCount();
    }
    io.out << rows << " rows\n";
    report(io, "load", ms);
    return Ok;
}

// Times save() alone: the edits of each pass are made before the timer starts. It needs the
// tblCurrent9 column that benchGenerate() creates.
int benchSaveAll(const QString &folder, int repeat, Io &io)
{
    auto catalog = openCatalog(folder, io);
    if (!catalog)
        return NotFound;
    MemoryDataset ds;
    ds.load(catalog->db());
    const int field = ds.fieldIndex(u"tblCurrent9"_s);
    std::vector<double> ms;
    for (int i = 0; i < repeat; ++i) {
        for (bool more = ds.first(); more; more = ds.next()) {
            ds.edit();
            // The value moves with the pass, 0.5, then 1.5, then 2.5, so a pass does not repeat
            // what the one before it stored.
            ds.setValue(field, i + 0.5);
            ds.post();
        }
        QElapsedTimer t;
        t.start();
        const auto r = ds.save(catalog->db());
        ms.push_back(t.nsecsElapsed() / 1e6);
        // The timing counts only if the save wrote every row; any other number ends the benchmark
        // with an error.
        if (r.updated != ds.rawRowCount())
            return io.err << "bench-data: wrote " << r.updated << " rows\n", NotFound;
    }
    io.out << ds.rawRowCount() << " rows\n";
    report(io, "save of every row", ms);
    return Ok;
}

int benchSaveOne(const QString &folder, int repeat, Io &io)
{
    auto catalog = openCatalog(folder, io);
    if (!catalog)
        return NotFound;
    MemoryDataset ds;
    ds.load(catalog->db());
    const int field = ds.fieldIndex(u"tblCurrent1"_s);
    std::vector<double> ms;
    // A fixed seed makes each run visit the same sequence of records for the same record count.
    QRandomGenerator rng(7);
    for (int i = 0; i < repeat; ++i) {
        ds.setRecNo(int(rng.bounded(ds.recordCount())));
        ds.edit();
        // The pass number makes the text differ from that of earlier passes, even when the same
        // record is drawn twice.
        ds.setValue(field, QString(u"правка "_s + QString::number(i)));
        ds.post();
        QElapsedTimer t;
        t.start();
        const auto r = ds.save(catalog->db());
        ms.push_back(t.nsecsElapsed() / 1e6);
        // Exactly one row may be written; more would mean that the save also rewrote unchanged
        // rows, and the figure would measure something else.
        if (r.updated != 1)
            return io.err << "bench-data: wrote " << r.updated << " rows\n", NotFound;
    }
    io.out << ds.rawRowCount() << " rows\n";
    report(io, "save of one changed row", ms);
    return Ok;
}

int benchData(const QStringList &args, Io &io)
{
    const QString usage = u"usage: vellumix-tool bench-data generate FOLDER ROWS | load FOLDER [REPEAT] | "
                          u"save-all FOLDER [REPEAT] | save-one FOLDER [REPEAT]"_s;
    if (args.size() < 2)
        return io.err << usage << '\n', BadArguments;
    const QString sub = args[0];
    const QString folder = args[1];
    bool ok = true;
    // Without a third argument ok stays true and the number is 1, so "load FOLDER" runs one pass.
    // Text, zero and negative numbers end in the usage text.
    const int number = args.size() > 2 ? args[2].toInt(&ok) : 1;
    if (!ok || number < 1 || args.size() > 3)
        return io.err << usage << '\n', BadArguments;
    // The row count has to be given here: the default of 1 is meant for the repeat counts.
    if (sub == u"generate")
        return args.size() == 3 ? benchGenerate(folder, number, io) : (io.err << usage << '\n', BadArguments);
    if (sub == u"load")
        return benchLoad(folder, number, io);
    if (sub == u"save-all")
        return benchSaveAll(folder, number, io);
    if (sub == u"save-one")
        return benchSaveOne(folder, number, io);
    io.err << usage << '\n';
    return BadArguments;
}

} // namespace

VELLUMIX_TOOL_COMMAND("import", "import CATALOGFOLDER FILE.csv [--details]  append rows from UTF-8 CSV",
                      importCommand);
VELLUMIX_TOOL_COMMAND("export", "export CATALOGFOLDER FILE.csv  write the master table as UTF-8 CSV",
                      exportCommand);
VELLUMIX_TOOL_COMMAND("bench-data",
                      "bench-data generate|load|save-all|save-one FOLDER [N]  time the master table",
                      benchData);

} // namespace vellumix::tool
