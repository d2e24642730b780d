// CSV import and export of record tables.

#include "core/datasetcsv.h"

#include "core/datasetsql.h"

#include <QDateTime>
#include <QSet>
#include <QStringDecoder>
#include <QUuid>

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

using namespace Qt::StringLiterals;

namespace vellumix::csv {

namespace {

// Line (from 1) of the first byte sequence that is not UTF-8, or 0.
int firstBadUtf8Line(const QByteArray &bytes)
{
    // Splitting at the byte '\n' cannot cut a character in two, since UTF-8 uses that byte for
    // nothing else. The condition start <= size lets a last line without a line end be checked
    // too; after a final '\n' it only decodes an empty slice. For "a\n\xFF" the first pass decodes
    // "a", the second meets the bad byte and 2 is returned.
    int line = 1;
    qsizetype start = 0;
    while (start <= bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        // A decoder keeps its error flag and any partial character between calls, so each line
        // gets a fresh one and an earlier line cannot influence the verdict on a later one.
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString decoded = decoder.decode(QByteArrayView(bytes).sliced(start, end - start));
        Q_UNUSED(decoded);
        if (decoder.hasError())
            return line;
        ++line;
        start = end + 1;
    }
    return 0;
}

} // namespace

// One index walks the decoded text: the outer loop makes a record, the inner one a field. On an
// error the records read so far stay in the result, so a caller must look at error before it uses
// them. Empty input gives neither records nor an error.
ParseResult parse(const QByteArray &input)
{
    ParseResult result;
    QByteArray bytes = input;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // The check comes before fromUtf8(), which would silently put replacement characters in place
    // of bad bytes and let damaged text into the table.
    if (const int bad = firstBadUtf8Line(bytes)) {
        result.error = u"the text is not UTF-8"_s;
        result.errorLine = bad;
        return result;
    }
    const QString text = QString::fromUtf8(bytes);
    const qsizetype n = text.size();
    qsizetype i = 0;
    int line = 1;
    // A line end at the very end of the text opens no further record, so "a\r\n" is one record. A
    // blank line between others becomes a record with one empty, unquoted field.
    while (i < n) {
        Record rec;
        rec.line = line;
        bool endOfRecord = false;
        while (!endOfRecord) {
            QString field;
            bool quoted = false;
            // A quote opens a quoted field only as its first character. The test i < n matters
            // after a trailing comma: "a," comes here with i == n and gets a second, empty field.
            if (i < n && text[i] == u'"') {
                quoted = true;
                // Kept because line moves on inside the quotes; an unclosed quote is reported
                // where it opens and not at the end of the file.
                const int startLine = line;
                ++i;
                while (true) {
                    if (i >= n) {
                        result.error = u"a quoted field is not closed"_s;
                        result.errorLine = startLine;
                        return result;
                    }
                    const QChar c = text[i];
                    if (c == u'"') {
                        // Two quotes in a row stand for one: "a""b" in the file gives a"b. A
                        // single quote ends the field.
                        if (i + 1 < n && text[i + 1] == u'"') {
                            field += u'"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    // Line breaks inside quotes belong to the field but still count, so that later
                    // records report their true line. A CRLF is stored as it is and counted once,
                    // at its '\n'.
                    if (c == u'\n')
                        ++line;
                    field += c;
                    ++i;
                }
                // Only a comma, a line end or the end of the text may follow the closing quote;
                // even a blank there is refused.
                if (i < n && text[i] != u',' && text[i] != u'\r' && text[i] != u'\n') {
                    result.error = u"text after a closing quote"_s;
                    result.errorLine = line;
                    return result;
                }
            } else {
                const qsizetype start = i;
                while (i < n && text[i] != u',' && text[i] != u'\r' && text[i] != u'\n') {
                    // This also refuses a field with a blank before its opening quote, because
                    // that blank has already made the field an unquoted one.
                    if (text[i] == u'"') {
                        result.error = u"a quote inside an unquoted field"_s;
                        result.errorLine = line;
                        return result;
                    }
                    ++i;
                }
                field = text.mid(start, i - start);
            }
            rec.fields << field;
            // Runs parallel to fields; importRows needs it to tell an empty text ("") from NULL
            // (nothing at all).
            rec.quoted << quoted;
            if (i >= n) {
                endOfRecord = true;
            } else if (text[i] == u',') {
                ++i;
            } else {
                // CRLF, a lone LF and a lone CR each end the record and count as one line. The
                // second test looks at i again because the '\r' may have been the last character.
                if (text[i] == u'\r')
                    ++i;
                if (i < n && text[i] == u'\n')
                    ++i;
                ++line;
                endOfRecord = true;
            }
        }
        result.records << rec;
    }
    return result;
}

QByteArray formatRecord(const QStringList &fields, const QList<bool> &forceQuote)
{
    QString line;
    // forceQuote may be shorter than fields; positions beyond its end count as not forced. A field
    // a"b is written as "a""b", the form parse() reads back.
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += u',';
        const QString &f = fields[i];
        const bool quote = (i < forceQuote.size() && forceQuote[i]) || f.contains(u',') || f.contains(u'"') ||
                           f.contains(u'\n') || f.contains(u'\r') ||
                           (!f.isEmpty() && (f.front().isSpace() || f.back().isSpace()));
        if (quote) {
            QString q = f;
            q.replace(u'"', u"\"\""_s);
            line += u'"' % q % u'"';
        } else {
            line += f;
        }
    }
    line += u"\r\n";
    return line.toUtf8();
}

namespace {

ImportResult importRows(SQLite::Database &db, const QString &table, const QByteArray &bytes,
                        const ImportOptions &options)
{
    ImportResult result;
    // Fills the shared result and returns a copy of it. The row count is set only after the
    // commit, so a failed import reports 0 rows.
    const auto fail = [&result](int line, const QString &error) {
        result.ok = false;
        result.line = line;
        result.error = error;
        return result;
    };
    const FieldDefs fields = datasetsql::tableFields(db, table);
    if (fields.isEmpty())
        return fail(0, u"the catalog has no table "_s + table);
    const ParseResult parsed = parse(bytes);
    if (!parsed.error.isEmpty())
        return fail(parsed.errorLine, parsed.error);
    if (parsed.records.isEmpty())
        return fail(1, u"the file has no header row"_s);

    // Header: each name a field of the table, once.
    const Record &header = parsed.records.first();
    // The columns may come in a different order from the table's. With table fields ID, Name, TS
    // and a header "TS,Name" this holds 2, 1.
    QList<int> columns; // header position -> field index
    QSet<int> seen;
    for (const QString &raw : header.fields) {
        const QString name = raw.trimmed();
        int index = -1;
        for (int f = 0; f < fields.size(); ++f) {
            if (fields[f].name.compare(name, Qt::CaseInsensitive) == 0)
                index = f;
        }
        if (index < 0)
            return fail(header.line, u"\""_s + name + u"\" is not a field of "_s + table);
        if (seen.contains(index))
            return fail(header.line, u"the field \""_s + name + u"\" is named twice"_s);
        seen.insert(index);
        columns << index;
    }
    const auto fieldOf = [&](const QString &name) {
        for (int f = 0; f < fields.size(); ++f) {
            if (fields[f].name.compare(name, Qt::CaseInsensitive) == 0)
                return f;
        }
        return -1;
    };
    const int idField = fieldOf(systemfields::Id);
    const int linkField = fieldOf(systemfields::CurrentId);
    const int guidField = fieldOf(systemfields::Guid);
    const int tsField = fieldOf(systemfields::Ts);
    // Past this check linkField is a valid index and is among the columns whenever a master table
    // is set; the row loop relies on both when it reads values[linkField] and looks up its column.
    if (!options.masterTable.isEmpty() && (linkField < 0 || !seen.contains(linkField)))
        return fail(header.line, u"detail rows need a \"CurrentID\" column"_s);

    // Keys that exist already.
    QSet<qint64> usedIds, masterIds;
    // Holds the keys of the table and, as rows are read, those of the file, so one lookup finds a
    // clash with either.
    if (idField >= 0) {
        const QString sql =
            u"SELECT " % quoteIdentifier(fields[idField].name) % u" FROM " % quoteIdentifier(table);
        SQLite::Statement q(db, sql.toStdString());
        while (q.executeStep())
            usedIds.insert(q.getColumn(0).getInt64());
    }
    if (!options.masterTable.isEmpty()) {
        const QString sql = u"SELECT \"ID\" FROM " % quoteIdentifier(options.masterTable);
        SQLite::Statement q(db, sql.toStdString());
        while (q.executeStep())
            masterIds.insert(q.getColumn(0).getInt64());
    }

    // Convert everything first.
    QList<QList<QVariant>> rows;
    // Taken once, so all rows of an import that get a time stamp share the same one.
    const QDateTime now = QDateTime::currentDateTime();
    for (qsizetype r = 1; r < parsed.records.size(); ++r) {
        const Record &rec = parsed.records[r];
        // Skipped only when the header names several columns. With a single column an empty line
        // is a real row holding NULL, and a quoted "" is not blank in either case.
        if (rec.fields.size() == 1 && rec.fields.first().isEmpty() && !rec.quoted.first() &&
            columns.size() > 1)
            continue; // a blank line
        if (rec.fields.size() != columns.size())
            return fail(rec.line, u"the row has "_s + QString::number(rec.fields.size()) +
                                      u" fields, the header "_s + QString::number(columns.size()));
        // Fields the header does not name stay invalid and are bound as NULL. The INSERT lists all
        // fields, so a default declared in the table does not step in.
        QList<QVariant> values(fields.size());
        for (int c = 0; c < columns.size(); ++c) {
            const FieldDef &def = fields[columns[c]];
            const QString &textValue = rec.fields[c];
            std::optional<QVariant> v;
            // Only the text kinds can tell empty from NULL; for the other kinds a quoted empty
            // field is converted like an unquoted one.
            if (textValue.isEmpty() && rec.quoted[c] &&
                (def.kind == FieldKind::Text || def.kind == FieldKind::Memo))
                v = QVariant(QString(u""_s));
            else
                v = valueFromText(def.kind, textValue);
            // No value at all means the text does not fit the kind; a value holding an invalid
            // QVariant is accepted and means NULL.
            if (!v)
                return fail(rec.line, u"\""_s + textValue + u"\" is not a valid value of "_s + def.name +
                                          u" ("_s + fieldKindName(def.kind) + u")"_s);
            values[columns[c]] = *v;
        }
        // A row without an ID passes here and gets its key just before it is inserted, when all
        // keys given in the file are known.
        if (idField >= 0 && values[idField].isValid()) {
            const qint64 id = values[idField].toLongLong();
            if (usedIds.contains(id))
                return fail(rec.line, u"the ID "_s + QString::number(id) + u" exists already"_s);
            usedIds.insert(id);
        }
        if (!options.masterTable.isEmpty()) {
            if (!values[linkField].isValid() || !masterIds.contains(values[linkField].toLongLong()))
                return fail(rec.line, u"CurrentID \""_s + rec.fields[columns.indexOf(linkField)] +
                                          u"\" names no record of "_s + options.masterTable);
        }
        // Depends on the header, not on the cell: if the file has the column, an empty cell stays
        // NULL and no GUID is made. The same goes for the time stamp below.
        if (guidField >= 0 && !seen.contains(guidField))
            values[guidField] = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
        if (tsField >= 0 && !seen.contains(tsField))
            values[tsField] = now;
        rows << values;
    }

    // New keys above every key given or present.
    qint64 nextId = datasetsql::highestId(db, table);
    for (qint64 id : std::as_const(usedIds))
        nextId = std::max(nextId, id);
    ++nextId;

    try {
        // IMMEDIATE takes the write lock at once, so a busy database fails before the first
        // insert. If an exception leaves the block before commit(), the destructor rolls
        // everything back. SQLite does not nest BEGIN, so the caller must not have a transaction
        // open.
        SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
        QStringList names, marks;
        for (const FieldDef &f : fields) {
            names << quoteIdentifier(f.name);
            marks << u"?"_s;
        }
        datasetsql::Stmt ins(db, u"INSERT INTO " % quoteIdentifier(table) % u" (" % names.join(u", "_s) %
                                     u") VALUES (" % marks.join(u", "_s) % u')');
        // Taken by reference because the missing key is written into the row. Keys are handed out
        // in file order, and each pass binds all parameters again, since a reset statement keeps
        // its old bindings.
        for (QList<QVariant> &values : rows) {
            if (idField >= 0 && !values[idField].isValid())
                values[idField] = QVariant(nextId++);
            for (int f = 0; f < fields.size(); ++f)
                datasetsql::bindValue(ins.get(), f + 1, fields[f].kind, values[f]);
            ins.run();
        }
        transaction.commit();
    } catch (const SQLite::Exception &e) {
        return fail(0, QString::fromUtf8(e.what()));
    }
    result.ok = true;
    result.rows = static_cast<int>(rows.size());
    return result;
}

} // namespace

ImportResult importCsv(SQLite::Database &db, const QString &table, const QByteArray &bytes,
                       const ImportOptions &options)
{
    try {
        return importRows(db, table, bytes, options);
    } catch (const SQLite::Exception &e) {
        ImportResult failed;
        failed.error = QString::fromUtf8(e.what());
        return failed;
    }
}

QByteArray exportCsv(SQLite::Database &db, const QString &table)
{
    // Unlike importCsv, this lets SQLite::Exception through to the caller. That includes an
    // unknown table: its empty field list makes a SELECT that does not compile.
    const FieldDefs fields = datasetsql::tableFields(db, table);
    QByteArray out;
    QStringList names;
    bool hasId = false;
    for (const FieldDef &f : fields) {
        names << f.name;
        hasId = hasId || f.name.compare(systemfields::Id, Qt::CaseInsensitive) == 0;
    }
    out += formatRecord(names);
    QStringList quotedNames;
    for (const QString &n : std::as_const(names))
        quotedNames << quoteIdentifier(n);
    // SQLite compares column names without regard to case, so "ID" also finds a field spelled
    // "Id". Tables without such a field fall back to their row numbers.
    datasetsql::Stmt q(db, u"SELECT " % quotedNames.join(u", "_s) % u" FROM " % quoteIdentifier(table) %
                               (hasId ? u" ORDER BY \"ID\""_s : u" ORDER BY rowid"_s));
    int rc;
    QStringList values;
    QList<bool> forceQuote;
    while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
        values.clear();
        forceQuote.clear();
        for (int c = 0; c < fields.size(); ++c) {
            const QVariant v = datasetsql::readValue(q.get(), c, fields[c].kind);
            values << valueToText(fields[c].kind, v);
            // The counterpart of the quoted-empty case in importRows: without the forced quotes an
            // empty text would come back as NULL.
            forceQuote << (v.isValid() && values.back().isEmpty()); // "" is an empty text, not NULL
        }
        out += formatRecord(values, forceQuote);
    }
    // The loop ends on the last row and on an error alike; this throws for an error, so a cut-off
    // export is not returned as a whole one.
    datasetsql::check(db, rc);
    return out;
}

} // namespace vellumix::csv
