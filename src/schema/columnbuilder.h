#pragma once
// The grid's columns made from the table schema: one banded column (and one row of the record
// card) per field entry, with its caption, binding, component name, editor, alignment, row span
// and editability, and the list builder that runs it over a whole field list. Opening a catalog
// builds both views this way; the column editor adds one new column; the orders window builds
// its lines from an order's field list.
//
// Editability is the builder's word, given to the grid as the owner's: a saved layout can only
// narrow it, so a read-only column (a picture, "Wizard", "Disabled" "True", every column of a
// catalog closed for changes) stays read-only whatever view is applied afterwards.

#include "grid/gridcolumn.h"
#include "schema/fieldentry.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace vellumix {

class BandedView;

// The other inputs of the builders. An input that is not given is not applied: a list column
// then has no items and no images, a text column's button does nothing, a painter is not set.
struct ColumnBuildContext
{
    // Table name of the view's dataset ("tblCurrent", "tblDetails"); empty: the view's own name.
    QString tableName;
    // The card view of the record card window, or none; its rows are named after cardTableName
    // (empty: the card view's own name).
    BandedView *card = nullptr;
    QString cardTableName;
    // The lookup-button handler is connected: the buttons of text and number columns are live.
    bool lookupButtons = false;
    CellPainter wizardPainter;                                 // cxWizardDrawCell
    CellPainter imagePainter;                                  // cxTableCustomDrawCell
    const QHash<QString, QStringList> *valueLists = nullptr;   // ComboValueLists
    const QHash<QString, QList<QImage>> *imageLists = nullptr; // ComboImageLists
    bool protectedUnlocked = false;                            // ProtectedUnlocked
    bool catalogClosed = false;                                // CatalogClosed
};

// The data options of a view: what the grid and the record commands may do with its rows.
struct ViewDataOptions
{
    bool appending = true;
    bool deleting = true;
    bool editing = true;
    bool inserting = true;
    bool operator==(const ViewDataOptions &o) const = default;
};

namespace columnbuilder {

// The currency display format of money columns.
QString moneyFormat(); // ",0.00;-,0.00"
// The group summary the "ID" column gets.
QString recordCountFormat(); // "Всего 0"

// Table name, "_", field name; the view's own name stands in for an empty table name.
QString componentName(const QString &tableName, const QString &viewName, const QString &fieldName);

// One field entry: null when the entry is a protected column and protected columns are locked
// (then no card row is made either). Throws ConversionError when "Protected" or "LineCount" holds
// text that is no boolean or number; the columns made before stay.
GridColumn *buildColumn(BandedView &view, const FieldEntry &entry, const ColumnBuildContext &context);

// The view's data options follow CatalogClosed (all allowed exactly when it is clear), then every
// entry of the list is built in document order. Returns the columns made.
QList<GridColumn *> buildList(BandedView &view, const FieldList &fields, const ColumnBuildContext &context,
                              ViewDataOptions *options = nullptr);

ViewDataOptions dataOptions(bool catalogClosed);

// MasterColumnCaptions / DetailColumnCaptions: one line "field=caption" per column of the view.
QStringList captionLines(const BandedView &view);
// The caption of a field in such lines (names compared without letter case, the first line
// wins); "" when no line names it.
QString captionOf(const QStringList &lines, const QString &fieldName);
// Caption restore: every column of the view takes its caption from the lines by its field name.
void restoreCaptions(BandedView &view, const QStringList &lines);

// Whether clicks on the column's button go to the lookup-button handler.
bool hasLookupButton(const GridColumn &column);

} // namespace columnbuilder
} // namespace vellumix
