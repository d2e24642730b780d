#pragma once
// The first cell a query gives, read through the tests' own connection to a database file.

#include <QString>

#include <SQLiteCpp/SQLiteCpp.h>

namespace vellumix::test {

// The first column of the first row as a number; -1 for no row or NULL.
qint64 scalar(SQLite::Database &db, const QString &sql);
// The first column of the first row as text; "<null>" for no row or NULL.
QString text(SQLite::Database &db, const QString &sql);

} // namespace vellumix::test
