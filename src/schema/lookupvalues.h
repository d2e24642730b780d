#pragma once
// Typing help from the values already in a column: the lookup values the value chooser
// ("Выберите значение") offers and the cell editor completes from, the switch "ColumnLookup"
// behind "Подстановка", and the completion lists of the master view's text columns.

#include "core/fielddef.h"
#include "schema/fieldentry.h"

#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>

namespace SQLite {
class Database;
}

namespace vellumix {

class Dataset;
class DocumentStore;

namespace lookup {

// What the chooser of one column needs to know.
struct Request
{
    FieldLevel level = FieldLevel::Master; // master or detail view
    QString table;                         // the view's table, "tblCurrent" or "tblDetails"
    QString field;                         // the focused column's field name
    // The text of the field in every data row the focused view shows (group rows skipped); used
    // when the catalog parameter "TableValuesFilter" is true. Unset: no values in that case.
    std::function<QStringList()> shownValues;
};

// The names of the guides of a level: every document named "wizard.master." (or
// "wizard.details.") + name + ".xml", letter case ignored, without that prefix and suffix.
QStringList guideNames(const DocumentStore &store, FieldLevel level);

// The lookup values of a column, sorted, each once:
//  - "Wizard": the guide names of the view's level;
//  - a field that is empty or names no field of the table: nothing;
//  - "TableValuesFilter" true: the shown rows' texts;
//  - otherwise the distinct values in the database (for the master table: as last saved).
QStringList columnValues(SQLite::Database &db, const DocumentStore &store, const Request &request,
                         const QLocale &locale = QLocale());

// The distinct values of a field in the database, as texts. The field enters the statement only
// as a quoted identifier, and only after it was found among the table's fields (the name as the
// table spells it); any other name gives nothing. A failing query gives the values read before
// the failure. Not sorted.
QStringList distinctValues(SQLite::Database &db, const QString &table, const QString &field,
                           const QLocale &locale = QLocale());

// The field of the table with that name (letter case ignored, as the database compares names);
// nothing when the table has none.
std::optional<FieldDef> tableField(SQLite::Database &db, const QString &table, const QString &field);

// The texts of a field in the visible rows of a dataset (its record filter applied).
QStringList shownValues(const Dataset &dataset, const QString &field, const QLocale &locale = QLocale());

// A value as the lookup shows it: numbers with the locale's decimal separator and no grouping,
// dates in the locale's short form, booleans "True"/"False", NULL as "".
QString valueText(FieldKind kind, const QVariant &value, const QLocale &locale = QLocale());

// Sorted without regard to letter case (the locale's order), duplicates (letter case ignored)
// dropped: b, a, b -> a, b.
QStringList sortedUnique(const QStringList &values, const QLocale &locale = QLocale());

// "ColumnLookup": the text "False" turns completion off; any other text, none included, leaves it
// on.
bool completionEnabled(const QString &columnLookupText);
bool completionEnabled(const DocumentStore &store);
// actionServiceLookupEnabled: writes "False" when completion is on, "True" when it is off;
// returns the new state.
bool toggleColumnLookup(DocumentStore &store);

// Whether a column of that type has the text-with-button editor ("varchar", "Integer").
bool hasLookupButton(ColumnType type);

} // namespace lookup

// The completion lists of the master view's text-with-button columns.
class LookupCompletion final
{
public:
    LookupCompletion() = default;
    Q_DISABLE_COPY_MOVE(LookupCompletion)

    // actionServiceLookupEnabled is ticked.
    bool isEnabled() const { return m_enabled; }
    // Switching off empties every list.
    void setEnabled(bool on);
    // actionServiceLookupBtnRender: the state from "ColumnLookup".
    void refresh(const DocumentStore &store);
    // actionServiceLookupEnabled: toggles "ColumnLookup" and follows it.
    void toggle(DocumentStore &store);

    // The focused column or the focused master record changed: while completion is on, a column
    // with the text-with-button editor gets the lookup values as its list; other columns are left
    // alone. Returns whether the column's list was set.
    bool focusChanged(const QString &field, ColumnType type, const std::function<QStringList()> &values);

    // actionServiceLookupClear: empties the focused column's list.
    void clear(const QString &field);

    QStringList list(const QString &field) const { return m_lists.value(field); }
    QStringList fieldsWithLists() const;

private:
    bool m_enabled = true;
    QHash<QString, QStringList> m_lists;
};

} // namespace vellumix
