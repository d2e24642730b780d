// The application's style: the frame's repeated standard icons are made once and look as the base
// style's own; every other icon comes from the base style.

#include "core/ui/framestyle.h"

#include <QApplication>
#include <QTest>
#include <QToolBar>
#include <QWidget>

using namespace vellumix;

class TestFrameStyle final : public QObject
{
    Q_OBJECT

    static QImage image(const QIcon &icon) { return icon.pixmap(16, 16).toImage(); }

private Q_SLOTS:
    void keptIconsLookAsTheBaseStyles_data()
    {
        QTest::addColumn<int>("icon");
        QTest::addColumn<bool>("rightToLeft");
        for (const auto icon : {QStyle::SP_ToolBarHorizontalExtensionButton,
                                QStyle::SP_ToolBarVerticalExtensionButton, QStyle::SP_TitleBarNormalButton,
                                QStyle::SP_TitleBarCloseButton, QStyle::SP_DockWidgetCloseButton}) {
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
        widget.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        const QIcon first = style.standardIcon(which, nullptr, &widget);
        QVERIFY(!first.isNull());
        QCOMPARE(image(first), image(style.baseStyle()->standardIcon(which, nullptr, &widget)));
        // Asked again, the same icon comes back without being made anew.
        QCOMPARE(style.standardIcon(which, nullptr, &widget).cacheKey(), first.cacheKey());
    }

    void directionsAreKeptApart()
    {
        FrameStyle style;
        QWidget ltr;
        QWidget rtl;
        rtl.setLayoutDirection(Qt::RightToLeft);
        const auto arrow = QStyle::SP_ToolBarHorizontalExtensionButton;
        QCOMPARE(image(style.standardIcon(arrow, nullptr, &rtl)),
                 image(style.baseStyle()->standardIcon(arrow, nullptr, &rtl)));
        QCOMPARE(image(style.standardIcon(arrow, nullptr, &ltr)),
                 image(style.baseStyle()->standardIcon(arrow, nullptr, &ltr)));
    }

    void otherIconsComeFromTheBaseStyle()
    {
        FrameStyle style;
        const auto which = QStyle::SP_MessageBoxWarning;
        QVERIFY(!FrameStyle::isKept(which));
        QCOMPARE(image(style.standardIcon(which)), image(style.baseStyle()->standardIcon(which)));
    }

    void theApplicationKeepsItsStyle()
    {
        const QString before = QApplication::style()->name();
        auto *style = new FrameStyle;
        QApplication::setStyle(style);
        const QToolBar bar;
        QCOMPARE(bar.style(), style);
        // The base is the style the application used before.
        QCOMPARE(style->baseStyle()->name(), before);
    }
};

QTEST_MAIN(TestFrameStyle)
#include "tst_framestyle.moc"
