#pragma once

// The command executor of the player core, declared here and installed by the unit that builds it.

#include "core/items/basetype.h"

#include <QString>

class ICommandExecutor
{
public:
    virtual ~ICommandExecutor() = default;
    // Runs one command line; AEventIdx is the scheduled event that gave it, -1 for none.
    virtual TScheduleCmdRes ExecCmd(const QString &ACmd, int AEventIdx) = 0;
};
