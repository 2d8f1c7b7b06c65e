#pragma once

#include <QList>
#include <QString>

class QDate;
class QDateTime;
class QTime;

// A date-time counts days since 30 December 1899; its fraction is the time of day.
using TDateTime = double;

// Dates and times are naive wall-clock values: never converted through the local zone, so a time that a
// daylight-saving change skips or repeats keeps its text, and a day is always a calendar day.
// DateTimeFromQt takes the date and time fields of DT as they are (millisecond precision).
TDateTime DateTimeFromQt(const QDateTime &DT);
// A naive QDateTime (see NaiveDateTime).
QDateTime DateTimeToQt(TDateTime DT);
// The date and time fields of DT in a QDateTime that follows no zone rules (Qt::UTC): its arithmetic adds
// plain seconds and days, and its fields never move.
QDateTime NaiveDateTime(const QDate &D, const QTime &T);
QDateTime NaiveDateTime(const QDateTime &DT);
// The local wall clock, as a naive value.
TDateTime NowDateTime();

// "mm:ss.t" below one hour, "h:mm:ss.t" from one hour on.
QString FormatTimeTenths(qint64 Ms);
// "mm:ss", "h:mm:ss" (ForceHours or one hour on) or "<d><DaySuffix> h:mm:ss"; "error" when negative.
QString FormatDuration(qint64 Ms, const QString &DaySuffix, bool ForceHours = false);

// Accepts "yyyy-mm-dd", "yyyy-mm-dd hh:nn" and "yyyy-mm-dd hh:nn:ss", whatever the locale.
bool TryStrToDateTimeISO(const QString &S, TDateTime &Value);
// "yyyy-mm-dd hh:nn:ss", whatever the locale.
QString DateTimeToStrISO(TDateTime DT);
// The user's short date and long time; empty when S does not parse.
QString FormatISODateTime(const QString &S);
// Short date with "hh:nn:ss" when Clock24h, else with the user's long time; S unchanged when it does not
// parse. Callers pass the profile's ForceClock24h.
QString FormatDateForDisplay(const QString &S, bool Clock24h);
// The time of day of DT: "hh:nn:ss" when Clock24h, else the user's long time.
QString FormatTimeForDisplay(TDateTime DT, bool Clock24h);

// Milliseconds since the system started (monotonic, 64 bits).
qint64 TickCount64();

// A comma-separated list of minutes 0..59. Values holds one element per part, -1 where a part is no number.
bool ParseMinuteList(const QString &S, QList<int> &Values);

// Whether Month/Day lies in the yearly range given by the month and day of From and To (stored-pattern
// dates, year ignored). A range that ends before it starts wraps over the year end.
bool IsInYearlyDateRange(const QString &From, const QString &To, int Month, int Day);
