#pragma once

// The stream manager: one player's list of playback engines (index 0 is the main stream); it picks the
// engine class for each item.

#include "audio/engine/audio_engine.h"

class TStreamManager
{
public:
    explicit TStreamManager(std::uint32_t AMixer);
    ~TStreamManager();
    TStreamManager(const TStreamManager &) = delete;
    TStreamManager &operator=(const TStreamManager &) = delete;

    // Raises for an index outside the list.
    TPlaybackEngine *GetStream(int AIndex) const;
    TPlaybackEngine *MainStream() const { return FList.empty() ? nullptr : FList.front().get(); }
    int Count() const { return int(FList.size()); }
    const std::vector<std::unique_ptr<TPlaybackEngine>> &List() const { return FList; }

    TPlaybackEngine *NewStream(const QString &AFN);
    // An engine made ahead for AFN: not opened yet and not in the list.
    std::unique_ptr<TPlaybackEngine> NewDetachedStream(const QString &AFN) { return CreateEngine(AFN); }
    // Puts an engine made ahead at index 0 with the player's current levels.
    TPlaybackEngine *AdoptStream(std::unique_ptr<TPlaybackEngine> AEngine);
    // A stand-alone engine owned by the caller; AMixer 0 plays into the manager's mixer.
    std::unique_ptr<TPlaybackEngine> NewSimpleStream(const QString &AFN, std::uint32_t AMixer, orvanta::HWND AWnd);
    // Queues the removal of finished engines to run after the current message.
    void CleanupStreams();
    void DoCleanupStreams();
    bool IsMusic() const;
    void UpdateMicBed();
    void UpdateVTLevels();

    TPlaybackEngineFactory GetEngineClass(const QString &AFN) const;

    orvanta::IEnginePlayer *Playback = nullptr;
    TStreamEngineGetStreamTypeEvent OnGetStreamType;

private:
    std::unique_ptr<TPlaybackEngine> CreateEngine(const QString &AFN);
    void ApplyPlayerLevels(TPlaybackEngine *AEngine) const;

    std::uint32_t FMixer;
    std::vector<std::unique_ptr<TPlaybackEngine>> FList;
    std::shared_ptr<bool> FAlive;
    bool FCleanupQueued = false;
};
