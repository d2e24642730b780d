#pragma once
// The record commands on the open catalog's grid: add, duplicate, delete, refresh and post, the
// stamps on both tables, the drag gestures inside the grid (group fill, moving and copying detail
// rows), and the pictures of image columns (commands, file and text drops, the cell popup menu).
// The main window owns one; its handlers carry the names of the actions they serve.
//
// The commands and the stamping exist while a catalog is open: they are made over its tables when
// the catalog session reports it opened and let go when it reports the catalog closing.

#include "grid/ui/gridcontrol.h"
#include "records/recordcommands.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QMimeData;

namespace vellumix {

class CatalogSession;
class Dataset;
class GridControl;
class RecordStamping;
class TfrmMain;

class RecordSession final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordSession)

public:
    // Builds the session into the main window; its catalog session must exist already.
    explicit RecordSession(TfrmMain &main);
    ~RecordSession() override;

    // The commands and stamping of the open catalog; null while none is open.
    RecordCommands *commands() const { return m_commands.get(); }
    RecordStamping *stamping() const { return m_stamping.get(); }

    // The grid's cell popup menu ("Добавить", "Дублировать", "Удалить", "Обновить", the image
    // commands, "Добавить ГИД" last), made from the named actions.
    QMenu *cellMenu() const { return m_cellMenu; }
    // The popup's enabling rules for the focused column of the focused view; run as it opens.
    void updateCellMenuActions();

    // The focused view of the grid and its selection, as the commands take them.
    FocusedView focusedView() const;
    QList<SelectedRow> selection(const GridViewRef &view) const;

    // Commands of later subsystems that the popup offers (actionMenuWizardAdd, the editor
    // commands): enabled by the popup's rules only once their subsystem says it handles them.
    void setActionHandled(const QString &actionName);
    // Whether the detail table setup window is open (detail views then accept any drag).
    void setDetailSetupOpenQuery(std::function<bool()> query);

    // Sets the picture of an image cell from a file: the cell's record is focused, the thumbnail
    // and the full-size copy are written under its ID and the grid repaints. False when nothing
    // was written (no ID, no field entry, an error shown).
    bool setPicture(const GridCellRef &cell, const QString &file);

public Q_SLOTS:
    void actionAddDetailRowExecute();
    void actionMenuItemAddExecute();
    void actionDuplicateLineExecute();
    void actionDuplicateDetailLineExecute();
    void actionMenuItemDuplicateExecute();
    void actionMenuItemDeleteExecute();
    void actionMenuItemRefreshExecute();
    void actionUpdateRecordExecute();
    void actionAddImageExecute();
    void actionViewImageExecute();
    void actionShowOriginalExecute();

    // The grid's gestures.
    void cxTableDblClick(const vellumix::GridCellRef &cell);
    void cxTableContextPopup(const vellumix::GridCellRef &cell, const QPoint &globalPos);
    void cxTableDragDrop(const vellumix::GridRowDrop &drop);
    void cxTableDataDrop(const vellumix::GridCellRef &cell, const QMimeData *mime, Qt::DropAction action);

Q_SIGNALS:
    // "Просмотреть изображение" (also a double click on an image cell): the slide-show viewer on
    // that cell's column. Emitted only when the full-size picture exists; path is that file.
    void viewImageRequested(const vellumix::GridCellRef &cell, const QString &imageKey, const QString &path);
    // "Показать 1:1": the 1:1 viewer on the focused record's full-size picture; path is "" when
    // the record has none yet.
    void showOriginalRequested(const vellumix::GridCellRef &cell, const QString &imageKey,
                               const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *action(const QString &name) const;
    GridControl *grid() const;
    void wireActions();
    void wireGrid();
    void catalogOpened();
    void catalogClosing();
    void releaseCatalog();
    void setRecordActionsEnabled(bool enabled);
    bool ready() const;
    bool mayChange() const;
    template <typename Body> void guarded(Body body);

    // The focused cell of the focused view; column null when none is focused.
    GridCellRef focusedCell() const;
    // The image key of a cell's record: the cell's text, else the record's ID.
    QString imageKey(const GridCellRef &cell) const;
    // The focused picture cell, its image key and its original file ("" when none is kept); false
    // when no catalog is open or the focus is not on a picture cell.
    bool focusedOriginal(GridCellRef &cell, QString &key, QString &path) const;
    QString recordId(const GridCellRef &cell) const;
    FocusedView viewOf(const GridViewRef &view) const;
    QList<qint64> idsOf(const GridViewRef &view, const QList<int> &rows) const;
    // Focuses the row with that ID in a view and scrolls to it.
    void focusRecord(const GridViewRef &view, qint64 id);
    void focusCurrentRow(const GridViewRef &view);
    bool acceptsRowDrop(const GridControl::DropQuery &query) const;
    bool isHandled(const QString &actionName) const;

    TfrmMain &m_main;
    CatalogSession &m_session;
    QPointer<Dataset> m_stampedMaster;
    QPointer<Dataset> m_stampedDetails;
    std::unique_ptr<RecordStamping> m_stamping;
    std::unique_ptr<RecordCommands> m_commands;
    QMenu *m_cellMenu = nullptr;
    QSet<QString> m_handled;
    std::function<bool()> m_detailSetupOpen;
};

} // namespace vellumix
