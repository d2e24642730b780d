// Column editing, value lists and lookup on the open catalog's grid.

#include "core/ui/columnsession.h"

#include "core/ui/tfrmmain.h"

namespace vellumix {

ColumnSession::ColumnSession(TfrmMain &main) : QObject(&main), m_main(main) {}

ColumnSession::~ColumnSession() = default;

} // namespace vellumix
