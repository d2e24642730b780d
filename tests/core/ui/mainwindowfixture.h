#pragma once
// A program folder of its own for each GUI test: a temporary folder, registry files inside it,
// the data module created there, and the scripted message sink installed.

#include "core/dmmodule.h"
#include "platform/messages.h"
#include "platform/registrystore.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace vellumix::test {

class ProgramFolderFixture final
{
    Q_DISABLE_COPY_MOVE(ProgramFolderFixture)

public:
    ProgramFolderFixture() : m_startDir(QDir::currentPath()), m_scoped(&m_messages)
    {
        QStandardPaths::setTestModeEnabled(true);
        QDir(m_dir.path()).mkpath(QStringLiteral("registry"));
        RegistryStore::setRootFolderForTests(m_dir.filePath(QStringLiteral("registry")));
        m_dm = std::make_unique<TdmModule>(
            TdmModule::Location{m_dir.filePath(QStringLiteral("vellumix")), m_dir.path(), false});
    }
    ~ProgramFolderFixture()
    {
        m_dm.reset();
        QDir::setCurrent(m_startDir);
        RegistryStore::setRootFolderForTests(QString());
    }

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    TdmModule &dm() { return *m_dm; }
    ScriptedMessages &messages() { return m_messages; }

private:
    QString m_startDir;
    QTemporaryDir m_dir;
    ScriptedMessages m_messages;
    ScopedMessages m_scoped;
    std::unique_ptr<TdmModule> m_dm;
};

} // namespace vellumix::test
