// The word rule on its own: delimiters, the 40-character cut, upper-case folding.

#include "platform/cp1251.h"
#include "search/wordindex.h"
#include "search/words/wordsplitter.h"

#include <QTest>

using namespace vellumix;
using namespace Qt::StringLiterals;

// Checks how text is cut into upper-case words, at two levels: whole strings through the index's
// word list, and raw UTF-8 bytes through the splitter's callback, which also reports byte offsets.
// The delimiter list below is shared by the tests that prove it both ways, that its characters
// separate and that no others in the examined range do. Folding is compared with its rule over the
// full code point range.
class TestWordSplitter final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void split_data();
    void split();
    void everyDelimiterSeparates_data();
    void everyDelimiterSeparates();
    void delimiterSetIsExact();
    void invalidUtf8IsKept();
    void offsetsCoverWholeWord();
    void foldTableFollowsCodePageAndQt();
};

void TestWordSplitter::split_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");

    // 33 Cyrillic and 12 Latin letters, five more than a word may keep. The upper-case counterpart
    // has 33 and 7, which is exactly the limit. The two size checks guard the literals against a
    // slip in editing.
    const QString w45 = u"абвгдеёжзийклмнопрстуфхцчшщъыьэюяabcdefghijkl"_s;
    QCOMPARE(w45.size(), 45);
    const QString w40upper = u"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯABCDEFG"_s;
    QCOMPARE(w40upper.size(), 40);

    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("only delimiters") << u" ,.;:?!\t\r\n-_"_s << QStringList();
    QTest::newRow("phrase folds") << u"Большой КРАСНЫЙ стол"_s
                                  << QStringList{u"БОЛЬШОЙ"_s, u"КРАСНЫЙ"_s, u"СТОЛ"_s};
    QTest::newRow("latin") << u"Black and white"_s << QStringList{u"BLACK"_s, u"AND"_s, u"WHITE"_s};
    QTest::newRow("hyphen splits numbers") << u"10-12"_s << QStringList{u"10"_s, u"12"_s};
    QTest::newRow("leading and trailing") << u"  (стол)  "_s << QStringList{u"СТОЛ"_s};
    QTest::newRow("runs of delimiters") << u"a,,,  ;b"_s << QStringList{u"A"_s, u"B"_s};
    QTest::newRow("one letter words") << u"я и ты"_s << QStringList{u"Я"_s, u"И"_s, u"ТЫ"_s};
    QTest::newRow("yo folds") << u"ёлка Ёж"_s << QStringList{u"ЁЛКА"_s, u"ЁЖ"_s};
    // The two letters stay distinct after folding, so a search for one does not find the other.
    QTest::newRow("yo differs from ye") << u"ёе"_s << QStringList{u"ЁЕ"_s};
    QTest::newRow("other cyrillic of the code page")
        << u"ўґєїіјљњћќџђѓѕ"_s << QStringList{u"ЎҐЄЇІЈЉЊЋЌЏЂЃЅ"_s};
    // Unicode's upper case of U+00B5 is the Greek capital letter Mu, U+039C. The code page rule
    // leaves the sign alone, while the letter after it still folds.
    QTest::newRow("micro sign keeps its form") << u"5µm"_s << QStringList{u"5µM"_s};
    QTest::newRow("outside the code page: greek") << u"αβγ"_s << QStringList{u"ΑΒΓ"_s};
    QTest::newRow("outside the code page: latin-1") << u"ärger"_s << QStringList{u"ÄRGER"_s};
    // This letter is a surrogate pair in the string and four bytes in UTF-8, so it folds properly
    // only when decoded as one character.
    QTest::newRow("outside the code page: beyond the BMP")
        << u"\U00010428x"_s << QStringList{u"\U00010400X"_s};
    QTest::newRow("digits and signs of the code page")
        << u"№5 §2 °C"_s << QStringList{u"№5"_s, u"§2"_s, u"°C"_s};
    // It looks like a space but is not in the delimiter list, so it joins the letters into one
    // word.
    QTest::newRow("no-break space is a word character") << u"a\u00A0b"_s << QStringList{u"A\u00A0B"_s};
    QTest::newRow("control character is a word character") << u"a\u0001b"_s << QStringList{u"A\u0001B"_s};
    QTest::newRow("45 letters cut to 40") << w45 << QStringList{w40upper};
    QTest::newRow("exactly 40 kept") << w40upper << QStringList{w40upper};
    // The five letters beyond the limit are dropped; they do not start a word of their own.
    QTest::newRow("cut word then next word") << (w45 + u" конец"_s) << QStringList{w40upper, u"КОНЕЦ"_s};
    // Each letter takes two bytes in UTF-8: of 100 bytes 80 are kept. A cut at 40 bytes would
    // leave only 20 letters.
    QTest::newRow("cut counts characters, not bytes") << QString(50, u'ж') << QStringList{QString(40, u'Ж')};
}

void TestWordSplitter::split()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QCOMPARE(WordIndex::words(text), words);
}

// The expected set, written out independently of the splitter. A change to the delimiters has to
// be made here and in the count of 36 as well.
static const QString kDelimiters = u" \r\n\t\"'`@,.;:?![]{}()<>/+-*=\\|_&#%$^~"_s;

void TestWordSplitter::everyDelimiterSeparates_data()
{
    QTest::addColumn<QChar>("delimiter");
    // Rows are named by code point, for example U+002C for the comma, because several delimiters
    // are blank or control characters.
    for (const QChar c : kDelimiters)
        QTest::addRow("U+%04X", unsigned(c.unicode())) << c;
}

void TestWordSplitter::everyDelimiterSeparates()
{
    QFETCH(QChar, delimiter);
    QVERIFY(WordSplitter::isDelimiter(delimiter.unicode()));
    // Letters of both alphabets stand around the delimiter, and the two words must come out
    // without it.
    QCOMPARE(WordIndex::words(u"ab"_s + delimiter + u"вг"_s), (QStringList{u"AB"_s, u"ВГ"_s}));
}

// The reverse of everyDelimiterSeparates(): nothing below U+3000 outside the list is a delimiter.
// Since each hit must be in the list and the hits number 36, list and splitter agree exactly; a
// character listed twice would leave the count short.
void TestWordSplitter::delimiterSetIsExact()
{
    QCOMPARE(kDelimiters.size(), 36);
    int count = 0;
    for (char32_t c = 0; c < 0x3000; ++c) {
        if (WordSplitter::isDelimiter(c)) {
            ++count;
            QVERIFY2(kDelimiters.contains(QChar(char16_t(c))), qPrintable(QString::number(c, 16)));
        }
    }
    QCOMPARE(count, 36);
}

void TestWordSplitter::invalidUtf8IsKept()
{
    // A stray byte counts as one character of its word and stays as it is.
    const QByteArray text("ab\xFF"
                          "c d\xC3");
    QList<QByteArray> words;
    // The callback captures nothing and gets its list through the context pointer, which must be
    // cast back to the very type passed in.
    WordSplitter::forEachWord(text.constData(), int(text.size()), &words,
                              [](void *context, const char *word, int size, int, int) {
                                  static_cast<QList<QByteArray> *>(context)->append(QByteArray(word, size));
                                  // Zero lets the walk go on to the next word.
                                  return 0;
                              });
    // The second word ends in a lead byte whose continuation is missing. The literals are split
    // because a hex escape takes in all hex digits that follow: \xFFC would be read as one number.
    QCOMPARE(words, (QList<QByteArray>{QByteArray("AB\xFF"
                                                  "C"),
                                       QByteArray("D\xC3")}));
}

void TestWordSplitter::offsetsCoverWholeWord()
{
    // Two spaces fill bytes 0 and 1, four letters of two bytes each end before byte 10, and the
    // space at 10 puts the next word at 11. End offsets are exclusive.
    const QString text = u"  стол "_s + QString(45, u'я');
    const QByteArray utf8 = text.toUtf8();
    QList<QPair<int, int>> ranges;
    WordSplitter::forEachWord(utf8.constData(), int(utf8.size()), &ranges,
                              [](void *context, const char *, int, int start, int end) {
                                  static_cast<QList<QPair<int, int>> *>(context)->append({start, end});
                                  return 0;
                              });
    // "стол" is bytes 2..10; the cut word still spans all of its 45 letters.
    QCOMPARE(ranges, (QList<QPair<int, int>>{{2, 10}, {11, 11 + 90}}));
}

// The folding table is generated at build time; every code point must fold as the rule it was
// made from: the code page's upper case in the BMP (surrogates unchanged), Qt's beyond it.
void TestWordSplitter::foldTableFollowsCodePageAndQt()
{
    int wrong = 0;
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        char32_t expected;
        // Values from 0x10000 up are handled first, because the cast to char16_t in the last
        // branch would cut them.
        if (cp >= 0x10000)
            expected = QChar::toUpper(cp);
        else if (QChar::isSurrogate(cp))
            expected = cp;
        else
            expected = cp1251::upper(char16_t(cp));
        // Each mismatch is counted, but only the first five are printed, so a broken table does
        // not flood the log.
        if (WordSplitter::fold(cp) != expected && wrong++ < 5)
            qWarning("U+%04X folds to U+%04X, expected U+%04X", uint(cp), uint(WordSplitter::fold(cp)),
                     uint(expected));
    }
    QCOMPARE(wrong, 0);
    // The first value past the Unicode range comes back unchanged and must not be looked up beyond
    // the table's end.
    QCOMPARE(WordSplitter::fold(0x110000), char32_t(0x110000));
}

QTEST_GUILESS_MAIN(TestWordSplitter)
#include "tst_wordsplitter.moc"
