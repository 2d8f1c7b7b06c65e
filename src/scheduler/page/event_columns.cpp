/*
 * Builds the display and ordering of scheduler event rows. A static table holds each column's
 * caption, position, width and language key. EventColumnText turns an event into the text of one
 * column, using a TColumnFormat snapshot of clock, week start, locale and today. CompareEvents
 * orders two events by a column, ends with an address tie-break, and keeps held-back and enabled
 * events on top. EventPassesFilter and EventMatchesSearch decide which rows a page shows.
 */
#include "scheduler/page/event_columns.h"

#include "core/schedule/schedule.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "scheduler/events/event_text.h"
#include "scheduler/rule/due_rule.h"
#include "scheduler/rule/start_times.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>
#include <functional>
#include <iterator>

namespace orvanta::scheduler {

namespace {

// Entries are in TEventColumn index order: caption, initial position, width and language key.
const TColumnInfo kColumns[ecColumnCount] = {
    {"Run in", 0, 85, "c0"},     {"Date", 6, 85, "c1"},       {"Time", 1, 85, "c2"},
    {"No wait", 4, 25, "c3"},    {"Week days", 7, 70, "c9"},  {"Action", 2, 90, "c6"},
    {"Name", 3, 90, "c7"},       {"Next run", 8, 80, "c8"},   {"Overlay", 5, 25, "c4"},
    {"Music level", 9, 25, "c5"}, {"Manual", 10, 85, "c10"},
};

// The en dash marks a day off in weekday texts; the filled circle below marks a set flag column.
const QString kDash = QString(QChar(0x2013));
const QString kDot = QString(QChar(0x25CF));

int sign(double V)
{
    return V < 0 ? -1 : (V > 0 ? 1 : 0);
}

// The time-of-day part in ms, rounded; a fraction of 0.5 gives 43200000.
int msOfDay(TDateTime T)
{
    return int(std::llround((T - std::floor(T)) * 86400000.0));
}

// Sunday 0 .. Saturday 6.
int weekdayOf(TDateTime T)
{
    // Qt numbers Monday 1 to Sunday 7, so % 7 turns Sunday into 0.
    return DateTimeToQt(T).date().dayOfWeek() % 7;
}

// Maps Sunday 0 back to Qt's 7 and keeps the upper-cased first letter of the short day name.
QString dayLetter(const QLocale &L, int ASundayFirst)
{
    const int qtDay = ASundayFirst == 0 ? 7 : ASundayFirst;
    return L.dayName(qtDay, QLocale::ShortFormat).left(1).toUpper();
}

QString timeText(TDateTime T, const TColumnFormat &F)
{
    return DateTimeToQt(T).time().toString(TimeColumnFormat(F));
}

// Example: Hours starting "0110" lists "H (1,2) M (...) S (...)"; only the first 24 flags count.
QString hoursText(const TSchedule &E)
{
    QString s = QStringLiteral("H (");
    for (int h = 0; h < E.Hours.size() && h < 24; ++h)
        if (E.Hours.at(h) == QLatin1Char('1'))
            s += QString::number(h) + QLatin1Char(',');
    s.chop(1);
    return s + QStringLiteral(") M (") + E.Minutes + QStringLiteral(") S (") + E.Seconds + QLatin1Char(')');
}

// The parsed array is used when present, else the AdditionalTime text is parsed, e.g. "(2)
// 08:00:00 12:00:00".
QString timeListText(const TSchedule &E, const TColumnFormat &F)
{
    const TScheduleTimeArray times =
        E.AdditionalTimeArr.isEmpty() ? ParseAdditionalTimes(E.AdditionalTime) : E.AdditionalTimeArr;
    QStringList parts;
    for (TDateTime t : times)
        parts << timeText(t, F);
    return QStringLiteral("(%1) ").arg(times.size()) + parts.join(QLatin1Char(' '));
}

// Weekday flags win; a dated event runs only on its date's weekday; any other event runs every
// day.
bool runsOnDay(const TSchedule &E, int ADay)
{
    if (E.UseDaysOfWeek)
        return E.Days[std::size_t(ADay)] == '1';
    if (E.UseDate)
        return weekdayOf(E.Time) == ADay;
    return true;
}

} // namespace

const TColumnInfo &ColumnInfo(int AColumn)
{
    // An out-of-range column falls back to column 0.
    return kColumns[AColumn >= 0 && AColumn < ecColumnCount ? AColumn : 0];
}

TColumnFormat TColumnFormat::Current()
{
    TColumnFormat f;
    f.Clock24h = Profile && Profile->ForceClock24h;
    f.WeekStartsMonday = ::WeekStartsMonday.load();
    f.Today = DateTimeToQt(NowDateTime()).date();
    return f;
}

QString TimeColumnFormat(const TColumnFormat &AFormat)
{
    if (AFormat.Clock24h)
        return QStringLiteral("HH:mm:ss");
    // The long format names the time zone; a naive time has none.
    QString f = AFormat.Locale.timeFormat(QLocale::LongFormat);
    // Removes the time-zone runs of 't' together with the blanks before them.
    f.remove(QRegularExpression(QStringLiteral("\\s*t+")));
    return f.trimmed();
}

QString DateColumnFormat(const QLocale &ALocale, bool AEveryYear)
{
    QString f = ALocale.dateFormat(QLocale::ShortFormat);
    if (AEveryYear)
        f.replace(QRegularExpression(QStringLiteral("yy"), QRegularExpression::CaseInsensitiveOption),
                  QStringLiteral("**"));
    return f;
}

// Weekday events and undated events show every letter, with a dash for unchecked days when
// weekdays are used. A Monday start moves Sunday's character to the end. A dated event brackets
// its own day and shows nothing once its date is before Today.
QString WeekdayText(const TSchedule &AEvent, const TColumnFormat &AFormat)
{
    if (AEvent.UseDaysOfWeek || !AEvent.UseDate) {
        QString s;
        for (int d = 0; d < 7; ++d)
            s += AEvent.UseDaysOfWeek && AEvent.Days[std::size_t(d)] == '0' ? kDash : dayLetter(AFormat.Locale, d);
        if (AFormat.WeekStartsMonday)
            s = s.mid(1) + s.left(1);
        return s;
    }
    const QDate date = DateTimeToQt(AEvent.Time).date();
    if (date < AFormat.Today)
        return QString();
    const int day = date.dayOfWeek() % 7;
    QString s;
    for (int d = 0; d < 7; ++d)
        s += d == day ? QLatin1Char('[') + dayLetter(AFormat.Locale, d) + QLatin1Char(']') : kDash;
    return s;
}

// Example: Days "1000001" (Sunday and Saturday) give binary 1000001 = 65 with Sunday first, and
// 0000011 = 3 with Monday first.
int WeekdayKey(const TSchedule &AEvent, bool AWeekStartsMonday)
{
    int key = 0;
    for (int i = 0; i < 7; ++i) {
        const int day = AWeekStartsMonday ? (i + 1) % 7 : i;
        key = key * 2 + (AEvent.Days[std::size_t(day)] == '1' ? 1 : 0);
    }
    return key;
}

QString EventColumnText(const TSchedule &E, int AColumn, const TColumnFormat &F)
{
    // A DTMF-only event shows its DTMF string in the time column and a '*' after its run-in text.
    const bool dtmfOnly = E.DTMFOn && E.DTMFOnly;
    QString s;
    switch (AColumn) {
    case ecRunIn:
        s = E.TimeToStart;
        if (dtmfOnly && !s.isEmpty())
            s += QLatin1Char('*');
        break;
    case ecDate:
        if (E.UseDate)
            s = DateTimeToQt(E.Time).date().toString(DateColumnFormat(F.Locale, E.EveryYear));
        break;
    case ecTime:
        if (dtmfOnly)
            s = E.DTMFString;
        else if (E.TimeType == 0)
            s = timeText(E.Time, F);
        else if (E.TimeType == 1)
            s = hoursText(E);
        else if (E.TimeType == 2)
            s = timeListText(E, F);
        break;
    case ecNoWait:
        s = E.Imm ? kDot : QString();
        break;
    case ecWeekDays:
        s = WeekdayText(E, F);
        break;
    case ecAction:
        // Multi-line actions are joined with " | ", and CRLF is replaced before a lone LF so no
        // carriage return is left.
        if (E.FileName.contains(QLatin1Char('\n'))) {
            QString t = E.FileName;
            t.replace(QLatin1String("\r\n"), QLatin1String(" | "));
            t.replace(QLatin1String("\n"), QLatin1String(" | "));
            s = QStringLiteral("multiple: ") + t;
        } else {
            s = FormatEventSourceForLog(E.FileName);
        }
        break;
    case ecName:
        s = E.TaskName;
        break;
    case ecNextRun:
        s = E.NextRunStr;
        break;
    case ecOverlay:
        s = E.Above ? kDot : QString();
        break;
    case ecMusicLevel:
        // The music level shows only for overlay events.
        s = E.Above ? QString::number(E.MuteLev) : QString();
        break;
    case ecManual:
        // ManualStart 0 means not held back, so the cell stays empty.
        s = E.ManualStart == 0 ? QString() : timeText(E.ManualStart, F);
        break;
    default:
        break;
    }
    return s.isEmpty() ? QStringLiteral(" ") : s;
}

int CompareEvents(const TSchedule &A, const TSchedule &B, int AColumn, bool ADescending)
{
    // Both first-places are multiplied by flip, so after the tree reverses a descending result
    // they are still on top.
    const int flip = ADescending ? -1 : 1;
    // Held back and enabled come first in both directions: the tree reverses what we return.
    if (AColumn == ecManual && (A.ManualStart != 0) != (B.ManualStart != 0))
        return (A.ManualStart != 0 ? -1 : 1) * flip;
    if (A.EnabledEvent != B.EnabledEvent)
        return (A.EnabledEvent ? -1 : 1) * flip;
    int r = 0;
    switch (AColumn) {
    case ecRunIn:
    case ecNextRun: {
        // Disabled events are already separated above, so this substitute value only matters when
        // both events are disabled, and then they tie here.
        const double a = A.EnabledEvent ? A.IntTimeToStart : kNoNextStart;
        const double b = B.EnabledEvent ? B.IntTimeToStart : kNoNextStart;
        r = sign(a - b);
        break;
    }
    case ecDate:
        r = sign(std::floor(A.Time) - std::floor(B.Time));
        break;
    case ecTime:
        r = msOfDay(A.Time) - msOfDay(B.Time);
        break;
    case ecNoWait:
        r = int(A.Imm) - int(B.Imm);
        break;
    case ecWeekDays: {
        const bool monday = ::WeekStartsMonday.load();
        r = WeekdayKey(A, monday) - WeekdayKey(B, monday);
        break;
    }
    case ecAction:
        r = A.FileName.toLower().localeAwareCompare(B.FileName.toLower());
        break;
    case ecName:
        r = A.TaskName.toLower().localeAwareCompare(B.TaskName.toLower());
        break;
    case ecOverlay:
        r = int(A.Above) - int(B.Above);
        break;
    case ecMusicLevel:
        // MuteLev counts only for overlay events; all others sort as level 0.
        r = A.MuteLev * int(A.Above) - B.MuteLev * int(B.Above);
        break;
    case ecManual:
        r = msOfDay(A.ManualStart) - msOfDay(B.ManualStart);
        break;
    default:
        break;
    }
    if (r != 0)
        return r < 0 ? -1 : 1;
    if (&A == &B)
        return 0;
    // Distinct events never tie; their addresses decide, which keeps the order total.
    return std::less<const TSchedule *>()(&A, &B) ? -1 : 1;
}

bool EventPassesFilter(const TSchedule &AEvent, const bool (&ADays)[7], bool AOnlyEnabled)
{
    if (AOnlyEnabled && !AEvent.EnabledEvent)
        return false;
    // ADays is indexed Sunday 0 to Saturday 6, the same order as runsOnDay.
    for (int d = 0; d < 7; ++d)
        if (ADays[d] && runsOnDay(AEvent, d))
            return true;
    return false;
}

bool EventMatchesSearch(const TSchedule &AEvent, const QString &ALowerText)
{
    return AEvent.FileName.toLower().contains(ALowerText) || AEvent.TaskName.toLower().contains(ALowerText);
}

} // namespace orvanta::scheduler
