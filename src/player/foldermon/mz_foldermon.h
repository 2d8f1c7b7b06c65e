#pragma once

// Watches folders for files and sub-folders being created, deleted or renamed and calls a plain procedure
// when one changes. Each watch runs on its own thread; at most one watch exists per folder (letter case
// ignored) and sub-folder choice. Callbacks run on the watch's thread: they must not start or stop watches.

#include <QString>
#include <QThread>

#include <atomic>

using TFolderChangeCallback = void (*)(const QString &Path, bool Recurse);

class TMonThrd : public QThread
{
public:
    TMonThrd(const QString &APath, bool ARecurse, TFolderChangeCallback ACallback);
    ~TMonThrd() override;
    TMonThrd(const TMonThrd &) = delete;
    TMonThrd &operator=(const TMonThrd &) = delete;

    // Asks the thread to end and wakes it at once.
    void Terminate();
    const QString &Path() const { return FPath; }
    bool Recurse() const { return FRecurse; }

protected:
    void run() override;

private:
    TFolderChangeCallback FCallback;
    QString FPath;
    bool FRecurse;
    int FTermEvent = -1; // an eventfd, signalled by Terminate
    std::atomic<bool> FTerminated{false};
};

// Replaces any watch with the same key by a new one and starts it.
void StartFolderMonitor(const QString &Path, bool Recurse, TFolderChangeCallback Callback);
// Ends and frees the watch with that key, if any.
void StopFolderMonitor(const QString &Path, bool Recurse);
void StopAllFolderMonitors();
// Watches registered now (a watch on a missing folder stays registered after its thread ended).
int FolderMonitorCount();
