// Reading single values from a database in tests.

#include "sqlvalues.h"

using namespace Qt::StringLiterals;

namespace vellumix::test {

// Runs a one-off query and hands back its first cell, folding "no row" and NULL into one marker,
// so a stored -1 or "<null>" cannot be told from nothing.
qint64 scalar(SQLite::Database &db, const QString &sql)
{
    SQLite::Statement q(db, sql.toStdString());
    if (!q.executeStep() || q.getColumn(0).isNull())
        return -1;
    return q.getColumn(0).getInt64();
}

QString text(SQLite::Database &db, const QString &sql)
{
    SQLite::Statement q(db, sql.toStdString());
    if (!q.executeStep() || q.getColumn(0).isNull())
        return u"<null>"_s;
    return QString::fromStdString(q.getColumn(0).getString());
}

} // namespace vellumix::test
