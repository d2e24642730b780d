// CatalogDatabase: opening, creating and upgrading a catalog's SQLite file.

#include "catalogs/catalogdatabase.h"

#include "core/datasetsql.h"
#include "core/documentstore.h"

#include <QDir>
#include <QFileInfo>

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

using namespace Qt::StringLiterals;

namespace vellumix {

// Opens, creates and upgrades a catalog's SQLite file, with open() and create() reporting failures
// as CatalogError. Both configure the connection first and then run updateDB() in an immediate
// transaction, open() only when the stored version is below SchemaVersion. Tables and version
// number change in that one transaction, so a failed upgrade leaves neither half done. Error texts
// are held as UTF-8, which message() decodes.
CatalogError::CatalogError(const QString &message) : std::runtime_error(message.toStdString()) {}

namespace {

// SQLite takes file names as UTF-8, which is what toStdString() gives.
std::string nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdString();
}

// SQLite ignores the case of ASCII letters in column names, so "id" must count as "ID"; adding the
// second beside the first would fail.
bool hasField(const FieldDefs &fields, const QString &name)
{
    return std::any_of(fields.begin(), fields.end(),
                       [&](const FieldDef &f) { return f.name.compare(name, Qt::CaseInsensitive) == 0; });
}

} // namespace

// One connection per catalog, used from one thread: without SQLite's per-call mutex, loading the
// master table reads its cells noticeably faster.
CatalogDatabase::CatalogDatabase(const QString &path, int flags)
    : m_path(path), m_db(nativePath(path), flags | SQLite::OPEN_NOMUTEX, 5000)
{}

CatalogDatabase::~CatalogDatabase() = default;

// The move leaves m_db without a connection, so db(), schemaVersion(), fields() and
// integrityCheck() must not be used afterwards; path() still works.
std::unique_ptr<SQLite::Database> CatalogDatabase::takeConnection()
{
    return std::make_unique<SQLite::Database>(std::move(m_db));
}

QString CatalogDatabase::databasePath(const QString &catalogFolder)
{
    QString folder = QDir::fromNativeSeparators(catalogFolder);
    // Strips repeated slashes too: "D:/Cat//" gives "D:/Cat/Data/database.edb".
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder % u"/Data/database.edb";
}

// Must run before the callers begin their transaction, since SQLite will not change the
// synchronous setting inside one. That setting belongs to the connection and not to the file, so
// each open sets it again.
void CatalogDatabase::configure()
{
    // A rollback journal keeps the catalog one file between sessions (archives copy it as is);
    // FULL makes every commit durable before it returns.
    m_db.exec("PRAGMA journal_mode = DELETE");
    m_db.exec("PRAGMA synchronous = FULL");
}

std::unique_ptr<CatalogDatabase> CatalogDatabase::open(const QString &path)
{
    if (!QFileInfo(path).isFile())
        throw CatalogError(u"Файл базы данных каталога не найден: " % QDir::toNativeSeparators(path));
    std::unique_ptr<CatalogDatabase> c;
    int version = 0;
    try {
        // The constructor is private, so std::make_unique cannot call it.
        c.reset(new CatalogDatabase(path, SQLite::OPEN_READWRITE));
        c->configure(); // also the first read: a file that is not a database fails here
        version = c->schemaVersion();
    } catch (const SQLite::Exception &e) {
        throw CatalogError(u"Не удалось открыть базу данных каталога " % QDir::toNativeSeparators(path) %
                           u": " % QString::fromUtf8(e.what()));
    }
    // Refused before any table is touched, because this build cannot know what a later schema
    // expects.
    if (version > SchemaVersion)
        throw CatalogError(u"База данных каталога " % QDir::toNativeSeparators(path) %
                           u" создана более новой версией программы (версия схемы " %
                           QString::number(version) % u')');
    if (version < SchemaVersion) {
        try {
            // IMMEDIATE takes the write lock at once, waiting up to the 5000 ms given to the
            // constructor, so a busy file fails here and not halfway through the upgrade. If
            // updateDB() throws, the transaction is rolled back before the handler runs.
            SQLite::Transaction transaction(c->m_db, SQLite::TransactionBehavior::IMMEDIATE);
            c->updateDB(version);
            transaction.commit();
        } catch (const std::exception &e) {
            throw CatalogError(u"Не удалось обновить базу данных каталога " % QDir::toNativeSeparators(path) %
                               u": " % QString::fromUtf8(e.what()));
        }
    }
    return c;
}

std::unique_ptr<CatalogDatabase> CatalogDatabase::create(const QString &path)
{
    const QFileInfo info(path);
    // This check must stay ahead of the try block: the handler there deletes the file at path,
    // which has to be one made by this call.
    if (info.exists())
        throw CatalogError(u"Файл базы данных каталога уже существует: " % QDir::toNativeSeparators(path));
    if (!QDir().mkpath(info.absolutePath()))
        throw CatalogError(u"Не удалось создать папку " % QDir::toNativeSeparators(info.absolutePath()));
    try {
        std::unique_ptr<CatalogDatabase> c(
            new CatalogDatabase(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE));
        c->configure();
        SQLite::Transaction transaction(c->m_db, SQLite::TransactionBehavior::IMMEDIATE);
        c->updateDB(0);
        transaction.commit();
        return c;
    } catch (const std::exception &e) {
        // The transaction and the connection are already destroyed when the handler runs, so the
        // half-made file is closed and Windows lets it be removed.
        QFile::remove(path);
        throw CatalogError(u"Не удалось создать базу данных каталога " % QDir::toNativeSeparators(path) %
                           u": " % QString::fromUtf8(e.what()));
    }
}

int CatalogDatabase::schemaVersion()
{
    // SQLite reports 0 for a file that never had a version set, which updateDB() treats as the
    // oldest schema.
    return m_db.execAndGet("PRAGMA user_version").getInt();
}

FieldDefs CatalogDatabase::defaultMasterFields()
{
    return {systemfields::id(), systemfields::guid(), systemfields::ts(), systemfields::wizard()};
}

FieldDefs CatalogDatabase::defaultDetailFields()
{
    return {systemfields::id(), systemfields::currentId(), systemfields::guid(), systemfields::ts(),
            systemfields::wizard()};
}

FieldDefs CatalogDatabase::comboFields()
{
    return {systemfields::id(),
            {u"ColumnName"_s, FieldKind::Text, 512},
            {u"Value"_s, FieldKind::Text, 512},
            {u"Description"_s, FieldKind::Memo, 0},
            {u"Image"_s, FieldKind::Blob, 0}};
}

FieldDefs CatalogDatabase::fields(const QString &table)
{
    return datasetsql::tableFields(m_db, table);
}

QString CatalogDatabase::integrityCheck()
{
    SQLite::Statement q(m_db, "PRAGMA integrity_check");
    QStringList lines;
    while (q.executeStep())
        lines << QString::fromStdString(q.getColumn(0).getString());
    return lines.join(u'\n');
}

// Each step tests fromVersion on its own, with no else, so an old file passes through every step
// it still needs, in order.
void CatalogDatabase::updateDB(int fromVersion)
{
    // Version 0: files made before the schema had a version (and templates written as SQL).
    if (fromVersion < 1)
        ensureTables();
    // Later steps go here: if (fromVersion < 2) { ... }
    m_db.exec("PRAGMA user_version = " + std::to_string(SchemaVersion));
}

// Can run on a file that already has some or all of the tables: what is present is kept and only
// gaps are filled.
void CatalogDatabase::ensureTables()
{
    DocumentStore::ensureTable(m_db);

    // A table that lacks a field every catalog relies on gets it; a table without the key is
    // rebuilt with SQLite's row numbers as "ID", keeping every value.
    const auto ensure = [this](const QString &table, const FieldDefs &defaults, const QStringList &required) {
        // A missing table gets all the default fields, an existing one just the key and the
        // required ones. A tblCurrent without GUID and Wizard gains Wizard but not GUID.
        if (!datasetsql::tableExists(m_db, table)) {
            datasetsql::createTable(m_db, table, defaults);
            return;
        }
        FieldDefs present = datasetsql::tableFields(m_db, table);
        // The key is handled first and apart from the others, because a primary key column cannot
        // be added to an existing SQLite table.
        if (!hasField(present, systemfields::Id)) {
            present.prepend(systemfields::id());
            datasetsql::rebuildTable(m_db, table, present);
        }
        // Walks the defaults and not the required names, because only the defaults carry the kind
        // and size a new column needs. A required name absent from the defaults would be skipped.
        for (const FieldDef &f : defaults) {
            if (required.contains(f.name) && !hasField(present, f.name)) {
                datasetsql::addColumn(m_db, table, f);
                present.append(f);
            }
        }
    };
    ensure(catalogtables::Current, defaultMasterFields(), {systemfields::Wizard});
    ensure(catalogtables::Details, defaultDetailFields(), {systemfields::CurrentId, systemfields::Wizard});
    ensure(catalogtables::Combo, comboFields(), {u"ColumnName"_s, u"Value"_s, u"Description"_s, u"Image"_s});
    // Comes after the details table is ensured, as an older one may have gained CurrentID only
    // there.
    m_db.exec("CREATE INDEX IF NOT EXISTS \"tblDetails_CurrentID\" ON \"tblDetails\" (\"CurrentID\")");
}

} // namespace vellumix
