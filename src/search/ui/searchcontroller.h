#pragma once
// The main window's word search: the field "Поиск" (dxBarSearch), the button "Найти" and the
// index actions, as thin handlers over SearchFilter. The main window makes the actions and the
// field and hands them over; the catalog-opening road calls actionDisconnectFilterExecute and
// actionConnectFilterExecute after the master table is loaded.
//
// Every handler catches what the index throws and shows it in the error box ("ОШИБКА"), as the
// program's default error handling does, so a failed search never leaves the window half-updated.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QLineEdit;

namespace SQLite {
class Database;
}

namespace vellumix {

class Dataset;
class MessageSink;
class SearchFilter;

class SearchController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchController)
public:
    struct Actions
    {
        QAction *searchExecute = nullptr;       // actionSearchExecute, "Найти"
        QAction *searchMakeWords = nullptr;     // actionSearchMakeWords, Ctrl+Alt+Z
        QAction *makeFilter = nullptr;          // actionMakeFilter, Ctrl+Alt+G
        QAction *searchMakeFieldList = nullptr; // actionSearchMakeFieldList (internal)
        QAction *connectFilter = nullptr;       // actionConnectFilter (internal)
        QAction *disconnectFilter = nullptr;    // actionDisconnectFilter (internal)
    };
    // The open catalog's connection, asked for at each connect (null while no catalog is open).
    using ConnectionProvider = std::function<SQLite::Database *()>;
    // The master table, asked for at each connect, for a program that makes it anew per catalog.
    using MasterProvider = std::function<Dataset *()>;

    // Takes over the actions and the field: their triggers run the handlers below, and they are
    // enabled. messages null: the process-wide sink.
    SearchController(SearchFilter &filter, Dataset &master, ConnectionProvider connection,
                     const Actions &actions, QLineEdit *dxBarSearch, MessageSink *messages = nullptr,
                     QObject *parent = nullptr);
    SearchController(SearchFilter &filter, MasterProvider master, ConnectionProvider connection,
                     const Actions &actions, QLineEdit *dxBarSearch, MessageSink *messages = nullptr,
                     QObject *parent = nullptr);
    ~SearchController() override;

    // How the master grid's updates are held and released around a search and a rebuild, so the
    // grid redraws once. Optional.
    void setGridHold(std::function<void()> hold, std::function<void()> release);

    SearchFilter &filter() const { return m_filter; }

public Q_SLOTS:
    // "Найти" and a committed text in the field: filter the grid by the field's text.
    void actionSearchExecuteExecute();
    // Ctrl+Alt+Z, after a column is added, when the columns dialog closes: rebuild the index.
    void actionSearchMakeWordsExecute();
    // Ctrl+Alt+G: disconnect, then connect.
    void actionMakeFilterExecute();
    void actionSearchMakeFieldListExecute();
    void actionConnectFilterExecute();
    void actionDisconnectFilterExecute();
    // The field's text committed (Enter, or leaving the field after a change).
    void dxBarSearchChange();

private:
    template <typename Body> void guarded(Body body);

    class GridHold;
    SearchFilter &m_filter;
    MasterProvider m_master;
    ConnectionProvider m_connection;
    Actions m_actions;
    QPointer<QLineEdit> m_edit;
    MessageSink *m_messages;
    std::function<void()> m_hold;
    std::function<void()> m_release;
    QString m_lastQuery;
};

} // namespace vellumix
