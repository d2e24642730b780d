#pragma once
// The few values the program keeps in the registry. On Windows they are registry values; elsewhere
// each hive is one INI-form file in the user's config folder (GenericConfigLocation/Quorbeline/),
// the key path is the section (without a leading "\", compared without case), the value name is
// the key, and the default value (name "") is stored as "@".

#include <QString>

namespace vellumix {

class RegistryStore
{
public:
    enum class Hive
    {
        CurrentUser,
        LocalMachine,
        ClassesRoot
    };

    RegistryStore(Hive hive, QString keyPath);

    // The value, "" when the value or its key is missing.
    QString readString(const QString &valueName) const;
    // Creates the key when missing. False when the write was refused.
    bool writeString(const QString &valueName, const QString &value);
    bool valueExists(const QString &valueName) const;
    bool deleteValue(const QString &valueName);
    RegistryStore subKey(const QString &name) const;

    Hive hive() const { return m_hive; }
    // Normalised: "\" separators, no leading or trailing "\".
    const QString &keyPath() const { return m_keyPath; }

    // Where the hive files go instead of the user's config folder ("" restores it).
    static void setRootFolderForTests(const QString &folder);
    // The folder of the hive files (not used on Windows).
    static QString rootFolder();
    // "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_CLASSES_ROOT".
    static QString hiveName(Hive hive);

private:
    QString hiveFile() const;
    QString section() const;

    Hive m_hive;
    QString m_keyPath;
};

} // namespace vellumix
