#pragma once

// The small progress window of settings backup and restore, behind an interface: the window side installs
// the maker; without one (no display, tests) no window shows.

#include <functional>
#include <memory>

namespace orvanta {

// The window's messages: close (it may close now and frees itself), complete (bar at its end), position.
enum TBackupProgressMsg { bpmClose = 0, bpmComplete = 1, bpmPosition = 2 };

class IBackupProgress
{
public:
    virtual ~IBackupProgress() = default;
    // AParam: the percentage for bpmPosition.
    virtual void Message(TBackupProgressMsg AMsg, int AParam = 0) = 0;
};

// Shows a window (modeless): ANormal a 0..100 bar, else a running marquee.
using TBackupProgressMaker = std::function<std::unique_ptr<IBackupProgress>(bool ANormal)>;
void SetBackupProgressMaker(TBackupProgressMaker AMaker);
// The window, or nullptr without a window side.
std::unique_ptr<IBackupProgress> ShowBackupProgress(bool ANormal);

} // namespace orvanta
