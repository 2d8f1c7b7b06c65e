#pragma once

// Who an event's commands run as: the operator's events as scheduled events, those the remote interface
// made or changed as the remote interface (the executor's one rule then applies to them).

#include "player/core/command_executor.h"

#include <QString>
#include <QStringList>

class TSchedule;

namespace orvanta::scheduler {

TCommandOrigin EventOrigin(const TSchedule &AEvent);

// While one lives (main thread), every event starts as the remote interface's: a remote "run now" of an
// operator's event may not do more than the remote interface itself. It keeps what went wrong meanwhile, so
// that the run is never answered as done when a line was refused or failed.
class TRemoteEventRun
{
public:
    TRemoteEventRun();
    ~TRemoteEventRun();
    TRemoteEventRun(const TRemoteEventRun &) = delete;
    TRemoteEventRun &operator=(const TRemoteEventRun &) = delete;

    // The refusals and errors of the started event's lines, and why it did not start, in order.
    const QStringList &Failures() const { return FFailures; }

private:
    friend void NoteEventFailure(const QString &AText);
    TRemoteEventRun *FOuter;
    QStringList FFailures;
};

// Keeps AText (a refused or failed line, an event not started) for the remote run in progress, if any.
void NoteEventFailure(const QString &AText);

// The first line of a remote event's files (FileName, FillersSource) that names a path outside the remote
// interface's allowed folders or holds a control character, as a refusal text; empty when none. Commands,
// stream addresses and special items are no paths.
QString EventPathRefusal(const TSchedule &AEvent);
// The refusal (CommandRefusal) of the first line of AEvent that its origin may not run; empty when none.
QString EventCommandRefusal(const TSchedule &AEvent);

} // namespace orvanta::scheduler
