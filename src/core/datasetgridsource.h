#pragma once
// A record dataset as the grid sees it: the grid's rows are the dataset's visible rows, read in
// place (nothing is copied), and the dataset's row signals reach the grid as they happen. A value
// the grid writes goes through the dataset's own edit cycle (move to the row, edit, set), so the
// stamps, the word index and the vetoes that hang on its events see grid edits like any other.
//
// The master table keeps the edited row open until the cursor leaves it (the post then happens on
// the row change, as a user expects of a table in memory); the details table posts every value at
// once, so an edit reaches the file as soon as the cell is left.

#include "grid/griddatasource.h"

#include <QPointer>

namespace vellumix {

class Dataset;

class DatasetGridSource final : public GridDataSource
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DatasetGridSource)
public:
    enum class PostMode
    {
        KeepRowOpen,  // the edit stays pending until the cursor moves or the table is posted
        PostEachValue // every value written is posted at once
    };

    // The dataset must outlive the source, or be destroyed with its signals disconnected.
    explicit DatasetGridSource(Dataset &dataset, PostMode mode = PostMode::KeepRowOpen,
                               QObject *parent = nullptr);
    ~DatasetGridSource() override;

    Dataset &dataset() const { return *m_dataset; }
    PostMode postMode() const { return m_mode; }

    // A read-only source refuses every value (a catalog closed for changes).
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    int rowCount() const override;
    QStringList fieldNames() const override { return m_fieldNames; }
    QVariant value(int row, int field) const override;
    // Moves the dataset's cursor to the row (posting a pending edit of another row), starts an
    // edit and sets the value. False, with the row as it was, when the value does not fit the
    // field, the row cannot be reached, an event handler vetoes the edit or the post fails.
    bool setValue(int row, int field, const QVariant &value) override;
    // The "ID" of the row; invalid when the table has no "ID" or the row has none.
    QVariant rowId(int row) const override;
    int fieldIndex(const QString &name) const override;
    int rowOfId(const QVariant &id) const override;

    // The edit cycle of setValue on any dataset row (the detail views write through it too).
    static bool writeValue(Dataset &dataset, int row, int field, const QVariant &value, PostMode mode,
                           QString *error = nullptr);

    // The message of the last refused value ("" after a value was accepted).
    const QString &lastError() const { return m_lastError; }

private:
    void datasetReset();

    QPointer<Dataset> m_dataset;
    PostMode m_mode;
    bool m_readOnly = false;
    QStringList m_fieldNames;
    QString m_lastError;
};

} // namespace vellumix
