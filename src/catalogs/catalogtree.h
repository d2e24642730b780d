#pragma once
// The catalog list "tblTree" with its pictures ("listTree"): one row per catalog of the workspace,
// ID = position. It is the model the tree window shows, the source of the combo box "Каталоги :"
// and of the rename menu, and it carries the current row and the flag TreeScrollOpens: moving
// the current row while the flag is set asks for that catalog to be opened.

#include "catalogs/workspace.h"

#include <QAbstractListModel>
#include <QStringList>

namespace vellumix {

class MessageSink;

class CatalogTree final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CatalogTree)

public:
    enum Role
    {
        IdRole = Qt::UserRole + 1, // int
        TitleRole,                 // QString
        NameRole,                  // QString
        PathRole                   // QString
    };

    explicit CatalogTree(QObject *parent = nullptr);
    ~CatalogTree() override;

    // QAbstractListModel: one column "Название"; the display text is the Name, the decoration the
    // 24x24 picture.
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // List catalogs: rescans workDir. When the folder is missing the message is shown and the
    // previous list stays (false). TreeScrollOpens is cleared during the rebuild and set after it;
    // the current row returns to the row of the same path when it is still listed.
    bool rebuild(const QString &workDir, MessageSink &messages);
    // Lists again with the folder of the last rebuild.
    bool relist(MessageSink &messages);
    QString workDir() const { return m_workDir; }
    // Replaces the rows (ID renumbered from 1).
    void setEntries(QList<CatalogEntry> entries);

    const QList<CatalogEntry> &entries() const { return m_entries; }
    int count() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    const CatalogEntry *entryById(int id) const;
    int rowOfId(int id) const;                // -1 when none
    int rowOfPath(const QString &path) const; // -1 when none

    // The current row of tblTree (-1 when the list is empty).
    int currentRow() const { return m_current; }
    const CatalogEntry *currentEntry() const;
    // Moves the current row; when it changes and TreeScrollOpens is set, openRequested follows.
    void setCurrentRow(int row);

    bool treeScrollOpens() const { return m_treeScrollOpens; }
    void setTreeScrollOpens(bool on) { m_treeScrollOpens = on; }

    // Open by path: selects the row with that path, or the first row when none has it, and asks
    // for it to be opened. False when the list is empty.
    bool openByPath(const QString &path);
    // Open by ID (text): selects the row with that ID and asks for it to be opened. False when no
    // row has that ID.
    bool openById(const QString &idText);

    // actionDBBarCreateSelect: what the combo box and the tree show.
    struct BarSelection
    {
        QStringList items;   // Name of every row, in order
        int comboIndex = -1; // first item equal to the open catalog's name, letter case ignored
        int treeRow = -1;    // row of the open catalog's ID
    };
    BarSelection barSelection(const QString &catalogName, const QString &catalogId) const;
    // Returns the current row to the open catalog's row (TreeScrollOpens cleared meanwhile).
    void returnToCatalog(const QString &catalogId);

    // Picking in the combo box: when an item is selected and index + 1 differs from the open
    // catalog's ID, opens the catalog with ID index + 1. True when an opening was asked for.
    bool pickFromCombo(int index, const QString &catalogId);

    // Writes the new display name of the catalog at the 0-based position into its "info.xml"
    // (through a connection of its own) and lists again. False, with the list kept, when the
    // rename failed (the rename menu drops errors) or the name did not change.
    bool renameAt(int position, const QString &newName, MessageSink &messages);

Q_SIGNALS:
    // A catalog is to be opened (dxTreeChangeNodeEx of the main window).
    void openRequested(const vellumix::CatalogEntry &entry);
    // The current row moved.
    void currentRowChanged(int row);

private:
    QList<CatalogEntry> m_entries;
    QString m_workDir;
    int m_current = -1;
    bool m_treeScrollOpens = false;
};

} // namespace vellumix
