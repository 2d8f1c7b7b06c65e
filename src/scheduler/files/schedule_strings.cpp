/*
 * Converts an event to and from a list of "Name=value" strings, including run-time fields the INI
 * form leaves out, such as TimeToStart, NextRunStr, IntTimeToStart, WasStartedLast, ManualStart
 * and ItemImageIndex. One table, fields(), pairs each name with a kind and an accessor returning
 * an untyped pointer to the member. valueText and setValue cast that pointer by kind.
 * StringsToSchedule applies the pairs to a copy and writes it back only when every value parsed,
 * so a failure leaves the event as it was.
 */
#include "scheduler/files/schedule_strings.h"

#include "core/schedule/schedule.h"
#include "core/util/mz_datetime.h"

#include <QHash>
#include <QLocale>

#include <stdexcept>

namespace orvanta::scheduler {

namespace {

enum class PairKind { Bool, Int, Text, Float, Time };

struct Field
{
    const char *Name;
    PairKind K;
    // Returns the member's address as void *. The kind must match the member's real type (bool,
    // int, QString, double, TDateTime), since valueText and setValue cast by kind alone.
    void *(*Ptr)(TSchedule &);
};

// A captureless lambda converts to the plain function pointer that Ptr expects.
#define ORVANTA_FIELD(name, member, kind)                                                                    \
    Field { name, kind, [](TSchedule &E) -> void * { return &E.member; } }

// In declaration order; the pairs are listed in this order, then Days, Weeks, Time and DelTaskTime.
const std::vector<Field> &fields()
{
    static const std::vector<Field> list = {
        ORVANTA_FIELD("EnabledEvent", EnabledEvent, PairKind::Bool),
        ORVANTA_FIELD("UseDate", UseDate, PairKind::Bool),
        ORVANTA_FIELD("AdditionalTime", AdditionalTime, PairKind::Text),
        ORVANTA_FIELD("EveryYear", EveryYear, PairKind::Bool),
        ORVANTA_FIELD("Imm", Imm, PairKind::Bool),
        ORVANTA_FIELD("Above", Above, PairKind::Bool),
        ORVANTA_FIELD("FileName", FileName, PairKind::Text),
        ORVANTA_FIELD("MuteLev", MuteLev, PairKind::Int),
        ORVANTA_FIELD("DelPrev", DelPrev, PairKind::Bool),
        ORVANTA_FIELD("DoNotRunIfStopped", DoNotRunIfStopped, PairKind::Bool),
        ORVANTA_FIELD("bRepeat", bRepeat, PairKind::Bool),
        ORVANTA_FIELD("nRepeatPer", nRepeatPer, PairKind::Int),
        ORVANTA_FIELD("DoNotMarkAsScheduled", DoNotMarkAsScheduled, PairKind::Bool),
        ORVANTA_FIELD("nRepeat", nRepeat, PairKind::Int),
        ORVANTA_FIELD("RepeatLimit", RepeatLimit, PairKind::Bool),
        ORVANTA_FIELD("Shuffle", Shuffle, PairKind::Bool),
        ORVANTA_FIELD("PausePlaylist", PausePlaylist, PairKind::Bool),
        ORVANTA_FIELD("UseWeeks", UseWeeks, PairKind::Bool),
        ORVANTA_FIELD("Enqueue", Enqueue, PairKind::Bool),
        ORVANTA_FIELD("DelTaskAction", DelTaskAction, PairKind::Int),
        ORVANTA_FIELD("DelTaskUseDate", DelTaskUseDate, PairKind::Bool),
        ORVANTA_FIELD("DelTaskEveryYear", DelTaskEveryYear, PairKind::Bool),
        ORVANTA_FIELD("TaskName", TaskName, PairKind::Text),
        ORVANTA_FIELD("ClearMainPlaylist", ClearMainPlaylist, PairKind::Bool),
        ORVANTA_FIELD("AddToPlaylistEnd", AddToPlaylistEnd, PairKind::Bool),
        ORVANTA_FIELD("UseDaysOfWeek", UseDaysOfWeek, PairKind::Bool),
        ORVANTA_FIELD("Hours", Hours, PairKind::Text),
        ORVANTA_FIELD("Minutes", Minutes, PairKind::Text),
        ORVANTA_FIELD("Seconds", Seconds, PairKind::Text),
        ORVANTA_FIELD("IsDurationLimit", IsDurationLimit, PairKind::Bool),
        ORVANTA_FIELD("DurationLimit", DurationLimit, PairKind::Int),
        ORVANTA_FIELD("TimeType", TimeType, PairKind::Int),
        ORVANTA_FIELD("TaskNameAsTitle", TaskNameAsTitle, PairKind::Bool),
        ORVANTA_FIELD("ItemImageIndex", ItemImageIndex, PairKind::Int),
        ORVANTA_FIELD("FontColor", FontColor, PairKind::Int),
        ORVANTA_FIELD("BackColor", BackColor, PairKind::Int),
        ORVANTA_FIELD("GroupName", GroupName, PairKind::Text),
        ORVANTA_FIELD("OverrideRelay", OverrideRelay, PairKind::Bool),
        ORVANTA_FIELD("DTMFOn", DTMFOn, PairKind::Bool),
        ORVANTA_FIELD("DTMFString", DTMFString, PairKind::Text),
        ORVANTA_FIELD("DTMFOnly", DTMFOnly, PairKind::Bool),
        ORVANTA_FIELD("DTMFExitOn", DTMFExitOn, PairKind::Bool),
        ORVANTA_FIELD("DTMFExitString", DTMFExitString, PairKind::Text),
        ORVANTA_FIELD("MaxTimeWaitOn", MaxTimeWaitOn, PairKind::Bool),
        ORVANTA_FIELD("MaxTimeWaitSec", MaxTimeWaitSec, PairKind::Int),
        ORVANTA_FIELD("MaxTimeWaitAction", MaxTimeWaitAction, PairKind::Int),
        ORVANTA_FIELD("TimeToStart", TimeToStart, PairKind::Text),
        ORVANTA_FIELD("NextRunStr", NextRunStr, PairKind::Text),
        ORVANTA_FIELD("IntTimeToStart", IntTimeToStart, PairKind::Float),
        ORVANTA_FIELD("WasStartedLast", WasStartedLast, PairKind::Bool),
        ORVANTA_FIELD("ManualStart", ManualStart, PairKind::Float),
        ORVANTA_FIELD("UseFillers", UseFillers, PairKind::Bool),
        ORVANTA_FIELD("FillersSource", FillersSource, PairKind::Text),
        ORVANTA_FIELD("FillersRecurse", FillersRecurse, PairKind::Bool),
        ORVANTA_FIELD("FillerMaxAmount", FillerMaxAmount, PairKind::Int),
        ORVANTA_FIELD("FillerAllowMax", FillerAllowMax, PairKind::Bool),
        ORVANTA_FIELD("Id", Id, PairKind::Text),
        ORVANTA_FIELD("Time", Time, PairKind::Time),
        ORVANTA_FIELD("DelTaskTime", DelTaskTime, PairKind::Time),
    };
    return list;
}

#undef ORVANTA_FIELD

QString valueText(const Field &F, TSchedule &E)
{
    void *p = F.Ptr(E);
    switch (F.K) {
    case PairKind::Bool:
        // setValue reads back exactly "True" as true.
        return *static_cast<bool *>(p) ? QStringLiteral("True") : QStringLiteral("False");
    case PairKind::Int:
        return QString::number(*static_cast<int *>(p));
    case PairKind::Text:
        return *static_cast<QString *>(p);
    case PairKind::Float:
        // 17 significant digits keep the double exact on a round trip. The decimal separator
        // follows the current locale, and setValue also parses with the current locale, so both
        // ends need the same locale.
        return QLocale().toString(*static_cast<double *>(p), 'g', 17);
    case PairKind::Time:
        return DateTimeToStrISO(*static_cast<TDateTime *>(p));
    }
    return {};
}

// Empty on success, else the reason.
QString setValue(const Field &F, TSchedule &E, const QString &V)
{
    void *p = F.Ptr(E);
    bool ok = true;
    switch (F.K) {
    case PairKind::Bool:
        *static_cast<bool *>(p) = V == QLatin1String("True");
        break;
    case PairKind::Int: {
        // toInt fails on text outside the int range as well as on non-numbers.
        const int v = V.toInt(&ok);
        if (!ok)
            return QStringLiteral("'%1' is not a valid integer value").arg(V);
        *static_cast<int *>(p) = v;
        break;
    }
    case PairKind::Text:
        *static_cast<QString *>(p) = V;
        break;
    case PairKind::Float: {
        const double v = QLocale().toDouble(V, &ok);
        if (!ok)
            return QStringLiteral("'%1' is not a valid floating point value").arg(V);
        *static_cast<double *>(p) = v;
        break;
    }
    case PairKind::Time: {
        TDateTime v = 0;
        // Unlike the INI reader, there is no locale fallback here; only ISO text is accepted.
        if (!TryStrToDateTimeISO(V, v))
            return QStringLiteral("date time error");
        *static_cast<TDateTime *>(p) = v;
        break;
    }
    }
    return {};
}

} // namespace

QStringList ScheduleToStrings(const TSchedule &AEvent)
{
    // The accessors hand out mutable pointers; reading through them changes nothing.
    TSchedule &e = const_cast<TSchedule &>(AEvent);
    QStringList pairs;
    const auto add = [&](const char *AName, const QString &AValue) {
        pairs << QLatin1String(AName) + QLatin1Char('=') + AValue;
    };
    for (const Field &f : fields())
        if (f.K != PairKind::Time)
            add(f.Name, valueText(f, e));
    // Days and Weeks have no entry in fields(), so they are written from ScheduleFlagsText
    // directly.
    add("Days", ScheduleFlagsText(AEvent.Days));
    add("Weeks", ScheduleFlagsText(AEvent.Weeks));
    for (const Field &f : fields())
        if (f.K == PairKind::Time)
            add(f.Name, valueText(f, e));
    return pairs;
}

bool StringsToSchedule(TSchedule &AEvent, const QStringList &APairs, QString &AError)
{
    QHash<QString, QString> values;
    for (const QString &pair : APairs) {
        // Split at the first '=', so values may themselves contain '='. A pair with no '=' or an
        // empty name is skipped, and a repeated name keeps its last value.
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq > 0)
            values.insert(pair.left(eq), pair.mid(eq + 1));
    }
    TSchedule copy;
    // Id and ManualStart are set explicitly after CloneTo so the copy holds the event's own values
    // for them, whatever CloneTo copies.
    AEvent.CloneTo(copy);
    copy.Id = AEvent.Id;
    copy.ManualStart = AEvent.ManualStart;
    // Fields with no pair keep the event's current value.
    for (const Field &f : fields()) {
        const auto it = values.constFind(QLatin1String(f.Name));
        if (it == values.constEnd())
            continue;
        const QString why = setValue(f, copy, *it);
        // Returning here leaves AEvent untouched, as only the copy has changed. The message names
        // the field, e.g. "Deserialize failed (MuteLev: 'x' is not a valid integer value)".
        if (!why.isEmpty()) {
            AError = QStringLiteral("Deserialize failed (%1: %2)").arg(QLatin1String(f.Name), why);
            return false;
        }
    }
    // Days and Weeks are applied after the table fields, and their result is not checked, so they
    // never make this function fail.
    if (const auto it = values.constFind(QStringLiteral("Days")); it != values.constEnd())
        SetScheduleFlags(copy.Days, *it);
    if (const auto it = values.constFind(QStringLiteral("Weeks")); it != values.constEnd())
        SetScheduleFlags(copy.Weeks, *it);
    // Id and ManualStart are copied back after CloneTo for the same reason as above.
    copy.CloneTo(AEvent);
    AEvent.Id = copy.Id;
    AEvent.ManualStart = copy.ManualStart;
    AError.clear();
    return true;
}

} // namespace orvanta::scheduler
