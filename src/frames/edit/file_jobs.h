#pragma once

// The two jobs the progress dialog runs on its worker thread: collecting the playable files below a
// folder, and copying files into a folder with their stored track parameters. Each asks AStop between
// steps and reports through callbacks, which the dialog routes to the main thread. Any thread.

#include <QString>
#include <QStringList>

#include <functional>

namespace orvanta {

// The playable files of AFolder and of every folder below it, depth first in the order the file system
// lists them (a subfolder's files stand where the subfolder was met); hidden files too, extensions of any
// case. Links to folders are not followed, so a loop ends; a folder that cannot be read adds nothing.
// AOnFolder is told each folder before it is read.
void ScanFolderFiles(const QString &AFolder, QStringList &AList, const std::function<bool()> &AStop,
                     const std::function<void(const QString &AFolder)> &AOnFolder = {});

// The name a copy gets: with AAddNumbers its position (from 1) as three digits at least, a point and a
// blank before the file's name.
QString CopyTargetName(const QString &AFileName, int APosition, bool AAddNumbers);

// Copies ASource to ATarget, never over an existing file (the target is created exclusively); a failed
// copy leaves no partial target. False with AError when it failed.
bool CopyFileExclusive(const QString &ASource, const QString &ATarget, QString &AError);

struct TCopyJobHooks
{
    std::function<bool()> Stop;
    // The share of files started, 0 to 100.
    std::function<void(int APercent)> Progress;
    // A copy failed: IDABORT stops, IDRETRY copies the same file again, anything else goes on.
    std::function<int(const QString &AFile, const QString &AError)> Failed;
    // The copy of AFile exists as ATarget: its stored track parameters follow.
    std::function<void(const QString &AFile, const QString &ATarget)> Copied;
};

// Copies AFiles into AFolder in order; the number of files copied.
int CopyFilesJob(const QStringList &AFiles, const QString &AFolder, bool AAddNumbers, const TCopyJobHooks &AHooks);

} // namespace orvanta
