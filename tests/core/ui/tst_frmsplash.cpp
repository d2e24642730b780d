// The splash and about window: its size and flags, the version label, the double click, the
// picture painted on another thread and the pictures kept between starts.

#include "core/ui/tfrmsplash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using namespace Qt::StringLiterals;
using namespace vellumix;

class TestFrmSplash final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowShape()
    {
        TfrmSplash splash;
        QCOMPARE(splash.size(), QSize(497, 299));
        QVERIFY(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(splash.objectName(), u"frmSplash"_s);
    }

    void versionLabelOnShow()
    {
        TfrmSplash splash;
        QVERIFY(splash.buildLabel()->text().isEmpty());
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        // The build's own version; "0000" only when the build gives none.
        QCOMPARE(TfrmSplash::versionString(), QStringLiteral(VELLUMIX_VERSION));
        QCOMPARE(splash.buildLabel()->text(), u"Version: "_s + QStringLiteral(VELLUMIX_VERSION));
    }

    void centredOnTheDesktop()
    {
        TfrmSplash splash;
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        const QRect screen = splash.screen()->geometry();
        QVERIFY(qAbs(splash.geometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(splash.geometry().center().y() - screen.center().y()) <= 1);
    }

    void doubleClickOnThePictureCloses()
    {
        TfrmSplash splash;
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        auto *picture = splash.findChild<QLabel *>(u"imgSplash"_s);
        QVERIFY(picture);
        QTest::mouseClick(picture, Qt::LeftButton);
        QVERIFY(splash.isVisible());
        QTest::mouseDClick(picture, Qt::LeftButton);
        QVERIFY(!splash.isVisible());
    }

    void pictureIsPainted()
    {
        const QImage image = TfrmSplash::programPicture({497, 299});
        QCOMPARE(image.size(), QSize(497, 299));
        // A painted picture, not an empty or one-coloured one.
        QSet<QRgb> colours;
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, image.height() / 2));
        QVERIFY(colours.size() > 10);
    }

    void pictureFromAnotherThread()
    {
        // The program paints the picture on a thread of its own while it starts: the picture must
        // be the one the splash would paint itself, and the splash shows it as it is.
        QImage there;
        std::thread painter([&there] { there = TfrmSplash::programPicture(TfrmSplash::pictureSize()); });
        painter.join();
        const QImage here = TfrmSplash::programPicture(TfrmSplash::pictureSize());
        QCOMPARE(there.size(), QSize(497, 299));
        QCOMPARE(there, here);
        TfrmSplash given(there);
        TfrmSplash own;
        const QImage shown = given.findChild<QLabel *>(u"imgSplash"_s)->pixmap().toImage();
        QCOMPARE(shown.convertToFormat(QImage::Format_RGB32), own.findChild<QLabel *>(u"imgSplash"_s)
                                                                  ->pixmap()
                                                                  .toImage()
                                                                  .convertToFormat(QImage::Format_RGB32));
        QCOMPARE(shown.convertToFormat(QImage::Format_RGB32), here);
    }

    void keptPicturesArePaintedOnceThenRead()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QSize size = TfrmSplash::pictureSize();
        const QImage painted = TfrmSplash::programPicture(size);
        const QImage paintedIcon = TfrmSplash::programIconImage(painted);

        // The first start paints them and keeps them.
        const TfrmSplash::Pictures first = TfrmSplash::keptPictures(size, folder.path());
        QCOMPARE(first.picture, painted);
        QCOMPARE(first.icon, paintedIcon);
        const QString path = QDir(folder.path()).filePath(TfrmSplash::pictureFileName());
        QVERIFY(QFile::exists(path));
        QCOMPARE(TfrmSplash::keptPictures(size, folder.path()).picture, painted);

        // A later start reads what was kept: a pixel changed in the file comes back changed. The
        // icon's rows close the file; the picture's last pixel comes just before them.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const qint64 lastPixel = file.size() - (8 + 64 * 64 * 4) - 4;
        QVERIFY(file.seek(lastPixel));
        QVERIFY(file.write(QByteArray(4, '\x7f')) == 4);
        file.close();
        const TfrmSplash::Pictures kept = TfrmSplash::keptPictures(size, folder.path());
        QCOMPARE(kept.picture.pixel(size.width() - 1, size.height() - 1), qRgb(0x7f, 0x7f, 0x7f));
        QCOMPARE(kept.icon, paintedIcon);
    }

    void damagedOrOtherPicturesArePaintedAnew_data()
    {
        QTest::addColumn<int>("damage");
        QTest::addRow("cut short") << 0;
        QTest::addRow("not such a file") << 1;
        QTest::addRow("painted for another size") << 2;
    }

    void damagedOrOtherPicturesArePaintedAnew()
    {
        QFETCH(int, damage);
        QTemporaryDir folder;
        const QString path = QDir(folder.path()).filePath(TfrmSplash::pictureFileName());
        const QSize size = TfrmSplash::pictureSize();
        TfrmSplash::keptPictures(size, folder.path());
        const qint64 whole = QFileInfo(path).size();
        if (damage == 0) {
            QFile file(path);
            QVERIFY(file.resize(whole / 2));
        } else if (damage == 1) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray(int(whole), 'x'));
        } else {
            TfrmSplash::keptPictures(QSize(200, 120), folder.path());
        }
        const TfrmSplash::Pictures again = TfrmSplash::keptPictures(size, folder.path());
        QCOMPARE(again.picture, TfrmSplash::programPicture(size));
        QCOMPARE(again.icon, TfrmSplash::programIconImage(again.picture));
        // And the file is whole again.
        QCOMPARE(QFileInfo(path).size(), whole);
    }

    void picturesWithoutAWritableFolder()
    {
        // A folder that cannot be made (a file stands in its place): painted each time.
        QTemporaryDir folder;
        const QString blocked = QDir(folder.path()).filePath(u"blocked"_s);
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QSize size = TfrmSplash::pictureSize();
        const TfrmSplash::Pictures pictures =
            TfrmSplash::keptPictures(size, QDir(blocked).filePath(u"cache"_s));
        QCOMPARE(pictures.picture, TfrmSplash::programPicture(size));
        QVERIFY(!pictures.icon.isNull());
    }

    void iconIsTheSmallPicture()
    {
        TfrmSplash splash;
        const QIcon icon = splash.programIcon();
        QVERIFY(!icon.isNull());
        QVERIFY(icon.availableSizes().contains(QSize(64, 64)));
        // The picture's ground and emblem survive the scaling: dark at the edge, light inside.
        const QImage small = icon.pixmap(64, 64).toImage();
        QCOMPARE(small.size(), QSize(64, 64));
        QSet<QRgb> colours;
        for (int x = 0; x < small.width(); ++x)
            colours.insert(small.pixel(x, small.height() / 2));
        QVERIFY(colours.size() > 10);
        QVERIFY(qGray(small.pixel(1, 1)) < qGray(small.pixel(small.width() / 4, small.height() / 2)));
    }

    void versionLabelIsLightOnTheDarkGround()
    {
        TfrmSplash splash;
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        const QColor text = splash.buildLabel()->palette().color(QPalette::WindowText);
        QVERIFY(qGray(text.rgb()) > 200);
        QVERIFY(text.alpha() < 255);
    }
};

QTEST_MAIN(TestFrmSplash)
#include "tst_frmsplash.moc"
