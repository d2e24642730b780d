#pragma once
// The catalog document store: named XML documents, each one whole text, in table "tblXml"
// (Name, Xml) of a catalog database. Names are found without regard to letter case (Cyrillic
// included). The store never looks into a document; the text comes back exactly as written.
// Errors of the database reach the caller as SQLite::Exception.

#include <QString>
#include <QStringList>

#include <optional>

namespace SQLite {
class Database;
}

namespace vellumix {

class DocumentStore
{
public:
    // The store is open while it has a database; it does not own it.
    explicit DocumentStore(SQLite::Database *db = nullptr);

    void setDatabase(SQLite::Database *db);
    SQLite::Database *database() const { return m_db; }
    bool isOpen() const { return m_db != nullptr; }

    // The document's text; "" when the store is closed or no row has that name.
    QString read(const QString &name) const;
    // The document's text, or nothing when the store is closed or no row has that name
    // (tells a missing document from an empty one).
    std::optional<QString> find(const QString &name) const;
    // Replaces the text of the row with that name, or adds a row when none has it; every other
    // row stays as it was. Does nothing when the store is closed.
    void write(const QString &name, const QString &text);
    // Names of the stored documents in the order they were added; empty when closed.
    QStringList names() const;

    // Creates table "tblXml" when the database has none.
    static void ensureTable(SQLite::Database &db);
    static QString tableName(); // "tblXml"

private:
    std::optional<qint64> findRow(const QString &name) const;

    SQLite::Database *m_db = nullptr;
};

} // namespace vellumix
