#pragma once
// The messages of the catalogs subsystem, exactly as the user sees them.

#include <QString>

namespace vellumix::texts {

inline QString wrongWorkspace()
{
    return QStringLiteral("Каталог базы данных указан неверно");
}
inline QString wrongPassword()
{
    return QStringLiteral("Неверный пароль");
}
inline QString unreadableCatalog(const QString &folder, const QString &reason)
{
    return QStringLiteral("Каталог в папке \"%1\" не удалось прочитать, он пропущен:\n%2")
        .arg(folder, reason);
}

} // namespace vellumix::texts
