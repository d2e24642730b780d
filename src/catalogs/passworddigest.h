#pragma once
// Catalog passwords are stored as salted slow digests, never as entered:
//   pbkdf2-sha256$ITERATIONS$SALT$HASH
// PBKDF2-HMAC-SHA256 over the password's UTF-8 bytes, a random 16-byte salt per password, a
// 32-byte hash; SALT and HASH in base64 without padding. A stored value not of that form is a
// plain password of an older catalog: it is still accepted (compared exactly) until the settings
// dialog replaces it by its digest. Comparisons take the same time whatever they find.

#include <QByteArray>
#include <QString>

namespace vellumix::passworddigest {

inline constexpr int DefaultIterations = 100000;
// Digests claiming more iterations than this are refused unchecked: a catalog from elsewhere
// must not be able to stall the program with an absurd count.
inline constexpr int MaxIterations = 10000000;
inline constexpr int SaltBytes = 16;
inline constexpr int HashBytes = 32;

// RFC 8018 PBKDF2 with HMAC-SHA256.
QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int keyLength);

// A new digest with a fresh random salt.
QString digest(const QString &password, int iterations = DefaultIterations);
// The digest with a given salt (tests, and reproducing a stored digest).
QString digestWithSalt(const QString &password, const QByteArray &salt, int iterations);

// Whether the stored value has the digest form (and is well formed).
bool isDigest(const QString &stored);
// The entered text against a stored digest or a stored plain password. An empty stored value
// matches nothing (callers treat "no password" before asking).
bool matches(const QString &entered, const QString &stored);
// The stored value the settings dialog writes back for a password that was not changed: a plain
// password becomes its digest, a digest (and "") stay.
QString upgraded(const QString &stored, int iterations = DefaultIterations);

// Byte comparison whose time depends only on the lengths.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

} // namespace vellumix::passworddigest
