// Value lists from tblCombo: one list per column in the order of its first row, icons cut (not
// scaled) to 16x16 with the bottom-left colour transparent, a white icon for a row without a
// picture; and the value-list query that gives new rows the column's name.

#include "core/mainstate.h"
#include "core/tabledataset.h"
#include "schema/combolists.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QBuffer>
#include <QPainter>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;

namespace {

// Checks how rows of tblCombo become value and icon lists, and how ComboValueQuery edits the rows
// of one column. The helpers paint small pictures, encode them as BMP bytes and insert them into
// an in-memory table; ComboLists::read or combolists::icon then turns them into 16x16 images that
// are compared pixel by pixel. The query tests write through the dataset and read the table back
// with plain SQL, so they see what was really stored.
QByteArray bmp(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // BMP keeps the exact colours, which the pixel comparisons and the match with the transparent
    // colour depend on; a lossy format would shift them.
    image.save(&buffer, "BMP");
    return bytes;
}

// 32x32 green with a red square from (2, 2) to (9, 9).
QImage redSquareOnGreen()
{
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::green);
    QPainter p(&image);
    p.fillRect(2, 2, 8, 8, Qt::red);
    return image;
}

// Owns a fresh in-memory database for each test, so the IDs start at 1 and follow the order of the
// add calls. Tests rely on this when they look up rows by ID.
class Combo
{
public:
    Combo() : m_db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
    {
        m_db.exec("CREATE TABLE tblCombo (ID INTEGER PRIMARY KEY AUTOINCREMENT, ColumnName VARCHAR(512), "
                  "Value VARCHAR(512), Description TEXT, Image BLOB)");
    }
    SQLite::Database &db() { return m_db; }
    void add(const QString &column, const QString &value, const QByteArray &image = {})
    {
        SQLite::Statement q(m_db, "INSERT INTO tblCombo (ColumnName, Value, Image) VALUES (?, ?, ?)");
        q.bind(1, column.toStdString());
        q.bind(2, value.toStdString());
        // Binding without a value stores NULL, which is how a row without a picture is set up.
        if (image.isEmpty())
            q.bind(3);
        else
            q.bind(3, image.constData(), int(image.size()));
        q.exec();
    }
    QStringList columnNames()
    {
        QStringList out;
        SQLite::Statement q(m_db, "SELECT ColumnName FROM tblCombo ORDER BY ID");
        while (q.executeStep())
            out.append(QString::fromUtf8(q.getColumn(0).getText()));
        return out;
    }

private:
    SQLite::Database m_db;
};

// Compares alpha as well as colour, so a white pixel that was made transparent fails. An image
// without pixels gives true.
bool isOpaqueWhite(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgba(255, 255, 255, 255))
                return false;
    return true;
}

} // namespace

class TestComboLists final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listColumnWithThreeRows()
    {
        Combo c;
        c.add(u"tblCurrent8"_s, u"Красный"_s, bmp(redSquareOnGreen()));
        c.add(u"tblCurrent8"_s, u"Белый"_s);
        c.add(u"tblCurrent8"_s, u"Зелёный"_s, bmp(redSquareOnGreen()));
        const ComboLists lists = ComboLists::read(c.db());
        QCOMPARE(lists.columns, QStringList{u"tblCurrent8"_s});
        QCOMPARE(lists.values.value(u"tblCurrent8"_s), (QStringList{u"Красный"_s, u"Белый"_s, u"Зелёный"_s}));
        const QList<QImage> icons = lists.images.value(u"tblCurrent8"_s);
        QCOMPARE(icons.size(), 3); // image indexes 0, 1, 2
        for (const QImage &icon : icons)
            QCOMPARE(icon.size(), QSize(16, 16));
        QVERIFY(isOpaqueWhite(icons.at(1)));
        QVERIFY(!isOpaqueWhite(icons.at(0)));
        // Equal pictures give equal icons, and the white one between them keeps its place, so an
        // icon's index matches the index of its value.
        QCOMPARE(icons.at(0), icons.at(2));
        QVERIFY(!lists.contains(u"tblCurrent9"_s));
    }

    void iconIsCutNotScaled()
    {
        const QImage icon = combolists::icon(bmp(redSquareOnGreen()));
        QCOMPARE(icon.size(), QSize(16, 16));
        // The red square keeps its place and size: scaled, it would cover (1, 1) to (4, 4) only.
        QCOMPARE(icon.pixel(2, 2), qRgba(255, 0, 0, 255));
        QCOMPARE(icon.pixel(9, 9), qRgba(255, 0, 0, 255));
        // A transparent pixel is expected as 0, with its colour cleared as well as its alpha.
        QCOMPARE(icon.pixel(10, 10), 0u); // green, the bottom-left colour: transparent
        QCOMPARE(icon.pixel(0, 0), 0u);
        QCOMPARE(icon.pixel(15, 15), 0u);
    }

    void smallerPictureIsPaddedWhite()
    {
        // The 8x8 picture fills only the top-left quarter of the icon. The bottom-left pixel (0,
        // 15) is therefore padding, which makes white the transparent colour and leaves the blue
        // opaque.
        QImage small(8, 8, QImage::Format_RGB32);
        small.fill(Qt::blue);
        const QImage icon = combolists::icon(bmp(small));
        QCOMPARE(icon.size(), QSize(16, 16));
        QCOMPARE(icon.pixel(3, 3), qRgba(0, 0, 255, 255));
        // The white beyond the picture is the bottom-left colour, so it is transparent.
        QCOMPARE(icon.pixel(12, 12), 0u);
        QCOMPARE(icon.pixel(3, 12), 0u);
    }

    // The substitute icon stays opaque white, unlike the white padding around a small picture,
    // which turns transparent. Broken bytes and empty bytes end the same way.
    void unreadablePictureGivesAWhiteIcon()
    {
        QVERIFY(isOpaqueWhite(combolists::icon("not a picture"_ba)));
        QVERIFY(isOpaqueWhite(combolists::icon({})));
        QCOMPARE(combolists::whiteIcon().size(), QSize(16, 16));
    }

    // The rows arrive as 9, 8, 9, 6: tblCurrent9 comes first because of its first row, and its
    // later b2 joins the same list instead of opening a second one.
    void columnsInTheOrderOfTheirFirstRow()
    {
        Combo c;
        c.add(u"tblCurrent9"_s, u"b1"_s);
        c.add(u"tblCurrent8"_s, u"a1"_s);
        c.add(u"tblCurrent9"_s, u"b2"_s);
        c.add(u"tblDetails6"_s, u"d1"_s);
        const ComboLists lists = ComboLists::read(c.db());
        QCOMPARE(lists.columns, (QStringList{u"tblCurrent9"_s, u"tblCurrent8"_s, u"tblDetails6"_s}));
        QCOMPARE(lists.values.value(u"tblCurrent9"_s), (QStringList{u"b1"_s, u"b2"_s}));
        QCOMPARE(lists.images.value(u"tblCurrent9"_s).size(), 2);

        MainWindowState state;
        state.ComboValueLists.insert(u"old"_s, {u"x"_s});
        // Applying replaces the whole map rather than merging into it, so "old" disappears and
        // exactly the three columns read remain.
        lists.applyTo(state);
        QCOMPARE(state.ComboValueLists.size(), 3);
        QVERIFY(!state.ComboValueLists.contains(u"old"_s));
        QCOMPARE(state.ComboImageLists.value(u"tblCurrent8"_s).size(), 1);
    }

    void emptyTableGivesNoLists()
    {
        Combo c;
        const ComboLists lists = ComboLists::read(c.db());
        QVERIFY(lists.columns.isEmpty());
        QVERIFY(lists.values.isEmpty());
    }

    void queryGivesNewRowsTheColumnName()
    {
        Combo c;
        c.add(u"tblCurrent8"_s, u"a"_s);
        c.add(u"tblCurrent9"_s, u"b"_s);
        c.add(u"TBLCURRENT8"_s, u"c"_s);
        c.add(u"tbl_8"_s, u"d"_s);
        ComboValueQuery query(c.db());
        query.open(u"tblCurrent8"_s);
        QCOMPARE(query.values(), (QStringList{u"a"_s, u"c"_s})); // like: whole name, case ignored

        // A row entered in the grid: the user types only the value.
        TableDataset &rows = query.dataset();
        // ColumnName is never set here; the open query supplies it on the way to the table.
        // Without it the new row would belong to no column.
        QVERIFY(rows.append());
        rows.setValue(u"Value"_s, u"new"_s);
        QVERIFY(rows.post());
        QCOMPARE(c.columnNames().last(), u"tblCurrent8"_s);
        // Four rows were added at the start and the grid row took ID 5, so this one gets 6.
        QCOMPARE(query.appendValue(u"more"_s), qint64(6));
        QCOMPARE(c.columnNames(), (QStringList{u"tblCurrent8"_s, u"tblCurrent9"_s, u"TBLCURRENT8"_s,
                                               u"tbl_8"_s, u"tblCurrent8"_s, u"tblCurrent8"_s}));
        // An edited row is the edited column's, also when it was written in another letter case.
        QVERIFY(rows.setRecNo(rows.rowOfId(3)));
        // Row 3 was stored as TBLCURRENT8. Posting the edit rewrites its name in the spelling
        // passed to open, although only Value was changed.
        QVERIFY(rows.edit());
        rows.setValue(u"Value"_s, u"C"_s);
        QVERIFY(rows.post());
        QCOMPARE(c.columnNames().at(2), u"tblCurrent8"_s);
        // Deleting is not asked about and reaches the file at once.
        QVERIFY(rows.setRecNo(rows.rowOfId(1)));
        QVERIFY(rows.remove());
        // Six rows minus the deleted one leave five. The count runs directly on the database, so a
        // deletion held back in the dataset would show.
        QCOMPARE(c.db().execAndGet("SELECT count(*) FROM tblCombo").getInt(), 5);
    }

    // In an SQL LIKE pattern "_" matches any one character and "%" any run of them. Taken as
    // wildcards, tbl_8 would also bring in tblx8, and tbl% would return all three rows.
    void underscoreInANameIsNoWildcard()
    {
        Combo c;
        c.add(u"tbl_8"_s, u"a"_s);
        c.add(u"tblx8"_s, u"b"_s);
        c.add(u"tbl%"_s, u"c"_s);
        ComboValueQuery query(c.db());
        query.open(u"tbl_8"_s);
        QCOMPARE(query.values(), QStringList{u"a"_s});
        // Opening again without closing first moves the query to the other column, and no value of
        // the earlier one remains.
        query.open(u"tbl%"_s);
        QCOMPARE(query.values(), QStringList{u"c"_s});
        query.close();
        QVERIFY(!query.isOpen());
    }
};

// A QCoreApplication is enough here, because the pictures are painted into QImage objects and no
// window is opened.
QTEST_GUILESS_MAIN(TestComboLists)
#include "tst_combolists.moc"
