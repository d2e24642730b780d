#pragma once
// The table schema "table.xml" of a catalog: its master and detail field lists, the catalog
// parameters under "General" and the stock import mapping. A TableSchema is one parsed copy of
// the document; it is never kept between operations: each operation loads it from the document
// store, works on it and, when it changed something, saves the whole document back.

#include "schema/fieldentry.h"

#include <QDomDocument>
#include <QString>

namespace vellumix {

class DocumentStore;

class TableSchema
{
public:
    static QString documentName(); // "table.xml"
    // The name given to the root of a schema made from nothing (templates carry their own).
    static QString defaultRootName(); // "Table"

    TableSchema() = default;
    // Fetches and parses "table.xml". An empty or missing document gives a schema without a
    // root; text that does not parse is a SchemaError (and nothing is written over it).
    static TableSchema load(const DocumentStore &store);
    static TableSchema fromText(const QString &text);
    // Serialises the whole tree and replaces "table.xml" (added when the store has none).
    void save(DocumentStore &store) const;
    QString toText() const;

    QDomDocument document() const { return m_doc; }
    bool hasRoot() const { return !m_doc.documentElement().isNull(); }
    // The document element; created as "Table" when the document has none.
    QDomElement root();

    // The field list of a level, created (empty) when missing: master = root/"Fields",
    // detail = root/"Details"/"Fields".
    FieldList fields(FieldLevel level);
    // The same without creating anything: a null list when missing.
    FieldList findFields(FieldLevel level) const;
    // True when the detail field list holds at least one entry.
    bool hasDetails() const;

    // root/"General"/name: "" when absent; creates nothing.
    QString parameter(const QString &name) const;
    // Creates "General" and the parameter's element when missing.
    void setParameter(const QString &name, const QString &value);

    // root/"Import"/("Master"|"Details")/("Articul"|"Qty"); "" when absent.
    QString importField(FieldLevel level, const QString &which) const;

private:
    explicit TableSchema(QDomDocument doc) : m_doc(std::move(doc)) {}

    QDomDocument m_doc;
};

} // namespace vellumix
