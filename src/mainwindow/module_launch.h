#pragma once

// Starting the sibling programs that lie in the program folder: the advertisement scheduler, the library
// manager, the playlist-building tool, the report viewer (the window's module commands) and the track editor
// (from the playlist pages and the event log). Each gets the name of the main window's message socket where
// it is to answer. A program that is not installed gives the operator a clear message. Main thread, apart
// from the track editor's own waiting thread.

#include "services/remote/uac.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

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

// The track editor on AFileName, from a thread of its own ("CBLaunch") that waits for it to end. When it
// cannot be started: "Unable to start CueBench. Error code: %d" in an error box. When it ends with exit code
// 1 and AWindowName is not empty, the file joins the edited-files list and AWindow receives WM_APP+0x85
// (both on the main thread; nothing when AWindow is gone). Any other exit code changes nothing.
void LaunchCueBench(const QString &AFileName, const QString &AProgramFolder, const QString &AWindowName,
                    const QString &AProfile, QObject *AWindow);
// The track editor's command: the program, the file, "--profile=<profile>", "--handle=<window name>" ("0"
// without a window).
QStringList CueBenchCommand(const QString &AFileName, const QString &AProgramFolder, const QString &AWindowName,
                            const QString &AProfile);

} // namespace orvanta
