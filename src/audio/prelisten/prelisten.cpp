/*
 * Runs the preview (prelisten) window: it plays one file, or steps through an owner's track list,
 * on its own decoding mixer sent to the preview output. Module globals hold what the application
 * hands in (the main player, the audio outputs, the mute handlers, the view factory and the
 * settings opener) plus the one current window. ShowPrelisten closes any earlier window, records
 * the playlist and monitor mute states, applies the saved mute choices and shows the window. Shown
 * checks the device and starts PlayCurrentFile. Timers update the progress, move to the next track
 * and close deferred. Close restores the mutes the preview changed, frees the output and the
 * mixer, and deletes the window later.
 */
#include "audio/prelisten/prelisten.h"

#include "audio/device/audio_device.h"
#include "audio/device/audio_devlists.h"
#include "audio/engine/audio_enginebass.h"
#include "audio/engine/audio_preamp.h"
#include "audio/engine/audio_streammanager.h"
#include "audio/playback/audio_playback.h"
#include "audio/playlist/trackinfoloader.h"
#include "audio/stream/network_stream.h"
#include "core/items/ov_audiohelpers.h"
#include "core/items/ov_macros.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_sounddevice.h"
#include "core/settings/com_systemini.h"
#include "core/util/mz_utils_msgbox.h"
#include "platform/soundlib/soundlib.h"

#include <QFileInfo>

#include <algorithm>
#include <stdexcept>

namespace {

TPrelistenMuteHandlers gMute;
TPlayback *gPlMain = nullptr;
TAudio *gPlAudio = nullptr;
TPrelistenFrm *gPrelistenWindow = nullptr;
// -1 means not recorded. ShowPrelisten stores 0 or 1 once, Close unmutes only when the recorded
// value is 0, and Close then resets it.
int gSavedPlaylistMute = -1;
int gSavedMonitorMute = -1;
// The last window position; Shown restores it when either coordinate is positive.
int gLastLeft = 0;
int gLastTop = 0;
std::function<void(TPrelistenFrm *)> gViewFactory;
std::function<void()> gOpenSettings;

const TOutputDevice *prelistenDevice()
{
    // Null when there is no system ini or the output list has no preview slot.
    if (!SystemIni || SystemIni->OutputDevice->Count() <= osPrelisten)
        return nullptr;
    return SystemIni->OutputDevice->Items(osPrelisten);
}

// "%d" and "%s" of a shared text, in order.
QString formatCodeText(QString AFormat, int ACode, const QString &AText)
{
    // Only the first "%d" and the first "%s" are replaced. The text goes in last, so a "%d" or
    // "%s" inside AText stays as it is.
    const int d = int(AFormat.indexOf(QStringLiteral("%d")));
    if (d >= 0)
        AFormat.replace(d, 2, QString::number(ACode));
    const int s = int(AFormat.indexOf(QStringLiteral("%s")));
    if (s >= 0)
        AFormat.replace(s, 2, AText);
    return AFormat;
}

} // namespace

void SetPrelistenMuteHandlers(const TPrelistenMuteHandlers &AHandlers)
{
    gMute = AHandlers;
}

void SetPrelistenEngine(TPlayback *AMainPlayer, TAudio *AAudio)
{
    gPlMain = AMainPlayer;
    gPlAudio = AAudio;
}

void SetPrelistenViewFactory(std::function<void(TPrelistenFrm *)> AFactory)
{
    gViewFactory = std::move(AFactory);
}

void SetPrelistenSettingsOpener(std::function<void()> AOpen)
{
    gOpenSettings = std::move(AOpen);
}

TPrelistenFrm *PrelistenWindow()
{
    return gPrelistenWindow;
}

QString PrelistenTimeText(int AMs)
{
    // Zero or negative values, such as a length that is not known, show dashes.
    if (AMs <= 0)
        return QStringLiteral("\u2013\u2013:\u2013\u2013");
    const int s = AMs / 1000;
    // Examples: 3,725,000 ms gives 1:02:05, and 65,000 ms gives 01:05.
    if (s >= 3600)
        return QStringLiteral("%1:%2:%3").arg(s / 3600).arg(s / 60 % 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

bool IsPreviewDeviceShared()
{
    // True when another used output has the same method and resolves to the same device index as
    // the preview output.
    const TOutputDevice *p = prelistenDevice();
    if (!p)
        return false;
    const int idx = orvanta::ResolveSoundDeviceIdx(*p);
    for (int i = 0; i < SystemIni->OutputDevice->Count(); ++i) {
        const TOutputDevice *d = SystemIni->OutputDevice->Items(i);
        if (i != osPrelisten && d->DevType != TSoundDevice::odNotUsed && d->Method == p->Method &&
            orvanta::ResolveSoundDeviceIdx(*d) == idx)
            return true;
    }
    return false;
}

TPrelistenFrm::TPrelistenFrm()
    : FWnd(std::make_unique<orvanta::TMsgWindow>())
{
    // Network stream notices arrive through the message window. They are acted on only while the
    // current player is a network stream.
    FWnd->On<TNetworkStream::TNotice>([this](const TNetworkStream::TNotice &n) {
        if (FPlayer && FPlayer->GetKind() == pkNetworkStream)
            StreamNotice(n.Kind);
    });
    const TOutputDevice *d = prelistenDevice();
    // The mixer rate follows the preview device's sample rate, or 44100 without one; a failed
    // mixer throws with the library's error code.
    const std::uint32_t rate = d && d->SampleFreq > 0 ? std::uint32_t(d->SampleFreq) : 44100;
    PlaybackMixer = sl::mixerCreate(rate, 2, sl::StreamFlag::Decode | sl::StreamFlag::Float | sl::StreamFlag::MixerNonStop);
    if (!PlaybackMixer)
        throw EAudioException(int(sl::lastError()));
    if (gPlAudio)
        gPlAudio->InitOutput(osPrelisten, PlaybackMixer);
    tmrPlayback.setInterval(500);
    connect(&tmrPlayback, &QTimer::timeout, this, [this] { PlaybackTimer(); });
    // The next-track and close timers act only once FInitDone is set and before Close; each stops
    // itself, so each fires once.
    connect(&tmrNextTrack, &QTimer::timeout, this, [this] {
        if (FInitDone && !FClosed) {
            tmrNextTrack.stop();
            PrevNextClick(1);
        }
    });
    connect(&tmrClose, &QTimer::timeout, this, [this] {
        if (FInitDone && !FClosed) {
            tmrClose.stop();
            Close();
        }
    });
}

TPrelistenFrm::~TPrelistenFrm()
{
    // Skipped when Close already ran, since Close also schedules deleteLater.
    if (!FClosed)
        Close();
}

void ShowPrelisten(const QString &FileName, IPrelistenTrackEnum *Enum)
{
    if (!gPlMain)
        throw std::runtime_error("Playback is not configured.");
    // The earlier window closes first, so its Close restores the mutes and resets the recorded
    // states before this window records them.
    ClosePrelisten();
    auto *w = new TPrelistenFrm;
    gPrelistenWindow = w;
    w->FFileName = FileName;
    w->FEnum = Enum;
    w->PrevNextVisible = Enum != nullptr;
    w->MutePlaylistVisible = bool(gMute.IsPlaylistMuted);
    w->MuteMonitorVisible = bool(gMute.IsMonitorMuted);
    if (Enum) {
        w->FIdx = Enum->PrelistenGetInitialIndex();
        w->SetCaptionFromFile();
    }
    const bool allow = Profile && Profile->AllowPrelistenMutePlaylist;
    // Recorded only while the value is -1, so Close can tell whether the preview is what muted the
    // playlist.
    if (gSavedPlaylistMute == -1 && gMute.IsPlaylistMuted)
        gSavedPlaylistMute = gMute.IsPlaylistMuted() ? 1 : 0;
    w->MutePlaylistEnabled = allow;
    // Saved mute choices apply only when the profile allows muting. A null Enum hides previous and
    // next.
    if (allow && PlayerIni && PlayerIni->MutePlaybackOnPrelisten)
        w->MutePlaylistClick(true);
    if (gSavedMonitorMute == -1 && gMute.IsMonitorMuted)
        gSavedMonitorMute = gMute.IsMonitorMuted() ? 1 : 0;
    w->MuteMonitorEnabled = allow;
    if (allow && PlayerIni && PlayerIni->MuteMonitorOnPrelisten)
        w->MuteMonitorClick(true);
    if (gViewFactory)
        gViewFactory(w);
    else
        w->Shown();
}

void ClosePrelisten()
{
    if (gPrelistenWindow)
        gPrelistenWindow->Close();
}

void TPrelistenFrm::SetCaptionFromFile()
{
    const QFileInfo fi(FFileName);
    // A name that is not an existing file, such as a URL, is shown whole; the caption counts from
    // 1.
    const QString name = fi.isFile() ? fi.fileName() : FFileName;
    Caption = QStringLiteral("[%1] %2").arg(FIdx + 1).arg(name);
}

void TPrelistenFrm::Shown()
{
    if (gLastLeft > 0 || gLastTop > 0) {
        Left = gLastLeft;
        Top = gLastTop;
    }
    // Defaults to 10 seconds without a profile.
    NextAfterSec = Profile ? Profile->RearNextSec : 10;
    int code = 0;
    if (!CheckPreviewDevice(code)) {
        // The box has no Help button: it offers the settings, where a working preview device is chosen.
        QString problem = LangStrings[35];
        // The shared text refers to a Help button this box lacks, so it is cut where that sentence
        // starts.
        if (const qsizetype help = problem.indexOf(QLatin1String("Please click the Help button")); help >= 0)
            problem.truncate(help);
        const QString text = problem.trimmed() + QStringLiteral(" Code: ") + QString::number(code) +
                             QStringLiteral("\n\nOpen the settings to choose a working preview (PFL) device now?");
        if (MyMessageBox(text, QStringLiteral("Preview device"), orvanta::MB_YESNO | orvanta::MB_ICONWARNING) ==
                orvanta::IDYES &&
            gOpenSettings)
            gOpenSettings();
        // CloseDeferred sets FInitDone too, because tmrClose acts only when it is set; the window
        // closes 100 ms later.
        CloseDeferred();
        return;
    }
    FInitDone = true;
    if (!PlayCurrentFile())
        CloseDeferred();
    Q_EMIT Changed();
}

bool TPrelistenFrm::CheckPreviewDevice(int &ACode) const
{
    const TSplitterArray outs = gPlAudio ? gPlAudio->Outputs() : TSplitterArray();
    // ACode is the preview output's init result (0 with no audio or no such output), and any
    // nonzero result fails. A device nothing else uses always passes.
    ACode = osPrelisten < outs.size() ? outs[osPrelisten].InitResult : 0;
    if (ACode != 0)
        return false;
    if (!IsPreviewDeviceShared())
        return true;
    const TOutputDevice *d = prelistenDevice();
    // A shared device works with the plain and the shared-mode method; the low-latency one owns its device.
    return d && (d->Method == 0 || d->Method == 1);
}

bool TPrelistenFrm::PlayCurrentFile()
{
    tmrPlayback.stop();
    TPlaylistEntry entry;
    entry.Filename = FFileName;
    // The reader, when one is set, fills in the title, the data for the silence scan and the tag
    // level.
    if (const auto reader = orvanta::trackInfoReader())
        reader(FFileName, entry);
    TitleText = GetTrackDisplayTitle(entry, QString(), false);
    // The old player is released before the new stream is made on the same mixer.
    FPlayer.reset();
    FPlayer = gPlMain->StreamManager()->NewSimpleStream(FFileName, PlaybackMixer, FWnd->Handle());
    FPlayer->ScanTrack(entry, Profile && Profile->CutSilence);
    FPlayer->Preamp()->SetByIndex(TPreampValues::TagLevel, entry.Level);
    FPlayer->SetTimeMark(tmFadeIn, 250);
    FPlayer->SetTimeMark(tmFadeOut, 250);
    // Network streams start on the nkConnected notice rather than here, and their progress timer
    // starts with them.
    const bool stream = FPlayer->GetKind() == pkNetworkStream;
    if (FPlayer->ErrorCode() == 0 && !stream)
        FPlayer->Play();
    // An error from creating or starting the stream shows the shared error text and offers the
    // settings; callers then close deferred.
    if (const int code = int(FPlayer->ErrorCode())) {
        if (MyMessageBox(formatCodeText(LangStrings[29], code, GetAudioErrorText(code, false)), QStringLiteral("Error"),
                         orvanta::MB_YESNO | orvanta::MB_ICONERROR) == orvanta::IDYES &&
            gOpenSettings)
            gOpenSettings();
        return false;
    }
    VolumeChange(Profile ? Profile->RearVolume : 100);
    if (!stream)
        tmrPlayback.start();
    RearmNextTrack();
    Q_EMIT Changed();
    return true;
}

void TPrelistenFrm::RearmNextTrack()
{
    // Runs for each new track, so the countdown restarts; when unchecked or set to 0 seconds it
    // stays stopped.
    tmrNextTrack.stop();
    tmrNextTrack.setInterval(NextAfterSec * 1000);
    if (NextAfterChecked && NextAfterSec > 0)
        tmrNextTrack.start();
}

void TPrelistenFrm::NextAfterChange(bool AChecked, int ASeconds)
{
    NextAfterChecked = AChecked;
    NextAfterSec = ASeconds;
    if (Profile)
        Profile->RearNextSec = ASeconds;
    RearmNextTrack();
}

void TPrelistenFrm::PlaybackTimer()
{
    if (!FInitDone || FClosed || !FPlayer)
        return;
    const int len = FPlayer->GetPlaybackLen();
    const int pos = FPlayer->GetPlaybackPos();
    // Progress is in thousandths: 30 s into 120 s gives 250. A zero length keeps the last value.
    if (len != 0)
        Progress = int(double(pos) / len * 1000);
    TimeText = PrelistenTimeText(pos) + QStringLiteral(" / ") + PrelistenTimeText(len);
    Q_EMIT Changed();
    // The active check keeps the close timer from restarting on every tick once playback has
    // stopped.
    if (FPlayer->PlaybackState() != psPlay && !tmrClose.isActive()) {
        const TOutputDevice *d = prelistenDevice();
        // A WASAPI-like buffered device would play out first; our outputs drain on their own.
        if (!d || d->Method != 1) {
            Close();
            return;
        }
        // Example: a 500 ms buffer waits 250 ms, and the wait is clamped to 50..500 ms.
        tmrClose.start(std::clamp(d->BufSize - 250, 50, 500));
    }
}

void TPrelistenFrm::CloseDeferred()
{
    FInitDone = true;
    tmrClose.start(100);
}

void TPrelistenFrm::PrevNextClick(int ATag)
{
    // ATag is the step; the next-track timer passes 1. With no enumerator, or an empty name back,
    // the window closes, and the index moves only when a file comes back.
    if (FEnum && FIdx != -1)
        FFileName = FEnum->PrelistenGetNextTrack(FIdx + ATag);
    else
        FFileName.clear();
    if (FFileName.isEmpty()) {
        CloseDeferred();
        return;
    }
    FIdx += ATag;
    SetCaptionFromFile();
    if (!PlayCurrentFile())
        CloseDeferred();
}

void TPrelistenFrm::ProgressMouseDown(int X, int AWidth)
{
    if (!FPlayer || AWidth <= 0)
        return;
    // Maps the click to a time: X 150 of width 300 on a 200,000 ms track seeks to 100,000 ms.
    FPlayer->SetPlaybackPos(int(double(X) * 1000 / AWidth * FPlayer->GetPlaybackLen() / 1000));
    if (gPlAudio)
        gPlAudio->ResetDeviceBuffer();
    Progress = int(double(X) * 1000 / AWidth);
    Q_EMIT Changed();
}

void TPrelistenFrm::VolumeChange(int APosition)
{
    // Kept in the profile for the next preview and applied to the current player's preamp.
    Volume = APosition;
    if (Profile)
        Profile->RearVolume = APosition;
    if (FPlayer)
        FPlayer->Preamp()->SetByIndex(TPreampValues::Volume, APosition);
    Q_EMIT Changed();
}

void TPrelistenFrm::MutePlaylistClick(bool AChecked)
{
    MutePlaylistChecked = AChecked;
    // The handler can only toggle, so it is called only when the current state differs from the
    // one wanted.
    if (gMute.IsPlaylistMuted && gMute.TogglePlaylistMute && AChecked != gMute.IsPlaylistMuted())
        gMute.TogglePlaylistMute();
    if (PlayerIni)
        PlayerIni->MutePlaybackOnPrelisten = AChecked;
}

void TPrelistenFrm::MuteMonitorClick(bool AChecked)
{
    MuteMonitorChecked = AChecked;
    if (gMute.IsMonitorMuted && gMute.ToggleMonitorMute && AChecked != gMute.IsMonitorMuted())
        gMute.ToggleMonitorMute();
    if (PlayerIni)
        PlayerIni->MuteMonitorOnPrelisten = AChecked;
}

void TPrelistenFrm::StreamNotice(int AKind)
{
    // Only URL players carry the stream status and titles read here.
    auto *url = dynamic_cast<TPlaybackEngineURL *>(FPlayer.get());
    if (!url)
        return;
    switch (AKind) {
    case TNetworkStream::nkStatus: {
        const QString st = url->NSStatus();
        TitleText = st.isEmpty() ? FFileName : QStringLiteral("[%1] %2").arg(st, FFileName);
        break;
    }
    case TNetworkStream::nkConnected:
        // Playback and the progress timer start only once the stream has connected.
        FPlayer->Play();
        tmrPlayback.start();
        break;
    case TNetworkStream::nkTitle:
        TitleText = QStringLiteral("%1 (%2)").arg(url->NSSongTitle(), url->NSStreamName());
        break;
    case TNetworkStream::nkError:
        MyMessageBox(QStringLiteral("Unable to play! Error code %1 (%2).").arg(url->NSErrCode()).arg(GetAudioErrorText(url->NSErrCode(), false)),
                     QStringLiteral("Error playing network stream"), orvanta::MB_ICONERROR);
        // Closes after the error box and returns without emitting Changed.
        Close();
        return;
    default:
        return;
    }
    Q_EMIT Changed();
}

void TPrelistenFrm::Close()
{
    // Guards against repeat calls from the timers, the destructor and ClosePrelisten.
    if (FClosed)
        return;
    FClosed = true;
    tmrPlayback.stop();
    tmrNextTrack.stop();
    tmrClose.stop();
    gLastLeft = Left;
    gLastTop = Top;
    // Unmutes only if the playlist is muted now, was unmuted before the preview and the box is
    // checked, so a mute set before the preview stays.
    if (gMute.IsPlaylistMuted && gMute.TogglePlaylistMute && gMute.IsPlaylistMuted() && gSavedPlaylistMute == 0 &&
        MutePlaylistChecked)
        gMute.TogglePlaylistMute();
    if (gMute.IsMonitorMuted && gMute.ToggleMonitorMute && gMute.IsMonitorMuted() && gSavedMonitorMute == 0 &&
        MuteMonitorChecked)
        gMute.ToggleMonitorMute();
    // Only the current window clears the global and frees the preview output. A shared device is
    // left in place, since another used output is on it.
    const bool current = gPrelistenWindow == this;
    if (current)
        gPrelistenWindow = nullptr;
    FPlayer.reset();
    if (PlaybackMixer) {
        if (current && gPlAudio && !IsPreviewDeviceShared())
            gPlAudio->FreeOutput(osPrelisten);
        sl::channelFree(PlaybackMixer);
        PlaybackMixer = 0;
    }
    // Reset so that the next ShowPrelisten records fresh states.
    gSavedPlaylistMute = -1;
    gSavedMonitorMute = -1;
    Q_EMIT Closing();
    deleteLater();
}
