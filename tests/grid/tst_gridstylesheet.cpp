// Style sheets: the 16 roles, the INI text form and the built-in list; layout INI text.
#include "grid/gridlayout.h"
#include "grid/gridstylesheet.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;

// Checks the two INI text forms by writing a value out, reading it back and comparing with ==.
// Each slot builds its own sheets or layout, so the tests share no state and can run in any order.
// Fixed expectations are kept for role names, captions and a few text fragments, since a round
// trip alone would miss a change made to both writer and reader.
class TestGridStyleSheet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roleNames();
    void iniRoundTrip();
    void partialSheet();
    void severalSheets();
    void predefinedList();
    void textWithoutSheet();
    void layoutIniText_data();
    void layoutIniText();
};

void TestGridStyleSheet::roleNames()
{
    // Listed in enum order: the position in this list is the numeric value of the role.
    const QStringList expected = {u"Background"_s, u"Content"_s,   u"ContentEven"_s,    u"ContentOdd"_s,
                                  u"Inactive"_s,   u"IncSearch"_s, u"Selection"_s,      u"FilterBox"_s,
                                  u"Footer"_s,     u"Group"_s,     u"GroupByBox"_s,     u"Header"_s,
                                  u"Indicator"_s,  u"Preview"_s,   u"BandBackground"_s, u"BandHeader"_s};
    // Checked before the loop, which indexes expected by role: QCOMPARE leaves the test here if
    // the counts differ.
    QCOMPARE(gridStyleRoleCount, 16);
    for (int r = 0; r < gridStyleRoleCount; ++r) {
        QCOMPARE(gridStyleRoleName(GridStyleRole(r)), expected[r]);
        // The lower-cased name must find the same role, so the lookup ignores case.
        QCOMPARE(gridStyleRoleFromName(expected[r].toLower()),
                 std::optional<GridStyleRole>(GridStyleRole(r)));
    }
    QVERIFY(!gridStyleRoleFromName(u"Nope"_s));
}

void TestGridStyleSheet::iniRoundTrip()
{
    GridStyleSheet s(u"Моя тема"_s);
    QFont f(u"DejaVu Sans"_s, 10);
    f.setBold(true);
    // Values differ per role, so swapped roles show up in the comparison. Role 3 gets colour (30,
    // 252, 9), text colour (3, 3, 3) and, being odd, the font; even roles cover the missing font.
    for (int r = 0; r < gridStyleRoleCount; ++r)
        s.setStyle(GridStyleRole(r), {QColor(10 * r, 255 - r, 3 * r), QColor(r, r, r),
                                      r % 2 ? std::optional(f) : std::nullopt});
    const QString text = s.toIniText();
    QVERIFY(text.startsWith(u"[StyleSheet]\nCaption=Моя тема\n"_s));
    auto back = GridStyleSheet::fromIniText(text);
    QVERIFY(back);
    QCOMPARE(*back, s);
}

void TestGridStyleSheet::partialSheet()
{
    GridStyleSheet s(u"x"_s);
    // Just the colour is set; the default text colour is invalid and the font is absent.
    s.setStyle(GridStyleRole::Header, {QColor(u"#102030"_s), {}, {}});
    const QString text = s.toIniText();
    QVERIFY(text.contains(u"[StyleSheet.Header]\nColor=#102030\n"_s));
    // Matches anywhere in the text, so it rules out ContentEven and ContentOdd sections too.
    QVERIFY(!text.contains(u"Content"_s));
    auto back = GridStyleSheet::fromIniText(text);
    QVERIFY(back->hasStyle(GridStyleRole::Header));
    QVERIFY(!back->hasStyle(GridStyleRole::Content));
    // A key that was not written comes back as an invalid colour, not as black.
    QVERIFY(!back->style(GridStyleRole::Header).textColor.isValid());
}

void TestGridStyleSheet::severalSheets()
{
    QList<GridStyleSheet> sheets = GridStyleSheet::predefined().mid(0, 3);
    const QList<GridStyleSheet> back = GridStyleSheet::listFromIniText(GridStyleSheet::listToIniText(sheets));
    QCOMPARE(back, sheets);
}

void TestGridStyleSheet::predefinedList()
{
    const QStringList captions = GridStyleSheet::predefinedCaptions();
    QCOMPARE(captions.size(), 34);
    QCOMPARE(captions.first(), u"DevExpress"_s);
    // The grid widget's paint test also takes Rose by index 15, so reordering the list affects
    // both.
    QCOMPARE(captions[15], u"Rose"_s);
    QCOMPARE(captions.last(), u"High Contrast White (large)"_s);
    for (const GridStyleSheet &s : GridStyleSheet::predefined()) {
        QVERIFY(s.hasStyle(GridStyleRole::Content));
        QVERIFY(s.hasStyle(GridStyleRole::Selection));
        QVERIFY(s.style(GridStyleRole::Selection).color != s.style(GridStyleRole::Content).color);
    }
}

void TestGridStyleSheet::textWithoutSheet()
{
    QVERIFY(!GridStyleSheet::fromIniText(QString()));
    QVERIFY(!GridStyleSheet::fromIniText(u"[Other]\nKey=1\n"_s));
}

void TestGridStyleSheet::layoutIniText_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << u"abc"_s;
    // The value may hold the separator itself: the text must split at the first equals sign.
    QTest::newRow("equals inside") << u"a=b"_s;
    // A raw line break would end the entry, and the backslash followed by t must not come back as
    // a tab.
    QTest::newRow("line breaks") << u"one\ntwo\\three"_s;
    QTest::newRow("empty") << QString();
    QTest::newRow("cyrillic") << u"Всего 0"_s;
}

void TestGridStyleSheet::layoutIniText()
{
    QFETCH(QString, value);
    GridLayout l;
    l.setValue(u"frmMain.cxTableView: TcxGridDBBandedTableView"_s, u"Key"_s, value);
    l.setValue(u"second"_s, u"K2"_s, u"v"_s);
    const GridLayout back = GridLayout::fromIniText(l.toIniText());
    QCOMPARE(back, l);
    // Section and key are asked for in another case than they were stored in.
    QCOMPARE(back.value(u"FRMMAIN.cxTableView: TcxGridDBBandedTableView"_s, u"key"_s), value);
}

QTEST_GUILESS_MAIN(TestGridStyleSheet)
#include "tst_gridstylesheet.moc"
