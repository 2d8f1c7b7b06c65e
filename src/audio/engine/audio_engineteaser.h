#pragma once

// The teaser engine: plays the teaser mixer that the builder fills. Its length is open until the last
// element has started; from then on it watches the time left of that element to mix and fade out.

#include "audio/engine/audio_enginebass.h"

#include <memory>

class QTimer;

class TPlaybackEngineTeaser : public TPlaybackEngineBass
{
public:
    TPlaybackEngineTeaser(const QString &AFN, std::uint32_t AMixer);
    ~TPlaybackEngineTeaser() override;

protected:
    void DoCreate() override;
    int GetLastError() const override;

private:
    void ReadyTimerTick();
    void PlaybackTimerTick();

    std::unique_ptr<QTimer> FReadyTimer;
    std::unique_ptr<QTimer> FPlaybackTimer;
    bool FFadeOutPosted = false;
};

// File names of the playlist items after the current one (or from the last started one) that may be
// teased, one per line: music files only when VOExFileTypes is on, no special items, no item rated
// below VOMinTrackRating.
QString GetUpcomingTracks(const orvanta::IEnginePlayer *APlayer, int ACount);
