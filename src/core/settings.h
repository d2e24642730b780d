#pragma once
// The program settings: keys of section "MAIN" of "module.ini". Every read goes to the file and
// every write reaches it at once. A ProgramSettings made without a file reads "" and writes
// nothing (the data module before its settings file exists).

#include "platform/inifile.h"

#include <QString>

#include <optional>

namespace vellumix {

class ProgramSettings
{
public:
    ProgramSettings() = default;
    explicit ProgramSettings(QString iniPath);

    static QString section(); // "MAIN"

    // The key's value in "MAIN", "" when the key or the file is missing.
    QString read(const QString &key) const;
    // Writes the key in "MAIN"; does nothing without a file. False when the write failed.
    bool write(const QString &key, const QString &value);

    bool hasFile() const { return m_file.has_value(); }
    QString path() const { return m_file ? m_file->path() : QString(); }

private:
    std::optional<IniFile> m_file;
};

} // namespace vellumix
