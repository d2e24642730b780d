#pragma once
// The record commands of the table, without the grid: add, duplicate, delete, refresh and post
// on the focused view, the group fill by dropping rows onto a row of the same view, and moving or
// copying detail rows to another master record. The grid tells which view has the focus, its
// focused row, its grouping and its selection as row IDs; the commands work on the tables
// (tblCurrent in memory, tblDetails written through) and the table schema, and ask their one
// question through the message sink.
//
// The details table may hold every detail row or the rows of one master record; the rows a
// command names must be in it. Each handler of the main window (actionAddDetailRowExecute, ...)
// gathers the view's state and calls one function here.

#include "schema/fieldentry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace SQLite {
class Database;
}

namespace vellumix {

class CatalogGuards;
class Dataset;
class DocumentStore;
class MemoryDataset;
class MessageSink;
class RecordStamping;
class TableDataset;

// The grid view that has the focus, as the commands need it.
struct FocusedView
{
    FieldLevel level = FieldLevel::Master;
    qint64 masterId = -1;            // Details: the ID of the master record that owns the view
    std::optional<qint64> focusedId; // the focused data row; none on a group row or in an empty view
    QStringList groupedFields;       // the fields the view is grouped by, outermost first

    bool isDetail() const { return level == FieldLevel::Details; }
    static FocusedView master(std::optional<qint64> focusedId = std::nullopt, QStringList groupedFields = {});
    static FocusedView detail(qint64 masterId, std::optional<qint64> focusedId = std::nullopt,
                              QStringList groupedFields = {});
};

// One selected row of a view: a data row, or a group row with the IDs of every data row in it.
struct SelectedRow
{
    std::optional<qint64> id;
    QList<qint64> groupIds;

    bool isGroup() const { return !id.has_value(); }
    static SelectedRow data(qint64 id) { return {id, {}}; }
    static SelectedRow group(QList<qint64> ids) { return {std::nullopt, std::move(ids)}; }
};

// Where a drag comes from, for the drop rules of the views.
enum class DragSource
{
    MasterView,
    DetailView,
    Other // the column palette, files, other programs
};

class RecordCommands final
{
    Q_DISABLE_COPY_MOVE(RecordCommands)

public:
    // The tables and the store of the open catalog; all must outlive the commands. The stamping
    // handlers are expected to be attached to both tables (the group fill switches them).
    RecordCommands(MemoryDataset &master, TableDataset &details, DocumentStore &store,
                   RecordStamping &stamping, MessageSink &messages);

    Dataset &table(FieldLevel level);

    // actionAddDetailRow (and actionMenuItemAdd, which runs it). Master view: a new record
    // inserted at the focused row, left open for editing (not posted), every money column 0.
    // Detail view: a row appended under the view's master record, put into the focused row's
    // groups, every money column 0, posted. False when nothing was added.
    bool addRecord(const FocusedView &view);

    // actionDuplicateLine (and actionMenuItemDuplicate): the focused record of the view is
    // duplicated; detail views duplicate the detail row.
    bool duplicateRecord(const FocusedView &view);
    // The master record: every field of the master field list but "ID" copied (a "GUID" entry
    // copies the source's GUID; without one the copy keeps its new GUID), posted. No picture files
    // are copied. False when the list has no entry or nothing is focused.
    bool duplicateMaster(const FocusedView &view);
    // actionDuplicateDetailLine: the detail row copied the same way, linked to the view's master
    // record; its ID is kept as the last duplicated detail ID. The copy is the current row after.
    bool duplicateDetail(const FocusedView &view);
    // The ID of the detail row most recently made by duplicating one ("" before the first).
    const QString &lastDuplicatedDetailId() const { return m_lastDuplicatedDetailId; }

    // actionMenuItemDelete: asks "Удалить запись?" (caption "ВНИМАНИЕ", Yes/No); anything but Yes
    // deletes nothing. Then every selected data row and every data row of a selected group row is
    // deleted from the view's table; a row that fails to go is left in place. Picture files stay.
    struct DeleteResult
    {
        bool confirmed = false;
        QList<qint64> deleted;
        QList<qint64> failed;
    };
    DeleteResult deleteRecords(const FocusedView &view, const QList<SelectedRow> &selection);
    // The IDs a selection names: data rows and the rows of group rows, each once, in order.
    static QList<qint64> selectedIds(const QList<SelectedRow> &selection);

    // actionMenuItemRefresh: the pending edit is posted, then the view's table is re-read. The
    // master table is the catalog's working copy (the file holds the state of the last save), so
    // it keeps its rows and only applies its filter anew.
    bool refresh(const FocusedView &view);

    // actionUpdateRecord: posts the view's table when it is in edit or insert state. A failing
    // post leaves the edit pending and gives false.
    bool postPendingEdit(const FocusedView &view);
    // The focused master record is about to change: the master table's pending edit is posted,
    // unless a catalog or view is being loaded.
    bool focusedMasterRecordChanging(bool loadingCatalog);

    // Group fill: the dragged rows take the grouped values of the row they were dropped on. In
    // the master view StampingEnabled follows "DnDUpdateTS" meanwhile. A drop outside any record
    // (no target) changes nothing. Returns the number of rows posted.
    int groupFill(const FocusedView &view, std::optional<qint64> targetId, const QList<qint64> &draggedIds);

    // Detail rows dragged from the detail view of one master record onto the detail view of
    // another: moved (their "CurrentID" set to the target), or with Ctrl copied (duplicated, the
    // copy linked to the target, the dragged row left in place). Returns the rows moved or copied.
    int moveDetailRows(const FocusedView &source, qint64 targetMasterId, const QList<qint64> &ids, bool copy);

    // A cell of either view is about to enter edit mode: refused while the catalog is closed for
    // changes; otherwise the change-password guard decides (the edit that shows its prompt stays
    // refused; after the right password the next one goes ahead).
    bool mayEditCell(CatalogGuards &guards, bool catalogClosed) const;

    // Drop rules: the master view accepts drags from the master view and any drag over its column
    // or band headers; a detail view accepts drags from a detail view and, while the detail table
    // setup window is open, any other.
    static bool acceptsDrag(FieldLevel target, DragSource source, bool overHeaders, bool detailSetupOpen);

    // The highest "ID" of a table, as "select max(ID) as ID from" it; nothing for an empty table.
    static std::optional<qint64> maxId(SQLite::Database &db, const QString &table);
    // Sets "CurrentID" of one detail row in the file, as bound values.
    static void setCurrentIdInFile(SQLite::Database &db, const QString &table, qint64 rowId,
                                   qint64 currentId);

private:
    QStringList fieldNames(FieldLevel level) const;
    QStringList moneyFields(FieldLevel level) const;
    static QList<QPair<int, QVariant>> copiedValues(const Dataset &table, const QStringList &names, int row);
    QList<QPair<QString, QVariant>> groupValues(Dataset &table, const QStringList &groupedFields,
                                                std::optional<qint64> rowId) const;
    bool locate(Dataset &table, qint64 id);
    bool duplicateDetailRow(qint64 sourceId, qint64 ownerMasterId);

    MemoryDataset &m_master;
    TableDataset &m_details;
    DocumentStore &m_store;
    RecordStamping &m_stamping;
    MessageSink &m_messages;
    QString m_lastDuplicatedDetailId;
};

} // namespace vellumix
