#pragma once

// The tool windows the main window's commands open: the update check (with the checker that outlives its
// window), the notes window (made on first use, kept until the end), the playback-queue window and the
// column chooser. Owned by the settings-windows seam; main thread.

#include <QString>

#include <functional>
#include <memory>

class QTreeView;
class QWidget;
class TNotesFrm;
struct TUpdateCheckResult;

namespace orvanta {
class TUpdateChecker;
}

class TToolWindows
{
public:
    TToolWindows();
    ~TToolWindows();

    void ShowCheckForUpdates(QWidget *AParent);
    // The silent check: ADone runs on the main thread when it ended; nothing starts without an address.
    void StartAutoUpdateCheck(std::function<void()> ADone);
    TUpdateCheckResult UpdateCheckResult() const;

    // The notes window, made on first use with the data folder of that moment; its simple mode (not bound
    // to the tracks) is the profile's.
    TNotesFrm *Notes();
    void ToggleNotesWindow();
    void SetNotesTrack(const QString &ATrackFile);

private:
    std::unique_ptr<orvanta::TUpdateChecker> FUpdates;
    std::unique_ptr<TNotesFrm> FNotes;
};
