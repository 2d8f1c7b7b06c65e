#pragma once

// Shared by the executor's units: one command being carried out, and the argument helpers.

#include "player/commands/command_exec.h"

#include <QString>

struct TCommandExecutor::TCmd
{
    QString C; // the command with one pair of enclosing quotes removed, case kept
    QString L; // C lower-cased
    int Idx = -1;
    TCommandOrigin Origin = coOperator;
    TScheduleCmdRes Res;

    // C or L without its first n characters (the keyword and one blank).
    QString CMinus(int n) const { return C.mid(n); }
    QString LMinus(int n) const { return L.mid(n); }
    // The command's first word, for error texts.
    QString Keyword() const;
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
