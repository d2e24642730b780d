// The grid's columns from the table schema: protected columns, editability that no layout
// widens, "Disabled" "True" only, captions and component names, the "ID" group summary, row
// spans, the editor per type with value lists and icons, card rows, the painters of "Wizard" and
// picture cells, and the caption lists with their restore.

#include "grid/bandedview.h"
#include "grid/gridlayout.h"
#include "grid/memorygridsource.h"
#include "schema/cellpainters.h"
#include "schema/columnbuilder.h"
#include "schema/combolists.h"
#include "schema/schemaerror.h"
#include "schema/tableschema.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QBuffer>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;

namespace {

// A "Field" element from name, type and extra children.
QString field(const QString &name, const QString &type, const QString &extra = {})
{
    // The caption is derived from the name, so "ID" gets "ID caption" and a test can tell the two
    // apart. The extra text goes in unescaped after "Type"; callers pass complete elements.
    return u"<Field><Name>"_s + name + u"</Name><Caption>"_s + name + u" caption</Caption><Type>"_s + type +
           u"</Type>"_s + extra + u"</Field>"_s;
}

// The text takes the same road as a real schema, through the parser, so values such as "True" or
// "-1" reach the builder as strings from XML.
TableSchema schema(const QString &fields)
{
    return TableSchema::fromText(u"<Table><General/><Fields>"_s + fields + u"</Fields></Table>"_s);
}

// Meant for a schema made of one field; with more, the rest would be ignored. The entries sit at
// the master level, where the tests look for them.
FieldEntry onlyEntry(TableSchema &s)
{
    return s.fields(FieldLevel::Master).entries().value(0);
}

// Encodes the picture in memory, giving the bytes a BLOB column would hold. BMP is lossless, so
// the colours compared later are exact.
QByteArray bmp(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// RGB32 has no alpha, so every pixel is opaque. A new QImage has undefined contents until it is
// filled.
QImage solid(const QColor &c, int w = 16, int h = 16)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// A list icon: the bottom-left pixel names the transparent colour, so it is kept apart.
QImage icon(const QColor &c, int size = 16)
{
    // For the default size the green pixel is at (0, 15). Being unlike the rest, it can be made
    // transparent without touching the icon's colour.
    QImage img = solid(c, size, size);
    img.setPixel(0, size - 1, qRgb(0, 255, 0));
    return img;
}

} // namespace

// The tests build into fresh views, either a whole level with buildList or one entry with
// buildColumn. What is not in the schema comes in through ColumnBuildContext: table names, the
// card view, locks, value lists and painters. A default context has no card, no lists and no
// painter, and leaves protected columns out.
class TestColumnBuilder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt pairs a test with its rows by name: protectedColumns_data() runs first and fills the
    // table for protectedColumns(). If one is renamed without the other, QFETCH finds no data.
    void protectedColumns_data();
    void protectedColumns();
    void protectedNotBoolean();
    void disabledExactTrue_data();
    void disabledExactTrue();
    void closedCatalogStaysReadOnlyAfterLayout();
    void readOnlyColumnsStayReadOnlyAfterLayout();
    void captionBindingAndNames();
    void namesWithoutTableName();
    void idGetsGroupSummary();
    void lineCount_data();
    void lineCount();
    void editorPerType_data();
    void editorPerType();
    void listColumnFromComboTable();
    void listColumnWithoutRows();
    void lookupButtonOnlyWhenGiven();
    void cardRows();
    void wizardColumn();
    void captionLinesAndRestore();
    void wizardPainter();
    void imagePainter_data();
    void imagePainter();
    void imagePainterWithoutThumbnail();
    void centredOffset_data();
    void centredOffset();
};

// "Protected" is read as a boolean in the wide sense: -1, "True" and any other integer tried here,
// such as 2, lock the column, while 0, an empty element and no element leave it free. Unlocking
// matters just for the locked ones.
void TestColumnBuilder::protectedColumns_data()
{
    QTest::addColumn<QString>("extra");
    QTest::addColumn<bool>("unlocked");
    QTest::addColumn<bool>("built");
    QTest::newRow("-1 locked") << u"<Protected>-1</Protected>"_s << false << false;
    QTest::newRow("-1 unlocked") << u"<Protected>-1</Protected>"_s << true << true;
    QTest::newRow("True locked") << u"<Protected>True</Protected>"_s << false << false;
    QTest::newRow("other integer locked") << u"<Protected>2</Protected>"_s << false << false;
    QTest::newRow("0 locked") << u"<Protected>0</Protected>"_s << false << true;
    QTest::newRow("empty locked") << u"<Protected></Protected>"_s << false << true;
    QTest::newRow("absent locked") << QString() << false << true;
}

// The first field has no "Protected" and serves as the control: it is built in every row, so the
// count is 2 or 1 and not 0. The card has to follow the same rule as the table, or a hidden column
// would turn up there.
void TestColumnBuilder::protectedColumns()
{
    QFETCH(QString, extra);
    QFETCH(bool, unlocked);
    QFETCH(bool, built);
    TableSchema s =
        schema(field(u"tblCurrent1"_s, u"varchar"_s) + field(u"tblCurrent2"_s, u"money"_s, extra));
    BandedView view(u"cxTableView"_s);
    BandedView card(u"cxLineView"_s);
    ColumnBuildContext ctx;
    ctx.tableName = u"tblCurrent"_s;
    ctx.card = &card;
    ctx.cardTableName = u"tblCurrent"_s;
    ctx.protectedUnlocked = unlocked;
    const QList<GridColumn *> cols = columnbuilder::buildList(view, s.fields(FieldLevel::Master), ctx);
    QCOMPARE(cols.size(), built ? 2 : 1);
    QCOMPARE(view.columnByField(u"tblCurrent2"_s) != nullptr, built);
    QCOMPARE(card.columnByField(u"tblCurrent2"_s) != nullptr, built);
    QVERIFY(view.columnByField(u"tblCurrent1"_s));
}

void TestColumnBuilder::protectedNotBoolean()
{
    // A "Protected" that is no boolean stops the build with a conversion error.
    TableSchema s = schema(field(u"tblCurrent1"_s, u"varchar"_s) +
                           field(u"tblCurrent2"_s, u"varchar"_s, u"<Protected>да</Protected>"_s));
    BandedView view(u"v"_s);
    QVERIFY_THROWS_EXCEPTION(
        ConversionError, columnbuilder::buildList(view, s.fields(FieldLevel::Master), ColumnBuildContext{}));
    // Entries are built in order and nothing is rolled back: the first column was added before the
    // second entry threw, and it stays in the view.
    QCOMPARE(view.columnCount(), 1);
}

// Unlike "Protected", this element is compared as text and case matters. "true", "TRUE" and even
// -1 leave the column editable, so the two elements must not be read by the same routine.
void TestColumnBuilder::disabledExactTrue_data()
{
    QTest::addColumn<QString>("extra");
    QTest::addColumn<bool>("editable");
    QTest::newRow("True") << u"<Disabled>True</Disabled>"_s << false;
    QTest::newRow("true") << u"<Disabled>true</Disabled>"_s << true;
    QTest::newRow("TRUE") << u"<Disabled>TRUE</Disabled>"_s << true;
    QTest::newRow("-1") << u"<Disabled>-1</Disabled>"_s << true;
    QTest::newRow("False") << u"<Disabled>False</Disabled>"_s << true;
    QTest::newRow("empty") << u"<Disabled/>"_s << true;
    QTest::newRow("absent") << QString() << true;
}

// The card row is checked beside the table column, since both are made from the same entry and
// must agree.
void TestColumnBuilder::disabledExactTrue()
{
    QFETCH(QString, extra);
    QFETCH(bool, editable);
    TableSchema s = schema(field(u"tblCurrent1"_s, u"varchar"_s, extra));
    BandedView view(u"v"_s);
    BandedView card(u"c"_s);
    ColumnBuildContext ctx;
    ctx.card = &card;
    GridColumn *c = columnbuilder::buildColumn(view, onlyEntry(s), ctx);
    QVERIFY(c);
    QCOMPARE(c->isEditable(), editable);
    QCOMPARE(card.column(0)->isEditable(), editable);
}

// The order is the point: build, then restore. The layout comes last and carries "editable" for
// everything, and the closed catalog must still win.
void TestColumnBuilder::closedCatalogStaysReadOnlyAfterLayout()
{
    const QString fields = field(u"tblCurrent1"_s, u"varchar"_s) + field(u"tblCurrent2"_s, u"bool"_s) +
                           field(u"tblCurrent3"_s, u"combo"_s);
    // A layout saved while the catalog was open for changes: everything editable.
    GridLayout layout;
    {
        TableSchema s = schema(fields);
        BandedView open(u"cxTableView"_s);
        ViewDataOptions options;
        columnbuilder::buildList(open, s.fields(FieldLevel::Master), ColumnBuildContext{}, &options);
        // buildList fills the options only when given somewhere to put them. For an open catalog
        // they equal dataOptions(false); for a closed one all four flags are false.
        QCOMPARE(options, columnbuilder::dataOptions(false));
        // Makes sure the saved layout really comes from an editable view; otherwise the check
        // after the restore would prove nothing.
        QVERIFY(open.isEditable());
        open.saveLayout(layout);
    }
    TableSchema s = schema(fields);
    // The view has the same name as the one that was saved. Without a table name the column names
    // start with the view's name, so another name here would give columns the layout does not
    // know.
    BandedView closed(u"cxTableView"_s);
    ColumnBuildContext ctx;
    ctx.catalogClosed = true;
    ViewDataOptions options;
    columnbuilder::buildList(closed, s.fields(FieldLevel::Master), ctx, &options);
    QCOMPARE(options, (ViewDataOptions{false, false, false, false}));
    closed.restoreLayout(layout);
    QVERIFY(!closed.isEditable());
    // The count comes before the loop, because a loop over no columns would pass without checking
    // anything.
    QCOMPARE(closed.columnCount(), 3);
    for (GridColumn *c : closed.columns())
        QVERIFY2(!c->isEditable(), qPrintable(c->name()));
}

// Three separate reasons make a column read-only: "Disabled" set to "True", the image type, and
// the field name "Wizard". The fourth column has none of them and shows that the widened layout is
// applied at all and does not simply lose its effect.
void TestColumnBuilder::readOnlyColumnsStayReadOnlyAfterLayout()
{
    TableSchema s = schema(field(u"tblCurrent1"_s, u"varchar"_s, u"<Disabled>True</Disabled>"_s) +
                           field(u"tblCurrent2_TImage"_s, u"image"_s) + field(u"Wizard"_s, u"varchar"_s) +
                           field(u"tblCurrent3"_s, u"varchar"_s));
    BandedView view(u"cxTableView"_s);
    columnbuilder::buildList(view, s.fields(FieldLevel::Master), ColumnBuildContext{});
    // A layout that asks for every column to be editable.
    GridLayout layout;
    view.saveLayout(layout);
    // Sections and values are copied as they are, except that every key ending in "Editing" gets
    // "True". The result asks for more than the builder allows but is otherwise the view's own
    // layout.
    GridLayout widened;
    for (const GridLayout::Section &sec : layout.sections()) {
        GridLayout::Section &out = widened.section(sec.name);
        out.values = sec.values;
        for (auto &kv : out.values) {
            if (kv.first.endsWith(u"Editing"_s))
                kv.second = u"True"_s;
        }
    }
    view.restoreLayout(widened);
    QVERIFY(!view.columnByField(u"tblCurrent1"_s)->isEditable());
    QVERIFY(!view.columnByField(u"tblCurrent2_TImage"_s)->isEditable());
    QVERIFY(!view.columnByField(u"Wizard"_s)->isEditable());
    QVERIFY(view.columnByField(u"tblCurrent3"_s)->isEditable());
}

// The component name joins table and field, so "tblCurrent" and "tblCurrent7" give
// "tblCurrent_tblCurrent7", while the binding keeps the bare field name. The header stays centred
// although the entry aligns its cells to the right.
void TestColumnBuilder::captionBindingAndNames()
{
    TableSchema s = schema(field(u"tblCurrent7"_s, u"money"_s, u"<Alignment>Right</Alignment>"_s));
    BandedView view(u"cxTableView"_s);
    // The band is added before the column, so there is a band 0 for the column to belong to.
    view.addBand(u"Цены"_s);
    ColumnBuildContext ctx;
    ctx.tableName = u"tblCurrent"_s;
    GridColumn *c = columnbuilder::buildColumn(view, onlyEntry(s), ctx);
    QCOMPARE(c->name(), u"tblCurrent_tblCurrent7"_s);
    QCOMPARE(c->fieldName(), u"tblCurrent7"_s);
    QCOMPARE(c->caption(), u"tblCurrent7 caption"_s);
    // The mask keeps the horizontal part alone; the alignment may also hold vertical flags, which
    // are not compared here.
    QCOMPARE(c->headerAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(c->bandIndex(), 0);
    QCOMPARE(c->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

// With no table name, the view's own name becomes the prefix, and the card uses its own rather
// than the table view's. This keeps the two components apart. In componentName the first argument
// wins when it is not empty, so the "x" leaves no trace.
void TestColumnBuilder::namesWithoutTableName()
{
    TableSchema s = schema(field(u"Wizard"_s, u"varchar"_s));
    BandedView view(u"cxOrderView"_s);
    BandedView card(u"cxLineView"_s);
    ColumnBuildContext ctx;
    ctx.card = &card;
    GridColumn *c = columnbuilder::buildColumn(view, onlyEntry(s), ctx);
    QCOMPARE(c->name(), u"cxOrderView_Wizard"_s);
    QCOMPARE(card.column(0)->name(), u"cxLineView_Wizard"_s);
    QCOMPARE(columnbuilder::componentName(u"tblCurrent"_s, u"x"_s, u"Wizard"_s), u"tblCurrent_Wizard"_s);
}

void TestColumnBuilder::idGetsGroupSummary()
{
    TableSchema s = schema(field(u"tblCurrent1"_s, u"varchar"_s) + field(u"ID"_s, u"Integer"_s));
    BandedView view(u"cxTableView"_s);
    // An earlier summary is set on purpose: the one for "ID" must replace the list, not join it.
    view.setGroupSummaries({GridSummaryItem{u"old"_s, SummaryKind::Sum, u"0.00"_s}});
    ColumnBuildContext ctx;
    ctx.tableName = u"tblCurrent"_s;
    columnbuilder::buildList(view, s.fields(FieldLevel::Master), ctx);
    // The item refers to the component name "tblCurrent_ID" and not to the field "ID", so it
    // depends on the table name in the context. "ID" is the second entry, which shows that its
    // position does not matter.
    QCOMPARE(view.groupSummaries(),
             (QList<GridSummaryItem>{{u"tblCurrent_ID"_s, SummaryKind::Count, u"Всего 0"_s}}));

    // Without an "ID" entry the view's summaries are left as they are.
    TableSchema noId = schema(field(u"tblCurrent1"_s, u"varchar"_s));
    BandedView other(u"v"_s);
    columnbuilder::buildList(other, noId.fields(FieldLevel::Master), ctx);
    QVERIFY(other.groupSummaries().isEmpty());
}

// A missing and an empty element both mean one line. Text that is no number raises an error
// instead of falling back to 1; the 0 in that row is a filler and is not compared.
void TestColumnBuilder::lineCount_data()
{
    QTest::addColumn<QString>("extra");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("fails");
    QTest::newRow("absent") << QString() << 1 << false;
    QTest::newRow("empty") << u"<LineCount/>"_s << 1 << false;
    QTest::newRow("three") << u"<LineCount>3</LineCount>"_s << 3 << false;
    QTest::newRow("not a number") << u"<LineCount>три</LineCount>"_s << 0 << true;
}

void TestColumnBuilder::lineCount()
{
    QFETCH(QString, extra);
    QFETCH(int, lines);
    QFETCH(bool, fails);
    TableSchema s = schema(field(u"tblCurrent1"_s, u"varchar"_s, extra));
    BandedView view(u"v"_s);
    // In the failing case there is no column to look at, so the test ends here.
    if (fails) {
        QVERIFY_THROWS_EXCEPTION(ConversionError, columnbuilder::buildColumn(view, onlyEntry(s), {}));
        return;
    }
    QCOMPARE(columnbuilder::buildColumn(view, onlyEntry(s), {})->lineCount(), lines);
}

// The table and the card differ on purpose for some types: text and integers get a button editor
// in the table and plain text in the card, a list becomes plain text in the card, and a picture
// has no card row at all. "aligned" tells whether the entry's "Alignment" is used.
void TestColumnBuilder::editorPerType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("aligned");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<int>("cardKind"); // -1: no card row
    // The enum goes through the data table as int, which also leaves room for -1 as "no card row".
    const auto k = [](GridEditorKind kind) { return int(kind); };
    QTest::newRow("varchar") << u"varchar"_s << k(GridEditorKind::ButtonText) << QString() << true << true
                             << k(GridEditorKind::Text);
    QTest::newRow("Integer") << u"Integer"_s << k(GridEditorKind::ButtonText) << QString() << true << true
                             << k(GridEditorKind::Text);
    QTest::newRow("integer") << u"integer"_s << k(GridEditorKind::ButtonText) << QString() << true << true
                             << k(GridEditorKind::Text);
    QTest::newRow("money") << u"money"_s << k(GridEditorKind::Currency) << u",0.00;-,0.00"_s << true << true
                           << k(GridEditorKind::Currency);
    QTest::newRow("date") << u"date"_s << k(GridEditorKind::Date) << QString() << true << true
                          << k(GridEditorKind::Date);
    QTest::newRow("bool") << u"bool"_s << k(GridEditorKind::CheckBox) << QString() << true << true
                          << k(GridEditorKind::CheckBox);
    QTest::newRow("image") << u"image"_s << k(GridEditorKind::Image) << QString() << false << false << -1;
    QTest::newRow("combo") << u"combo"_s << k(GridEditorKind::ImageCombo) << QString() << true << true
                           << k(GridEditorKind::Text);
    // An unknown type is not an error. It gives a plain text column that can be edited but ignores
    // "Alignment".
    QTest::newRow("unknown") << u"Memo"_s << k(GridEditorKind::Text) << QString() << false << true
                             << k(GridEditorKind::Text);
    // Type names are matched with their case, so "MONEY" takes the way of an unknown type.
    // Integers are accepted in both spellings used above.
    QTest::newRow("MONEY is no type")
        << u"MONEY"_s << k(GridEditorKind::Text) << QString() << false << true << k(GridEditorKind::Text);
}

void TestColumnBuilder::editorPerType()
{
    QFETCH(QString, type);
    QFETCH(int, kind);
    QFETCH(QString, format);
    QFETCH(bool, aligned);
    QFETCH(bool, editable);
    QFETCH(int, cardKind);
    // The picture row gets a field name with "_TImage", as real picture columns have, while the
    // others use the plain name.
    const QString name = type == u"image"_s ? u"tblCurrent1_TImage"_s : u"tblCurrent1"_s;
    TableSchema s = schema(field(name, type, u"<Alignment>Center</Alignment>"_s));
    BandedView view(u"v"_s);
    BandedView card(u"c"_s);
    ColumnBuildContext ctx;
    ctx.card = &card;
    GridColumn *c = columnbuilder::buildColumn(view, onlyEntry(s), ctx);
    QCOMPARE(int(c->kind()), kind);
    QCOMPARE(c->displayFormat().pattern(), format);
    // All rows ask for "Center", so a column that ignores the element shows by staying
    // left-aligned.
    QCOMPARE(c->alignment() & Qt::AlignHorizontal_Mask, aligned ? Qt::AlignHCenter : Qt::AlignLeft);
    QCOMPARE(c->isEditable(), editable);
    if (cardKind < 0) {
        QCOMPARE(card.columnCount(), 0);
    } else {
        QCOMPARE(card.columnCount(), 1);
        QCOMPARE(int(card.column(0)->kind()), cardKind);
        QCOMPARE(card.column(0)->caption(), c->caption());
        QCOMPARE(card.column(0)->fieldName(), name);
    }
}

// Goes the full way from the tblCombo rows through ComboLists::read to the items and icons of the
// column. The lists are local to the test and the context merely points to them, so they must live
// until the column is built.
void TestColumnBuilder::listColumnFromComboTable()
{
    // Three rows for the column, the second without a picture; a row of another column between.
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("CREATE TABLE tblCombo (ID INTEGER PRIMARY KEY AUTOINCREMENT, ColumnName VARCHAR(512), "
            "Value VARCHAR(512), Description TEXT, Image BLOB)");
    const auto add = [&](const char *column, const QString &value, const QByteArray &image) {
        SQLite::Statement q(db, "INSERT INTO tblCombo (ColumnName, Value, Image) VALUES (?, ?, ?)");
        q.bind(1, column);
        q.bind(2, value.toStdString());
        // bind() with an index alone binds NULL, which stands for a row without a picture.
        if (image.isEmpty())
            q.bind(3);
        else
            q.bind(3, image.constData(), int(image.size()));
        q.exec();
    };
    // The insertion order is not alphabetical, so the items show whether it was kept. The
    // "tblCurrent4" row in the middle must neither appear among them nor use up an icon index.
    add("tblCurrent3", u"красный"_s, bmp(icon(Qt::red)));
    add("tblCurrent4", u"другой"_s, {});
    add("tblCurrent3", u"белёный"_s, {});
    add("tblCurrent3", u"синий"_s, bmp(icon(Qt::blue)));
    const ComboLists lists = ComboLists::read(db);

    TableSchema s = schema(field(u"tblCurrent3"_s, u"combo"_s, u"<Alignment>Right</Alignment>"_s));
    BandedView view(u"v"_s);
    ColumnBuildContext ctx;
    ctx.valueLists = &lists.values;
    ctx.imageLists = &lists.images;
    GridColumn *c = columnbuilder::buildColumn(view, onlyEntry(s), ctx);
    QCOMPARE(c->kind(), GridEditorKind::ImageCombo);
    // Each value serves as both stored value and shown text, and its icon index equals its
    // position.
    QCOMPARE(c->comboItems(), (QList<ImageComboItem>{{u"красный"_s, u"красный"_s, 0},
                                                     {u"белёный"_s, u"белёный"_s, 1},
                                                     {u"синий"_s, u"синий"_s, 2}}));
    // Three icons for three rows, although one row has no picture. A blank stands in for it; if it
    // were left out, the last item's index 2 would point past the end.
    QCOMPARE(c->images().size(), 3);
    for (const QImage &icon : c->images())
        QCOMPARE(icon.size(), QSize(16, 16));
    // The second icon is opaque white; the others keep their colour.
    QCOMPARE(c->images()[1].pixel(8, 8), qRgb(255, 255, 255));
    // The bottom-left pixel of the blank is white like the rest. If that colour were made
    // transparent here as in a real icon, the whole blank would vanish, so its alpha must stay
    // 255.
    QCOMPARE(qAlpha(c->images()[1].pixel(0, 15)), 255);
    QCOMPARE(c->images()[2].pixel(8, 8), qRgb(0, 0, 255));
    QCOMPARE(c->images()[0].pixel(8, 8), qRgb(255, 0, 0));
    QCOMPARE(c->displayText(u"синий"_s), u"синий"_s);

    // Values without icons: items with no image index.
    ColumnBuildContext noImages;
    noImages.valueLists = &lists.values;
    // This adds a second column for the same field to the same view; the first one keeps its
    // icons.
    GridColumn *plain = columnbuilder::buildColumn(view, onlyEntry(s), noImages);
    QCOMPARE(plain->comboItems().size(), 3);
    QCOMPARE(plain->comboItems()[2].imageIndex, -1);
    QVERIFY(plain->images().isEmpty());
}

// Both lists hold data, but for another field. The lookup for "tblCurrent3" must come back empty
// and must not take what happens to be there.
void TestColumnBuilder::listColumnWithoutRows()
{
    const QHash<QString, QStringList> values{{u"tblCurrent9"_s, {u"a"_s}}};
    const QHash<QString, QList<QImage>> images{{u"tblCurrent9"_s, {solid(Qt::red)}}};
    TableSchema s = schema(field(u"tblCurrent3"_s, u"combo"_s));
    BandedView view(u"v"_s);
    ColumnBuildContext ctx;
    ctx.valueLists = &values;
    ctx.imageLists = &images;
    GridColumn *c = columnbuilder::buildColumn(view, onlyEntry(s), ctx);
    QVERIFY(c->comboItems().isEmpty());
    QVERIFY(c->images().isEmpty());
}

// The flag adds the button to text columns. A date column has an editor of its own and gets none
// even when the flag is set, and without the flag the text column has none either.
void TestColumnBuilder::lookupButtonOnlyWhenGiven()
{
    TableSchema s = schema(field(u"tblCurrent1"_s, u"varchar"_s) + field(u"tblCurrent2"_s, u"date"_s));
    BandedView without(u"v"_s);
    columnbuilder::buildList(without, s.fields(FieldLevel::Master), ColumnBuildContext{});
    QVERIFY(!columnbuilder::hasLookupButton(*without.column(0)));
    BandedView with(u"v"_s);
    ColumnBuildContext ctx;
    ctx.lookupButtons = true;
    columnbuilder::buildList(with, s.fields(FieldLevel::Master), ctx);
    QVERIFY(columnbuilder::hasLookupButton(*with.column(0)));
    QVERIFY(!columnbuilder::hasLookupButton(*with.column(1)));
}

// The card skips the picture, so its positions shift against the table: "tblCurrent2" is column 2
// in the view but column 1 in the card. Code that goes from one to the other must use the field
// name, not the index.
void TestColumnBuilder::cardRows()
{
    TableSchema s = schema(field(u"ID"_s, u"Integer"_s) + field(u"tblCurrent1_TImage"_s, u"image"_s) +
                           field(u"tblCurrent2"_s, u"money"_s) + field(u"Wizard"_s, u"varchar"_s));
    BandedView view(u"cxTableView"_s);
    BandedView card(u"cxLineCardView"_s);
    ColumnBuildContext ctx;
    ctx.tableName = u"tblCurrent"_s;
    ctx.card = &card;
    ctx.cardTableName = u"tblCurrent"_s;
    ctx.catalogClosed = true;
    columnbuilder::buildList(view, s.fields(FieldLevel::Master), ctx);
    QCOMPARE(view.columnCount(), 4);
    QStringList names;
    for (GridColumn *c : card.columns())
        names << c->name();
    QCOMPARE(names, (QStringList{u"tblCurrent_ID"_s, u"tblCurrent_tblCurrent2"_s, u"tblCurrent_Wizard"_s}));
    QCOMPARE(card.column(1)->displayFormat().pattern(), u",0.00;-,0.00"_s);
    // The closed catalog reaches the card as well, both the view as a whole and its rows.
    QVERIFY(!card.isEditable());
    QVERIFY(!card.column(0)->isEditable());
}

// The painter comes from the caller through the context; the read-only state comes from the field
// name. The two are independent, as the second half shows.
void TestColumnBuilder::wizardColumn()
{
    TableSchema s = schema(field(u"Wizard"_s, u"varchar"_s));
    BandedView view(u"cxTableView"_s);
    ColumnBuildContext ctx;
    ctx.tableName = u"tblCurrent"_s;
    ctx.wizardPainter = cellpainters::wizardPainter(cellpainters::defaultOrderPicture());
    GridColumn *c = columnbuilder::buildColumn(view, onlyEntry(s), ctx);
    QCOMPARE(c->name(), u"tblCurrent_Wizard"_s);
    QVERIFY(!c->isEditable());
    QVERIFY(c->painter());
    // The same column without a painter given keeps the default painting, still read-only.
    BandedView other(u"v"_s);
    GridColumn *d = columnbuilder::buildColumn(other, onlyEntry(s), ColumnBuildContext{});
    QVERIFY(!d->painter());
    QVERIFY(!d->isEditable());
}

void TestColumnBuilder::captionLinesAndRestore()
{
    TableSchema s = schema(field(u"ID"_s, u"Integer"_s) + field(u"tblCurrent1"_s, u"varchar"_s) +
                           field(u"tblCurrent2"_s, u"varchar"_s, u"<Protected>-1</Protected>"_s));
    BandedView view(u"cxTableView"_s);
    columnbuilder::buildList(view, s.fields(FieldLevel::Master), ColumnBuildContext{});
    // The lines are taken from the view and not from the schema, so the protected column, which
    // was not built, has no line.
    const QStringList lines = columnbuilder::captionLines(view);
    QCOMPARE(lines, (QStringList{u"ID=ID caption"_s, u"tblCurrent1=tblCurrent1 caption"_s}));
    // The field name is found without regard to case.
    QCOMPARE(columnbuilder::captionOf(lines, u"TBLCURRENT1"_s), u"tblCurrent1 caption"_s);

    // A view applied later brought captions of its own; the restore puts the schema's back, and
    // a column missing from the lines gets an empty caption.
    view.column(0)->setCaption(u"из вида"_s);
    view.column(1)->setCaption(u"из вида"_s);
    // This column is not in the lines, which were taken earlier. Restoring treats it like any
    // other column and clears its caption.
    GridColumn *extra = view.addColumn(u"tblCurrent_tblCurrent5"_s, u"tblCurrent5"_s);
    extra->setCaption(u"лишняя"_s);
    columnbuilder::restoreCaptions(view, lines);
    QCOMPARE(view.column(0)->caption(), u"ID caption"_s);
    QCOMPARE(view.column(1)->caption(), u"tblCurrent1 caption"_s);
    QCOMPARE(extra->caption(), QString());
    // A caption with "=" in it survives the round trip.
    QCOMPARE(columnbuilder::captionOf({u"F=a=b"_s}, u"F"_s), u"a=b"_s);
}

// The rectangle covers x 10 to 33 and y 4 to 17. The 8 by 8 picture sits unscaled at its top-left
// corner, so (17, 11) is its last pixel and (18, 12) the first white one on the diagonal. (33, 17)
// is the cell's last pixel, and (9, 4) lies just left of it.
void TestColumnBuilder::wizardPainter()
{
    QImage order(8, 8, QImage::Format_ARGB32);
    order.fill(Qt::red);
    const CellPainter paint = cellpainters::wizardPainter(order);
    // The value's text is not drawn; it merely decides whether the picture appears. An empty
    // string and a null value count the same.
    for (const QVariant &value : {QVariant(u"Заказ ткани"_s), QVariant(QString()), QVariant()}) {
        QImage cell(40, 20, QImage::Format_ARGB32);
        // Black is used by neither the picture nor the background, so a pixel the painter did not
        // touch stays recognisable.
        cell.fill(Qt::black);
        QPainter p(&cell);
        CellPaintContext ctx;
        ctx.painter = &p;
        ctx.rect = QRect(10, 4, 24, 14);
        ctx.value = value;
        // A selected cell must still come out white, without a highlight colour.
        ctx.selected = true;
        QVERIFY(paint(ctx)); // the default drawing is always suppressed
        // Ending the painter completes the drawing before the pixels are read.
        p.end();
        const bool named = !value.toString().isEmpty();
        QCOMPARE(cell.pixel(10, 4), named ? qRgb(255, 0, 0) : qRgb(255, 255, 255));
        QCOMPARE(cell.pixel(17, 11), named ? qRgb(255, 0, 0) : qRgb(255, 255, 255));
        QCOMPARE(cell.pixel(18, 12), qRgb(255, 255, 255));
        QCOMPARE(cell.pixel(33, 17), qRgb(255, 255, 255));
        QCOMPARE(cell.pixel(9, 4), qRgb(0, 0, 0)); // outside the cell
    }
}

// The first row has 20 - 10 = 10 pixels of room across and 10 - 6 = 4 down, so the picture starts
// at (5, 2) and ends at 5 + 9 = 14 and 2 + 5 = 7. With odd room the half is rounded to the even
// number: 3 gives 1.5 and so 2, 7 gives 3.5 and so 4, 5 gives 2.5 and so 2. A larger picture
// starts at the cell's corner and is cut at its far edge: 2 + 19 = 21, 3 + 9 = 12.
void TestColumnBuilder::imagePainter_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("cell");
    QTest::addColumn<QPoint>("topLeft");   // where the picture starts
    QTest::addColumn<QPoint>("lastDrawn"); // its last pixel inside the cell
    QTest::newRow("smaller: centred") << QSize(10, 6) << QRect(0, 0, 20, 10) << QPoint(5, 2) << QPoint(14, 7);
    QTest::newRow("odd room rounds to even")
        << QSize(10, 6) << QRect(0, 0, 13, 9) << QPoint(2, 2) << QPoint(11, 7);
    QTest::newRow("odd room, odd half")
        << QSize(10, 6) << QRect(0, 0, 17, 11) << QPoint(4, 2) << QPoint(13, 7);
    QTest::newRow("larger: top-left, cut")
        << QSize(30, 20) << QRect(2, 3, 20, 10) << QPoint(2, 3) << QPoint(21, 12);
}

void TestColumnBuilder::imagePainter()
{
    QFETCH(QSize, picture);
    QFETCH(QRect, cell);
    QFETCH(QPoint, topLeft);
    QFETCH(QPoint, lastDrawn);
    QTemporaryDir dir;
    // The file name joins field and key, here with the record's ID 7 as the key. The callback
    // below builds the same path, so the two must change together.
    const QString file = dir.filePath(u"tblCurrent1_TImage_7.bmp"_s);
    QVERIFY(solid(Qt::blue, picture.width(), picture.height()).save(file, "BMP"));
    MemoryGridSource source({u"ID"_s, u"tblCurrent1_TImage"_s});
    // The picture field is empty while ID is 7, which forces the painter to ask the source for the
    // ID.
    source.appendRow({7, QString()});
    BandedView view(u"v"_s);
    GridColumn *col = view.addColumn(u"tblCurrent_tblCurrent1_TImage"_s, u"tblCurrent1_TImage"_s);
    QStringList asked;
    // The callback notes what it was asked for. It holds references to locals of this test, so the
    // painter must not be kept longer than they live.
    const CellPainter paint = cellpainters::imagePainter([&](const QString &f, const QString &key) {
        asked << f + u'/' + key;
        return dir.filePath(f + u'_' + key + u".bmp"_s);
    });
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    CellPaintContext ctx;
    ctx.painter = &p;
    ctx.rect = cell;
    ctx.value = QString(); // empty key: the record's ID stands in
    ctx.row = 0;
    ctx.source = &source;
    ctx.column = col;
    QVERIFY(paint(ctx));
    p.end();
    // One request, with field and key as expected: the file was looked up once, under the ID.
    QCOMPARE(asked, QStringList{u"tblCurrent1_TImage/7"_s});
    QCOMPARE(img.pixel(topLeft), qRgb(0, 0, 255));
    QCOMPARE(img.pixel(lastDrawn), qRgb(0, 0, 255));
    // White is expected beside the picture just when the cell has room there. In the cut case the
    // picture fills the cell from edge to edge and both conditions are false.
    if (topLeft.x() > cell.left())
        QCOMPARE(img.pixel(topLeft.x() - 1, topLeft.y()), qRgb(255, 255, 255));
    if (lastDrawn.x() < cell.right())
        QCOMPARE(img.pixel(lastDrawn.x() + 1, lastDrawn.y()), qRgb(255, 255, 255));
    // Nothing beyond the cell.
    QCOMPARE(img.pixel(cell.right() + 1, cell.top()), qRgb(0, 0, 0));
    QCOMPARE(img.pixel(cell.left(), cell.bottom() + 1), qRgb(0, 0, 0));
}

// A false result hands the cell back to the grid's own drawing. One context is reused for three
// calls; between them the value or the column changes, and the rest stays as set.
void TestColumnBuilder::imagePainterWithoutThumbnail()
{
    QTemporaryDir dir;
    MemoryGridSource source({u"ID"_s, u"tblCurrent1_TImage"_s, u"tblCurrent2"_s});
    source.appendRow({7, u"k"_s, u"x"_s});
    // A readable picture does exist for the text column and the key "k". The refusal at the end
    // therefore comes from the field's name and not from a missing file.
    QVERIFY(solid(Qt::blue).save(dir.filePath(u"tblCurrent2_k.bmp"_s), "BMP"));
    QFile spoilt(dir.filePath(u"tblCurrent1_TImage_bad.bmp"_s));
    QVERIFY(spoilt.open(QIODevice::WriteOnly));
    // The file exists and has the right name, but its contents cannot be decoded, which must lead
    // to the same result as no file.
    spoilt.write("no picture");
    spoilt.close();
    BandedView view(u"v"_s);
    GridColumn *image = view.addColumn(u"a"_s, u"tblCurrent1_TImage"_s);
    GridColumn *text = view.addColumn(u"b"_s, u"tblCurrent2"_s);
    const CellPainter paint = cellpainters::imagePainter(
        [&](const QString &f, const QString &key) { return dir.filePath(f + u'_' + key + u".bmp"_s); });
    QImage img(20, 20, QImage::Format_RGB32);
    QPainter p(&img);
    CellPaintContext ctx;
    ctx.painter = &p;
    ctx.rect = QRect(0, 0, 20, 20);
    ctx.row = 0;
    ctx.source = &source;
    // No file for the key: the grid paints the cell.
    ctx.column = image;
    ctx.value = u"k"_s;
    QVERIFY(!paint(ctx));
    ctx.value = u"bad"_s; // a file that is no picture
    QVERIFY(!paint(ctx));
    // A column without "TImage" in its name is never painted here, whatever files exist.
    ctx.column = text;
    ctx.value = u"k"_s;
    QVERIFY(!paint(ctx));
}

// The offset is half of the free room, with exact halves going to the even number. Plain integer
// division would give 1 for room 3, and rounding halves up would give 3 for room 5; both would
// move pictures by a pixel. A picture larger than the cell gives 0, not a negative offset, so its
// top-left part is what shows.
void TestColumnBuilder::centredOffset_data()
{
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("picture");
    QTest::addColumn<int>("offset");
    QTest::newRow("even room") << 100 << 90 << 5;
    QTest::newRow("room 1: half 0.5 -> 0") << 11 << 10 << 0;
    QTest::newRow("room 3: 1.5 -> 2") << 13 << 10 << 2;
    QTest::newRow("room 5: 2.5 -> 2") << 15 << 10 << 2;
    QTest::newRow("room 7: 3.5 -> 4") << 17 << 10 << 4;
    QTest::newRow("same size") << 50 << 50 << 0;
    QTest::newRow("larger") << 50 << 80 << 0;
}

// Checks the rounding on plain numbers, so a failure here points to the arithmetic, while a
// failure in imagePainter alone points to the drawing.
void TestColumnBuilder::centredOffset()
{
    QFETCH(int, cell);
    QFETCH(int, picture);
    QFETCH(int, offset);
    QCOMPARE(cellpainters::centredOffset(cell, picture), offset);
}

// Drawing into a QImage works without a GUI application as long as no text is drawn. A test that
// needs fonts, pixmaps or widgets would need another main macro.
QTEST_GUILESS_MAIN(TestColumnBuilder)
#include "tst_columnbuilder.moc"
