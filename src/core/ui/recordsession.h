#pragma once
// The record commands on the open catalog's grid: add, duplicate, delete, refresh and post, the
// stamps on both tables, the drag gestures inside the grid (group fill, moving and copying detail
// rows), and the pictures of image columns (commands, file and text drops, the cell popup menu).
// The main window owns one; its handlers carry the names of the actions they serve.

#include <QObject>

namespace vellumix {

class TfrmMain;

class RecordSession final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordSession)

public:
    explicit RecordSession(TfrmMain &main);
    ~RecordSession() override;

private:
    TfrmMain &m_main;
};

} // namespace vellumix
