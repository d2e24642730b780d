#pragma once
// One catalog's SQLite file "Data/database.edb": the master table tblCurrent, the details table
// tblDetails (indexed by CurrentID), the documents tblXml, the value lists tblCombo and, once the
// word index attaches, tblWords. A schema version in PRAGMA user_version lets a newer build open
// a catalog written by an older one: updateDB() brings it up step by step, in one transaction.
// The file uses a rollback journal with synchronous FULL, so a crash leaves the last committed
// state.

#include "core/fielddef.h"

#include <SQLiteCpp/Database.h>

#include <memory>
#include <stdexcept>

namespace vellumix {

class CatalogError : public std::runtime_error
{
public:
    explicit CatalogError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

namespace catalogtables {
inline const QString Current = QStringLiteral("tblCurrent");
inline const QString Details = QStringLiteral("tblDetails");
inline const QString Xml = QStringLiteral("tblXml");
inline const QString Combo = QStringLiteral("tblCombo");
inline const QString Words = QStringLiteral("tblWords");
} // namespace catalogtables

class CatalogDatabase final
{
    Q_DISABLE_COPY_MOVE(CatalogDatabase)

public:
    static constexpr int SchemaVersion = 1;

    // An existing catalog database; an older one is brought up to SchemaVersion. Throws
    // CatalogError when the file is missing, not a database, or from a newer program.
    static std::unique_ptr<CatalogDatabase> open(const QString &path);
    // A new database with every table (its folder is made when missing). Throws CatalogError
    // when the file exists already or cannot be made.
    static std::unique_ptr<CatalogDatabase> create(const QString &path);

    // CATALOGFOLDER + "Data/database.edb"; the folder may end in "/" or "\" or not.
    static QString databasePath(const QString &catalogFolder);

    ~CatalogDatabase();

    SQLite::Database &db() { return m_db; }
    // Hands the opened, upgraded and configured connection to an owner of its own (the data
    // module); this object is then spent.
    std::unique_ptr<SQLite::Database> takeConnection();
    const QString &path() const { return m_path; }
    int schemaVersion();

    // The fields a new table gets: master ID, GUID, TS, Wizard; details ID, CurrentID, GUID, TS, Wizard.
    static FieldDefs defaultMasterFields();
    static FieldDefs defaultDetailFields();
    static FieldDefs comboFields(); // ID, ColumnName, Value, Description, Image

    FieldDefs fields(const QString &table);
    // "ok" or SQLite's list of problems.
    QString integrityCheck();

private:
    CatalogDatabase(const QString &path, int flags);
    void configure();
    // Brings a file of an older schema version up to SchemaVersion; runs inside a transaction.
    void updateDB(int fromVersion);
    // Creates missing tables, the columns every catalog relies on and the CurrentID index.
    void ensureTables();

    QString m_path;
    SQLite::Database m_db;
};

} // namespace vellumix
