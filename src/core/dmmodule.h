#pragma once
// The data module: the one object that owns, for the whole run, the program settings file, the
// registry values, the catalog database connections (the open catalog's and a temporary one for
// reading other catalogs) and their document stores, and the flags the record handlers share.
// GUI-free; the main window and the dialogs reach settings and documents through it.

#include "core/documentstore.h"
#include "core/settings.h"
#include "platform/registrystore.h"

#include <QObject>
#include <QString>

#include <SQLiteCpp/Database.h>

#include <memory>

namespace vellumix {

class TdmModule final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TdmModule)

public:
    // Where the running program lives. Tests give a folder of their own.
    struct Location
    {
        QString programFile;   // full path of the program file
        QString programFolder; // its folder
        // Lets the desktop rebuild its MIME and application caches after the file type changed.
        bool refreshDesktopCaches = true;
    };
    // The running program, from the application object.
    static Location runningProgram();

    // Runs the module's creation: stamping on, the current directory set to the program folder,
    // "module.ini" opened there and its folder defaults written, the program folder and the
    // workspace written to the registry, the archive file type registered.
    explicit TdmModule(const Location &location, QObject *parent = nullptr);
    ~TdmModule() override;

    // The folder that holds "module.ini": the program's folder, or the user's data folder when
    // that one is not writable. It is the current directory after creation.
    const QString &programFolder() const { return m_programFolder; }
    const QString &programFile() const { return m_location.programFile; }
    QString settingsPath() const; // programFolder + "module.ini"

    // Program settings, section "MAIN": "" for a missing key; every write reaches the file.
    QString readSetting(const QString &key) const;
    void writeSetting(const QString &key, const QString &value);
    ProgramSettings &settings() { return m_settings; }

    // Registry key of the program under the current user ("\SOFTWARE\Quorbeline\Vellumix").
    RegistryStore regSetup() const;
    // Copies the setting "WorkDir" into the registry (subkey "Common", value "WorkDir").
    void actionUpdateWorkSpace();

    // The open catalog's connection ("easyMain") and the temporary one ("Temp"). The module owns
    // them; setting one points its document store at it, closing one closes the store.
    SQLite::Database *easyConn() const { return m_easyConn.get(); }
    SQLite::Database *easyConnTemp() const { return m_easyConnTemp.get(); }
    void setEasyConn(std::unique_ptr<SQLite::Database> db);
    void setEasyConnTemp(std::unique_ptr<SQLite::Database> db);
    void closeEasyConn() { setEasyConn(nullptr); }
    void closeEasyConnTemp() { setEasyConnTemp(nullptr); }

    // The document stores "tblXml" on the two connections.
    DocumentStore &tblXml() { return m_tblXml; }
    DocumentStore &tempXml() { return m_tempXml; }
    const DocumentStore &tblXml() const { return m_tblXml; }
    const DocumentStore &tempXml() const { return m_tempXml; }

    // Read and write one named document of the open catalog ("" when closed or missing).
    QString readDocument(const QString &name) const { return m_tblXml.read(name); }
    void writeDocument(const QString &name, const QString &text) { m_tblXml.write(name, text); }
    // The same on the temporary connection.
    QString readTempDocument(const QString &name) const { return m_tempXml.read(name); }
    void writeTempDocument(const QString &name, const QString &text) { m_tempXml.write(name, text); }

    // Posting a row stamps it while set (cleared around bulk work).
    bool stampingEnabled() const { return m_stampingEnabled; }
    void setStampingEnabled(bool on) { m_stampingEnabled = on; }
    // Moving the current row of the catalog list opens that catalog while set.
    bool treeScrollOpens() const { return m_treeScrollOpens; }
    void setTreeScrollOpens(bool on) { m_treeScrollOpens = on; }

    // The defaults written at start when the settings are empty, with native separators.
    static QString defaultOrdersDir(); // ".\GlobalOrders\" (Linux "./GlobalOrders/")
    static QString defaultWorkDir();   // ".\WorkSpace\" (Linux "./WorkSpace/")

private:
    void dataModuleCreate();
    void writeRegistryValue(const QString &name, const QString &value);
    static bool archiveTypeRegistered(const QString &programFile);

    Location m_location;
    QString m_programFolder;
    ProgramSettings m_settings;
    std::unique_ptr<SQLite::Database> m_easyConn;
    std::unique_ptr<SQLite::Database> m_easyConnTemp;
    DocumentStore m_tblXml;
    DocumentStore m_tempXml;
    bool m_stampingEnabled = false;
    bool m_treeScrollOpens = false;
};

} // namespace vellumix
