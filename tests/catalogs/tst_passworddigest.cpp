// PBKDF2-HMAC-SHA256 against published vectors, the stored digest form, plain passwords.

#include "catalogs/passworddigest.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;

// Checks the password digest code from three sides: raw PBKDF2 output against fixed hex vectors,
// the stored text form with its four parts, and the comparison of an entered password with a
// stored one. Slots ending in _data fill a table, and the slot of the same name without the suffix
// runs once per row and fetches the columns by name. The class has no fields, so the tests share
// no state and do not depend on their order.
class TestPasswordDigest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void knownVectors_data();
    void knownVectors();
    void digestForm();
    void saltedPerPassword();
    void matching_data();
    void matching();
    void malformedDigests_data();
    void malformedDigests();
    void absurdIterationsRefused();
    void upgrade();
    void constantTimeEquals();
};

void TestPasswordDigest::knownVectors_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<int>("iterations");
    // Counted in bytes, so the hex column holds twice as many digits: 64 goes with 128 digits, 40
    // with 80. The digits must be lower case, because toHex() writes them so and the comparison is
    // exact.
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("hex");
    // RFC 7914, section 11.
    QTest::newRow("rfc7914 c=1") << QByteArray("passwd") << QByteArray("salt") << 1 << 64
                                 << QByteArray(
                                        "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                                        "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    QTest::newRow("rfc7914 c=80000")
        << QByteArray("Password") << QByteArray("NaCl") << 80000 << 64
        << QByteArray("4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
                      "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d");
    // The RFC 6070 inputs with SHA-256 (widely published vectors).
    QTest::newRow("c=1") << QByteArray("password") << QByteArray("salt") << 1 << 32
                         << QByteArray("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
    QTest::newRow("c=2") << QByteArray("password") << QByteArray("salt") << 2 << 32
                         << QByteArray("ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43");
    QTest::newRow("c=4096") << QByteArray("password") << QByteArray("salt") << 4096 << 32
                            << QByteArray("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
    // SHA-256 gives 32 bytes per PBKDF2 block, so 40 bytes take the whole first block and 8 bytes
    // of the second. This covers both the block counter and the cut at the end.
    QTest::newRow("two blocks, partial")
        << QByteArray("passwordPASSWORDpassword") << QByteArray("saltSALTsaltSALTsaltSALTsaltSALTsalt")
        << 4096 << 40
        << QByteArray("348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd"
                      "53e1c635518c7dac47e9");
    // The explicit sizes keep the embedded zero bytes. Without them QByteArray would stop at the
    // first zero and the row would test "pass" with "sa".
    QTest::newRow("zero bytes") << QByteArray("pass\0word", 9) << QByteArray("sa\0lt", 5) << 4096 << 16
                                << QByteArray("89b69d0516f829893c696226650a8687");
}

void TestPasswordDigest::knownVectors()
{
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, salt);
    QFETCH(int, iterations);
    QFETCH(int, length);
    QFETCH(QByteArray, hex);
    QCOMPARE(passworddigest::pbkdf2Sha256(password, salt, iterations, length).toHex(), hex);
}

void TestPasswordDigest::digestForm()
{
    const QString d = passworddigest::digest(u"секрет"_s, 1000);
    const QStringList parts = d.split(u'$');
    // The Base64 alphabet has no dollar sign, so neither salt nor hash can add a part to the
    // split.
    QCOMPARE(parts.size(), 4);
    QCOMPARE(parts[0], u"pbkdf2-sha256"_s);
    QCOMPARE(parts[1], u"1000"_s);
    QCOMPARE(QByteArray::fromBase64(parts[2].toLatin1()).size(), passworddigest::SaltBytes);
    QCOMPARE(QByteArray::fromBase64(parts[3].toLatin1()).size(), passworddigest::HashBytes);
    QVERIFY(passworddigest::isDigest(d));
    QVERIFY(!d.contains(u"секрет"_s));
    // The stored hash is PBKDF2 of the UTF-8 text with the stored salt.
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    // digest() picks its own salt, so repeating d takes the salt read back from it. The other
    // inputs are the same, and the whole string must come out equal.
    QCOMPARE(passworddigest::digestWithSalt(u"секрет"_s, salt, 1000), d);
    // The literal 32 has to agree with HashBytes, since the stored hash was checked against that
    // size above.
    QCOMPARE(QByteArray::fromBase64(parts[3].toLatin1()),
             passworddigest::pbkdf2Sha256(u"секрет"_s.toUtf8(), salt, 1000, 32));
    QVERIFY(passworddigest::isDigest(passworddigest::digest(u"x"_s)));
    // Called without a count, digest() must write DefaultIterations as its second part. The dollar
    // signs on both sides rule out a match inside a longer number.
    QVERIFY(passworddigest::digest(u"x"_s).contains(
        u"$"_s + QString::number(passworddigest::DefaultIterations) + u"$"_s));
}

void TestPasswordDigest::saltedPerPassword()
{
    const QString a = passworddigest::digest(u"same"_s, 1000);
    const QString b = passworddigest::digest(u"same"_s, 1000);
    QVERIFY(a != b);
    // Sections count from 0, so number 2 is the salt. It must differ by itself, which shows that
    // equal passwords do not share one.
    QVERIFY(a.section(u'$', 2, 2) != b.section(u'$', 2, 2));
    QVERIFY(passworddigest::matches(u"same"_s, a));
    QVERIFY(passworddigest::matches(u"same"_s, b));
}

void TestPasswordDigest::matching_data()
{
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("stored"); // "#digest:" + text means the digest of text
    QTest::addColumn<bool>("match");
    QTest::newRow("digest, right") << u"Пароль1"_s << u"#digest:Пароль1"_s << true;
    QTest::newRow("digest, other case") << u"пароль1"_s << u"#digest:Пароль1"_s << false;
    QTest::newRow("digest, empty entry") << QString() << u"#digest:Пароль1"_s << false;
    QTest::newRow("digest, prefix only") << u"Пароль"_s << u"#digest:Пароль1"_s << false;
    QTest::newRow("plain, right") << u"secret"_s << u"secret"_s << true;
    QTest::newRow("plain, other case") << u"Secret"_s << u"secret"_s << false;
    QTest::newRow("plain, longer") << u"secret2"_s << u"secret"_s << false;
    QTest::newRow("plain Cyrillic") << u"ключ"_s << u"ключ"_s << true;
    // Both sides are equal as text, yet nothing stored must match nothing, not even an empty
    // entry.
    QTest::newRow("nothing stored") << QString() << QString() << false;
    QTest::newRow("the digest text itself") << u"#self"_s << u"#digest:abc"_s << false;
}

void TestPasswordDigest::matching()
{
    QFETCH(QString, entered);
    QFETCH(QString, stored);
    QFETCH(bool, match);
    // The marker "#digest:" has 8 characters, so mid(8) leaves the password: "#digest:abc" becomes
    // the digest of "abc".
    if (stored.startsWith(u"#digest:"_s))
        stored = passworddigest::digest(stored.mid(8), 500);
    // Has to follow the replacement above, or the entry would be the marker text instead of the
    // finished digest.
    if (entered == u"#self")
        entered = stored; // typing the stored digest does not open a digest-protected catalog
    QCOMPARE(passworddigest::matches(entered, stored), match);
}

void TestPasswordDigest::malformedDigests_data()
{
    // 16 bytes make 22 Base64 characters without padding and 32 bytes make 43. The well-formed row
    // thus also shows that the unpadded form is accepted.
    const QString salt = QString::fromLatin1(QByteArray(16, 's').toBase64(QByteArray::OmitTrailingEquals));
    const QString hash = QString::fromLatin1(QByteArray(32, 'h').toBase64(QByteArray::OmitTrailingEquals));
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("digest");
    QTest::newRow("well formed") << u"pbkdf2-sha256$1000$"_s + salt + u'$' + hash << true;
    QTest::newRow("other scheme") << u"pbkdf2-sha1$1000$"_s + salt + u'$' + hash << false;
    QTest::newRow("missing part") << u"pbkdf2-sha256$1000$"_s + salt << false;
    QTest::newRow("extra part") << u"pbkdf2-sha256$1000$"_s + salt + u'$' + hash + u"$x"_s << false;
    QTest::newRow("zero iterations") << u"pbkdf2-sha256$0$"_s + salt + u'$' + hash << false;
    QTest::newRow("iterations not a number") << u"pbkdf2-sha256$many$"_s + salt + u'$' + hash << false;
    // A plain toInt() would take the plus sign, so this row asks for a stricter reading of the
    // count.
    QTest::newRow("iterations with sign") << u"pbkdf2-sha256$+1000$"_s + salt + u'$' + hash << false;
    QTest::newRow("bad base64") << u"pbkdf2-sha256$1000$!!$"_s + hash << false;
    QTest::newRow("empty salt") << u"pbkdf2-sha256$1000$$"_s + hash << false;
    // The last part decodes to two bytes, "hh", where a hash of 32 is needed.
    QTest::newRow("short hash") << u"pbkdf2-sha256$1000$"_s + salt + u"$aGg"_s << false;
    QTest::newRow("plain password") << u"qwerty"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestPasswordDigest::malformedDigests()
{
    QFETCH(QString, stored);
    QFETCH(bool, digest);
    QCOMPARE(passworddigest::isDigest(stored), digest);
    // Whatever is not a digest is a plain password, compared as text.
    if (!digest && !stored.isEmpty())
        QVERIFY(passworddigest::matches(stored, stored));
}

void TestPasswordDigest::absurdIterationsRefused()
{
    const QByteArray salt(16, 's');
    const QString d = passworddigest::digestWithSalt(u"x"_s, salt, 1);
    QString huge = d;
    // Matching both dollar signs changes the count and leaves salt and hash as they were. The new
    // value still fits a signed 32-bit int (at most 2147483647), so the text stays well formed and
    // the refusal is left to matches().
    huge.replace(u"$1$"_s, u"$2000000000$"_s);
    QVERIFY(passworddigest::isDigest(huge));
    // The hash belongs to one iteration, so a full computation would end in false as well. A lost
    // limit would therefore show as a very long run, not as a failed check.
    QVERIFY(!passworddigest::matches(u"x"_s, huge)); // refused at once, not computed
    QVERIFY(passworddigest::matches(u"x"_s, d));
}

void TestPasswordDigest::upgrade()
{
    const QString up = passworddigest::upgraded(u"старый"_s, 500);
    QVERIFY(passworddigest::isDigest(up));
    QVERIFY(passworddigest::matches(u"старый"_s, up));
    // A digest passes through unchanged. Hashing it again would lock out the password that it was
    // made from.
    QCOMPARE(passworddigest::upgraded(up, 500), up);
    QCOMPARE(passworddigest::upgraded(QString(), 500), QString());
}

void TestPasswordDigest::constantTimeEquals()
{
    QVERIFY(passworddigest::constantTimeEquals("abc", "abc"));
    QVERIFY(!passworddigest::constantTimeEquals("abc", "abd"));
    QVERIFY(!passworddigest::constantTimeEquals("abc", "ab"));
    // The size 3 keeps the trailing zero byte. An extra zero must count as a difference, as it
    // would not if the shorter side were padded with zeros.
    QVERIFY(!passworddigest::constantTimeEquals("ab", QByteArray("ab\0", 3)));
    // Checks the results of the comparison, not the time it takes.
    QVERIFY(passworddigest::constantTimeEquals({}, {}));
}

QTEST_GUILESS_MAIN(TestPasswordDigest)
#include "tst_passworddigest.moc"
