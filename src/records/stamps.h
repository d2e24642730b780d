#pragma once
// The stamps written on records: a new GUID on insert, the post time "TS", and the catalog's
// update date "DataAge" (an astronomical Julian date as decimal text with the user's decimal
// separator). The time comes from Clock, so tests can fix it.

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

namespace vellumix {

class DocumentStore;

namespace stamps {

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}": 38 characters, upper-case hex, as Windows writes it.
QString newGuid();

// The value of "TS": the current local date and time.
QDateTime timeStamp();

// Days since noon of 1 January 4713 BC (proleptic Julian calendar), with the time of day as the
// fraction; the instant is taken in UTC.
double julianDate(const QDateTime &moment);
// A calendar date at midnight: its fraction is one half.
double julianDate(const QDate &date);

// The number as the parameter holds it: up to 15 significant digits in ASCII, the locale's
// decimal separator, no digit grouping.
QString julianText(double julianDate, const QLocale &locale);
// "DataAge" for a day (at midnight), and for today.
QString dataAgeText(const QDate &day, const QLocale &locale);
QString dataAgeText(const QLocale &locale = QLocale());
// The day a "DataAge" text names; nothing when the text is no number in that locale.
std::optional<QDate> dateFromDataAge(const QString &text, const QLocale &locale = QLocale());

// Writes today's "DataAge" into the catalog parameters, storing the whole table schema.
void writeDataAge(DocumentStore &store, const QLocale &locale = QLocale());

} // namespace stamps
} // namespace vellumix
