#pragma once
// One running copy: a named lock held for the life of the object, named after the program file
// in upper case. A lock file left by a crashed copy (its process is gone) is taken over, so a
// crash never keeps the program from starting.

#include <QLockFile>
#include <QString>

#include <memory>

namespace vellumix {

class SingleInstance final
{
public:
    // name: the program file's name (without folder); the lock is NAME.lock in the user's runtime
    // folder (XDG_RUNTIME_DIR), else in QDir::tempPath().
    explicit SingleInstance(const QString &name);
    SingleInstance(const QString &name, const QString &folder);
    ~SingleInstance();
    Q_DISABLE_COPY_MOVE(SingleInstance)

    // True when this object holds the lock: no other copy runs.
    bool isFirst() const { return m_first; }
    QString lockFilePath() const { return m_path; }

    // The lock name of the running program: its file name in upper case.
    static QString programLockName();

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_first = false;
};

} // namespace vellumix
