// Program settings over the INI file "module.ini".

#include "core/settings.h"

using namespace Qt::StringLiterals;

namespace vellumix {

ProgramSettings::ProgramSettings(QString iniPath) : m_file(IniFile(std::move(iniPath))) {}

QString ProgramSettings::section()
{
    return u"MAIN"_s;
}

QString ProgramSettings::read(const QString &key) const
{
    return m_file ? m_file->readString(section(), key) : QString();
}

bool ProgramSettings::write(const QString &key, const QString &value)
{
    return m_file && m_file->writeString(section(), key, value);
}

} // namespace vellumix
