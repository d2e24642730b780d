// Program settings: section "MAIN" of module.ini, missing file, no file object, immediate writes.

#include "core/settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;

// Checks ProgramSettings by comparing the raw bytes of the ini file as well as the values read
// back. Each test starts without a file, because init removes the one left by the test before.
// Some tests let the settings object create the file, and others write or change it behind the
// object's back to show that reads follow the file.
class TestSettings final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;

    // A missing file and an empty one both give an empty array, so tests that care about the
    // difference ask QFile::exists.
    QByteArray fileBytes() const
    {
        QFile f(m_path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(u"module.ini"_s);
        QFile::remove(m_path);
    }

    void missingFileReadsEmptyFirstWriteCreates()
    {
        ProgramSettings settings(m_path);
        QVERIFY(settings.hasFile());
        QCOMPARE(settings.read(u"WorkDir"_s), QString());
        // Reading alone must not create the file; the first write does.
        QVERIFY(!QFile::exists(m_path));
        QVERIFY(settings.write(u"OrdersDir"_s, u".\\GlobalOrders\\"_s));
        QVERIFY(settings.write(u"WorkDir"_s, u".\\WorkSpace\\"_s));
        // The exact bytes count: CRLF line ends, keys in the order of writing and backslashes left
        // as they are.
        QCOMPARE(fileBytes(),
                 QByteArray("[MAIN]\r\nOrdersDir=.\\GlobalOrders\\\r\nWorkDir=.\\WorkSpace\\\r\n"));
        // Another object on the same file sees the writes at once.
        QCOMPARE(ProgramSettings(m_path).read(u"workdir"_s), u".\\WorkSpace\\"_s);
    }

    void noFileObject()
    {
        ProgramSettings settings;
        QVERIFY(!settings.hasFile());
        QCOMPARE(settings.read(u"WorkDir"_s), QString());
        QVERIFY(!settings.write(u"WorkDir"_s, u"x"_s));
        QCOMPARE(settings.path(), QString());
    }

    void onlySectionMain()
    {
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The last value is "Ред" in windows-1251, not UTF-8, and the section name is in lower
        // case.
        f.write(
            "[Other]\r\nWorkDir=wrong\r\n[main]\r\nShowDescriptionFirst=yes\r\nImageEditor=\xD0\xE5\xE4\r\n");
        f.close();
        ProgramSettings settings(m_path);
        // The key exists, but only in another section, so it reads as not set.
        QCOMPARE(settings.read(u"WorkDir"_s), QString());
        QCOMPARE(settings.read(u"ShowDescriptionFirst"_s), u"yes"_s);
        QCOMPARE(settings.read(u"ImageEditor"_s), u"Ред"_s);
        // The key must join the existing [main] section, not open a second [MAIN], and its
        // Cyrillic letters are written in windows-1251 as well.
        QVERIFY(settings.write(u"WorkDir"_s, u"D:\\Каталоги\\"_s));
        QCOMPARE(
            fileBytes(),
            QByteArray("[Other]\r\nWorkDir=wrong\r\n[main]\r\nShowDescriptionFirst=yes\r\n"
                       "ImageEditor=\xD0\xE5\xE4\r\nWorkDir=D:\\\xCA\xE0\xF2\xE0\xEB\xEE\xE3\xE8\\\r\n"));
    }

    void removedKeyReadsEmpty()
    {
        ProgramSettings settings(m_path);
        QVERIFY(settings.write(u"WorkDir"_s, u".\\WorkSpace\\"_s));
        // Removed through a separate object, so the read below fails if settings still holds the
        // value it wrote.
        IniFile(m_path).deleteKey(u"MAIN"_s, u"WorkDir"_s);
        QCOMPARE(settings.read(u"WorkDir"_s), QString());
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
