/*
 * Test support for the player suites: Env makes a scratch data folder, points the global
 * SystemIni, PlayerIni and Profile at objects it owns, and gathers each event log line into Log,
 * setting those globals back to null when destroyed. MainOnMixer puts a main TPlayback on a
 * decoding mixer the test pulls and registers it as the secondary player environment; it reads
 * PlayerIni and Profile when built, so an Env is created first. Frame stands in for a playlist
 * page, and PlayerFixture wires a TdmPlayer to one. The free helpers make tone files, render in
 * near real time and wait for volumes.
 */
#include "player_env.h"

#include "audio_test_util.h"
#include "audio/playback/audio_playback.h"
#include "audio/playback/eventlog_hook.h"
#include "audio/playlist/playlist.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_playlisttab.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/settings/com_systemini.h"
#include "core/util/ini_file.h"
#include "engine_test_util.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/dm_player.h"
#include "player/core/secondary_env.h"
#include "platform/soundlib/soundlib.h"
#include "player/core/player_globals.h"
#include "player/tracklist_unit.h"
#include "test_env.h"
#include "wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <cmath>
#include <numbers>

namespace playertest {

Frame::Frame() : FPlaylist(std::make_unique<TPlaylist>()) {}
Frame::~Frame() = default;

void Frame::SetCurrentTrack()
{
    // A Focused value out of range, such as -1 or one past the end, leaves the current track
    // unchanged.
    if (Focused >= 0 && Focused < FPlaylist->Count())
        FPlaylist->SetCurrentTrack(FPlaylist->GetPlaylistItem(Focused));
}

int Frame::LoadFromPlaylist(const QString &AFileName, bool AShuffle)
{
    // Records each request, with " shuffled" appended when asked, so tests can check what was
    // loaded; AShuffle does not reorder anything. It adds LoadCount copies of LoadItem whatever
    // the file name, and returns that count, so a count of 0 adds nothing.
    Loaded << AFileName + (AShuffle ? QStringLiteral(" shuffled") : QString());
    for (int i = 0; i < LoadCount; ++i) {
        auto it = std::make_unique<TPlaylistItem>();
        it->FN = LoadItem;
        it->T.Filename = LoadItem;
        FPlaylist->AddItem(std::move(it));
    }
    return LoadCount;
}

bool Frame::SavePlaylist(const QString &AFileName)
{
    // Writes an M3U header and then one file name per line with CRLF endings, and returns the
    // result of the atomic save.
    QString text = QStringLiteral("#EXTM3U\r\n");
    for (int i = 0; i < FPlaylist->Count(); ++i)
        text += FPlaylist->GetPlaylistItem(i)->FN + QStringLiteral("\r\n");
    return orvanta::saveFileAtomically(AFileName, text.toUtf8());
}

Env::Env(const QString &AName)
    : Dir(orvanta::test::makeScratchDir(AName) + QLatin1Char('/')), System(audiotest::decodeIni()),
      Player(std::make_unique<TPlayerIni>()), ProfileObj(std::make_unique<TProfileStd>())
{
    QDir().mkpath(Dir + QStringLiteral("Profile"));
    // Code under test reads these globals. ~Env sets them back to null, so players built on them
    // should be destroyed before the Env.
    DataFolder = Dir;
    ResumePlaybackIniFileName = Dir + QStringLiteral("Profile/resumeplayback.ini");
    ProfileFileName = Dir + QStringLiteral("Profile/Default.prf");
    Player->ReplayGainType = 0;
    ProfileObj->CutSilence = false;
    ProfileObj->PlaylistTabs->Add()->TabType = 0;
    SystemIni = System.get();
    PlayerIni = Player.get();
    Profile = ProfileObj.get();
    // Each line is stored as "<type number>:<message>", so tests match lines by the message text
    // with filter.
    orvanta::setEventLogWriter([this](const QString &AMsg, TReportType AType, const QString &, const TPlaylistEntry *) {
        Log << QStringLiteral("%1:%2").arg(int(AType)).arg(AMsg);
    });
}

Env::~Env()
{
    orvanta::setEventLogWriter(nullptr);
    Profile = nullptr;
    PlayerIni = nullptr;
    SystemIni = nullptr;
}

void PlayerFixture::SetUp()
{
    PlaylistShuttingDown = false;
    ResumeActive = false;
    StartOnConnectArmed = true;
    InitTrackListUnit();
}

void PlayerFixture::TearDown()
{
    FinalizeTrackListUnit();
    PlaylistShuttingDown = false;
}

std::unique_ptr<TdmPlayer> PlayerFixture::build(Frame &AFrame, Pages &APages)
{
    auto dm = std::make_unique<TdmPlayer>();
    // Init runs before any page is attached. The frame then becomes page 0 and the current
    // playlist, played by MainPlayer.
    dm->Init();
    APages.Frames = {&AFrame};
    PlaybackControl->PageControl = &APages;
    PlaybackControl->InitPage(&AFrame);
    AFrame.Playlist()->SetPlayback(MainPlayer);
    PlaybackControl->SetCurPlaylistIdx(0);
    return dm;
}

void PlayerFixture::teardown(std::unique_ptr<TdmPlayer> &ADm, Frame &AFrame)
{
    // Steps run in the reverse of build: Deinit first, then the playback is detached, then the
    // object is destroyed.
    ADm->Deinit();
    AFrame.Playlist()->SetPlayback(nullptr);
    ADm.reset();
}

void PlayerFixture::addTracks(Frame &AFrame, const QStringList &AFiles)
{
    for (const QString &fn : AFiles) {
        auto it = std::make_unique<TPlaylistItem>();
        it->FN = fn;
        it->T.Filename = fn;
        it->TrackTitle = QFileInfo(fn).completeBaseName();
        AFrame.Playlist()->AddItem(std::move(it));
    }
}

MainOnMixer::MainOnMixer()
    : Mixer(enginetest::playerMixer()),
      Main(std::make_unique<TPlayback>(Mixer, nullptr, [] { return StationNow(); }))
{
    Main->PlayerSettings = PlayerIni;
    Main->ProfileSettings = Profile;
    // The one mixer serves as both the main and the music mixer. The destructor clears this
    // environment before it frees the player and the mixer.
    SetSecondaryPlayerEnv({Main.get(), Mixer, Mixer});
}

MainOnMixer::~MainOnMixer()
{
    SetSecondaryPlayerEnv({});
    Main.reset();
    sl::channelFree(Mixer);
}

QString toneFile(const QString &AName, int AHz, double ASeconds)
{
    // The generator reads the frequency from a static that is set just before the call. Samples
    // have an amplitude of 0.25.
    static int hz;
    hz = AHz;
    return enginetest::wavOf(AName, int(ASeconds * enginetest::kRate), [](int i) {
        return 0.25f * float(std::sin(2 * std::numbers::pi * hz * i / enginetest::kRate));
    });
}

std::vector<float> renderLive(std::uint32_t AMixer, int AMs, int ASleepMs)
{
    std::vector<float> all;
    // Integer division plus one renders at least AMs, and at most one block more; an AMs of 0
    // still renders one block.
    const int blocks = AMs * enginetest::kRate / 1000 / 4096 + 1;
    for (int i = 0; i < blocks; ++i) {
        const auto part = enginetest::pump(AMixer, 4096, 4096);
        all.insert(all.end(), part.begin(), part.end());
        QCoreApplication::processEvents();
        QThread::msleep(ASleepMs);
        QCoreApplication::processEvents();
    }
    return all;
}

double tailLevel(const std::vector<float> &AStereo, double AHz)
{
    // A tenth of a second of frames. AStereo is interleaved stereo, so size/2 is the frame count,
    // and the window ends at the last frame.
    const int n = enginetest::kRate / 10;
    return enginetest::toneLevel(AStereo, int(AStereo.size() / 2) - n, n, AHz);
}

bool waitStreamVolume(const TPlayback &APlayer, double AVol)
{
    // Polls up to 100 times with 20 ms spins, about 2 s in all, until the volume is within 0.5 of
    // AVol.
    for (int i = 0; i < 100 && std::abs(APlayer.StreamVolume() - AVol) > 0.5; ++i)
        spin(20);
    return std::abs(APlayer.StreamVolume() - AVol) <= 0.5;
}

void playTone(TPlayback &APlayer, TPlaylist &AList, int AHz)
{
    auto it = std::make_unique<TPlaylistItem>();
    // A 60 s tone named after its frequency, added as a track and made current before Play.
    it->FN = it->T.Filename = toneFile(QStringLiteral("programme%1").arg(AHz), AHz, 60);
    AList.AddItem(std::move(it));
    APlayer.SetCurrentPlaylist(&AList);
    AList.SetCurrentTrack(AList.GetPlaylistItem(0));
    APlayer.Play(0, true);
}

void spin(int AMs)
{
    orvanta::test::settleFor(AMs);
}

} // namespace playertest
