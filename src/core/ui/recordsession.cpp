// The record commands on the open catalog's grid.

#include "core/ui/recordsession.h"

#include "core/ui/tfrmmain.h"

namespace vellumix {

RecordSession::RecordSession(TfrmMain &main) : QObject(&main), m_main(main) {}

RecordSession::~RecordSession() = default;

} // namespace vellumix
