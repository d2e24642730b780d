// System clock with a test override.

#include "platform/clock.h"

#include <optional>

namespace vellumix {
namespace {
// Holds one process-wide override that now() returns instead of the system time while it is set;
// today() derives from now() and follows it.
std::optional<QDateTime> g_mockNow;
}

QDateTime Clock::now()
{
    return g_mockNow ? *g_mockNow : QDateTime::currentDateTime();
}

QDate Clock::today()
{
    return now().date();
}

void Clock::setMockNow(const QDateTime &dateTime)
{
    g_mockNow = dateTime;
}

void Clock::reset()
{
    g_mockNow.reset();
}

bool Clock::isMocked()
{
    return g_mockNow.has_value();
}

} // namespace vellumix
