#pragma once

// The columns of a scheduler page: the text of each column for an event, the weekday texts, the order of
// two events by a column, the page's weekday filter and its search. Pure functions of the event and a
// display context, so they are tested without a window.

#include "core/util/mz_datetime.h"

#include <QDate>
#include <QLocale>
#include <QString>

class TSchedule;

namespace orvanta::scheduler {

// Column indexes (the sort column and the language keys refer to them).
enum TEventColumn {
    ecRunIn = 0,
    ecDate = 1,
    ecTime = 2,
    ecNoWait = 3,
    ecWeekDays = 4,
    ecAction = 5,
    ecName = 6,
    ecNextRun = 7,
    ecOverlay = 8,
    ecMusicLevel = 9,
    ecManual = 10,
    ecColumnCount = 11
};

struct TColumnInfo
{
    const char *Caption;
    int Position; // initial display position
    int Width;    // at 96 dpi
    const char *LangKey;
};
// The eleven columns by index.
const TColumnInfo &ColumnInfo(int AColumn);

// How texts are formatted: the profile's 24-hour clock, the first day of the week, the locale's names and
// formats, and today's date (for dated events without weekdays).
struct TColumnFormat
{
    bool Clock24h = false;
    bool WeekStartsMonday = false;
    QLocale Locale;
    QDate Today;
    // From the profile, the station's first day of the week and today's station date.
    static TColumnFormat Current();
};

// The text of a column for an event row; an empty text becomes a single blank.
QString EventColumnText(const TSchedule &AEvent, int AColumn, const TColumnFormat &AFormat);
// "SMTWTFS" with "–" for days off; "–––[W]–––" for a dated event without weekdays (empty once passed).
QString WeekdayText(const TSchedule &AEvent, const TColumnFormat &AFormat);
// The seven day flags as a 7-bit number, the first day (Monday when the week starts then) highest.
int WeekdayKey(const TSchedule &AEvent, bool AWeekStartsMonday);
// The time format of the time columns: "hh:mm:ss" with the 24-hour clock, else the locale's long one.
QString TimeColumnFormat(const TColumnFormat &AFormat);
// The locale's short date format, with the year as asterisks when AEveryYear.
QString DateColumnFormat(const QLocale &ALocale, bool AEveryYear);

// The order of two events for a column: negative, 0 or positive, as the tree sorts ascending (the tree
// reverses it for a descending sort). Enabled events come first and held-back events come first in both
// directions; two different events never compare equal.
int CompareEvents(const TSchedule &A, const TSchedule &B, int AColumn, bool ADescending);

// The weekday filter of a page: passes when the event runs on one of the checked days (Sunday first) and,
// with AOnlyEnabled, is enabled.
bool EventPassesFilter(const TSchedule &AEvent, const bool (&ADays)[7], bool AOnlyEnabled);
// The search of a page: the lower-cased text in FileName, else in TaskName.
bool EventMatchesSearch(const TSchedule &AEvent, const QString &ALowerText);

} // namespace orvanta::scheduler
