#pragma once
// The update-date field of an opened catalog (dxBarOldData): the date of the catalog's last
// stamped change ("DataAge", a Julian date) against its age limit ("DBAge", days), as the text the
// field shows and whether it shows it as outdated (red and bold).

#include <QDate>
#include <QLocale>
#include <QString>

namespace vellumix {

class CatalogParameters;

namespace openingtexts {

struct UpdateDate
{
    QString text;     // what the field shows
    bool outdated;    // red bold; black regular otherwise
    QString dateText; // the update date in the short date format; "" when none is shown
    bool operator==(const UpdateDate &o) const = default;
};

QString noUpdateDateText(); // "Дата обновления отсутствует"

// DBAge empty: no update date. DBAge and DataAge readable: "Дата обновления: " + date, or, when
// the date lies more than DBAge whole days before today, "Данные устарели. Дата обновления: " +
// date, outdated. Either unreadable (DataAge empty with DBAge set included): no update date,
// with the regular look the field was given first.
UpdateDate updateDate(const QString &dbAge, const QString &dataAge, const QDate &today,
                      const QLocale &locale = QLocale());
// The same from the open catalog's parameters, today from the program's clock.
UpdateDate updateDate(const CatalogParameters &params, const QLocale &locale = QLocale());

} // namespace openingtexts
} // namespace vellumix
