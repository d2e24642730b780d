#pragma once
// Column editing on the open catalog's grid: the quick-add buttons, the column palette, the
// columns dialog, the grid's own show/hide form; value lists and the lookup of text and number
// columns (the chooser, completion, "Подстановка"). The main window owns one; its handlers carry
// the names of the actions they serve.

#include <QObject>

namespace vellumix {

class TfrmMain;

class ColumnSession final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ColumnSession)

public:
    explicit ColumnSession(TfrmMain &main);
    ~ColumnSession() override;

private:
    TfrmMain &m_main;
};

} // namespace vellumix
