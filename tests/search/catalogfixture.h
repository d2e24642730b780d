#pragma once
// Small catalogs for the search tests: a catalog folder with Data/database.edb holding a master
// table tblCurrent with the system fields between ordinary text and number columns.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <SQLiteCpp/SQLiteCpp.h>

#include <memory>

namespace vellumix::testing {

// Values every fixture record carries in its system fields; none of them may ever be found.
inline constexpr const char *kGuidValue = "guidword";
inline constexpr const char *kWizardValue = "wizardword";
inline constexpr double kTsValue = 45123.75;
inline constexpr qint64 kCurrentIdValue = 777;
inline constexpr double kPriceValue = 3.25;

// Field order of the fixture's tblCurrent.
QStringList fixtureFields(); // ID, GUID, Name, TS, Description, Wizard, Price, CurrentID

// Creates folder/Data/database.edb with tblCurrent and the records (IDs 1..n). A record text
// "a || b" puts a in Name and b in Description; otherwise the whole text goes to Description.
std::unique_ptr<SQLite::Database> createCatalog(const QString &folder, const QStringList &records);

void setDescription(SQLite::Database &db, qint64 id, const QString &text);
qint64 addRecord(SQLite::Database &db, const QString &text);

} // namespace vellumix::testing
