// Handlers of the search actions, in the order of steps the program keeps: hold the grid, do the
// work, release the grid in every case.

#include "search/ui/searchcontroller.h"

#include "core/dataset.h"
#include "platform/messages.h"
#include "search/searchfilter.h"

#include <QAction>
#include <QLineEdit>

#include <exception>

namespace vellumix {

// Holds the grid's updates for a scope, also when the work throws.
class SearchController::GridHold final
{
    // A copy would release the grid a second time.
    Q_DISABLE_COPY_MOVE(GridHold)
public:
    // Keeps a reference to the controller's release function, not a copy, so the controller must
    // outlive the hold. Either function may be unset.
    explicit GridHold(const SearchController &c) : m_release(c.m_release)
    {
        if (c.m_hold)
            c.m_hold();
    }
    ~GridHold()
    {
        if (m_release)
            m_release();
    }

private:
    const std::function<void()> &m_release;
};

// Wraps the dataset in a guarded pointer and passes it on as a provider. Once the dataset is
// destroyed the provider returns null, and connecting then does nothing instead of using a
// dangling reference.
SearchController::SearchController(SearchFilter &filter, Dataset &master, ConnectionProvider connection,
                                   const Actions &actions, QLineEdit *dxBarSearch, MessageSink *messages,
                                   QObject *parent)
    : SearchController(filter, MasterProvider([m = QPointer<Dataset>(&master)] { return m.data(); }),
                       std::move(connection), actions, dxBarSearch, messages, parent)
{}

SearchController::SearchController(SearchFilter &filter, MasterProvider master, ConnectionProvider connection,
                                   const Actions &actions, QLineEdit *dxBarSearch, MessageSink *messages,
                                   QObject *parent)
    : QObject(parent), m_filter(filter), m_master(std::move(master)), m_connection(std::move(connection)),
      m_actions(actions), m_edit(dxBarSearch), m_messages(messages)
{
    // Actions left null are skipped, so a window may hand over just some of them. With this as the
    // context object, the connections end with the controller.
    const auto hook = [this](QAction *action, void (SearchController::*handler)()) {
        if (!action)
            return;
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, handler);
    };
    hook(m_actions.searchExecute, &SearchController::actionSearchExecuteExecute);
    hook(m_actions.searchMakeWords, &SearchController::actionSearchMakeWordsExecute);
    hook(m_actions.makeFilter, &SearchController::actionMakeFilterExecute);
    hook(m_actions.searchMakeFieldList, &SearchController::actionSearchMakeFieldListExecute);
    hook(m_actions.connectFilter, &SearchController::actionConnectFilterExecute);
    hook(m_actions.disconnectFilter, &SearchController::actionDisconnectFilterExecute);
    if (m_edit) {
        m_edit->setEnabled(true);
        connect(m_edit, &QLineEdit::returnPressed, this, [this] {
            // Enter always searches again, as the button does.
            m_lastQuery.clear();
            dxBarSearchChange();
        });
        // Enter emits returnPressed and then editingFinished. The first signal searches and
        // records the text, so the second finds it unchanged and does not search twice.
        connect(m_edit, &QLineEdit::editingFinished, this, &SearchController::dxBarSearchChange);
    }
}

SearchController::~SearchController() = default;

void SearchController::setGridHold(std::function<void()> hold, std::function<void()> release)
{
    m_hold = std::move(hold);
    m_release = std::move(release);
}

// Runs a handler's body and reports any std::exception, which SQLite::Exception derives from, to
// the given sink or else the process-wide one. Unwinding destroys a GridHold inside the body
// before the catch block runs, so the grid is already released when the error is shown.
template <typename Body> void SearchController::guarded(Body body)
{
    try {
        body();
    } catch (const std::exception &e) {
        MessageSink &sink = m_messages ? *m_messages : messages();
        sink.error(QString::fromUtf8(e.what()));
    }
}

void SearchController::actionSearchExecuteExecute()
{
    guarded([this] {
        const GridHold hold(*this);
        const QString query = m_edit ? m_edit->text() : QString();
        // Recorded before the search, so when the search throws, merely leaving the field does not
        // repeat the same failure; Enter still retries.
        m_lastQuery = query;
        m_filter.search(query);
    });
}

void SearchController::dxBarSearchChange()
{
    // Leaving the field without a change runs nothing.
    if (m_edit && m_edit->text() == m_lastQuery && !m_lastQuery.isNull())
        return;
    actionSearchExecuteExecute();
}

void SearchController::actionSearchMakeFieldListExecute()
{
    guarded([this] { m_filter.makeFieldList(); });
}

void SearchController::actionSearchMakeWordsExecute()
{
    guarded([this] {
        // The field list is refreshed even when nothing is then rebuilt; without an indexed field
        // the rebuild is skipped.
        const bool any = !m_filter.makeFieldList().isEmpty();
        const GridHold hold(*this);
        if (any)
            m_filter.rebuild();
    });
}

void SearchController::actionConnectFilterExecute()
{
    guarded([this] {
        // Both providers are asked at each connect, so a new catalog or master table is picked up.
        // When either is missing, the filter and the recorded query stay as they are.
        SQLite::Database *db = m_connection ? m_connection() : nullptr;
        Dataset *master = m_master ? m_master() : nullptr;
        if (!db || !master)
            return;
        m_filter.connectCatalog(*db, *master);
        // Connecting drops the previous result, so the recorded query is forgotten as well; the
        // same text left in the field can then be searched again in the new catalog.
        m_lastQuery = QString();
    });
}

void SearchController::actionDisconnectFilterExecute()
{
    guarded([this] {
        m_filter.disconnectCatalog();
        m_lastQuery = QString();
    });
}

void SearchController::actionMakeFilterExecute()
{
    // Each step has its own guard, so an error while disconnecting is shown and the connect is
    // still tried. Without an open catalog or a master table, the second step does nothing and the
    // filter stays disconnected.
    actionDisconnectFilterExecute();
    actionConnectFilterExecute();
}

} // namespace vellumix
