// Reading and changing a catalog's database file from a test.

#include "catalogfiles.h"

#include "catalogs/catalogdatabase.h"
#include "catalogs/catalogparameters.h"
#include "core/documentstore.h"

#include <SQLiteCpp/SQLiteCpp.h>

using namespace Qt::StringLiterals;

namespace vellumix::test {

// Gives tests direct access to a catalog's database through SQLite connections that last for one
// call. The two readers open the file read-only and see what has been committed, not edits pending
// in the program. The writer goes through DocumentStore and CatalogParameters, so a parameter is
// stored in the form the program uses.
QString catalogDbFile(const QString &catalog)
{
    return CatalogDatabase::databasePath(catalog);
}

QString fileText(const QString &catalog, const QString &sql)
{
    SQLite::Database db(catalogDbFile(catalog).toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement q(db, sql.toStdString());
    // NULL is tested first, as its text would look like an empty string.
    return q.executeStep() && !q.getColumn(0).isNull() ? QString::fromStdString(q.getColumn(0).getString())
                                                       : u"<none>"_s;
}

QStringList fileValues(const QString &catalog, const QString &sql)
{
    SQLite::Database db(catalogDbFile(catalog).toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement q(db, sql.toStdString());
    QStringList out;
    while (q.executeStep())
        out.append(q.getColumn(0).isNull() ? u"<null>"_s
                                           : QString::fromStdString(q.getColumn(0).getString()));
    return out;
}

void setCatalogParameter(const QString &catalog, const QString &name, const QString &value)
{
    SQLite::Database db(catalogDbFile(catalog).toStdString(), SQLite::OPEN_READWRITE);
    // The store works on the local connection and must not outlive it.
    DocumentStore store(&db);
    CatalogParameters(&store).write(name, value);
}

} // namespace vellumix::test
