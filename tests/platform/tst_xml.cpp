// XML helpers: creating lookup, absent elements, declared encodings, cp1251 output.

#include "platform/cp1251.h"
#include "platform/xml.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;

// Exercises the XML helpers on small documents built in memory. The first tests cover lookup and
// editing: child() adds what is missing, while findChild() and childText() leave the tree as it
// is. The later ones cover parsing from text and from bytes, then writing. The last test joins
// both directions, sending one document through toBytes() and parseBytes() and comparing the
// result.
class TestXml final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void childCreatesMissing()
    {
        QDomDocument doc = xml::parse(u"<Table><Fields/></Table>"_s);
        QVERIFY(!doc.isNull());
        QDomElement root = doc.documentElement();
        QDomElement fields = xml::child(root, u"Fields"_s);
        QCOMPARE(fields, root.firstChildElement(u"Fields"_s)); // existing one found, none added
        QCOMPARE(root.childNodes().count(), 1);
        // A path with slashes is walked step by step. General is added to the root and Disabled to
        // General, so the root goes from one child to two, not three.
        QDomElement disabled = xml::child(root, u"General/Disabled"_s);
        QVERIFY(!disabled.isNull());
        QCOMPARE(disabled.tagName(), u"Disabled"_s);
        QCOMPARE(disabled.parentNode().toElement().tagName(), u"General"_s);
        QCOMPARE(root.childNodes().count(), 2);
        // A second lookup finds what the first created.
        QCOMPARE(xml::child(root, u"General/Disabled"_s), disabled);
        QCOMPARE(root.childNodes().count(), 2);
    }

    void childCreatesRoot()
    {
        QDomDocument doc;
        // The document is still empty, so the element becomes its root.
        QDomElement root = xml::child(doc, u"Order"_s);
        QCOMPARE(doc.documentElement(), root);
        QCOMPARE(root.tagName(), u"Order"_s);
    }

    void childTextOfAbsent()
    {
        const QDomDocument doc = xml::parse(u"<r><Name>Каталог</Name><Empty/></r>"_s);
        const QDomElement root = doc.documentElement();
        QCOMPARE(xml::childText(root, u"Name"_s), u"Каталог"_s);
        // QCOMPARE treats null and empty strings as equal, so an empty element and an absent one
        // look the same here.
        QCOMPARE(xml::childText(root, u"Empty"_s), QString());
        QCOMPARE(xml::childText(root, u"Missing"_s), QString());
        QCOMPARE(xml::childText(root, u"Missing/Deeper"_s), QString());
        QVERIFY(xml::findChild(root, u"Missing"_s).isNull());
        QCOMPARE(root.childNodes().count(), 2); // nothing created by reading
    }

    void setChildTextReplaces()
    {
        QDomDocument doc = xml::parse(u"<r><Name>old<b>x</b></Name></r>"_s);
        xml::setChildText(doc.documentElement(), u"Name"_s, u"new & <ok>"_s);
        QCOMPARE(xml::childText(doc.documentElement(), u"Name"_s), u"new & <ok>"_s);
        // The old content was a text node and a <b> element; both must go, leaving the single new
        // text node.
        QCOMPARE(doc.documentElement().firstChildElement().childNodes().count(), 1);
    }

    void parseDeclaredEncoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        // In windows-1251 the letter ё (0xB8) lies apart from the block А to я (0xC0 to 0xFF), so
        // it is tested separately.
        QTest::newRow("windows-1251") << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"
                                                    "<r><Name>\xCA\xE0\xF2\xE0\xEB\xEE\xE3 \xB8</Name></r>")
                                      << u"Каталог ё"_s;
        QTest::newRow("WINDOWS-1251 single quotes")
            << QByteArray("<?xml version='1.0' encoding='WINDOWS-1251'?><r><Name>\xC0</Name></r>") << u"А"_s;
        QTest::newRow("utf-8") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><Name>"
                                             "\xD0\x9A\xD0\xB0\xD1\x82</Name></r>")
                               << u"Кат"_s;
        QTest::newRow("no declaration is utf-8") << QByteArray("<r><Name>\xD0\x81</Name></r>") << u"Ё"_s;
        // The bytes D0 81 are one letter, Ё, in UTF-8 but would be two characters in windows-1251,
        // so the row shows which encoding won.
        QTest::newRow("bom beats declaration") << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\""
                                                             "windows-1251\"?><r><Name>\xD0\x81</Name></r>")
                                               << u"Ё"_s;
        // 20013 is 0x4E2D, a character windows-1251 cannot hold; a reference must still produce
        // it.
        QTest::newRow("character reference")
            << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1251\"?><r><Name>&#20013;</Name></r>")
            << u"\u4E2D"_s;
    }

    void parseDeclaredEncoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QString error;
        const QDomDocument doc = xml::parseBytes(bytes, &error);
        QVERIFY2(!doc.isNull(), qPrintable(error));
        QCOMPARE(xml::childText(doc.documentElement(), u"Name"_s), name);
    }

    void parseErrors()
    {
        QString error;
        QVERIFY(xml::parse(u"<r><unclosed></r>"_s, &error).isNull());
        QVERIFY(!error.isEmpty());
        error.clear();
        // Parsing must fail rather than fall back to another encoding, and the message has to name
        // the one that was not recognised.
        QVERIFY(xml::parseBytes("<?xml version=\"1.0\" encoding=\"x-no-such\"?><r/>", &error).isNull());
        QVERIFY(error.contains(u"x-no-such"_s));
    }

    void toTextProlog()
    {
        // The source declares UTF-8, yet the output declares windows-1251: the prolog is replaced,
        // not copied. Nested elements are indented by two spaces.
        const QDomDocument doc = xml::parse(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><a>1</a></r>"_s);
        QCOMPARE(xml::toText(doc), u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                                   u"<r>\n"
                                   u"  <a>1</a>\n"
                                   u"</r>\n"_s);
    }

    void toBytesRoundTrip()
    {
        QDomDocument doc;
        // Ё and € exist in windows-1251, the other two characters do not. The last one is a
        // surrogate pair in a QString and must become one reference, not two.
        xml::setChildText(xml::child(doc, u"r"_s), u"Name"_s, u"Ёлка € 中 \U0001D11E"_s);
        QDomElement root = doc.documentElement();
        root.setAttribute(u"title"_s, u"ω"_s);
        const QByteArray bytes = xml::toBytes(doc);
        QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"));
        // The references are decimal: 0x4E2D is 20013 and 0x1D11E is 119070.
        QVERIFY(bytes.contains("\xA8\xEB\xEA\xE0 \x88 &#20013; &#119070;"));
        // Attribute values need the same treatment as element text: ω is U+03C9, which is 969.
        QVERIFY(bytes.contains("title=\"&#969;\""));
        // Plain cp1251: no byte sequence of UTF-8 Cyrillic.
        QVERIFY(!bytes.contains("\xD0"));
        const QDomDocument back = xml::parseBytes(bytes);
        QCOMPARE(xml::childText(back.documentElement(), u"Name"_s), u"Ёлка € 中 \U0001D11E"_s);
        QCOMPARE(back.documentElement().attribute(u"title"_s), u"ω"_s);
        QCOMPARE(xml::toText(back), xml::toText(doc));
    }
};

QTEST_GUILESS_MAIN(TestXml)
#include "tst_xml.moc"
