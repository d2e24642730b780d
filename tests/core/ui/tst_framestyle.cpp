// The application's style: the frame's repeated standard icons are made once, when first needed,
// and look as the base style's own (the bar arrows drawn alike); over Fusion the bars and the tab
// frame look as Fusion draws them; every other icon and element comes from the base style.

#include "core/ui/framestyle.h"

#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>

using namespace vellumix;

namespace {

// Fusion, counting what is asked of it.
class CountingStyle final : public QProxyStyle
{
public:
    // QProxyStyle takes ownership of the style it is given, so the Fusion instance needs no other
    // owner.
    CountingStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    QIcon standardIcon(StandardPixmap which, const QStyleOption *option, const QWidget *widget) const override
    {
        // The override is const, hence the mutable counter; only requests for standard icons are
        // counted.
        ++asked;
        return QProxyStyle::standardIcon(which, option, widget);
    }
    mutable int asked = 0;
};

// The largest difference of one colour channel between two pictures of the same size.
int largestDifference(const QImage &a, const QImage &b)
{
    // Channels differ by 255 at most, so 256 is above any tolerance and pictures of unequal size
    // never pass as alike.
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // Keeps the largest single difference and not a sum: (10, 20, 30) against (10, 25, 28)
            // gives 5. Alpha is not compared.
            largest = std::max(
                {largest, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

// Both pictures in a comparison start from the same opaque grey, so they differ only by what the
// two styles paint.
QImage painted(const QSize &size, const std::function<void(QPainter &)> &paint)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(239, 239, 239));
    QPainter painter(&image);
    paint(painter);
    // Painting has to be finished before the image is handed to the caller.
    painter.end();
    return image;
}

} // namespace

// Each test makes a FrameStyle of its own. The one test that changes the application's style is
// declared last, and Qt Test runs the slots in that order, so the others do not see the change.
class TestFrameStyle final : public QObject
{
    Q_OBJECT

    static QImage image(const QIcon &icon) { return icon.pixmap(16, 16).toImage(); }

private Q_SLOTS:
    void keptIconsLookAsTheBaseStyles_data()
    {
        QTest::addColumn<int>("icon");
        QTest::addColumn<bool>("rightToLeft");
        for (const auto icon : {QStyle::SP_TitleBarNormalButton, QStyle::SP_TitleBarCloseButton,
                                QStyle::SP_DockWidgetCloseButton}) {
            QTest::addRow("%d left to right", int(icon)) << int(icon) << false;
            QTest::addRow("%d right to left", int(icon)) << int(icon) << true;
        }
    }

    void keptIconsLookAsTheBaseStyles()
    {
        QFETCH(int, icon);
        QFETCH(bool, rightToLeft);
        const auto which = QStyle::StandardPixmap(icon);
        QVERIFY(FrameStyle::isKept(which));
        FrameStyle style;
        QWidget widget;
        // No style option is passed, so the widget is the only source of the layout direction.
        widget.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        const QIcon first = style.standardIcon(which, nullptr, &widget);
        QVERIFY(!first.isNull());
        QCOMPARE(image(first), image(style.baseStyle()->standardIcon(which, nullptr, &widget)));
        // Asked again, the same icon comes back without being made anew.
        QCOMPARE(style.standardIcon(which, nullptr, &widget).cacheKey(), first.cacheKey());
    }

    void keptIconsAreMadeWhenFirstNeeded()
    {
        FrameStyle style;
        // The style owns this object once it is set as base, so the pointer is good only until the
        // base is replaced further down.
        auto *counting = new CountingStyle;
        style.setBaseStyle(counting);
        QIcon icon = style.standardIcon(QStyle::SP_TitleBarCloseButton);
        const QIcon copy = icon;
        // Neither asking for the icon nor copying it has reached the base style yet.
        QCOMPARE(counting->asked, 0);
        QVERIFY(!icon.isNull());
        QVERIFY(!icon.pixmap(16, 16).isNull());
        // One request covers both checks above, the one for emptiness and the one for the picture.
        QCOMPARE(counting->asked, 1);
        // Copies share what was made.
        QVERIFY(!copy.pixmap(16, 16).isNull());
        QCOMPARE(counting->asked, 1);
        // An icon outlives its style: one made after the style is gone is empty, not a crash.
        QIcon orphan = style.standardIcon(QStyle::SP_TitleBarNormalButton);
        style.setBaseStyle(nullptr);
        // The replaced base style is deleted through deleteLater(), and no event loop runs here to
        // carry that out. Without this call the base style would still be alive when the orphan is
        // first drawn.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(orphan.pixmap(16, 16).isNull());
    }

    void barArrowsHaveTheBaseStylesShape_data()
    {
        QTest::addColumn<int>("icon");
        QTest::addRow("across") << int(QStyle::SP_ToolBarHorizontalExtensionButton);
        QTest::addRow("down") << int(QStyle::SP_ToolBarVerticalExtensionButton);
    }

    void barArrowsHaveTheBaseStylesShape()
    {
        QFETCH(int, icon);
        const auto which = QStyle::StandardPixmap(icon);
        QVERIFY(FrameStyle::isKept(which));
        FrameStyle style;
        const QIcon own = style.standardIcon(which);
        const QIcon base = style.baseStyle()->standardIcon(which);
        // Several sizes are tried because an icon may answer with a smaller size than the one
        // asked for, and the two have to agree on that as well.
        for (const int side : {8, 12, 16, 24})
            QCOMPARE(own.actualSize(QSize(side, side)), base.actualSize(QSize(side, side)));
        // Drawn, in the window text's colour, on a clear ground.
        const QImage arrow = own.pixmap(16, 16).toImage();
        QCOMPARE(arrow.size(), own.actualSize(QSize(16, 16)));
        int inked = 0;
        for (int y = 0; y < arrow.height(); ++y)
            for (int x = 0; x < arrow.width(); ++x)
                inked += qAlpha(arrow.pixel(x, y)) > 128;
        QVERIFY(inked > 10);
        QVERIFY(inked < arrow.width() * arrow.height() / 2);
    }

    void barArrowPointsTheOtherWayRightToLeft()
    {
        FrameStyle style;
        QWidget ltr;
        QWidget rtl;
        rtl.setLayoutDirection(Qt::RightToLeft);
        const auto arrow = QStyle::SP_ToolBarHorizontalExtensionButton;
        const QImage right = style.standardIcon(arrow, nullptr, &ltr).pixmap(16, 16).toImage();
        const QImage left = style.standardIcon(arrow, nullptr, &rtl).pixmap(16, 16).toImage();
        // A symmetrical picture would pass the mirror check below even if the direction had no
        // effect, so the two must first differ.
        QVERIFY(right != left);
        // Flipped left to right only, and compared with no tolerance.
        QCOMPARE(largestDifference(left, right.mirrored(true, false)), 0);
    }

    void barsAndTabFrameLookAsFusionDrawsThem_data()
    {
        QTest::addColumn<int>("area");
        QTest::addColumn<int>("position");
        using P = QStyleOptionToolBar;
        const std::pair<const char *, Qt::ToolBarArea> areas[] = {{"top", Qt::TopToolBarArea},
                                                                  {"bottom", Qt::BottomToolBarArea},
                                                                  {"left", Qt::LeftToolBarArea},
                                                                  {"right", Qt::RightToolBarArea},
                                                                  {"floating", Qt::NoToolBarArea}};
        const std::pair<const char *, P::ToolBarPosition> positions[] = {
            {"alone", P::OnlyOne}, {"first", P::Beginning}, {"middle", P::Middle}, {"last", P::End}};
        for (const auto &[areaName, area] : areas)
            for (const auto &[positionName, position] : positions)
                QTest::addRow("%s, %s", areaName, positionName) << int(area) << int(position);
        // An area of -1 is no tool bar area and marks the tab frame case; its position is not
        // used. With five areas of four positions each, there are 21 rows.
        QTest::addRow("tab frame") << -1 << 0;
    }

    void barsAndTabFrameLookAsFusionDrawsThem()
    {
        QFETCH(int, area);
        QFETCH(int, position);
        FrameStyle style;
        style.setBaseStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        // Without this, a style that passed everything on to its base would match Fusion
        // trivially.
        QVERIFY(style.drawsFrame());
        // A second Fusion instance serves as the reference; the one above belongs to the style
        // under test.
        std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        QMainWindow window;
        QToolBar *bar = window.addToolBar(QStringLiteral("bar"));
        QTabWidget tabs;

        QImage own;
        QImage theirs;
        if (area < 0) {
            QStyleOptionTabWidgetFrame frame;
            frame.initFrom(&tabs);
            frame.rect = QRect(0, 0, 420, 300);
            frame.shape = QTabBar::RoundedNorth;
            own = painted({420, 300}, [&](QPainter &p) {
                style.drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &p, &tabs);
            });
            theirs = painted({420, 300}, [&](QPainter &p) {
                fusion->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &p, &tabs);
            });
        } else {
            const bool across = area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea;
            QStyleOptionToolBar option;
            option.initFrom(bar);
            // Top and bottom bars lie flat, 420 by 30; left, right and floating ones stand
            // upright, 32 by 300.
            option.rect = across ? QRect(0, 0, 420, 30) : QRect(0, 0, 32, 300);
            // The orientation flag is set or cleared outright, so that it agrees with the
            // rectangle whatever initFrom() took from the bar.
            option.state = across ? (option.state | QStyle::State_Horizontal)
                                  : (option.state & ~QStyle::State_Horizontal);
            option.toolBarArea = Qt::ToolBarArea(area);
            option.positionOfLine = QStyleOptionToolBar::ToolBarPosition(position);
            const QSize size = option.rect.size();
            own =
                painted(size, [&](QPainter &p) { style.drawControl(QStyle::CE_ToolBar, &option, &p, bar); });
            theirs = painted(size,
                             [&](QPainter &p) { fusion->drawControl(QStyle::CE_ToolBar, &option, &p, bar); });
        }
        // Gradients may round one step apart; a missing or misplaced line is far more.
        QVERIFY2(largestDifference(own, theirs) <= 2,
                 qPrintable(QString::number(largestDifference(own, theirs))));
    }

    void otherStylesDrawTheirOwnFrame()
    {
        FrameStyle style;
        style.setBaseStyle(QStyleFactory::create(QStringLiteral("Windows")));
        // With another base the frame is left to that base, which is why the comparison below
        // allows no difference at all, not even the 2 accepted over Fusion.
        QVERIFY(!style.drawsFrame());
        std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
        QTabWidget tabs;
        QStyleOptionTabWidgetFrame frame;
        frame.initFrom(&tabs);
        frame.rect = QRect(0, 0, 200, 120);
        frame.shape = QTabBar::RoundedNorth;
        const QImage own = painted({200, 120}, [&](QPainter &p) {
            style.drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &p, &tabs);
        });
        const QImage theirs = painted({200, 120}, [&](QPainter &p) {
            windows->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &p, &tabs);
        });
        QCOMPARE(largestDifference(own, theirs), 0);
    }

    void otherIconsComeFromTheBaseStyle()
    {
        FrameStyle style;
        const auto which = QStyle::SP_MessageBoxWarning;
        // The icon has to be outside the kept set, or this would test the same path as the kept
        // icons.
        QVERIFY(!FrameStyle::isKept(which));
        QCOMPARE(image(style.standardIcon(which)), image(style.baseStyle()->standardIcon(which)));
    }

    void theApplicationKeepsItsStyle()
    {
        // Noted first, because after setStyle() the application's style is the new one.
        const QString before = QApplication::style()->name();
        auto *style = new FrameStyle;
        // The application takes ownership of the style, so it is not deleted here.
        QApplication::setStyle(style);
        // Created after the change and given no style of its own, so it shows what widgets get
        // from the application.
        const QToolBar bar;
        QCOMPARE(bar.style(), style);
        // The base is the style the application used before.
        QCOMPARE(style->baseStyle()->name(), before);
    }
};

// Supplies main() with a QApplication, which the widgets and styles here need.
QTEST_MAIN(TestFrameStyle)
#include "tst_framestyle.moc"
