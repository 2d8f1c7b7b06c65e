/*
 * Plays video files through libVLC while routing their sound into the engine's own mixer. DoCreate
 * loads libVLC once per process into a shared VideoUnit and builds a media player, a float mixer
 * and a paused push channel. It sets VLC's audio callback so that PushVideoAudio copies each
 * decoded block into that channel. Play starts VLC, waits for it to settle and starts a 50 ms
 * timer. On each tick, VideoTimerTick hands VLC any pending audio delay, reads the length once it
 * is known and ends the engine when VLC stops. The audio thread and the timer share
 * TAudioCallbackData through atomics.
 */
#include "audio/video/audio_enginevideo.h"

#include "audio/device/audio_devlists.h"
#include "audio/video/video_window_hook.h"
#include "audio/video/vlc_library.h"
#include "core/items/basetype.h"
#include "core/items/ov_filetypes.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "core/util/mz_log.h"
#include "platform/soundlib/soundlib.h"

#include <QFileInfo>
#include <QMutex>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr std::uint32_t kRate = 44100;
constexpr std::uint32_t kFrameBytes = 4; // 16-bit stereo
// 44100 × 4 × 300 / 1000 gives 52920 bytes of queued sound before the source is unpaused.
constexpr std::int64_t kStartBufferBytes = kRate * kFrameBytes * 300 / 1000;
// Caps the silence written ahead of early sound, so a large lead cannot queue without bound.
constexpr std::int64_t kMaxSilenceBytes = 0x1400000;

// Process-wide state for all video engines: the VLC instance and its release function, the live
// engines, the one-shot secondary flag, the pending delay and the lazily opened log.
struct VideoUnit {
    void *instance = nullptr;
    void (*release)(void *) = nullptr;
    std::vector<TPlaybackEngineVideoVLC *> engines;
    bool secondary = false;
    std::atomic<int> pendingDelay{0};
    QMutex logLock;
    std::unique_ptr<TLog> log;

    // The instance is released at static destruction, and only if one was made.
    ~VideoUnit()
    {
        if (instance && release)
            release(instance);
    }
};

VideoUnit &unit()
{
    static VideoUnit u;
    return u;
}

// data is the FData pointer given to audio_set_callbacks. Without a loaded library the clock is
// taken as pts, which gives a diff of 0.
void audioPlay(void *data, const void *samples, unsigned count, std::int64_t pts)
{
    const TLibVlc *vlc = LibVlc();
    PushVideoAudio(*static_cast<TAudioCallbackData *>(data), samples, count, pts, vlc ? vlc->clock() : pts);
}

} // namespace

void PushVideoAudio(TAudioCallbackData &d, const void *samples, unsigned count, std::int64_t pts,
                    std::int64_t clock)
{
    const std::uint32_t chan = d.Chan.load();
    // Only the first block after DoCreate or a seek lines up the sound, since both reset
    // SampleCount.
    if (++d.SampleCount == 1) {
        // The difference is in milliseconds: pts 2500000 µs against a clock of 2000000 µs gives
        // 500.
        const std::int64_t diff = (pts - clock) / 1000;
        VideoLog(QStringLiteral("Audio PTS = %1, Clock = %2, Diff = %3")
                     .arg(double(pts) / 1000, 0, 'f', 0)
                     .arg(double(clock) / 1000, 0, 'f', 0)
                     .arg(diff));
        // Sound that is on time or late is not padded. The negative difference is stored as a
        // delay, and state 1 tells the timer tick to pass it to VLC.
        if (diff <= 0) {
            d.DelayState.store(1);
            TPlaybackEngineVideoVLC::SetAudioDelay(int(diff));
        } else {
            // Early sound waits in silence so that it starts with the picture.
            static const std::vector<char> zeros(65536, 0);
            // A 500 ms lead gives 500 × 44100 / 1000 = 22050 frames, or 88200 bytes, written as
            // 65536 bytes and then 22664.
            std::int64_t left = std::min<std::int64_t>(diff * kRate / 1000 * kFrameBytes, kMaxSilenceBytes);
            while (left > 0) {
                const auto k = std::uint32_t(std::min<std::int64_t>(left, std::int64_t(zeros.size())));
                sl::streamPutData(chan, zeros.data(), k);
                left -= k;
            }
        }
    }
    sl::streamPutData(chan, samples, count * kFrameBytes);
    // The source stays paused until more than 52920 bytes are queued. The Mixer flag makes the
    // unpause happen once.
    if (!d.Mixer.load() && sl::streamQueued(chan) > kStartBufferBytes) {
        d.Mixer.store(true);
        sl::mixerSourceFlags(chan, 0, sl::SourceFlag::Paused);
    }
}

void VideoLog(const QString &S)
{
    if (!PlayerIni || !PlayerIni->VideoLog)
        return;
    VideoUnit &u = unit();
    // The lock is needed because the log is written from VLC's audio thread as well as the main
    // thread.
    QMutexLocker guard(&u.logLock);
    if (!u.log)
        u.log = std::make_unique<TLog>(DataFolder + QStringLiteral("Log/video.log"), 2, QStringConverter::Utf8);
    u.log->Log(S, true);
}

bool IsVideoEngineFile(const QString &AFN)
{
    return SystemIni && SystemIni->EnableVideo && IsVideoFile(AFN) &&
           IsLibVLCPresent(TPlaybackEngineVideoVLC::LibraryFolder());
}

QString TPlaybackEngineVideoVLC::LibraryFolder() { return GetVideoPluginFolder(); }

TPlaybackEngineFactory GetVideoEngineClass(const QString &AFN)
{
    if (!IsVideoEngineFile(AFN))
        return {};
    return [](const QString &fn, std::uint32_t m) -> TPlaybackEngine * { return new TPlaybackEngineVideoVLC(fn, m); };
}

void TPlaybackEngineVideoVLC::SetAudioDelay(int ADelayMS) { unit().pendingDelay.exchange(ADelayMS); }
int TPlaybackEngineVideoVLC::PendingAudioDelay() { return unit().pendingDelay.load(); }
void TPlaybackEngineVideoVLC::SetSecondarySurface(bool AValue) { unit().secondary = AValue; }

TPlaybackEngineVideoVLC::TPlaybackEngineVideoVLC(const QString &AFN, std::uint32_t AMixer)
    : TPlaybackEngineBass(AFN, AMixer), FData(std::make_unique<TAudioCallbackData>())
{
    VideoUnit &u = unit();
    // One video at a time on the main surface.
    if (!u.secondary) {
        // The loop runs over a copy, so it is unaffected if a Stop alters the list.
        const auto others = u.engines;
        for (TPlaybackEngineVideoVLC *e : others)
            if (!e->FSecondaryHandle)
                e->Stop();
    }
    // This engine takes the secondary flag and clears it, so only the next engine after
    // SetSecondarySurface(true) uses the secondary surface.
    FSecondaryHandle = u.secondary;
    u.secondary = false;
    u.engines.push_back(this);
    FTimer = std::make_unique<QTimer>();
    FTimer->setInterval(50);
    // The timer itself is the connection's context, so destroying the timer drops the connection.
    QObject::connect(FTimer.get(), &QTimer::timeout, FTimer.get(), [this] { VideoTimerTick(); });
}

TPlaybackEngineVideoVLC::~TPlaybackEngineVideoVLC()
{
    auto &list = unit().engines;
    // The engine leaves the list first, so no later constructor calls Stop on it.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    FTimer.reset();
    // VLC's threads are gone before the data they write to.
    ReleaseVlc();
    if (FAudioChan)
        sl::channelFree(FAudioChan);
    FAudioChan = 0;
}

void TPlaybackEngineVideoVLC::DoCreate()
{
    VideoLog(QStringLiteral("DoCreate In ") + FFN);
    VideoUnit &u = unit();
    try {
        // The library and the instance are made once and kept for the life of the process.
        if (!u.instance) {
            if (!LoadLibVLC(LibraryFolder()))
                throw EAudioException(errLoadLibrary);
            u.instance = LibVlc()->new_(0, nullptr);
            if (!u.instance)
                throw EAudioException(errInstance);
            u.release = LibVlc()->release;
        }
        const TLibVlc &vlc = *LibVlc();
        vlcMedia = vlc.media_new_path(u.instance, QFileInfo(FFN).absoluteFilePath().toUtf8().constData());
        if (!vlcMedia)
            throw EAudioException(errMedia);
        vlcMediaPlayer = vlc.media_player_new_from_media(vlcMedia);
        if (!vlcMediaPlayer)
            throw EAudioException(errPlayer);
        // VLC does not take mouse or key input, leaving it to the window.
        vlc.video_set_mouse_input(vlcMediaPlayer, 0);
        vlc.video_set_key_input(vlcMediaPlayer, 0);

        // The push channel joins the mixer paused. A zero handle or a failed add throws with the
        // sound library's last error.
        FStream = sl::mixerCreate(kRate, 2, sl::StreamFlag::Decode | sl::StreamFlag::Float);
        FAudioChan = sl::streamCreatePush(kRate, 2, sl::StreamFlag::Decode);
        sl::SourceOptions o;
        o.flags = sl::SourceFlag::Paused;
        if (!FStream || !FAudioChan || !sl::mixerAddChannel(FStream, FAudioChan, o))
            throw EAudioException(int(sl::lastError()));

        // The format matches kFrameBytes and kRate, which PushVideoAudio relies on when it counts
        // bytes.
        vlc.audio_set_format(vlcMediaPlayer, "S16L", kRate, 2);
        // The shared data is reset before the callback can run.
        FData->SampleCount = 0;
        FData->Mixer = false;
        FData->Chan = FAudioChan;
        FData->DelayState = 0;
        vlc.audio_set_callbacks(vlcMediaPlayer, audioPlay, nullptr, nullptr, nullptr, nullptr, FData.get());
        // The length is unknown until VLC plays, and the timer tick fills it in.
        FLength = 0;
        FNoDuration = true;

        IVideoWindow *w = GetVideoWindow();
        if (w && PlayerIni && (PlayerIni->bShowVideoWindow || PlayerIni->bVideoGoFullscreen))
            w->ShowVideo(PlayerIni->bVideoGoFullscreen, PlayerIni->iVideoMonitorNum, PlayerIni->bVideoWindowAlwaysTop);
        // Asked for after showing, which may make the window anew: VLC must get the window that stays.
        const quintptr surface = !w ? 0 : FSecondaryHandle ? w->SecondaryHandle() : w->MainHandle();
        // Without a surface to draw on VLC would open a window of its own: the sound alone is played.
        if (!surface && vlc.media_add_option)
            vlc.media_add_option(vlcMedia, ":no-video");
        if (surface)
            vlc.media_player_set_xwindow(vlcMediaPlayer, std::uint32_t(surface));
        VideoLog(QStringLiteral("DoCreate Out ") + FFN);
    } catch (const EAudioException &e) {
        // The code is kept for GetLastError.
        FError = e.ErrCode();
        VideoLog(QStringLiteral("DoCreate failed (%1) ").arg(FError) + FFN);
        // Without sound there is nothing to play: InitPlayback ends the engine with the code.
        if (FStream)
            sl::channelFree(FStream);
        if (FAudioChan)
            sl::channelFree(FAudioChan);
        FStream = FAudioChan = 0;
        FData->Chan = 0;
        ReleaseVlc();
    }
}

void TPlaybackEngineVideoVLC::Play()
{
    // Any delay left over from a previous play is cleared.
    SetAudioDelay(0);
    if (const TLibVlc *vlc = LibVlc(); vlc && vlcMediaPlayer) {
        vlc->media_player_play(vlcMediaPlayer);
        int state = 0;
        // Polls up to 501 times at 10 ms each, about 5 s, until VLC plays, ends or fails.
        for (int i = 0; i <= 500; ++i) {
            state = vlc->media_player_get_state(vlcMediaPlayer);
            QThread::msleep(10);
            if (state == vlcPlaying || state == vlcEnded || state == vlcError)
                break;
        }
        // A timeout still sets FPlaying so the timer can end the engine. An ended or failed state
        // throws at once.
        if (state != vlcPlaying) {
            FPlaying = true;
            if (state == vlcEnded || state == vlcError)
                throw EAudioException(errPlayFailed);
        }
    }
    VideoLog(QStringLiteral("Play."));
    FTimer->start();
    TPlaybackEngineBass::Play();
}

void TPlaybackEngineVideoVLC::VideoTimerTick()
{
    const TLibVlc *vlc = LibVlc();
    if (!vlc || !vlcMediaPlayer)
        return;
    const int state = vlc->media_player_get_state(vlcMediaPlayer);
    int expected = 1;
    // The exchange from 1 to 2 makes the delay reach VLC once per alignment, converted to
    // microseconds.
    if (FData->DelayState.compare_exchange_strong(expected, 2))
        vlc->audio_set_delay(vlcMediaPlayer, std::int64_t(PendingAudioDelay()) * 1000);
    if (FLength == 0 && FNoDuration && state == vlcPlaying) {
        FPlaying = true;
        const std::int64_t len = vlc->media_player_get_length(vlcMediaPlayer);
        // A length of 0 leaves FNoDuration set, so the next tick tries again.
        if (len != 0) {
            FLength = int(len);
            FNoDuration = false;
            SetTimeMark(tmLen, FLength);
            SetTimeMark(tmCueOut, FLength);
            VideoLog(QStringLiteral("Enter Play state (Len=%1) ").arg(FLength) + FFN);
            if (OnUpdate)
                OnUpdate(this);
        } else {
            VideoLog(QStringLiteral("Enter Play state no duration ") + FFN);
        }
    }
    const float pos = vlc->media_player_get_position(vlcMediaPlayer);
    // Ending is checked only once playing has been seen. A position outside 0..1 also counts as
    // the end.
    if (FPlaying && (state == vlcStopped || state == vlcEnded || state == vlcError || pos >= 1.0f || pos < 0.0f)) {
        VideoLog(QStringLiteral("Ended ") + FFN);
        ReleaseVlc();
        DoEnd();
    }
}

int TPlaybackEngineVideoVLC::GetPlaybackPos() const
{
    const TLibVlc *vlc = LibVlc();
    if (!vlc || !vlcMediaPlayer)
        return 0;
    // Position 0.25 of a length of 200000 gives 50000, truncated.
    return int(std::trunc(double(vlc->media_player_get_position(vlcMediaPlayer)) * FLength));
}

void TPlaybackEngineVideoVLC::SetPlaybackPos(int Value)
{
    const TLibVlc *vlc = LibVlc();
    // Seeking needs a known length, and does nothing before VLC reports one.
    if (vlc && vlcMediaPlayer && FLength > 0)
        vlc->media_player_set_position(vlcMediaPlayer, float(double(Value) / FLength));
    // The next audio callback lines the sound up again.
    if (FAudioChan)
        sl::streamClear(FAudioChan);
    // Clearing both counters makes the next audio block line up and give its delay again.
    FData->SampleCount.exchange(0);
    FData->DelayState.exchange(0);
}

void TPlaybackEngineVideoVLC::Pause(int AFadeLen)
{
    // The base engine pauses or fades its sound first, then VLC pauses the picture.
    TPlaybackEngineBass::Pause(AFadeLen);
    if (const TLibVlc *vlc = LibVlc(); vlc && vlcMediaPlayer)
        vlc->media_player_set_pause(vlcMediaPlayer, 1);
}

void TPlaybackEngineVideoVLC::Unpause(int AFadeLen)
{
    TPlaybackEngineBass::Unpause(AFadeLen);
    if (const TLibVlc *vlc = LibVlc(); vlc && vlcMediaPlayer)
        vlc->media_player_set_pause(vlcMediaPlayer, 0);
}

void TPlaybackEngineVideoVLC::Stop()
{
    // The timer stops first so that no tick ends the engine during the base Stop.
    FTimer->stop();
    TPlaybackEngineBass::Stop();
}

void TPlaybackEngineVideoVLC::FreeStreams()
{
    // VLC is released before the channel is freed, so no callback pushes into a freed channel.
    ReleaseVlc();
    if (FAudioChan)
        sl::channelFree(FAudioChan);
    FAudioChan = 0;
    TPlaybackEngineBass::FreeStreams();
}

void TPlaybackEngineVideoVLC::ReleaseVlc()
{
    // The timer is stopped so that no tick reads the released player.
    if (FTimer)
        FTimer->stop();
    const TLibVlc *vlc = LibVlc();
    if (!vlc)
        return;
    if (vlcMedia)
        vlc->media_release(vlcMedia);
    // The pointers are nulled so that repeated calls and later ticks do nothing.
    vlcMedia = nullptr;
    if (vlcMediaPlayer) {
        // Stopping joins VLC's threads: no audio callback runs after it.
        vlc->media_player_stop(vlcMediaPlayer);
        vlc->media_player_release(vlcMediaPlayer);
    }
    vlcMediaPlayer = nullptr;
}
