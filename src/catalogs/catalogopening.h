#pragma once
// Opening a catalog, without the window: the one road that closes the open catalog (its cursor
// position, master table, description and view saved), checks the access password, connects the
// catalog database, loads the value lists, the table schema and the parameters, builds the grid's
// columns into the views, loads the master table into memory and returns the cursor to the
// remembered record. The same road reloads the open catalog after its structure changed. Saving,
// disconnecting and the closed-for-changes mark are here too.
//
// The master table in memory always belongs to the catalog at CatalogPath: it is emptied before
// another catalog is connected and saved only into the file it was loaded from, so after a
// refused or cancelled password no catalog is open and saving does nothing.
//
// What the window does at its places on the road (the change window, the title and picture, the
// bar fields, the word index, the view files, the style) it does through CatalogOpeningHost; a
// host that does nothing is a valid host, which is how the tests and the benchmarks run the road.

#include "catalogs/catalogguards.h"
#include "catalogs/workspace.h"
#include "core/datasetgridsource.h"
#include "core/detailgridprovider.h"
#include "core/memorydataset.h"
#include "core/tabledataset.h"
#include "schema/columnbuilder.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QTextDocument;

namespace vellumix {

class BandedView;
class CatalogParameters;
class MessageSink;
class PasswordPrompt;
class TdmModule;
struct MainWindowState;

// The window's side of the road; every step does nothing unless the host says otherwise.
class CatalogOpeningHost
{
public:
    CatalogOpeningHost() = default;
    virtual ~CatalogOpeningHost();
    Q_DISABLE_COPY_MOVE(CatalogOpeningHost)

    // 1. The change window "Пожалуйста подождите...", and the dock panel "Таблица" made visible.
    virtual void showChangeWindow() {}
    // 1. and 11.: pending window messages.
    virtual void processEvents() {}
    // 2. "ShowDescriptionFirst" is "yes": the description window; otherwise the tab "Таблица".
    virtual void showDescriptionWindow() {}
    virtual void showTableTab() {}
    // 4. The drop-down lists of the master columns with a lookup button are emptied.
    virtual void clearLookupLists() {}
    // 4. The current view stored into its file (old ViewFile).
    virtual void saveView(const QString &viewFile) { Q_UNUSED(viewFile); }
    // 5. and 6. The new catalog was taken: title from CatalogName, picture from CatalogPath.
    virtual void catalogTaken() {}
    // 7. The word index and whatever else holds the tables or the connection lets go of them.
    virtual void detachCatalog() {}
    // 8., 10. and on failure: the change window hidden.
    virtual void hideChangeWindow() {}
    // 15. Whether "Защищенные колонки" is offered.
    virtual void setShowHiddenColumnsEnabled(bool enabled) { Q_UNUSED(enabled); }
    // 16. actionDuplicateLine enabled, the update-date field filled (black regular first).
    virtual void showUpdateDate(const CatalogParameters &params) { Q_UNUSED(params); }
    // 17. actionServiceLookupBtnRender.
    virtual void lookupButtonRender() {}
    // 18. The mode field: "Редактирование" or "Закрыто для изменений".
    virtual void showMode(const QString &text) { Q_UNUSED(text); }
    // 21. The details level shown or hidden (the grid's detail provider, actionSetupDetails).
    virtual void setDetailLevel(bool shown) { Q_UNUSED(shown); }
    // 22. The default view loaded from its file.
    virtual void loadView(const QString &viewFile) { Q_UNUSED(viewFile); }
    // 23. The style set from StyleUseNative.
    virtual void applyStyle(const CatalogParameters &params) { Q_UNUSED(params); }
    // 25. The master table is about to be loaded, and was loaded (detach and attach the grid).
    virtual void beforeMasterLoad() {}
    virtual void afterMasterLoad() {}
    // 26. actionDisconnectFilter, actionConnectFilter; the views menus rebuilt.
    virtual void connectFilter() {}
    // 29. The remembered record is current: scrolled into view, collapsed, selected, focused.
    virtual void returnCursor(int row) { Q_UNUSED(row); }
    // 30. The detail setup window, when open, shows the rebuilt details view.
    virtual void attachDetailSetup() {}
    // 31. The change window hidden, slid-out auto-hide panels closed.
    virtual void openingFinished() {}
};

// The grid views the builders fill; any may be missing.
struct CatalogViews
{
    BandedView *master = nullptr;     // cxTableView
    BandedView *detail = nullptr;     // cxTableViewDetail
    BandedView *masterCard = nullptr; // the card view of cxLine
    BandedView *detailCard = nullptr; // the card view of cxDetailsLine
};

class CatalogOpening final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CatalogOpening)

public:
    enum class Outcome
    {
        Opened,     // the catalog is open (also a reload)
        NoDatabase, // the catalog folder has no database file; nothing is open
        Refused,    // the access password was cancelled or wrong; nothing is open
        Failed      // an error was shown; the catalog is partly open
    };

    // The data module (connection, settings, documents), the window state the road fills, the
    // password prompt and the message boxes; all must outlive the road.
    CatalogOpening(TdmModule &dm, MainWindowState &state, PasswordPrompt &prompt, MessageSink &messages,
                   QObject *parent = nullptr);
    ~CatalogOpening() override;

    void setHost(CatalogOpeningHost *host);
    void setViews(const CatalogViews &views) { m_views = views; }
    const CatalogViews &views() const { return m_views; }
    // The description editor's document ("Data/readme.rtf").
    void setDescription(QTextDocument *document);
    // Painters and the lookup button of the columns; the rest of the builders' inputs comes from
    // the state.
    void setColumnContext(const ColumnBuildContext &context) { m_columnContext = context; }

    // dxTreeChangeNodeEx: opens the catalog of that catalog-list row (a reload when it is the
    // catalog open now).
    Outcome open(const CatalogEntry &entry);
    // The open catalog once more, without the password (after its structure changed).
    Outcome reload();

    // A catalog is open: connected, with its master table loaded from CatalogPath.
    bool isOpen() const;
    // The last opening was a reload of the catalog open before it.
    bool lastWasReload() const { return m_lastReload; }
    // The database file of the open catalog (canonical); "" while none is open.
    QString openDatabaseFile() const;

    // actionSaveDB: the master table written into its catalog (pending edit posted first). Does
    // nothing while no catalog is open or its database file is gone; an error is shown and the
    // connection stays as it was. True when the table was written.
    bool saveDB();
    // actionDBDisconnect: the description saved, the connection closed, ViewFile cleared; the
    // master table is not saved and no catalog is open afterwards.
    void disconnectDB();
    // actionServicesMakeDatabaseDisabled / Enabled: "General"/"Disabled" of "table.xml" set to
    // "True" / "False"; it shows at the next opening. Nothing while no catalog is open.
    void setCatalogDisabled(bool disabled);
    // Saves the description editor into the open catalog's "Data/readme.rtf" (FormHide, the
    // description window). Only into the catalog the description was loaded from.
    bool saveDescription();
    // actionServiceUpdateColumnCaprions: captions from MasterColumnCaptions and, with the details
    // shown, DetailColumnCaptions.
    void restoreCaptions();

    // The tables of the open catalog and the grid's sources over them.
    MemoryDataset &master() { return m_master; }
    TableDataset *details() const { return m_details.get(); }
    DatasetGridSource &masterSource() { return *m_masterSource; }
    DetailGridProvider *detailProvider() const { return m_detailProvider.get(); }
    CatalogGuards &guards() { return m_guards; }
    // The data options of the views after the last build.
    const ViewDataOptions &dataOptions() const { return m_dataOptions; }

    // The texts of the mode field.
    static QString modeText(bool closed); // "Закрыто для изменений" / "Редактирование"
    // The row of the master table whose "ID" the text names, or -1 (no such record, no number).
    static int cursorRow(const Dataset &master, const QString &cursorPosition);

Q_SIGNALS:
    // The tables and the connection are about to go (after the host's detachCatalog).
    void catalogClosing();
    // The opening finished (reload: the same catalog as before).
    void catalogOpened(bool reload);

private:
    Outcome run(const CatalogEntry &entry);
    void closeOld();
    void closeTables();
    void connectDatabase(const QString &databaseFile);
    void forgetConnection();
    void failed(const QString &message);
    void clearViews();
    void loadDescription();
    void buildColumns(class TableSchema &schema);
    void loadMaster();
    void returnCursor(const CatalogParameters &params);
    QString readmeFile() const;

    TdmModule &m_dm;
    MainWindowState &m_state;
    PasswordPrompt &m_prompt;
    MessageSink &m_messages;
    CatalogGuards m_guards;
    CatalogOpeningHost m_noHost;
    CatalogOpeningHost *m_host = &m_noHost;
    CatalogViews m_views;
    QPointer<QTextDocument> m_description;
    ColumnBuildContext m_columnContext;
    ViewDataOptions m_dataOptions;

    MemoryDataset m_master;
    std::unique_ptr<DatasetGridSource> m_masterSource;
    std::unique_ptr<TableDataset> m_details;
    std::unique_ptr<DetailGridProvider> m_detailProvider;

    QString m_masterFile;                 // the database the master table was loaded from; "" when emptied
    QString m_descriptionFile;            // the readme the description editor holds; "" when none
    bool m_descriptionUnreadable = false; // the readme is no RTF: written back only once edited
    CatalogEntry m_entry;                 // the catalog-list row last taken
    bool m_lastReload = false;
};

} // namespace vellumix
