// The column palette: its text, the seven type labels with the quick-add tags, the drag format
// the master view's headers accept, and "Закрыть".

#include "schema/ui/tfrmaddcolumntools.h"

#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace vellumix;

// Tests the palette window and the format that carries a column type from it to a header. A tag
// from 0 to 6 stands for one type and is both the label's position and its tag. mimeDataFor packs
// a tag and tagOf unpacks it, giving nullopt for data that holds no valid tag. The cases share no
// state, since each builds its own palette or mime data.
class TestFrmAddColumnTools final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void labelsAndTags()
    {
        TfrmAddColumnTools palette;
        QVERIFY(palette.windowFlags() & Qt::Tool);
        QVERIFY(palette.windowFlags() & Qt::WindowStaysOnTopHint);
        QStringList texts;
        for (const QLabel *label : palette.findChildren<QLabel *>())
            texts.append(label->text());
        QVERIFY(texts.contains(u"Перетащите элемент на заголовок"_s));
        // Listed in tag order, so the position is the expected tag: 0 is "Строка" and 6 is
        // "Список".
        const QStringList captions{u"Строка"_s,  u"Число"_s,    u"Денежный формат"_s, u"Дата"_s,
                                   u"Галочка"_s, u"Картинка"_s, u"Список"_s};
        // A wrong count ends the test here, before at(tag) could go past the end.
        QCOMPARE(palette.labels().size(), 7);
        for (int tag = 0; tag < 7; ++tag) {
            QCOMPARE(palette.labels().at(tag)->tag(), tag);
            QCOMPARE(palette.labels().at(tag)->text(), captions.at(tag));
        }
    }

    void dragCarriesTheTag_data()
    {
        QTest::addColumn<int>("tag");
        for (int tag = 0; tag < 7; ++tag)
            QTest::addRow("%d", tag) << tag;
    }

    void dragCarriesTheTag()
    {
        QFETCH(int, tag);
        // The caller owns the returned mime data, hence the unique_ptr.
        std::unique_ptr<QMimeData> data(TfrmAddColumnTools::mimeDataFor(tag));
        QCOMPARE(TfrmAddColumnTools::tagOf(data.get()), std::optional<int>(tag));
    }

    void otherDragsCarryNoTag()
    {
        QCOMPARE(TfrmAddColumnTools::tagOf(nullptr), std::nullopt);
        QMimeData text;
        // "3" would be a valid tag, but it travels as plain text and not in the palette's format.
        text.setText(u"3"_s);
        QCOMPARE(TfrmAddColumnTools::tagOf(&text), std::nullopt);
        // 7 is the first value past the last tag, 6.
        std::unique_ptr<QMimeData> outOfRange(TfrmAddColumnTools::mimeDataFor(7));
        QCOMPARE(TfrmAddColumnTools::tagOf(outOfRange.get()), std::nullopt);
        QMimeData garbage;
        // The format is right here, but the content is not a number.
        garbage.setData(TfrmAddColumnTools::mimeType(), "x");
        QCOMPARE(TfrmAddColumnTools::tagOf(&garbage), std::nullopt);
    }

    void closeHides()
    {
        TfrmAddColumnTools palette;
        palette.show();
        QVERIFY(palette.isVisible());
        QCOMPARE(palette.closeButton()->text(), u"Закрыть"_s);
        palette.closeButton()->click();
        QVERIFY(!palette.isVisible());
    }
};

QTEST_MAIN(TestFrmAddColumnTools)
#include "tst_frmaddcolumntools.moc"
