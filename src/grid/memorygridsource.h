#pragma once
// A table held in memory as rows of values: the order lines of the orders window, generated
// data of the demo and the benchmarks, and the small tables the tests write.

#include "griddatasource.h"

#include <QHash>
#include <QList>

#include <vector>

namespace vellumix {

class MemoryGridSource final : public GridDataSource
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MemoryGridSource)
public:
    explicit MemoryGridSource(QStringList fields, QString idField = QStringLiteral("ID"),
                              QObject *parent = nullptr);

    int rowCount() const override { return int(m_rows.size()); }
    QStringList fieldNames() const override { return m_fields; }
    QVariant value(int row, int field) const override;
    bool setValue(int row, int field, const QVariant &value) override;
    QVariant rowId(int row) const override;
    int rowOfId(const QVariant &id) const override;

    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    int appendRow(const QVariantList &values);
    void insertRow(int at, const QVariantList &values);
    void removeRows(int first, int count);
    // Replaces every row at once and signals one reset.
    void setRows(std::vector<QVariantList> rows);
    const QVariantList &row(int r) const { return m_rows[size_t(r)]; }

private:
    QStringList m_fields;
    int m_idField = -1;
    bool m_readOnly = false;
    std::vector<QVariantList> m_rows;
};

// Detail tables by master id: one in-memory table per master row, made on demand.
class MemoryDetailProvider final : public GridDetailProvider
{
    Q_DISABLE_COPY_MOVE(MemoryDetailProvider)
public:
    explicit MemoryDetailProvider(QStringList fields, QString idField = QStringLiteral("ID"));
    ~MemoryDetailProvider() override;
    std::shared_ptr<GridDataSource> detailSource(const QVariant &masterId) override;
    // The table of one master id, created when missing.
    MemoryGridSource &table(const QVariant &masterId);
    int requests() const { return m_requests; }

private:
    QStringList m_fields;
    QString m_idField;
    QHash<QString, std::shared_ptr<MemoryGridSource>> m_tables;
    int m_requests = 0;
};

} // namespace vellumix
