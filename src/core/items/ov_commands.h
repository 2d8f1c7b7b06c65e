#pragma once

#include <QString>

// Keyword classification of command lines. The parser looks at the start of a line only and never reads
// arguments: the executor does. 0 means the line is no command. Pure functions, safe on any thread.

// Removes one pair of enclosing apostrophes or double quotes; mixed or lone quotes stay.
void StripQuotes(QString &S);

int ParseCommandKind(const QString &Cmd);
bool IsKnownCommand(const QString &Cmd);

// Commands that the executor answers with a file name to play instead of acting themselves.
bool CommandKindReturnsFile(int Code);
bool CommandReturnsFile(const QString &Cmd);

// Commands that start programs (run, generate, adsupdate, adsremote), write to devices (send, set/clr com...) or
// files (download), delete files (getfile with /delete) or power the computer off (poweroff, reboot).
bool IsSystemCommand(const QString &Cmd);
// The rule for command lines from outside the operator's hands (playlist items, the remote interface, other
// programs' messages): a system command runs only when the setting that allows it is on (off by default:
// TPlayerIni::AllowPlaylistSystemCommands for playlist items, AllowRemoteSystemCommands for the others).
// The command executor asks this first.
bool OutsideCommandAllowed(const QString &Cmd, bool AllowSystemCommands);
