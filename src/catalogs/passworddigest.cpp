// PBKDF2-HMAC-SHA256 over Qt's HMAC, and the stored text form of password digests.

#include "catalogs/passworddigest.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

#include <array>

using namespace Qt::StringLiterals;

namespace vellumix::passworddigest {
namespace {

// Derives, writes and checks the stored text of a password, four parts joined by '$'. digest draws
// a salt and passes it to digestWithSalt, which has pbkdf2Sha256 compute the hash. In the other
// direction parse takes the text apart, and isDigest, matches and upgraded all go by its verdict,
// so the strictness of parse decides what counts as a digest. No state is kept between calls.
QString prefix()
{
    return u"pbkdf2-sha256"_s;
}

constexpr auto kBase64 = QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals;

struct Parsed
{
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

bool parse(const QString &stored, Parsed *out)
{
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts[0] != prefix())
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // Writing the number back admits one spelling per count: "+1000" and "01000" both convert to
    // 1000 but differ from "1000" and are refused.
    if (!ok || iterations < 1 || QString::number(iterations) != parts[1])
        return false;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(),
                                                     kBase64 | QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parts[3].toLatin1(),
                                                     kBase64 | QByteArray::AbortOnBase64DecodingErrors);
    // The hash length is fixed because matches derives exactly HashBytes bytes to compare with it.
    if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.size() != HashBytes)
        return false;
    if (out) {
        out->iterations = iterations;
        out->salt = salt.decoded;
        out->hash = hash.decoded;
    }
    return true;
}

} // namespace

QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int keyLength)
{
    constexpr int hLen = 32;
    QByteArray out;
    if (iterations < 1 || keyLength < 1)
        return out;
    out.reserve(keyLength);
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    for (quint32 block = 1; out.size() < keyLength; ++block) {
        // The block number goes in as four bytes, highest first: block 1 is 0, 0, 0, 1. Another
        // byte order would change every hash.
        const std::array<char, 4> index{char(block >> 24), char(block >> 16), char(block >> 8), char(block)};
        mac.reset();
        mac.addData(salt);
        mac.addData(index.data(), qsizetype(index.size()));
        QByteArray u = mac.result();
        QByteArray t = u;
        // Round one is already in u and t, so this adds iterations - 1 more; with iterations 1 the
        // first HMAC is the block.
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (int j = 0; j < hLen; ++j)
                t[j] = char(t[j] ^ u[j]);
        }
        // The last block is cut to what is missing: for keyLength 40, block 1 gives 32 bytes and
        // block 2 gives 8.
        out.append(t.left(keyLength - out.size()));
    }
    return out;
}

QString digestWithSalt(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray hash = pbkdf2Sha256(password.toUtf8(), salt, iterations, HashBytes);
    return prefix() + u'$' + QString::number(iterations) + u'$' +
           QString::fromLatin1(salt.toBase64(kBase64)) + u'$' + QString::fromLatin1(hash.toBase64(kBase64));
}

QString digest(const QString &password, int iterations)
{
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    return digestWithSalt(password, salt, iterations);
}

bool isDigest(const QString &stored)
{
    return parse(stored, nullptr);
}

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    const qsizetype n = qMax(a.size(), b.size());
    // Unequal lengths count as a difference from the start. The loop reads missing bytes as 0, so
    // without this "a" would equal "a" followed by a zero byte.
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned ca = i < a.size() ? uchar(a[i]) : 0u;
        const unsigned cb = i < b.size() ? uchar(b[i]) : 0u;
        diff |= ca ^ cb;
    }
    return diff == 0;
}

bool matches(const QString &entered, const QString &stored)
{
    if (stored.isEmpty())
        return false;
    Parsed p;
    if (parse(stored, &p)) {
        // parse sets no upper limit, so isDigest is still true for such a value; it matches
        // nothing and is not compared as plain text either.
        if (p.iterations > MaxIterations)
            return false;
        return constantTimeEquals(pbkdf2Sha256(entered.toUtf8(), p.salt, p.iterations, HashBytes), p.hash);
    }
    return constantTimeEquals(entered.toUtf8(), stored.toUtf8());
}

QString upgraded(const QString &stored, int iterations)
{
    // A digest keeps its own iteration count here, even when iterations asks for another.
    if (stored.isEmpty() || isDigest(stored))
        return stored;
    return digest(stored, iterations);
}

} // namespace vellumix::passworddigest
