#pragma once

// Starting the sibling programs that lie in the program folder: the advertisement scheduler, the library
// manager, the playlist-building tool and the report viewer (the window's module commands). Each gets the
// name of the main window's message socket where it is to answer. A program that is not installed gives the
// operator a clear message. Main thread only. The track editor starts through services/mainwindow/cue_bench.h.

#include "services/remote/uac.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace orvanta {

enum class TModule { Ads, TuneVault, ListWeaver, LogLens };

struct TModuleInfo
{
    QString Caption; // "Spot Planner"
    QString Program; // the file name in the program folder
    bool NeedsRight = false;
    TUACPerm Right = ucAdmin;
};

TModuleInfo ModuleInfo(TModule AModule);

// The program with its arguments, in order. AWindowName: the main window's message socket; AProfile: the
// full name of the current profile file; AProgramFolder ends with a slash.
QStringList ModuleCommand(TModule AModule, const QString &AProgramFolder, const QString &AWindowName,
                          const QString &AProfile);

// Asks the module's right (the refusal is shown by the check), then starts the program without waiting.
// Returns the message shown to the operator: the refusal is not one of them, a missing or non-executable
// program is ("<caption> is a separate program and is not installed."); empty when it was started or refused.
QString LaunchModule(TModule AModule, const QString &AProgramFolder, const QString &AWindowName,
                     const QString &AProfile);

} // namespace orvanta
