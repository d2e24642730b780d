// Setting pictures of a catalog from outside the program: the schema and the record come from
// the catalog database, and "vellumix-tool picture" keeps its exit codes.

#include "picturefixtures.h"

#include "records/catalogpictures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;
using namespace vellumix::testing;

// Sets pictures on a small catalog, first through CatalogPictures and then through the
// vellumix-tool program. One source picture is made for the whole run, while the catalog is
// rebuilt before every test and every data row, so no thumbnail or record carries over. The schema
// gives the master and detail fields different sizes, and the size of the thumbnail shows which
// entry was used.
class TestCatalogPictures final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_catalog;
    QString m_source;

    // Returns the tool's exit code, -1 when it did not start or finish in time, and -2 when it
    // crashed. Both negative values lie outside the 0, 1 and 2 that the tests expect. Output is
    // copied only for the pointers that are given.
    int runTool(const QStringList &args, QByteArray *out = nullptr, QByteArray *err = nullptr)
    {
        QProcess p;
        p.start(QStringLiteral(VELLUMIX_BINARY_DIR "/src/tool/vellumix-tool"), args);
        if (!p.waitForFinished(30000))
            return -1;
        if (out)
            *out = p.readAllStandardOutput();
        if (err)
            *err = p.readAllStandardError();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_source = m_dir.filePath(u"photo.jpg"_s);
        // Twice as wide as high, which matches the master field of 100 by 50 but not the detail
        // field of 64 by 48.
        QVERIFY(writePicture(m_source, QSize(400, 200), QColor(40, 90, 160)));
    }

    void init()
    {
        m_catalog = m_dir.filePath(u"Каталог"_s);
        // The old folder must go first, because makeCatalog() cannot create its tables twice in
        // one database.
        QDir(m_catalog).removeRecursively();
        QVERIFY(makeCatalog(m_catalog,
                            schemaWithImageFields(u"tblCurrent6_TImage"_s, u"100"_s, u"50"_s,
                                                  u"tblDetails5_TImage"_s, u"64"_s, u"48"_s),
                            {1, 2}, {7}));
    }

    void masterAndDetailPictures()
    {
        CatalogPictures pictures(m_catalog);
        QVERIFY2(pictures.open(), qPrintable(pictures.errorText()));
        // Master holds the IDs 1 and 2 and details only 7, so a lookup in the wrong table would
        // give the opposite answer.
        QVERIFY(pictures.recordExists(FieldLevel::Master, u"2"_s));
        QVERIFY(!pictures.recordExists(FieldLevel::Master, u"7"_s));
        QVERIFY(pictures.recordExists(FieldLevel::Details, u"7"_s));

        PictureResult r = pictures.setPicture(FieldLevel::Master, u"tblCurrent6_TImage"_s, u"2"_s, m_source);
        QVERIFY2(r.written(), qPrintable(r.errorText));
        QCOMPARE(QImage(r.thumbnailPath).size(), QSize(100, 50));
        // The original is kept byte for byte; encoding it again would change the data.
        QCOMPARE(fileBytes(r.originalPath), fileBytes(m_source));

        r = pictures.setPicture(FieldLevel::Details, u"tblDetails5_TImage"_s, u"7"_s, m_source);
        QVERIFY2(r.written(), qPrintable(r.errorText));
        // The source is 2:1 and the field 4:3, yet the thumbnail must have exactly the size of the
        // field.
        QCOMPARE(QImage(r.thumbnailPath).size(), QSize(64, 48));

        // Record 7 exists in details, but the field is listed only for master, so the level
        // decides where a field is looked up.
        r = pictures.setPicture(FieldLevel::Details, u"tblCurrent6_TImage"_s, u"7"_s, m_source);
        QCOMPARE(r.status, PictureResult::Status::NoFieldEntry);
    }

    void schemaReadForEveryPicture()
    {
        CatalogPictures pictures(m_catalog);
        QVERIFY(pictures.open());
        QVERIFY(pictures.setPicture(FieldLevel::Master, u"tblCurrent6_TImage"_s, u"1"_s, m_source).written());
        // The program changes the column's size meanwhile.
        QVERIFY(makeCatalog(
            m_dir.filePath(u"other"_s),
            schemaWithImageFields(u"tblCurrent6_TImage"_s, u"30"_s, u"30"_s, u"d_TImage"_s, u"1"_s, u"1"_s),
            {1}, {}));
        // The second catalog is opened while the first is still open. Both have a field of the
        // same name, 100 by 50 in one and 30 by 30 in the other, and the size must come from the
        // catalog the object was opened on.
        CatalogPictures other(m_dir.filePath(u"other"_s));
        QVERIFY(other.open());
        const PictureResult r =
            other.setPicture(FieldLevel::Master, u"tblCurrent6_TImage"_s, u"1"_s, m_source);
        QCOMPARE(QImage(r.thumbnailPath).size(), QSize(30, 30));
    }

    void missingDatabase()
    {
        CatalogPictures pictures(m_dir.filePath(u"nowhere"_s));
        QVERIFY(!pictures.open());
        QVERIFY(!pictures.errorText().isEmpty());
        // Calling setPicture() after a failed open() must give a result that is not written.
        QVERIFY(
            !pictures.setPicture(FieldLevel::Master, u"tblCurrent6_TImage"_s, u"1"_s, m_source).written());
    }

    void tool_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("written"); // thumbnail expected afterwards, relative to the catalog
        // "@" stands for the source picture and "#" for a file that is no picture. tool() fills
        // them in, along with the leading command and catalog arguments.
        QTest::newRow("master") << QStringList{u"tblCurrent6_TImage"_s, u"1"_s, u"@"_s} << 0
                                << u"Data/Img/tblCurrent6_TImage_1.bmp"_s;
        QTest::newRow("details") << QStringList{u"tblDetails5_TImage"_s, u"7"_s, u"@"_s, u"--details"_s} << 0
                                 << u"Data/Img/tblDetails5_TImage_7.bmp"_s;
        QTest::newRow("no such record")
            << QStringList{u"tblCurrent6_TImage"_s, u"99"_s, u"@"_s} << 1 << QString();
        // ID 7 exists, but only as a detail record, and without --details the tool must look in
        // master.
        QTest::newRow("detail record in master")
            << QStringList{u"tblCurrent6_TImage"_s, u"7"_s, u"@"_s} << 1 << QString();
        QTest::newRow("no such field")
            << QStringList{u"tblCurrent9_TImage"_s, u"1"_s, u"@"_s} << 1 << QString();
        QTest::newRow("not a picture")
            << QStringList{u"tblCurrent6_TImage"_s, u"1"_s, u"#"_s} << 1 << QString();
        // Exit code 2 marks a wrong command line; 1 marks a correct one whose picture could not be
        // set.
        QTest::newRow("missing argument") << QStringList{u"tblCurrent6_TImage"_s, u"1"_s} << 2 << QString();
        QTest::newRow("unknown option")
            << QStringList{u"tblCurrent6_TImage"_s, u"1"_s, u"@"_s, u"--master"_s} << 2 << QString();
        QTest::newRow("empty ID") << QStringList{u"tblCurrent6_TImage"_s, QString(), u"@"_s} << 2
                                  << QString();
    }

    void tool()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, written);
        if (!QFile::exists(QStringLiteral(VELLUMIX_BINARY_DIR "/src/tool/vellumix-tool")))
            QSKIP("vellumix-tool is not built");
        const QString notPicture = m_dir.filePath(u"notes.jpg"_s);
        QFile f(notPicture);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The name ends in .jpg but the content is text, so the suffix alone must not be enough.
        f.write("plain text");
        f.close();
        args.replaceInStrings(u"@"_s, m_source);
        args.replaceInStrings(u"#"_s, notPicture);
        // Two prepends put the later one first, giving: picture, catalog, field, ID, file,
        // options.
        args.prepend(m_catalog);
        args.prepend(u"picture"_s);
        QByteArray out;
        QByteArray err;
        QCOMPARE(runTool(args, &out, &err), exitCode);
        if (exitCode == 0) {
            QVERIFY(QFile::exists(m_catalog + u'/' + written));
            // The tool prints the name in the local file name encoding, so the expected name is
            // encoded the same way. section() with -1 takes the part after the last slash.
            QVERIFY(out.contains(QFile::encodeName(written.section(u'/', -1))));
        } else {
            QVERIFY(!err.isEmpty());
            // A failed call must leave no file behind. The list is also empty when the folder was
            // never created.
            QVERIFY(QDir(m_catalog + u"/Data/Img"_s).entryList(QDir::Files).isEmpty());
        }
    }
};

QTEST_MAIN(TestCatalogPictures)
#include "tst_catalogpictures.moc"
