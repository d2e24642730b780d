// Filter conditions, and/or groups, evaluation over rows and the text form.
#include "gridtables.h"

#include "grid/gridfilter.h"
#include "grid/viewrows.h"

#include <QDate>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;

namespace {

// Row 4 has no Day and no Kind, for the null cases. Names mix upper and lower case so that
// comparisons sensitive to case would select the wrong rows.
const QString products = uR"(ID:i|Name|Price:f|Day:d|Done:b|Kind
1|Apple|2.5|2024-01-05|true|fruit
2|banana|1.2|2024-02-10|false|fruit
3|Carrot|0.8|2024-03-15|true|vegetable
4|apricot|3.0||false|
5|Date|10|2023-12-31|true|fruit
)"_s;

} // namespace

class TestGridFilter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void evaluate_data();
    void evaluate();
    void roundTrip_data();
    void roundTrip();
    void parseErrors_data();
    void parseErrors();
    void serializeKeepsActive();
    void inactiveFilterShowsAll();
    void likeMatch_data();
    void likeMatch();
    void builtTreeMatchesText();
};

// The expected IDs are joined with commas in row order; an empty string means that no row passes.
void TestGridFilter::evaluate_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("ids");
    QTest::newRow("equal text ignores case") << u"[t_Name] = 'APPLE'"_s << u"1"_s;
    QTest::newRow("number greater") << u"[t_Price] > 2"_s << u"1,4,5"_s;
    // Compared as text, "2.5" and "3" would both come after "10" and rows 1 and 4 would wrongly
    // pass.
    QTest::newRow("number not text order") << u"[t_Price] >= 10"_s << u"5"_s;
    // Both bounds are inclusive: apricot at exactly 3.0 passes, and for the same reason it is
    // missing from the negated case below.
    QTest::newRow("between") << u"[t_Price] BETWEEN 1 AND 3"_s << u"1,2,4"_s;
    QTest::newRow("not between") << u"[t_Price] NOT BETWEEN 1 AND 3"_s << u"3,5"_s;
    QTest::newRow("like") << u"[t_Name] LIKE 'a%'"_s << u"1,4"_s;
    // Each of the five names contains an "a" in some case, so nothing is left.
    QTest::newRow("not like") << u"[t_Name] NOT LIKE '%a%'"_s << QString();
    QTest::newRow("in list") << u"[t_ID] IN (2, 4, 9)"_s << u"2,4"_s;
    QTest::newRow("not in list") << u"[t_ID] NOT IN (2, 4)"_s << u"1,3,5"_s;
    QTest::newRow("is null") << u"[t_Kind] IS NULL"_s << u"4"_s;
    QTest::newRow("is not null") << u"[t_Day] IS NOT NULL"_s << u"1,2,3,5"_s;
    QTest::newRow("date before") << u"[t_Day] < #2024-02-01#"_s << u"1,5"_s;
    QTest::newRow("bool") << u"[t_Done] = TRUE"_s << u"1,3,5"_s;
    QTest::newRow("and") << u"[t_Kind] = 'fruit' AND [t_Price] < 3"_s << u"1,2"_s;
    QTest::newRow("or") << u"[t_Price] < 1 OR [t_Price] > 5"_s << u"3,5"_s;
    QTest::newRow("and over or") << u"[t_Done] = TRUE AND ([t_Name] LIKE 'c%' OR [t_Price] > 5)"_s
                                 << u"3,5"_s;
    QTest::newRow("not group") << u"NOT ([t_Kind] = 'fruit' OR [t_Kind] IS NULL)"_s << u"3"_s;
    QTest::newRow("contains") << u"[t_Name] CONTAINS 'RR'"_s << u"3"_s;
    QTest::newRow("begins") << u"[t_Name] BEGINS WITH 'b'"_s << u"2"_s;
    QTest::newRow("ends") << u"[t_Name] ENDS WITH 'e'"_s << u"1,5"_s;
    // Unlike in SQL, a null cell counts as different from a value, so row 4 passes along with the
    // vegetable.
    QTest::newRow("null cell not equal") << u"[t_Kind] <> 'fruit'"_s << u"3,4"_s;
    // A condition on a column that cannot be found rejects the row instead of being ignored.
    QTest::newRow("unknown column excludes") << u"[nope] = 1"_s << QString();
    QTest::newRow("field name accepted") << u"[Price] = 10"_s << u"5"_s;
    QTest::newRow("empty filter") << QString() << u"1,2,3,4,5"_s;
}

void TestGridFilter::evaluate()
{
    QFETCH(QString, expression);
    QFETCH(QString, ids);
    auto source = test::table(products);
    auto view = test::viewFor(*source);
    QString error;
    auto f = GridFilter::fromText(expression, &error);
    QVERIFY2(f, qPrintable(error));
    view->setFilter(*f);
    QCOMPARE(test::columnTexts(*view, *source, u"ID"_s).join(u','), ids);
    // The uncompiled path agrees with the compiled one.
    QStringList slow;
    for (int r = 0; r < source->rowCount(); ++r) {
        // The callback resolves a name as a view column first and otherwise as a field: t_Price
        // leads to Price, while Price is used as it stands. An unknown name yields an invalid
        // QVariant, which must reject the row just as the view does.
        const bool m = f->matches([&](const QString &col) {
            const GridColumn *c = view->column(col);
            const int field = source->fieldIndex(c ? c->fieldName() : col);
            return field < 0 ? QVariant() : source->value(r, field);
        });
        if (m)
            slow << source->value(r, 0).toString();
    }
    QCOMPARE(slow.join(u','), ids);
}

// Expressions must be written exactly as toText() prints them, including spacing, keyword case and
// brackets, because the test compares the strings literally.
void TestGridFilter::roundTrip_data()
{
    QTest::addColumn<QString>("expression");
    // A doubled quote inside a literal stands for one quote, and it must be doubled again when
    // written out.
    QTest::newRow("simple") << u"[Name] = 'O''Brien'"_s;
    QTest::newRow("numbers") << u"[Price] BETWEEN -1.5 AND 20"_s;
    QTest::newRow("list") << u"[Kind] IN ('a', 'b', NULL)"_s;
    QTest::newRow("nested") << u"[A] = 1 AND ([B] = 2 OR NOT [C] LIKE 'x%') AND [D] IS NOT NULL"_s;
    QTest::newRow("dates") << u"[Day] >= #2024-01-31# AND [At] < #2024-01-31T10:20:30#"_s;
    // A closing bracket inside a column name is escaped by doubling, so the name here is "a]b".
    QTest::newRow("bracket in name") << u"[a]]b] <> FALSE"_s;
    QTest::newRow("or root") << u"[A] = 1 OR [B] = 2"_s;
    QTest::newRow("negated group") << u"[A] = 1 AND NOT ([B] = 2 OR [C] = 3)"_s;
}

void TestGridFilter::roundTrip()
{
    QFETCH(QString, expression);
    QString error;
    auto f = GridFilter::fromText(expression, &error);
    QVERIFY2(f, qPrintable(error));
    QCOMPARE(f->toText(), expression);
    auto again = GridFilter::fromText(f->toText());
    QVERIFY(again);
    // The trees are compared too, since equal text alone would not show that the same structure
    // was rebuilt.
    QCOMPARE(again->root(), f->root());
}

void TestGridFilter::parseErrors_data()
{
    QTest::addColumn<QString>("expression");
    QTest::newRow("no column brackets") << u"Name = 'x'"_s;
    QTest::newRow("missing value") << u"[Name] ="_s;
    QTest::newRow("open bracket") << u"([A] = 1"_s;
    QTest::newRow("between without and") << u"[A] BETWEEN 1 2"_s;
    // A complete condition followed by leftover input must fail instead of having its tail
    // dropped.
    QTest::newRow("trailing") << u"[A] = 1 2"_s;
    QTest::newRow("unknown word") << u"[A] FOO 1"_s;
}

void TestGridFilter::parseErrors()
{
    QFETCH(QString, expression);
    QString error;
    QVERIFY(!GridFilter::fromText(expression, &error));
    QVERIFY(!error.isEmpty());
}

void TestGridFilter::serializeKeepsActive()
{
    auto f = GridFilter::fromText(u"[A] = 1 OR [B] > 2"_s);
    QVERIFY(f);
    f->setActive(false);
    const QString text = f->serialize();
    auto back = GridFilter::deserialize(text);
    QVERIFY(back);
    // The active flag has to survive along with the conditions; otherwise a filter that was
    // switched off would start hiding rows after being restored.
    QVERIFY(!back->isActive());
    QCOMPARE(back->toText(), f->toText());
    QCOMPARE(*back, *f);
}

void TestGridFilter::inactiveFilterShowsAll()
{
    auto source = test::table(products);
    auto view = test::viewFor(*source);
    auto f = GridFilter::fromText(u"[t_ID] = 1"_s);
    // Switching a filter off keeps its conditions, so the same object can be switched on again
    // below and select row 1.
    f->setActive(false);
    view->setFilter(*f);
    QCOMPARE(test::columnTexts(*view, *source, u"ID"_s).size(), 5);
    f->setActive(true);
    view->setFilter(*f);
    QCOMPARE(test::columnTexts(*view, *source, u"ID"_s), QStringList{u"1"_s});
}

// A percent sign stands for any run of characters, even an empty one, and an underscore for
// exactly one. The pattern must cover the whole text.
void TestGridFilter::likeMatch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("match");
    QTest::newRow("exact") << u"abc"_s << u"abc"_s << true;
    QTest::newRow("percent middle") << u"abxyc"_s << u"ab%c"_s << true;
    QTest::newRow("underscore") << u"abc"_s << u"a_c"_s << true;
    QTest::newRow("underscore needs one") << u"ac"_s << u"a_c"_s << false;
    QTest::newRow("backtracking") << u"aXbXc"_s << u"a%b%c"_s << true;
    QTest::newRow("cyrillic case") << u"Ёлка"_s << u"ёл%"_s << true;
    QTest::newRow("no match") << u"abc"_s << u"%d%"_s << false;
    // An empty pattern is not a wildcard, so it does not match text that has characters.
    QTest::newRow("empty pattern") << u"abc"_s << QString() << false;
    QTest::newRow("only percent") << QString() << u"%"_s << true;
}

void TestGridFilter::likeMatch()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(bool, match);
    QCOMPARE(GridFilter::likeMatch(text, pattern), match);
}

void TestGridFilter::builtTreeMatchesText()
{
    GridFilter f;
    // Carrot passes by its name; apricot passes by price 3.0 and Done false. Banana is also not
    // done, but its price of 1.2 fails the inner And.
    f.setRoot(FilterNode::group(
        FilterNode::Join::Or,
        {FilterNode::condition(u"t_Name"_s, FilterOperator::BeginsWith, {u"c"_s}),
         FilterNode::group(FilterNode::Join::And,
                           {FilterNode::condition(u"t_Price"_s, FilterOperator::Greater, {2}),
                            FilterNode::condition(u"t_Done"_s, FilterOperator::Equal, {false})})}));
    // A nested group is put in parentheses even where operator precedence would not need them,
    // which keeps the tree's shape visible in the text.
    QCOMPARE(f.toText(), u"[t_Name] BEGINS WITH 'c' OR ([t_Price] > 2 AND [t_Done] = FALSE)"_s);
    auto source = test::table(products);
    auto view = test::viewFor(*source);
    view->setFilter(f);
    QCOMPARE(test::columnTexts(*view, *source, u"ID"_s).join(u','), u"3,4"_s);
    // Columns are listed in the order in which the tree mentions them, from left to right.
    QCOMPARE(f.columns(), (QStringList{u"t_Name"_s, u"t_Price"_s, u"t_Done"_s}));
}

QTEST_GUILESS_MAIN(TestGridFilter)
#include "tst_gridfilter.moc"
