#pragma once
// The detail level of the grid over the details table: the detail view of one master record shows
// the rows of tblDetails whose "CurrentID" is that record's "ID". The table is held once for the
// whole catalog and every view is a window onto it (a list of its rows), so the record commands,
// which work on the table itself, and the views always agree: a row added, changed, moved to
// another record or deleted in the table shows in the views at once. A value written in a view
// goes through the table's edit cycle and is posted there, which writes it to the file.

#include "core/datasetgridsource.h"
#include "grid/griddatasource.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

namespace vellumix {

class Dataset;

// The rows of one master record.
class DetailGridSource final : public GridDataSource
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DetailGridSource)
public:
    DetailGridSource(Dataset &details, QString linkField, qint64 masterId, QObject *parent = nullptr);
    ~DetailGridSource() override;

    qint64 masterId() const { return m_masterId; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // The row of the details table (visible row) behind a row of this view.
    int tableRow(int row) const;

    int rowCount() const override { return int(m_rows.size()); }
    QStringList fieldNames() const override { return m_fieldNames; }
    QVariant value(int row, int field) const override;
    // Posted at once (written through to the file); false with nothing changed when refused.
    bool setValue(int row, int field, const QVariant &value) override;
    QVariant rowId(int row) const override;
    int fieldIndex(const QString &name) const override;

private:
    bool linked(int tableRow) const;
    void rebuild();
    void tableReset();
    void tableRowInserted(int row);
    void tableRowRemoved(int row);
    void tableRowChanged(int row);

    QPointer<Dataset> m_table;
    QString m_linkName;
    int m_link = -1;
    qint64 m_masterId;
    bool m_readOnly = false;
    QStringList m_fieldNames;
    std::vector<int> m_rows; // visible rows of the table, ascending
};

class DetailGridProvider final : public QObject, public GridDetailProvider
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DetailGridProvider)
public:
    // The details table must hold every detail row (no master range of its own).
    explicit DetailGridProvider(Dataset &details, QString linkField = QStringLiteral("CurrentID"),
                                QObject *parent = nullptr);
    ~DetailGridProvider() override;

    // A view of the rows linked to that master ID; null for an ID that is no number, or when
    // the table is gone.
    std::shared_ptr<GridDataSource> detailSource(const QVariant &masterId) override;

    Dataset *table() const { return m_table; }
    // The views refuse every value (a catalog closed for changes); applies to views made later too.
    void setReadOnly(bool readOnly);

private:
    QPointer<Dataset> m_table;
    QString m_linkField;
    bool m_readOnly = false;
    std::vector<std::weak_ptr<DetailGridSource>> m_sources;
};

} // namespace vellumix
