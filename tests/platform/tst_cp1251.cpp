// Windows-1251 conversion: the table against Qt's own codec, round trips, lacking characters.

#include "platform/cp1251.h"

#include <QTest>
#include <QTextCodec>

using namespace Qt::StringLiterals;
using namespace vellumix;

// Holds the Windows-1251 conversion against Qt's codec and against fixed tables. The loops cover
// every byte and the characters below the surrogates, while the data-driven cases pin down what
// happens to characters the page lacks and how upper-casing behaves. The slots share no state and
// can run in any order.
class TestCp1251 final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void allBytesMatchQtCodec()
    {
        QTextCodec *codec = QTextCodec::codecForName("windows-1251");
        QVERIFY(codec);
        for (int b = 0; b < 256; ++b) {
            // The count-and-fill constructor makes a one-byte array even for NUL.
            const QByteArray one(1, char(b));
            QCOMPARE(cp1251::toUnicode(one), codec->toUnicode(one));
        }
    }

    void allBytesRoundTrip()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        const QString text = cp1251::toUnicode(all);
        QCOMPARE(text.size(), 256);
        QVERIFY(cp1251::canEncode(text));
        QCOMPARE(cp1251::fromUnicode(text), all);
        // The bytes include & and <, so the XML form must leave markup characters alone and
        // replace only what the page lacks.
        QCOMPARE(cp1251::fromUnicodeXml(text), all);
    }

    void encodeMatchesQtCodec()
    {
        // Every BMP character the code page has encodes as Qt's codec does.
        QTextCodec *codec = QTextCodec::codecForName("windows-1251");
        int encodable = 0;
        // Stops before the surrogates, which are not characters on their own.
        for (char32_t u = 1; u < 0xD800; ++u) {
            const QString s{QChar(char16_t(u))};
            if (!cp1251::canEncode(s))
                continue;
            ++encodable;
            QCOMPARE(cp1251::fromUnicode(s), codec->fromUnicode(s));
        }
        // Without this total the loop would also pass if canEncode() refused everything.
        QCOMPARE(encodable, 255); // 256 bytes, NUL excluded from the loop
    }

    void lacking_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("cjk") << u"a\u4E2Db"_s << QByteArray("a?b") << QByteArray("a&#20013;b");
        QTest::newRow("greek") << u"\u03A9"_s << QByteArray("?") << QByteArray("&#937;");
        // Two UTF-16 units but one character: a single ? in the plain form, and one reference to
        // U+1D11E, which is 119070 in decimal.
        QTest::newRow("surrogate pair")
            << u"x\U0001D11Ey"_s << QByteArray("x?y") << QByteArray("x&#119070;y");
        // A surrogate without its partner is replaced by its own unit value, 0xD800 = 55296.
        QTest::newRow("lone surrogate")
            << QString(QChar(char16_t(0xD800))) << QByteArray("?") << QByteArray("&#55296;");
        QTest::newRow("cyrillic and euro kept")
            << u"Ёж €"_s << QByteArray("\xA8\xE6\x20\x88") << QByteArray("\xA8\xE6\x20\x88");
    }

    void lacking()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, xml);
        QCOMPARE(cp1251::fromUnicode(text), plain);
        QCOMPARE(cp1251::fromUnicodeXml(text), xml);
        // The two forms differ exactly when something was replaced, as a ? never equals a
        // reference; so equal columns mean the text is encodable.
        QCOMPARE(cp1251::canEncode(text), plain == xml);
    }

    void upper_data()
    {
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("upper");
        QTest::newRow("ascii") << u"abc xyz"_s << u"ABC XYZ"_s;
        QTest::newRow("russian") << u"абвгдежзийклмнопрстуфхцчшщъыьэюя"_s
                                 << u"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"_s;
        QTest::newRow("yo") << u"ё"_s << u"Ё"_s;
        QTest::newRow("other cyrillic of the page") << u"ђѓљњќћџўіґєїјѕ"_s << u"ЂЃЉЊЌЋЏЎІҐЄЇЈЅ"_s;
        // µ would become Greek Μ, which the page lacks: it stays.
        QTest::newRow("micro stays") << u"µ"_s << u"µ"_s;
        // Only characters of the page are kept from leaving it; ω is outside already and gets its
        // normal capital.
        QTest::newRow("outside the page") << u"ω"_s << u"Ω"_s;
    }

    void upper()
    {
        QFETCH(QString, lower);
        QFETCH(QString, upper);
        QCOMPARE(cp1251::upper(lower), upper);
        // The overload for a single UTF-16 unit must agree with the string one; it is tried on the
        // first character, so no row may be empty.
        QCOMPARE(QChar(cp1251::upper(lower.at(0).unicode())), upper.at(0));
    }
};

QTEST_GUILESS_MAIN(TestCp1251)
#include "tst_cp1251.moc"
