#pragma once

// The command executor of the player core, declared here and installed by the unit that builds it.

#include "core/items/basetype.h"
#include "core/items/ov_commands.h"

#include <QString>

// Where a command line comes from. Every call into the executor names one; what a line may run follows
// from it here, and nowhere else. The operator's own lines (the main window, start-up commands, events the
// operator made) run whatever they say. Lines from outside may start programs, write to devices or files,
// delete files or power off only when a setting allows it: items of a playlist (main, overlay or aux
// player, cart) need AllowPlaylistSystemCommands; the remote interface, events it made or changed, and
// other programs' messages need AllowRemoteSystemCommands.
enum TCommandOrigin { coOperator, coPlaylist, coOverlay, coCart, coEvent, coRemote, coMessage };

// A command as the executor takes it: the parsed line, where it came from and the scheduled event that gave
// it (-1 for none). Built once where the line enters the program.
struct TCommand : TCommandLine
{
    TCommandOrigin Origin = coOperator;
    int EventIdx = -1;
};

TCommand ParseCommand(const QString &ALine, TCommandOrigin AOrigin, int AEventIdx = -1);

// The operator's own lines: no setting limits them.
bool IsOperatorOrigin(TCommandOrigin AOrigin);
// Whether a line from AOrigin may run a system command (IsSystemCommand) under the current settings.
bool SystemCommandsAllowedFrom(TCommandOrigin AOrigin);
// Whether the command may run from its origin: any line that is no system command, a system command only as
// above. The origin rule, for every caller.
bool CommandAllowed(const TCommand &ACmd);
bool CommandAllowedFrom(const QString &ACmd, TCommandOrigin AOrigin);
// The refusal text of a line CommandAllowed refuses; it names the setting that lifts it.
QString CommandRefusal(const TCommand &ACmd);
QString CommandRefusal(const QString &ACmd, TCommandOrigin AOrigin);
// The origin's name in log lines and tests.
QString CommandOriginName(TCommandOrigin AOrigin);

class ICommandExecutor
{
public:
    virtual ~ICommandExecutor() = default;
    // Runs one command. An executor overrides this one or ExecCmd: each by default goes to the other, so
    // that one that records lines (tests) gets them as they came.
    virtual TScheduleCmdRes Exec(const TCommand &ACmd) { return ExecCmd(ACmd.Raw, ACmd.EventIdx, ACmd.Origin); }
    // Parses a command line and runs it; AEventIdx is the scheduled event that gave it, -1 for none.
    virtual TScheduleCmdRes ExecCmd(const QString &ACmd, int AEventIdx, TCommandOrigin AOrigin)
    {
        return Exec(ParseCommand(ACmd, AOrigin, AEventIdx));
    }
};
