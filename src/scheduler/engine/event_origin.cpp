/*
 * Decides whether an event's lines run as a scheduled event or as the remote interface, and checks
 * an event's lines before it starts. TRemoteEventRun objects form a stack through gRemoteRun: each
 * one keeps the run it hides and puts it back when destroyed, so only the innermost run collects
 * the texts passed to NoteEventFailure. While any run exists, EventOrigin treats every event as
 * remote. EventPathRefusal and EventCommandRefusal each return the first refusal text they find,
 * or an empty string.
 */
#include "scheduler/engine/event_origin.h"

#include "core/items/ov_commands.h"
#include "core/items/ov_macros.h"
#include "core/items/ov_specialitems.h"
#include "core/schedule/schedule.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/outside_names.h"
#include "core/util/control_chars.h"
#include "scheduler/engine/scheduler.h"

namespace orvanta::scheduler {

namespace {
// Head of the stack of live remote runs; null when none is in progress.
TRemoteEventRun *gRemoteRun = nullptr; // the innermost one

// True for lines that name commands or special items rather than files, which the folder check
// then skips.
bool noPath(const QString &ALine)
{
    return IsKnownCommand(ALine) || IsCommandFile(ALine) || IsSayTimeItem(ALine) || IsLineIn(ALine)
           || IsMicIn(ALine) || IsPauseItem(ALine) || IsTTSItem(ALine) || IsDTMFItem(ALine) || IsTeaserItem(ALine)
           || IsCommentItem(ALine);
}

QString pathRefusal(const QString &AName)
{
    return QStringLiteral("\"%1\" is outside the folders the remote interface may use (RemoteAllowedFolders)")
        .arg(AName);
}
} // namespace

TRemoteEventRun::TRemoteEventRun() : FOuter(gRemoteRun)
{
    // Pushes this run: the previous innermost run stays in FOuter until the destructor restores
    // it.
    gRemoteRun = this;
}

TRemoteEventRun::~TRemoteEventRun()
{
    gRemoteRun = FOuter;
}

void NoteEventFailure(const QString &AText)
{
    if (gRemoteRun && !AText.isEmpty())
        gRemoteRun->FFailures << AText;
}

TCommandOrigin EventOrigin(const TSchedule &AEvent)
{
    return AEvent.RemoteOrigin || gRemoteRun ? coRemote : coEvent;
}

QString EventPathRefusal(const TSchedule &AEvent)
{
    QStringList names;
    for (const QString &line : EventLines(AEvent.FileName))
        if (!line.trimmed().isEmpty())
            names << line.trimmed();
    if (!AEvent.FillersSource.trimmed().isEmpty())
        names << AEvent.FillersSource.trimmed();
    for (const QString &name : names) {
        // The control character check comes before the special-item skip, so even a command line
        // holding one is refused.
        if (HasControlCharacter(name))
            return QStringLiteral("\"%1\" holds a control character").arg(name.simplified());
        if (noPath(name))
            continue;
        // The name as stored and as it is opened (after its date macros); a track list reads its folder.
        for (QString form : {name, ExpandDateMacros(name, true, false)}) {
            if (IsTrackListItem(form))
                form = GetTrackListPath(form);
            if (!OutsideNameAllowed(form))
                return pathRefusal(name);
        }
    }
    return {};
}

QString EventCommandRefusal(const TSchedule &AEvent)
{
    const TCommandOrigin origin = EventOrigin(AEvent);
    const QStringList lines = EventLines(AEvent.FileName);
    for (const QString &line : lines) {
        // The line as stored and as it runs (after its date macros; a ".command" item as its command).
        QString expanded = ExpandDateMacros(line, true, false);
        // chop(8) removes the eight characters of ".command", so "stop.command" is checked as
        // "stop" in both its forms.
        if (IsCommandFile(expanded))
            expanded.chop(8);
        for (const QString &form : {expanded, line})
            if (!CommandAllowedFrom(form, origin))
                return CommandRefusal(form, origin);
    }
    return {};
}

} // namespace orvanta::scheduler
