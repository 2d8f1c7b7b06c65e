#pragma once

// Walking a folder tree as the library builder and the folder search see it: depth first, entries in the
// order the file system lists them, hidden ones included, symbolic links followed. A folder already
// entered (same device and inode) is not entered again, so link loops end; only regular files are
// reported, so a pipe or device node named like a sound file is never opened.

#include <QString>
#include <QStringList>

#include <functional>

struct TFolderWalkResult
{
    bool Stopped = false;   // AStop answered true
    QStringList Unreadable; // folders that could not be listed, with the reason: "path (reason)"
};

// AOnFile gets every regular file's full path ("/" separated). AStop is asked on entering each folder and
// after each entry.
TFolderWalkResult WalkFolder(const QString &ARoot, const std::function<void(const QString &)> &AOnFile,
                             const std::function<bool()> &AStop);
