// Registry values: QSettings on Windows, one INI-form file per hive elsewhere.

#include "platform/registrystore.h"

#include "platform/inifile.h"

#include <QDir>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <QSettings>
#endif

using namespace Qt::StringLiterals;

namespace vellumix {
namespace {

// Empty means the user's configuration folder is used; see rootFolder().
QString g_rootForTests;

// Gives one spelling per key, so that equal paths meet in the same INI section: "/a//b/" becomes
// "a\b". Letter case is left alone, as IniText ignores it when comparing.
QString normaliseKeyPath(QString path)
{
    path.replace(u'/', u'\\');
    const QStringList parts = path.split(u'\\', Qt::SkipEmptyParts);
    return parts.join(u'\\');
}

// INI values are trimmed lines; values that would not survive that are written quoted with
// C-style escapes, and only quoted values are unescaped on reading.
bool needsQuoting(const QString &v)
{
    if (v.isEmpty())
        return false;
    if (v.front().isSpace() || v.back().isSpace())
        return true;
    if (v.contains(u'\n') || v.contains(u'\r'))
        return true;
    // A value that already has quotes at both ends is quoted again, otherwise decodeValue would
    // strip its own quotes. The command from FileAssociation::openCommand is such a value.
    return v.size() >= 2 && v.front() == u'"' && v.back() == u'"';
}

// Plain values pass unchanged, backslashes included. The value "a", with its quotes, is stored as
// "\"a\"".
QString encodeValue(const QString &v)
{
    if (!needsQuoting(v))
        return v;
    QString out = u"\""_s;
    for (const QChar c : v) {
        switch (c.unicode()) {
        case u'\\':
            out += u"\\\\"_s;
            break;
        case u'"':
            out += u"\\\""_s;
            break;
        case u'\n':
            out += u"\\n"_s;
            break;
        case u'\r':
            out += u"\\r"_s;
            break;
        case u'\t':
            out += u"\\t"_s;
            break;
        default:
            out += c;
        }
    }
    return out + u'"';
}

QString decodeValue(const QString &v)
{
    if (v.size() < 2 || v.front() != u'"' || v.back() != u'"')
        return v;
    QString out;
    for (qsizetype i = 1; i < v.size() - 1; ++i) {
        QChar c = v.at(i);
        // The bound leaves out the closing quote, so a backslash directly before it is kept as an
        // ordinary character.
        if (c == u'\\' && i + 1 < v.size() - 1) {
            const QChar n = v.at(++i);
            // Characters other than n, r and t stand for themselves, which covers the escaped
            // backslash and the escaped quote.
            c = n == u'n' ? QChar(u'\n') : n == u'r' ? QChar(u'\r') : n == u't' ? QChar(u'\t') : n;
        }
        out += c;
    }
    return out;
}

// The INI form refuses an empty key name, so the key's default value is stored under "@".
QString iniKey(const QString &valueName)
{
    return valueName.isEmpty() ? u"@"_s : valueName;
}

#ifdef Q_OS_WIN
QString nativeKey(RegistryStore::Hive hive, const QString &keyPath)
{
    return RegistryStore::hiveName(hive) + u'\\' + keyPath;
}

// QSettings names the default value of a key "Default".
QString nativeName(const QString &valueName)
{
    return valueName.isEmpty() ? u"Default"_s : valueName;
}
#endif

} // namespace

RegistryStore::RegistryStore(Hive hive, QString keyPath) : m_hive(hive), m_keyPath(normaliseKeyPath(keyPath))
{}

QString RegistryStore::hiveName(Hive hive)
{
    switch (hive) {
    case Hive::CurrentUser:
        return u"HKEY_CURRENT_USER"_s;
    case Hive::LocalMachine:
        return u"HKEY_LOCAL_MACHINE"_s;
    case Hive::ClassesRoot:
        break;
    }
    return u"HKEY_CLASSES_ROOT"_s;
}

void RegistryStore::setRootFolderForTests(const QString &folder)
{
    g_rootForTests = folder;
}

QString RegistryStore::rootFolder()
{
    if (!g_rootForTests.isEmpty())
        return g_rootForTests;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/Quorbeline"_s;
}

QString RegistryStore::hiveFile() const
{
    return rootFolder() + u'/' + hiveName(m_hive) + u".ini"_s;
}

// IniText refuses an empty section name. A lone backslash cannot clash with a real key, because
// normaliseKeyPath strips leading and trailing separators.
QString RegistryStore::section() const
{
    // The hive's own values live in a section of its own.
    return m_keyPath.isEmpty() ? u"\\"_s : m_keyPath;
}

RegistryStore RegistryStore::subKey(const QString &name) const
{
    // Below the hive itself this starts with a backslash, which the constructor's normalisation
    // removes.
    return RegistryStore(m_hive, m_keyPath + u'\\' + name);
}

#ifdef Q_OS_WIN

QString RegistryStore::readString(const QString &valueName) const
{
    QSettings s(nativeKey(m_hive, m_keyPath), QSettings::NativeFormat);
    return s.value(nativeName(valueName)).toString();
}

bool RegistryStore::writeString(const QString &valueName, const QString &value)
{
    QSettings s(nativeKey(m_hive, m_keyPath), QSettings::NativeFormat);
    s.setValue(nativeName(valueName), value);
    // Flushes the write now, so that status() reports its outcome.
    s.sync();
    return s.status() == QSettings::NoError;
}

bool RegistryStore::valueExists(const QString &valueName) const
{
    QSettings s(nativeKey(m_hive, m_keyPath), QSettings::NativeFormat);
    return s.contains(nativeName(valueName));
}

bool RegistryStore::deleteValue(const QString &valueName)
{
    QSettings s(nativeKey(m_hive, m_keyPath), QSettings::NativeFormat);
    s.remove(nativeName(valueName));
    s.sync();
    return s.status() == QSettings::NoError;
}

#else

// Returns an empty string both for a missing value and for an empty one; valueExists tells them
// apart.
QString RegistryStore::readString(const QString &valueName) const
{
    return decodeValue(IniFile(hiveFile()).readString(section(), iniKey(valueName)));
}

bool RegistryStore::writeString(const QString &valueName, const QString &value)
{
    // IniFile creates a missing file but not its folder, so the folder has to exist first.
    if (!QDir().mkpath(rootFolder()))
        return false;
    return IniFile(hiveFile()).writeString(section(), iniKey(valueName), encodeValue(value));
}

bool RegistryStore::valueExists(const QString &valueName) const
{
    return IniFile(hiveFile()).valueExists(section(), iniKey(valueName));
}

// Deleting a value that is not there returns true, as IniFile::deleteKey does.
bool RegistryStore::deleteValue(const QString &valueName)
{
    return IniFile(hiveFile()).deleteKey(section(), iniKey(valueName));
}

#endif

} // namespace vellumix
