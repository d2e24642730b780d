// The road of opening a catalog, its saving and disconnecting.

#include "catalogs/catalogopening.h"

#include "catalogs/catalogdatabase.h"
#include "catalogs/catalogfolder.h"
#include "catalogs/catalogparameters.h"
#include "catalogs/passworddigest.h"
#include "catalogs/passwordprompt.h"
#include "catalogs/texts.h"
#include "core/dmmodule.h"
#include "core/mainstate.h"
#include "grid/bandedview.h"
#include "platform/inifile.h"
#include "platform/messages.h"
#include "platform/rtfreader.h"
#include "platform/rtfwriter.h"
#include "schema/combolists.h"
#include "schema/schemaerror.h"
#include "schema/schemavalues.h"
#include "schema/tableschema.h"

#include <QDir>
#include <QFileInfo>
#include <QTextDocument>

#include <SQLiteCpp/Database.h>

using namespace Qt::StringLiterals;

namespace vellumix {

// Moves the program from one catalog to the next in a fixed order of numbered steps. run() saves
// and releases the old catalog, connects the new database, checks its password, then fills the
// shared window state, the view columns, the details table and finally the master table.
// m_masterFile ties the parts together: it is set once the master table has loaded and cleared
// when that table is emptied, and isOpen(), saving and the reload test rest on it. Standard
// exceptions from any step end in open(), which turns them into a message and Outcome::Failed.
CatalogOpeningHost::~CatalogOpeningHost() = default;

namespace {

// Resolves links and relative parts, so two spellings of one file compare equal. Qt returns an
// empty string for a file that does not exist, so callers rule out an empty m_masterFile before
// comparing.
QString canonical(const QString &file)
{
    return QFileInfo(file).canonicalFilePath();
}

// Holds a view's notifications from step 13 to step 24, released on every way out.
class ViewUpdateHold
{
public:
    explicit ViewUpdateHold(BandedView *view) : m_view(view)
    {
        if (m_view)
            m_view->beginUpdate();
    }
    ~ViewUpdateHold() { release(); }
    Q_DISABLE_COPY_MOVE(ViewUpdateHold)
    void release()
    {
        if (m_view)
            m_view->endUpdate();
        // Forgetting the view makes a second call do nothing, so the explicit release at step 24
        // and the destructor together end the update once.
        m_view = nullptr;
    }

private:
    // A QPointer becomes null if the view is destroyed during the hold, and release() then skips
    // it.
    QPointer<BandedView> m_view;
};

void setCellMaxLines(BandedView *view, int lines)
{
    if (!view)
        return;
    // The options are read, changed in one field and set back whole, which keeps the view's other
    // options.
    GridViewOptions o = view->options();
    o.cellMaxLines = lines;
    view->setOptions(o);
}

// Called after the view file has been loaded, so a stored value has the last word. An empty value
// leaves the view as it is.
void setStretch(BandedView *view, const QString &value)
{
    if (!view || value.isEmpty())
        return;
    GridViewOptions o = view->options();
    o.columnAutoWidth = schemavalues::toBoolean(value);
    view->setOptions(o);
}

QString errorText(const std::exception &e)
{
    // A SchemaError carries its own message text; for other exceptions what() is read as UTF-8.
    if (const auto *s = dynamic_cast<const SchemaError *>(&e))
        return s->message();
    return QString::fromUtf8(e.what());
}

} // namespace

CatalogOpening::CatalogOpening(TdmModule &dm, MainWindowState &state, PasswordPrompt &prompt,
                               MessageSink &messages, QObject *parent)
    : QObject(parent), m_dm(dm), m_state(state), m_prompt(prompt), m_messages(messages),
      m_guards(prompt, messages), m_master(catalogtables::Current)
{
    // The source refers to m_master, which is declared before it in the class and therefore
    // outlives it.
    m_masterSource = std::make_unique<DatasetGridSource>(m_master);
}

CatalogOpening::~CatalogOpening()
{
    // The sources and the details table hold the connection; they go before the data module
    // closes it.
    m_detailProvider.reset();
    // Goes after the provider, which was built over this table.
    m_details.reset();
}

void CatalogOpening::setHost(CatalogOpeningHost *host)
{
    // Null selects the host that does nothing, so m_host is never null and the steps call it
    // without a check.
    m_host = host ? host : &m_noHost;
}

void CatalogOpening::setDescription(QTextDocument *document)
{
    m_description = document;
}

QString CatalogOpening::modeText(bool closed)
{
    return closed ? u"Закрыто для изменений"_s : u"Редактирование"_s;
}

int CatalogOpening::cursorRow(const Dataset &master, const QString &cursorPosition)
{
    bool ok = false;
    // A text of " 42 " names record 42, while an empty text or "4x" fails to parse and gives -1.
    const qint64 id = cursorPosition.trimmed().toLongLong(&ok);
    return ok ? master.rowOfId(id) : -1;
}

bool CatalogOpening::isOpen() const
{
    if (!m_dm.easyConn() || m_masterFile.isEmpty() || m_state.CatalogPath.isEmpty())
        return false;
    // While run() switches catalogs, CatalogPath names the new one before closeTables() clears
    // m_masterFile. The comparison reports that moment as not open, so saveDB() cannot write the
    // old table.
    return canonical(catalogfolder::databaseFile(m_state.CatalogPath)) == m_masterFile;
}

QString CatalogOpening::openDatabaseFile() const
{
    return isOpen() ? m_masterFile : QString();
}

QString CatalogOpening::readmeFile() const
{
    return catalogfolder::resolve(m_state.CatalogPath, catalogfolder::readmeRelative());
}

CatalogOpening::Outcome CatalogOpening::open(const CatalogEntry &entry)
{
    try {
        return run(entry);
    } catch (const std::exception &e) {
        failed(errorText(e));
        return Outcome::Failed;
    }
}

CatalogOpening::Outcome CatalogOpening::reload()
{
    if (m_entry.path.isEmpty())
        return Outcome::NoDatabase;
    // m_entry is taken before the new database is connected, so after a refused or failed opening
    // this tries the same entry again. If its master table was never loaded, run() finds nothing
    // open and asks for the password.
    return open(m_entry);
}

void CatalogOpening::failed(const QString &message)
{
    // The catalog stays partly open, as far as the road got; the window is usable again.
    m_state.LoadingCatalog = false;
    m_host->hideChangeWindow();
    m_messages.error(message);
}

CatalogOpening::Outcome CatalogOpening::run(const CatalogEntry &entry)
{
    // Both values are taken before closeTables() clears m_masterFile; step 8 needs them to
    // recognise a reload.
    const bool wasOpen = isOpen();
    const QString openFile = m_masterFile;

    // 1., 2.
    m_host->showChangeWindow();
    m_host->processEvents();
    if (m_dm.readSetting(u"ShowDescriptionFirst"_s) == u"yes"_s)
        m_host->showDescriptionWindow();
    else
        m_host->showTableTab();

    // 3., 4. The catalog open now is closed.
    closeOld();

    // 5., 6. The new catalog is taken from the list.
    m_entry = entry;
    // Step 22 appends "Layouts/" directly to this path and relies on its trailing slash.
    m_state.CatalogPath = catalogfolder::withSeparator(entry.path);
    m_state.CatalogName = entry.name;
    m_state.CatalogId = QString::number(entry.id);
    m_state.SchemaDocName = TableSchema::documentName();
    m_host->catalogTaken();

    // 7.
    m_state.LoadingCatalog = true;
    // The tables go before the connection they were built on.
    closeTables();
    m_state.ViewFile.clear();
    m_dm.closeEasyConn();

    // 8. A reload opens the file of the catalog that is open now.
    const QString file = catalogfolder::databaseFile(m_state.CatalogPath);
    // Canonical paths make the same database count as a reload even when its entry spells the
    // folder differently. wasOpen is needed besides the file name because disconnectDB() leaves
    // m_masterFile set; opening that catalog again must ask for the password.
    const bool reload = wasOpen && !openFile.isEmpty() && canonical(file) == openFile;
    m_lastReload = reload;
    if (!QFileInfo(file).isFile()) {
        // Nothing of the previous catalog stays on show.
        clearViews();
        m_state.LoadingCatalog = false;
        m_host->hideChangeWindow();
        return Outcome::NoDatabase;
    }

    // 9.
    connectDatabase(file);
    clearViews();

    // 10. The access password, asked only when another catalog is opened.
    const CatalogParameters params(&m_dm.tblXml());
    const QString access = params.read(param::PasswordDBAccess);
    if (!access.isEmpty() && !reload) {
        const std::optional<QString> entered = m_prompt.askPassword();
        if (!entered || !passworddigest::matches(*entered, access)) {
            // The password is stored in the catalog itself, so the check needs the connection made
            // at step 9. A refusal gives it up again before any message is shown.
            forgetConnection();
            m_host->hideChangeWindow();
            if (entered)
                m_messages.show(texts::wrongPassword(), MessageSink::errorCaption(), MessageSink::Icon::Error,
                                MessageSink::Buttons::Ok);
            return Outcome::Refused;
        }
    }

    // 11.
    m_host->processEvents();
    if (!reload)
        m_state.ChangeUnlocked = false;

    // 12. The value lists.
    ComboLists::read(*m_dm.easyConn()).applyTo(m_state);

    // 13.
    m_dm.writeSetting(u"LastDBPath"_s, m_state.CatalogPath);
    ViewUpdateHold hold(m_views.master);

    // 14.
    TableSchema schema = TableSchema::load(m_dm.tblXml());

    // 15. Protected columns: another catalog starts locked; one without the password shows them.
    m_guards.setChangeUnlocked(m_state.ChangeUnlocked);
    // The flags go from the window state into the guards, are adjusted by catalogOpened() and come
    // back, so both places agree afterwards.
    m_guards.setProtectedUnlocked(m_state.ProtectedUnlocked);
    m_guards.catalogOpened(params, reload);
    m_state.ProtectedUnlocked = m_guards.protectedUnlocked();
    m_state.ChangeUnlocked = m_guards.changeUnlocked();
    m_host->setShowHiddenColumnsEnabled(m_guards.showHiddenColumnsEnabled());

    // 16.
    m_host->showUpdateDate(params);

    // 17. Lines per cell.
    const QString rowCount = params.read(param::RowCount);
    const int lines = rowCount.isEmpty() ? 0 : schemavalues::toInteger(rowCount);
    setCellMaxLines(m_views.master, lines);
    setCellMaxLines(m_views.detail, lines);
    m_host->lookupButtonRender();

    // 18. The mode.
    m_state.CatalogClosed = params.read(param::Disabled) == u"True"_s;
    // Only the exact text "True" closes the catalog; an empty or differently cased value leaves it
    // editable. Step 20 copies the flag into the columns and the details provider, so it has to be
    // known by then.
    m_host->showMode(modeText(m_state.CatalogClosed));
    m_masterSource->setReadOnly(m_state.CatalogClosed);

    // 19. The description.
    loadDescription();

    // 20., 21. The columns of both views, and the details table.
    buildColumns(schema);

    // 22. The default view.
    const QString viewName =
        IniFile(catalogfolder::layoutsFile(m_state.CatalogPath)).readString(u"Default"_s, u"IniFile"_s);
    // With CatalogPath "/c/" and the name "v.ini", ViewFile becomes "/c/Layouts/v.ini". Without a
    // name it stays as emptied at step 7, and closeOld() saves no view while it is empty.
    if (!viewName.isEmpty()) {
        m_state.ViewFile = m_state.CatalogPath + u"Layouts/"_s + viewName;
        m_host->loadView(m_state.ViewFile);
        // Whatever captions the view brought, the schema's are shown.
        restoreCaptions();
    }

    // 23., 24.
    m_host->applyStyle(params);
    // Without this call the hold would last until run() returns, through the master load and the
    // return of the cursor.
    hold.release();

    // 25. The master table into memory.
    loadMaster();

    // 26. The word index of this catalog.
    m_host->connectFilter();

    // 27. Rows are added by the record commands only; the grid itself adds none.
    m_state.LoadingCatalog = false;

    // 28. Column widths.
    setStretch(m_views.master, params.read(param::MasterStretch));
    if (m_state.DetailsShown)
        setStretch(m_views.detail, params.read(param::DetailsStretch));

    // 29. The cursor.
    returnCursor(params);

    // 30., 31.
    m_host->attachDetailSetup();
    m_host->openingFinished();
    // Emitted last, when the tables, the cursor and the window state are filled, so receivers can
    // use them at once.
    Q_EMIT catalogOpened(reload);
    return Outcome::Opened;
}

// Has to run while CatalogPath, ViewFile and the connection still belong to the old catalog. After
// an opening that failed before its master load, m_masterFile is empty: the cursor and the table
// are skipped, but the description and the view are still saved.
void CatalogOpening::closeOld()
{
    if (!m_dm.easyConn())
        return;
    // 3.
    if (!m_masterFile.isEmpty()) {
        if (m_master.recordCount() > 0 && m_master.recNo() >= 0) {
            CatalogParameters params(&m_dm.tblXml());
            // The record's ID is stored, not its row number, so cursorRow() finds the record again
            // even when rows before it have come or gone.
            params.write(param::CursorCurrentPosition, QString::number(m_master.rowId(m_master.recNo())));
        }
        saveDB();
    }
    // 4.
    saveDescription();
    m_host->clearLookupLists();
    if (!m_state.ViewFile.isEmpty())
        m_host->saveView(m_state.ViewFile);
}

void CatalogOpening::closeTables()
{
    // Users of the tables let go first, the host and then the receivers of catalogClosing(); only
    // after that are the provider and the details table destroyed.
    m_host->detachCatalog();
    Q_EMIT catalogClosing();
    m_detailProvider.reset();
    m_details.reset();
    // Emptied, so the table in memory never belongs to another catalog than CatalogPath.
    m_master.setFieldDefs({});
    m_masterFile.clear();
    // The description editor held the old catalog's text, saved at step 4; it starts empty.
    if (m_description)
        m_description->clear();
    // With no file name saveDescription() refuses to write, so the editor just emptied cannot
    // overwrite the old readme.
    m_descriptionFile.clear();
    m_descriptionUnreadable = false;
}

void CatalogOpening::connectDatabase(const QString &databaseFile)
{
    // CatalogDatabase checks the file, brings one of an older program up to date and configures
    // the connection; the data module keeps that same connection.
    m_dm.setEasyConn(CatalogDatabase::open(databaseFile)->takeConnection());
}

// Undoes step 9 after a refused password. The master table, its file name and the description need
// no clearing here, because closeTables() emptied them at step 7.
void CatalogOpening::forgetConnection()
{
    m_host->detachCatalog();
    Q_EMIT catalogClosing();
    m_detailProvider.reset();
    m_details.reset();
    m_dm.closeEasyConn();
    m_state.LoadingCatalog = false;
    m_state.DetailsShown = false;
}

void CatalogOpening::clearViews()
{
    for (BandedView *v : {m_views.master, m_views.detail, m_views.masterCard, m_views.detailCard}) {
        if (!v)
            continue;
        v->beginUpdate();
        // Grouping is made of columns, so it is cleared before they are.
        v->clearGrouping();
        v->clearColumns();
        // The record count of a key column that no longer exists would count nothing.
        v->setGroupSummaries({});
        v->endUpdate();
    }
    // Cleared along with the columns, so restoreCaptions() has no captions of a former catalog to
    // put on new ones.
    m_state.MasterColumnCaptions.clear();
    m_state.DetailColumnCaptions.clear();
    m_state.DetailsShown = false;
}

void CatalogOpening::loadDescription()
{
    // Remembered even when the file is missing, so a description typed into the empty editor can
    // be saved there.
    m_descriptionFile = readmeFile();
    m_descriptionUnreadable = false;
    if (!m_description)
        return;
    m_description->clear();
    if (QFileInfo(m_descriptionFile).isFile()) {
        const RtfReadResult r = RtfReader::readFile(m_descriptionFile, *m_description);
        if (!r.ok) {
            // Drops anything the reader may have inserted before it failed.
            m_description->clear();
            m_descriptionUnreadable = true;
            m_messages.show(u"Ops"_s, u"Code"_s, MessageSink::Icon::Information, MessageSink::Buttons::Ok);
        }
    }
    // Filling the document can mark it as modified. Without this reset saveDescription() could
    // take an unreadable readme for an edited one and replace the user's file.
    m_description->setModified(false);
}

// Needs the connection as a sign that a catalog is open, so callers save before closing it. A
// readable description is written even when it was not edited.
bool CatalogOpening::saveDescription()
{
    if (!m_description || m_descriptionFile.isEmpty() || !m_dm.easyConn())
        return false;
    // A readme that could not be read is the user's file: only a description typed since
    // replaces it.
    if (m_descriptionUnreadable && !m_description->isModified())
        return false;
    QString error;
    if (!RtfWriter::writeFile(*m_description, m_descriptionFile, &error)) {
        m_messages.error(error);
        return false;
    }
    // The file now holds what the writer produced, so later saves no longer depend on an edit.
    m_descriptionUnreadable = false;
    m_description->setModified(false);
    return true;
}

// Relies on earlier steps: the value lists of step 12, the protected-column flag of step 15 and
// the closed mark of step 18 all go into the build context.
void CatalogOpening::buildColumns(TableSchema &schema)
{
    m_state.MasterColumnCaptions.clear();
    m_state.DetailColumnCaptions.clear();
    // A copy, so the painters given by setColumnContext() stay as they were while the table names
    // and card views change between the two builds.
    ColumnBuildContext ctx = m_columnContext;
    ctx.valueLists = &m_state.ComboValueLists;
    ctx.imageLists = &m_state.ComboImageLists;
    ctx.protectedUnlocked = m_state.ProtectedUnlocked;
    ctx.catalogClosed = m_state.CatalogClosed;

    m_dataOptions = columnbuilder::dataOptions(m_state.CatalogClosed);
    if (m_views.master) {
        ctx.tableName = catalogtables::Current;
        ctx.card = m_views.masterCard;
        ctx.cardTableName = catalogtables::Current;
        columnbuilder::buildList(*m_views.master, schema.findFields(FieldLevel::Master), ctx, &m_dataOptions);
        // Taken before step 22 loads a view file, because this is the copy restoreCaptions() puts
        // back afterwards.
        m_state.MasterColumnCaptions = columnbuilder::captionLines(*m_views.master);
    }

    // Turned on again only once the details table is open and its provider exists, so an exception
    // on the way leaves the details marked as not shown.
    m_state.DetailsShown = false;
    // Created for a catalog without a details level too, but then never opened here and given no
    // provider.
    m_details = std::make_unique<TableDataset>(*m_dm.easyConn(), catalogtables::Details);
    const bool shown = schema.hasDetails();
    if (shown) {
        if (m_views.detail) {
            ctx.tableName = catalogtables::Details;
            ctx.card = m_views.detailCard;
            ctx.cardTableName = catalogtables::Details;
            columnbuilder::buildList(*m_views.detail, schema.findFields(FieldLevel::Details), ctx);
            m_state.DetailColumnCaptions = columnbuilder::captionLines(*m_views.detail);
        }
        m_details->open();
        m_detailProvider = std::make_unique<DetailGridProvider>(*m_details);
        m_detailProvider->setReadOnly(m_state.CatalogClosed);
        m_state.DetailsShown = true;
    }
    m_host->setDetailLevel(shown);
}

void CatalogOpening::restoreCaptions()
{
    if (m_views.master)
        columnbuilder::restoreCaptions(*m_views.master, m_state.MasterColumnCaptions);
    if (m_state.DetailsShown && m_views.detail)
        columnbuilder::restoreCaptions(*m_views.detail, m_state.DetailColumnCaptions);
}

void CatalogOpening::loadMaster()
{
    m_host->beforeMasterLoad();
    const QString file = canonical(catalogfolder::databaseFile(m_state.CatalogPath));
    m_master.load(*m_dm.easyConn());
    // Set only after load() has returned. If loading throws, the name stays empty, isOpen() is
    // false and saveDB() will not write an incomplete table.
    m_masterFile = file;
    m_host->afterMasterLoad();
}

void CatalogOpening::returnCursor(const CatalogParameters &params)
{
    const int row = cursorRow(m_master, params.read(param::CursorCurrentPosition));
    // A deleted record, an empty position or an unreadable one gives -1 and falls back to the
    // first record.
    if (row >= 0)
        m_master.setRecNo(row);
    else
        m_master.first();
    // Read back from the table, since row is still -1 after the fallback.
    m_host->returnCursor(m_master.recNo());
}

bool CatalogOpening::saveDB()
{
    if (!isOpen())
        return false;
    if (!QFileInfo(catalogfolder::databaseFile(m_state.CatalogPath)).isFile())
        return false;
    try {
        m_master.save(*m_dm.easyConn());
        return true;
    } catch (const std::exception &e) {
        // The connection is never given up for a save, so there is nothing to restore.
        m_messages.error(errorText(e));
        return false;
    }
}

void CatalogOpening::disconnectDB()
{
    // Comes before closeEasyConn(), because saveDescription() does nothing without a connection.
    if (m_dm.easyConn())
        saveDescription();
    m_host->detachCatalog();
    Q_EMIT catalogClosing();
    m_detailProvider.reset();
    m_details.reset();
    // The master table keeps its rows and m_masterFile its name; isOpen() turns false because the
    // connection is gone.
    m_dm.closeEasyConn();
    m_state.ViewFile.clear();
    m_state.DetailsShown = false;
}

void CatalogOpening::setCatalogDisabled(bool disabled)
{
    if (!m_dm.easyConn())
        return;
    // Loaded afresh from the document and saved back whole with one parameter changed. The running
    // state is not touched, so the mode on show stays the same.
    TableSchema schema = TableSchema::load(m_dm.tblXml());
    schema.setParameter(param::Disabled, schemavalues::trueFalseText(disabled));
    schema.save(m_dm.tblXml());
}

} // namespace vellumix
