#pragma once
// The program's "now": update dates, day counts, stamps and archive names all ask here, so tests
// can fix the time.

#include <QDate>
#include <QDateTime>

namespace vellumix {

class Clock
{
public:
    static QDateTime now(); // local time
    static QDate today();
    static void setMockNow(const QDateTime &dateTime);
    static void reset(); // back to the system clock
    static bool isMocked();
};

} // namespace vellumix
