// Value lists of list columns: built from tblCombo at opening, edited through qryCombo.

#include "schema/combolists.h"

#include "core/fielddef.h"
#include "core/mainstate.h"
#include "core/tabledataset.h"

#include <SQLiteCpp/SQLiteCpp.h>

using namespace Qt::StringLiterals;

namespace vellumix {

namespace {
// Builds the grid's value lists and icons from tblCombo, and edits the rows of one column.
// ComboLists::read walks the table once, turning each picture into an icon, and applyTo copies the
// result into the main window's state. ComboValueQuery works on the table directly: open must come
// before dataset or appendValue. Lists read earlier do not follow its edits until read and applyTo
// run again.
const QString kTable = u"tblCombo"_s;
const QString kColumnName = u"ColumnName"_s;
const QString kValue = u"Value"_s;
const QString kImage = u"Image"_s;
} // namespace

namespace combolists {

QImage whiteIcon()
{
    QImage white(IconSize, IconSize, QImage::Format_ARGB32);
    white.fill(Qt::white);
    return white;
}

QImage icon(const QByteArray &imageBytes)
{
    if (imageBytes.isEmpty())
        return whiteIcon();
    // Unreadable bytes give a null image, which stays null through the conversion, so one check
    // covers both steps. The 32-bit format is what allows the rows to be accessed as QRgb below.
    const QImage source = QImage::fromData(imageBytes).convertToFormat(QImage::Format_ARGB32);
    if (source.isNull())
        return whiteIcon();
    // Cut, never scaled: what lies beyond a smaller picture stays white.
    QImage cut = whiteIcon();
    // A 20x10 picture copies 16 columns and 10 rows. The bottom-left pixel then belongs to the
    // white padding, so white becomes the transparent colour.
    const int w = qMin(IconSize, source.width());
    const int h = qMin(IconSize, source.height());
    for (int y = 0; y < h; ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        auto *to = reinterpret_cast<QRgb *>(cut.scanLine(y));
        std::copy(from, from + w, to);
    }
    // Automatic transparency: the bottom-left pixel names the transparent colour.
    const QRgb transparent = qRgb(qRed(cut.pixel(0, IconSize - 1)), qGreen(cut.pixel(0, IconSize - 1)),
                                  qBlue(cut.pixel(0, IconSize - 1)));
    for (int y = 0; y < IconSize; ++y) {
        auto *line = reinterpret_cast<QRgb *>(cut.scanLine(y));
        for (int x = 0; x < IconSize; ++x) {
            // Alpha is masked out, so pixels of the same colour match whatever their opacity.
            if ((line[x] & RGB_MASK) == (transparent & RGB_MASK))
                line[x] = 0;
        }
    }
    return cut;
}

} // namespace combolists

ComboLists ComboLists::read(SQLite::Database &db)
{
    ComboLists lists;
    // The row order decides both the order of the columns and the index that pairs a value with
    // its icon.
    const QString sql = u"SELECT " % quoteIdentifier(kColumnName) % u", " % quoteIdentifier(kValue) % u", " %
                        quoteIdentifier(kImage) % u" FROM " % quoteIdentifier(kTable) % u" ORDER BY rowid";
    SQLite::Statement q(db, sql.toStdString());
    while (q.executeStep()) {
        const SQLite::Column name = q.getColumn(0);
        const SQLite::Column value = q.getColumn(1);
        const SQLite::Column image = q.getColumn(2);
        const QString column = QString::fromUtf8(name.getText());
        // This must be asked before values[column] below, which inserts the key.
        if (!lists.values.contains(column))
            lists.columns.append(column);
        lists.values[column].append(QString::fromUtf8(value.getText()));
        // The blob belongs to the statement and is valid only until the next step, so its bytes
        // are copied.
        const QByteArray bytes =
            image.isNull() ? QByteArray()
                           : QByteArray(static_cast<const char *>(image.getBlob()), image.getBytes());
        lists.images[column].append(combolists::icon(bytes));
    }
    return lists;
}

void ComboLists::applyTo(MainWindowState &state) const
{
    state.ComboValueLists = values;
    state.ComboImageLists = images;
}

ComboValueQuery::ComboValueQuery(SQLite::Database &db, QObject *parent) : QObject(parent), m_db(db) {}

// Defined here because destroying the unique_ptr needs the complete TableDataset, which the header
// only declares.
ComboValueQuery::~ComboValueQuery() = default;

void ComboValueQuery::open(const QString &column)
{
    close();
    // The rows stay in a local until everything has succeeded; if opening or the field check
    // throws, they are freed and the query remains closed.
    auto rows = std::make_unique<TableDataset>(m_db, kTable);
    rows->open();
    if (!rows->hasField(kColumnName))
        throw DatasetError(u"Table " % kTable % u" has no field \"" % kColumnName % u'"');
    const int nameField = rows->fieldIndex(kColumnName);
    // The filter outlives this call, so it captures the name and the field index by value.
    rows->setFilter([column, nameField](const Dataset &d, int raw) {
        return d.rawValueAt(raw, nameField).toString().compare(column, Qt::CaseInsensitive) == 0;
    });
    TableDataset *raw = rows.get();
    // The name is read from m_column when a row is posted, not now. The raw pointer stays valid
    // because the connection ends with the dataset that sends the signal.
    connect(raw, &Dataset::beforePost, this, [this, raw](bool &) { raw->setValue(kColumnName, m_column); });
    m_column = column;
    m_rows = std::move(rows);
}

void ComboValueQuery::close()
{
    // Runs while m_column is still set: a row posted from here would take its column name from it.
    if (m_rows)
        m_rows->checkBrowseMode();
    m_rows.reset();
    m_column.clear();
}

bool ComboValueQuery::isOpen() const
{
    return m_rows != nullptr;
}

TableDataset &ComboValueQuery::dataset()
{
    if (!m_rows)
        throw DatasetError(u"The value list of no column is open"_s);
    return *m_rows;
}

qint64 ComboValueQuery::appendValue(const QString &value, const QByteArray &image)
{
    TableDataset &rows = dataset();
    rows.append();
    rows.setValue(kValue, value);
    // A table without an "Image" field still gets the value; the picture is left out.
    if (!image.isEmpty() && rows.hasField(kImage))
        rows.setValue(kImage, image);
    rows.post();
    return rows.value(systemfields::Id).toLongLong();
}

QStringList ComboValueQuery::values() const
{
    QStringList out;
    if (!m_rows)
        return out;
    const int f = m_rows->fieldIndex(kValue);
    // Without a "Value" field each row gives an empty text, so the list still has one item per
    // row.
    for (int row = 0; row < m_rows->recordCount(); ++row)
        out.append(f < 0 ? QString() : m_rows->valueAt(row, f).toString());
    return out;
}

} // namespace vellumix
