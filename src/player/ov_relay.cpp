/*
 * Runs the single relay held in gRelay: StartRelay builds a TRelay whose reader thread runs
 * RelayLoop, and StopRelay stops and destroys it. The loop watches IsActive and either reconnects
 * or reuses the line-in channel. It puts the relay on air through OnMain, so the overlay entry and
 * the playlist ramp are handled on the main thread. Its waits sleep on a condition variable that
 * SignalEvent cuts short.
 */
#include "player/ov_relay.h"

#include "audio/device/silence_detector.h"
#include "audio/engine/audio_preamp.h"
#include "audio/playback/audio_playback.h"
#include "audio/stream/http_fetch.h"
#include "audio/stream/netstream_reader.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "core/util/mz_log.h"
#include "core/util/mz_utils_thread.h"
#include "platform/soundlib/soundlib.h"
#include "player/ov_overlay_list.h"

#include <QFileInfo>

#include <chrono>
#include <mutex>
#include <stdexcept>

namespace {

TRelayEnvironment gEnv;
std::unique_ptr<TRelay> gRelay;
std::function<void(const QString &)> gTitleCallback;
std::function<void(int)> gStateCallback;

const TPlayerIni &RelaySettings()
{
    static const TPlayerIni defaults;
    return PlayerIni ? *PlayerIni : defaults;
}

bool SeparateMicAndMusic()
{
    return SystemIni ? SystemIni->SeparateMicAndMusicDSP : true;
}

TOverlayList &Overlays()
{
    return gEnv.Overlays ? *gEnv.Overlays : OverlayList();
}

void RampPlaylist(int ADurationMs)
{
    TPlayback *p = gEnv.MainPlayer;
    // Slides the playlist from its current volume to the smallest volume any overlay entry asks
    // for, or 100 when there is none. Adding or removing the relay's entry before this call
    // therefore moves the playlist down or up.
    if (p && p->VolSliderStream())
        p->VolSliderStream()->StartSlider(p->StreamVolume(), Overlays().GetPlaylistVolume(nullptr), ADurationMs);
}

void CallState(int ACode)
{
    if (gStateCallback)
        gStateCallback(ACode);
}

} // namespace

void SetRelayEnvironment(const TRelayEnvironment &AEnv)
{
    gEnv = AEnv;
}

void RelayLog(const QString &S)
{
    // The marker is looked for once, when the relay first logs.
    static std::once_flag once;
    static std::unique_ptr<TLog> log;
    std::call_once(once, [] {
        if (!DataFolder.isEmpty() && QFileInfo::exists(DataFolder + QStringLiteral("relaylog")))
            log = std::make_unique<TLog>(DataFolder + QStringLiteral("Log/relay.log"), 2, QStringConverter::Utf8);
    });
    if (log)
        log->Log(S, true);
}

TRelay::TRelay(std::uint32_t ASourceChan, const QString &ASourceURL)
{
    // The title callback is looked up in gTitleCallback each time a title arrives, so a callback
    // set after the relay starts still receives titles.
    FNetReader = std::make_unique<TNetStreamReader>(
        ASourceURL,
        [](const QString &ATitle) {
            if (gTitleCallback)
                gTitleCallback(ATitle);
        },
        gEnv.MainPlayer, QStringLiteral("RelayReader"));
    FNetReader->OnExecute = [this] { RelayLoop(); };
    FSrcChan = ASourceChan;
}

TRelay::~TRelay()
{
    RelayLog(QStringLiteral("Destroy"));
    if (!FNetReader->Stopped())
        Stop();
    TNetStreamReader::Free(FNetReader);
}

void TRelay::Start()
{
    FNetReader->start();
}

void TRelay::Stop()
{
    // The reader thread is ended and waited for before the detector, channels and overlay entry
    // go, so RelayLoop cannot touch them afterwards. Exchanging the source channel with 0 means it
    // is freed only once.
    if (!FNetReader->Stopped())
        FNetReader->StopThread();
    orvanta::StopThread(FNetReader.get(), -1);
    FSilenceDet.reset();
    DetachChannel();
    StopOverlay();
    if (const std::uint32_t src = FSrcChan.exchange(0))
        sl::channelFree(src);
    SignalEvent();
}

bool TRelay::IsLineIn() const
{
    return FNetReader->SourceURL().isEmpty();
}

bool TRelay::Stopping() const
{
    return FNetReader->Stopped();
}

bool TRelay::IsActive()
{
    // A network relay counts as active while its stream is active and, when silence checking is
    // on, not silent. A line input needs both channels and no silence.
    if (!IsLineIn())
        return FNetReader->IsStreamActive() && !(RelaySettings().RelayStreamCheckSilence && IsSilent());
    return FSrcChan.load() && FRelayChan.load() && !IsSilent();
}

void TRelay::SignalEvent()
{
    {
        std::lock_guard g(FEventLock);
        FEventSet = true;
    }
    FEventCv.notify_all();
}

void TRelay::WaitEvent(int AMs)
{
    std::unique_lock g(FEventLock);
    // The predicate also ends the wait when the reader stops. Clearing FEventSet afterwards
    // consumes one signal, so a signal given before the wait still cuts the next wait short.
    FEventCv.wait_for(g, std::chrono::milliseconds(AMs), [this] { return FEventSet || Stopping(); });
    FEventSet = false;
}

bool TRelay::OnMain(const std::function<void()> &AProc)
{
    if (Stopping())
        return false;
    try {
        // An aborted main-thread call counts as not run, and callers then return or skip its
        // result.
        RunInMainThread(AProc);
        return true;
    } catch (const orvanta::EMainThreadCallAborted &) {
        return false;
    }
}

void TRelay::RelayLoop()
{
    bool onAir = false;
    while (!Stopping()) {
        // This runs only when the relay is off air or has dropped out. It detaches the channel,
        // removes the overlay entry and reports rsDisconnected only if the relay had been on air.
        if (!IsActive() && !Stopping()) {
            DetachChannel();
            OnMain([this] { StopOverlay(); });
            if (onAir)
                OnMain([] { CallState(rsDisconnected); });
            if (IsLineIn()) {
                // A line input reuses its source channel; a network relay reconnects and takes the
                // stream channel only when the stream came up.
                FRelayChan = FSrcChan.load();
            } else {
                FNetReader->Connect();
                if (IsActive())
                    FRelayChan = FNetReader->Chan();
            }
            // ready is checked both before and after the wait for the track, since the source may
            // drop or the relay may stop during that wait.
            const auto ready = [this] { return !Stopping() && (IsActive() || (IsLineIn() && !IsSilent())); };
            if (ready())
                WaitForSongEnd();
            if (ready()) {
                RelayLog(QStringLiteral("ES = True"));
                onAir = true;
                OnMain([this] { StartOverlay(); });
                OnMain([] { CallState(rsConnected); });
            } else {
                RelayLog(QStringLiteral("ES = False"));
                onAir = false;
                WaitEvent(1000);
            }
        }
        // This 300 ms poll, like the 1 s wait after a failed attempt, is cut short by SignalEvent,
        // for example when silence is detected.
        if (!Stopping())
            WaitEvent(300);
    }
}

void TRelay::WaitForSongEnd()
{
    const TPlayerIni &s = RelaySettings();
    TPlayback *p = gEnv.MainPlayer;
    if (!s.RelayWaitSongToFinish || s.RelayMaxWaitSong <= 0 || !p)
        return;
    bool playing = false;
    int song = -1;
    if (!OnMain([&] {
            playing = p->PlaybackState() == psPlay;
            song = p->CurrentItemId();
        }) ||
        !playing)
        return;
    RelayLog(QStringLiteral("Wait for the track to finish"));
    // With RelayMaxWaitSong at 30000, the relay waits at most 30 s, polling the player in slices
    // of up to 100 ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(s.RelayMaxWaitSong);
    while (!Stopping()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            RelayLog(QStringLiteral("Wait for the track: longest wait reached"));
            return;
        }
        WaitEvent(int(std::min<long long>(left, 100)));
        bool ended = false;
        if (!OnMain([&] { ended = p->PlaybackState() != psPlay || p->CurrentItemId() != song; }))
            return;
        if (ended) {
            RelayLog(QStringLiteral("Wait for the track: finished"));
            return;
        }
    }
}

void TRelay::DetachChannel()
{
    RelayLog(QStringLiteral("StopRelay"));
    const std::uint32_t ch = FRelayChan.load();
    if (!ch)
        return;
    // A line input's channel is only muted and kept, because the next pass reuses it. A network
    // channel is taken out of the mixer and forgotten, so a reconnect brings a new one.
    if (IsLineIn()) {
        sl::channelSetAttribute(ch, sl::Attribute::Volume, 0.0f);
    } else {
        sl::mixerRemoveChannel(ch);
        FRelayChan = 0;
    }
}

void TRelay::StartOverlay()
{
    const std::uint32_t ch = FRelayChan.load();
    const TPlayerIni &s = RelaySettings();
    if (ch) {
        // The channel starts silent and fades to full volume over RelayFadeIn. It is added to the
        // chosen mixer only when it is not already there, as a reused line-in channel may be.
        sl::channelSetAttribute(ch, sl::Attribute::Volume, 0.0f);
        const std::uint32_t mixer = SeparateMicAndMusic() ? gEnv.MainMixer : gEnv.MusicMixer;
        if (sl::mixerOf(ch) != mixer) {
            sl::SourceOptions o;
            o.flags = sl::SourceFlag::Downmix;
            sl::mixerAddChannel(mixer, ch, o);
        }
        sl::channelSlideAttribute(ch, sl::Attribute::Volume, 1.0f, std::uint32_t(std::max(0, s.RelayFadeIn)));
    }
    // The entry is added once per time on air and marked as another player's entry.
    if (!RefOverlay) {
        RefOverlay = Overlays().AddToList(s.RelayPlaylistVolume, false, nullptr);
        RefOverlay->IsCustomItem = true;
    }
    RampPlaylist(s.RelayPlaylistFadeout);
    if (IsLineIn() || s.RelayStreamCheckSilence) {
        // Each time on air gets a new detector and a cleared silence flag. OnSilence also wakes
        // the loop so that it drops the relay without waiting out its poll.
        FSilenceDet.reset();
        FSilent = false;
        FSilenceDet = std::make_unique<TSilenceDetector>(ch);
        FSilenceDet->SetThreshold(s.RelaySilenceThreshold);
        FSilenceDet->SetDuration(s.RelaySilenceDuration);
        FSilenceDet->OnSilence = [this] {
            FSilent = true;
            if (gEnv.WriteSystemLog)
                gEnv.WriteSystemLog(QStringLiteral("Relay: silence detected"));
            SignalEvent();
        };
        FSilenceDet->OnReturn = [this] { FSilent = false; };
    }
}

void TRelay::StopOverlay()
{
    if (!orvanta::IsMainThread())
        throw std::logic_error("Relay.StopOverlay called from background thread");
    RelayLog(QStringLiteral("StopOverlay"));
    Overlays().DelFromList(RefOverlay, true);
    RefOverlay = nullptr;
    // With the relay's entry removed, the playlist rises again: for example, from a relay volume
    // of 20 back to 100 when no other entry exists.
    RampPlaylist(RelaySettings().RelayPlaylistFadeIn);
}

void StartRelay(std::uint32_t ASourceChan, const QString &AURL)
{
    RelayLog(QStringLiteral("Start 1"));
    StopRelay(false);
    RelayLog(QStringLiteral("Start 2"));
    // A non-zero source channel makes a line-in relay, and the URL is then dropped.
    gRelay = std::make_unique<TRelay>(ASourceChan, ASourceChan ? QString() : AURL);
    gRelay->Start();
    CallState(rsActivated);
}

void StopRelay(bool ANotify)
{
    RelayLog(QStringLiteral("Stop"));
    const bool existed = bool(gRelay);
    if (gRelay) {
        gRelay->Stop();
        gRelay.reset();
    }
    // rsDeactivated is reported only when it was asked for and a relay was actually stopped.
    if (ANotify && existed)
        CallState(rsDeactivated);
}

bool IsRelayActive()
{
    return gRelay && gRelay->IsActive();
}

bool RelayExists()
{
    return bool(gRelay);
}

TRelay *CurrentRelay()
{
    return gRelay.get();
}

QString GetRelayStatusText()
{
    if (!gRelay)
        return QString();
    // trimmed drops the trailing space left by a line input's empty URL. The text reads "Relaying
    // <url> - <caption>", with "active" or "connecting..." when the reader has no caption.
    const QString s = (QStringLiteral("Relaying ") + orvanta::RedactUrl(gRelay->NetReader()->SourceURL())).trimmed();
    QString t = gRelay->NetReader()->Caption();
    if (t.isEmpty())
        t = IsRelayActive() ? QStringLiteral("active") : QStringLiteral("connecting...");
    return QStringLiteral("%1 - %2").arg(s, t);
}

void SetRelayMute(bool AMute)
{
    RelayLog(QStringLiteral("Mute: ") + (AMute ? QStringLiteral("-1") : QStringLiteral("0")));
    if (!gRelay || !gRelay->IsActive())
        return;
    const std::uint32_t ch = gRelay->RelayChan();
    // Only an active relay is changed: muting fades out over 150 ms, and unmuting fades in over
    // RelayFadeIn.
    if (AMute)
        sl::channelSlideAttribute(ch, sl::Attribute::Volume, 0.0f, 150);
    else
        sl::channelSlideAttribute(ch, sl::Attribute::Volume, 1.0f, std::uint32_t(std::max(0, RelaySettings().RelayFadeIn)));
}

void SetRelayTitleCallback(std::function<void(const QString &)> ACallback)
{
    gTitleCallback = std::move(ACallback);
}

void SetRelayStateCallback(std::function<void(int)> ACallback)
{
    gStateCallback = std::move(ACallback);
}
