#pragma once

// The event editor's state apart from its controls: a working copy of the event that every control reads
// and writes, the rules between options (exclusions, what is enabled), the checks of OK, the hours dialog's
// data and the group colour. The live event is written only by Commit, so a cancelled editor, and a
// confirmed hours or sweepers dialog followed by Cancel, leave it exactly as it was. Main thread only.

#include "core/items/basetype.h"
#include "core/settings/com_colors.h"
#include "core/util/mz_datetime.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <memory>

class QDate;
class QTime;
class TSchedule;

namespace orvanta::scheduler {

// What the hours dialog edits.
struct THoursData
{
    bool Custom = false;  // the custom list of start times rather than the hours grid
    QString Hours;        // 24 characters '0'/'1', hour 0 first
    QString Minutes;      // as typed
    int Second = 0;       // 0..59
    TScheduleTimeArray Times;
};

// Checks the boxes of the hours whose character is '1' (other characters and missing ones leave a box).
void SetHoursFromString(bool (&ABoxes)[24], const QString &AText);
QString HoursToString(const bool (&ABoxes)[24]);
// OK of the hours dialog: with the grid, the minutes must be a list of 0..59 (the error text s55 else).
bool ValidateHours(const THoursData &AData, QString *AError);

// "News[#Red]" for the group text and a colour (a named colour by its name, another as 8 hex digits); the
// old suffix is replaced. False with "Group name is empty!" for an empty group text.
bool GroupWithColor(const QString &AGroupText, TColor AColor, QString &AResult, QString *AError);

enum TRepeatWarning { rwNone, rwWarning, rwError };

class TEventEditorModel
{
public:
    TEventEditorModel();
    ~TEventEditorModel();

    // Fills the working copy from the event; a pending file name or command (from another tool) replaces
    // its action.
    void Load(const TSchedule &AEvent, const QString &APendingFile = QString());
    TSchedule &Work() { return *FWork; }
    const TSchedule &Work() const { return *FWork; }

    // The controls that are no field of the event.
    QString FileText;        // the action combo
    QString TmpFilename;     // several actions, one a line; empty for one action
    bool HoursRadio = false; // "Hours" rather than one start time
    bool CustomTime = false; // the hours rule is the custom list
    int WaitMinutes = 0;     // 0..1440
    int WaitSeconds = 0;     // 0..60

    // The exclusions: immediate start and queue, queue and delete-previous exclude each other.
    void SetImm(bool AValue);
    void SetEnqueue(bool AValue);
    void SetDelPrev(bool AValue);
    void SetAbove(bool AValue);
    // A change of the action combo: a command that cannot play over the air unchecks "over the air".
    void SetFileText(const QString &AText);
    // One line: a single action in the combo (trimmed); two or more: several actions.
    void SetFileOrActions(const QString &AText);
    bool MultipleActions() const { return !TmpFilename.isEmpty(); }
    // The actions dialog: its seed, and its items joined back (blank items left out).
    QStringList ActionsSeed() const;
    void ApplyActions(const QStringList &AItems);

    void SetDate(const QDate &ADate);
    void SetTimeOfDay(const QTime &ATime);
    void SetExpiryDate(const QDate &ADate);
    void SetExpiryTimeOfDay(const QTime &ATime);

    // What the controls allow.
    bool OverAirPossible() const;
    bool AboveEnabled() const { return OverAirPossible(); }
    bool InsertOptionsEnabled() const;   // immediate, queue, delete previous, clear, end, shuffle, regular
    bool AboveOptionsEnabled() const;    // music level, pause playlist, priority over relay
    bool TaskNameTitleEnabled() const;
    bool SingleTimeEnabled() const { return !HoursRadio; } // time, repeat and its boxes
    bool RepeatCountEnabled() const;
    TRepeatWarning RepeatWarning() const;
    // "Last repeat: " and the time of the last start.
    QString LastRepeatText(bool AClock24h, const QLocale &ALocale = QLocale()) const;

    THoursData HoursData();
    void ApplyHours(const THoursData &AData);

    // OK: an action is needed (the shared text s12 else).
    bool Validate(QString *AError) const;
    // Writes every edited field into AEvent and resets its run-time marks, so that the scheduler works
    // its next start out afresh.
    void StoreTo(TSchedule &AEvent) const;
    // "Save as new": a copy of ALive with the edits; ALive stays as it was.
    std::unique_ptr<TSchedule> StoreAsNew(const TSchedule &ALive) const;
    // "Set default": the edits as the option set of new events.
    bool SaveAsDefault(QString *AError) const;

private:
    std::unique_ptr<TSchedule> FWork;
};

} // namespace orvanta::scheduler
