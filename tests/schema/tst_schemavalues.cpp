// Value conversions and column types of the table schema.

#include "schema/columntype.h"
#include "schema/schemaerror.h"
#include "schema/schemavalues.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;

// Table-driven checks of the text conversions behind schema elements and of the column type names.
// Qt Test runs a slot that has a _data partner once per row of that table. Booleans and integers
// come in two forms, a parse function that returns an optional and a to function that throws
// ConversionError, and both are held to the same rows. Strictness differs between conversions, so
// what one accepts says nothing about another.
class TestSchemaValues final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void booleans_data();
    void booleans();
    void disabledIsExactTrue_data();
    void disabledIsExactTrue();
    void integers_data();
    void integers();
    void alignment_data();
    void alignment();
    void typeNames_data();
    void typeNames();
    void captionsAndOrder();
    void imageAndSystemFields_data();
    void imageAndSystemFields();
};

// An optional sign and decimal digits count as an integer, which is false when the digits are all
// zero; otherwise True or False is accepted in any letter case. In the invalid rows the last
// column is a filler that the test does not look at.
void TestSchemaValues::booleans_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("value");
    QTest::newRow("-1") << u"-1"_s << true << true;
    QTest::newRow("0") << u"0"_s << true << false;
    QTest::newRow("1") << u"1"_s << true << true;
    QTest::newRow("other integer") << u"42"_s << true << true;
    QTest::newRow("negative") << u"-7"_s << true << true;
    QTest::newRow("plus sign") << u"+3"_s << true << true;
    QTest::newRow("zeros") << u"000"_s << true << false;
    QTest::newRow("minus zero") << u"-0"_s << true << false;
    // Far beyond 64 bits, so the digits have to be judged as text. A conversion to a machine
    // integer would overflow and reject the value.
    QTest::newRow("huge integer") << u"123456789012345678901234567890"_s << true << true;
    QTest::newRow("True") << u"True"_s << true << true;
    QTest::newRow("true") << u"true"_s << true << true;
    QTest::newRow("TRUE") << u"TRUE"_s << true << true;
    QTest::newRow("False") << u"False"_s << true << false;
    QTest::newRow("fALSE") << u"fALSE"_s << true << false;
    // Blanks around the text are dropped before it is judged.
    QTest::newRow("blanks around") << u" -1 "_s << true << true;
    QTest::newRow("empty") << QString() << false << false;
    QTest::newRow("yes") << u"yes"_s << false << false;
    QTest::newRow("fraction") << u"1.5"_s << false << false;
    QTest::newRow("sign only") << u"-"_s << false << false;
    QTest::newRow("hex") << u"0x1"_s << false << false;
    QTest::newRow("word") << u"Истина"_s << false << false;
}

void TestSchemaValues::booleans()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(bool, value);
    const std::optional<bool> parsed = schemavalues::parseBoolean(text);
    QCOMPARE(parsed.has_value(), valid);
    if (valid) {
        QCOMPARE(*parsed, value);
        QCOMPARE(schemavalues::toBoolean(text), value);
    } else {
        // toBoolean must throw for the same text that parseBoolean rejects, and QFAIL is reached
        // when it returns instead. The exception is caught by hand because its message is checked
        // too: it has to quote the rejected text, so yes appears between quotes and the empty text
        // as a bare pair of quotes.
        try {
            schemavalues::toBoolean(text);
            QFAIL("no conversion error");
        } catch (const ConversionError &e) {
            QVERIFY(e.message().contains(u"не является логическим значением"_s));
            QVERIFY(e.message().contains(u'"' + text + u'"'));
        }
    }
}

// Compares the text as it stands, with no trimming, case folding or integers. So -1 and true count
// as not disabled here, although parseBoolean reads both as true. Swapping in the boolean parser
// would start to disable fields whose documents hold those texts.
void TestSchemaValues::disabledIsExactTrue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("disabled");
    QTest::newRow("True") << u"True"_s << true;
    QTest::newRow("true") << u"true"_s << false;
    QTest::newRow("TRUE") << u"TRUE"_s << false;
    QTest::newRow("-1") << u"-1"_s << false;
    QTest::newRow("1") << u"1"_s << false;
    QTest::newRow("blank after") << u"True "_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestSchemaValues::disabledIsExactTrue()
{
    QFETCH(QString, text);
    QFETCH(bool, disabled);
    QCOMPARE(schemavalues::isExactTrue(text), disabled);
}

void TestSchemaValues::integers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    QTest::newRow("50") << u"50"_s << true << 50;
    QTest::newRow("negative") << u"-3"_s << true << -3;
    QTest::newRow("blanks") << u" 100 "_s << true << 100;
    QTest::newRow("empty") << QString() << false << 0;
    QTest::newRow("word") << u"abc"_s << false << 0;
    QTest::newRow("fraction") << u"2.5"_s << false << 0;
    QTest::newRow("hex") << u"0x10"_s << false << 0;
    // 99999999999 is above 2147483647, the top of a 32-bit int, and must be rejected, not wrapped
    // or clamped.
    QTest::newRow("overflow") << u"99999999999"_s << false << 0;
    // Unicode classes these characters as decimal digits and QChar::isDigit accepts them, yet the
    // parser takes ASCII digits alone.
    QTest::newRow("arabic-indic digits") << u"\u0661\u0662"_s << false << 0;
}

// Rejected text must give an empty optional and an exception, never a silent 0; the 0 in those
// rows is a filler.
void TestSchemaValues::integers()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    const std::optional<int> parsed = schemavalues::parseInteger(text);
    QCOMPARE(parsed.has_value(), valid);
    if (valid)
        QCOMPARE(schemavalues::toInteger(text), value);
    else
        QVERIFY_THROWS_EXCEPTION(ConversionError, schemavalues::toInteger(text));
}

// Matching is exact, and text that is not recognised falls back to Left without an error, so RIGHT
// in a document comes out left-aligned. The enum travels as int, which a failed compare can print.
void TestSchemaValues::alignment_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("alignment");
    using A = schemavalues::CellAlignment;
    QTest::newRow("Center") << u"Center"_s << int(A::Center);
    QTest::newRow("Right") << u"Right"_s << int(A::Right);
    QTest::newRow("Left") << u"Left"_s << int(A::Left);
    QTest::newRow("center lower case") << u"center"_s << int(A::Left);
    QTest::newRow("RIGHT") << u"RIGHT"_s << int(A::Left);
    QTest::newRow("empty") << QString() << int(A::Left);
    QTest::newRow("other") << u"Justify"_s << int(A::Left);
}

void TestSchemaValues::alignment()
{
    QFETCH(QString, text);
    QFETCH(int, alignment);
    const auto a = schemavalues::alignmentFromText(text);
    QCOMPARE(int(a), alignment);
    const Qt::Alignment flags = schemavalues::toQtAlignment(a);
    // The mask drops the vertical bits, so toQtAlignment may add a vertical flag without failing
    // this check.
    QCOMPARE(flags & Qt::AlignHorizontal_Mask, a == schemavalues::CellAlignment::Center  ? Qt::AlignHCenter
                                               : a == schemavalues::CellAlignment::Right ? Qt::AlignRight
                                                                                         : Qt::AlignLeft);
}

// Type names are case-sensitive with one exception: integer is accepted beside Integer. INTEGER,
// Varchar and memo raise no error but become Plain, as does empty text.
void TestSchemaValues::typeNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");
    QTest::newRow("varchar") << u"varchar"_s << int(ColumnType::Varchar);
    QTest::newRow("Integer") << u"Integer"_s << int(ColumnType::Integer);
    QTest::newRow("integer") << u"integer"_s << int(ColumnType::Integer);
    QTest::newRow("money") << u"money"_s << int(ColumnType::Money);
    QTest::newRow("date") << u"date"_s << int(ColumnType::Date);
    QTest::newRow("bool") << u"bool"_s << int(ColumnType::Bool);
    QTest::newRow("image") << u"image"_s << int(ColumnType::Image);
    QTest::newRow("combo") << u"combo"_s << int(ColumnType::Combo);
    QTest::newRow("INTEGER") << u"INTEGER"_s << int(ColumnType::Plain);
    QTest::newRow("Varchar") << u"Varchar"_s << int(ColumnType::Plain);
    QTest::newRow("Money") << u"Money"_s << int(ColumnType::Plain);
    QTest::newRow("empty") << QString() << int(ColumnType::Plain);
    QTest::newRow("unknown") << u"memo"_s << int(ColumnType::Plain);
}

void TestSchemaValues::typeNames()
{
    QFETCH(QString, text);
    QFETCH(int, type);
    QCOMPARE(int(columntypes::fromName(text)), type);
}

// Checks two different numberings of the same seven types. The editor lists image second while the
// type table puts it sixth, so image is editor position 1 but button tag 5, and Integer is
// position 2 but tag 1. Both are plain ints, so the compiler does not notice when one is passed
// for the other.
void TestSchemaValues::captionsAndOrder()
{
    QCOMPARE(columntypes::editorCaptions(),
             (QStringList{u"Строка"_s, u"Картинка"_s, u"Число"_s, u"Денежный формат"_s, u"Дата"_s,
                          u"Галочка"_s, u"Список"_s}));
    const QStringList names{u"varchar"_s, u"image"_s, u"Integer"_s, u"money"_s,
                            u"date"_s,    u"bool"_s,  u"combo"_s};
    // Going from position to type and back must land on the same index for 0 to 6, which rules out
    // two positions sharing a type.
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(columntypes::name(columntypes::fromEditorPosition(i)), names[i]);
        QCOMPARE(columntypes::editorPosition(columntypes::fromEditorPosition(i)), i);
    }
    // One past the end and one before the start give Plain instead of reading outside the list. Qt
    // widgets such as QComboBox also report -1 when nothing is selected.
    QCOMPARE(columntypes::fromEditorPosition(7), ColumnType::Plain);
    QCOMPARE(columntypes::fromEditorPosition(-1), ColumnType::Plain);

    QCOMPARE(columntypes::captionPairs(),
             (QStringList{u"varchar=Строка"_s, u"Integer=Число"_s, u"money=Денежный формат"_s, u"date=Дата"_s,
                          u"bool=Галочка"_s, u"image=Картинка"_s, u"combo=Список"_s}));
    // The lower-case spelling finds the same caption as Integer, while an unknown name gives an
    // empty string.
    QCOMPARE(columntypes::captionForName(u"integer"_s), u"Число"_s);
    QCOMPARE(columntypes::captionForName(u"combo"_s), u"Список"_s);
    QCOMPARE(columntypes::captionForName(u"memo"_s), QString());

    // Quick-add button tags follow the type table, not the editor's list.
    const QStringList byTag{u"varchar"_s, u"Integer"_s, u"money"_s, u"date"_s,
                            u"bool"_s,    u"image"_s,   u"combo"_s};
    for (int tag = 0; tag < 7; ++tag) {
        QCOMPARE(columntypes::name(columntypes::fromButtonTag(tag)), byTag[tag]);
        QCOMPARE(columntypes::buttonTag(columntypes::fromButtonTag(tag)), tag);
    }
    // Plain has no button and no name, so its tag is -1 and its name is empty.
    QCOMPARE(columntypes::buttonTag(ColumnType::Plain), -1);
    QCOMPARE(columntypes::name(ColumnType::Plain), QString());
}

// An image field is recognised by TImage anywhere in its name, in that letter case: TImageFoto
// counts, tblCurrent3_timage does not. System fields are matched as whole names, case included, so
// id is an ordinary field.
void TestSchemaValues::imageAndSystemFields_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("image");
    QTest::addColumn<bool>("system");
    QTest::newRow("image column") << u"tblCurrent12_TImage"_s << true << false;
    QTest::newRow("detail image") << u"tblDetails3_TImage"_s << true << false;
    QTest::newRow("TImage anywhere") << u"TImageFoto"_s << true << false;
    QTest::newRow("lower case timage") << u"tblCurrent3_timage"_s << false << false;
    QTest::newRow("plain") << u"tblCurrent3"_s << false << false;
    QTest::newRow("ID") << u"ID"_s << false << true;
    QTest::newRow("CurrentID") << u"CurrentID"_s << false << true;
    QTest::newRow("GUID") << u"GUID"_s << false << true;
    QTest::newRow("TS") << u"TS"_s << false << true;
    QTest::newRow("Wizard") << u"Wizard"_s << false << true;
    QTest::newRow("id lower case") << u"id"_s << false << false;
}

void TestSchemaValues::imageAndSystemFields()
{
    QFETCH(QString, name);
    QFETCH(bool, image);
    QFETCH(bool, system);
    QCOMPARE(isImageFieldName(name), image);
    QCOMPARE(isSystemFieldName(name), system);
}

// Has to follow the class, as does the moc include, since both need the complete declaration
// above.
QTEST_GUILESS_MAIN(TestSchemaValues)
#include "tst_schemavalues.moc"
