#pragma once
// A catalog's database file read and changed behind the window's back, through connections of
// the tests' own: what the program wrote, and parameters set before a catalog is opened.

#include <QString>
#include <QStringList>

namespace vellumix::test {

QString catalogDbFile(const QString &catalog);
// The first column of the first row a query gives; "<none>" for no row or NULL.
QString fileText(const QString &catalog, const QString &sql);
// The first column of every row; "<null>" for NULL.
QStringList fileValues(const QString &catalog, const QString &sql);
// Writes one catalog parameter into the catalog's "table.xml".
void setCatalogParameter(const QString &catalog, const QString &name, const QString &value);

} // namespace vellumix::test
