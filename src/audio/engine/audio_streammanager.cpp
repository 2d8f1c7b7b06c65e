/*
 * Keeps one player's playback engines, newest first, and makes new ones. The engine class follows
 * the item kind (pause, DTMF, URL, otherwise file) unless OnGetStreamType replaces it. Listed
 * engines get the player's gain, volume, mic attenuation, VT gain and mute copied into their
 * preamp. Finished engines are removed in a cleanup queued on the main thread, which also trims
 * the list to ten. From the engines that are playing or paused it works out whether music runs,
 * which drives the microphone bed and the voicetrack attenuation.
 */
#include "audio/engine/audio_streammanager.h"
#include "audio/engine/audio_autoamp.h"
#include "audio/engine/audio_enginebass.h"
#include "audio/engine/audio_preamp.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_datetime.h"
#include "core/util/mz_utils_thread.h"
#include "core/items/ov_audiohelpers.h"
#include "core/items/ov_specialitems.h"
#include <stdexcept>

TStreamManager::TStreamManager(std::uint32_t AMixer) : FMixer(AMixer), FAlive(std::make_shared<bool>(true)) {}

TStreamManager::~TStreamManager()
{
    *FAlive = false; // a queued cleanup that has not run yet does nothing
    FList.clear();
}

TPlaybackEngine *TStreamManager::GetStream(int AIndex) const
{
    if (AIndex < 0 || AIndex >= int(FList.size()))
        throw std::out_of_range(QStringLiteral("List index out of bounds (%1)").arg(AIndex).toStdString());
    return FList[size_t(AIndex)].get();
}

TPlaybackEngineFactory TStreamManager::GetEngineClass(const QString &AFN) const
{
    TPlaybackEngineFactory f = [](const QString &fn, std::uint32_t m) -> TPlaybackEngine * {
        return new TPlaybackEngineFile(fn, m);
    };
    // The kinds are checked in this order, and the first match wins. OnGetStreamType then sees the
    // chosen factory and may replace it.
    if (IsPauseItem(AFN))
        f = [](const QString &fn, std::uint32_t m) -> TPlaybackEngine * { return new TPlaybackEnginePause(fn, m); };
    else if (IsDTMFItem(AFN))
        f = [](const QString &fn, std::uint32_t m) -> TPlaybackEngine * { return new TPlaybackEngineDTMF(fn, m); };
    else if (IsURL(AFN))
        f = [](const QString &fn, std::uint32_t m) -> TPlaybackEngine * { return new TPlaybackEngineURL(fn, m); };
    if (OnGetStreamType)
        OnGetStreamType(AFN, f);
    return f;
}

void TStreamManager::ApplyPlayerLevels(TPlaybackEngine *AEngine) const
{
    // Without a player, the engine keeps its preamp defaults.
    if (!Playback)
        return;
    TPreampValues *p = AEngine->Preamp();
    p->SetByIndex(TPreampValues::Gain, Playback->StreamGain());
    p->SetByIndex(TPreampValues::Volume, Playback->StreamVolume());
    p->SetByIndex(TPreampValues::Mic, Playback->StreamMicAtt());
    p->SetByIndex(TPreampValues::Gain2, Playback->StreamGainVT());
    p->SetMute(Playback->StreamMute());
}

std::unique_ptr<TPlaybackEngine> TStreamManager::CreateEngine(const QString &AFN)
{
    // Every new engine queues a cleanup of finished ones.
    CleanupStreams();
    std::unique_ptr<TPlaybackEngine> e(GetEngineClass(AFN)(AFN, FMixer));
    ApplyPlayerLevels(e.get());
    e->SetPlayback(Playback);
    return e;
}

TPlaybackEngine *TStreamManager::NewStream(const QString &AFN)
{
    auto e = CreateEngine(AFN);
    e->SetItemId(Playback ? Playback->CurrentItemId() : -1);
    e->InitPlayback();
    // Inserted at the front, so MainStream is always the newest engine.
    FList.insert(FList.begin(), std::move(e));
    return FList.front().get();
}

TPlaybackEngine *TStreamManager::AdoptStream(std::unique_ptr<TPlaybackEngine> AEngine)
{
    ApplyPlayerLevels(AEngine.get());
    AEngine->SetPlayback(Playback);
    FList.insert(FList.begin(), std::move(AEngine));
    return FList.front().get();
}

std::unique_ptr<TPlaybackEngine> TStreamManager::NewSimpleStream(const QString &AFN, std::uint32_t AMixer,
                                                                 orvanta::HWND AWnd)
{
    // No player levels are applied and the engine is not listed. Its cue-out mark is set to its
    // full length.
    std::unique_ptr<TPlaybackEngine> e(GetEngineClass(AFN)(AFN, AMixer ? AMixer : FMixer));
    e->SetPlayback(Playback);
    e->SetWnd(AWnd);
    e->InitPlayback();
    e->SetTimeMark(tmCueOut, e->GetPlaybackLen());
    return e;
}

void TStreamManager::CleanupStreams()
{
    // Only one cleanup is queued at a time; further calls before it runs do nothing.
    if (FCleanupQueued)
        return;
    FCleanupQueued = true;
    std::weak_ptr<bool> alive = FAlive;
    // Queued even on the main thread: an engine must never be freed inside one of its own events.
    orvanta::detail::queueInMainThread([this, alive] {
        if (auto a = alive.lock(); a && *a) {
            FCleanupQueued = false;
            DoCleanupStreams();
        }
    });
}

void TStreamManager::DoCleanupStreams()
{
    // Walked backwards, so erasing an entry does not shift the ones still to be checked.
    for (int i = int(FList.size()) - 1; i >= 0; --i)
        if (FList[size_t(i)]->PlaybackState() == psEnd)
            FList.erase(FList.begin() + i);
    // Beyond ten engines, the oldest ones are dropped whatever their state.
    while (FList.size() > 10)
        FList.pop_back();
}

bool TStreamManager::IsMusic() const
{
    for (const auto &e : FList)
        if (e->PlaybackState() == psPlay || e->PlaybackState() == psPause)
            return true;
    return false;
}

void TStreamManager::UpdateMicBed()
{
    if (Playback && Playback->Microphone())
        Playback->Microphone()->UpdateBedState(IsMusic());
}

void TStreamManager::UpdateVTLevels()
{
    bool music = false;
    TPlaybackEngine *vt = nullptr;
    for (const auto &e : FList) {
        if (e->PlaybackState() != psPlay && e->PlaybackState() != psPause)
            continue;
        // With several voicetracks playing, the one latest in the list, which is the oldest, is
        // used.
        if (e->IsVoicetrack())
            vt = e.get();
        else
            music = true;
    }
    // The voicetrack's bed is muted while other music plays.
    if (vt && vt->BedPreamp())
        vt->BedPreamp()->SetMute(music);
    if (!Playback || !PlayerIni)
        return;
    // With no voicetrack, or one that is silent now, the music attenuation slides back to 0.
    if (!vt || vt->SilenceNow())
        Playback->StartVTSlider(0, PlayerIni->MusicAttForVTFade);
    else
        Playback->StartVTSlider(PlayerIni->MusicAttForVT, PlayerIni->MusicAttForVTFade);
}
