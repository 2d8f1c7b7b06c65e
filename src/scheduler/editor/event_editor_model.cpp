/*
 * Holds an event editor's private working copy of a TSchedule and the rules between its controls.
 * Load clones the event and replays the check-box setters so the exclusions hold from the start.
 * Setters and the date and time helpers change only that copy. StoreTo, StoreAsNew and
 * SaveAsDefault later copy it field by field into a target event. The action is held either as one
 * combo text (FileText) or, for two or more lines, as a CRLF-joined list (TmpFilename). When that
 * list is non-empty it takes precedence over the combo text.
 */
#include "scheduler/editor/event_editor_model.h"

#include "core/items/ov_commands.h"
#include "core/schedule/schedule.h"
#include "core/settings/com_lang.h"
#include "scheduler/events/event_text.h"
#include "scheduler/files/schedule_ini.h"
#include "scheduler/rule/due_rule.h"
#include "scheduler/rule/start_times.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace orvanta::scheduler {

namespace {

// An hours grid with no hour chosen, put in wherever a stored grid is not exactly 24 characters
// long.
const QString kNoHours = QString(24, QLatin1Char('0'));

// dayPart and timePart split the absolute value, so a negative time splits like its positive
// counterpart: -1.25 gives day 1 and fraction 0.25.
double dayPart(TDateTime T)
{
    return std::floor(std::fabs(T));
}

double timePart(TDateTime T)
{
    const double a = std::fabs(T);
    return a - std::floor(a);
}

TDateTime withDate(TDateTime T, const QDate &D)
{
    // Keeps T's time of day and takes the whole days from D at midnight.
    return dayPart(DateTimeFromQt(NaiveDateTime(D, QTime(0, 0)))) + timePart(T);
}

TDateTime withTime(TDateTime T, const QTime &Tm)
{
    // Example: 12:00 is 43,200,000 ms, and divided by 86,400,000 that gives 0.5, which is added to
    // T's whole days.
    return dayPart(T) + Tm.msecsSinceStartOfDay() / 86400000.0;
}

template <std::size_t N>
void normaliseFlags(TScheduleFlags<N> &AFlags)
{
    // Any character other than '0' becomes '1', so the stored flags hold only '0' and '1'.
    for (char &c : AFlags)
        c = c == '0' ? '0' : '1';
}

QStringList actionLines(const QString &AText)
{
    // Splits on CRLF or LF and drops one trailing empty line, so "a\r\nb\r\n" gives two lines.
    // Empty lines inside the text stay.
    QStringList lines = AText.split(QRegularExpression(QStringLiteral("\r\n|\n")));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

void SetHoursFromString(bool (&ABoxes)[24], const QString &AText)
{
    // Boxes are only ever set, never cleared, so the caller starts from cleared boxes.
    for (int i = 0; i < 24 && i < AText.size(); ++i)
        if (AText.at(i) == QLatin1Char('1'))
            ABoxes[i] = true;
}

QString HoursToString(const bool (&ABoxes)[24])
{
    QString s;
    for (bool b : ABoxes)
        s += b ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

bool ValidateHours(const THoursData &AData, QString *AError)
{
    QList<int> minutes;
    // The custom list needs no minute check, and the parsed minutes are discarded.
    if (AData.Custom || ParseMinuteList(AData.Minutes, minutes))
        return true;
    if (AError)
        *AError = LangStrings[55];
    return false;
}

bool GroupWithColor(const QString &AGroupText, TColor AColor, QString &AResult, QString *AError)
{
    if (AGroupText.isEmpty()) {
        if (AError)
            *AError = QStringLiteral("Group name is empty!");
        return false;
    }
    QString name = AGroupText;
    ExtractGroupColor(name);
    QString ident;
    // A colour named with a "cl" prefix becomes '#' plus the rest of its name. Any other colour
    // becomes '#' plus its numeric value as 8 zero-padded upper-case hex digits.
    if (ColorToIdent(AColor, ident) && ident.startsWith(QLatin1String("cl")))
        ident = QLatin1Char('#') + ident.mid(2);
    else
        ident = QLatin1Char('#') + QStringLiteral("%1").arg(quint32(AColor), 8, 16, QLatin1Char('0')).toUpper();
    AResult = QStringLiteral("%1[%2]").arg(name, ident);
    return true;
}

TEventEditorModel::TEventEditorModel() : FWork(std::make_unique<TSchedule>()) {}
TEventEditorModel::~TEventEditorModel() = default;

void TEventEditorModel::Load(const TSchedule &AEvent, const QString &APendingFile)
{
    // A fresh copy on each load, so nothing from an earlier load survives. The times array is
    // emptied so that it follows the AdditionalTime text.
    FWork = std::make_unique<TSchedule>();
    AEvent.CloneTo(*FWork);
    FWork->AdditionalTimeArr.clear();
    if (!APendingFile.isEmpty())
        FWork->FileName = APendingFile;
    // The check boxes take their states in the editor's order, each with its rules.
    TSchedule &w = *FWork;
    // The four flags are saved, cleared, then set again through the setters in this order. A later
    // setter's exclusion wins, so a stored Imm together with Enqueue ends with only Enqueue.
    // SetAbove runs after SetFileText, so Above survives only if the action allows over the air.
    const bool imm = w.Imm, delPrev = w.DelPrev, enqueue = w.Enqueue, above = w.Above;
    w.Imm = w.DelPrev = w.Enqueue = w.Above = false;
    TmpFilename.clear();
    SetFileText(w.FileName.trimmed());
    SetImm(imm);
    SetAbove(above);
    SetDelPrev(delPrev);
    SetEnqueue(enqueue);
    // TimeType 1 and 2 both select the hours rule, and 2 means the custom list.
    HoursRadio = w.TimeType == 1 || w.TimeType == 2;
    CustomTime = w.TimeType == 2;
    // Example: 135 s gives 2 minutes and 15 seconds.
    WaitMinutes = w.MaxTimeWaitSec / 60;
    WaitSeconds = w.MaxTimeWaitSec % 60;
    // For a multi-line name this fills TmpFilename, while FileText keeps the whole trimmed text
    // set above.
    SetFileOrActions(w.FileName);
}

void TEventEditorModel::SetImm(bool AValue)
{
    FWork->Imm = AValue;
    if (AValue)
        FWork->Enqueue = false;
}

void TEventEditorModel::SetEnqueue(bool AValue)
{
    FWork->Enqueue = AValue;
    if (AValue) {
        FWork->Imm = false;
        FWork->DelPrev = false;
    }
}

void TEventEditorModel::SetDelPrev(bool AValue)
{
    FWork->DelPrev = AValue;
    if (AValue)
        FWork->Enqueue = false;
}

void TEventEditorModel::SetAbove(bool AValue)
{
    // Turning Above on needs an action that allows over the air, while turning it off always
    // works.
    FWork->Above = AValue && OverAirPossible();
}

bool TEventEditorModel::OverAirPossible() const
{
    // Several actions always allow over the air. For one action, the command kind parsed from the
    // combo text decides.
    if (MultipleActions())
        return true;
    switch (ParseCommandKind(FileText)) {
    case 0:
    case 1:
    case 13:
    case 16:
    case 29:
    case 30:
        return true;
    default:
        return false;
    }
}

void TEventEditorModel::SetFileText(const QString &AText)
{
    FileText = AText;
    // This only ever clears Above. Changing to an allowed action does not turn it back on.
    if (!OverAirPossible())
        FWork->Above = false;
}

void TEventEditorModel::SetFileOrActions(const QString &AText)
{
    const QStringList lines = actionLines(AText);
    // With fewer than two lines the text becomes the single action and the list is emptied.
    // Otherwise the lines are stored CRLF-joined and FileText keeps its previous value.
    if (lines.size() < 2) {
        TmpFilename.clear();
        SetFileText(AText.trimmed());
    } else {
        TmpFilename = lines.join(QStringLiteral("\r\n"));
    }
}

QStringList TEventEditorModel::ActionsSeed() const
{
    if (MultipleActions()) {
        QStringList items;
        for (const QString &l : actionLines(TmpFilename))
            if (!l.isEmpty())
                items << l;
        return items;
    }
    // A single action seeds a one-item list, and an empty combo seeds nothing.
    return FileText.isEmpty() ? QStringList() : QStringList{FileText};
}

void TEventEditorModel::ApplyActions(const QStringList &AItems)
{
    // Items blank after trimming are dropped, and the kept ones stay untrimmed. A single kept item
    // goes back to the combo, where it is trimmed.
    QStringList kept;
    for (const QString &i : AItems)
        if (!i.trimmed().isEmpty())
            kept << i;
    SetFileOrActions(kept.join(QStringLiteral("\r\n")));
}

void TEventEditorModel::SetDate(const QDate &ADate)
{
    FWork->Time = withDate(FWork->Time, ADate);
}

void TEventEditorModel::SetTimeOfDay(const QTime &ATime)
{
    FWork->Time = withTime(FWork->Time, ATime);
}

void TEventEditorModel::SetExpiryDate(const QDate &ADate)
{
    FWork->DelTaskTime = withDate(FWork->DelTaskTime, ADate);
}

void TEventEditorModel::SetExpiryTimeOfDay(const QTime &ATime)
{
    FWork->DelTaskTime = withTime(FWork->DelTaskTime, ATime);
}

bool TEventEditorModel::InsertOptionsEnabled() const
{
    return OverAirPossible() && !FWork->Above;
}

bool TEventEditorModel::AboveOptionsEnabled() const
{
    return FWork->Above;
}

bool TEventEditorModel::TaskNameTitleEnabled() const
{
    return !FWork->Above;
}

bool TEventEditorModel::RepeatCountEnabled() const
{
    return SingleTimeEnabled() && FWork->RepeatLimit;
}

TRepeatWarning TEventEditorModel::RepeatWarning() const
{
    const TSchedule &w = *FWork;
    // Minutes from the first repeat to the last, widened before the multiply. Every 30 min with 49
    // repeats spans 30 * 48 = 1440, which is a warning. A span of 2880 or more, or a period over
    // 1440, is an error.
    const long long span = (long long)w.nRepeatPer * (w.nRepeat - 1);
    const bool active = w.bRepeat && w.RepeatLimit && SingleTimeEnabled();
    if (!active)
        return rwNone;
    if (span >= 2880 || w.nRepeatPer > 1440)
        return rwError;
    return span >= 1440 ? rwWarning : rwNone;
}

QString TEventEditorModel::LastRepeatText(bool AClock24h, const QLocale &ALocale) const
{
    const TSchedule &w = *FWork;
    // Only the time of day counts. Example: 10:00 with repeats every 20 minutes, 4 in all, adds 20
    // * 3 / 1440 of a day, giving 11:00.
    double t = timePart(w.Time);
    if (w.bRepeat)
        t += w.nRepeatPer * (w.nRepeat - 1) / 1440.0;
    const QTime time = DateTimeToQt(t).time();
    QString fmt = QStringLiteral("HH:mm:ss");
    if (!AClock24h) {
        fmt = ALocale.timeFormat(QLocale::LongFormat);
        // In 12-hour mode the locale's long format is used without its runs of 't' and the
        // whitespace before them.
        fmt.remove(QRegularExpression(QStringLiteral("\\s*t+")));
    }
    return LangStrings[21] + QLatin1Char(' ') + time.toString(fmt.trimmed());
}

THoursData TEventEditorModel::HoursData()
{
    // A grid of the wrong length is reset to all-off in the working copy before the dialog sees
    // it.
    if (FWork->Hours.size() != 24)
        FWork->Hours = kNoHours;
    THoursData d;
    d.Custom = CustomTime;
    d.Hours = FWork->Hours;
    d.Minutes = FWork->Minutes;
    bool ok = false;
    // Non-numeric seconds text yields second 0.
    d.Second = FWork->Seconds.toInt(&ok);
    if (!ok)
        d.Second = 0;
    d.Times = ParseAdditionalTimes(FWork->AdditionalTime);
    return d;
}

void TEventEditorModel::ApplyHours(const THoursData &AData)
{
    FWork->Hours = AData.Hours;
    FWork->Minutes = AData.Minutes;
    FWork->Seconds = QString::number(AData.Second);
    FWork->AdditionalTime = FormatAdditionalTimes(AData.Times);
    // Emptied so that the array follows the new AdditionalTime text.
    FWork->AdditionalTimeArr.clear();
    CustomTime = AData.Custom;
}

bool TEventEditorModel::Validate(QString *AError) const
{
    if (!FileText.trimmed().isEmpty() || !TmpFilename.isEmpty())
        return true;
    if (AError)
        *AError = LangStrings[12];
    return false;
}

void TEventEditorModel::StoreTo(TSchedule &E) const
{
    const TSchedule &w = *FWork;
    // What the operator stored in the editor is the operator's.
    E.RemoteOrigin = false;
    E.EnabledEvent = w.EnabledEvent;
    E.FileName = TmpFilename.isEmpty() ? FileText : TmpFilename;
    E.TaskName = w.TaskName;
    // Rebuilt from the absolute value's day and fraction, so a negative time is stored as its
    // positive counterpart.
    E.Time = dayPart(w.Time) + timePart(w.Time);
    E.UseDate = w.UseDate;
    E.EveryYear = w.EveryYear;
    E.UseDaysOfWeek = w.UseDaysOfWeek;
    E.Days = w.Days;
    normaliseFlags(E.Days);
    E.UseWeeks = w.UseWeeks;
    E.Weeks = w.Weeks;
    normaliseFlags(E.Weeks);
    // 0 means one start time, 1 the hours grid, and 2 the custom list.
    E.TimeType = !HoursRadio ? 0 : (CustomTime ? 2 : 1);
    E.Hours = w.Hours;
    E.Minutes = w.Minutes;
    E.Seconds = w.Seconds;
    E.AdditionalTime = w.AdditionalTime;
    E.AdditionalTimeArr.clear();
    if (E.TimeType == 1 && E.Hours.size() != 24)
        E.Hours = kNoHours;
    E.bRepeat = w.bRepeat;
    E.nRepeatPer = w.nRepeatPer;
    E.RepeatLimit = w.RepeatLimit;
    E.nRepeat = w.nRepeat;
    E.DelTaskAction = w.DelTaskAction;
    E.DelTaskTime = dayPart(w.DelTaskTime) + timePart(w.DelTaskTime);
    E.DelTaskUseDate = w.DelTaskUseDate;
    E.DelTaskEveryYear = w.DelTaskEveryYear;
    E.DTMFOn = w.DTMFOn;
    E.DTMFString = w.DTMFString;
    E.DTMFOnly = w.DTMFOnly;
    E.DTMFExitOn = w.DTMFExitOn;
    E.DTMFExitString = w.DTMFExitString;
    E.IsDurationLimit = w.IsDurationLimit;
    E.DurationLimit = w.DurationLimit;
    E.DoNotMarkAsScheduled = w.DoNotMarkAsScheduled;
    E.ClearMainPlaylist = w.ClearMainPlaylist;
    E.Enqueue = w.Enqueue;
    E.Shuffle = w.Shuffle;
    E.DelPrev = w.DelPrev;
    E.PausePlaylist = w.PausePlaylist;
    E.DoNotRunIfStopped = w.DoNotRunIfStopped;
    E.Above = w.Above;
    E.MuteLev = w.MuteLev;
    E.TaskNameAsTitle = w.TaskNameAsTitle;
    E.UseFillers = w.UseFillers;
    E.FillersSource = w.FillersSource;
    E.FillerMaxAmount = w.FillerMaxAmount;
    E.FillersRecurse = w.FillersRecurse;
    E.FillerAllowMax = w.FillerAllowMax;
    E.Imm = w.Imm;
    E.AddToPlaylistEnd = w.AddToPlaylistEnd;
    E.OverrideRelay = w.OverrideRelay;
    E.MaxTimeWaitOn = w.MaxTimeWaitOn;
    // Example: 2 minutes and 15 seconds store 135.
    E.MaxTimeWaitSec = WaitMinutes * 60 + WaitSeconds;
    E.MaxTimeWaitAction = w.MaxTimeWaitAction;
    E.GroupName = w.GroupName;
    E.FontColor = w.FontColor;
    E.BackColor = w.BackColor;
    E.StartFlag = false;
    E.Flashing = false;
    E.TimeToStart.clear();
    E.IntTimeToStart = kNoNextStart;
}

std::unique_ptr<TSchedule> TEventEditorModel::StoreAsNew(const TSchedule &ALive) const
{
    auto e = std::make_unique<TSchedule>();
    // Fields that StoreTo does not write keep the live event's values in the clone.
    ALive.CloneTo(*e);
    StoreTo(*e);
    return e;
}

bool TEventEditorModel::SaveAsDefault(QString *AError) const
{
    TSchedule e;
    // A default-constructed target, so fields StoreTo does not write keep TSchedule's defaults.
    StoreTo(e);
    QString why;
    if (SaveDefaultEvent(e, &why))
        return true;
    if (AError)
        *AError = QStringLiteral("Error saving default option set for event: ") + why;
    return false;
}

} // namespace orvanta::scheduler
