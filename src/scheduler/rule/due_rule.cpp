#include "scheduler/rule/due_rule.h"

#include "core/schedule/schedule.h"
#include "scheduler/rule/start_times.h"

#include <QDate>

#include <bit>
#include <cmath>
#include <cstdint>

namespace orvanta::scheduler {

namespace {

constexpr double kSecond = 1.0 / 86400.0;
constexpr double kWindowUpper = 1e-05;         // strict: 0.864 s
constexpr double kWindowLower = 4.0 / 86400.0; // strict: 4 s
constexpr double kSlotShift = 1e-05 / 2;       // added to every repeat slot
constexpr qint64 kJulianDayZero = 2415019;     // 30 December 1899

qint64 dayNumber(TDateTime X)
{
    return qint64(std::floor(X));
}

double timeOfDay(TDateTime X)
{
    return X - std::floor(X);
}

QDate dateOf(TDateTime X)
{
    return QDate::fromJulianDay(kJulianDayZero + dayNumber(X));
}

TDateTime withYear(TDateTime X, int AYear)
{
    const QDate d = dateOf(X);
    const QDate moved(AYear, d.month(), d.day());
    if (!moved.isValid())
        return X;
    return double(moved.toJulianDay() - kJulianDayZero) + timeOfDay(X);
}

bool isWeekdayEnabled(const TSchedule &E, TDateTime X)
{
    // Julian day 0 was a Monday; Sunday is 0 here.
    const qint64 jd = kJulianDayZero + dayNumber(X);
    return E.Days[std::size_t((jd % 7 + 1) % 7)] != '0';
}

bool isSameEventDate(const TSchedule &E, TDateTime X, int AYear)
{
    return dayNumber(X) == dayNumber(EffectiveTime(E, AYear));
}

bool isDateReached(const TSchedule &E, TDateTime X, int AYear)
{
    return dayNumber(X) >= dayNumber(EffectiveTime(E, AYear)) && isWeekdayEnabled(E, X);
}

bool inWindow(double R)
{
    return R < kWindowUpper && -R < kWindowLower;
}

// The smallest positive offsets seen, for today's and tomorrow's occurrence of each candidate.
struct Best
{
    double Today = kNoNextStart;
    double Tomorrow = kNoNextStart;
    void examine(double R)
    {
        if (R > 0 && R < Today)
            Today = R;
        if (R + 1 > 0 && R + 1 < Tomorrow)
            Tomorrow = R + 1;
    }
};

// Calls AVisit for each minute of a comma-separated list of minutes 0..59; false (nothing visited) when
// the list is empty or a part is no such minute. Allocates nothing: the tick reads it for every event.
template <typename F>
bool forEachMinute(QStringView AList, F AVisit)
{
    const auto parse = [](QStringView APart, int &AMinute) {
        bool ok = false;
        AMinute = APart.trimmed().toInt(&ok);
        return ok && AMinute >= 0 && AMinute <= 59;
    };
    if (AList.isEmpty())
        return false;
    int m = 0;
    for (const QStringView part : AList.tokenize(u','))
        if (!parse(part, m))
            return false;
    for (const QStringView part : AList.tokenize(u','))
        if (parse(part, m))
            AVisit(m);
    return true;
}

bool timeRuleReadable(const TSchedule &E)
{
    switch (E.TimeType) {
    case 0:
        return true;
    case 1:
        return E.Hours.size() == 24 && forEachMinute(E.Minutes, [](int) {});
    case 2:
        return !E.AdditionalTime.isEmpty();
    default:
        return false;
    }
}

// AReadable is false (nothing examined) when the minute list cannot be read.
bool hoursGridHit(const TSchedule &E, double D, Best &B, bool &AReadable)
{
    std::uint32_t hours = 0;
    for (int h = 0; h < 24; ++h)
        if (E.Hours.at(h) == QLatin1Char('1'))
            hours |= 1u << h;
    bool ok = false;
    const int sec = E.Seconds.toInt(&ok);
    const double secs = ok ? sec : 0;
    bool hit = false;
    AReadable = forEachMinute(E.Minutes, [&](int m) {
        const double offset = timeOfDay((m + secs / 60.0) / 1440.0);
        for (std::uint32_t left = hours; left != 0; left &= left - 1) {
            double t = std::countr_zero(left) / 24.0 + offset;
            if (t >= 1)
                t -= 1;
            const double r = t - D;
            B.examine(r);
            hit = hit || inWindow(r);
        }
    });
    return hit;
}

// AReadable is false (nothing examined) when an item of the list cannot be read; such a list is read
// again on every question, as it is never cached.
bool listHit(TSchedule &E, double D, Best &B, bool &AReadable)
{
    if (E.AdditionalTimeArr.isEmpty()) {
        int bad = 0;
        TScheduleTimeArray times = ParseAdditionalTimes(E.AdditionalTime, &bad);
        AReadable = bad == 0;
        if (!AReadable)
            return false;
        E.AdditionalTimeArr = std::move(times);
    }
    bool hit = false;
    for (const TDateTime t : std::as_const(E.AdditionalTimeArr)) {
        const double r = timeOfDay(t) - D;
        B.examine(r);
        hit = hit || inWindow(r);
    }
    return hit;
}

// A repeat series starts every day whose date conditions hold; a slot past midnight belongs to the series
// of the day before, and each occurrence keeps the whole window. Sets ANext to the time to the next start.
// The slots near the moment are found by division, not by walking the series: a one-minute series has
// 1,440 slots and the tick asks about every event four times a second.
bool repeatHit(TSchedule &E, double D, const bool ADayOK[3], double &ANext)
{
    if (E.nRepeatPer < 1)
        E.nRepeatPer = 1;
    const qint64 n = E.RepeatLimit ? E.nRepeat : 1440 / E.nRepeatPer;
    const double period = E.nRepeatPer / 1440.0;
    const double start = timeOfDay(E.Time);
    // Offset of slot K of the series of day ADay from the moment; none when K is no slot.
    const auto offset = [&](qint64 K, int ADay, double &R) {
        if (K < 0 || K >= n)
            return false;
        const double s = start + double(E.nRepeatPer) * double(K) / 1440.0 + kSlotShift;
        if (s >= 2)
            return false;
        R = s + ADay - D;
        return true;
    };
    bool hit = false;
    ANext = kNoNextStart;
    for (int day = -1; day <= 1; ++day) {
        if (!ADayOK[day + 1])
            continue;
        const double target = D - day - start - kSlotShift; // slot K lies K * period - target ahead
        const qint64 near = qint64(std::floor(target / period));
        for (qint64 k = near - 1; k <= near + 2; ++k) {
            double r = 0;
            if (!offset(k, day, r))
                continue;
            hit = hit || inWindow(r);
            if (r > 0 && r < ANext)
                ANext = r;
        }
        // Before the first slot the next start is the first slot.
        if (double r = 0; near < 0 && offset(0, day, r) && r > 0 && r < ANext)
            ANext = r;
    }
    return hit;
}

} // namespace

TDateTime EffectiveTime(const TSchedule &AEvent, int AYear)
{
    return AEvent.EveryYear ? withYear(AEvent.Time, AYear) : AEvent.Time;
}

TDateTime EffectiveDelTaskTime(const TSchedule &AEvent, int AYear)
{
    return AEvent.DelTaskEveryYear ? withYear(AEvent.DelTaskTime, AYear) : AEvent.DelTaskTime;
}

bool IsWeekOfMonthEnabled(const TSchedule &AEvent, TDateTime X)
{
    if (!AEvent.UseWeeks)
        return true;
    const auto week = [](TDateTime Y) { return (dateOf(Y).day() - 1) / 7 + 1; };
    const int w = week(X);
    if (AEvent.Weeks[std::size_t(w - 1)] != '0')
        return true;
    return AEvent.Weeks[4] != '0' && week(X + 7) < w;
}

QString TimeRuleError(const TSchedule &AEvent)
{
    switch (AEvent.TimeType) {
    case 0:
        return {};
    case 1: {
        if (!forEachMinute(AEvent.Minutes, [](int) {}))
            return QStringLiteral("the minute list \"%1\" cannot be read").arg(AEvent.Minutes);
        if (AEvent.Hours.size() != 24)
            return QStringLiteral("the hour mask \"%1\" does not have 24 characters").arg(AEvent.Hours);
        return {};
    }
    case 2: {
        if (AEvent.AdditionalTime.isEmpty())
            return QStringLiteral("the list of start times is empty");
        int bad = 0;
        ParseAdditionalTimes(AEvent.AdditionalTime, &bad);
        if (bad > 0)
            return QStringLiteral("the list of start times \"%1\" holds %2 that cannot be read")
                .arg(AEvent.AdditionalTime, bad == 1 ? QStringLiteral("an entry") : QStringLiteral("%1 entries").arg(bad));
        return {};
    }
    default:
        return QStringLiteral("the time type %1 is unknown").arg(AEvent.TimeType);
    }
}

bool IsEventDue(TSchedule &AEvent, const TDueContext &ACtx)
{
    TSchedule &E = AEvent;
    double now = ACtx.Now - kSecond;
    if (E.DTMFOn)
        now -= ACtx.DTMFPeriodAfter / 1440.0;
    const double d = timeOfDay(now);
    E.IntTimeToStart = kNoNextStart;
    if (!E.EnabledEvent)
        return false;
    // The minute list of the hours grid is read while it is searched, once.
    if (E.TimeType != 1 && !timeRuleReadable(E))
        return false;
    if (E.TimeType == 1 && E.Hours.size() != 24)
        return false;

    const int year = ACtx.Year ? ACtx.Year : dateOf(ACtx.Now).year();
    bool result = true;
    bool tomorrowOK = true;
    bool yesterdayOK = true;
    if (E.UseDate && E.UseDaysOfWeek) {
        result = isDateReached(E, now, year);
        tomorrowOK = isDateReached(E, now + 1, year);
        yesterdayOK = tomorrowOK && isDateReached(E, now - 1, year);
    } else {
        if (E.UseDate) {
            result = isSameEventDate(E, now, year);
            tomorrowOK = isSameEventDate(E, now + 1, year);
            yesterdayOK = isSameEventDate(E, now - 1, year);
        }
        if (E.UseDaysOfWeek) {
            result = result && isWeekdayEnabled(E, now);
            tomorrowOK = tomorrowOK && isWeekdayEnabled(E, now + 1);
            yesterdayOK = yesterdayOK && isWeekdayEnabled(E, now - 1);
        }
    }
    result = result && IsWeekOfMonthEnabled(E, now);
    tomorrowOK = tomorrowOK && IsWeekOfMonthEnabled(E, now + 1);
    yesterdayOK = yesterdayOK && IsWeekOfMonthEnabled(E, now - 1);
    const bool todayOK = result;

    if (E.bRepeat && E.TimeType == 0) {
        const bool dayOK[3] = {yesterdayOK, todayOK, tomorrowOK};
        double next = kNoNextStart;
        const bool hit = repeatHit(E, d, dayOK, next);
        E.IntTimeToStart = next;
        return hit;
    }

    Best best;
    switch (E.TimeType) {
    case 0:
        best.Today = timeOfDay(E.Time) - d;
        best.Tomorrow = best.Today + 1;
        result = result && inWindow(best.Today);
        break;
    case 1: {
        bool readable = true;
        result = hoursGridHit(E, d, best, readable) && result;
        if (!readable)
            return false;
        break;
    }
    default: {
        bool readable = true;
        result = listHit(E, d, best, readable) && result;
        if (!readable)
            return false;
        break;
    }
    }
    if (todayOK && best.Today >= 0 && best.Today != kNoNextStart)
        E.IntTimeToStart = best.Today;
    else if (tomorrowOK)
        E.IntTimeToStart = best.Tomorrow;
    return result;
}

QString RunInText(double ATimeToStart)
{
    if (ATimeToStart == kNoNextStart || ATimeToStart <= 0 || ATimeToStart > 1e7)
        return {};
    const qint64 ms = qint64(std::llround(ATimeToStart * 86400000.0));
    const qint64 secs = ms / 1000;
    return QString::asprintf("%.2lld:%.2lld:%.2lld", secs / 3600, (secs / 60) % 60, secs % 60);
}

QString NextRunText(TDateTime ANow, double ATimeToStart)
{
    const double t = ANow + ATimeToStart - kSecond;
    const qint64 ms = qint64(std::llround(timeOfDay(t) * 86400000.0)) % 86400000;
    const qint64 secs = ms / 1000;
    return QString::asprintf("%.2lld:%.2lld:%.2lld", secs / 3600, (secs / 60) % 60, secs % 60);
}

} // namespace orvanta::scheduler
