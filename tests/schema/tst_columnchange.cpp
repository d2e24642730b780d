// The column editor's rules over the schema: new field names, the quick-add tags, loading an
// entry into the editor and writing it back ("LineCount" and "Disabled" dropped, "Alignment" and
// "Protected" kept), the caption check, and the columns dialog's list.

#include "core/documentstore.h"
#include "platform/messages.h"
#include "schema/columnchange.h"
#include "schema/schemaerror.h"
#include "schema/tableschema.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;

namespace {

// Checks how schema field elements become editor values and return to XML, using schema text and
// an in-memory database instead of the dialog. Several tests start from this schema: loadEntry
// reads an entry into ColumnEditorValues, a test may change them, and fillEntry or editColumn
// writes them back. The schema mixes fields the dialog leaves out, such as ID, with user columns,
// repeats one caption and omits or empties some elements; the expectations rest on exactly these
// differences. Each test that uses it parses or stores its own copy, so no edit reaches another
// test.
const QString kSchema = uR"(<Table>
  <Fields>
    <Field><Name>ID</Name><Caption>Код</Caption><Type>Integer</Type></Field>
    <Field><Name>Wizard</Name><Caption>ГИД</Caption><Type>varchar</Type></Field>
    <Field><Name>tblCurrent5</Name><Caption>Название</Caption><Visible>-1</Visible><Protected>-1</Protected><Type>varchar</Type><Alignment>Left</Alignment><LineCount>2</LineCount><Disabled>True</Disabled></Field>
    <Field><Name>GUID</Name><Caption>ГУИД</Caption><Type>varchar</Type></Field>
    <Field><Name>tblCurrent6_TImage</Name><Caption>Фото</Caption><Visible>0</Visible><Protected></Protected><Type>image</Type><Height>60</Height><Width>120</Width></Field>
    <Field><Name>TS</Name><Caption>Изменено</Caption><Type>date</Type></Field>
    <Field><Name>tblCurrent7</Name><Caption>Название</Caption><Type>memo</Type></Field>
  </Fields>
  <Details>
    <Fields>
      <Field><Name>CurrentID</Name><Caption>Ссылка</Caption><Type>Integer</Type></Field>
      <Field><Name>tblDetails3</Name><Caption>Размер</Caption><Type>combo</Type></Field>
    </Fields>
  </Details>
</Table>)"_s;

FieldEntry entryNamed(const TableSchema &schema, const QString &name)
{
    return schema.findFields(FieldLevel::Master).findByName(name);
}

// Flattens an entry into tag=text strings in document order, so one comparison checks which
// elements exist, their order and their texts. An element left over or written twice fails just as
// a wrong value does.
QStringList entryChildren(const FieldEntry &entry)
{
    QStringList out;
    for (QDomElement c = entry.element().firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        out.append(c.tagName() % u'=' % c.text());
    return out;
}

// Needs at least one Field in the text, since first() requires a non-empty list. Each call
// replaces the static schema, so use the entry before calling again.
FieldEntry entryFrom(const QString &xml)
{
    static TableSchema holder; // keeps the document of the returned entry alive
    holder = TableSchema::fromText(u"<Table><Fields>"_s % xml % u"</Fields></Table>"_s);
    return holder.findFields(FieldLevel::Master).entries().first();
}

} // namespace

class TestColumnChange final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The first number tried is the field count plus one, and it rises until the whole name is
    // free. Every field counts, not only the numbered ones: five fields give 6, although the
    // highest number in use is 4.
    void newFieldName_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::newRow("five fields") << u"tblCurrent"_s
                                     << QStringList{u"ID"_s, u"Wizard"_s, u"GUID"_s, u"TS"_s,
                                                    u"tblCurrent4"_s}
                                     << int(ColumnType::Varchar) << u"tblCurrent6"_s;
        QTest::newRow("picture, next number taken")
            << u"tblDetails"_s << QStringList{u"ID"_s, u"CurrentID"_s, u"tblDetails4_TImage"_s}
            << int(ColumnType::Image) << u"tblDetails5_TImage"_s;
        QTest::newRow("number taken") << u"tblCurrent"_s << QStringList{u"ID"_s, u"tblCurrent3"_s}
                                      << int(ColumnType::Money) << u"tblCurrent4"_s;
        // Names are compared without regard to letter case: two fields give 3, TBLCURRENT3 blocks
        // it, and 4 follows.
        QTest::newRow("taken in other letter case")
            << u"tblCurrent"_s << QStringList{u"ID"_s, u"TBLCURRENT3"_s} << int(ColumnType::Date)
            << u"tblCurrent4"_s;
        // The suffix is part of the compared name, so tblCurrent3 does not block
        // tblCurrent3_TImage and the picture keeps number 3.
        QTest::newRow("picture beside a plain field of that number")
            << u"tblCurrent"_s << QStringList{u"ID"_s, u"tblCurrent3"_s} << int(ColumnType::Image)
            << u"tblCurrent3_TImage"_s;
        // Counting starts at 4 here, not at the lowest free number; 4 and 5 are taken, which leads
        // to 6.
        QTest::newRow("several taken")
            << u"tblCurrent"_s << QStringList{u"tblCurrent3"_s, u"tblCurrent4"_s, u"tblCurrent5"_s}
            << int(ColumnType::Combo) << u"tblCurrent6"_s;
        QTest::newRow("empty table") << u"tblDetails"_s << QStringList() << int(ColumnType::Bool)
                                     << u"tblDetails1"_s;
    }

    void newFieldName()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, fields);
        QFETCH(int, type);
        QFETCH(QString, name);
        QCOMPARE(columnchange::newFieldName(table, fields, ColumnType(type)), name);
    }

    // Tags 0 to 6 each stand for one type; the neighbours -1 and 7 pin both ends of the range,
    // where no values come back.
    void quickAdd_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("type"); // "" for no editor
        QTest::newRow("0") << 0 << u"varchar"_s;
        QTest::newRow("1") << 1 << u"Integer"_s;
        QTest::newRow("2") << 2 << u"money"_s;
        QTest::newRow("3") << 3 << u"date"_s;
        QTest::newRow("4") << 4 << u"bool"_s;
        QTest::newRow("5") << 5 << u"image"_s;
        QTest::newRow("6") << 6 << u"combo"_s;
        QTest::newRow("-1") << -1 << QString();
        QTest::newRow("7") << 7 << QString();
    }

    void quickAdd()
    {
        QFETCH(int, tag);
        QFETCH(QString, type);
        const std::optional<ColumnEditorValues> v = columnchange::quickAdd(tag);
        // An empty expected type stands for an empty optional, so this line covers both outcomes.
        // The return below must come before v is dereferenced.
        QCOMPARE(v.has_value(), !type.isEmpty());
        if (!v)
            return;
        QCOMPARE(v->typeName, type);
        QVERIFY(v->caption.isEmpty());
        QVERIFY(v->name.isEmpty());
        QVERIFY(!v->protectedField);
        QCOMPARE(v->width, 100);
        QCOMPARE(v->height, 50);
    }

    void editorTexts()
    {
        QCOMPARE(columnchange::okButtonCaption(true), u"Изменить"_s);
        QCOMPARE(columnchange::okButtonCaption(false), u"Добавить"_s);
        QCOMPARE(columnchange::alignmentChoices(), (QStringList{u"Направо"_s, u"По центру"_s, u"Налево"_s}));
        for (const QString &choice : columnchange::alignmentChoices())
            QCOMPARE(columnchange::alignmentChoice(*columnchange::alignmentFromChoice(choice)), choice);
        QCOMPARE(columnchange::alignmentFromChoice(QString()), std::nullopt);
    }

    // For a list the page depends on the name too: an empty name marks a column still being added,
    // which gets no page, while tblCurrent8 gets the Combo page. A picture gets its page even
    // without a name.
    void parameterPage_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("page");
        QTest::newRow("text") << u"varchar"_s << u"tblCurrent5"_s << int(columnchange::ParameterPage::None);
        QTest::newRow("picture") << u"image"_s << QString() << int(columnchange::ParameterPage::Image);
        QTest::newRow("list being added")
            << u"combo"_s << QString() << int(columnchange::ParameterPage::None);
        QTest::newRow("list being edited")
            << u"combo"_s << u"tblCurrent8"_s << int(columnchange::ParameterPage::Combo);
    }

    void parameterPage()
    {
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(int, page);
        ColumnEditorValues v;
        v.typeName = type;
        v.name = name;
        QCOMPARE(int(columnchange::parameterPage(v)), page);
    }

    void captionCheck()
    {
        // One sink records both calls. It is still empty after the accepted caption, so the single
        // message counted later must come from the empty one.
        ScriptedMessages messages;
        QVERIFY(columnchange::acceptCaption(u"Цена"_s, messages));
        QVERIFY(messages.shown().isEmpty());
        QVERIFY(!columnchange::acceptCaption(QString(), messages));
        QCOMPARE(messages.shown().size(), 1);
        QCOMPARE(messages.shown().first().text, u"Введите название колонки"_s);
        QCOMPARE(messages.shown().first().caption, u"ОШИБКА"_s);
        QCOMPARE(messages.shown().first().icon, MessageSink::Icon::Error);
        QCOMPARE(messages.shown().first().buttons, MessageSink::Buttons::Ok);
    }

    void loadEntry()
    {
        const TableSchema schema = TableSchema::fromText(kSchema);
        const ColumnEditorValues text = columnchange::loadEntry(entryNamed(schema, u"tblCurrent5"_s));
        QCOMPARE(text.name, u"tblCurrent5"_s);
        QCOMPARE(text.caption, u"Название"_s);
        QVERIFY(text.visible);
        QVERIFY(text.protectedField);
        QCOMPARE(text.typeName, u"varchar"_s);
        QCOMPARE(text.alignment, std::optional(schemavalues::CellAlignment::Left));

        const ColumnEditorValues picture =
            columnchange::loadEntry(entryNamed(schema, u"tblCurrent6_TImage"_s));
        QVERIFY(!picture.visible);
        QVERIFY(!picture.protectedField); // empty "Protected" unchecks the box
        QCOMPARE(picture.alignment, std::nullopt);
        QCOMPARE(picture.height, 60);
        QCOMPARE(picture.width, 120);

        const ColumnEditorValues plain = columnchange::loadEntry(entryNamed(schema, u"tblCurrent7"_s));
        QVERIFY(plain.visible);              // no "Visible": the box is ticked
        QCOMPARE(plain.typeName, u"memo"_s); // a type text of no known type is kept as it is
    }

    // Alignment texts must match in letter case. An unknown text such as "right" loads as no
    // alignment and does not throw, unlike bad text in Visible, Protected or Width.
    void loadEntryAlignment_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("choice");
        QTest::newRow("Right") << u"Right"_s << u"Направо"_s;
        QTest::newRow("Center") << u"Center"_s << u"По центру"_s;
        QTest::newRow("Left") << u"Left"_s << u"Налево"_s;
        QTest::newRow("right (other case)") << u"right"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void loadEntryAlignment()
    {
        QFETCH(QString, text);
        QFETCH(QString, choice);
        const ColumnEditorValues v = columnchange::loadEntry(
            entryFrom(u"<Field><Name>a</Name><Alignment>"_s % text % u"</Alignment></Field>"_s));
        QCOMPARE(v.alignment ? columnchange::alignmentChoice(*v.alignment) : QString(), choice);
    }

    // Text that cannot be converted stops the load with a ConversionError instead of falling back
    // to a default. Empty text can differ: an empty Protected simply reads as false.
    void loadEntryConversionErrors_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::newRow("Visible yes") << u"<Field><Name>a</Name><Visible>yes</Visible></Field>"_s;
        QTest::newRow("Protected x") << u"<Field><Name>a</Name><Protected>x</Protected></Field>"_s;
        QTest::newRow("Width abc")
            << u"<Field><Name>a_TImage</Name><Type>image</Type><Width>abc</Width></Field>"_s;
    }

    void loadEntryConversionErrors()
    {
        QFETCH(QString, xml);
        QVERIFY_THROWS_EXCEPTION(ConversionError, columnchange::loadEntry(entryFrom(xml)));
    }

    // Writing back unedited values still changes an entry, because elements the editor does not
    // handle disappear. The varchar entry gains no Height or Width either.
    void fillEntryWritesTheEditorsElementsOnly()
    {
        TableSchema schema = TableSchema::fromText(kSchema);
        FieldEntry entry = entryNamed(schema, u"tblCurrent5"_s);
        columnchange::fillEntry(entry, columnchange::loadEntry(entry));
        QCOMPARE(entryChildren(entry),
                 (QStringList{u"Name=tblCurrent5"_s, u"Caption=Название"_s, u"Visible=-1"_s,
                              u"Protected=-1"_s, u"Type=varchar"_s, u"Alignment=Left"_s}));

        // The new Alignment lands between Type and Height, not at the end, so the written element
        // order is fixed. The formerly empty Protected becomes -1.
        FieldEntry picture = entryNamed(schema, u"tblCurrent6_TImage"_s);
        ColumnEditorValues v = columnchange::loadEntry(picture);
        v.alignment = schemavalues::CellAlignment::Center;
        v.protectedField = true;
        columnchange::fillEntry(picture, v);
        QCOMPARE(
            entryChildren(picture),
            (QStringList{u"Name=tblCurrent6_TImage"_s, u"Caption=Фото"_s, u"Visible=0"_s, u"Protected=-1"_s,
                         u"Type=image"_s, u"Alignment=Center"_s, u"Height=60"_s, u"Width=120"_s}));
    }

    // Starts from a schema with neither Fields nor Details, so appendEntry has to create the
    // detail level itself. The null master list at the end shows that the other level is not
    // created along with it.
    void appendEntry()
    {
        TableSchema schema = TableSchema::fromText(u"<Table/>"_s);
        ColumnEditorValues v = *columnchange::quickAdd(6);
        v.name = u"tblDetails6"_s;
        v.caption = u"Цвет"_s;
        columnchange::appendEntry(schema, FieldLevel::Details, v);
        const FieldList list = schema.findFields(FieldLevel::Details);
        QCOMPARE(list.names(), QStringList{u"tblDetails6"_s});
        // A combo gets no Height or Width element, although quickAdd fills in 50 and 100.
        // Protected is written as 0 rather than left out.
        QCOMPARE(entryChildren(list.entries().first()),
                 (QStringList{u"Name=tblDetails6"_s, u"Caption=Цвет"_s, u"Visible=-1"_s, u"Protected=0"_s,
                              u"Type=combo"_s}));
        QVERIFY(schema.findFields(FieldLevel::Master).isNull());
    }

    // ID, Wizard, GUID, TS and CurrentID are left out of the lists. Фото stays in although its
    // Visible is 0, and the caption shared by two columns appears twice.
    void listedCaptions_data()
    {
        QTest::addColumn<bool>("setupOpen");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("master list") << false << QStringList{u"Название"_s, u"Фото"_s, u"Название"_s};
        QTest::newRow("detail list while the setup window is open") << true << QStringList{u"Размер"_s};
    }

    void listedCaptions()
    {
        QFETCH(bool, setupOpen);
        QFETCH(QStringList, captions);
        const TableSchema schema = TableSchema::fromText(kSchema);
        QCOMPARE(columnchange::listedCaptions(schema, columnchange::columnsDialogLevel(setupOpen)), captions);
    }

    // A caption is no unique key: tblCurrent5 and tblCurrent7 share Название, and the earlier one
    // wins. Only listed columns are searched, so the captions of ID and CurrentID find nothing,
    // and an empty schema gives a null entry.
    void entryByCaptionTakesTheFirstListedOne()
    {
        const TableSchema schema = TableSchema::fromText(kSchema);
        QCOMPARE(columnchange::entryByCaption(schema, FieldLevel::Master, u"Название"_s).name(),
                 u"tblCurrent5"_s);
        QVERIFY(columnchange::entryByCaption(schema, FieldLevel::Master, u"Код"_s).isNull());
        QVERIFY(columnchange::entryByCaption(schema, FieldLevel::Details, u"Ссылка"_s).isNull());
        QVERIFY(columnchange::entryByCaption(TableSchema(), FieldLevel::Master, u"Название"_s).isNull());
    }

    void editColumnInTheStore()
    {
        SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        DocumentStore::ensureTable(db);
        DocumentStore store(&db);
        store.write(TableSchema::documentName(), kSchema);
        ScriptedMessages messages;

        ColumnEditorValues v = columnchange::loadEntry(
            columnchange::entryByCaption(TableSchema::load(store), FieldLevel::Details, u"Размер"_s));
        v.caption = u"Размер одежды"_s;
        QVERIFY(columnchange::editColumn(store, FieldLevel::Details, u"Размер"_s, v, messages));
        // This call reads from the store, so it shows that the edit was saved and not just made in
        // the loaded schema.
        QCOMPARE(columnchange::listedCaptions(store, FieldLevel::Details), QStringList{u"Размер одежды"_s});

        // Two refusals follow, first an unknown caption, then an empty new one. Both must leave
        // the stored text exactly as it was, and the total of one message means that one of them
        // is silent.
        const QString before = store.read(TableSchema::documentName());
        QVERIFY(!columnchange::editColumn(store, FieldLevel::Details, u"Нет такой"_s, v, messages));
        v.caption.clear();
        QVERIFY(!columnchange::editColumn(store, FieldLevel::Details, u"Размер одежды"_s, v, messages));
        QCOMPARE(messages.shown().size(), 1);
        QCOMPARE(store.read(TableSchema::documentName()), before);
    }
};

// No window is opened, so a QCoreApplication is enough. The moc include below is needed because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestColumnChange)
#include "tst_columnchange.moc"
