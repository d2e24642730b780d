// The update-date field texts of an opened catalog.

#include "records/openingtexts.h"

#include "catalogs/catalogparameters.h"
#include "platform/clock.h"
#include "records/stamps.h"
#include "schema/schemavalues.h"

using namespace Qt::StringLiterals;

namespace vellumix::openingtexts {

QString noUpdateDateText()
{
    return u"Дата обновления отсутствует"_s;
}

// Every early way out returns the same value, with an empty dateText and the regular look, so a
// caller can tell from dateText whether a date was found.
UpdateDate updateDate(const QString &dbAge, const QString &dataAge, const QDate &today, const QLocale &locale)
{
    const UpdateDate none{noUpdateDateText(), false, QString()};
    if (dbAge.isEmpty())
        return none;
    const std::optional<int> limit = schemavalues::parseInteger(dbAge);
    const std::optional<QDate> day = stamps::dateFromDataAge(dataAge, locale);
    if (!limit || !day)
        return none;
    const QString date = locale.toString(*day, QLocale::ShortFormat);
    // Strictly more than the limit: with a DBAge of 30, a change 30 days ago still counts as
    // current and one 31 days ago as outdated. A date after today gives a negative count, which
    // exceeds no limit of zero or more.
    if (day->daysTo(today) > *limit)
        return {u"Данные устарели. Дата обновления: "_s + date, true, date};
    return {u"Дата обновления: "_s + date, false, date};
}

UpdateDate updateDate(const CatalogParameters &params, const QLocale &locale)
{
    return updateDate(params.read(param::DBAge), params.read(param::DataAge), Clock::today(), locale);
}

} // namespace vellumix::openingtexts
