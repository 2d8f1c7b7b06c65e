#pragma once

// The command executor of the player core, declared here and installed by the unit that builds it.

#include "core/items/basetype.h"

#include <QString>

// Where a command line comes from. Every call into the executor names one; what a line may run follows
// from it here, and nowhere else. The operator's own lines (the main window, start-up commands, events the
// operator made) run whatever they say. Lines from outside may start programs, write to devices or files,
// delete files or power off only when a setting allows it: items of a playlist (main, overlay or aux
// player, cart) need AllowPlaylistSystemCommands; the remote interface, events it made or changed, and
// other programs' messages need AllowRemoteSystemCommands.
enum TCommandOrigin { coOperator, coPlaylist, coOverlay, coCart, coEvent, coRemote, coMessage };

// The operator's own lines: no setting limits them.
bool IsOperatorOrigin(TCommandOrigin AOrigin);
// Whether a line from AOrigin may run a system command (IsSystemCommand) under the current settings.
bool SystemCommandsAllowedFrom(TCommandOrigin AOrigin);
// Whether ACmd may run from AOrigin: any line that is no system command, a system command only as above.
bool CommandAllowedFrom(const QString &ACmd, TCommandOrigin AOrigin);
// The refusal text of a line CommandAllowedFrom refuses; it names the setting that lifts it.
QString CommandRefusal(const QString &ACmd, TCommandOrigin AOrigin);
// The origin's name in log lines and tests.
QString CommandOriginName(TCommandOrigin AOrigin);

class ICommandExecutor
{
public:
    virtual ~ICommandExecutor() = default;
    // Runs one command line; AEventIdx is the scheduled event that gave it, -1 for none.
    virtual TScheduleCmdRes ExecCmd(const QString &ACmd, int AEventIdx, TCommandOrigin AOrigin) = 0;
};
