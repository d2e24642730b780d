#pragma once
// Adding a column through the column editor: a quick-add button (tags 0 to 6) or the plug-in
// host's selectable type opens the editor in add mode, and its OK creates the column in the
// table and in the schema at once (RecordColumns::addColumn). An empty caption or a failing
// step keeps the editor open with nothing changed. The main window builds the new master column
// into its grid, stores the view and rebuilds the word index on columnAdded.

#include "schema/columnchange.h"

#include <QObject>
#include <QString>

namespace vellumix {

class RecordColumns;
class TfrmAddColumn;

class ColumnAddition final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ColumnAddition)

public:
    // Both must outlive this object.
    ColumnAddition(RecordColumns &columns, TfrmAddColumn &editor, QObject *parent = nullptr);
    ~ColumnAddition() override;

    // A quick-add button for the focused view's level: the new field's name, or "" when the
    // editor was cancelled or the tag names no type (the editor is not shown then).
    QString run(int tag, FieldLevel level);
    // The plug-in host: the type list is shown, starting at that type.
    QString runSelectable(ColumnType type, FieldLevel level);

Q_SIGNALS:
    void columnAdded(vellumix::FieldLevel level, const QString &fieldName);

private:
    QString exec(FieldLevel level);

    RecordColumns &m_columns;
    TfrmAddColumn &m_editor;
};

} // namespace vellumix
