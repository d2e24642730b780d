// GUIDs, post times and Julian update dates for the record stamps.

#include "records/stamps.h"

#include "core/documentstore.h"
#include "platform/clock.h"
#include "schema/tableschema.h"

#include <QUuid>

#include <cmath>

using namespace Qt::StringLiterals;

namespace vellumix::stamps {

namespace {
// The Julian date of the Unix epoch, 1970-01-01 00:00 UTC.
constexpr double kUnixEpochJulianDate = 2440587.5;
constexpr double kMsecsPerDay = 86400000.0;
} // namespace

QString newGuid()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QDateTime timeStamp()
{
    return Clock::now();
}

double julianDate(const QDateTime &moment)
{
    return kUnixEpochJulianDate + double(moment.toMSecsSinceEpoch()) / kMsecsPerDay;
}

double julianDate(const QDate &date)
{
    // toJulianDay() is the day number that starts at noon of that date; midnight is half a day earlier.
    return double(date.toJulianDay()) - 0.5;
}

QString julianText(double julianDate, const QLocale &locale)
{
    // Digits stay ASCII whatever the locale writes; only the decimal separator is the user's.
    QString text = QString::number(julianDate, 'g', 15);
    text.replace(u'.', locale.decimalPoint());
    return text;
}

QString dataAgeText(const QDate &day, const QLocale &locale)
{
    return julianText(julianDate(day), locale);
}

QString dataAgeText(const QLocale &locale)
{
    return dataAgeText(Clock::today(), locale);
}

std::optional<QDate> dateFromDataAge(const QString &text, const QLocale &locale)
{
    QString number = text.trimmed();
    const QString separator = locale.decimalPoint();
    if (separator != u"."_s) {
        if (number.contains(u'.'))
            return std::nullopt;
        number.replace(separator, u"."_s);
    }
    bool ok = false;
    const double jd = QLocale::c().toDouble(number, &ok);
    if (!ok || !std::isfinite(jd) || std::fabs(jd) > 1e9)
        return std::nullopt;
    const QDate date = QDate::fromJulianDay(qint64(std::floor(jd + 0.5)));
    // Days outside the years 1 to 9999 are no update date anyone stamped.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return std::nullopt;
    return date;
}

void writeDataAge(DocumentStore &store, const QLocale &locale)
{
    TableSchema schema = TableSchema::load(store);
    schema.setParameter(u"DataAge"_s, dataAgeText(locale));
    schema.save(store);
}

} // namespace vellumix::stamps
