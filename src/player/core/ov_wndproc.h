#pragma once

// The player core's hidden window: a main-thread object that receives the notices of worker threads,
// audio callbacks and report lines (player_notices.h), and handles each on the main thread in the order they
// were queued.

#include "audio/engine/audio_msgthread.h"

#include <functional>

// Audio callbacks reach it by its Handle() through PostEngineNotice (lock-free); other code posts to the
// object itself (PostNotice).
class TOVWndProc : public orvanta::TMsgWindow
{
public:
    TOVWndProc();
    ~TOVWndProc() override;

    // The overlay manager's tab refresh, installed when it exists.
    std::function<void()> OnUpdateOverlayTabs;

private:
    void OutputConnectResult(int AOutput, bool AFailed);
    void MicVoice(bool AVoice);
};
