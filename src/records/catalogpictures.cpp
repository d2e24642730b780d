// Pictures of a closed catalog, set the way the program sets them.

#include "records/catalogpictures.h"

#include "core/documentstore.h"
#include "schema/schemaerror.h"
#include "schema/tableschema.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace vellumix {

// Sets record pictures for a catalog folder, using its database for the schema and for checking
// records. open must succeed first: it fills the connection that recordExists and setPicture use,
// and both refuse to work without it. File names, scaling and writing are left to ImageStore.
CatalogPictures::CatalogPictures(const QString &catalogFolder) : m_folder(catalogFolder) {}

CatalogPictures::~CatalogPictures() = default;

// The lookup ignores letter case, so "data/DATABASE.EDB" is found too. With no match the expected
// path is returned, which lets open name it in its message.
QString CatalogPictures::databasePath() const
{
    QString folder = QDir::toNativeSeparators(m_folder);
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    const QString path = folder + u"Data"_s + QDir::separator() + u"database.edb"_s;
    const QString existing = ImageStore::findFile(path);
    return existing.isEmpty() ? path : existing;
}

bool CatalogPictures::open()
{
    const QString path = databasePath();
    if (!QFileInfo(path).isFile()) {
        m_error = u"Нет базы данных каталога \"%1\""_s.arg(path);
        return false;
    }
    // SQLiteCpp reports a failed open by throwing; the exception ends here and becomes errorText.
    try {
        m_db = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READONLY);
    } catch (const std::exception &e) {
        m_error = u"Не удалось открыть базу данных \"%1\": %2"_s.arg(path, QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

bool CatalogPictures::recordExists(FieldLevel level, const QString &recordId)
{
    if (!m_db)
        return false;
    const char *table = level == FieldLevel::Details ? "tblDetails" : "tblCurrent";
    try {
        SQLite::Statement query(*m_db,
                                std::string("SELECT 1 FROM \"") + table + "\" WHERE \"ID\" = ? LIMIT 1");
        bool isNumber = false;
        const qint64 id = recordId.toLongLong(&isNumber);
        // SQLite tells integers from text, so a numeric ID is bound as a number: "17" and "017"
        // both look for 17. Anything else is compared as text.
        if (isNumber)
            query.bind(1, static_cast<int64_t>(id));
        else
            query.bind(1, recordId.toStdString());
        return query.executeStep();
    } catch (const std::exception &e) {
        m_error = QString::fromUtf8(e.what());
        return false;
    }
}

// Errors go into the result, not into errorText. The record is not looked up here; recordExists
// answers that.
PictureResult CatalogPictures::setPicture(FieldLevel level, const QString &fieldName, const QString &recordId,
                                          const QString &sourceFile)
{
    PictureResult failed;
    if (!m_db) {
        failed.errorText = u"База данных каталога не открыта"_s;
        return failed;
    }
    try {
        DocumentStore store(m_db.get());
        const TableSchema schema = TableSchema::load(store);
        return ImageStore::setPicture(m_folder, schema, level, fieldName, recordId, sourceFile);
    } catch (const SchemaError &e) {
        failed.errorText = e.message();
    } catch (const std::exception &e) {
        failed.errorText = QString::fromUtf8(e.what());
    }
    return failed;
}

} // namespace vellumix
