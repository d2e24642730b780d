// The demo workspace: catalogs from the templates with records, detail rows, pictures and a
// guide, and the orders folder — made the same way every time.

#include "catalogs/catalogdatabase.h"
#include "catalogs/catalogfolder.h"
#include "catalogs/demoworkspace.h"
#include "catalogs/workspace.h"
#include "core/documentstore.h"
#include "platform/cp1251.h"
#include "platform/messages.h"
#include "platform/xml.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;

namespace {

struct Call
{
    QString folder, field, id;
    int width, height;
};

// Stands in for the image store: a thumbnail of the asked size and a copy of the original.
demoworkspace::PictureSetter recordingSetter(QList<Call> &calls)
{
    // Keeps a reference to the list, which therefore has to outlive the setter. An empty string
    // reports success and any other text is the error.
    return [&calls](const QString &folder, const QString &field, const QString &id, int w, int h,
                    const QString &source) -> QString {
        // Recorded before the source is looked at, so a call with an unusable picture is counted
        // too.
        calls.append({folder, field, id, w, h});
        if (QImage(source).isNull())
            return u"not a picture"_s;
        QDir().mkpath(folder + u"Data/Img"_s);
        QDir().mkpath(folder + u"Data/Original"_s);
        // The thumbnail has exactly the requested size but is plain white; only the original
        // carries the drawn picture.
        QImage thumb(w, h, QImage::Format_RGB32);
        thumb.fill(Qt::white);
        thumb.save(folder + u"Data/Img/"_s + field + u'_' + id + u".bmp"_s, "BMP");
        QFile::copy(source, folder + u"Data/Original/"_s + field + u'_' + id + u".jpg"_s);
        return {};
    };
}

// Flattens a table into one string, with "|" after each value and a line break after each row.
// Sorting by ID makes two dumps comparable, since SQL promises no row order without it. A NULL
// comes out as empty text, so the two look the same. The table name is placed between double
// quotes and must not contain one itself.
QString dump(const QString &databaseFile, const QString &table)
{
    SQLite::Database db(databaseFile.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement q(db, "SELECT * FROM \"" + table.toStdString() + "\" ORDER BY ID");
    QString out;
    while (q.executeStep()) {
        for (int c = 0; c < q.getColumnCount(); ++c)
            out += QString::fromUtf8(q.getColumn(c).getText()) + u'|';
        out += u'\n';
    }
    return out;
}

// Meant for queries with a single number as their result; only the first column of the first row
// is read.
qint64 count(SQLite::Database &db, const char *sql)
{
    return db.execAndGet(sql).getInt64();
}

} // namespace

class TestDemoWorkspace final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void catalogs();
    void fabricsData();
    void pictures();
    void ordersFolder();
    void sameEveryTime();
    void keepsOtherFolders();

private:
    QTemporaryDir m_dir;
    QString m_program;
    // Filled by the build in initTestCase() alone. Later builds record into lists of their own, so
    // the totals in pictures() stay right.
    QList<Call> m_calls;
    demoworkspace::Result m_result;
    // Set once and used again for the repeated builds; sameEveryTime() depends on both builds
    // getting equal options.
    demoworkspace::Options m_options;
};

void TestDemoWorkspace::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    m_program = m_dir.path() + u"/program/"_s;
    m_options.fabrics = 14;
    m_options.furniture = 6;
    m_result = demoworkspace::build(QStringLiteral(VELLUMIX_SOURCE_DIR) + u"/templates"_s, m_program,
                                    recordingSetter(m_calls), m_options);
    // When initTestCase() fails, Qt Test runs none of the tests, so they can rely on a finished
    // build.
    QVERIFY2(m_result.ok, qPrintable(m_result.error));
}

void TestDemoWorkspace::catalogs()
{
    ScriptedMessages messages;
    const auto list = workspace::scan(m_program + u"WorkSpace"_s, messages);
    QVERIFY(list);
    QCOMPARE(list->size(), 2);
    QStringList names;
    for (const CatalogEntry &e : *list)
        names.append(e.name);
    QCOMPARE(names, (QStringList{u"Мебель"_s, u"Ткани"_s}));
    // The scan had nothing to report, so both catalogs opened without complaint.
    QVERIFY(messages.shown().isEmpty());
    // The sum of both options: 14 fabrics and 6 pieces of furniture make 20.
    QCOMPARE(m_result.records, 20);
    for (const CatalogEntry &e : *list) {
        std::unique_ptr<CatalogDatabase> db = CatalogDatabase::open(catalogfolder::databaseFile(e.path));
        QCOMPARE(db->integrityCheck(), u"ok"_s);
        // One guide each: a definition copied from the catalog's guide template, used by the records.
        DocumentStore store(&db->db());
        QStringList guides;
        for (const QString &n : store.names())
            if (n.startsWith(u"wizard.master."_s))
                guides.append(n);
        QCOMPARE(guides.size(), 1);
        QCOMPARE(store.read(guides.first()), store.read(u"wizard.xml"_s));
        // "wizard.master." has 14 characters, and the last 4 are the extension. A document called
        // "wizard.master.Sofa.xml" would give "Sofa", the form in which records name their guide.
        const QString guideName = guides.first().mid(14).chopped(4);
        SQLite::Statement q(db->db(), "SELECT COUNT(*) FROM tblCurrent WHERE Wizard = ?");
        q.bind(1, guideName.toStdString());
        QVERIFY(q.executeStep());
        // As many records use this guide as there are records in total, so none is left without
        // it.
        QCOMPARE(q.getColumn(0).getInt64(), count(db->db(), "SELECT COUNT(*) FROM tblCurrent"));
        QVERIFY(count(db->db(), "SELECT COUNT(*) FROM tblCombo") > 5);
        // Every record has its GUID, every detail row a master record.
        QCOMPARE(count(db->db(), "SELECT COUNT(*) FROM tblCurrent WHERE GUID IS NULL OR length(GUID) <> 38"),
                 0);
        // Counts detail rows whose CurrentID matches no master record; none may be left over.
        QCOMPARE(count(db->db(), "SELECT COUNT(*) FROM tblDetails d WHERE NOT EXISTS "
                                 "(SELECT 1 FROM tblCurrent c WHERE c.ID = d.CurrentID)"),
                 0);
    }
}

void TestDemoWorkspace::fabricsData()
{
    SQLite::Database db(QString(m_program + u"WorkSpace/Ткани/Data/database.edb"_s).toStdString(),
                        SQLite::OPEN_READONLY);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM tblCurrent"), qint64(m_options.fabrics));
    // Without any detail rows the sum check below would hold for zeros alone. There COALESCE turns
    // the missing sum of a fabric without rolls into 0, which its stored rest must equal.
    QVERIFY(count(db, "SELECT COUNT(*) FROM tblDetails") > 0);
    // The rest in metres is the sum of the rolls, and "in stock" says whether there are any.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM tblCurrent c WHERE c.tblCurrent12 <> "
                       "(SELECT COALESCE(SUM(d.tblDetails2), 0) FROM tblDetails d WHERE d.CurrentID = c.ID)"),
             0);
    // A comparison yields 1 or 0 in SQLite, and tblCurrent9 must hold the same number: a rest of
    // 12.5 goes with 1, a rest of 0 with 0.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM tblCurrent WHERE tblCurrent9 <> (tblCurrent12 > 0)"), 0);
    // Colours and stores come from the value lists.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM tblCurrent WHERE tblCurrent3 NOT IN "
                       "(SELECT Value FROM tblCombo WHERE ColumnName = 'tblCurrent3')"),
             0);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM tblDetails WHERE tblDetails3 NOT IN "
                       "(SELECT Value FROM tblCombo WHERE ColumnName = 'tblDetails3')"),
             0);
    // Every fabric needs a positive tblCurrent7 and some value in tblCurrent10.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM tblCurrent WHERE tblCurrent7 <= 0 OR tblCurrent10 IS NULL"), 0);
}

void TestDemoWorkspace::pictures()
{
    // One picture per master record of both catalogs and per furniture detail row, at the size of
    // the column's field entry, named after the record ID.
    SQLite::Database furniture(QString(m_program + u"WorkSpace/Мебель/Data/database.edb"_s).toStdString(),
                               SQLite::OPEN_READONLY);
    // The options do not fix the number of furniture detail rows, so it is taken from the
    // database.
    const qint64 finishes = count(furniture, "SELECT COUNT(*) FROM tblDetails");
    // With 10 detail rows, for example, 14 + 6 + 10 = 30 calls would be expected.
    QCOMPARE(m_calls.size(), m_options.fabrics + m_options.furniture + int(finishes));
    QCOMPARE(m_result.pictures, m_calls.size());
    int fabricPictures = 0;
    for (const Call &c : m_calls) {
        // The field name tells which column a picture belongs to, and with it the expected size:
        // 90 by 60 for fabrics, 80 by 80 for furniture, 40 by 40 for furniture details.
        if (c.field == u"tblCurrent8_TImage") {
            ++fabricPictures;
            QCOMPARE(QSize(c.width, c.height), QSize(90, 60));
            QVERIFY(c.folder.endsWith(u"WorkSpace/Ткани/"_s));
        } else if (c.field == u"tblCurrent11_TImage") {
            QCOMPARE(QSize(c.width, c.height), QSize(80, 80));
        } else {
            // Any field name not handled above ends up here, so an unexpected one fails this
            // comparison.
            QCOMPARE(c.field, u"tblDetails5_TImage"_s);
            QCOMPARE(QSize(c.width, c.height), QSize(40, 40));
        }
        QVERIFY(QFile::exists(c.folder + u"Data/Original/"_s + c.field + u'_' + c.id + u".jpg"_s));
    }
    QCOMPARE(fabricPictures, m_options.fabrics);
    // The drawn originals are real pictures of a useful size.
    const QImage original(m_program + u"WorkSpace/Ткани/Data/Original/tblCurrent8_TImage_1.jpg"_s);
    // An image that cannot be loaded has width and height 0, so this also catches a missing or
    // broken file.
    QVERIFY(original.width() >= 320 && original.height() >= 320);
}

void TestDemoWorkspace::ordersFolder()
{
    const QString orders = m_program + u"GlobalOrders/"_s;
    for (const QString &name : {u"order.xml"_s, u"template.xml"_s, u"Пример.xml"_s}) {
        QFile f(orders + name);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(name));
        const QByteArray bytes = f.readAll();
        // Checked on the raw bytes, because the declaration has to be right before the file is
        // decoded. The parse that follows must then succeed on those same bytes.
        QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"));
        QVERIFY(!xml::parseBytes(bytes).isNull());
    }
    QFile f(orders + u"Пример.xml"_s);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QDomDocument order = xml::parseBytes(f.readAll());
    // Cyrillic letters and the angled quotation marks must come through the windows-1251 encoding
    // unharmed.
    QCOMPARE(xml::childText(order.documentElement(), u"Master/Customer"_s), u"ООО «Уютный дом»"_s);
    const QDomElement details = order.documentElement().firstChildElement(u"Details"_s);
    // Braces around groups of 8, 4, 4, 4 and 12 upper-case hexadecimal digits; lower case is not
    // accepted.
    static const QRegularExpression guid(
        u"^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"_s);
    int lines = 0;
    for (QDomElement line = details.firstChildElement(u"Line"_s); !line.isNull();
         line = line.nextSiblingElement(u"Line"_s)) {
        ++lines;
        const QString id = xml::childText(line, u"ID"_s);
        QVERIFY2(guid.match(id).hasMatch(), qPrintable(id));
        // The catalog is named by its folder relative to the workspace, with the separator of the
        // platform, so the expected text differs between systems.
        QCOMPARE(xml::childText(line, u"Database"_s), QDir::toNativeSeparators(u"Ткани/"_s));
        // The schema part holds a reference to the column in brackets, not the price itself.
        QCOMPARE(xml::childText(line, u"Schema/Цена"_s), u"[Master.tblCurrent7]"_s);
        QCOMPARE(xml::childText(line, u"Data/TableType"_s), u"Master"_s);
        const QString recordId = xml::childText(line, u"Data/RecordID"_s);
        // The record number appears twice in a line, as RecordID and among the master values, and
        // the two must agree.
        QCOMPARE(xml::childText(line, u"Data/Master.ID"_s), recordId);
        QVERIFY(!xml::childText(line, u"Data/Wizard.Length"_s).isEmpty());
        // The data order: guide values, TableType, master values, RecordID.
        QStringList names;
        for (QDomElement e = line.firstChildElement(u"Data"_s).firstChildElement(); !e.isNull();
             e = e.nextSiblingElement())
            names.append(e.tagName());
        // A valid sequence would be Wizard.Length, TableType, Master.ID, RecordID, with further
        // guide and master values in their groups.
        QVERIFY(names.first().startsWith(u"Wizard."_s));
        QCOMPARE(names.last(), u"RecordID"_s);
        // indexOf() gives -1 for a missing name, which would pass as smaller; the TableType
        // comparison above has already shown that the element is there.
        QVERIFY(names.indexOf(u"TableType"_s) < names.indexOf(u"Master.ID"_s));
        // The line's picture is in the order folder under the line's identifier.
        QVERIFY(QFile::exists(orders + u"Пример/tblCurrent8_TImage_"_s + id + u".bmp"_s));
    }
    // Also proves that the loop ran, since with no Line elements its checks would be passed over
    // silently.
    QCOMPARE(lines, 2);
}

void TestDemoWorkspace::sameEveryTime()
{
    QTemporaryDir other;
    QList<Call> calls;
    // Same templates and options, but another target folder and a separate call list, so the first
    // build stays as it is for comparison.
    const auto again = demoworkspace::build(QStringLiteral(VELLUMIX_SOURCE_DIR) + u"/templates"_s,
                                            other.path() + u"/program/"_s, recordingSetter(calls), m_options);
    QVERIFY2(again.ok, qPrintable(again.error));
    for (const QString &catalog : {u"Ткани"_s, u"Мебель"_s}) {
        for (const QString &table : {u"tblCurrent"_s, u"tblDetails"_s}) {
            // Every column takes part in the comparison, the GUID of the master records included.
            // Random identifiers or the current time in the data would make this fail.
            const QString a = dump(m_program + u"WorkSpace/"_s + catalog + u"/Data/database.edb"_s, table);
            const QString b =
                dump(other.path() + u"/program/WorkSpace/"_s + catalog + u"/Data/database.edb"_s, table);
            // Two empty dumps would be equal as well, so the first one must have content.
            QVERIFY(!a.isEmpty());
            QCOMPARE(b, a);
        }
    }
    QFile a(m_program + u"WorkSpace/Ткани/Data/Original/tblCurrent8_TImage_3.jpg"_s);
    QFile b(other.path() + u"/program/WorkSpace/Ткани/Data/Original/tblCurrent8_TImage_3.jpg"_s);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // The drawn pictures have to match byte for byte; comparing hashes keeps a failure message
    // short.
    QCOMPARE(QCryptographicHash::hash(b.readAll(), QCryptographicHash::Sha256),
             QCryptographicHash::hash(a.readAll(), QCryptographicHash::Sha256));
}

void TestDemoWorkspace::keepsOtherFolders()
{
    // A second run replaces the demo catalogs and leaves the user's own folders alone.
    QDir().mkpath(m_program + u"WorkSpace/Мой каталог"_s);
    QFile mine(m_program + u"WorkSpace/Мой каталог/note.txt"_s);
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.close();
    QList<Call> calls;
    // Builds over the program folder of the first run, with the user's folder already lying among
    // the demo catalogs.
    const auto again = demoworkspace::build(QStringLiteral(VELLUMIX_SOURCE_DIR) + u"/templates"_s, m_program,
                                            recordingSetter(calls), m_options);
    QVERIFY2(again.ok, qPrintable(again.error));
    QVERIFY(QFile::exists(m_program + u"WorkSpace/Мой каталог/note.txt"_s));
    SQLite::Database db(QString(m_program + u"WorkSpace/Ткани/Data/database.edb"_s).toStdString(),
                        SQLite::OPEN_READONLY);
    // Still 14 records and not 28: the second run starts the catalog afresh instead of adding to
    // it.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM tblCurrent"), qint64(m_options.fabrics));
}

QTEST_GUILESS_MAIN(TestDemoWorkspace)
#include "tst_demoworkspace.moc"
