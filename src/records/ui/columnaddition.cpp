// Add mode of the column editor over the table-and-schema change.

#include "records/ui/columnaddition.h"

#include "records/recordcolumns.h"
#include "records/ui/tfrmaddcolumn.h"

namespace vellumix {

ColumnAddition::ColumnAddition(RecordColumns &columns, TfrmAddColumn &editor, QObject *parent)
    : QObject(parent), m_columns(columns), m_editor(editor)
{}

ColumnAddition::~ColumnAddition() = default;

QString ColumnAddition::run(int tag, FieldLevel level)
{
    // An unknown tag ends here, before a commit hook is set or the editor is shown.
    if (!m_editor.startAdd(tag, level == FieldLevel::Details))
        return {};
    return exec(level);
}

QString ColumnAddition::runSelectable(ColumnType type, FieldLevel level)
{
    m_editor.startAddSelectable(type, level == FieldLevel::Details);
    return exec(level);
}

QString ColumnAddition::exec(FieldLevel level)
{
    QString added;
    // The hook holds a reference to the local added, so it must be cleared before this method
    // returns. An empty name from addColumn makes it return false, which keeps the editor open for
    // another try.
    m_editor.setCommitHook(
        [this, level, &added](const ColumnEditorValues &values, const ColumnEditorState &) {
            added = m_columns.addColumn(level, values);
            return !added.isEmpty();
        });
    const int result = m_editor.exec();
    m_editor.setCommitHook({});
    m_editor.finish();
    if (result != QDialog::Accepted || added.isEmpty())
        return {};
    // Emitted after finish(), so listeners run when the editor has already let go of its
    // value-list query.
    Q_EMIT columnAdded(level, added);
    return added;
}

} // namespace vellumix
