// The side tab of an auto-hidden panel: as tall as its turned text, as wide as a line of it, and
// measured anew when the text or the font changes.

#include "core/ui/sidetab.h"

#include <QFontMetrics>
#include <QTest>

using namespace vellumix;

class TestSideTab final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sizeFollowsTextAndFont()
    {
        SideTab tab(QStringLiteral("Каталоги"));
        const QSize first = tab.sizeHint();
        QCOMPARE(first, QSize(QFontMetrics(tab.font()).height() + 10,
                              QFontMetrics(tab.font()).horizontalAdvance(QStringLiteral("Каталоги")) + 24));
        QCOMPARE(tab.minimumSizeHint(), first);

        tab.setText(QStringLiteral("Каталоги и фильтры"));
        QVERIFY(tab.sizeHint().height() > first.height());
        QCOMPARE(tab.sizeHint().width(), first.width());

        QFont larger = tab.font();
        larger.setPixelSize(QFontMetrics(tab.font()).height() * 2);
        tab.setFont(larger);
        QVERIFY(tab.sizeHint().width() > first.width());
        QCOMPARE(tab.sizeHint().height(),
                 QFontMetrics(larger).horizontalAdvance(QStringLiteral("Каталоги и фильтры")) + 24);
    }
};

QTEST_MAIN(TestSideTab)
#include "tst_sidetab.moc"
