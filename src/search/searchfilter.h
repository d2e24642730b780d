#pragma once
// The word search of the open catalog: attaches the catalog's word index to the master dataset,
// keeps it in step with every posted and deleted master record, runs searches and narrows the
// master rows to the last result. The main window's search actions are thin calls into this.
//
//   connectCatalog()   actionConnectFilterExecute     (opening a catalog, reconnect)
//   disconnectCatalog() actionDisconnectFilterExecute  (before every connect; drops the result)
//   reconnect()        actionMakeFilterExecute        (Ctrl+Alt+G)
//   makeFieldList()    actionSearchMakeFieldListExecute
//   rebuild()          actionSearchMakeWordsExecute   (Ctrl+Alt+Z, after column changes)
//   search()           actionSearchExecuteExecute     ("Найти")
//   acceptsRecord()    tblCurrent_FilterRecord
//
// The result narrows the master dataset through its RecordFilterChain, as the part named
// "search"; other parts (a column filter kept on the dataset) apply at the same time, so a row
// is shown only when it passes all of them. A search without a match, or with an empty query,
// sets no part: every record is shown.

#include "search/searchresult.h"
#include "search/wordindex.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

namespace SQLite {
class Database;
}

namespace vellumix {

class Dataset;

class SearchFilter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchFilter)
public:
    static QString filterPartName(); // "search"

    explicit SearchFilter(QObject *parent = nullptr);
    ~SearchFilter() override;

    // Attaches the index in db (the catalog database) to the master dataset, creating and filling
    // tblWords when it is missing. False, with nothing attached, when the master table has no
    // indexed field. Disconnects first. db and master must outlive the connection (disconnect
    // before closing the database).
    bool connectCatalog(SQLite::Database &db, Dataset &master);
    // Detaches: record changes no longer reach the index, the result is dropped and the dataset
    // is no longer narrowed by the search.
    void disconnectCatalog();
    // Disconnects and connects again to the same catalog. False when there is none or no field.
    bool reconnect();
    bool isConnected() const { return m_index && m_index->isConnected(); }

    // The indexed fields of the master table now (empty when there is no master table).
    QStringList makeFieldList();
    // Rebuilds the whole index from the master table; false when detached or no field is indexed.
    bool rebuild();

    // Runs the query: the previous result is dropped and the search part removed first; when the
    // query finds records, the dataset is narrowed to them. Returns whether it is narrowed now.
    bool search(const QString &query);
    // Drops the result: every record is shown again.
    void clearResult();
    const SearchResult &result() const { return m_result; }
    bool isFiltering() const { return m_result.isActive(); }

    // The per-record test: a record is accepted when its "ID" is in the last result, or when no
    // result is in force.
    bool acceptsRecord(const Dataset &dataset, int rawRow) const;

    WordIndex *index() const { return m_index.get(); }

Q_SIGNALS:
    void resultChanged();

private:
    void attachSignals();
    void detachSignals();
    void removeFilterPart();
    void recordPosted();
    void recordDeleting();
    void recordDeleted();

    SQLite::Database *m_db = nullptr;
    QPointer<Dataset> m_master;
    std::unique_ptr<WordIndex> m_index;
    SearchResult m_result;
    qint64 m_deletingId = -1;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace vellumix
