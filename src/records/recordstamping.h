#pragma once
// The stamps written by handlers on the record tables: a new GUID in "GUID" when a row is
// inserted, and, before every post while StampingEnabled is set, the time in "TS" and today's
// date in the catalog parameter "DataAge" (which stores the whole table schema on every post).
// A table without "GUID" or "TS" simply gets no such stamp.

#include <QLocale>
#include <QObject>
#include <QString>

#include <functional>

namespace vellumix {

class Dataset;
class DocumentStore;

class RecordStamping final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordStamping)

public:
    // The store of the open catalog; it must outlive the attached tables' posts.
    explicit RecordStamping(DocumentStore &store, QObject *parent = nullptr);
    ~RecordStamping() override;

    // Connects the insert and post stamps to a table (tblCurrent, tblDetails); detach() undoes it.
    void attach(Dataset &table);
    void detach(Dataset &table);

    // StampingEnabled. Without a binding the flag is kept here and starts set; bound, it is the
    // data module's flag (cleared while a catalog is compacted).
    bool isEnabled() const;
    void setEnabled(bool on);
    void bindEnabledFlag(std::function<bool()> get, std::function<void(bool)> set);

    // The decimal separator of "DataAge" comes from this locale (the system's by default).
    void setLocale(const QLocale &locale) { m_locale = locale; }

    // The last failure to write "DataAge" (a damaged schema, a database error); the post itself
    // goes on, as the row the user entered matters more than its update date. "" when none.
    const QString &lastError() const { return m_lastError; }

Q_SIGNALS:
    void stampFailed(const QString &message);

private:
    void stampInsert(Dataset &table);
    void stampPost(Dataset &table);

    DocumentStore &m_store;
    QLocale m_locale;
    bool m_enabled = true;
    std::function<bool()> m_getEnabled;
    std::function<void(bool)> m_setEnabled;
    QString m_lastError;
};

} // namespace vellumix
