/*
 * Maps each event field to an INI key through one table, keys(), which both WriteEventToIni and
 * ReadEventFromIni walk in order. The table's order is therefore the written key order, and adding
 * a row adds the key in both directions. Each row's kind chooses which member pointer is used and
 * how the value is encoded. FileName, Days, Weeks and the id are handled by kind rather than by a
 * member pointer. The default-event functions reuse the same pair with the fixed section
 * "DefaultEvent" in a preset file.
 */
#include "scheduler/files/schedule_ini.h"

#include "core/schedule/schedule.h"
#include "core/settings/com_datafolder.h"
#include "core/util/ini_file.h"
#include "core/util/mz_datetime.h"
#include "scheduler/files/schedule_file.h"
#include "scheduler/rule/due_rule.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include <limits>

namespace orvanta::scheduler {

namespace {

enum class IniKind { Bool, Int, Text, Time, FileName, Days, Weeks };

// One key of a section: the field it holds and the value a missing key gives.
struct Key
{
    const char *Name;
    IniKind K;
    bool TSchedule::*B = nullptr;
    int TSchedule::*I = nullptr;
    QString TSchedule::*T = nullptr;
    TDateTime TSchedule::*D = nullptr;
    // Used by Bool and Int keys when the key is missing or unreadable. TextDefault is what
    // readString returns for a missing key of any other kind.
    qint64 Default = 0;
    const char *TextDefault = "";
    bool WrittenWhenSet = false; // a missing key reads as false, so files of operator events keep their key set
};

constexpr Key boolKey(const char *N, bool TSchedule::*F, bool Def)
{
    return Key{N, IniKind::Bool, F, nullptr, nullptr, nullptr, Def ? 1 : 0, ""};
}
constexpr Key flagKey(const char *N, bool TSchedule::*F)
{
    return Key{N, IniKind::Bool, F, nullptr, nullptr, nullptr, 0, "", true};
}
constexpr Key intKey(const char *N, int TSchedule::*F, qint64 Def)
{
    return Key{N, IniKind::Int, nullptr, F, nullptr, nullptr, Def, ""};
}
Key textKey(const char *N, QString TSchedule::*F, const char *Def = "")
{
    return Key{N, IniKind::Text, nullptr, nullptr, F, nullptr, 0, Def};
}
constexpr Key timeKey(const char *N, TDateTime TSchedule::*F)
{
    return Key{N, IniKind::Time, nullptr, nullptr, nullptr, F, 0, ""};
}
constexpr Key specialKey(const char *N, IniKind K, const char *Def = "")
{
    return Key{N, K, nullptr, nullptr, nullptr, nullptr, 0, Def};
}

const std::vector<Key> &keys()
{
    static const std::vector<Key> list = {
        boolKey("EnabledEvent", &TSchedule::EnabledEvent, true),
        timeKey("DateTime", &TSchedule::Time),
        textKey("AdditionalTime", &TSchedule::AdditionalTime),
        specialKey("FileName", IniKind::FileName),
        textKey("TaskName", &TSchedule::TaskName),
        boolKey("UseDate", &TSchedule::UseDate, false),
        boolKey("EveryYear", &TSchedule::EveryYear, false),
        boolKey("Immediately", &TSchedule::Imm, false),
        boolKey("Above", &TSchedule::Above, false),
        intKey("MuteLev", &TSchedule::MuteLev, 50),
        specialKey("Days", IniKind::Days, "1111111"),
        specialKey("Weeks", IniKind::Weeks, "00000"),
        boolKey("UseWeeks", &TSchedule::UseWeeks, false),
        boolKey("DelPrev", &TSchedule::DelPrev, true),
        boolKey("DoNotRunIfStopped", &TSchedule::DoNotRunIfStopped, false),
        boolKey("PausePlaylist", &TSchedule::PausePlaylist, false),
        boolKey("Shuffle", &TSchedule::Shuffle, false),
        boolKey("Repeat", &TSchedule::bRepeat, false),
        intKey("RepeatPeriod", &TSchedule::nRepeatPer, 10),
        intKey("RepeatCount", &TSchedule::nRepeat, 1),
        boolKey("RepeatLimit", &TSchedule::RepeatLimit, false),
        boolKey("Enqueue", &TSchedule::Enqueue, false),
        boolKey("ClearPlaylist", &TSchedule::ClearMainPlaylist, false),
        boolKey("AddToPlaylistEnd", &TSchedule::AddToPlaylistEnd, false),
        boolKey("UseDaysOfWeek", &TSchedule::UseDaysOfWeek, true),
        textKey("Hours", &TSchedule::Hours, "000000000000000000000000"),
        textKey("Minutes", &TSchedule::Minutes, "0"),
        textKey("Seconds", &TSchedule::Seconds, "0"),
        intKey("TimeType", &TSchedule::TimeType, 0),
        boolKey("MaxTimeWaitOn", &TSchedule::MaxTimeWaitOn, false),
        boolKey("DoNotMarkAsScheduled", &TSchedule::DoNotMarkAsScheduled, false),
        intKey("MaxTimeWaitSec", &TSchedule::MaxTimeWaitSec, 0),
        intKey("WaitAction", &TSchedule::MaxTimeWaitAction, 0),
        boolKey("TaskNameAsTitle", &TSchedule::TaskNameAsTitle, false),
        boolKey("DTMFOn", &TSchedule::DTMFOn, false),
        textKey("DTMFString", &TSchedule::DTMFString),
        boolKey("DTMFExitOn", &TSchedule::DTMFExitOn, false),
        textKey("DTMFExitString", &TSchedule::DTMFExitString),
        boolKey("DTMFOnly", &TSchedule::DTMFOnly, false),
        intKey("FontColor", &TSchedule::FontColor, clWindowText),
        intKey("BackColor", &TSchedule::BackColor, clWindow),
        textKey("GroupName", &TSchedule::GroupName),
        boolKey("OverrideRelay", &TSchedule::OverrideRelay, false),
        boolKey("UseFillers", &TSchedule::UseFillers, false),
        boolKey("FillersRecurse", &TSchedule::FillersRecurse, true),
        textKey("FillersSource", &TSchedule::FillersSource),
        intKey("FillerMaxAmount", &TSchedule::FillerMaxAmount, 120),
        boolKey("FillerAllowMax", &TSchedule::FillerAllowMax, false),
        intKey("DurationLimit", &TSchedule::DurationLimit, 0),
        boolKey("IsDurationLimit", &TSchedule::IsDurationLimit, false),
        intKey("DelTask", &TSchedule::DelTaskAction, 0),
        timeKey("DelTaskTime", &TSchedule::DelTaskTime),
        boolKey("DelTaskUseDate", &TSchedule::DelTaskUseDate, false),
        boolKey("DelTaskEveryYear", &TSchedule::DelTaskEveryYear, false),
        flagKey("RemoteOrigin", &TSchedule::RemoteOrigin),
        specialKey("ID", IniKind::Text),
    };
    return list;
}

// ISO is tried first. The fallback uses the current locale's short format, so which non-ISO texts
// are accepted depends on that locale.
bool readDateTime(const QString &S, TDateTime &Value)
{
    if (TryStrToDateTimeISO(S, Value))
        return true;
    const QDateTime dt = QLocale().toDateTime(S, QLocale::ShortFormat);
    if (!dt.isValid())
        return false;
    Value = DateTimeFromQt(dt);
    return true;
}

// Passed as readInt64's default so that a missing or unparsable key can be told apart from every
// stored value. It lies outside the int range, so no int can equal it.
constexpr qint64 kNoValue = std::numeric_limits<qint64>::min();

} // namespace

void WriteEventToIni(IniFile &AIni, const QString &ASection, const TSchedule &AEvent)
{
    for (const Key &k : keys()) {
        const QString name = QLatin1String(k.Name);
        switch (k.K) {
        case IniKind::Bool:
            // A flag key is omitted while false, so a false flag leaves no line at all.
            if (k.WrittenWhenSet && !(AEvent.*k.B))
                break;
            AIni.writeString(ASection, name, AEvent.*k.B ? QStringLiteral("1") : QStringLiteral("0"));
            break;
        case IniKind::Int:
            AIni.writeInt64(ASection, name, AEvent.*k.I);
            break;
        case IniKind::Text:
            AIni.writeString(ASection, name, k.T ? AEvent.*k.T : AEvent.Id);
            break;
        case IniKind::Time:
            AIni.writeString(ASection, name, DateTimeToStrISO(AEvent.*k.D));
            break;
        case IniKind::FileName:
            // Lines are kept with tabs between them, whatever break a line ended with.
            AIni.writeString(ASection, name,
                             AEvent.FileName.trimmed()
                                 .replace(QLatin1String("\r\n"), QLatin1String("\t"))
                                 .replace(QLatin1Char('\r'), QLatin1Char('\t'))
                                 .replace(QLatin1Char('\n'), QLatin1Char('\t')));
            break;
        case IniKind::Days:
            AIni.writeString(ASection, name, ScheduleFlagsText(AEvent.Days));
            break;
        case IniKind::Weeks:
            AIni.writeString(ASection, name, ScheduleFlagsText(AEvent.Weeks));
            break;
        }
    }
}

void ReadEventFromIni(const IniFile &AIni, TSchedule &AEvent, const QString &ASection, QStringList *AWarnings)
{
    const auto warn = [&](const Key &K, const QString &AValue) {
        if (AWarnings)
            *AWarnings << QStringLiteral("[%1] %2=%3 cannot be read; the default is used")
                              .arg(ASection, QLatin1String(K.Name), AValue);
    };
    for (const Key &k : keys()) {
        const QString name = QLatin1String(k.Name);
        const bool present = AIni.hasKey(ASection, name);
        // Read for every key so that warnings can quote the raw value. A missing key yields
        // TextDefault.
        const QString text = AIni.readString(ASection, name, QLatin1String(k.TextDefault));
        switch (k.K) {
        case IniKind::Bool:
        case IniKind::Int: {
            qint64 v = AIni.readInt64(ASection, name, kNoValue);
            // A value outside the int range is treated like an unreadable one. The warning is
            // added only when the key was present, so a missing key silently takes Default. E.g. a
            // MuteLev value readInt64 cannot parse warns and gives 50, and "Above=2" reads as
            // true, since any non-zero value is true.
            if (v == kNoValue || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
                if (present)
                    warn(k, text);
                v = k.Default;
            }
            if (k.K == IniKind::Bool)
                AEvent.*k.B = v != 0;
            else
                AEvent.*k.I = int(v);
            break;
        }
        case IniKind::Text:
            if (k.T)
                AEvent.*k.T = text;
            else if (!text.isEmpty())
                AEvent.Id = text;
            break;
        case IniKind::Time: {
            TDateTime v = 0;
            // A missing time loads as 0 without a warning. An unreadable one also loads as 0 but
            // is reported.
            if (present && !readDateTime(text, v)) {
                warn(k, text);
                v = 0;
            }
            AEvent.*k.D = v;
            break;
        }
        case IniKind::FileName:
            // Each tab becomes a CRLF break, the '\r' that EventImageIndex tests for several
            // lines.
            AEvent.FileName = QString(text).replace(QLatin1Char('\t'), QLatin1String("\r\n"));
            break;
        case IniKind::Days:
            // Resetting to the default first means that whatever SetScheduleFlags leaves untouched
            // from the text keeps the default, not a value from an earlier read into the same
            // event.
            SetScheduleFlags(AEvent.Days, QStringLiteral("1111111"));
            SetScheduleFlags(AEvent.Days, text);
            break;
        case IniKind::Weeks:
            SetScheduleFlags(AEvent.Weeks, QStringLiteral("00000"));
            SetScheduleFlags(AEvent.Weeks, text);
            break;
        }
    }
    // None of these fields is in keys(), so without this an event read over an existing one would
    // keep its old run-time values.
    AEvent.AdditionalTimeArr.clear();
    AEvent.IntTimeToStart = kNoNextStart;
    AEvent.FillerData.FillerInserted = false;
    AEvent.ItemImageIndex = -1;
    AEvent.WasStartedLast = false;
}

QString DefaultEventFileName()
{
    return DataFolder + QStringLiteral("Presets/DefaultEvent.sdl");
}

bool LoadDefaultEvent(TSchedule &AEvent, QString *AError)
{
    IniFile ini;
    // A missing file returns false without touching AError; only a failed load of an existing file
    // may fill it.
    if (!QFileInfo::exists(DefaultEventFileName()) || !ini.load(DefaultEventFileName(), AError))
        return false;
    // No warnings list is passed, so unreadable values in the preset fall back to their defaults
    // silently.
    ReadEventFromIni(ini, AEvent, QStringLiteral("DefaultEvent"));
    return true;
}

bool SaveDefaultEvent(const TSchedule &AEvent, QString *AError)
{
    IniFile ini;
    // The section name matches the one LoadDefaultEvent reads, and ScheduleIniBytes adds the same
    // byte-order mark as schedule files.
    WriteEventToIni(ini, QStringLiteral("DefaultEvent"), AEvent);
    return WriteScheduleBytes(DefaultEventFileName(), ScheduleIniBytes(ini), AError);
}

} // namespace orvanta::scheduler
