// Adding a column to a large catalog table as the column editor does it (the table restructured,
// the field entry written into "table.xml", the master table saved), timed in the process that
// holds the catalog open, as the user waits for it.
//   bench_columns_addcolumn make FILE ROWS
//       a catalog database whose tblCurrent and tblDetails have ROWS rows each
//   bench_columns_addcolumn add FILE master|details
//       opens FILE, loads the table, adds one text column; prints "load_ms add_ms"

#include "catalogs/catalogdatabase.h"
#include "core/datasetsql.h"
#include "core/documentstore.h"
#include "core/memorydataset.h"
#include "core/tabledataset.h"
#include "platform/messages.h"
#include "records/recordcolumns.h"
#include "schema/tableschema.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace vellumix;

namespace {

// Prepares a catalog file in one run and, in another, times opening one of its levels and adding a
// text column to it. The make command recreates the file, fills both tables and stores the
// matching "table.xml"; the add command opens such a file and hands its datasets to RecordColumns.
// The names of the six user columns are put together separately in schemaText, userFields and the
// INSERT of fill, so a change to one must be made in all three. The exit status is 0 on success, 1
// on failure and 2 on wrong usage.
const char *kUsage = "usage: bench_columns_addcolumn make FILE ROWS | add FILE master|details\n";

// Six user columns of the usual types on each level.
QString schemaText()
{
    // Writes the field entries of one level by joining the table name and a number, so tblCurrent
    // and 5 give tblCurrent5.
    auto list = [](const QString &table) {
        const QList<QPair<QString, QString>> columns{{u"5"_s, u"varchar"_s}, {u"6"_s, u"Integer"_s},
                                                     {u"7"_s, u"money"_s},   {u"8"_s, u"date"_s},
                                                     {u"9"_s, u"bool"_s},    {u"10"_s, u"combo"_s}};
        QString out;
        for (const auto &[n, type] : columns)
            out += u"<Field><Name>" % table % n % u"</Name><Caption>Колонка " % n %
                   u"</Caption><Visible>-1</Visible>"
                   u"<Protected>0</Protected><Type>" %
                   type % u"</Type></Field>";
        return out;
    };
    return u"<?xml version=\"1.0\" "
           u"encoding=\"windows-1251\"?><Table><General><RowCount>0</RowCount></General>"
           u"<Fields>" %
           list(u"tblCurrent"_s) % u"</Fields><Details><Fields>" % list(u"tblDetails"_s) %
           u"</Fields></Details></Table>";
}

// The storage side of the columns in schemaText: Integer and money both become Float fields, and
// combo is kept as Text like varchar.
FieldDefs userFields(const QString &table)
{
    return {{table + u"5"_s, FieldKind::Text, 512}, {table + u"6"_s, FieldKind::Float, 0},
            {table + u"7"_s, FieldKind::Float, 0},  {table + u"8"_s, FieldKind::Date, 0},
            {table + u"9"_s, FieldKind::Bool, 0},   {table + u"10"_s, FieldKind::Text, 512}};
}

void fill(SQLite::Database &db, const QString &table, int rows, bool details)
{
    // The columns must exist before the INSERT below is prepared, because SQLite resolves column
    // names at that point.
    for (const FieldDef &f : userFields(table))
        datasetsql::addColumn(db, table, f);
    const QString link = details ? u"CurrentID, "_s : QString();
    const QString sql = u"INSERT INTO " % quoteIdentifier(table) % u" (ID, " % link % u"GUID, TS, " % table %
                        u"5, " % table % u"6, " % table % u"7, " % table % u"8, " % table % u"9, " % table %
                        u"10) VALUES (?, " % (details ? u"?, "_s : QString()) % u"?, ?, ?, ?, ?, ?, ?, ?)";
    SQLite::Statement q(db, sql.toStdString());
    for (int i = 1; i <= rows; ++i) {
        // A running index lets the optional CurrentID shift what follows: GUID is parameter 2 for
        // the master table and 3 for the details.
        int c = 1;
        q.bind(c++, i);
        // Four detail rows go to each master record: rows 1 to 4 belong to record 1 and rows 5 to
        // 8 to record 2.
        if (details)
            q.bind(c++, (i - 1) / 4 + 1);
        // The row number in eight hex digits keeps the identifiers distinct; row 255 starts with
        // 000000ff.
        q.bind(
            c++,
            QStringLiteral("{%1-0000-0000-0000-000000000000}").arg(i, 8, 16, QLatin1Char('0')).toStdString());
        q.bind(c++, "2024-05-17T09:30:15.000");
        q.bind(c++, QString(u"Товар номер "_s + QString::number(i)).toStdString());
        q.bind(c++, double(i % 1000));
        q.bind(c++, i * 0.25);
        q.bind(c++, "2024-01-01");
        q.bind(c++, i % 2);
        q.bind(c++, QString(u"Вид "_s + QString::number(i % 7)).toStdString());
        q.exec();
        // SQLite accepts new bindings only after a reset, so the next row depends on this call.
        q.reset();
    }
}

int make(const QString &file, int rows)
{
    QFile::remove(file);
    auto catalog = CatalogDatabase::create(file);
    SQLite::Database &db = catalog->db();
    // Columns, rows and the schema document share one transaction; an exception before the commit
    // rolls them all back.
    SQLite::Transaction t(db);
    fill(db, u"tblCurrent"_s, rows, false);
    fill(db, u"tblDetails"_s, rows, true);
    DocumentStore store(&db);
    store.write(TableSchema::documentName(), schemaText());
    t.commit();
    return 0;
}

int add(const QString &file, bool details)
{
    auto catalog = CatalogDatabase::open(file);
    SQLite::Database &db = catalog->db();
    DocumentStore store(&db);
    MemoryDataset master;
    TableDataset detailRows(db);
    ScriptedMessages messages;

    QElapsedTimer timer;
    timer.start();
    // Only the level under test is filled: for details the master gets just its default field
    // definitions, without a load.
    if (details) {
        detailRows.open();
        master.setFieldDefs(CatalogDatabase::defaultMasterFields());
    } else {
        master.load(db);
        detailRows.setMasterId(1); // the detail rows of the focused record, as the grid holds them
    }
    const double loadMs = timer.nsecsElapsed() / 1e6;

    RecordColumns columns(db, master, detailRows, store, messages);
    ColumnEditorValues v;
    v.caption = u"Новая колонка"_s;
    v.typeName = u"varchar"_s;
    // Restarting here keeps the load and the construction of RecordColumns out of the second time.
    timer.restart();
    const QString name = columns.addColumn(details ? FieldLevel::Details : FieldLevel::Master, v);
    const double addMs = timer.nsecsElapsed() / 1e6;
    // An empty name means that no column was added, so no times are printed.
    if (name.isEmpty())
        return 1;
    std::printf("%.3f %.3f %s\n", loadMs, addMs, qPrintable(name));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QString command = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    try {
        // A ROWS that is not a number becomes 0 in atoi, which leaves both tables without rows.
        if (command == u"make" && argc == 4)
            return make(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
        // Any last word other than "details" selects the master table.
        if (command == u"add" && argc == 4)
            return add(QString::fromLocal8Bit(argv[2]), qstrcmp(argv[3], "details") == 0);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fputs(kUsage, stderr);
    return 2;
}
