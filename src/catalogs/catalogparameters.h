#pragma once
// The catalog parameters: the children of "General" in the catalog's "table.xml". Every read
// loads the whole document anew and every write stores the whole document at once; nothing is
// cached, so a parameter written by any part of the program is seen by the next read.

#include <QString>
#include <QStringList>

namespace vellumix {

class DocumentStore;

namespace param {
inline const QString PasswordDBAccess = QStringLiteral("PasswordDBAccess");
inline const QString PasswordDBSetup = QStringLiteral("PasswordDBSetup");
inline const QString PasswordDBChange = QStringLiteral("PasswordDBChange");
inline const QString PasswordDBExport = QStringLiteral("PasswordDBExport");
inline const QString PasswordDBHiddenColumns = QStringLiteral("PasswordDBHiddenColumns");
inline const QString MasterStretch = QStringLiteral("MasterStretch");
inline const QString DetailsStretch = QStringLiteral("DetailsStretch");
inline const QString RowCount = QStringLiteral("RowCount");
inline const QString DBAge = QStringLiteral("DBAge");
inline const QString DataAge = QStringLiteral("DataAge");
inline const QString Disabled = QStringLiteral("Disabled");
inline const QString CursorCurrentPosition = QStringLiteral("CursorCurrentPosition");
inline const QString TableValuesFilter = QStringLiteral("TableValuesFilter");
inline const QString DnDUpdateTS = QStringLiteral("DnDUpdateTS");
inline const QString StyleUseNative = QStringLiteral("StyleUseNative");
inline const QString Style = QStringLiteral("Style");
inline const QString ColumnLookup = QStringLiteral("ColumnLookup");
inline const QString SlideShowColor = QStringLiteral("SlideShowColor");
inline const QString SlideShowTimeOut = QStringLiteral("SlideShowTimeOut");

// Every parameter the program knows, in the order of the table above.
QStringList all();
// The five passwords.
QStringList passwords();
bool isPassword(const QString &name);
// A name usable as a parameter: an XML element name of letters, digits and "_" that does not
// begin with a digit.
bool isValidName(const QString &name);
} // namespace param

class CatalogParameters final
{
public:
    // Works on the open catalog's document store; a closed store (or none) reads "" and writes
    // nothing.
    explicit CatalogParameters(DocumentStore *store);

    bool isOpen() const;
    // The text of root/"General"/name; "" when missing, empty, with no catalog open or an empty
    // document. A "table.xml" that does not parse is a SchemaError: a damaged schema never reads
    // as "no password".
    QString read(const QString &name) const;
    // Loads "table.xml", sets root/"General"/name (creating them), stores the document. Nothing
    // without an open catalog; a SchemaError, with the document left as it was, when it does not
    // parse.
    void write(const QString &name, const QString &value);

private:
    DocumentStore *m_store;
};

} // namespace vellumix
