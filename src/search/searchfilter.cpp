// The search filter's hookup to the master dataset. Index writes happen inside the dataset's
// after-events; an index error is thrown from there to whoever posted or deleted, whose handler
// reports it like any other failure.

#include "search/searchfilter.h"

#include "core/dataset.h"
#include "search/datasetindexsource.h"
#include "search/recordfilterchain.h"

#include <SQLiteCpp/Database.h>

using namespace Qt::StringLiterals;

namespace vellumix {

// Ties a word index to a master dataset and filters the dataset by search results.
// connectCatalog() builds the index and listens to the dataset, so posted and deleted records
// reach the index as they happen. search() stores its result in m_result and installs a filter
// part that looks up each row's ID there; clearResult() takes both away. A deletion spans two
// events: the ID is noted before it and used after it.
QString SearchFilter::filterPartName()
{
    return u"search"_s;
}

SearchFilter::SearchFilter(QObject *parent) : QObject(parent) {}

// The installed filter part captures this object, so it has to leave the dataset before the object
// is gone.
SearchFilter::~SearchFilter()
{
    disconnectCatalog();
}

// Both arguments are kept by address and must outlive the connection. If the index cannot connect,
// the signals are detached, but m_db, m_master and m_index stay set, so rebuild() or reconnect()
// can still be tried.
bool SearchFilter::connectCatalog(SQLite::Database &db, Dataset &master)
{
    disconnectCatalog();
    m_db = &db;
    m_master = &master;
    // The index objects are made anew for every catalog, as the catalog connection may be new.
    m_index = std::make_unique<WordIndex>(db);
    attachSignals();
    if (!m_index->connect(DatasetIndexSource(master))) {
        detachSignals();
        return false;
    }
    return true;
}

// m_db and m_master are left in place, which is what lets reconnect() start over with them.
void SearchFilter::disconnectCatalog()
{
    clearResult();
    detachSignals();
    if (m_index)
        m_index->disconnect();
    m_index.reset();
    m_deletingId = -1;
}

bool SearchFilter::reconnect()
{
    if (!m_db || !m_master)
        return false;
    SQLite::Database &db = *m_db;
    Dataset &master = *m_master;
    disconnectCatalog();
    return connectCatalog(db, master);
}

QStringList SearchFilter::makeFieldList()
{
    if (!m_master)
        return {};
    // With an index at hand it decides the list; without one the same question is put to
    // WordIndex::isIndexedField() for each field name.
    if (m_index)
        return m_index->makeFieldList(DatasetIndexSource(*m_master));
    QStringList fields;
    for (const QString &name : m_master->fieldNames()) {
        if (WordIndex::isIndexedField(name))
            fields.append(name);
    }
    return fields;
}

bool SearchFilter::rebuild()
{
    if (!m_index || !m_master)
        return false;
    return m_index->rebuild(DatasetIndexSource(*m_master));
}

bool SearchFilter::search(const QString &query)
{
    // The old result goes first, so a query that yields no active result leaves the rows
    // unfiltered by search and returns false.
    clearResult();
    if (!isConnected())
        return false;
    SearchResult found = m_index->search(query);
    if (!found.isActive())
        return false;
    // The result must be in place before the part is set: setPart() has the rows tested, and
    // acceptsRecord() lets every row pass while no result is active.
    m_result = std::move(found);
    if (m_master) {
        RecordFilterChain::of(*m_master).setPart(
            filterPartName(),
            [this](const Dataset &dataset, int rawRow) { return acceptsRecord(dataset, rawRow); });
    }
    Q_EMIT resultChanged();
    return true;
}

void SearchFilter::clearResult()
{
    // Noted before the reset, so the signal is sent only if there was something to clear.
    // Replacing one result by another therefore emits resultChanged twice, once for the clearing
    // and once for the new result.
    const bool had = m_result.isActive();
    removeFilterPart();
    m_result = SearchResult();
    if (had)
        Q_EMIT resultChanged();
}

bool SearchFilter::acceptsRecord(const Dataset &dataset, int rawRow) const
{
    if (!m_result.isActive())
        return true;
    const int idField = dataset.fieldIndex(u"ID"_s);
    // A row without an ID is never handed to the index, so it stays hidden while a result is
    // active.
    if (idField < 0 || dataset.rawIsNull(rawRow, idField))
        return false;
    const DatasetColumn &ids = dataset.column(idField);
    const qint64 id =
        ids.storage() == DatasetColumn::Storage::Int ? ids.intAt(rawRow) : ids.value(rawRow).toLongLong();
    return m_result.contains(id);
}

void SearchFilter::removeFilterPart()
{
    if (m_master)
        RecordFilterChain::of(*m_master).removePart(filterPartName());
}

void SearchFilter::attachSignals()
{
    Dataset *master = m_master.data();
    m_connections = {
        connect(master, &Dataset::afterPost, this, &SearchFilter::recordPosted),
        connect(master, &Dataset::beforeDelete, this, &SearchFilter::recordDeleting),
        connect(master, &Dataset::afterDelete, this, &SearchFilter::recordDeleted),
        // A master table that goes away takes the connection with it.
        connect(master, &QObject::destroyed, this,
                [this] {
                    // QObject sends destroyed from its own destructor, when the Dataset part no
                    // longer exists. So only state held here is dropped, and the filter part is
                    // not touched.
                    m_connections.clear();
                    m_result = SearchResult();
                    if (m_index)
                        m_index->disconnect();
                }),
    };
}

void SearchFilter::detachSignals()
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
}

// Builds the text of the current record with the same function as a full build, so an updated
// entry reads like a rebuilt one. Nothing happens without a current row or with a negative ID.
void SearchFilter::recordPosted()
{
    if (!isConnected() || !m_master)
        return;
    const Dataset &master = *m_master;
    const int row = master.recNo();
    if (row < 0)
        return;
    const qint64 id = master.rowId(row);
    if (id < 0)
        return;
    // Fields by name: the master table may have been restructured since the index was attached.
    QList<int> positions;
    for (const QString &name : m_index->fields()) {
        const int f = master.fieldIndex(name);
        // An indexed field that the table no longer has is left out: with A, B and C indexed and B
        // gone, the text is made of A and C.
        if (f >= 0)
            positions.append(f);
    }
    QByteArray text;
    // recNo() gives a position among the dataset's rows, while the columns are addressed by raw
    // row, hence the translation.
    DatasetIndexSource::appendRecordText(text, master, master.rawRowOf(row), positions);
    m_index->reindex(id, text);
}

void SearchFilter::recordDeleting()
{
    // Kept until the delete is done: a later handler may still veto it.
    m_deletingId = -1;
    if (!m_master || m_master->recNo() < 0)
        return;
    // Read now because the row, and its ID with it, is gone by the time recordDeleted() runs.
    m_deletingId = m_master->rowId(m_master->recNo());
}

void SearchFilter::recordDeleted()
{
    // Taking the ID also resets it, so one noted ID leads to at most one removal.
    const qint64 id = std::exchange(m_deletingId, -1);
    if (id >= 0 && isConnected())
        m_index->remove(id);
}

} // namespace vellumix
