/*
 * Renders a playlist offline into an encoded file and a CUE sheet. DoRender builds a float stereo
 * decoding mixer, a private TPlayback playing clones of the source items, and an encoder on that
 * mixer. A TMixdownReader thread then advances the mixer by pulling from it. A 250 ms timer
 * watches the encoder and CheckDone; once the reader is idle it stops the reader, calls
 * encodeFinish, and polls every 20 ms until the encoder process has exited. Complete then renames
 * the temporary file and saves the CUE sheet, whose track times AfterPlay takes from the bytes
 * pulled so far. StopAll releases everything in the order reader, encoder, player, playlist,
 * mixer.
 */
#include "settingsui/mixdown/mixdown_renderer.h"

#include "audio/engine/audio_enginebass.h"
#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "core/items/ov_commands.h"
#include "core/items/ov_specialitems.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/util/mz_datetime.h"
#include "core/util/mz_utils_thread.h"
#include "platform/soundlib/soundlib.h"
#include "player/tracklist.h"
#include "settingsui/mixdown/mixdown_cmdline.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <vector>

const char *const kMixdownUnsupported = "Playlist contains items that are not supported by this feature. Unsupported "
                                        "items are: network streams, commands, linear input.";

namespace {

// Interval of the main timer that checks the encoder and the reader's idle state.
constexpr int kDoneTickMs = 250;
// Interval at which FinishTick checks whether the encoder process is still alive.
constexpr int kFinishTickMs = 20;
// Milliseconds given to encodeFinish; FinishTick waits this plus one second (121 s) before giving
// up on the process.
constexpr int kEncoderFinishMs = 120000;
// 8 bytes per frame, so a start at frame 44100 lies at byte 352800; AfterPlay converts scheduled
// start frames with it.
constexpr std::int64_t kFrameBytes = 2 * sizeof(float); // the mixer: float stereo

// URLs, known commands, command files and line input cannot be rendered offline; one such item
// makes MixdownSupported refuse the playlist.
bool unsupportedItem(const QString &AFN)
{
    return IsURL(AFN) || IsKnownCommand(AFN) || IsCommandFile(AFN) || IsLineIn(AFN);
}

// A file without a title tag goes by its display title, or else its file name.
QString itemTitle(const TPlaylistItem &AItem)
{
    // A tag title wins even when a display title is also set.
    if (!AItem.T.Title.isEmpty())
        return AItem.T.Title;
    return !AItem.TrackTitle.isEmpty() ? AItem.TrackTitle : QFileInfo(AItem.FN).completeBaseName();
}

// Only samples that are exactly 0.0f count, so any faint tail keeps the stopped reader pulling.
bool silent(const float *ASamples, std::size_t ACount)
{
    for (std::size_t i = 0; i < ACount; ++i)
        if (ASamples[i] != 0.0f)
            return false;
    return true;
}

} // namespace

// Null items are skipped; the first unsupported item decides.
bool MixdownSupported(const TPlaylist *APlaylist)
{
    if (!APlaylist)
        return false;
    for (int i = 0; i < APlaylist->Count(); ++i)
        if (const TPlaylistItem *it = APlaylist->GetPlaylistItem(i); it && unsupportedItem(it->FN))
            return false;
    return true;
}

// Pulls the mixer as fast as it goes, in 5 ms blocks (which also feeds the encoder), and waits while
// the player's messages or a preload are on their way, so the pulled audio keeps in step with the main
// thread's track starts. Once the player stopped it pulls only the tail that still sounds.
class TMixdownReader : public QThread
{
public:
    // AStopped is held by reference, so the renderer's FStopped must outlive the thread; StopAll
    // stops the reader before the renderer is destroyed.
    TMixdownReader(quint32 AMixer, const TPlayback *APlayer, const std::atomic<bool> &AStopped)
        : FMixer(AMixer), FPlayer(APlayer), FStopped(AStopped)
    {
        setObjectName(QStringLiteral("MixdownReader"));
    }

    qint64 TotalBytes() const { return FTotalBytes.load(); }
    // Once set it is never cleared, and from then on the loop only sleeps until it is interrupted.
    bool Idle() const { return FIdle.load(); }

protected:
    void run() override
    {
        orvanta::SetCurrentThreadName(QStringLiteral("MixdownReader"));
        sl::ChannelInfo info;
        sl::channelInfo(FMixer, info);
        // Bytes per frame of 4-byte float samples; at least one channel, so a zero channel count
        // cannot give a zero block.
        const std::uint32_t frameBytes = std::max<std::uint32_t>(1, info.channels) * 4;
        // About 5 ms rounded down to whole frames, never less than one frame: if 0.005 s converts
        // to 1764 bytes in 8-byte frames, that is 220.5 frames and becomes 1760 bytes.
        const auto block = std::uint32_t(std::max<std::int64_t>(
            frameBytes, sl::channelSecondsToBytes(FMixer, 0.005) / frameBytes * frameBytes));
        std::vector<float> buffer(block / 4);
        while (!isInterruptionRequested()) {
            // While idle the thread stays alive until StopThread interrupts it.
            if (FIdle.load()) {
                msleep(10);
                continue;
            }
            const bool stopped = FStopped.load();
            // Stopped and no sources left in the mixer: nothing more can sound.
            if (stopped && sl::mixerSourceCount(FMixer) <= 0) {
                FIdle = true;
                continue;
            }
            // got may be zero or negative; only positive counts add to the total that AfterPlay
            // turns into cue times.
            const std::int64_t got = sl::channelGetData(FMixer, buffer.data(), block);
            if (got > 0)
                FTotalBytes.fetch_add(got);
            // After the stop, the first empty or all-zero block ends the render, because the tail
            // has died out.
            if (stopped && (got <= 0 || silent(buffer.data(), std::size_t(got) / 4))) {
                FIdle = true;
                continue;
            }
            // Short naps: the main thread hands a message over within a millisecond or so, and a render
            // meets one at every track start and mark.
            while ((TPlaybackEngineBass::CheckQueuedEvents() || FPlayer->PreloadPending()) && !isInterruptionRequested())
                usleep(500);
        }
    }

private:
    const quint32 FMixer;
    const TPlayback *FPlayer;
    const std::atomic<bool> &FStopped;
    // Written by this thread and read by the main thread for cue positions and TotalBytes.
    std::atomic<qint64> FTotalBytes{0};
    std::atomic<bool> FIdle{false};
};

// The temporary file is hidden beside the output, e.g. "/music/a.mp3" gives "/music/.a.mp3.part".
// The encoder arguments name it, and Complete renames it. The timer starts only in DoRender.
TRenderer::TRenderer(int ARate, int AChans, int ABitrate, int AFormat, const QString &AFileName, QObject *AParent)
    : TRendererBase(AParent), FRate(ARate), FFileName(AFileName), FTimer(new QTimer(this))
{
    const QFileInfo fi(AFileName);
    FTempName = fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".part");
    FArgs = MixdownEncoderArguments(AFormat, ABitrate, AChans, ARate, FTempName, ProgramFolder);
    QDir().mkpath(fi.absolutePath());
    FTimer->setInterval(kDoneTickMs);
    connect(FTimer, &QTimer::timeout, this, &TRenderer::TimerTick);
}

// StopAll runs first, so the reader and the encoder are gone before the temporary file is removed.
TRenderer::~TRenderer()
{
    StopAll();
    if (!FFinished)
        QFile::remove(FTempName);
}

// completeBaseName keeps inner dots: "/music/a.b.mp3" gives "/music/a.b.cue".
QString TRenderer::CueFileName() const
{
    const QFileInfo fi(FFileName);
    return fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".cue");
}

qint64 TRenderer::TotalBytes() const
{
    // Zero before DoRender starts the reader and after StopAll.
    return FReader ? FReader->TotalBytes() : 0;
}

void TRenderer::Report(const QString &AText, int AType)
{
    if (OnReportEvent)
        OnReportEvent(AText, AType);
}

void TRenderer::DoRender(const TPlaylist &ASource)
{
    const QFileInfo fi(FFileName);
    // The header takes the station clock's year and the output's name, with its upper-cased suffix
    // as the file type.
    FCueSheet.AddHeader(DateTimeToQt(StationNow()).date().year(), fi.fileName(), fi.suffix().toUpper());

    // Two channels whatever was chosen: a mono file is down-mixed by the encoder.
    FMixer = sl::mixerCreate(std::uint32_t(FRate), 2,
                             sl::StreamFlag::Decode | sl::StreamFlag::Float | sl::StreamFlag::MixerNonStop);
    // A throw leaves whatever was built for the destructor's StopAll to release.
    if (!FMixer)
        throw EAudioException(int(sl::lastError()), QStringLiteral("Unable to create mixer. Code: %d"));

    FPlayback = std::make_unique<TPlayback>(FMixer, MainTrackList, [] { return StationNow(); });
    FPlayback->PlayerSettings = PlayerIni;
    FPlayback->ProfileSettings = Profile;
    FPlayback->FileTypes = Profile ? Profile->FileTypes : nullptr;
    FPlayback->FMixDown = true;
    FPlayback->OnReportEvent = [this](const QString &AMsg, int AType) { Report(AMsg, AType); };
    // Every track start reports its title as an information line.
    FPlayback->OnBeforePlay = [this](TPlayback *, bool) {
        if (FPlaylist && FPlaylist->CurrentTrack())
            Report(itemTitle(*FPlaylist->CurrentTrack()), 1);
    };
    FPlayback->OnAfterPlay = [this](TPlayback *, bool) { AfterPlay(); };
    // The flag the reader polls; it is not reset during a render.
    FPlayback->OnStop = [this](TPlayback *, bool) { FStopped = true; };

    FPlaylist = std::make_unique<TPlaylist>();
    FPlayback->SetCurrentPlaylist(FPlaylist.get());
    FPlaylist->SetPlayback(FPlayback.get());
    for (int i = 0; i < ASource.Count(); ++i)
        if (const TPlaylistItem *it = ASource.GetPlaylistItem(i))
            FPlaylist->AddItem(it->Clone());
    // With no items the player is never started, so the reader goes idle as soon as the mixer has
    // no sources.
    if (FPlaylist->Count() > 0) {
        FPlaylist->SetCurrentTrack(FPlaylist->GetPlaylistItem(0));
        FPlayback->Play(-1, false);
    } else {
        FStopped = true;
    }

    std::vector<std::string> argv;
    for (const QString &a : FArgs)
        argv.push_back(a.toStdString());
    // A leftover temporary file from an earlier run is removed before the encoder writes it.
    QFile::remove(FTempName);
    // With no arguments there is no encoder, and a zero handle throws. The player has already been
    // started, but the mixer only moves forward when the reader pulls it.
    FEncoder = argv.empty() ? 0 : sl::encodeStart(FMixer, argv, 0);
    if (!FEncoder)
        throw EAudioException(int(sl::lastError()), QStringLiteral("Unable to start encoder. Code: %d"));
    // FinishTick uses the process id to see when the encoder has exited.
    FEncoderPid = sl::encodeProcessId(FEncoder);

    FReader = std::make_unique<TMixdownReader>(FMixer, FPlayback.get(), FStopped);
    FReader->start();
    FTimer->start();
}

bool TRenderer::CheckDone() const
{
    // A player and a reader must exist, so this is false before DoRender and after StopAll.
    return FPlayback && FReader && FReader->Idle();
}

void TRenderer::AfterPlay()
{
    // Cue tracks are numbered from 1, one per track start.
    ++FTrackIdx;
    const TPlaylistItem *it = FPlaylist ? FPlaylist->CurrentTrack() : nullptr;
    // The player queues a cross-faded track ahead, at the frame of its mix mark: that frame is where it
    // begins, not the pull that delivered the event.
    std::int64_t bytes = TotalBytes();
    // A negative ScheduledStart means nothing is scheduled. Example: 1,000,000 bytes pulled and a
    // cross-fade at frame 132300 give max(1000000, 1058400) = 1058400 bytes, which is 3 s at 44100
    // Hz.
    if (const TPlaybackEngine *e = FPlayback ? FPlayback->MainStream() : nullptr; e && e->ScheduledStart() >= 0)
        bytes = std::max<std::int64_t>(bytes, e->ScheduledStart() * kFrameBytes);
    const double seconds = FMixer ? sl::channelBytesToSeconds(FMixer, bytes) : 0;
    // The time is truncated to whole milliseconds.
    FCueSheet.AddTrack(FTrackIdx, it ? itemTitle(*it) : QString(), it ? it->T.Artist : QString(), qint64(seconds * 1000.0));
}

void TRenderer::TimerTick()
{
    // A dead encoder ends the render as a failure before any done check.
    if (FEncoder && !sl::encodeIsActive(FEncoder)) {
        // The program ended before its input did: what it wrote is no complete file.
        StopAll();
        QFile::remove(FTempName);
        Report(QStringLiteral("The encoder ended before the render did; no file was written."), 0);
        if (OnFinished)
            OnFinished();
        return;
    }
    if (!CheckDone())
        return;
    FTimer->stop();
    // The reader is stopped before encodeFinish, so no pull feeds an encoder that is closing.
    orvanta::StopThread(FReader.get(), -1);
    // The encoder gets the end of its input and finishes its file; the file keeps its temporary name
    // until the program has ended.
    sl::encodeFinish(FEncoder, kEncoderFinishMs);
    // Cleared so that StopAll no longer stops the finishing encoder and the encoder check in
    // TimerTick is skipped.
    FEncoder = 0;
    FFinishStarted = QDateTime::currentMSecsSinceEpoch();
    FFinishTimer = new QTimer(this);
    FFinishTimer->setInterval(kFinishTickMs);
    connect(FFinishTimer, &QTimer::timeout, this, &TRenderer::FinishTick);
    FFinishTimer->start();
}

void TRenderer::FinishTick()
{
    // Signal 0 only tests whether the process exists; a pid of 0 or less counts as ended.
    const bool running = FEncoderPid > 0 && ::kill(FEncoderPid, 0) == 0;
    // Waits while the process runs, but for at most 121 s from the start of the finish; after that
    // Complete runs regardless.
    if (running && QDateTime::currentMSecsSinceEpoch() - FFinishStarted < kEncoderFinishMs + 1000)
        return;
    FFinishTimer->stop();
    Complete();
}

void TRenderer::Complete()
{
    const QFileInfo out(FTempName);
    QString error;
    // A missing or empty temporary file counts as failure.
    if (!out.exists() || out.size() == 0) {
        error = QStringLiteral("The encoder wrote no output.");
    } else {
        QFile::remove(FFileName); // the save dialog asked before overwriting
        // The CUE sheet is written only after the rename has succeeded.
        if (!QFile::rename(FTempName, FFileName))
            error = QStringLiteral("Unable to rename \"%1\" to \"%2\".").arg(FTempName, FFileName);
        else if (!FCueSheet.Save(CueFileName(), error))
            error = QStringLiteral("Unable to write \"%1\": %2").arg(CueFileName(), error);
    }
    // Only full success sets FFinished, which keeps the destructor from removing the temporary
    // file.
    if (error.isEmpty()) {
        FFinished = true;
        Report(QStringLiteral("* Done *"), 1);
    } else {
        QFile::remove(FTempName);
        Report(error, 0);
    }
    // OnFinished is called on both success and failure.
    if (OnFinished)
        OnFinished();
}

// Each step checks or clears its handle, so a repeated call does no more work.
void TRenderer::StopAll()
{
    FTimer->stop();
    if (FFinishTimer)
        FFinishTimer->stop();
    if (FReader)
        orvanta::StopThread(FReader.get(), -1);
    FReader.reset();
    if (FEncoder)
        sl::encodeStop(FEncoder);
    FEncoder = 0;
    // The playlist is detached from the player before the player is destroyed.
    if (FPlaylist)
        FPlaylist->SetPlayback(nullptr);
    FPlayback.reset();
    FPlaylist.reset();
    // The mixer is freed last, after the reader and the encoder that use it.
    if (FMixer)
        sl::channelFree(FMixer);
    FMixer = 0;
}
