#pragma once
// Column editing on the open catalog's grid: the quick-add buttons, the column palette, the
// columns dialog, the grid's own show/hide form; value lists and the lookup of text and number
// columns (the chooser, completion, "Подстановка"). The main window owns one; its handlers carry
// the names of the actions they serve.

#include "schema/fieldentry.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class QAction;

namespace vellumix {

class GridColumn;
class TfrmAddColumn;
class TfrmAddColumnTools;
class TfrmColumnLookup;
class TfrmMain;
struct GridCellRef;
struct GridViewRef;

class ColumnSession final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ColumnSession)

public:
    explicit ColumnSession(TfrmMain &main);
    ~ColumnSession() override;

    // The windows, made on first use and kept for the run.
    TfrmAddColumn *columnEditor();
    TfrmAddColumnTools *columnTools();
    TfrmColumnLookup *lookupChooser();

    // The lookup values of a field in a view of the grid (the chooser's list, completion).
    QStringList lookupValues(const GridViewRef &view, const QString &field) const;
    // Whether the column commands may change the open catalog's structure now.
    bool mayChangeColumns() const;

public Q_SLOTS:
    // The quick-add buttons dxBarAddColumn0..6 (the tag is the column type).
    void dxBarAddColumnClick(int tag);
    void actionAddColumnExecute();
    void actionMenuColumnChangeExecute();
    void actionMenuColumnFormExecute();
    void actionServiceLookupEnabledExecute();
    void actionServiceLookupBtnRenderExecute();
    void actionServiceLookupClearExecute();
    // The cell button of text and number columns: the value chooser.
    void cxColumnButtonClick(const vellumix::GridCellRef &cell);

private:
    QAction *action(const QString &name) const;
    void wireActions();
    void updateEnabled();
    // A new column is in the table and the schema: a master column goes into the running grid,
    // the view is stored, the catalog saved and the word index rebuilt.
    void columnAdded(FieldLevel level, const QString &fieldName);
    void rebuildWordIndex(bool reattach);
    // Completion: the focused text-with-button column gets the lookup values.
    void updateCompletion();
    void setCompletionEnabled(bool on);
    void emptyCompletionLists();
    template <typename Body> void guarded(Body body);

    TfrmMain &m_main;
    QList<QAction *> m_quickAdd; // dxBarAddColumn0..6
    QPointer<TfrmAddColumn> m_editor;
    QPointer<TfrmAddColumnTools> m_tools;
    QPointer<TfrmColumnLookup> m_chooser;
    bool m_open = false; // a catalog is open (between catalogOpened and catalogClosing)
};

} // namespace vellumix
