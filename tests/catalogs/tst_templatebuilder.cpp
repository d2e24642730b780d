// Building catalog folders from the templates kept as text, and the shipped templates themselves.

#include "catalogs/catalogdatabase.h"
#include "catalogs/catalogfolder.h"
#include "catalogs/rtftext.h"
#include "catalogs/templatebuilder.h"
#include "catalogs/workspace.h"
#include "core/documentstore.h"
#include "platform/messages.h"
#include "platform/xml.h"
#include "schema/columnstorage.h"
#include "schema/tableschema.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;

namespace {

// Builds catalog folders from the text templates in the source tree and examines what comes out:
// the files, the database, the XML documents stored in it and the table schema. init() supplies a
// new temporary folder, and the tests write below it, so the templates themselves are read and not
// changed. One group of tests covers the shipped content, including how the guides fit the order
// definition. Another covers build() on an existing target: an old catalog is replaced by a good
// build, survives a failed one, and a folder that is no catalog is refused. The RTF test works on
// bytes in memory and builds nothing.
QString templatesRoot()
{
    return QStringLiteral(VELLUMIX_SOURCE_DIR) + u"/templates/"_s;
}

// Joins reading a stored document by name with parsing it. The store was given a pointer to the
// database, so the connection must still be open here.
QDomDocument document(DocumentStore &store, const QString &name)
{
    return xml::parse(store.read(name));
}

} // namespace

class TestTemplateBuilder final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Sends QStandardPaths to test locations, so the run does not touch the user's own settings
    // and data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void shippedTemplates_data();
    void shippedTemplates();
    void fabricsAndFurniture();
    void guidesFitTheOrderDefinition_data();
    void guidesFitTheOrderDefinition();
    void rebuildReplaces();
    void failuresLeaveTheTargetAlone_data();
    void failuresLeaveTheTargetAlone();
    void rtfFromText();

private:
    // Replaced by init(). Destroying a QTemporaryDir deletes its folder with the contents, so
    // nothing built by one test reaches the next.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls this before each test function and again before each data row, so the rows of one
// test do not see each other's folders.
void TestTemplateBuilder::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestTemplateBuilder::shippedTemplates_data()
{
    QTest::addColumn<QString>("name");
    // The rows come from the folder listing, so a newly added template is tested without a change
    // here.
    const QStringList names =
        QDir(templatesRoot() + u"Databases"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Without these two checks a wrong path would give an empty list and leave no template to
    // build.
    QVERIFY(names.contains(u"Ткани"_s));
    QVERIFY(names.contains(u"Мебель"_s));
    for (const QString &n : names)
        QTest::newRow(n.toUtf8().constData()) << n;
}

void TestTemplateBuilder::shippedTemplates()
{
    QFETCH(QString, name);
    // The closing slash is needed, because the paths below are made by plain concatenation, as in
    // out + "Data/image.bmp".
    const QString out = m_dir->path() + u"/Templates/Databases/"_s + name + u'/';
    const templatebuilder::Result r = templatebuilder::build(templatesRoot() + u"Databases/"_s + name, out);
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY(catalogfolder::isCatalog(out));
    QCOMPARE(QImage(out + u"Data/image.bmp"_s).isNull(), false);
    QFile readme(out + u"Data/readme.rtf"_s);
    QVERIFY(readme.open(QIODevice::ReadOnly));
    QVERIFY(readme.readAll().startsWith("{\\rtf1\\ansi\\ansicpg1251"));

    // Declared before the store that points to it, so it is destroyed after the store.
    std::unique_ptr<CatalogDatabase> db = CatalogDatabase::open(out + u"Data/database.edb"_s);
    DocumentStore store(&db->db());
    for (const QString &doc : {u"info.xml"_s, u"table.xml"_s, u"wizard.xml"_s, u"plugin_table.xml"_s}) {
        const QString text = store.read(doc);
        QVERIFY2(text.startsWith(u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>"_s), qPrintable(doc));
        QVERIFY2(!text.contains(u"<!--"_s), qPrintable(doc)); // source comments stay in the sources
        QVERIFY2(!xml::parse(text).isNull(), qPrintable(doc));
    }
    // The display name is the template's name.
    QCOMPARE(workspace::readDisplayName(out + u"Data/database.edb"_s), name);

    // Every field of the schema has its database column, of its type's kind.
    const TableSchema schema = TableSchema::load(store);
    // Pairs each schema level with the database table that holds its rows.
    const QList<QPair<FieldLevel, QString>> levels{{FieldLevel::Master, catalogtables::Current},
                                                   {FieldLevel::Details, catalogtables::Details}};
    for (const auto &[level, table] : levels) {
        const FieldDefs columns = db->fields(table);
        for (const FieldEntry &f : schema.findFields(level).entries()) {
            const auto it = std::find_if(columns.begin(), columns.end(),
                                         [&](const FieldDef &d) { return d.name == f.name(); });
            // QVERIFY2 leaves the function on failure, so the iterator is not dereferenced below
            // when the column was not found.
            QVERIFY2(it != columns.end(), qPrintable(table + u'.' + f.name()));
            // System fields must have a column too, but its kind is not compared with the schema
            // type.
            if (!f.isSystemField())
                QCOMPARE(it->kind, columntypes::fieldKind(f.type()));
            QVERIFY2(f.type() != ColumnType::Plain, qPrintable(f.name()));
            if (f.type() == ColumnType::Image) {
                QVERIFY(f.isImageField());
                QVERIFY(f.width() > 0 && f.height() > 0);
            }
            (void)f.isProtected(); // every boolean converts
            (void)f.isVisible();
        }
    }
    QVERIFY(schema.hasDetails());

    // Each list column has its values, each with a 16x16 picture when the source gave a colour.
    SQLite::Statement q(db->db(), "SELECT ColumnName, Value, Image FROM tblCombo ORDER BY ID");
    QStringList listColumns;
    int rows = 0;
    while (q.executeStep()) {
        ++rows;
        const QString column = QString::fromUtf8(q.getColumn(0).getText());
        listColumns.append(column);
        // The picture is optional: NULL stands for a value whose source line gave no colour.
        if (!q.getColumn(2).isNull()) {
            // SQLite owns the blob memory and may release it on the next step, so QByteArray takes
            // a copy before decoding.
            const QImage swatch = QImage::fromData(
                QByteArray(static_cast<const char *>(q.getColumn(2).getBlob()), q.getColumn(2).getBytes()));
            QCOMPARE(swatch.size(), QSize(16, 16));
        }
    }
    // An empty table would pass the loop above without one check.
    QVERIFY(rows > 0);
    // Works in one direction: a combo field without values fails, while values for a column that
    // the schema lacks go unnoticed.
    for (const FieldLevel level : {FieldLevel::Master, FieldLevel::Details}) {
        for (const FieldEntry &f : schema.findFields(level).entries()) {
            if (f.type() == ColumnType::Combo)
                QVERIFY2(listColumns.contains(f.name()), qPrintable(f.name()));
        }
    }

    // The guide template shows only fields of the schema and carries its description as RTF.
    const QDomDocument guide = document(store, u"wizard.xml"_s);
    QVERIFY(xml::childText(guide.documentElement(), u"Description"_s).startsWith(u"{\\rtf1"_s));
    QVERIFY(!xml::childText(guide.documentElement(), u"Script"_s).isEmpty());
    const QDomElement show = guide.documentElement().firstChildElement(u"ShowFields"_s);
    QVERIFY(!show.firstChildElement().isNull());
    for (QDomElement e = show.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        // Entries have the form level, dot, field name, so "Master.Name" gives two parts.
        const QStringList parts = e.text().split(u'.');
        QCOMPARE(parts.size(), 2);
        // Whatever is not "Master" is taken as the details level, so a mistyped level is searched
        // for among the details fields.
        const FieldLevel level = parts[0] == u"Master" ? FieldLevel::Master : FieldLevel::Details;
        QVERIFY2(!schema.findFields(level).findByName(parts[1]).isNull(), qPrintable(e.text()));
    }
    QVERIFY(!document(store, u"plugin_table.xml"_s).documentElement().isNull());
}

void TestTemplateBuilder::fabricsAndFurniture()
{
    const QString fabrics = m_dir->path() + u"/Ткани/"_s;
    const QString furniture = m_dir->path() + u"/Мебель/"_s;
    QVERIFY(templatebuilder::build(templatesRoot() + u"Databases/Ткани"_s, fabrics).ok);
    QVERIFY(templatebuilder::build(templatesRoot() + u"Databases/Мебель"_s, furniture).ok);
    // Opens its own read-only connection and returns a map from caption to column type. The map is
    // returned by value, so the connection can close with the lambda. Two fields with one caption
    // would leave a single entry, the later one.
    auto captions = [](const QString &folder, FieldLevel level) {
        SQLite::Database db(QString(folder + u"Data/database.edb"_s).toStdString(), SQLite::OPEN_READONLY);
        const DocumentStore store(&db);
        QHash<QString, ColumnType> out;
        for (const FieldEntry &f : TableSchema::load(store).findFields(level).entries())
            out.insert(f.caption(), f.type());
        return out;
    };
    const auto fabric = captions(fabrics, FieldLevel::Master);
    QCOMPARE(fabric.value(u"Цвет"_s), ColumnType::Combo);
    QCOMPARE(fabric.value(u"Состав"_s), ColumnType::Varchar);
    QCOMPARE(fabric.value(u"Ширина, см"_s), ColumnType::Integer);
    QCOMPARE(fabric.value(u"Цена за метр"_s), ColumnType::Money);
    QCOMPARE(fabric.value(u"Образец"_s), ColumnType::Image);
    const auto rolls = captions(fabrics, FieldLevel::Details);
    QCOMPARE(rolls.value(u"Рулон"_s), ColumnType::Varchar);
    QCOMPARE(rolls.value(u"Длина, м"_s), ColumnType::Integer);
    const auto pieces = captions(furniture, FieldLevel::Master);
    QCOMPARE(pieces.value(u"Материал"_s), ColumnType::Combo);
    QCOMPARE(pieces.value(u"Фото"_s), ColumnType::Image);
}

void TestTemplateBuilder::guidesFitTheOrderDefinition_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Ткани") << u"Ткани"_s;
    QTest::newRow("Мебель") << u"Мебель"_s;
}

// Reads the XML sources directly and builds nothing. The order definition gives the names that a
// line may fill, the guide's pages give the names that a formula may use, and each formula is
// checked against both lists.
void TestTemplateBuilder::guidesFitTheOrderDefinition()
{
    QFETCH(QString, name);
    QFile orderFile(templatesRoot() + u"Orders/order.xml"_s);
    QVERIFY(orderFile.open(QIODevice::ReadOnly));
    const QDomDocument order = xml::parseBytes(orderFile.readAll());
    QVERIFY(!order.isNull());
    QStringList lineFields;
    const QDomElement details = xml::findChild(order.documentElement(), u"Details/Fields"_s);
    for (QDomElement f = details.firstChildElement(); !f.isNull(); f = f.nextSiblingElement())
        lineFields.append(xml::childText(f, u"Name"_s));
    QVERIFY(lineFields.contains(u"ID"_s)); // the line identifier field
    QVERIFY(!xml::findChild(order.documentElement(), u"Master/Fields"_s).firstChildElement().isNull());

    QFile guideFile(templatesRoot() + u"Databases/"_s + name + u"/wizard.xml"_s);
    QVERIFY(guideFile.open(QIODevice::ReadOnly));
    const QDomDocument guide = xml::parseBytes(guideFile.readAll());
    const QDomElement schema = guide.documentElement().firstChildElement(u"OrderSchema"_s);
    QVERIFY(!schema.firstChildElement().isNull());
    // Every formula fills a line field of the definition (never "ID") from guide fields that exist.
    QStringList guideFields;
    const QDomElement pages = guide.documentElement().firstChildElement(u"Pages"_s);
    // Fields are the direct children of a page, so a field nested deeper would not be collected.
    for (QDomElement page = pages.firstChildElement(); !page.isNull(); page = page.nextSiblingElement())
        for (QDomElement f = page.firstChildElement(); !f.isNull(); f = f.nextSiblingElement())
            guideFields.append(xml::childText(f, u"Name"_s));
    // Group 0 is the whole placeholder and group 1 the bare name: "[Wizard.Color]" gives "Color".
    // Being static, the expression is compiled once for both rows.
    static const QRegularExpression placeholder(uR"(\[Wizard\.([A-Za-z0-9_]+)\])"_s);
    for (QDomElement f = schema.firstChildElement(); !f.isNull(); f = f.nextSiblingElement()) {
        // The tag name of a formula element is the line field that it fills.
        QVERIFY2(lineFields.contains(f.tagName()), qPrintable(f.tagName()));
        QVERIFY(f.tagName() != u"ID");
        // A formula without placeholders runs the loop zero times and passes, so constant text is
        // allowed.
        for (const auto &m : placeholder.globalMatch(f.text()))
            QVERIFY2(guideFields.contains(m.captured(1)), qPrintable(m.captured(0)));
    }
}

void TestTemplateBuilder::rebuildReplaces()
{
    const QString out = m_dir->path() + u"/Ткани/"_s;
    QVERIFY(templatebuilder::build(templatesRoot() + u"Databases/Ткани"_s, out).ok);
    // A file that the template does not have. If the second build wrote over the old folder
    // instead of replacing it, this file would survive. Opening it also needs Data/Img to exist
    // after the first build.
    QFile marker(out + u"Data/Img/old.bmp"_s);
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();
    QVERIFY(templatebuilder::build(templatesRoot() + u"Databases/Ткани"_s, out).ok);
    QVERIFY(!QFile::exists(out + u"Data/Img/old.bmp"_s));
    QVERIFY(catalogfolder::isCatalog(out));
    // A finished build must leave no folder with this suffix beside the target.
    QVERIFY(!QFileInfo::exists(m_dir->path() + u"/Ткани.building"_s));
}

void TestTemplateBuilder::failuresLeaveTheTargetAlone_data()
{
    // Each value is a verb, a space and the name of the file to damage.
    QTest::addColumn<QString>("damage");
    QTest::newRow("no table.xml") << u"remove table.xml"_s;
    QTest::newRow("malformed document") << u"break wizard.xml"_s;
    QTest::newRow("bad value list") << u"break values.txt"_s;
    QTest::newRow("no picture") << u"remove image.xpm"_s;
}

void TestTemplateBuilder::failuresLeaveTheTargetAlone()
{
    QFETCH(QString, damage);
    const QString source = m_dir->path() + u"/source/"_s;
    // The damage is done to a copy, so the shipped template stays whole for the other tests.
    QVERIFY(catalogfolder::copyTree(templatesRoot() + u"Databases/Ткани"_s, source));
    // Takes everything after the first space: "break values.txt" gives "values.txt".
    const QString file = source + damage.section(u' ', 1);
    if (damage.startsWith(u"remove")) {
        QVERIFY(QFile::remove(file));
    } else {
        // Leaving this block closes and flushes the file, which has to happen before build() reads
        // it.
        QFile f(file);
        QVERIFY(f.open(QIODevice::Append));
        // Appending keeps the good beginning, so the fault is met after valid content. An open tag
        // behind the root element makes the XML malformed, and the extra list line has a third
        // column that is no colour.
        f.write(damage.endsWith(u"txt") ? "tblCurrent3\tBad\tnot-a-colour\n" : "<unclosed>");
    }
    const QString out = m_dir->path() + u"/out/"_s;
    // The target starts as the other template, so the display name tells afterwards which build is
    // in place.
    QVERIFY(templatebuilder::build(templatesRoot() + u"Databases/Мебель"_s, out).ok);
    const templatebuilder::Result r = templatebuilder::build(source, out);
    QVERIFY(!r.ok);
    QVERIFY(!r.error.isEmpty());
    QCOMPARE(workspace::readDisplayName(out + u"Data/database.edb"_s), u"Мебель"_s); // the old one stays
    QVERIFY(!QFileInfo::exists(m_dir->path() + u"/out.building"_s));

    // A folder that holds something other than a catalog is never replaced.
    const QString other = m_dir->path() + u"/other/"_s;
    QDir().mkpath(other);
    QFile keep(other + u"keep.txt"_s);
    QVERIFY(keep.open(QIODevice::WriteOnly));
    keep.close();
    // The source is sound this time, so the refusal comes from the target folder.
    QVERIFY(!templatebuilder::build(templatesRoot() + u"Databases/Мебель"_s, other).ok);
    QVERIFY(QFile::exists(other + u"keep.txt"_s));
}

void TestTemplateBuilder::rtfFromText()
{
    // The first line becomes the heading. The second holds RTF's own special characters, a tab,
    // two characters of code page 1251 and one outside it.
    const QByteArray rtf = rtftext::fromPlainText(u"Заголовок\na{b}\\c\tЖ€\u4E2D\n\n"_s);
    QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1251"));
    QVERIFY(rtf.contains("\\b \\'c7\\'e0\\'e3\\'ee\\'eb\\'ee\\'e2\\'ee\\'ea\\b0\\par"));
    // Braces and backslash are escaped. In code page 1251 the letter is byte C6 and the euro sign
    // byte 88. U+4E2D is not in that page, so it is written as decimal 20013 with "?" for readers
    // that cannot show it.
    QVERIFY(rtf.contains("a\\{b\\}\\\\c\\tab \\'c6\\'88\\u20013?\\par"));
    QVERIFY(rtf.endsWith("}\r\n"));
    // Two lines of text give two paragraphs. The line breaks at the end of the input would add
    // more if they were kept.
    QCOMPARE(rtf.count("\\par\r\n"), 2); // trailing empty lines dropped
}

QTEST_GUILESS_MAIN(TestTemplateBuilder)
#include "tst_templatebuilder.moc"
