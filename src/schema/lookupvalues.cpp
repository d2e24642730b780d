// Lookup values of a column, the "ColumnLookup" switch and the completion lists.

#include "schema/lookupvalues.h"

#include "core/dataset.h"
#include "core/datasetsql.h"
#include "core/documentstore.h"
#include "schema/schemavalues.h"
#include "schema/tableschema.h"

#include <QCollator>
#include <QDateTime>
#include <QThread>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vellumix::lookup {

namespace {
// Gathers the values a column already holds and serves them as typing help. columnValues picks one
// source (guide document names, the texts of the shown rows, or a distinct query on the database)
// and passes the result through sortedUnique. LookupCompletion keeps one list per field, filled on
// focus changes by a callback its caller supplies. The on/off state is held twice, as the
// "ColumnLookup" parameter of the schema document and as m_enabled; refresh and toggle bring the
// second in line with the first.
const QString kTableValuesFilter = u"TableValuesFilter"_s;
const QString kColumnLookup = u"ColumnLookup"_s;
} // namespace

QStringList guideNames(const DocumentStore &store, FieldLevel level)
{
    const QString prefix = level == FieldLevel::Master ? u"wizard.master."_s : u"wizard.details."_s;
    const QString suffix = u".xml"_s;
    QStringList out;
    for (const QString &name : store.names()) {
        if (!name.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        // "wizard.master.Sales.xml" becomes "Sales.xml" here and "Sales" after the chop. Both cuts
        // go by length, so the guide name keeps its own letter case.
        QString guide = name.mid(prefix.size());
        if (guide.endsWith(suffix, Qt::CaseInsensitive))
            guide.chop(suffix.size());
        out.append(guide);
    }
    return out;
}

std::optional<FieldDef> tableField(SQLite::Database &db, const QString &table, const QString &field)
{
    // An empty name ends here before the table's field list is fetched.
    if (field.isEmpty())
        return std::nullopt;
    for (const FieldDef &f : datasetsql::tableFields(db, table)) {
        if (f.name.compare(field, Qt::CaseInsensitive) == 0)
            return f;
    }
    return std::nullopt;
}

QString valueText(FieldKind kind, const QVariant &value, const QLocale &locale)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (kind) {
    case FieldKind::Float: {
        QLocale plain = locale;
        // Without this option 1234.5 could come out with a group separator inside the number.
        // Fifteen significant digits hide binary rounding noise: 0.30000000000000004 is shown as
        // 0.3.
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        return plain.toString(value.toDouble(), 'g', 15);
    }
    case FieldKind::Date:
        return locale.toString(value.toDate(), QLocale::ShortFormat);
    case FieldKind::DateTime:
        return locale.toString(value.toDateTime(), QLocale::ShortFormat);
    case FieldKind::Bool:
        return value.toBool() ? u"True"_s : u"False"_s;
    case FieldKind::Integer:
        return QString::number(value.toLongLong());
    case FieldKind::Blob:
        return {};
    case FieldKind::Text:
    case FieldKind::Memo:
        break;
    }
    return value.toString();
}

QStringList distinctValues(SQLite::Database &db, const QString &table, const QString &field,
                           const QLocale &locale)
{
    QStringList out;
    const std::optional<FieldDef> def = tableField(db, table, field);
    if (!def)
        return out;
    try {
        // def->name is the table's own spelling, not the caller's text. The table name is only
        // quoted, not looked up under another spelling.
        const QString sql =
            u"select distinct " % quoteIdentifier(def->name) % u" as ID from " % quoteIdentifier(table);
        SQLite::Statement q(db, sql.toStdString());
        while (q.executeStep()) {
            const SQLite::Column c = q.getColumn(0);
            QVariant v;
            if (!c.isNull()) {
                // SQLite types each stored value, not the column, so the storage class is tested
                // row by row. A NULL leaves v invalid, which valueText turns into "", so a column
                // with NULLs contributes one empty entry.
                if (c.isInteger())
                    v = QVariant(static_cast<qlonglong>(c.getInt64()));
                else if (c.isFloat())
                    v = QVariant(c.getDouble());
                else
                    v = QVariant(QString::fromUtf8(c.getText()));
            }
            // Dates and booleans are held as text and 0/1: read them as their field kind.
            if (v.isValid() && (def->kind == FieldKind::Date || def->kind == FieldKind::DateTime ||
                                def->kind == FieldKind::Bool || def->kind == FieldKind::Float)) {
                // When the conversion gives nothing, v keeps its raw form and valueText applies
                // the QVariant conversion of its kind.
                if (const std::optional<QVariant> converted = convertToKind(def->kind, v))
                    v = *converted;
            }
            out.append(valueText(def->kind, v, locale));
        }
    } catch (const std::exception &) {
        // A lookup is only help with typing: keep what was read.
        QThread::msleep(10);
    }
    return out;
}

// Gives one text per record in row order, repeats and empty texts included; columnValues removes
// the repeats when it uses such a list. An unknown field gives an empty list.
QStringList shownValues(const Dataset &dataset, const QString &field, const QLocale &locale)
{
    QStringList out;
    const int f = dataset.fieldIndex(field);
    if (f < 0)
        return out;
    const FieldKind kind = dataset.field(f).kind;
    const int n = dataset.recordCount();
    out.reserve(n);
    for (int row = 0; row < n; ++row)
        out.append(valueText(kind, dataset.valueAt(row, f), locale));
    return out;
}

QStringList sortedUnique(const QStringList &values, const QLocale &locale)
{
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QStringList sorted = values;
    // Equal texts keep their input order, so the spelling that came first is the one that survives
    // below: b, A, a, B gives A, b.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    QStringList out;
    for (const QString &v : sorted) {
        // Comparing with the last kept text is enough because sorting has put equal texts side by
        // side. The same collator must serve both steps, or duplicates could end up apart.
        if (out.isEmpty() || collator.compare(out.last(), v) != 0)
            out.append(v);
    }
    return out;
}

QStringList columnValues(SQLite::Database &db, const DocumentStore &store, const Request &request,
                         const QLocale &locale)
{
    // Tested before the table lookup, because guide names come from the document store and need no
    // matching field in the table.
    if (request.field == systemfields::Wizard)
        return sortedUnique(guideNames(store, request.level), locale);
    if (!tableField(db, request.table, request.field))
        return {};
    const QString filter = TableSchema::load(store).parameter(kTableValuesFilter);
    // An absent, empty or unreadable parameter counts as false and leads to the database query;
    // "-1" or "true" selects the shown rows.
    if (schemavalues::parseBoolean(filter).value_or(false))
        return sortedUnique(request.shownValues ? request.shownValues() : QStringList(), locale);
    return sortedUnique(distinctValues(db, request.table, request.field, locale), locale);
}

bool completionEnabled(const QString &columnLookupText)
{
    // An exact comparison, unlike parseBoolean: "false" and "0" both leave completion on. Whatever
    // writes this parameter must therefore use the words "True" and "False".
    return columnLookupText != u"False";
}

bool completionEnabled(const DocumentStore &store)
{
    return completionEnabled(TableSchema::load(store).parameter(kColumnLookup));
}

bool toggleColumnLookup(DocumentStore &store)
{
    // Reads, flips and saves one copy of the schema. With no parameter yet, completion counts as
    // on, so the first call writes "False" and returns false. A document that does not parse
    // throws here, before anything is written.
    TableSchema schema = TableSchema::load(store);
    const bool on = !completionEnabled(schema.parameter(kColumnLookup));
    schema.setParameter(kColumnLookup, on ? u"True"_s : u"False"_s);
    schema.save(store);
    return on;
}

bool hasLookupButton(ColumnType type)
{
    return type == ColumnType::Varchar || type == ColumnType::Integer;
}

} // namespace vellumix::lookup

namespace vellumix {

void LookupCompletion::setEnabled(bool on)
{
    // Switching on does not bring lists back; each column gets its list again at its next
    // focusChanged.
    m_enabled = on;
    if (!on)
        m_lists.clear();
}

void LookupCompletion::refresh(const DocumentStore &store)
{
    setEnabled(lookup::completionEnabled(store));
}

void LookupCompletion::toggle(DocumentStore &store)
{
    // The parameter is saved before the local state changes, so an exception on the way leaves
    // m_enabled and the lists as they were.
    setEnabled(lookup::toggleColumnLookup(store));
}

bool LookupCompletion::focusChanged(const QString &field, ColumnType type,
                                    const std::function<QStringList()> &values)
{
    // Tested before the callback runs, so no values are gathered for a column that would not use
    // them.
    if (!m_enabled || !lookup::hasLookupButton(type))
        return false;
    // Replaces the field's earlier list. An unset callback stores an empty list and the method
    // still returns true.
    m_lists.insert(field, values ? values() : QStringList());
    return true;
}

void LookupCompletion::clear(const QString &field)
{
    // Removes the key itself, so the field also leaves fieldsWithLists, whereas an empty list
    // stored by focusChanged stays there.
    m_lists.remove(field);
}

QStringList LookupCompletion::fieldsWithLists() const
{
    QStringList out = m_lists.keys();
    // QHash keys come in no defined order; sorting makes the result repeatable.
    out.sort();
    return out;
}

} // namespace vellumix
