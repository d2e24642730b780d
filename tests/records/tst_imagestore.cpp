// The image store: file names and the image key, the case-blind lookup, the thumbnail geometry
// with halves rounded to even, and setting a picture (thumbnail BMP and byte-for-byte copy).

#include "picturefixtures.h"

#include "records/imagestore.h"
#include "schema/tableschema.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;
using namespace vellumix::testing;

namespace {

// Drives the ImageStore functions with generated pictures and compares the paths, sizes, pixels
// and bytes that come back. The sources lie at the top of one temporary directory, while the store
// works in a catalog subfolder that init() empties and rebuilds before a test function or data row
// runs. A slot with the _data ending fills a table, and Qt Test then runs the slot of the same
// name once per row. Pixel checks rest on one ink colour drawn by the fixtures and on a white
// background, told apart by the two helpers below.
const QColor kInk(200, 30, 30);

// No tolerance here: it is used on the margin beside the picture, where no source pixel may land.
// Alpha is not looked at.
bool isWhite(QRgb c)
{
    return qRed(c) == 255 && qGreen(c) == 255 && qBlue(c) == 255;
}

// Near the ink colour, allowing for JPEG's small errors.
bool isInk(QRgb c)
{
    // A channel may be off by at most 23, so red passes from 177 to 223 and green and blue from 7
    // to 53. White has 255 in all three and fails by a wide gap, so a pixel cannot pass both
    // helpers.
    return qAbs(qRed(c) - kInk.red()) < 24 && qAbs(qGreen(c) - kInk.green()) < 24 &&
           qAbs(qBlue(c) - kInk.blue()) < 24;
}

} // namespace

// The temporary directory lives as long as the test object, so source files stay there from one
// test to the next. A test therefore uses its own file name, overwrites the file or removes it
// first.
class TestImageStore final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Set by init(), so it is empty before the first test has been prepared.
    QString m_catalog;

    // Sources are kept outside the catalog, so clearing the catalog leaves them alone and they
    // don't disturb the file counts taken in its folders.
    QString sourcePath(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    // A failure here makes Qt Test skip the test functions, which could do nothing useful without
    // the directory.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void init()
    {
        m_catalog = m_dir.filePath(u"catalog"_s);
        // On the first run there is no such folder yet, which Qt counts as success.
        QDir(m_catalog).removeRecursively();
        // Only "Data" is made. The image folders below it are left out on purpose of the tests:
        // setPicture() has to create them itself.
        QVERIFY(QDir().mkpath(m_catalog + u"/Data"_s));
    }

    void imageKey_data()
    {
        QTest::addColumn<QString>("fieldValue");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("key");
        // Only an empty field text falls back to the ID. The last row pins the border: a single
        // space is not trimmed, so with ID 17 the key is the space and not "17".
        QTest::newRow("empty field: the ID") << QString() << u"17"_s << u"17"_s;
        QTest::newRow("field text wins") << u"A-100"_s << u"17"_s << u"A-100"_s;
        QTest::newRow("blank is text") << u" "_s << u"17"_s << u" "_s;
    }

    void imageKey()
    {
        QFETCH(QString, fieldValue);
        QFETCH(QString, id);
        QFETCH(QString, key);
        QCOMPARE(ImageStore::imageKey(fieldValue, id), key);
    }

    void paths_data()
    {
        // Both spellings of the folder must give the same paths, so the separator is added only
        // where it is lacking. The Cyrillic folder name must come through unchanged.
        QTest::addColumn<QString>("folder");
        QTest::newRow("without separator") << u"/cat/Каталог"_s;
        QTest::newRow("with separator") << u"/cat/Каталог/"_s;
    }

    void paths()
    {
        QFETCH(QString, folder);
        const QString sep = QDir::separator();
        // The expected text is converted the same way as the result, so the comparison also holds
        // where the native separator is a backslash.
        const QString base = QDir::toNativeSeparators(u"/cat/Каталог/"_s);
        QCOMPARE(ImageStore::thumbnailFolder(folder), base + u"Data"_s + sep + u"Img"_s + sep);
        QCOMPARE(ImageStore::originalFolder(folder), base + u"Data"_s + sep + u"Original"_s + sep);
        // The file name is field, underscore, key and a fixed extension: "tblCurrent6_TImage" with
        // key "5" gives "tblCurrent6_TImage_5.bmp".
        QCOMPARE(ImageStore::thumbnailPath(folder, u"tblCurrent6_TImage"_s, u"5"_s),
                 ImageStore::thumbnailFolder(folder) + u"tblCurrent6_TImage_5.bmp"_s);
        QCOMPARE(ImageStore::originalPath(folder, u"tblDetails5_TImage"_s, u"A-1"_s),
                 ImageStore::originalFolder(folder) + u"tblDetails5_TImage_A-1.jpg"_s);
        // The PSD lies next to the full-size copy, not in a folder of its own.
        QCOMPARE(ImageStore::psdPath(folder, u"F_TImage"_s, u"9"_s),
                 ImageStore::originalFolder(folder) + u"F_TImage_9.psd"_s);
    }

    void findIgnoresLetterCase()
    {
        // A catalog made where file names have no case: folder and extension in other cases.
        QVERIFY(QDir(m_catalog + u"/Data"_s).removeRecursively());
        // The "Data" folder from init() had to go first. On a file system that tells cases apart,
        // "Data" and "data" would otherwise stand side by side and the lookup could stop at the
        // empty one.
        QVERIFY(QDir().mkpath(m_catalog + u"/data/ORIGINAL"_s));
        const QString stored = m_catalog + u"/data/ORIGINAL/tblCurrent6_TImage_5.JPG"_s;
        QVERIFY(writePicture(stored, QSize(4, 4), kInk));
        // The path comes back as it is spelled on disk, with "ORIGINAL" and "JPG", and not as
        // originalPath() would build it.
        QCOMPARE(ImageStore::findOriginal(m_catalog, u"tblCurrent6_TImage"_s, u"5"_s),
                 QDir::toNativeSeparators(stored));
        QCOMPARE(ImageStore::findOriginal(m_catalog, u"TBLCURRENT6_TIMAGE"_s, u"5"_s),
                 QDir::toNativeSeparators(stored));
        // Nothing found means an empty string, be it a key without a file or, on the next line, a
        // thumbnail folder that does not exist yet.
        QVERIFY(ImageStore::findOriginal(m_catalog, u"tblCurrent6_TImage"_s, u"6"_s).isEmpty());
        QVERIFY(ImageStore::findThumbnail(m_catalog, u"tblCurrent6_TImage"_s, u"5"_s).isEmpty());
        // The folder found in another case, the file by its exact name.
        QVERIFY(QDir().mkpath(m_catalog + u"/data/Img"_s));
        const QString thumb = m_catalog + u"/data/Img/F_TImage_1.bmp"_s;
        QVERIFY(writePicture(thumb, QSize(4, 4), kInk));
        QCOMPARE(ImageStore::findThumbnail(m_catalog, u"F_TImage"_s, u"1"_s), thumb);
    }

    void roundHalfEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("rounded");
        // A half goes to the even neighbour: 0.5 to 0, 1.5 and 2.5 both to 2, 3.5 to 4. qRound()
        // would give 1 and 3 for 0.5 and 2.5, so it cannot stand in here. The values just beside
        // 2.5 show that only an exact half gets this treatment.
        QTest::newRow("0.5") << 0.5 << 0;
        QTest::newRow("1.5") << 1.5 << 2;
        QTest::newRow("2.5") << 2.5 << 2;
        QTest::newRow("3.5") << 3.5 << 4;
        QTest::newRow("2.4999") << 2.4999 << 2;
        QTest::newRow("2.5001") << 2.5001 << 3;
        QTest::newRow("24.9") << 24.9 << 25;
        QTest::newRow("whole") << 7.0 << 7;
    }

    void roundHalfEven()
    {
        QFETCH(double, value);
        QFETCH(int, rounded);
        QCOMPARE(ImageStore::roundHalfEven(value), rounded);
    }

    void thumbnailTarget_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("thumbnail");
        QTest::addColumn<QRect>("target");
        // The picture keeps its ratio and sits in the top left corner. A source at least as wide
        // in ratio as the box takes the full width, and its height is box width * source height /
        // source width; otherwise it takes the full height and the width is derived.
        QTest::newRow("400x200 fills 100x50") << QSize(400, 200) << QSize(100, 50) << QRect(0, 0, 100, 50);
        QTest::newRow("200x400 is 25 wide") << QSize(200, 400) << QSize(100, 50) << QRect(0, 0, 25, 50);
        QTest::newRow("exact ratio") << QSize(300, 150) << QSize(100, 50) << QRect(0, 0, 100, 50);
        // 100 * 300 / 1000 = 30, so the lower 20 rows of the box stay free.
        QTest::newRow("wider: bottom from width")
            << QSize(1000, 300) << QSize(100, 50) << QRect(0, 0, 100, 30);
        // The height 5 is the limit here: 5 * 3 / 2 = 7.5, and the even neighbour is 8.
        QTest::newRow("right 7.5 -> 8") << QSize(3, 2) << QSize(100, 5) << QRect(0, 0, 8, 5);
        // 1 * 5 / 2 = 2.5 goes down to 2. Together with the row above it shows that halves are not
        // simply rounded up.
        QTest::newRow("right 2.5 -> 2") << QSize(5, 2) << QSize(100, 1) << QRect(0, 0, 2, 1);
        // 10 * 1 / 4 = 2.5 gives 2, and in the next row 14 / 4 = 3.5 gives 4: the derived height
        // follows the same rounding as the derived width.
        QTest::newRow("bottom 2.5 -> 2") << QSize(4, 1) << QSize(10, 10) << QRect(0, 0, 10, 2);
        QTest::newRow("bottom 3.5 -> 4") << QSize(4, 1) << QSize(14, 10) << QRect(0, 0, 14, 4);
        // 100 * 1 / 1000 = 0.1 rounds to 0. The rectangle keeps its width of 100 but is empty,
        // with no minimum of one pixel.
        QTest::newRow("too thin: empty") << QSize(1000, 1) << QSize(100, 50) << QRect(0, 0, 100, 0);
    }

    void thumbnailTarget()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, thumbnail);
        QFETCH(QRect, target);
        QCOMPARE(ImageStore::thumbnailTarget(source, thumbnail), target);
    }

    void thumbnailPixels_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QSize>("source");
        // Ink width and height are the size of the target rectangle in a 100x50 box, for example
        // 50 * 200 / 400 = 25 columns for the 200x400 source.
        QTest::addColumn<int>("inkWidth");
        QTest::addColumn<int>("inkHeight");
        // JPEG goes through the decoder's own scaling, PNG through the full decode.
        QTest::newRow("jpeg 400x200") << u".jpg"_s << QSize(400, 200) << 100 << 50;
        QTest::newRow("jpeg 200x400") << u".jpg"_s << QSize(200, 400) << 25 << 50;
        QTest::newRow("jpeg wide 1000x300") << u".jpg"_s << QSize(1000, 300) << 100 << 30;
        QTest::newRow("png 200x400") << u".png"_s << QSize(200, 400) << 25 << 50;
        QTest::newRow("png 400x200") << u".png"_s << QSize(400, 200) << 100 << 50;
    }

    void thumbnailPixels()
    {
        QFETCH(QString, suffix);
        QFETCH(QSize, source);
        QFETCH(int, inkWidth);
        QFETCH(int, inkHeight);
        const QString path = sourcePath(u"pixels"_s + suffix);
        QVERIFY(writePicture(path, source, kInk));
        QString error;
        // The size passed is the whole box. The image must have that size even where the picture
        // covers a part of it, as the next check asks.
        const QImage thumb = ImageStore::makeThumbnail(path, QSize(100, 50), &error);
        QVERIFY2(!thumb.isNull(), qPrintable(error));
        QCOMPARE(thumb.size(), QSize(100, 50));
        for (int y = 0; y < 50; ++y) {
            for (int x = 0; x < 100; ++x) {
                const QRgb c = thumb.pixel(x, y);
                // The ink ends before inkWidth, so with a width of 25 column 24 must be ink and
                // column 25 pure white. A blended edge column would fail one of the two checks.
                if (x < inkWidth && y < inkHeight)
                    QVERIFY2(isInk(c), qPrintable(u"ink expected at %1,%2"_s.arg(x).arg(y)));
                else
                    QVERIFY2(isWhite(c), qPrintable(u"white expected at %1,%2"_s.arg(x).arg(y)));
            }
        }
    }

    void scaledDecodeMatchesFullDecode_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("thumbnail");
        QTest::newRow("camera-like 1600x1200 into 120x100") << QSize(1600, 1200) << QSize(120, 100);
        QTest::newRow("portrait 900x1600 into 100x50") << QSize(900, 1600) << QSize(100, 50);
        // The target is 286x200, since 200 * 1000 / 700 = 285.7. The source shrinks by about 3.5,
        // which is no whole number.
        QTest::newRow("odd factor 1000x700 into 333x200") << QSize(1000, 700) << QSize(333, 200);
    }

    void scaledDecodeMatchesFullDecode()
    {
        // The decoder's scaling is a faster way of drawing the picture into the same rectangle.
        QFETCH(QSize, source);
        QFETCH(QSize, thumbnail);
        const QString path = sourcePath(u"gradient.jpg"_s);
        // A gradient is needed because a flat colour would look the same after a shifted or
        // wrongly scaled decode.
        QVERIFY(writeGradientJpeg(path, source));
        const QImage fast = ImageStore::makeThumbnail(path, thumbnail);
        const QImage reference = ImageStore::makeThumbnailFullDecode(path, thumbnail);
        // The sizes come before the pixels: a failed thumbnail is a null image of size 0x0, and
        // reading pixels from it would be out of range.
        QCOMPARE(fast.size(), thumbnail);
        QCOMPARE(reference.size(), thumbnail);
        const QRect target = ImageStore::thumbnailTarget(source, thumbnail);
        qint64 sum = 0;
        int worst = 0;
        for (int y = 0; y < thumbnail.height(); ++y) {
            for (int x = 0; x < thumbnail.width(); ++x) {
                const QRgb a = fast.pixel(x, y);
                const QRgb b = reference.pixel(x, y);
                // The margin must be exactly white in both images and is kept out of the sum. In
                // the portrait row the target has 28 * 50 = 1400 of 5000 pixels, so counting the
                // margin would shrink the mean to less than a third.
                if (!target.contains(x, y)) {
                    QVERIFY(isWhite(a) && isWhite(b));
                    continue;
                }
                // The difference of a pixel is that of its worst channel, so an error in one
                // colour is not averaged away by the other two.
                const int d = std::max(
                    {qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))});
                worst = std::max(worst, d);
                sum += d;
            }
        }
        // The target is not empty for the sizes listed, the smallest being 1400 pixels, so the
        // division is sound.
        const double mean = double(sum) / double(target.width() * target.height());
        // The two limits catch different faults. The mean shows a small shift over the whole
        // picture; the largest difference shows a local one, as a single pixel off by 200 among
        // 10800 would move the mean by less than 0.02.
        QVERIFY2(mean < 2.0, qPrintable(u"mean difference %1"_s.arg(mean)));
        QVERIFY2(worst <= 12, qPrintable(u"largest difference %1"_s.arg(worst)));
    }

    void setPictureWritesBothFiles()
    {
        const QString source = sourcePath(u"photo.jpg"_s);
        QVERIFY(writePicture(source, QSize(200, 400), kInk));
        const PictureResult r =
            ImageStore::setPicture(m_catalog, u"tblCurrent6_TImage"_s, u"12"_s, 100, 50, source);
        QVERIFY2(r.written(), qPrintable(r.errorText));
        QCOMPARE(r.thumbnailPath, ImageStore::thumbnailPath(m_catalog, u"tblCurrent6_TImage"_s, u"12"_s));
        QCOMPARE(r.originalPath, ImageStore::originalPath(m_catalog, u"tblCurrent6_TImage"_s, u"12"_s));
        QImageReader bmp(r.thumbnailPath);
        QCOMPARE(bmp.format(), QByteArray("bmp"));
        const QImage thumb = bmp.read();
        QCOMPARE(thumb.size(), QSize(100, 50));
        // The 200x400 source covers 25x50 of the box, so this is its last pixel, and column 25 on
        // the next line is the first white one.
        QVERIFY(isInk(thumb.pixel(24, 49)));
        QVERIFY(isWhite(thumb.pixel(25, 0)));
        QCOMPARE(fileBytes(r.originalPath), fileBytes(source));
    }

    void setPictureReplaces()
    {
        const QString field = u"tblCurrent6_TImage"_s;
        // An older copy in another letter case, as a case-blind file system would have kept it.
        QVERIFY(QDir().mkpath(ImageStore::originalFolder(m_catalog)));
        const QString oldUpper = ImageStore::originalFolder(m_catalog) + field + u"_3.JPG"_s;
        QVERIFY(writePicture(oldUpper, QSize(10, 10), Qt::blue));
        const QString first = sourcePath(u"first.jpg"_s);
        const QString second = sourcePath(u"second.jpg"_s);
        QVERIFY(writePicture(first, QSize(400, 200), Qt::green));
        QVERIFY(writePicture(second, QSize(400, 200), kInk));
        // The old "_3.JPG" must be gone after this call. If it stayed, the lookup that ignores
        // case would have two files for one key.
        QVERIFY(ImageStore::setPicture(m_catalog, field, u"3"_s, 100, 50, first).written());
        QVERIFY(!QFile::exists(oldUpper));
        const PictureResult r = ImageStore::setPicture(m_catalog, field, u"3"_s, 100, 50, second);
        QVERIFY(r.written());
        QCOMPARE(fileBytes(r.originalPath), fileBytes(second));
        // The first picture was green, so ink in the middle proves that the thumbnail was replaced
        // along with the copy.
        QVERIFY(isInk(QImage(r.thumbnailPath).pixel(50, 25)));
        QCOMPARE(QDir(ImageStore::originalFolder(m_catalog)).entryList(QDir::Files).size(), 1);
        // Setting the picture from its own full-size copy keeps it intact.
        const QByteArray before = fileBytes(r.originalPath);
        // Source and destination are the same file here. Clearing the destination before reading
        // the source would lose the picture.
        QVERIFY(ImageStore::setPicture(m_catalog, field, u"3"_s, 100, 50, r.originalPath).written());
        QCOMPARE(fileBytes(r.originalPath), before);
    }

    void setPictureWritesNothingOnFailure_data()
    {
        // The bytes also act as a switch: empty means no source file, the word "picture" means a
        // real picture is drawn, and other bytes are written as they are.
        QTest::addColumn<QByteArray>("sourceBytes");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("status");
        const QByteArray notAPicture("this is not a picture");
        const int failed = int(PictureResult::Status::Failed);
        QTest::newRow("not a picture") << notAPicture << u"1"_s << 100 << 50 << failed;
        QTest::newRow("missing source") << QByteArray() << u"1"_s << 100 << 50 << failed;
        // The size rows use a real picture, so the failure can only come from the size.
        QTest::newRow("zero width") << QByteArray("picture") << u"1"_s << 0 << 50 << failed;
        QTest::newRow("negative height") << QByteArray("picture") << u"1"_s << 100 << -5 << failed;
        // A missing ID has a status of its own, apart from Failed, although picture and size are
        // good.
        QTest::newRow("no record ID")
            << QByteArray("picture") << QString() << 100 << 50 << int(PictureResult::Status::NoRecordId);
    }

    void setPictureWritesNothingOnFailure()
    {
        QFETCH(QByteArray, sourceBytes);
        QFETCH(QString, id);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, status);
        const QString source = sourcePath(u"source.jpg"_s);
        // The file of the previous row is still there, as init() clears only the catalog. Without
        // the removal the "missing source" row would find the bytes of "not a picture".
        QFile::remove(source);
        if (sourceBytes == "picture") {
            QVERIFY(writePicture(source, QSize(40, 20), kInk));
        } else if (!sourceBytes.isEmpty()) {
            QFile f(source);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(sourceBytes);
        }
        const PictureResult r = ImageStore::setPicture(m_catalog, u"F_TImage"_s, id, width, height, source);
        QCOMPARE(int(r.status), status);
        if (r.status == PictureResult::Status::Failed)
            QVERIFY(!r.errorText.isEmpty());
        // init() did not make these folders, and listing a folder that does not exist gives an
        // empty list. The check therefore holds whether or not the failing call created them.
        QVERIFY(QDir(m_catalog + u"/Data/Img"_s).entryList(QDir::Files).isEmpty());
        QVERIFY(QDir(m_catalog + u"/Data/Original"_s).entryList(QDir::Files).isEmpty());
    }

    void setPictureFromSchema_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("status");
        QTest::addColumn<QSize>("size");
        const int written = int(PictureResult::Status::Written);
        QTest::newRow("master entry")
            << int(FieldLevel::Master) << u"tblCurrent6_TImage"_s << written << QSize(100, 50);
        QTest::newRow("detail entry")
            << int(FieldLevel::Details) << u"tblDetails5_TImage"_s << written << QSize(60, 80);
        // The level picks the field list, and there is no fallback to the other one: the entry
        // exists among the details but is not found from the master side.
        QTest::newRow("detail field asked in master list")
            << int(FieldLevel::Master) << u"tblDetails5_TImage"_s << int(PictureResult::Status::NoFieldEntry)
            << QSize();
        QTest::newRow("no such field") << int(FieldLevel::Master) << u"tblCurrent9_TImage"_s
                                       << int(PictureResult::Status::NoFieldEntry) << QSize();
        // The entry is found but its width cannot be read. That is Failed and not NoFieldEntry.
        QTest::newRow("width is no number") << int(FieldLevel::Master) << u"tblCurrent7_TImage"_s
                                            << int(PictureResult::Status::Failed) << QSize();
    }

    void setPictureFromSchema()
    {
        QFETCH(int, level);
        QFETCH(QString, field);
        QFETCH(int, status);
        QFETCH(QSize, size);
        // The replacement slips a third entry in at the end of the master list, where its closing
        // tag meets the details. If that text were not found, nothing would be inserted and the
        // last row would report NoFieldEntry.
        const TableSchema schema = TableSchema::fromText(
            schemaWithImageFields(u"tblCurrent6_TImage"_s, u"100"_s, u"50"_s, u"tblDetails5_TImage"_s,
                                  u"60"_s, u"80"_s)
                .replace(
                    u"</Fields><Details>"_s,
                    u"<Field><Name>tblCurrent7_TImage</Name><Width>wide</Width><Height>50</Height></Field>"
                    "</Fields><Details>"_s));
        const QString source = sourcePath(u"schema.jpg"_s);
        QVERIFY(writePicture(source, QSize(300, 300), kInk));
        const PictureResult r =
            ImageStore::setPicture(m_catalog, schema, FieldLevel(level), field, u"4"_s, source);
        QCOMPARE(int(r.status), status);
        if (r.written()) {
            // The size is the box from the schema and not the picture's share of it: the square
            // source covers 60x60 of the 60x80 detail thumbnail.
            QCOMPARE(QImage(r.thumbnailPath).size(), size);
        } else {
            QVERIFY(!QFile::exists(ImageStore::thumbnailPath(m_catalog, field, u"4"_s)));
            // The message has to quote the value that could not be read, so the user can find it
            // in the schema.
            if (r.status == PictureResult::Status::Failed)
                QVERIFY(r.errorText.contains(u"wide"_s));
        }
    }
};

// The .moc include below is needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestImageStore)
#include "tst_imagestore.moc"
