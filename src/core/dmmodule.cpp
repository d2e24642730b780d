// The data module's creation and its settings, registry and connection operations.

#include "core/dmmodule.h"

#include "platform/fileassociation.h"
#include "platform/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <SQLiteCpp/Database.h>

using namespace Qt::StringLiterals;

namespace vellumix {

TdmModule::Location TdmModule::runningProgram()
{
    return {QCoreApplication::applicationFilePath(), QCoreApplication::applicationDirPath(), true};
}

TdmModule::TdmModule(const Location &location, QObject *parent) : QObject(parent), m_location(location)
{
    setObjectName(u"dmModule"_s);
    dataModuleCreate();
}

// Closing the connections before the stores keeps no store pointing at a freed database.
TdmModule::~TdmModule()
{
    closeEasyConnTemp();
    closeEasyConn();
}

QString TdmModule::defaultOrdersDir()
{
    return QDir::toNativeSeparators(u"./GlobalOrders/"_s);
}

QString TdmModule::defaultWorkDir()
{
    return QDir::toNativeSeparators(u"./WorkSpace/"_s);
}

void TdmModule::dataModuleCreate()
{
    m_stampingEnabled = true;

    // Relative settings ("./WorkSpace/") are taken from the current directory, so it must be the
    // folder that holds "module.ini".
    m_programFolder = ProgramFolder::resolve(m_location.programFolder);
    QDir().mkpath(m_programFolder);
    QDir::setCurrent(m_programFolder);

    m_settings = ProgramSettings(settingsPath());
    if (readSetting(u"OrdersDir"_s).isEmpty())
        writeSetting(u"OrdersDir"_s, defaultOrdersDir());
    if (readSetting(u"WorkDir"_s).isEmpty())
        writeSetting(u"WorkDir"_s, defaultWorkDir());

    QString exePath = QDir::toNativeSeparators(QDir::currentPath());
    while (exePath.size() > 1 && (exePath.endsWith(QDir::separator()) || exePath.endsWith(u'/')))
        exePath.chop(1);
    writeRegistryValue(u"ExePath"_s, exePath);
    actionUpdateWorkSpace();

    // A refused write must not stop the start; the association reports nothing back.
    if (!archiveTypeRegistered(m_location.programFile))
        FileAssociation::registerArchiveType(m_location.programFile, m_location.refreshDesktopCaches);
}

// The association is in place when both classes-root values name this program and the desktop
// files exist. Each registry write is flushed to the disk, so an association that is already
// there is not written again; a moved program changes the open command and is registered anew.
bool TdmModule::archiveTypeRegistered(const QString &programFile)
{
    const RegistryStore ext(RegistryStore::Hive::ClassesRoot, FileAssociation::extension());
    const RegistryStore command(RegistryStore::Hive::ClassesRoot,
                                FileAssociation::progId() + u"\\shell\\open\\command"_s);
    if (ext.readString(QString()) != FileAssociation::progId() ||
        command.readString(QString()) != FileAssociation::openCommand(programFile))
        return false;
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    return QFileInfo::exists(FileAssociation::desktopFilePath()) &&
           QFileInfo::exists(FileAssociation::mimeFilePath());
#else
    return true;
#endif
}

QString TdmModule::settingsPath() const
{
    return QDir(m_programFolder).filePath(u"module.ini"_s);
}

QString TdmModule::readSetting(const QString &key) const
{
    return m_settings.read(key);
}

void TdmModule::writeSetting(const QString &key, const QString &value)
{
    m_settings.write(key, value);
}

RegistryStore TdmModule::regSetup() const
{
    return RegistryStore(RegistryStore::Hive::CurrentUser, u"\\SOFTWARE\\Quorbeline\\Vellumix"_s);
}

void TdmModule::actionUpdateWorkSpace()
{
    writeRegistryValue(u"WorkDir"_s, readSetting(u"WorkDir"_s));
}

// Each write is flushed to the disk; a value that is already there is not written again, so
// an ordinary start does not wait on the disk for nothing.
void TdmModule::writeRegistryValue(const QString &name, const QString &value)
{
    RegistryStore common = regSetup().subKey(u"Common"_s);
    if (!common.valueExists(name) || common.readString(name) != value)
        common.writeString(name, value);
}

void TdmModule::setEasyConn(std::unique_ptr<SQLite::Database> db)
{
    m_tblXml.setDatabase(db.get());
    m_easyConn = std::move(db);
}

void TdmModule::setEasyConnTemp(std::unique_ptr<SQLite::Database> db)
{
    m_tempXml.setDatabase(db.get());
    m_easyConnTemp = std::move(db);
}

} // namespace vellumix
