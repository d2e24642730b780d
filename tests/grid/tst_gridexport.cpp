// Excel and XML exports: the written workbook is read back from its zip entries.
#include "gridtables.h"

#include "grid/gridexport.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;
using namespace vellumix;

namespace {

// Row 3 leaves Price, Day and Done empty to exercise missing cells, and Kind puts rows 1 and 3 in
// one group and row 2 in another.
const QString masters = uR"(ID:i|Name|Price:f|Day:d|Done:b|Kind
1|Ваза|1234.5|2024-01-31|true|a
2|Lamp|7|2023-05-06|false|b
3|Rug||||a
)"_s;

// CurrentID refers to the master ID: row 1 has three details, row 3 has one and row 2 has none, so
// a master without details is covered too.
const QString details = uR"(ID:i|CurrentID:i|Item|Qty:i
10|1|крышка|2
11|1|ручка|1
12|1|дно|3
20|3|бахрома|5
)"_s;

// Owns everything an export reads. The view is built from the source and declared after it, so it
// is destroyed first.
struct Fixture
{
    std::unique_ptr<MemoryGridSource> source = test::table(masters);
    std::unique_ptr<BandedView> view = test::viewFor(*source, u"cxTableView"_s);
    MemoryDetailProvider provider{{u"ID"_s, u"CurrentID"_s, u"Item"_s, u"Qty"_s}};
    std::unique_ptr<BandedView> detail = std::make_unique<BandedView>(u"cxTableViewDetail"_s);

    Fixture()
    {
        test::fillDetails(provider, u"CurrentID"_s, details);
        view->column(u"t_Price"_s)->setKind(GridEditorKind::Currency);
        view->column(u"t_Price"_s)->setDisplayFormat(u",0.00;-,0.00"_s);
        view->column(u"t_Day"_s)->setKind(GridEditorKind::Date);
        view->column(u"t_Done"_s)->setKind(GridEditorKind::CheckBox);
        // Kind stays hidden so the tests can check that it is left out of the output, yet it can
        // still be used for grouping.
        view->column(u"t_Kind"_s)->setVisible(false);
        view->column(u"t_Name"_s)->setCaption(u"Название"_s);
        detail->addColumn(u"d_Item"_s, u"Item"_s)->setCaption(u"Деталь"_s);
        detail->addColumn(u"d_Qty"_s, u"Qty"_s)->setCaption(u"Кол-во"_s);
    }
    // The result holds raw pointers into this fixture, so the fixture must outlive it. Views can
    // still be changed before the call, as the grouping tests do.
    GridWalkInput input() const
    {
        GridWalkInput in;
        in.master = view.get();
        in.masterSource = source.get();
        in.detail = detail.get();
        // This method is const, which makes the provider const here, while the input structure
        // takes a non-const pointer.
        in.details = const_cast<MemoryDetailProvider *>(&provider);
        // A fixed locale keeps the result independent of the regional settings of the machine.
        in.locale = QLocale::c();
        return in;
    }
};

// Cells of sheet1.xml as "A1=type:value" with shared strings resolved.
QStringList sheetCells(const QString &path)
{
    const QByteArray shared = test::zipEntry(path, u"xl/sharedStrings.xml"_s);
    QStringList strings;
    QXmlStreamReader s(shared);
    // Strings are gathered in document order, so a position in the list equals the index that
    // cells use. This relies on each shared string having a single text element.
    while (!s.atEnd()) {
        if (s.readNext() == QXmlStreamReader::StartElement && s.name() == u"t"_s)
            strings << s.readElementText();
    }
    QStringList out;
    QXmlStreamReader x(test::zipEntry(path, u"xl/worksheets/sheet1.xml"_s));
    QString ref, type;
    while (!x.atEnd()) {
        x.readNext();
        // The cell element opens before its value, so the reference and type are remembered until
        // the value arrives. A cell without a value adds nothing to the result.
        if (x.isStartElement() && x.name() == u"c"_s) {
            ref = x.attributes().value(u"r"_s).toString();
            type = x.attributes().value(u"t"_s).toString();
        } else if (x.isStartElement() && x.name() == u"v"_s) {
            const QString v = x.readElementText();
            // A missing type attribute means a number in the sheet format, hence the "n". For type
            // "s" the value is an index into the shared strings, not the text itself.
            out << ref + u'=' + (type.isEmpty() ? u"n"_s : type) + u':' +
                       (type == u"s"_s ? strings.value(v.toInt()) : v);
        }
    }
    return out;
}

} // namespace

class TestGridExport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Test mode points QStandardPaths at separate test locations, so a run does not touch the
    // user's own settings or data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void xlsxTypedCellsAndDetails();
    void xlsxGroupRowsAndOutline();
    void xlsxEmptyGridWritesHeaderOnly();
    void xlsxUnwritablePathFails();
    void excelNumberFormat_data();
    void excelNumberFormat();
    void xmlStructure();
    void xmlGroupsNestRows();
};

void TestGridExport::xlsxTypedCellsAndDetails()
{
    Fixture f;
    QTemporaryDir dir;
    // The name ends in .xls on purpose of the check: the content must still be a zip workbook,
    // because sheetCells() reads its entries.
    const QString path = dir.filePath(u"out.xls"_s);
    QString error;
    QVERIFY2(GridExport::toXlsx(f.input(), path, &error), qPrintable(error));
    const QStringList cells = sheetCells(path);
    // Header, then master row 1 with its three detail rows one column to the right.
    const QStringList expected = {
        u"A1=s:ID"_s,     u"B1=s:Название"_s, u"C1=s:Price"_s,    u"D1=s:Day"_s,   u"E1=s:Done"_s,
        u"A2=n:1"_s,      u"B2=s:Ваза"_s,     u"C2=n:1234.5"_s,   u"D2=n:45322"_s, u"E2=b:1"_s,
        u"B3=s:Деталь"_s, u"C3=s:Кол-во"_s,   u"B4=s:крышка"_s,   u"C4=n:2"_s,     u"B5=s:ручка"_s,
        u"C5=n:1"_s,      u"B6=s:дно"_s,      u"C6=n:3"_s,        u"A7=n:2"_s,     u"B7=s:Lamp"_s,
        u"C7=n:7"_s,      u"D7=n:45052"_s,    u"E7=b:0"_s,        u"A8=n:3"_s,     u"B8=s:Rug"_s,
        u"B9=s:Деталь"_s, u"C9=s:Кол-во"_s,   u"B10=s:бахрома"_s, u"C10=n:5"_s};
    // The comparison covers order as well as content. Dates are day serials, so 2024-01-31 is
    // 45322 and 2023-05-06 is 45052. Row 8 has only A8 and B8 because empty cells carry no value,
    // and row 2 has no detail header because it has no details.
    QCOMPARE(cells, expected);
    // Dates and money carry number formats.
    const QByteArray styles = test::zipEntry(path, u"xl/styles.xml"_s);
    // Without a date format in the styles, the serial 45322 would be displayed as a plain number.
    QVERIFY(styles.contains("dd.mm.yyyy"));
    QVERIFY(styles.contains("#,##0.00"));
}

void TestGridExport::xlsxGroupRowsAndOutline()
{
    Fixture f;
    f.view->column(u"t_Kind"_s)->setCaption(u"Вид"_s);
    f.view->groupBy(f.view->column(u"t_Kind"_s));
    // The 0 in the summary text is a number placeholder, so a group with two master rows shows
    // "Всего 2". Detail rows are not counted.
    f.view->setGroupSummaries({GridSummaryItem{u"t_ID"_s, SummaryKind::Count, u"Всего 0"_s}});
    QTemporaryDir dir;
    const QString path = dir.filePath(u"g.xlsx"_s);
    QVERIFY(GridExport::toXlsx(f.input(), path));
    const QStringList cells = sheetCells(path);
    QVERIFY(cells.contains(u"A2=s:Вид : a    Всего 2"_s));
    QVERIFY(cells.contains(u"A3=n:1"_s));
    // Group b lands on row 11: header 1, group a 2, master row 3, its detail header and three
    // details 4 to 7, second master row 8, its detail header and single detail 9 and 10.
    QVERIFY(cells.contains(u"A11=s:Вид : b    Всего 1"_s));
    const QByteArray sheet = test::zipEntry(path, u"xl/worksheets/sheet1.xml"_s);
    QVERIFY(sheet.contains("outlineLevel=\"1\""));
    QVERIFY(sheet.contains("outlineLevel=\"2\"")); // detail rows under grouped master rows
}

void TestGridExport::xlsxEmptyGridWritesHeaderOnly()
{
    Fixture f;
    f.source->setRows({});
    QTemporaryDir dir;
    const QString path = dir.filePath(u"e.xlsx"_s);
    QVERIFY(GridExport::toXlsx(f.input(), path));
    // Five cells are the captions of the five visible master columns; the detail header must not
    // appear when there are no master rows.
    QCOMPARE(sheetCells(path).size(), 5);
}

void TestGridExport::xlsxUnwritablePathFails()
{
    Fixture f;
    QString error;
    // The directory does not exist, so the file cannot be created. The export must return false
    // and also supply a message for the user.
    QVERIFY(!GridExport::toXlsx(f.input(), u"/nonexistent-dir/x.xlsx"_s, &error));
    QVERIFY(!error.isEmpty());
}

void TestGridExport::excelNumberFormat_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("excel");
    // Only the positive section is carried over, and the leading comma, which asks for grouping,
    // is spelled out as #,##0 for Excel.
    QTest::newRow("money") << u",0.00;-,0.00"_s << u"#,##0.00"_s;
    QTest::newRow("plain") << u"0.0"_s << u"0.0"_s;
    QTest::newRow("integer grouped") << u"#,##0"_s << u"#,##0"_s;
    // A column without a display format still gets a grouped format with two decimals.
    QTest::newRow("none") << QString() << u"#,##0.00"_s;
}

void TestGridExport::excelNumberFormat()
{
    QFETCH(QString, display);
    QFETCH(QString, excel);
    QCOMPARE(GridExport::excelNumberFormat(display), excel);
}

void TestGridExport::xmlStructure()
{
    Fixture f;
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    QVERIFY(GridExport::toXml(f.input(), &buf));
    const QString xml = QString::fromUtf8(buf.data());
    QXmlStreamReader r(xml);
    // A stack of open element names: each start pushes and each end pops, so the joined path shows
    // how deeply a row is nested. Calling readElementText() in this loop would swallow end
    // elements and leave stale names on the stack.
    QStringList path;
    QStringList seen;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            path << r.name().toString();
            if (r.name() == u"Row"_s)
                seen << path.join(u'/') + u'#' + r.attributes().value(u"ID"_s).toString();
            // Column entries are recorded in the same list, so the comparison also proves that
            // they precede the rows and that only the visible master columns are described.
            if (r.name() == u"Column"_s)
                seen << u"col:"_s + r.attributes().value(u"Caption"_s).toString();
        } else if (r.isEndElement()) {
            path.removeLast();
        }
    }
    // The reader also reports atEnd() after a parse error, so without this check a broken document
    // could pass for a finished one.
    QVERIFY2(!r.hasError(), qPrintable(r.errorString()));
    QCOMPARE(seen, (QStringList{u"col:ID"_s, u"col:Название"_s, u"col:Price"_s, u"col:Day"_s, u"col:Done"_s,
                                u"Grid/Rows/Row#1"_s, u"Grid/Rows/Row/Details/Rows/Row#10"_s,
                                u"Grid/Rows/Row/Details/Rows/Row#11"_s,
                                u"Grid/Rows/Row/Details/Rows/Row#12"_s, u"Grid/Rows/Row#2"_s,
                                u"Grid/Rows/Row#3"_s, u"Grid/Rows/Row/Details/Rows/Row#20"_s}));
    // The XML keeps the raw value: the Price column's display format would have given 1,234.50.
    QVERIFY(xml.contains(u"<Price>1234.5</Price>"_s));
    QVERIFY(xml.contains(u"<Day>2024-01-31</Day>"_s));
    QVERIFY(xml.contains(u"<Done>true</Done>"_s));
    QVERIFY(xml.contains(u"<Item>крышка</Item>"_s));
    QVERIFY(!xml.contains(u"<Kind>"_s)); // hidden column
}

void TestGridExport::xmlGroupsNestRows()
{
    Fixture f;
    f.view->groupBy(f.view->column(u"t_Kind"_s));
    // Grouping the detail view as well checks that group elements nest on both levels
    // independently.
    f.detail->groupBy(f.detail->column(u"d_Qty"_s));
    QTemporaryDir dir;
    const QString path = dir.filePath(u"g.xml"_s);
    QString error;
    QVERIFY2(GridExport::toXml(f.input(), path, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader r(&file);
    QStringList path2;
    QStringList seen;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            path2 << r.name().toString();
            // Rows are identified by ID and groups by Value, so both kinds can share one ordered
            // list.
            if (r.name() == u"Row"_s || r.name() == u"Group"_s)
                seen << path2.join(u'/') + u'#' +
                            (r.name() == u"Row"_s ? r.attributes().value(u"ID"_s).toString()
                                                  : r.attributes().value(u"Value"_s).toString());
        } else if (r.isEndElement()) {
            path2.removeLast();
        }
    }
    QVERIFY2(!r.hasError(), qPrintable(r.errorString()));
    // Detail groups are ordered by Qty, so item 11 (1) comes before item 10 (2) and item 12 (3).
    // Master rows 1 and 3 are both in group a and therefore precede row 2.
    QCOMPARE(
        seen,
        (QStringList{
            u"Grid/Rows/Group#a"_s, u"Grid/Rows/Group/Row#1"_s, u"Grid/Rows/Group/Row/Details/Rows/Group#1"_s,
            u"Grid/Rows/Group/Row/Details/Rows/Group/Row#11"_s, u"Grid/Rows/Group/Row/Details/Rows/Group#2"_s,
            u"Grid/Rows/Group/Row/Details/Rows/Group/Row#10"_s, u"Grid/Rows/Group/Row/Details/Rows/Group#3"_s,
            u"Grid/Rows/Group/Row/Details/Rows/Group/Row#12"_s, u"Grid/Rows/Group/Row#3"_s,
            u"Grid/Rows/Group/Row/Details/Rows/Group#5"_s, u"Grid/Rows/Group/Row/Details/Rows/Group/Row#20"_s,
            u"Grid/Rows/Group#b"_s, u"Grid/Rows/Group/Row#2"_s}));
}

QTEST_GUILESS_MAIN(TestGridExport)
#include "tst_gridexport.moc"
