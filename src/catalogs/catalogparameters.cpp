// Reading and writing one catalog parameter through the table schema.

#include "catalogs/catalogparameters.h"

#include "core/documentstore.h"
#include "schema/tableschema.h"

namespace vellumix {

namespace param {

// Lists the known parameter names, tests names, and moves one parameter's text between a caller
// and the document store by way of TableSchema. The name helpers stand apart: read and write pass
// a name on without calling them. Both access methods first check that a store is there and open,
// then load the schema anew.
QStringList all()
{
    return {PasswordDBAccess,
            PasswordDBSetup,
            PasswordDBChange,
            PasswordDBExport,
            PasswordDBHiddenColumns,
            MasterStretch,
            DetailsStretch,
            RowCount,
            DBAge,
            DataAge,
            Disabled,
            CursorCurrentPosition,
            TableValuesFilter,
            DnDUpdateTS,
            StyleUseNative,
            Style,
            ColumnLookup,
            SlideShowColor,
            SlideShowTimeOut};
}

QStringList passwords()
{
    return {PasswordDBAccess, PasswordDBSetup, PasswordDBChange, PasswordDBExport, PasswordDBHiddenColumns};
}

bool isPassword(const QString &name)
{
    return passwords().contains(name);
}

bool isValidName(const QString &name)
{
    if (name.isEmpty())
        return false;
    // An empty name never gets here; the loop alone would let it through. Only ASCII ranges count,
    // so "A1" passes, while "1A" and a Cyrillic letter do not.
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

} // namespace param

CatalogParameters::CatalogParameters(DocumentStore *store) : m_store(store) {}

bool CatalogParameters::isOpen() const
{
    return m_store && m_store->isOpen();
}

QString CatalogParameters::read(const QString &name) const
{
    if (!isOpen())
        return {};
    return TableSchema::load(*m_store).parameter(name);
}

void CatalogParameters::write(const QString &name, const QString &value)
{
    if (!isOpen())
        return;
    // If load throws, save is not reached.
    TableSchema schema = TableSchema::load(*m_store);
    schema.setParameter(name, value);
    schema.save(*m_store);
}

} // namespace vellumix
