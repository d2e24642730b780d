// The RTF reader and writer of catalog descriptions: the kept subset survives a write and a read,
// escapes and destinations are read as word processors write them, and hostile input is survived.

#include "platform/rtfcommon.h"
#include "platform/rtfreader.h"
#include "platform/rtfwriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>

using namespace Qt::StringLiterals;
using namespace vellumix;

namespace {

// Sets every property explicitly, including the ones that are off, so that a run inserted after a
// bold one does not inherit its look.
QTextCharFormat chars(const QString &family, double points, bool bold = false, bool italic = false,
                      bool underline = false)
{
    QTextCharFormat f;
    f.setFontFamilies(QStringList{family});
    f.setFontPointSize(points);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(italic);
    f.setFontUnderline(underline);
    return f;
}

// The margin is in pixels, while RTF holds twips at 15 per pixel: 20 becomes 300.
QTextBlockFormat para(Qt::Alignment align, double leftMargin = 0)
{
    QTextBlockFormat f;
    f.setAlignment(align);
    f.setLeftMargin(leftMargin);
    return f;
}

// Block texts joined by '\n', keeping tabs and line separators as they are.
QString rawText(const QTextDocument &doc)
{
    // QTextDocument::toPlainText() would turn line separators into line breaks and no-break spaces
    // into blanks, which would hide the differences these tests look for.
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        lines.append(b.text());
    return lines.join(u'\n');
}

// A failed read is returned as marked text, so the comparison in the calling test shows the reason
// instead of an empty string.
QString readText(const QByteArray &rtf)
{
    QTextDocument doc;
    const RtfReadResult r = RtfReader::read(rtf, doc);
    if (!r.ok)
        return u"<not read: "_s + r.errorText + u'>';
    return rawText(doc);
}

using Builder = std::function<void(QTextCursor &)>;

// The name doubles as the tag of the data row. The builder gets a cursor on an empty document and
// fills it.
struct Sample
{
    const char *name;
    Builder build;
};

// Built once at the first call. The tests pass an index into this list as their data column,
// because a std::function is not a type that test data can carry as it is.
const QList<Sample> &samples()
{
    static const QList<Sample> all = {
        {"plain ascii, default formats", [](QTextCursor &c) { c.insertText(u"Hello, world"_s); }},
        {"empty document", [](QTextCursor &) {}},
        {"cyrillic with bold italic underline runs",
         [](QTextCursor &c) {
             c.insertText(u"Обычный "_s, chars(u"Arial"_s, 10));
             c.insertText(u"жирный "_s, chars(u"Arial"_s, 10, true));
             c.insertText(u"курсив "_s, chars(u"Arial"_s, 10, false, true));
             c.insertText(u"подчёркнутый"_s, chars(u"Arial"_s, 10, false, false, true));
             c.insertText(u" всё сразу"_s, chars(u"Arial"_s, 10, true, true, true));
         }},
        {"fonts and sizes",
         [](QTextCursor &c) {
             // RTF sizes are in half points, so 10.5 is stored as 21 and needs no rounding.
             c.insertText(u"Times 10.5 "_s, chars(u"Times New Roman"_s, 10.5));
             c.insertText(u"Courier 36 "_s, chars(u"Courier New"_s, 36));
             c.insertText(u"кириллическое имя "_s, chars(u"Шрифт Тест"_s, 8));
             // Braces and a backslash in a font name would break the groups of the font table
             // unless the writer escapes them there as well.
             c.insertText(u"odd name"_s, chars(u"Odd{Font}\\Name"_s, 1));
             c.insertText(u" back to Arial"_s, chars(u"Arial"_s, 1638));
         }},
        {"alignment and left indent",
         [](QTextCursor &c) {
             c.setBlockFormat(para(Qt::AlignLeft, 0));
             c.insertText(u"left"_s, chars(u"Arial"_s, 12));
             c.insertBlock(para(Qt::AlignHCenter, 20), chars(u"Arial"_s, 12));
             c.insertText(u"centre, indent 20"_s, chars(u"Arial"_s, 12));
             c.insertBlock(para(Qt::AlignRight, 200), chars(u"Arial"_s, 12));
             c.insertText(u"right, indent 200"_s, chars(u"Arial"_s, 12));
             // 0.4 pixels at 15 twips each make 6 twips, so a fraction of a pixel has to survive
             // the conversion both ways.
             c.insertBlock(para(Qt::AlignJustify, 0.4), chars(u"Arial"_s, 12));
             c.insertText(u"justified, indent of 6 twips"_s, chars(u"Arial"_s, 12));
         }},
        {"characters the syntax uses",
         [](QTextCursor &c) {
             // The text contains the literal characters \par. They must come back as text and not
             // start a new paragraph.
             c.insertText(u"braces {and} back\\slash \\par not a word; tab\there"_s, chars(u"Arial"_s, 12));
             c.insertText(u"\u2028after a line break"_s, chars(u"Arial"_s, 12));
             c.insertText(u"1"_s, chars(u"Arial"_s, 12, true));
             // A change of format puts a control word before the run. A digit straight after it
             // would be read as its parameter, so the writer has to end the word first.
             c.insertText(u"2"_s, chars(u"Arial"_s, 12));
             // One blank after a control word belongs to the word, so a blank that starts the text
             // needs another in front of it.
             c.insertText(u" 3 leading blank"_s, chars(u"Arial"_s, 12, false, true));
             // A minus followed by a digit would likewise be taken as a negative parameter.
             c.insertText(u"-4 minus after a word"_s, chars(u"Arial"_s, 12));
         }},
        {"characters outside windows-1251",
         [](QTextCursor &c) { c.insertText(u"中文 😀 ！ €№ё\u00a0nbsp ½ Ω"_s, chars(u"Arial"_s, 12)); }},
        {"empty paragraphs keep their look",
         [](QTextCursor &c) {
             c.setBlockFormat(para(Qt::AlignHCenter));
             // An empty paragraph has no run to carry font and weight, so its look sits in the
             // block's character format and must be written from there. The sample has such a
             // paragraph at the start, in the middle and at the end.
             c.setBlockCharFormat(chars(u"Arial"_s, 20, true));
             c.insertBlock(para(Qt::AlignLeft), chars(u"Arial"_s, 12));
             c.insertText(u"between"_s, chars(u"Arial"_s, 12));
             c.insertBlock(para(Qt::AlignRight, 40), chars(u"Times New Roman"_s, 9, false, true));
             c.insertBlock(para(Qt::AlignLeft), chars(u"Arial"_s, 12, false, false, true));
         }},
    };
    return all;
}

} // namespace

class TestRtf final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < samples().size(); ++i)
            QTest::newRow(samples().at(i).name) << i;
    }

    // Compares in two ways: the dump shows that no supported formatting was lost, and writing the
    // copy again shows that the output is stable, so saving a description repeatedly does not
    // change the file.
    void roundTrip()
    {
        QFETCH(int, index);
        QTextDocument original;
        QTextCursor cursor(&original);
        samples().at(index).build(cursor);

        const QByteArray rtf = RtfWriter::write(original);
        QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1251\\deff0"));
        QTextDocument copy;
        const RtfReadResult r = RtfReader::read(rtf, copy);
        QVERIFY2(r.ok, qPrintable(r.errorText));
        // Checked before the dump, so that a lost or added paragraph shows up as a plain number.
        QCOMPARE(copy.blockCount(), original.blockCount());
        QCOMPARE(rtf::dump(copy), rtf::dump(original));
        // Writing what was read gives the same bytes again.
        QCOMPARE(RtfWriter::write(copy), rtf);
    }

    void writerEscapes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("cp1251 letters as \\'xx") << u"Жё№"_s << QByteArray("\\'c6\\'b8\\'b9");
        QTest::newRow("others as \\uN?") << u"中"_s << QByteArray("\\u20013?");
        QTest::newRow("upper half negative") << u"！"_s << QByteArray("\\u-255?");
        // Characters beyond 16 bits are written as two halves, each with its own fallback: D83D is
        // 55357 - 65536 = -10179 and DE00 is 56832 - 65536 = -8704.
        QTest::newRow("surrogate pair") << u"😀"_s << QByteArray("\\u-10179?\\u-8704?");
        QTest::newRow("syntax characters") << u"{\\}"_s << QByteArray("\\{\\\\\\}");
        // The blank after \tab and \line only ends the word; reading the result back must not add
        // it to the text.
        QTest::newRow("tab and line") << u"a\tb\u2028c"_s << QByteArray("a\\tab b\\line c");
    }

    void writerEscapes()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        QTextDocument doc;
        QTextCursor(&doc).insertText(text, chars(u"Arial"_s, 12));
        const QByteArray rtf = RtfWriter::write(doc);
        // Only the escape is searched for, so the test does not depend on the header and font
        // table around it.
        QVERIFY2(rtf.contains(expected), rtf.constData());
        QCOMPARE(readText(rtf), text);
    }

    void readsEscapes_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        QTest::newRow("cp1251 hex, both cases")
            << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'E2\\'E5\\'F2}") << u"Привет"_s;
        // There is no \ansicpg here, yet the bytes C4 E0 are read as cp1251.
        QTest::newRow("raw 8-bit bytes as cp1251") << QByteArray("{\\rtf1 \xc4\xe0}") << u"Да"_s;
        QTest::newRow("unicode with default skip of one")
            << QByteArray("{\\rtf1 \\u1046?\\u1078?x}") << u"Жжx"_s;
        QTest::newRow("uc2 skips two fallback characters")
            << QByteArray("{\\rtf1\\uc2\\u1046 ab c}") << u"Ж c"_s;
        QTest::newRow("uc0 skips nothing") << QByteArray("{\\rtf1\\uc0\\u1046 x}") << u"Жx"_s;
        // The four bytes of \'c6 stand for one character and are skipped as one.
        QTest::newRow("fallback \\'xx counts as one")
            << QByteArray("{\\rtf1\\uc1\\u1046\\'c6 y}") << u"Ж y"_s;
        QTest::newRow("uc is per group") << QByteArray("{\\rtf1{\\uc2\\u1046??}\\u1046?!}") << u"ЖЖ!"_s;
        QTest::newRow("negative N") << QByteArray("{\\rtf1 \\u-255?}") << u"！"_s;
        QTest::newRow("surrogate pair") << QByteArray("{\\rtf1 \\u-10179?\\u-8704?}") << u"😀"_s;
        QTest::newRow("escaped syntax") << QByteArray("{\\rtf1 a\\{b\\}c\\\\d}") << u"a{b}c\\d"_s;
        QTest::newRow("tab, line, par")
            << QByteArray("{\\rtf1 a\\tab b\\line c\\par d}") << u"a\tb\u2028c\nd"_s;
        // A bare line break is dropped, but a backslash directly before one acts as \par.
        QTest::newRow("line breaks in the file are no text")
            << QByteArray("{\\rtf1 a\r\nb\\\r\nc}") << u"ab\nc"_s;
        QTest::newRow("symbols") << QByteArray("{\\rtf1 a\\~b\\_c\\-d\\emdash\\endash\\bullet}")
                                 << u"a\u00a0b\u2011cd\u2014\u2013\u2022"_s;
        // \* marks a group that a reader may drop if it does not know the word. The nested group
        // goes with it, and reading resumes at x.
        QTest::newRow("ignorable destination")
            << QByteArray("{\\rtf1{\\*\\generator Riched20;}{\\*\\unknown {nested} text}x}") << u"x"_s;
        QTest::newRow("known destinations skipped")
            << QByteArray("{\\rtf1{\\info{\\title T}{\\author A}}{\\colortbl;\\red255\\green0\\blue0;}"
                          "{\\stylesheet{\\s0 Normal;}}{\\pict\\pngblip 89504e47}y}")
            << u"y"_s;
        QTest::newRow("binary data skipped") << QByteArray("{\\rtf1{\\pict\\bin4 }}{\\}z}") << u"z"_s;
        QTest::newRow("text after the root group is ignored") << QByteArray("{\\rtf1 a}b") << u"a"_s;
        // The end of the data closes whatever is still open, and the text read so far is kept.
        QTest::newRow("missing closing braces") << QByteArray("{\\rtf1 {\\b a{\\i b") << u"ab"_s;
        // \par ends a paragraph, so the last one must not leave an empty paragraph behind; of two
        // in a row, the second does make one.
        QTest::newRow("final \\par adds no paragraph") << QByteArray("{\\rtf1 a\\par }") << u"a"_s;
        QTest::newRow("two \\par make an empty one") << QByteArray("{\\rtf1 a\\par\\par}") << u"a\n"_s;
        // A table is flattened: \cell becomes a tab and \row a new paragraph, which is why a tab
        // stands before the line break.
        QTest::newRow("table cells and rows")
            << QByteArray("{\\rtf1 a\\cell b\\cell\\row c}") << u"a\tb\t\nc"_s;
        // 8233 is the paragraph separator U+2029 and 65532 the object replacement character. Both
        // have a meaning inside a QTextDocument, so they are dropped with their fallbacks.
        QTest::newRow("control characters dropped")
            << QByteArray("{\\rtf1 a\\u1?\\u8233?\\u65532?b}") << u"ab"_s;
        // When the two characters are not hex digits, only the escape is dropped and they stay as
        // text. The cut-off escape at the end adds nothing.
        QTest::newRow("broken hex escape") << QByteArray("{\\rtf1 a\\'zzb\\'") << u"azzb"_s;
        QTest::newRow("overlong word dropped")
            << QByteArray("{\\rtf1 a\\" + QByteArray(100, 'x') + " b}") << u"ab"_s;
        QTest::newRow("huge numbers clamped")
            << QByteArray("{\\rtf1\\fs99999999999999999999 \\li-99999999999999 \\u99999999999 "
                          "?a\\bin99999999999 zz}")
            << u"a"_s;
    }

    void readsEscapes()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        QCOMPARE(readText(rtf), text);
    }

    void readsFormats()
    {
        // Font table in both forms, \deff for runs without \f, \plain and \pard resets, sizes in
        // half points and indents in twips (15 per pixel).
        const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff1{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}"
                               "{\\f1\\froman\\fcharset204{\\*\\panose 02020603050405020304}Times New Roman;}"
                               "\\f2\\fnil \\'d8\\'f0\\'e8\\'f4\\'f2;}"
                               "{\\colortbl ;\\red0\\green0\\blue255;}\\viewkind4\\uc1"
                               "\\pard\\qc\\li300\\f0\\fs20\\b Title\\b0\\par"
                               "\\pard\\qj plain \\i italic\\plain  default\\ul u\\ulnone  \\f2\\fs21 x\\par"
                               "\\pard\\qr\\li-150 \\f9 unknown font\\par}";
        QTextDocument doc;
        QVERIFY(RtfReader::read(rtf, doc).ok);
        // "Title" alone is bold at 20 half points. After \plain the size is 24 and the font the
        // one named by \deff1. \f9 is not in the table and gets that same font, while size 21
        // carries over because \pard resets only the paragraph. The dump writes letters outside
        // ASCII as escapes, hence the replace().
        QCOMPARE(rtf::dump(doc),
                 u"P C li=300: [Arial/20/b]\"Title\"\n"
                 "P J li=0: [Arial/20]\"plain \" [Arial/20/i]\"italic\" [Times New Roman/24]\" default\" "
                 "[Times New Roman/24/u]\"u\" [Times New Roman/24]\" \" [Шрифт/21]\"x\"\n"
                 "P R li=-150: [Times New Roman/21]\"unknown font\"\n"_s.replace(
                     u"Шрифт"_s, u"\\u0428\\u0440\\u0438\\u0444\\u0442"_s));
        // 300 twips divided by 15 give 20 pixels.
        QCOMPARE(doc.begin().blockFormat().leftMargin(), 20.0);
    }

    void groupsRestoreState()
    {
        // \qc stands inside the group, and closing the group restores left alignment before \par
        // ends the paragraph, so the result is "L". Bold and italic are undone level by level in
        // the same way.
        const QByteArray rtf = "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\fs20 a{\\b\\qc b{\\i c}d}e\\par}";
        QTextDocument doc;
        QVERIFY(RtfReader::read(rtf, doc).ok);
        QCOMPARE(rtf::dump(doc), u"P L li=0: [Arial/20]\"a\" [Arial/20/b]\"b\" [Arial/20/b/i]\"c\" "
                                 "[Arial/20/b]\"d\" [Arial/20]\"e\"\n"_s);
    }

    void fixtureFile()
    {
        QTextDocument doc;
        const RtfReadResult r =
            RtfReader::readFile(QStringLiteral(VELLUMIX_TEST_DATA "/rtf/description.rtf"), doc);
        QVERIFY2(r.ok, qPrintable(r.errorText));
        QCOMPARE(rawText(doc), u"Каталог образцов\nЦены указаны в рублях.\tСм. «Прайс» №2\n"
                               "Разработка: ООО \u201cТест\u201d — 2024"_s);
        QCOMPARE(rtf::effectivePara(doc.begin().blockFormat()).align, rtf::Align::Center);
        // Only the first run of the first paragraph is checked for bold; the text of the whole
        // file is compared above.
        QVERIFY(rtf::effectiveChar(doc.begin().begin().fragment().charFormat(), doc).bold);
    }

    void notRtf_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("plain text") << QByteArray("Каталог образцов");
        QTest::newRow("truncated signature") << QByteArray("{\\rt");
        // The signature must stand at the very first byte; not even a blank may come before it.
        QTest::newRow("leading blank") << QByteArray(" {\\rtf1 a}");
        QTest::newRow("other markup") << QByteArray("<html><body>a</body></html>");
    }

    void notRtf()
    {
        QFETCH(QByteArray, bytes);
        QTextDocument doc;
        // Text is put in first, so the last check proves that a refused read clears the document
        // and does not leave the old description showing.
        QTextCursor(&doc).insertText(u"previous description"_s);
        const RtfReadResult r = RtfReader::read(bytes, doc);
        QVERIFY(!r.ok);
        QVERIFY(!r.errorText.isEmpty());
        QVERIFY(doc.isEmpty());
    }

    void missingFile()
    {
        QTextDocument doc;
        QTextCursor(&doc).insertText(u"previous"_s);
        // A file that cannot be opened is treated like one that is not RTF: the read fails and the
        // old text is gone.
        QVERIFY(!RtfReader::readFile(u"/nonexistent/readme.rtf"_s, doc).ok);
        QVERIFY(doc.isEmpty());
    }

    void deepNesting_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        // Deep enough that a reader calling itself once per group would risk running out of stack.
        const int deep = 200000;
        QTest::newRow("balanced") << QByteArray("{\\rtf1 " + QByteArray(deep, '{') + "x" +
                                                QByteArray(deep, '}') + "y}")
                                  << u"xy"_s;
        QTest::newRow("never closed") << QByteArray("{\\rtf1 " + QByteArray(deep, '{') + "\\b z") << u"z"_s;
        // Surplus closing braces are harmless: the first one ends the root group, and the "b"
        // after it is outside and ignored.
        QTest::newRow("closed too often") << QByteArray("{\\rtf1 a" + QByteArray(deep, '}') + "b") << u"a"_s;
        QByteArray alternating = "{\\rtf1 ";
        // A quarter of the depth, 50000 groups, each opened as ignorable. The final q lies inside
        // them all, so no text is expected.
        for (int i = 0; i < deep / 4; ++i)
            alternating += "{\\*";
        QTest::newRow("ignorable at every level") << QByteArray(alternating + "\\x q") << QString();
    }

    void deepNesting()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        QCOMPARE(readText(rtf), text);
    }

    void deepNestingKeepsOuterState()
    {
        // Levels beyond the cap share one state; closing them returns to the kept levels intact.
        const int deep = RtfReader::kMaxGroupDepth + 50;
        // \b0 is set in the shared state beyond the cap. The surplus closing braces have to be
        // counted too: otherwise they would close the kept levels early, and c would fall outside
        // the root group instead of coming back bold.
        const QByteArray rtf = "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\b a" + QByteArray(deep, '{') + "\\b0 b" +
                               QByteArray(deep, '}') + "c}";
        QTextDocument doc;
        QVERIFY(RtfReader::read(rtf, doc).ok);
        QCOMPARE(rtf::dump(doc), u"P L li=0: [Arial/24/b]\"a\" [Arial/24]\"b\" [Arial/24/b]\"c\"\n"_s);
    }

    void fileRoundTrip()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QTextDocument doc;
        QTextCursor c(&doc);
        c.insertText(u"Описание "_s, chars(u"Arial"_s, 12));
        c.insertText(u"каталога"_s, chars(u"Arial"_s, 12, true));
        const QString path = dir.filePath(u"readme.rtf"_s);
        QString error;
        // The error text is filled on failure and serves as the message if this check fails.
        QVERIFY2(RtfWriter::writeFile(doc, path, &error), qPrintable(error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("{\\rtf1"));
        QVERIFY(!bytes.contains("\xd0")); // cp1251 escapes, no UTF-8 bytes
        QTextDocument back;
        QVERIFY(RtfReader::readFile(path, back).ok);
        // Dumps are compared because the two documents are separate objects; this one also covers
        // the bold run.
        QCOMPARE(rtf::dump(back), rtf::dump(doc));
    }

    void writeFileFailure()
    {
        QTextDocument doc;
        QString error;
        // The folder does not exist, so the write must return false and also say why through the
        // error argument.
        QVERIFY(!RtfWriter::writeFile(doc, u"/nonexistent-folder/readme.rtf"_s, &error));
        QVERIFY(!error.isEmpty());
    }
};

// Fonts and text documents need a GUI application object, so this test does not use the guiless
// main.
QTEST_MAIN(TestRtf)
#include "tst_rtf.moc"
