// The splash and about window: its size and flags, the version label, the double click.

#include "core/ui/tfrmsplash.h"

#include <QIcon>
#include <QLabel>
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
