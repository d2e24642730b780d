#pragma once
// The value lists of list columns, kept in the catalog table "tblCombo" (ColumnName, Value,
// Image, ...): the lists and 16x16 icons the grid's list columns show, built when a catalog is
// opened, and the live query the column editor edits one column's list through.

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace SQLite {
class Database;
}

namespace vellumix {

class TableDataset;
struct MainWindowState;

// ComboValueLists and ComboImageLists: per distinct ColumnName, in the order of its first row,
// the values and the icons of that column's rows in table order. Icon n belongs to value n.
struct ComboLists
{
    QStringList columns;
    QHash<QString, QStringList> values;
    QHash<QString, QList<QImage>> images;

    bool contains(const QString &column) const { return values.contains(column); }

    // Every row of tblCombo. Throws SQLite::Exception when the table cannot be read.
    static ComboLists read(SQLite::Database &db);
    // Into the main window's ComboValueLists and ComboImageLists (replacing what they held).
    void applyTo(MainWindowState &state) const;
};

namespace combolists {
inline constexpr int IconSize = 16;

// The icon of one row: the picture in Image loaded as a bitmap, cut (not scaled) to its top-left
// 16x16 pixels, the colour of the cut picture's bottom-left pixel made transparent, as bitmaps
// with automatic transparency are drawn. An empty Image, or one that is no readable picture,
// gives an opaque white icon, so the positions of the icons still match the values.
QImage icon(const QByteArray &imageBytes);
QImage whiteIcon();
} // namespace combolists

// qryCombo: the rows of tblCombo that belong to one list column ("ColumnName like :Column"),
// for the column editor's value-list grid. Every row posted through it gets the column's name in
// "ColumnName", so new rows belong to the edited column without the user typing it. Rows are
// written through to the database at once; deletions are not confirmed.
class ComboValueQuery final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ComboValueQuery)

public:
    // The database must outlive the query.
    explicit ComboValueQuery(SQLite::Database &db, QObject *parent = nullptr);
    ~ComboValueQuery() override;

    // Opens the rows of that column. Names match as the query's "like" does without wildcards:
    // the whole name, letter case ignored ("_" and "%" in a field name are plain characters).
    void open(const QString &column);
    void close();
    bool isOpen() const;
    const QString &column() const { return m_column; }

    // The rows, for a grid; valid while open.
    TableDataset &dataset();

    // Conveniences over the dataset: a new row with this value and picture (posted); the values in
    // table order.
    qint64 appendValue(const QString &value, const QByteArray &image = {});
    QStringList values() const;

private:
    SQLite::Database &m_db;
    QString m_column;
    std::unique_ptr<TableDataset> m_rows;
};

} // namespace vellumix
