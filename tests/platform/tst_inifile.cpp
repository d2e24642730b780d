// INI files with Windows semantics: case, order, immediate writes, cp1251 bytes, the text forms.

#include "platform/inifile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;

namespace {

// An unreadable or missing file gives the same empty array as an empty one, so a comparison with
// expected bytes simply fails in the calling test.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly truncates and no text mode is set, so the file holds exactly these bytes, with CR and
// LF as given. The QFile closes on return, so the data is there before the caller reads it. A
// failing QVERIFY leaves only this helper; the calling test runs on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Exercises INI reading and writing at two levels: IniFile on a real file, checked both through
// its own readers and through the raw bytes on disk, and IniText on strings in memory. The file
// tests share one path in a temporary folder, and init() removes that file first, so a test starts
// without one and creates it by writeBytes() or a first writeString().
class TestIniFile final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(u"test.ini"_s);
        // Runs before every test function and every data row. The result is ignored because the
        // file is often not there.
        QFile::remove(m_path);
    }

    void missingFile()
    {
        // Neither constructing the object nor reading through it may create the file, which the
        // last check confirms.
        IniFile ini(m_path);
        QCOMPARE(ini.readString(u"MAIN"_s, u"WorkDir"_s), QString());
        QCOMPARE(ini.readString(u"MAIN"_s, u"WorkDir"_s, u"def"_s), u"def"_s);
        QVERIFY(!ini.sectionExists(u"MAIN"_s));
        QVERIFY(ini.sections().isEmpty());
        QVERIFY(!QFile::exists(m_path));
    }

    void caseInsensitive_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::newRow("same") << u"Main"_s << u"WorkDir"_s;
        QTest::newRow("upper") << u"MAIN"_s << u"WORKDIR"_s;
        QTest::newRow("lower") << u"main"_s << u"workdir"_s;
        // Blanks around the section and key names are trimmed before the lookup, so " workDIR"
        // still finds WorkDir.
        QTest::newRow("blanks") << u" main "_s << u" workDIR"_s;
    }

    void caseInsensitive()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        writeBytes(m_path, "[Main]\r\nWorkDir = .\\WorkSpace\\ \r\n");
        IniFile ini(m_path);
        QCOMPARE(ini.readString(section, key), u".\\WorkSpace\\"_s);
        QVERIFY(ini.valueExists(section, key));
        QVERIFY(ini.sectionExists(section));
        // Writing under another spelling replaces the one key, keeping the file's spelling.
        QVERIFY(ini.writeString(section, key, u"X"_s));
        // The line is rebuilt as name=value, so the blanks around "=" and at the end are gone
        // after the write.
        QCOMPARE(readBytes(m_path), QByteArray("[Main]\r\nWorkDir=X\r\n"));
    }

    void cyrillicNamesWithoutCase()
    {
        IniFile ini(m_path);
        QVERIFY(ini.writeString(u"Виды"_s, u"Ключ"_s, u"1"_s));
        // Ignoring case has to work for Cyrillic letters as well as ASCII: a section written as
        // Виды is found as ВИДЫ, and sections() still gives the spelling that was written.
        QCOMPARE(ini.readString(u"ВИДЫ"_s, u"ключ"_s), u"1"_s);
        QCOMPARE(ini.sections(), QStringList{u"Виды"_s});
    }

    void orderKept()
    {
        writeBytes(m_path, "; comment\r\n[B]\r\nz=1\r\na=2\r\n\r\n[A]\r\nk=v\r\n");
        IniFile ini(m_path);
        QVERIFY(ini.writeString(u"b"_s, u"m"_s, u"3"_s)); // after the last key of B, before the blank line
        QVERIFY(ini.writeString(u"C"_s, u"x"_s, u"4"_s)); // new section at the end
        QVERIFY(ini.writeString(u"B"_s, u"z"_s, u"9"_s)); // in place
        // A changed key keeps its line, and the comment and the blank line before [A] survive. The
        // new section gets a blank line of its own in front, although the old text did not end in
        // one.
        QCOMPARE(readBytes(m_path),
                 QByteArray("; comment\r\n[B]\r\nz=9\r\na=2\r\nm=3\r\n\r\n[A]\r\nk=v\r\n\r\n[C]\r\nx=4\r\n"));
        QCOMPARE(ini.sections(), (QStringList{u"B"_s, u"A"_s, u"C"_s}));
        QCOMPARE(ini.keys(u"B"_s), (QStringList{u"z"_s, u"a"_s, u"m"_s}));
    }

    void everyWriteReachesTheFile()
    {
        // Two objects on one path, with no flush or close between the write and the read, show
        // that writeString() has finished with the file when it returns.
        IniFile writer(m_path);
        IniFile reader(m_path);
        QVERIFY(writer.writeString(u"MAIN"_s, u"OrdersDir"_s, u".\\GlobalOrders\\"_s));
        QCOMPARE(reader.readString(u"MAIN"_s, u"OrdersDir"_s), u".\\GlobalOrders\\"_s);
        // A change made behind the object's back is seen by the next read: nothing is cached.
        writeBytes(m_path, "[MAIN]\r\nOrdersDir=D:\\\r\n");
        QCOMPARE(reader.readString(u"MAIN"_s, u"OrdersDir"_s), u"D:\\"_s);
    }

    void cp1251OnDisk()
    {
        IniFile ini(m_path);
        QVERIFY(ini.writeString(u"MAIN"_s, u"TableStyle"_s, u"Стиль ё€"_s));
        // One byte per character: ё becomes B8 and the euro sign 88, so the eight characters of
        // the value take eight bytes.
        QCOMPARE(readBytes(m_path), QByteArray("[MAIN]\r\nTableStyle=\xD1\xF2\xE8\xEB\xFC \xB8\x88\r\n"));
        // Section, key and value are all cp1251 bytes here and the lines end in LF only, so the
        // reader has to decode names before comparing them and accept both line endings.
        writeBytes(m_path,
                   "[\xC3\xEB\xE0\xE2\xED\xEE\xE5]\n\xCA\xEB\xFE\xF7=\xC7\xED\xE0\xF7\xE5\xED\xE8\xE5\n");
        QCOMPARE(ini.readString(u"Главное"_s, u"Ключ"_s), u"Значение"_s);
    }

    void eraseAndDelete()
    {
        writeBytes(m_path, "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
        IniFile ini(m_path);
        // Deleting finds section and key without regard to case, as reading does, and leaves the
        // neighbouring key y alone.
        QVERIFY(ini.deleteKey(u"a"_s, u"X"_s));
        QVERIFY(!ini.valueExists(u"A"_s, u"x"_s));
        QCOMPARE(ini.readString(u"A"_s, u"y"_s), u"2"_s);
        QVERIFY(ini.eraseSection(u"b"_s));
        // Erasing a section takes its header and its keys, leaving no trace of [B] in the bytes.
        QCOMPARE(readBytes(m_path), QByteArray("[A]\r\ny=2\r\n"));
    }

    void emptyValueIsNotDefault()
    {
        // Only "k=" counts as a key here. The lines "=" and "= x" have no name, "noequals" has no
        // "=", and ";c=1" is a comment.
        writeBytes(m_path, "[S]\n=\nk=\nnoequals\n;c=1\n= x\n");
        IniFile ini(m_path);
        // The default stands in for a missing key only; a key that is present with nothing after
        // "=" reads as an empty string.
        QCOMPARE(ini.readString(u"S"_s, u"k"_s, u"def"_s), QString());
        QVERIFY(ini.valueExists(u"S"_s, u"k"_s));
        QCOMPARE(ini.readString(u"S"_s, u"noequals"_s, u"def"_s), u"def"_s);
        QCOMPARE(ini.readString(u"S"_s, u";c"_s, u"def"_s), u"def"_s);
        QCOMPARE(ini.keys(u"S"_s), QStringList{u"k"_s});
    }

    void valueWithLineBreakStaysOneLine()
    {
        IniFile ini(m_path);
        // Written as it is, the value would open a section [Evil] on the next read. Each break, CR
        // LF or a lone LF, becomes one blank instead, giving "a [Evil] x=1".
        QVERIFY(ini.writeString(u"S"_s, u"k"_s, u"a\r\n[Evil]\nx=1"_s));
        QVERIFY(!ini.sectionExists(u"Evil"_s));
        QCOMPARE(ini.readString(u"S"_s, u"k"_s), u"a [Evil] x=1"_s);
    }

    // Names that a line of the file cannot carry back: ";k" would give the line ";k=v", which
    // reads as a comment, and "[T]" would begin a line like a section header.
    void unwritableNamesRefused_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::newRow("empty section") << QString() << u"k"_s;
        QTest::newRow("blank key") << u"S"_s << u"  "_s;
        QTest::newRow("bracket in section") << u"a]b"_s << u"k"_s;
        QTest::newRow("line break in section") << u"a\nb"_s << u"k"_s;
        QTest::newRow("equals in key") << u"S"_s << u"a=b"_s;
        QTest::newRow("key like a header") << u"S"_s << u"[T]"_s;
        QTest::newRow("key like a comment") << u"S"_s << u";k"_s;
        QTest::newRow("line break in key") << u"S"_s << u"a\r\nb"_s;
    }

    void unwritableNamesRefused()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        IniFile ini(m_path);
        QVERIFY(!ini.writeString(section, key, u"v"_s));
        // The refusal comes before any writing, so not even an empty file appears.
        QVERIFY(!QFile::exists(m_path));
    }

    void unwritableFolderReportsFailure()
    {
        // Missing parent folders are not created; the write returns false.
        IniFile ini(m_dir.filePath(u"no/such/folder/x.ini"_s));
        QVERIFY(!ini.writeString(u"S"_s, u"k"_s, u"v"_s));
    }

    void noTemporaryFileLeft()
    {
        IniFile ini(m_path);
        for (int i = 0; i < 5; ++i)
            QVERIFY(ini.writeString(u"S"_s, u"k"_s, QString::number(i)));
        // The tests in this class write only test.ini into the folder, so another name in the list
        // could only come from the way the file is replaced.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{u"test.ini"_s});
    }

    void textRoundTrip()
    {
        // Text that is not edited comes back unchanged, including the line before the first
        // section, the comment and the blanks around "k = v".
        const QString text = u"top\r\n[A]\r\n  k = v \r\n; note\r\n\r\n[B]\r\nx=1\r\n"_s;
        QCOMPARE(IniText::parse(text).toText(), text);
        // Lines ending in LF only come back with CRLF, a missing last line break is added.
        QCOMPARE(IniText::parse(u"[A]\nk=v"_s).toText(), u"[A]\r\nk=v\r\n"_s);
    }

    void sectionForm_data()
    {
        QTest::addColumn<bool>("equalsLine");
        QTest::addColumn<QString>("expected");
        // Both forms put one blank line before each header and drop the other blank lines. Without
        // the equals line, a "=" that is already there stays where it was. With it, "=" goes
        // directly under the header, and the one at the end of [B] is moved there, not doubled.
        QTest::newRow("plain") << false << u"\r\n[A]\r\nk=v\r\n\r\n[B]\r\nx=1\r\n=\r\n"_s;
        QTest::newRow("equals line") << true << u"\r\n[A]\r\n=\r\nk=v\r\n\r\n[B]\r\n=\r\nx=1\r\n"_s;
    }

    void sectionForm()
    {
        QFETCH(bool, equalsLine);
        QFETCH(QString, expected);
        const IniText ini = IniText::parse(u"[A]\r\nk=v\r\n\r\n\r\n[B]\r\nx=1\r\n=\r\n"_s);
        QCOMPARE(ini.toSectionText(equalsLine), expected);
        // Written, read and written again, the form is stable.
        QCOMPARE(IniText::parse(expected).toSectionText(equalsLine), expected);
    }

    void sectionLines()
    {
        IniText ini = IniText::parse(u"[A]\r\nk=v\r\n[B]\r\nx=1\r\n"_s);
        QCOMPARE(ini.sectionLines(u"a"_s), QStringList{u"k=v"_s});
        // A missing section is added at the end after a blank line, while an existing one has its
        // lines replaced where it stands. So A stays first although C was set before it.
        ini.setSectionLines(u"C"_s, {u"p=1"_s, u"q=2"_s});
        ini.setSectionLines(u"A"_s, {u"k=w"_s});
        QCOMPARE(ini.toText(), u"[A]\r\nk=w\r\n[B]\r\nx=1\r\n\r\n[C]\r\np=1\r\nq=2\r\n"_s);
        QVERIFY(ini.sectionLines(u"missing"_s).isEmpty());
    }

    void firstOfDuplicatesWins()
    {
        // The second [a] is the same section by name but is not merged into the first, so its key
        // j is not found. Within the first section, k=1 hides k=2.
        const IniText ini = IniText::parse(u"[A]\nk=1\nk=2\n[a]\nk=3\nj=4\n"_s);
        QCOMPARE(ini.readString(u"A"_s, u"k"_s), u"1"_s);
        QCOMPARE(ini.readString(u"A"_s, u"j"_s, u"none"_s), u"none"_s);
        QCOMPARE(ini.sections(), QStringList{u"A"_s});
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
