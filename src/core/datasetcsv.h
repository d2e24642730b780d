#pragma once
// CSV exchange of a record table: UTF-8, RFC 4180 quoting, a header row naming fields of the table.
// An import is all or nothing: every row is read and converted before anything is written, and the
// rows are then written in one transaction. The first row that does not convert is reported with
// the line of the file where it starts.
//
// Text forms: NULL is an empty field; an empty text is a quoted empty field (""); numbers use '.',
// dates "yyyy-MM-dd" (also read: "dd.MM.yyyy"), booleans "True"/"False" (also read: any case,
// integers, yes/no), date-times "yyyy-MM-ddTHH:mm:ss.zzz", bytes in Base64.

#include "core/fielddef.h"

#include <QByteArray>
#include <QStringList>

namespace SQLite {
class Database;
}

namespace vellumix::csv {

struct Record
{
    int line = 0; // line of the file where the record starts, from 1
    QStringList fields;
    QList<bool> quoted; // per field: it was written in quotes
};

struct ParseResult
{
    QList<Record> records;
    QString error; // empty when the text parsed
    int errorLine = 0;
};

// Splits CSV text (UTF-8, an optional byte-order mark, CRLF or LF line ends) into records.
ParseResult parse(const QByteArray &bytes);

// One CSV line (with CRLF) of the given fields; a field is quoted when it holds a comma, a quote, a
// line break or surrounding blanks, or when forceQuote says so.
QByteArray formatRecord(const QStringList &fields, const QList<bool> &forceQuote = {});

struct ImportOptions
{
    // When set, every row must give a "CurrentID" naming an "ID" of this table (detail rows).
    QString masterTable;
};

struct ImportResult
{
    bool ok = false;
    int rows = 0;  // rows written
    int line = 0;  // line of the failing record, 0 when the failure is not a row's
    QString error; // what went wrong
};

// Appends the rows of the CSV to the table. A given "ID" must be new; an empty one gets the next
// key. A "GUID" field the file does not give gets a new GUID, a "TS" field the time of the import.
ImportResult importCsv(SQLite::Database &db, const QString &table, const QByteArray &bytes,
                       const ImportOptions &options = {});

// Every row of the table ("ID" order) under a header of every field.
QByteArray exportCsv(SQLite::Database &db, const QString &table);

} // namespace vellumix::csv
