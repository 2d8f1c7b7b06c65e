#pragma once

// Shared by the executor's units: one command being carried out, and the argument helpers.

#include "player/commands/command_exec.h"

#include <QString>

struct TCommandExecutor::TCmd : TCommand
{
    explicit TCmd(const TCommand &ACmd) : TCommand(ACmd) { Res.Code = Kind; }
    TScheduleCmdRes Res;

    // ErrMsg := "<keyword>: not available" (the unit that carries the command out is not installed).
    void Unavailable();
    // ErrMsg := "<keyword>: the player is not running" (the main player is gone during shutdown).
    void NoPlayer();
};

namespace orvanta::cmd {

// A decimal integer; leading blanks are skipped, anything else gives ADefault.
int StrToIntDef(const QString &AText, int ADefault);
// Replaces the extension after the last "." of the file name (or appends AExt when there is none).
QString ChangeFileExt(const QString &AFileName, const QString &AExt);
// An error line of the event log, also while no report window exists.
void Report(const QString &AText);

} // namespace orvanta::cmd
