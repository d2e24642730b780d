// The password checks and the unlock flags.

#include "catalogs/catalogguards.h"
#include "catalogs/catalogparameters.h"
#include "catalogs/passworddigest.h"
#include "catalogs/passwordprompt.h"
#include "core/documentstore.h"
#include "platform/messages.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace vellumix;

// Checks how CatalogGuards decides, from the passwords among a catalog's parameters, whether an
// operation may go ahead. Each test has its own database in memory, with a scripted prompt that
// gives a preset answer and scripted messages that record what was shown. A test stores a
// password, sets the next answer, calls the guard, then compares the result with the number of
// prompts and messages. Two unlock flags, one for changes and one for protected columns, live in
// the guards object, outlast a reload and are set anew when another catalog is opened.
class TestCatalogGuards final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void commonCheck_data();
    void commonCheck();
    void guardedOperations_data();
    void guardedOperations();
    void accessNotAskedOnReload();
    void cellEditing();
    void protectedColumnsAtOpening();
    void unlockProtectedColumns();

private:
    // The cell and operation guards read the parameters at each call, so a password written after
    // the guards object was made still counts.
    void setParam(const QString &name, const QString &value) { m_params->write(name, value); }

    // The store is built on this database and the parameters on the store. Members are destroyed
    // in reverse order, so each goes before the one it uses; keep this order.
    std::unique_ptr<SQLite::Database> m_db;
    std::unique_ptr<DocumentStore> m_store;
    std::unique_ptr<CatalogParameters> m_params;
    std::unique_ptr<ScriptedPasswordPrompt> m_promptHolder;
    std::unique_ptr<ScriptedMessages> m_messagesHolder;
};

void TestCatalogGuards::init()
{
    // A database in memory ends with its connection, so no password passes from one test to the
    // next.
    m_db = std::make_unique<SQLite::Database>(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    DocumentStore::ensureTable(*m_db);
    m_store = std::make_unique<DocumentStore>(m_db.get());
    m_store->write(u"table.xml"_s, u"<Table><General/></Table>"_s);
    m_params = std::make_unique<CatalogParameters>(m_store.get());
    m_promptHolder = std::make_unique<ScriptedPasswordPrompt>();
    m_messagesHolder = std::make_unique<ScriptedMessages>();
}

void TestCatalogGuards::commonCheck_data()
{
    QTest::addColumn<QString>("stored"); // "#" + text: the digest of text
    QTest::addColumn<QString>("answer"); // "#cancel": the prompt is cancelled
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<bool>("wrongShown");
    QTest::newRow("no password") << QString() << QString() << false << true << false;
    QTest::newRow("digest, right") << u"#ключ"_s << u"ключ"_s << true << true << false;
    // Only the case of the first letter differs, so this row fails if passwords are compared
    // without regard to case.
    QTest::newRow("digest, wrong") << u"#ключ"_s << u"Ключ"_s << true << false << true;
    QTest::newRow("digest, cancelled") << u"#ключ"_s << u"#cancel"_s << true << false << false;
    QTest::newRow("plain, right") << u"old"_s << u"old"_s << true << true << false;
    QTest::newRow("plain, wrong") << u"old"_s << u"OLD"_s << true << false << true;
    // An empty entry is a wrong answer and shows the message, unlike a cancelled prompt, which
    // shows nothing.
    QTest::newRow("plain, empty entry") << u"old"_s << QString() << true << false << true;
}

void TestCatalogGuards::commonCheck()
{
    QFETCH(QString, stored);
    QFETCH(QString, answer);
    QFETCH(bool, asked);
    QFETCH(bool, allowed);
    QFETCH(bool, wrongShown);
    // "#ключ" becomes the digest of "ключ", while "old" stays as it is and covers a password
    // stored as plain text.
    if (stored.startsWith(u'#'))
        stored = passworddigest::digest(stored.mid(1), 300);
    if (answer == u"#cancel")
        m_promptHolder->setNextCancel();
    else
        m_promptHolder->setNextAnswer(answer);
    // The "no password" row sets an answer too, but the difference must stay 0 because the guard
    // does not ask for it.
    const int before = m_promptHolder->askedCount();
    CatalogGuards guards(*m_promptHolder, *m_messagesHolder);
    QCOMPARE(guards.check(stored), allowed);
    QCOMPARE(m_promptHolder->askedCount() - before, asked ? 1 : 0);
    QCOMPARE(m_messagesHolder->shown().size(), wrongShown ? 1 : 0);
    if (wrongShown) {
        QCOMPARE(m_messagesHolder->shown()[0].text, u"Неверный пароль"_s);
        QCOMPARE(m_messagesHolder->shown()[0].caption, u"ОШИБКА"_s);
        QCOMPARE(m_messagesHolder->shown()[0].icon, MessageSink::Icon::Error);
        // Every string contains the empty string, so the row with the empty entry needs the second
        // condition.
        for (const auto &s : m_messagesHolder->shown())
            QVERIFY(!s.text.contains(answer) || answer.isEmpty()); // the entered text is never shown
    }
}

void TestCatalogGuards::guardedOperations_data()
{
    QTest::addColumn<QString>("parameter");
    QTest::newRow("setup") << param::PasswordDBSetup;
    QTest::newRow("export") << param::PasswordDBExport;
    QTest::newRow("access") << param::PasswordDBAccess;
}

void TestCatalogGuards::guardedOperations()
{
    QFETCH(QString, parameter);
    CatalogGuards guards(*m_promptHolder, *m_messagesHolder);
    // Picks the guard that belongs to the parameter. Access is checked with false, as for a first
    // opening, because a reload does not ask.
    auto run = [&] {
        if (parameter == param::PasswordDBSetup)
            return guards.maySetup(*m_params);
        if (parameter == param::PasswordDBExport)
            return guards.mayExport(*m_params);
        return guards.mayOpen(*m_params, false);
    };
    QVERIFY(run()); // nothing stored: no prompt
    QCOMPARE(m_promptHolder->askedCount(), 0);
    setParam(parameter, passworddigest::digest(u"p"_s, 300));
    // Other passwords do not guard this operation.
    setParam(parameter == param::PasswordDBSetup ? param::PasswordDBExport : param::PasswordDBSetup,
             passworddigest::digest(u"other"_s, 300));
    // An answer is set before each call that is expected to prompt.
    m_promptHolder->setNextAnswer(u"p"_s);
    QVERIFY(run());
    m_promptHolder->setNextAnswer(u"p"_s);
    QVERIFY(run()); // asked each time, nothing remembered
    // The two calls after the password was stored; the earlier call had nothing to ask for.
    QCOMPARE(m_promptHolder->askedCount(), 2);
    // This password is right for another operation, so the refusal shows that each guard compares
    // with its own parameter.
    m_promptHolder->setNextAnswer(u"other"_s);
    QVERIFY(!run());
    QCOMPARE(m_messagesHolder->shown().size(), 1);
    // The right password for one of these operations does not unlock editing of cells.
    QVERIFY(!guards.changeUnlocked());
}

void TestCatalogGuards::accessNotAskedOnReload()
{
    setParam(param::PasswordDBAccess, passworddigest::digest(u"a"_s, 300));
    CatalogGuards guards(*m_promptHolder, *m_messagesHolder);
    // No answer is set, since a reload must be allowed without reaching the prompt although a
    // password is stored.
    QVERIFY(guards.mayOpen(*m_params, true));
    QCOMPARE(m_promptHolder->askedCount(), 0);
    m_promptHolder->setNextCancel();
    QVERIFY(!guards.mayOpen(*m_params, false));
    QCOMPARE(m_promptHolder->askedCount(), 1);
    QVERIFY(m_messagesHolder->shown().isEmpty()); // cancel shows nothing
}

void TestCatalogGuards::cellEditing()
{
    CatalogGuards guards(*m_promptHolder, *m_messagesHolder);
    // Allowed because no password is stored; no unlock is needed for this.
    QVERIFY(guards.mayEditCell(*m_params)); // no change password
    setParam(param::PasswordDBChange, passworddigest::digest(u"c"_s, 300));

    // First attempt: prompt, this edit refused even with the right password.
    m_promptHolder->setNextAnswer(u"c"_s);
    QVERIFY(!guards.mayEditCell(*m_params));
    QCOMPARE(m_promptHolder->askedCount(), 1);
    // The result and the flag differ here: the edit was refused, yet the password was accepted and
    // the flag set. A caller must not take false to mean a wrong password.
    QVERIFY(guards.changeUnlocked());
    // The next one goes ahead without a prompt.
    QVERIFY(guards.mayEditCell(*m_params));
    QCOMPARE(m_promptHolder->askedCount(), 1);
    // A reload keeps it; opening another catalog clears it.
    guards.catalogOpened(*m_params, true);
    QVERIFY(guards.mayEditCell(*m_params));
    // The flag is cleared although the parameters are the same, because the second argument says
    // this is no reload.
    guards.catalogOpened(*m_params, false);
    QVERIFY(!guards.changeUnlocked());
    m_promptHolder->setNextAnswer(u"wrong"_s);
    QVERIFY(!guards.mayEditCell(*m_params));
    QVERIFY(!guards.changeUnlocked());
    m_promptHolder->setNextCancel();
    QVERIFY(!guards.mayEditCell(*m_params));
    QVERIFY(!guards.changeUnlocked());
    // The three prompts are "c", "wrong" and the cancelled one; edits made while unlocked add
    // none.
    QCOMPARE(m_promptHolder->askedCount(), 3);
    // Only "wrong" produced a message.
    QCOMPARE(m_messagesHolder->shown().size(), 1);
}

void TestCatalogGuards::protectedColumnsAtOpening()
{
    CatalogGuards guards(*m_promptHolder, *m_messagesHolder);
    guards.catalogOpened(*m_params, false);
    QVERIFY(guards.protectedUnlocked()); // no password: shown at once
    // The command is enabled only while there is something left to unlock.
    QVERIFY(!guards.showHiddenColumnsEnabled());

    // The password arrives after the columns were unlocked, so the reload that follows must keep
    // the flag and not judge it again.
    setParam(param::PasswordDBHiddenColumns, passworddigest::digest(u"h"_s, 300));
    guards.catalogOpened(*m_params, true); // a reload keeps the unlock
    QVERIFY(guards.protectedUnlocked());
    guards.catalogOpened(*m_params, false);
    QVERIFY(!guards.protectedUnlocked());
    QVERIFY(guards.showHiddenColumnsEnabled());
    // Opening only sets the flag and does not ask; the prompt belongs to unlockProtectedColumns.
    QCOMPARE(m_promptHolder->askedCount(), 0);
}

void TestCatalogGuards::unlockProtectedColumns()
{
    CatalogGuards guards(*m_promptHolder, *m_messagesHolder);
    // True means that this call did the unlocking. False covers a missing password, a wrong one
    // and columns already unlocked, so read the state from protectedUnlocked.
    QVERIFY(!guards.unlockProtectedColumns(*m_params)); // no password: nothing to do
    QCOMPARE(m_promptHolder->askedCount(), 0);
    setParam(param::PasswordDBHiddenColumns, u"plain"_s);
    // This call locks the columns by taking the newly stored password into account.
    guards.catalogOpened(*m_params, false);
    m_promptHolder->setNextAnswer(u"nope"_s);
    QVERIFY(!guards.unlockProtectedColumns(*m_params));
    QVERIFY(!guards.protectedUnlocked());
    m_promptHolder->setNextAnswer(u"plain"_s);
    QVERIFY(guards.unlockProtectedColumns(*m_params));
    QVERIFY(guards.protectedUnlocked());
    QVERIFY(!guards.showHiddenColumnsEnabled());
    QVERIFY(!guards.unlockProtectedColumns(*m_params)); // already unlocked: not asked again
    // Only "nope" and "plain" were asked for; the calls before and after them ended without a
    // prompt.
    QCOMPARE(m_promptHolder->askedCount(), 2);
}

QTEST_GUILESS_MAIN(TestCatalogGuards)
#include "tst_catalogguards.moc"
