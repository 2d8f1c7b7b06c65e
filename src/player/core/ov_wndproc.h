#pragma once

// The player core's hidden window: a main-thread object that receives the messages of worker threads,
// audio callbacks and report lines, and handles each on the main thread in the order they were queued.

#include "audio/engine/audio_msgthread.h"

#include <functional>

// Audio callbacks reach it by its Handle() through PostEngineMessage (lock-free); main-thread code may post
// to the object itself.
class TOVWndProc : public orvanta::TMsgWindow
{
public:
    TOVWndProc();
    ~TOVWndProc() override;

    // The overlay manager's tab refresh, installed when it exists.
    std::function<void()> OnUpdateOverlayTabs;

private:
    // False for a message that is not ours.
    bool PlayerWndProc(const orvanta::TWndMessage &AMsg);
    void OutputConnectResult(int AOutput, bool AFailed);
    void MicVoice(bool AVoice);
};
