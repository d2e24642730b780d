// Fixture catalogs written with SQLiteCpp.

#include "catalogfixture.h"

#include <QDir>

namespace vellumix::testing {

QStringList fixtureFields()
{
    return {QStringLiteral("ID"),    QStringLiteral("GUID"),        QStringLiteral("Name"),
            QStringLiteral("TS"),    QStringLiteral("Description"), QStringLiteral("Wizard"),
            QStringLiteral("Price"), QStringLiteral("CurrentID")};
}

// The text is split at the first " || ", whose four characters are skipped: "красный || стол" has
// it at 7, so Name is left(7), "красный", and Description is mid(11), "стол". Without the
// separator Name is stored as an empty string.
static void insertRecord(SQLite::Database &db, qint64 id, const QString &text)
{
    const qsizetype split = text.indexOf(QStringLiteral(" || "));
    const QString name = split < 0 ? QString() : text.left(split);
    const QString description = split < 0 ? text : text.mid(split + 4);
    SQLite::Statement insert(
        db, "INSERT INTO tblCurrent (ID, GUID, Name, TS, Description, Wizard, Price, CurrentID)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, int64_t(id));
    // The ID suffix makes each GUID different, as in "guidword-1", while the fixed word stays in
    // front for the searches that must not find it.
    insert.bind(2, std::string(kGuidValue) + "-" + std::to_string(id));
    insert.bind(3, name.toStdString());
    insert.bind(4, kTsValue);
    insert.bind(5, description.toStdString());
    insert.bind(6, kWizardValue);
    insert.bind(7, kPriceValue);
    insert.bind(8, int64_t(kCurrentIdValue));
    insert.exec();
}

std::unique_ptr<SQLite::Database> createCatalog(const QString &folder, const QStringList &records)
{
    QDir().mkpath(folder + QStringLiteral("/Data"));
    const QString path = folder + QStringLiteral("/Data/database.edb");
    auto db =
        std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db->exec("CREATE TABLE tblCurrent (ID INTEGER PRIMARY KEY, GUID TEXT, Name TEXT, TS REAL,"
             " Description TEXT, Wizard TEXT, Price REAL, CurrentID INTEGER)");
    // One transaction covers all inserts. Leaving the function by an exception before commit()
    // rolls them back.
    SQLite::Transaction transaction(*db);
    for (qsizetype i = 0; i < records.size(); ++i)
        insertRecord(*db, i + 1, records.at(i));
    transaction.commit();
    return db;
}

void setDescription(SQLite::Database &db, qint64 id, const QString &text)
{
    // This writes straight to the table and does not touch tblWords, so an index built earlier
    // keeps the old text. An ID that is not there changes nothing and raises no error.
    SQLite::Statement update(db, "UPDATE tblCurrent SET Description = ? WHERE ID = ?");
    update.bind(1, text.toStdString());
    update.bind(2, int64_t(id));
    update.exec();
}

qint64 addRecord(SQLite::Database &db, const QString &text)
{
    // COALESCE turns the NULL that MAX gives for an empty table into 0, so the first ID is 1.
    SQLite::Statement next(db, "SELECT COALESCE(MAX(ID), 0) + 1 FROM tblCurrent");
    next.executeStep();
    const qint64 id = next.getColumn(0).getInt64();
    insertRecord(db, id, text);
    return id;
}

} // namespace vellumix::testing
