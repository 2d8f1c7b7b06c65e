#pragma once

// The scheduler's state and the command handlers the command executor hands its arguments to. The
// scheduler installs them; until then the executor answers these commands with an error. Main thread only.

#include "core/util/service_slot.h"

#include <QString>

class TSchedule;

// The scheduler switch: on, off, or suspended (only events whose command begins with "scheduler" start).
enum TSchedulerOnState { sosOff, sosOn, sosSuspended };

class ISchedulerServices
{
public:
    virtual ~ISchedulerServices();

    // The state shared by every scheduler view; setting Manual on clears every event's manual start.
    virtual TSchedulerOnState SchedulerOn() const = 0;
    virtual void SetSchedulerOn(TSchedulerOnState AState) = 0;
    virtual bool Manual() const = 0;
    virtual void SetManual(bool AValue) = 0;
    // What the main window's caption and status bar show: Manual mode visible and on, the title of the
    // event started last and the current schedule file.
    virtual bool IsSchedulerManual() const { return false; }
    virtual QString LastEventTitle() const { return {}; }
    virtual QString CurrentScheduleFile() const { return {}; }
    // Recomputes every event's "Run in" and "Next run" texts and its flashing flag (the main window's
    // time labels, about once a second).
    virtual void UpdateRunIn() {}
    // The number of events in the list that a command's event index refers to.
    virtual int EventCount() const = 0;
    // The event at AIdx of that list; nullptr outside it.
    virtual TSchedule *EventAt(int AIdx) const = 0;
    // Inserts what AFileText names (file, folder, playlist or command lines) into the current playlist, or
    // into an overlay player when the event plays above the air, with AEvent's insertion settings. AEvent
    // must be in the list unless AFileText begins with "*api_temp*" (the marker is removed first). AIdx goes
    // to the overlay player (-1 none). 1 when inserted into the main playlist, else 0.
    virtual int InsertEventContent(TSchedule *AEvent, const QString &AFileText, int AIdx) = 0;

    // "getrandomplaylist <folder>": the folder plus a random playable file of it, empty when none; per event
    // (AIdx >= 0) files do not repeat before all were played.
    virtual QString GetRandomFileFromFolder(const QString &ACmd, int AIdx) = 0;
    // "getfile <folder> [/random|/newest|/oldest] [/delete]": a file of the folder, empty when none.
    virtual QString ProcessGetfileCommand(const QString &ACmd) = 0;
    // "run <program line>": starts the program from a worker, with the line split into an argument list
    // (never through a shell).
    virtual void ProcessRunCommand(const QString &ACmd) = 0;
    virtual void ProcessWeatherCommand(const QString &ALowerCmd) = 0;
    virtual void ProcessSeriesCommand(const QString &ACmd) = 0;
    // "send <device> <text>" (lower case): writes the text to the one device named, through its own handle,
    // from a worker.
    virtual void ProcessSendCommand(const QString &ALowerCmd) = 0;
    // "comN:dtr" or "comN:txd": raises or drops the line of that serial port only.
    virtual void SetComPortLine(const QString &ALine, bool AOn) = 0;
    virtual void StopDtmfChecker() = 0;
    // Starts the DTMF decoder on the configured source when an event uses DTMF, else stops it.
    virtual void UpdateDtmfChecker() = 0;
    // ANames: comma-separated, trimmed, compared without case.
    virtual void EnableEventsByGroup(const QString &ANames, bool AEnable) = 0;
    virtual void EnableEventsByName(const QString &ANames, bool AEnable) = 0;
    // Cuts a trailing "[#colour]" off AName; returns the colour (0x1FFFFFFF for none).
    virtual quint32 ExtractGroupColor(QString &AName) = 0;
    virtual void ProcessAutoIntroCommand(const QString &ALowerCmd) = 0;
    // The preset name arrives lower-cased: presets are found without regard to case.
    virtual void ProcessEqPresetCommand(const QString &ALowerCmd) = 0;
};

namespace orvanta {
// Not owned; nullptr removes them.
inline void SetSchedulerServices(ISchedulerServices *AServices)
{
    ServiceSlot<ISchedulerServices>() = AServices;
}
inline ISchedulerServices *SchedulerServices()
{
    return ServiceSlot<ISchedulerServices>();
}
} // namespace orvanta
