// Record commands on the focused view: add, duplicate, delete, refresh, post, group fill and
// moving detail rows.

#include "records/recordcommands.h"

#include "catalogs/catalogguards.h"
#include "catalogs/catalogparameters.h"
#include "core/documentstore.h"
#include "core/memorydataset.h"
#include "core/tabledataset.h"
#include "platform/messages.h"
#include "records/recordstamping.h"
#include "schema/schemavalues.h"
#include "schema/tableschema.h"

#include <QSet>
#include <QThread>

#include <SQLiteCpp/SQLiteCpp.h>

using namespace Qt::StringLiterals;

namespace vellumix {

namespace {

// Errors of posting and deleting are swallowed after this pause; the grid keeps the row's state.
void pauseAfterError()
{
    // Blocks the calling thread for 10 ms per failure, so a deletion in which 50 rows throw stands
    // still for half a second in all.
    QThread::msleep(10);
}

const QString kDnDUpdateTS = u"DnDUpdateTS"_s;

// Letter case is ignored because SQLite ignores it in column names: a schema entry "id" means the
// same key and must be kept out of copies and group values too.
bool isIdField(const QString &name)
{
    return name.compare(systemfields::Id, Qt::CaseInsensitive) == 0;
}

// Puts StampingEnabled back when a group fill ends, however it ends.
class StampingRestore final
{
public:
    // The old state is read in the initializer list, before the body switches stamping; reading it
    // afterwards would only give back the new state.
    StampingRestore(RecordStamping &stamping, bool on)
        : m_stamping(stamping), m_previous(stamping.isEnabled())
    {
        m_stamping.setEnabled(on);
    }
    // Also runs while an exception unwinds the stack, which groupFill() relies on, as it catches
    // nothing itself.
    ~StampingRestore() { m_stamping.setEnabled(m_previous); }
    Q_DISABLE_COPY_MOVE(StampingRestore)

private:
    RecordStamping &m_stamping;
    bool m_previous;
};

} // namespace

// masterId keeps its default of -1, as no record owns the master view.
FocusedView FocusedView::master(std::optional<qint64> focusedId, QStringList groupedFields)
{
    FocusedView v;
    v.level = FieldLevel::Master;
    v.focusedId = focusedId;
    v.groupedFields = std::move(groupedFields);
    return v;
}

FocusedView FocusedView::detail(qint64 masterId, std::optional<qint64> focusedId, QStringList groupedFields)
{
    FocusedView v;
    v.level = FieldLevel::Details;
    v.masterId = masterId;
    v.focusedId = focusedId;
    v.groupedFields = std::move(groupedFields);
    return v;
}

RecordCommands::RecordCommands(MemoryDataset &master, TableDataset &details, DocumentStore &store,
                               RecordStamping &stamping, MessageSink &messages)
    : m_master(master), m_details(details), m_store(store), m_stamping(stamping), m_messages(messages)
{}

Dataset &RecordCommands::table(FieldLevel level)
{
    if (level == FieldLevel::Details)
        return m_details;
    return m_master;
}

QStringList RecordCommands::fieldNames(FieldLevel level) const
{
    // Loaded from the store on each call, so a column added or deleted since the last command is
    // taken into account. A level without a field list gives an empty result, which the duplicate
    // commands treat as nothing to copy.
    const TableSchema schema = TableSchema::load(m_store);
    const FieldList list = schema.findFields(level);
    return list.isNull() ? QStringList() : list.names();
}

// Chosen by the column type in the schema, not by what the table holds. The table may lack a
// listed field, so addRecord() checks hasField() before setting the zero.
QStringList RecordCommands::moneyFields(FieldLevel level) const
{
    QStringList out;
    const TableSchema schema = TableSchema::load(m_store);
    const FieldList list = schema.findFields(level);
    if (list.isNull())
        return out;
    for (const FieldEntry &f : list.entries()) {
        if (f.type() == ColumnType::Money)
            out.append(f.name());
    }
    return out;
}

// Gives field and value pairs that put another row into the same groups as rowId. For a view
// grouped by "City" and "ID" and a row with the city Oslo, the result is the one pair ("City",
// Oslo).
QList<QPair<QString, QVariant>> RecordCommands::groupValues(Dataset &table, const QStringList &groupedFields,
                                                            std::optional<qint64> rowId) const
{
    QList<QPair<QString, QVariant>> pairs;
    if (!rowId)
        return pairs;
    const int row = table.rowOfId(*rowId);
    if (row < 0)
        return pairs;
    for (const QString &field : groupedFields) {
        // A record key is never shared: grouping by it cannot move a row into another group.
        if (isIdField(field))
            continue;
        const int f = table.fieldIndex(field);
        if (f < 0)
            continue;
        const QVariant v = table.valueAt(row, f);
        // A null value makes no pair, so the row that takes the pairs keeps what it has in that
        // field. The name comes from the table, not from the view, whose spelling may differ.
        if (v.isValid() && !v.isNull())
            pairs.append({table.field(f).name, v});
    }
    return pairs;
}

// Makes the row with that ID the current one, on which edit(), setValue() and remove() then work.
// Callers must check the result before changing anything, or the change would hit whichever row
// was current before.
bool RecordCommands::locate(Dataset &table, qint64 id)
{
    const int row = table.rowOfId(id);
    return row >= 0 && table.setRecNo(row);
}

bool RecordCommands::addRecord(const FocusedView &view)
{
    const QStringList money = moneyFields(view.level);
    if (!view.isDetail()) {
        // The result is ignored on purpose of the flow: a focused ID that is no longer in the
        // table does not stop the insert.
        if (view.focusedId)
            locate(m_master, *view.focusedId);
        if (!m_master.insert())
            return false;
        for (const QString &f : money) {
            if (m_master.hasField(f))
                m_master.setValue(f, 0.0);
        }
        return true;
    }
    // A negative ID means that the view has no owning record, so a new row would have nothing to
    // be linked to.
    if (view.masterId < 0)
        return false;
    // Read before append(), while the focused row can still be looked up in an unchanged table.
    const QList<QPair<QString, QVariant>> pairs = groupValues(m_details, view.groupedFields, view.focusedId);
    if (!m_details.append())
        return false;
    if (m_details.hasField(systemfields::CurrentId))
        m_details.setValue(systemfields::CurrentId, view.masterId);
    for (const auto &[field, value] : pairs)
        m_details.setValue(field, value);
    // The zeros come last and win over the group values: in a view grouped by a money column, a
    // row added beside one holding 150 still starts at 0.
    for (const QString &f : money) {
        if (m_details.hasField(f))
            m_details.setValue(f, 0.0);
    }
    return m_details.post();
}

bool RecordCommands::duplicateRecord(const FocusedView &view)
{
    return view.isDetail() ? duplicateDetail(view) : duplicateMaster(view);
}

// The values a duplicate takes from a row: every listed field the table has, but "ID".
QList<QPair<int, QVariant>> RecordCommands::copiedValues(const Dataset &table, const QStringList &names,
                                                         int row)
{
    // Collected by field index and before the caller appends, because the row number is only good
    // for the table as it stands. Unlike groupValues(), nulls are kept, so an empty cell is copied
    // as empty.
    QList<QPair<int, QVariant>> values;
    for (const QString &name : names) {
        if (isIdField(name))
            continue;
        const int f = table.fieldIndex(name);
        if (f >= 0)
            values.append({f, table.valueAt(row, f)});
    }
    return values;
}

bool RecordCommands::duplicateMaster(const FocusedView &view)
{
    const QStringList names = fieldNames(FieldLevel::Master);
    if (names.isEmpty() || !view.focusedId)
        return false;
    const int row = m_master.rowOfId(*view.focusedId);
    if (row < 0)
        return false;
    const QList<QPair<int, QVariant>> values = copiedValues(m_master, names, row);
    if (!m_master.append()) // the new row gets its GUID here
        return false;
    // append() has made the new row current, so these values go there and not into the source row.
    for (const auto &[f, value] : values)
        m_master.setValue(f, value);
    return m_master.post(); // and its TS here
}

bool RecordCommands::duplicateDetail(const FocusedView &view)
{
    if (!view.isDetail() || !view.focusedId || view.masterId < 0)
        return false;
    return duplicateDetailRow(*view.focusedId, view.masterId);
}

// Shared by duplicateDetail() and the copying branch of moveDetailRows(). The copy is posted first
// to get its ID from the database, then linked to its owner directly in the file, and at last read
// back and made current.
bool RecordCommands::duplicateDetailRow(qint64 sourceId, qint64 ownerMasterId)
{
    const QStringList names = fieldNames(FieldLevel::Details);
    if (names.isEmpty())
        return false;
    const int row = m_details.rowOfId(sourceId);
    if (row < 0)
        return false;
    const QList<QPair<int, QVariant>> values = copiedValues(m_details, names, row);
    if (!m_details.append())
        return false;
    for (const auto &[f, value] : values)
        m_details.setValue(f, value);
    if (!m_details.post())
        return false;
    SQLite::Database &db = m_details.database();
    // Takes the highest ID for that of the row just posted, which holds as long as new rows are
    // numbered above all present ones and nothing else inserts in between.
    const std::optional<qint64> copyId = maxId(db, m_details.tableName());
    if (!copyId)
        return false;
    m_lastDuplicatedDetailId = QString::number(*copyId);
    setCurrentIdInFile(db, m_details.tableName(), *copyId, ownerMasterId);
    // The update above went past the dataset, whose row may still hold the CurrentID copied from
    // the source. Reading the table again brings both into line, and locate() must follow because
    // it needs the new row numbers.
    m_details.refresh();
    locate(m_details, *copyId);
    return true;
}

std::optional<qint64> RecordCommands::maxId(SQLite::Database &db, const QString &table)
{
    const QString sql =
        u"select max(" % quoteIdentifier(systemfields::Id) % u") as ID from " % quoteIdentifier(table);
    SQLite::Statement q(db, sql.toStdString());
    // max() over an empty table still returns one row, holding NULL, so the test for a row alone
    // would not detect that case.
    if (!q.executeStep() || q.getColumn(0).isNull())
        return std::nullopt;
    return q.getColumn(0).getInt64();
}

void RecordCommands::setCurrentIdInFile(SQLite::Database &db, const QString &table, qint64 rowId,
                                        qint64 currentId)
{
    const QString sql = u"Update " % quoteIdentifier(table) % u" set " %
                        quoteIdentifier(systemfields::CurrentId) % u"=? where " %
                        quoteIdentifier(systemfields::Id) % u"=?";
    SQLite::Statement q(db, sql.toStdString());
    // Parameters count from 1. qint64 and int64_t may be distinct types of the same width, and the
    // cast picks the 64-bit overload of bind() without ambiguity.
    q.bind(1, static_cast<int64_t>(currentId));
    q.bind(2, static_cast<int64_t>(rowId));
    q.exec();
}

QList<qint64> RecordCommands::selectedIds(const QList<SelectedRow> &selection)
{
    QList<qint64> ids;
    // The set answers whether an ID was seen, the list keeps the order of first appearance: a
    // group row with 4 and 7, then the data rows 7 and 2, give 4, 7, 2.
    QSet<qint64> seen;
    const auto add = [&](qint64 id) {
        if (!seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    };
    for (const SelectedRow &s : selection) {
        if (s.id)
            add(*s.id);
        for (qint64 id : s.groupIds)
            add(id);
    }
    return ids;
}

RecordCommands::DeleteResult RecordCommands::deleteRecords(const FocusedView &view,
                                                           const QList<SelectedRow> &selection)
{
    DeleteResult result;
    if (m_messages.show(u"Удалить запись?"_s, MessageSink::warningCaption(), MessageSink::Icon::Question,
                        MessageSink::Buttons::YesNo) != MessageSink::Answer::Yes)
        return result;
    result.confirmed = true;
    Dataset &t = table(view.level);
    for (const qint64 id : selectedIds(selection)) {
        try {
            // Looked up afresh for each ID, since every deletion can shift the rows behind it. An
            // ID that is not in the table lands in neither result list.
            const int row = t.rowOfId(id);
            if (row < 0)
                continue;
            if (t.setRecNo(row) && t.remove())
                result.deleted.append(id);
            else
                result.failed.append(id);
        } catch (const std::exception &) {
            // One row that throws does not end the loop; the remaining IDs still get their turn.
            pauseAfterError();
            result.failed.append(id);
        }
    }
    return result;
}

bool RecordCommands::refresh(const FocusedView &view)
{
    // The edit must be posted before the table is read again or filtered. When that fails the
    // refresh stops here, so the user's input is not dropped.
    if (!postPendingEdit(view))
        return false;
    if (!view.isDetail()) {
        m_master.refilter();
        return true;
    }
    m_details.refresh();
    if (view.focusedId)
        locate(m_details, *view.focusedId);
    return true;
}

bool RecordCommands::postPendingEdit(const FocusedView &view)
{
    Dataset &t = table(view.level);
    if (!t.isEditing())
        return true;
    try {
        // A plain false is passed on at once; only an exception costs the pause.
        return t.post();
    } catch (const std::exception &) {
        pauseAfterError();
        return false;
    }
}

bool RecordCommands::focusedMasterRecordChanging(bool loadingCatalog)
{
    if (loadingCatalog)
        return true;
    // postPendingEdit() looks at nothing but the level, so a master view without a focused ID is
    // enough.
    return postPendingEdit(FocusedView::master());
}

int RecordCommands::groupFill(const FocusedView &view, std::optional<qint64> targetId,
                              const QList<qint64> &draggedIds)
{
    Dataset &t = table(view.level);
    // A drop outside any record changes nothing (and leaves StampingEnabled alone).
    if (!targetId || t.rowOfId(*targetId) < 0)
        return 0;
    // Taken once, before the loop moves the current row away. If the target is itself among the
    // dragged rows, it merely gets its own values again.
    const QList<QPair<QString, QVariant>> pairs = groupValues(t, view.groupedFields, targetId);
    // Declared outside the branch so that the switch lasts through the whole loop and is undone on
    // return. For detail views it stays empty and stamping is not touched.
    std::optional<StampingRestore> stamping;
    if (!view.isDetail()) {
        const QString dnd = TableSchema::load(m_store).parameter(kDnDUpdateTS);
        // A parameter text that is no readable boolean counts as false, so the fill then runs
        // without stamping.
        stamping.emplace(m_stamping, schemavalues::parseBoolean(dnd).value_or(false));
    }
    int posted = 0;
    for (const qint64 id : draggedIds) {
        if (!locate(t, id) || !t.edit())
            continue;
        for (const auto &[field, value] : pairs)
            t.setValue(field, value);
        if (t.post())
            ++posted;
    }
    return posted;
}

int RecordCommands::moveDetailRows(const FocusedView &source, qint64 targetMasterId, const QList<qint64> &ids,
                                   bool copy)
{
    if (!m_details.hasField(systemfields::CurrentId))
        return 0;
    int done = 0;
    for (const qint64 id : ids) {
        qint64 rowId = id;
        if (copy) {
            // The copy is first linked to the source's master record, then the code below moves it
            // to the target like any other row. A row that cannot be duplicated is skipped and not
            // counted.
            if (!duplicateDetailRow(id, source.masterId))
                continue;
            rowId = m_lastDuplicatedDetailId.toLongLong();
        }
        if (!locate(m_details, rowId) || !m_details.edit())
            continue;
        m_details.setValue(systemfields::CurrentId, targetMasterId);
        if (m_details.post())
            ++done;
    }
    // Skipped when no row was posted. With three IDs of which one is not in the table, two rows
    // are moved, the table is read again once and 2 is returned.
    if (done > 0)
        m_details.refresh();
    return done;
}

bool RecordCommands::mayEditCell(CatalogGuards &guards, bool catalogClosed) const
{
    // Tested first, so the guard is not consulted, and shows no password prompt, for a closed
    // catalog.
    if (catalogClosed)
        return false;
    return guards.mayEditCell(CatalogParameters(&m_store));
}

bool RecordCommands::acceptsDrag(FieldLevel target, DragSource source, bool overHeaders, bool detailSetupOpen)
{
    // Each target ignores one flag: detailSetupOpen has no effect on the master view, overHeaders
    // none on a detail view. A detail row dragged over the master view is thus accepted above the
    // headers and refused above the rows.
    if (target == FieldLevel::Master)
        return source == DragSource::MasterView || overHeaders;
    return source == DragSource::DetailView || detailSetupOpen;
}

} // namespace vellumix
