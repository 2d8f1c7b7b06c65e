#pragma once

#include <QList>
#include <QString>

class QDateTime;

// A date-time counts days since 30 December 1899; its fraction is the time of day.
using TDateTime = double;

// Conversions between TDateTime and Qt's local date-time (millisecond precision).
TDateTime DateTimeFromQt(const QDateTime &DT);
QDateTime DateTimeToQt(TDateTime DT);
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

// Milliseconds since the system started (monotonic, 64 bits).
qint64 TickCount64();

// A comma-separated list of minutes 0..59. Values holds one element per part, -1 where a part is no number.
bool ParseMinuteList(const QString &S, QList<int> &Values);

// Whether Month/Day lies in the yearly range given by the month and day of From and To (stored-pattern
// dates, year ignored). A range that ends before it starts wraps over the year end.
bool IsInYearlyDateRange(const QString &From, const QString &To, int Month, int Day);
