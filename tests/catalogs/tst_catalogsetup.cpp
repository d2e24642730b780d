// The rows of the settings dialog and their write-back rules.

#include "catalogs/catalogparameters.h"
#include "catalogs/catalogsetup.h"
#include "catalogs/passworddigest.h"
#include "core/documentstore.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace vellumix;

// Follows settings through CatalogSetup: load() takes them from CatalogParameters, the setters
// change single rows in memory, and store() writes the rows back. Results are checked by reading
// the parameters again through m_params, or the raw document through m_store. Rows are addressed
// by the index that rowOf() gives for a parameter name, so the tests do not depend on the row
// order. init() gives each test and each data row a new document with an empty General element.
class TestCatalogSetup final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void rows();
    void loadDefaults();
    void loadValues();
    void storeWritesEveryRow();
    void passwords_data();
    void passwords();
    void numbers_data();
    void numbers();
    void checkTexts();

private:
    // Three layers, each built on a raw pointer to the one before: database, store, parameters.
    // They have to be created in this order.
    std::unique_ptr<SQLite::Database> m_db;
    std::unique_ptr<DocumentStore> m_store;
    std::unique_ptr<CatalogParameters> m_params;
};

void TestCatalogSetup::init()
{
    m_db = std::make_unique<SQLite::Database>(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    DocumentStore::ensureTable(*m_db);
    m_store = std::make_unique<DocumentStore>(m_db.get());
    // The root element is Table here and Schema in the parameter tests; parameters are found under
    // General in both.
    m_store->write(u"table.xml"_s, u"<Table><General/></Table>"_s);
    m_params = std::make_unique<CatalogParameters>(m_store.get());
}

void TestCatalogSetup::rows()
{
    const auto &r = CatalogSetup::rows();
    QCOMPARE(r.size(), 11);
    QStringList params;
    for (const auto &row : r) {
        params.append(row.parameter);
        // Each row must name a category from the published list.
        QVERIFY(CatalogSetup::categories().contains(row.category));
    }
    QCOMPARE(params.size(), 11);
    // Every password parameter needs a row of the Password kind, the kind that the digest handling
    // in passwords() relies on.
    for (const QString &p : param::passwords())
        QCOMPARE(r[CatalogSetup::rowOf(p)].kind, CatalogSetup::Kind::Password);
    // The captions and the category are pinned as literal text, so changing the wording means
    // changing it here too.
    QCOMPARE(r[CatalogSetup::rowOf(param::RowCount)].caption, u"Количество строк при многострочном выводе"_s);
    QCOMPARE(r[CatalogSetup::rowOf(param::DBAge)].caption, u"Срок актуальности каталога"_s);
    QCOMPARE(r[CatalogSetup::rowOf(param::DnDUpdateTS)].caption,
             u"Обновлять дату изменения записи при операциях Drag&Drop"_s);
    QCOMPARE(r[CatalogSetup::rowOf(param::PasswordDBAccess)].category, u"Авторизация"_s);
    // A parameter without a row gives -1, which must not be used as an index.
    QCOMPARE(CatalogSetup::rowOf(param::Style), -1);
}

void TestCatalogSetup::loadDefaults()
{
    CatalogSetup s;
    s.load(*m_params);
    // The parameter is missing from the document, yet the row shows "0" and not an empty text.
    QCOMPARE(s.number(CatalogSetup::rowOf(param::RowCount)), u"0"_s);
    QCOMPARE(s.number(CatalogSetup::rowOf(param::DBAge)), u"0"_s);
    QVERIFY(!s.checked(CatalogSetup::rowOf(param::MasterStretch)));
    for (const QString &p : param::passwords()) {
        // Two separate states: passwordSet() tells whether there is a password, passwordChanged()
        // whether it was edited since load(). Loading alone must not mark a row as changed.
        QVERIFY(!s.passwordSet(CatalogSetup::rowOf(p)));
        QVERIFY(!s.passwordChanged(CatalogSetup::rowOf(p)));
    }
    // A missing limit counts as the number 0. An empty optional is kept for text that is not a
    // number, as numbers() shows.
    QCOMPARE(s.rowCountLimit(), std::optional<int>(0));
}

void TestCatalogSetup::loadValues()
{
    // Covers the spellings a check row may meet: "-1" and "true" in lower case are checked, "0"
    // and unknown text are unchecked. An unreadable value therefore falls back to unchecked
    // instead of failing.
    m_params->write(param::MasterStretch, u"-1"_s);
    m_params->write(param::DetailsStretch, u"0"_s);
    m_params->write(param::TableValuesFilter, u"true"_s);
    m_params->write(param::DnDUpdateTS, u"nonsense"_s);
    m_params->write(param::RowCount, u"3"_s);
    // A password stored as plain text counts as set, just as a digest does.
    m_params->write(param::PasswordDBSetup, u"plain"_s);
    CatalogSetup s;
    s.load(*m_params);
    QVERIFY(s.checked(CatalogSetup::rowOf(param::MasterStretch)));
    QVERIFY(!s.checked(CatalogSetup::rowOf(param::DetailsStretch)));
    QVERIFY(s.checked(CatalogSetup::rowOf(param::TableValuesFilter)));
    QVERIFY(!s.checked(CatalogSetup::rowOf(param::DnDUpdateTS)));
    QCOMPARE(s.number(CatalogSetup::rowOf(param::RowCount)), u"3"_s);
    QCOMPARE(s.rowCountLimit(), std::optional<int>(3));
    QVERIFY(s.passwordSet(CatalogSetup::rowOf(param::PasswordDBSetup)));
}

void TestCatalogSetup::storeWritesEveryRow()
{
    CatalogSetup s;
    s.setDigestIterations(300);
    s.load(*m_params);
    // Nothing was edited, but store() still writes the defaults of rows whose parameters were
    // missing: "0" for numbers and for three of the check rows, "False" for TableValuesFilter.
    // Each check row keeps its own spelling; checkTexts() covers the checked side.
    s.store(*m_params);
    QCOMPARE(m_params->read(param::MasterStretch), u"0"_s);
    QCOMPARE(m_params->read(param::DetailsStretch), u"0"_s);
    QCOMPARE(m_params->read(param::TableValuesFilter), u"False"_s);
    QCOMPARE(m_params->read(param::DnDUpdateTS), u"0"_s);
    QCOMPARE(m_params->read(param::RowCount), u"0"_s);
    QCOMPARE(m_params->read(param::DBAge), u"0"_s);
    for (const QString &p : param::passwords())
        QCOMPARE(m_params->read(p), QString());
    // The dialog writes nothing outside its rows.
    const QString text = m_store->read(u"table.xml"_s);
    // Disabled is a parameter that this document lacks, so finding it here would mean that store()
    // had added it.
    QVERIFY(!text.contains(u"Disabled"_s));
}

// Each row gives the stored password, an optional edit and the expected outcome. Without an edit a
// digest stays as it is, a plain text is replaced by its digest and a missing password stays
// missing. With an edit the new text is digested, and an empty new text removes the password.
void TestCatalogSetup::passwords_data()
{
    QTest::addColumn<QString>("stored"); // "#" + text: the digest of text
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QString>("accepts"); // the text the stored value accepts afterwards; "" none
    QTest::addColumn<bool>("sameAsBefore");
    QTest::newRow("digest kept") << u"#keep"_s << false << QString() << u"keep"_s << true;
    QTest::newRow("plain upgraded") << u"plain"_s << false << QString() << u"plain"_s << false;
    QTest::newRow("none stays none") << QString() << false << QString() << QString() << true;
    QTest::newRow("changed") << u"#old"_s << true << u"новый"_s << u"новый"_s << false;
    QTest::newRow("set anew") << QString() << true << u"first"_s << u"first"_s << false;
    QTest::newRow("emptied") << u"#old"_s << true << QString() << QString() << false;
    QTest::newRow("plain emptied") << u"plain"_s << true << QString() << QString() << false;
}

void TestCatalogSetup::passwords()
{
    QFETCH(QString, stored);
    QFETCH(bool, edit);
    QFETCH(QString, newText);
    QFETCH(QString, accepts);
    QFETCH(bool, sameAsBefore);
    // Turns the "#" notation into a real digest: "#keep" becomes the digest of "keep" made with
    // 300 iterations. Text without the mark is stored as it stands, like a plain password.
    if (stored.startsWith(u'#'))
        stored = passworddigest::digest(stored.mid(1), 300);
    m_params->write(param::PasswordDBChange, stored);
    CatalogSetup s;
    s.setDigestIterations(300);
    s.load(*m_params);
    const int row = CatalogSetup::rowOf(param::PasswordDBChange);
    if (edit) {
        s.setPassword(row, newText);
        QVERIFY(s.passwordChanged(row));
        // Entering an empty text is still a change, but it leaves the row with no password set.
        QCOMPARE(s.passwordSet(row), !newText.isEmpty());
    }
    s.store(*m_params);
    const QString after = m_params->read(param::PasswordDBChange);
    // Compares the stored strings, not what they accept. For "plain upgraded" the same password
    // still works while the string has become a digest, so false is expected.
    QCOMPARE(after == stored, sameAsBefore);
    if (accepts.isEmpty()) {
        QCOMPARE(after, QString());
    } else {
        QVERIFY2(passworddigest::isDigest(after), qPrintable(after)); // never stored as entered
        // The digest is tested by matching the text against it, so no particular digest string is
        // expected.
        QVERIFY(passworddigest::matches(accepts, after));
        QVERIFY(!m_store->read(u"table.xml"_s).contains(accepts));
    }
}

// Negative numbers become "0", surrounding blanks are dropped and text that is no number is kept
// as entered. The value -99999999999 lies below the 32-bit minimum of -2147483648, so it must be
// recognised as negative without fitting an int.
void TestCatalogSetup::numbers_data()
{
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("stored");
    QTest::newRow("positive") << u"5"_s << u"5"_s;
    QTest::newRow("zero") << u"0"_s << u"0"_s;
    QTest::newRow("negative") << u"-3"_s << u"0"_s;
    QTest::newRow("huge negative") << u"-99999999999"_s << u"0"_s;
    QTest::newRow("blanks") << u" 7 "_s << u"7"_s;
    QTest::newRow("not a number kept") << u"abc"_s << u"abc"_s;
}

void TestCatalogSetup::numbers()
{
    QFETCH(QString, entered);
    QFETCH(QString, stored);
    CatalogSetup s;
    s.setDigestIterations(300);
    s.load(*m_params);
    s.setNumber(CatalogSetup::rowOf(param::DBAge), entered);
    s.setNumber(CatalogSetup::rowOf(param::RowCount), entered);
    // The value is already normalised when it is set, before store() runs: " 7 " reads back as "7"
    // at this point.
    QCOMPARE(s.number(CatalogSetup::rowOf(param::DBAge)), stored);
    s.store(*m_params);
    QCOMPARE(m_params->read(param::DBAge), stored);
    QCOMPARE(m_params->read(param::RowCount), stored);
    // A lines limit that is not a number leaves the grid as it was.
    QCOMPARE(s.rowCountLimit().has_value(), stored != u"abc");
}

void TestCatalogSetup::checkTexts()
{
    CatalogSetup s;
    s.setDigestIterations(300);
    s.load(*m_params);
    // These four rows share one check state but not one spelling: TableValuesFilter is written as
    // "True", the other three as "-1".
    for (const QString &p :
         {param::MasterStretch, param::DetailsStretch, param::TableValuesFilter, param::DnDUpdateTS})
        s.setChecked(CatalogSetup::rowOf(p), true);
    s.store(*m_params);
    QCOMPARE(m_params->read(param::MasterStretch), u"-1"_s);
    QCOMPARE(m_params->read(param::DetailsStretch), u"-1"_s);
    QCOMPARE(m_params->read(param::TableValuesFilter), u"True"_s);
    QCOMPARE(m_params->read(param::DnDUpdateTS), u"-1"_s);
}

QTEST_GUILESS_MAIN(TestCatalogSetup)
#include "tst_catalogsetup.moc"
