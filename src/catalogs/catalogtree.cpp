// The catalog list model.

#include "catalogs/catalogtree.h"

#include "catalogs/catalogfolder.h"

using namespace Qt::StringLiterals;

namespace vellumix {

// Keeps the scanned catalogs as a flat list model with one current row, and signals when that row
// moves or a catalog should be opened. rebuild scans a workspace and hands the result to
// setEntries, which numbers the entries and carries the current one over by its path; relist
// repeats this for the folder of the last successful rebuild. Later moves go through
// setCurrentRow, which requests an open only while m_treeScrollOpens is set. Methods that request
// the open themselves, or want none, clear that flag around the call and then restore it.
CatalogTree::CatalogTree(QObject *parent) : QAbstractListModel(parent) {}

CatalogTree::~CatalogTree() = default;

int CatalogTree::rowCount(const QModelIndex &parent) const
{
    // Entries have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant CatalogTree::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_entries.size() || index.column() != 0)
        return {};
    const CatalogEntry &e = m_entries[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case NameRole:
        return e.name;
    case Qt::DecorationRole:
        return e.picture;
    case IdRole:
        return e.id;
    case TitleRole:
        return e.title;
    case PathRole:
        return e.path;
    default:
        return {};
    }
}

QVariant CatalogTree::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return u"Название"_s;
    return {};
}

QHash<int, QByteArray> CatalogTree::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, "ID");
    names.insert(TitleRole, "Title");
    names.insert(NameRole, "Name");
    names.insert(PathRole, "Path");
    return names;
}

bool CatalogTree::rebuild(const QString &workDir, MessageSink &messages)
{
    const bool opens = m_treeScrollOpens;
    // Off while the list is replaced, so a view that reacts by calling setCurrentRow does not open
    // a catalog.
    m_treeScrollOpens = false;
    std::optional<QList<CatalogEntry>> scanned = workspace::scan(workDir, messages);
    if (!scanned) {
        // A failed scan leaves the entries, the current row and m_workDir as they were; only the
        // flag needs restoring.
        m_treeScrollOpens = opens;
        return false;
    }
    m_workDir = workDir;
    setEntries(std::move(*scanned));
    // Set to true rather than to the saved value: the first successful rebuild is what turns
    // opening by row change on.
    m_treeScrollOpens = true;
    return true;
}

bool CatalogTree::relist(MessageSink &messages)
{
    return rebuild(m_workDir, messages);
}

void CatalogTree::setEntries(QList<CatalogEntry> entries)
{
    // The path is copied now because currentEntry points into m_entries, which is about to be
    // replaced.
    const QString currentPath = currentEntry() ? currentEntry()->path : QString();
    beginResetModel();
    m_entries = std::move(entries);
    // IDs are row + 1, so three catalogs get 1, 2 and 3. A relist can therefore give a catalog
    // another ID, and only its path identifies it across lists.
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        m_entries[i].id = int(i) + 1;
    const int row = rowOfPath(currentPath);
    // When the current catalog is gone the first row takes over; an empty list gives -1.
    m_current = row >= 0 ? row : (m_entries.isEmpty() ? -1 : 0);
    endResetModel();
    // Sent even if the number is unchanged, since another catalog may now be on that row, and only
    // after the reset has ended.
    Q_EMIT currentRowChanged(m_current);
}

const CatalogEntry *CatalogTree::entryById(int id) const
{
    const int row = rowOfId(id);
    // The pointer is good only until setEntries next replaces the list.
    return row >= 0 ? &m_entries[row] : nullptr;
}

int CatalogTree::rowOfId(int id) const
{
    // ID is the position, but look it up anyway: the invariant is checked, not assumed.
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].id == id)
            return int(i);
    }
    return -1;
}

int CatalogTree::rowOfPath(const QString &path) const
{
    if (path.isEmpty())
        return -1;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (catalogfolder::sameFolder(m_entries[i].path, path))
            return int(i);
    }
    return -1;
}

const CatalogEntry *CatalogTree::currentEntry() const
{
    return m_current >= 0 && m_current < m_entries.size() ? &m_entries[m_current] : nullptr;
}

void CatalogTree::setCurrentRow(int row)
{
    // Asking for the current row again sends no signal at all, which is why openByPath and
    // openById emit openRequested themselves.
    if (row < 0 || row >= m_entries.size() || row == m_current)
        return;
    m_current = row;
    Q_EMIT currentRowChanged(row);
    if (m_treeScrollOpens)
        Q_EMIT openRequested(m_entries[row]);
}

bool CatalogTree::openByPath(const QString &path)
{
    if (m_entries.isEmpty())
        return false;
    int row = rowOfPath(path);
    // An unknown or empty path falls back to the first catalog; the check for an empty list above
    // makes row 0 valid.
    if (row < 0)
        row = 0;
    // Opening is asked for once, whether or not the row moves.
    const bool opens = m_treeScrollOpens;
    m_treeScrollOpens = false;
    setCurrentRow(row);
    m_treeScrollOpens = opens;
    Q_EMIT openRequested(m_entries[row]);
    return true;
}

bool CatalogTree::openById(const QString &idText)
{
    bool ok = false;
    const int id = idText.trimmed().toInt(&ok);
    const int row = ok ? rowOfId(id) : -1;
    // Unlike openByPath there is no fallback: text that is no number, or an ID not in the list,
    // opens nothing. " 3 " is trimmed and finds row 2.
    if (row < 0)
        return false;
    const bool opens = m_treeScrollOpens;
    m_treeScrollOpens = false;
    setCurrentRow(row);
    m_treeScrollOpens = opens;
    Q_EMIT openRequested(m_entries[row]);
    return true;
}

CatalogTree::BarSelection CatalogTree::barSelection(const QString &catalogName,
                                                    const QString &catalogId) const
{
    BarSelection s;
    for (const CatalogEntry &e : m_entries) {
        // The size of items before the append is this entry's index. The first match wins: for "b"
        // in the list "A", "B", "b" the index is 1. treeRow comes from the ID instead, so the two
        // can differ when names repeat.
        if (s.comboIndex < 0 && !catalogName.isEmpty() &&
            e.name.compare(catalogName, Qt::CaseInsensitive) == 0)
            s.comboIndex = int(s.items.size());
        s.items.append(e.name);
    }
    bool ok = false;
    const int id = catalogId.toInt(&ok);
    s.treeRow = ok ? rowOfId(id) : -1;
    return s;
}

void CatalogTree::returnToCatalog(const QString &catalogId)
{
    bool ok = false;
    const int row = rowOfId(catalogId.toInt(&ok));
    // A failed toInt yields 0, so ok is tested as well as the row.
    if (!ok || row < 0)
        return;
    // With the flag off and no openRequested afterwards, this only moves the current row.
    const bool opens = m_treeScrollOpens;
    m_treeScrollOpens = false;
    setCurrentRow(row);
    m_treeScrollOpens = opens;
}

bool CatalogTree::pickFromCombo(int index, const QString &catalogId)
{
    if (index < 0)
        return false;
    // Combo items stand in list order, so index 2 means ID "3". Picking the catalog whose ID was
    // passed in does nothing.
    const QString id = QString::number(index + 1);
    if (id == catalogId)
        return false;
    return openById(id);
}

bool CatalogTree::renameAt(int position, const QString &newName, MessageSink &messages)
{
    if (position < 0 || position >= m_entries.size())
        return false;
    if (!workspace::renameCatalog(m_entries[position].path, newName))
        return false;
    // The new name may sort elsewhere, so positions and IDs held from before can be out of date.
    // The result is ignored: true means the rename worked, even if the scan after it failed.
    relist(messages);
    return true;
}

} // namespace vellumix
