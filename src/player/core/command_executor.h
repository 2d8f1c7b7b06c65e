#pragma once

// The command executor of the player core, declared here and installed by the unit that builds it.

#include "core/items/basetype.h"

#include <QString>

// Where a command line comes from. Lines the operator set up (scheduled events, cart buttons, start-up
// commands, the main window) run whatever they say; lines from outside (playlist items, the remote
// interface, other programs' messages) may start programs, write to devices, delete files or power off
// only when a setting allows it.
enum TCommandOrigin { coOperator, coPlaylist, coRemote, coMessage };

class ICommandExecutor
{
public:
    virtual ~ICommandExecutor() = default;
    // Runs one command line; AEventIdx is the scheduled event that gave it, -1 for none.
    virtual TScheduleCmdRes ExecCmd(const QString &ACmd, int AEventIdx, TCommandOrigin AOrigin) = 0;
};
