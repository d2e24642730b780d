// Catalog document store: case-insensitive names, closed store, exact text, added rows.

#include "core/documentstore.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace vellumix;

class TestDocumentStore final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed first and the file is closed before its directory
    // is removed.
    std::unique_ptr<SQLite::Database> m_db;

    void addRow(const QString &name, const QString &text)
    {
        SQLite::Statement q(*m_db, "INSERT INTO tblXml (Name, Xml) VALUES (?, ?)");
        q.bind(1, name.toStdString());
        q.bind(2, text.toStdString());
        q.exec();
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        const QString path = m_dir.filePath(u"database.edb"_s);
        // The connection has to be closed before the file is removed: Windows refuses to delete an
        // open file.
        m_db.reset();
        QFile::remove(path);
        m_db = std::make_unique<SQLite::Database>(path.toStdString(),
                                                  SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // The table must exist before addRow, whose INSERT names it directly.
        DocumentStore::ensureTable(*m_db);
        addRow(u"table.xml"_s, u"<Table/>"_s);
        addRow(u"info.xml"_s, u"<Info><Name>Каталог</Name></Info>"_s);
        // A name beyond ASCII, because SQLite's built-in NOCASE and LIKE fold only the letters A
        // to Z.
        addRow(u"Мастер.xml"_s, u"<Wizard/>"_s);
    }

    void cleanup() { m_db.reset(); }

    void namesWithoutCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("capitals") << u"TABLE.XML"_s << u"<Table/>"_s;
        QTest::newRow("mixed") << u"Info.Xml"_s << u"<Info><Name>Каталог</Name></Info>"_s;
        QTest::newRow("cyrillic capitals") << u"МАСТЕР.XML"_s << u"<Wizard/>"_s;
        QTest::newRow("cyrillic lower") << u"мастер.xml"_s << u"<Wizard/>"_s;
        QTest::newRow("missing") << u"plugin_table.xml"_s << QString();
        // In a LIKE pattern the underscore stands for any one character, so this name would find
        // table.xml if names were matched that way.
        QTest::newRow("like pattern is no wildcard") << u"table_xml"_s << QString();
        QTest::newRow("percent is no wildcard") << u"%"_s << QString();
    }

    void namesWithoutCase()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        DocumentStore store(m_db.get());
        QCOMPARE(store.read(name), text);
        // An empty expected text doubles as "no such row", which works because each row seeded by
        // init has a text.
        QCOMPARE(store.find(name).has_value(), !text.isEmpty());
    }

    void closedStore()
    {
        DocumentStore store;
        QVERIFY(!store.isOpen());
        QCOMPARE(store.read(u"table.xml"_s), QString());
        store.write(u"table.xml"_s, u"<Changed/>"_s); // ignored
        QVERIFY(store.names().isEmpty());
        store.setDatabase(m_db.get());
        QVERIFY(store.isOpen());
        // Still the seeded text: the write made while the store was closed was neither carried out
        // nor kept for later.
        QCOMPARE(store.read(u"table.xml"_s), u"<Table/>"_s);
        store.setDatabase(nullptr);
        QCOMPARE(store.read(u"table.xml"_s), QString());
    }

    void roundTripExact_data()
    {
        QTest::addColumn<QString>("text");
        // The encoding declared inside the text must not matter: the store keeps characters and
        // does not act on the XML declaration.
        QTest::newRow("cyrillic") << u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<r>Ёлка ёж</r>\n"_s;
        QTest::newRow("crlf and trailing blanks") << u"<r>\r\n  <a/>  \r\n</r>\r\n \t"_s;
        // U+1D11E takes two UTF-16 units in a QString and four bytes in UTF-8; the numeric
        // reference must stay as written, not turn into its character.
        QTest::newRow("outside cp1251") << u"<r>中 \U0001D11E &#20013;</r>"_s;
        // The text has to be stored by its length. Handled as a C string it would end at the zero
        // character and lose the d.
        QTest::newRow("quotes and nul") << QString(u"a'b\"c"_s + QChar(0) + u"d"_s);
        QTest::newRow("empty") << QString();
    }

    void roundTripExact()
    {
        QFETCH(QString, text);
        DocumentStore store(m_db.get());
        store.write(u"TABLE.xml"_s, text);
        QCOMPARE(store.read(u"table.xml"_s), text);
        QCOMPARE(store.read(u"table.xml"_s).toUtf8(), text.toUtf8());
        // The row kept its name: written under another spelling, no second row.
        QCOMPARE(store.names(), (QStringList{u"table.xml"_s, u"info.xml"_s, u"Мастер.xml"_s}));
    }

    void unknownNameAddsRowOthersUnchanged()
    {
        DocumentStore store(m_db.get());
        store.write(u"wizard2.xml"_s, u"<New/>"_s);
        QCOMPARE(store.names(),
                 (QStringList{u"table.xml"_s, u"info.xml"_s, u"Мастер.xml"_s, u"wizard2.xml"_s}));
        QCOMPARE(store.read(u"WIZARD2.XML"_s), u"<New/>"_s);
        QCOMPARE(store.read(u"table.xml"_s), u"<Table/>"_s);
        QCOMPARE(store.read(u"info.xml"_s), u"<Info><Name>Каталог</Name></Info>"_s);
        QCOMPARE(store.read(u"мастер.xml"_s), u"<Wizard/>"_s);
    }

    void nameWithQuoteIsData()
    {
        DocumentStore store(m_db.get());
        // Pasted into the SQL text, the quote would end the literal and the rest would run as a
        // statement. As a bound value it is just an odd name.
        const QString name = u"x'); DROP TABLE tblXml; --"_s;
        store.write(name, u"<a/>"_s);
        QCOMPARE(store.read(name), u"<a/>"_s);
        QCOMPARE(store.names().size(), 4);
    }

    void twoConnectionsSeeEachOther()
    {
        // The open-catalog and the temporary connection on one file.
        SQLite::Database temp(m_db->getFilename(), SQLite::OPEN_READWRITE);
        DocumentStore main(m_db.get());
        DocumentStore other(&temp);
        other.write(u"info.xml"_s, u"<Info><Name>Новое</Name></Info>"_s);
        // Passes only if write has committed by the time it returns; another connection does not
        // see an open transaction.
        QCOMPARE(main.read(u"INFO.XML"_s), u"<Info><Name>Новое</Name></Info>"_s);
    }

    void missingTableIsAnError()
    {
        SQLite::Database bare(":memory:", SQLite::OPEN_READWRITE);
        DocumentStore store(&bare);
        // A missing table throws, while a closed store or an unknown name gives an empty text.
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception, store.read(u"table.xml"_s));
        DocumentStore::ensureTable(bare);
        DocumentStore::ensureTable(bare); // idempotent
        QCOMPARE(store.read(u"table.xml"_s), QString());
    }
};

QTEST_GUILESS_MAIN(TestDocumentStore)
#include "tst_documentstore.moc"
