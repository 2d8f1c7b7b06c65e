#pragma once

// The broadcasting subsystem in the program: its services, event log and stream archive from start-up to
// the end of the run, with the window side's picture scaler for the exported artwork.

#include <memory>

class IPlayedHistoryTitles;
class TPlayedHistoryRules;

class TBroadcastInstall
{
public:
    // Before the player data module: it loads the played history through the services.
    TBroadcastInstall();
    // After the player data module is gone.
    ~TBroadcastInstall();
    TBroadcastInstall(const TBroadcastInstall &) = delete;
    TBroadcastInstall &operator=(const TBroadcastInstall &) = delete;

    // Once the audio engine stands: recording starts when it is wanted and not tied to the microphone.
    void EngineReady();
    // Before the audio engine goes: recording stops.
    void EngineEnding();

private:
    std::unique_ptr<IPlayedHistoryTitles> FHistoryTitles;
    std::unique_ptr<TPlayedHistoryRules> FHistoryRules;
};
