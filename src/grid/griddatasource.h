#pragma once
// The grid's view of a table: rows addressed by position, fields by index, and a stable row id.
// The catalog datasets are adapted to this elsewhere; the grid never copies the data, it asks
// for the values of the rows it paints. A detail provider gives the detail table of one master
// row, so expanding a record builds only that record's rows.

#include <QObject>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace vellumix {

class GridDataSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~GridDataSource() override;

    virtual int rowCount() const = 0;
    virtual QStringList fieldNames() const = 0;
    virtual QVariant value(int row, int field) const = 0;
    // Returns false when the value is refused (wrong type, read-only table); nothing changes then.
    virtual bool setValue(int row, int field, const QVariant &value) = 0;
    virtual QVariant rowId(int row) const = 0;

    // Field lookup ignores letter case, as field names do in the catalog database.
    virtual int fieldIndex(const QString &name) const;
    // -1 when no row has that id.
    virtual int rowOfId(const QVariant &id) const;

Q_SIGNALS:
    void reset();
    void rowChanged(int row);
    void rowsInserted(int first, int count);
    void rowsRemoved(int first, int count);
};

class GridDetailProvider
{
public:
    virtual ~GridDetailProvider();
    // The detail rows of one master row; null when the row has no detail table. The grid keeps
    // the pointer only while the row is expanded or exported.
    virtual std::shared_ptr<GridDataSource> detailSource(const QVariant &masterId) = 0;
};

} // namespace vellumix
