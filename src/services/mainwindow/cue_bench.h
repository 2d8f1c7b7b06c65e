#pragma once

// Starting the track editor on one file, from the playlist pages, the event log and the search page. The
// caller names the message socket the editor answers to and the window told when the file was edited, so
// any window can start it without the main window.

#include <QString>
#include <QStringList>

class QObject;

namespace orvanta {

// The track editor ended having changed its file: the window that started it reads the file again.
struct TCueBenchDone
{
};

// The track editor on AFileName, from a thread of its own ("CBLaunch") that waits for it to end. When it
// cannot be started: "Unable to start CueBench. Error code: %d" in an error box. When it ends with exit code
// 1 and AWindowName is not empty, the file joins the edited-files list and AWindow is posted TCueBenchDone
// (both on the main thread; nothing when AWindow is gone). Any other exit code changes nothing.
void LaunchCueBench(const QString &AFileName, const QString &AProgramFolder, const QString &AWindowName,
                    const QString &AProfile, QObject *AWindow);
// The track editor's command: the program, the file, "--profile=<profile>", "--handle=<window name>" ("0"
// without a window).
QStringList CueBenchCommand(const QString &AFileName, const QString &AProgramFolder, const QString &AWindowName,
                            const QString &AProfile);

} // namespace orvanta
