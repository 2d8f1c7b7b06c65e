/*
 * Records the chosen source through an outside encoder into files. CreateSourceChain builds a
 * decode mixer and, for each source, a TArchiveTap whose DSP copies the source channel into a
 * ring. The TReader thread empties each ring into that tap's push stream on the mixer and pulls
 * the mixer, to which StartRecording has attached the encoder. StopRecording tears the chain down
 * in reverse order, starting with the encoder and ending with the source channel. Every start and
 * stop, whether it comes from the operator, the split timer, the duration timer or an encoder
 * exit, runs through SetArchiveMode, and FErrCnt bounds how often an encoder exit restarts the
 * recording.
 */
#include "broadcast/archive/sa_archive.h"

#include "audio/device/audio_device.h"
#include "audio/device/mz_input.h"
#include "audio/playback/eventlog_hook.h"
#include "broadcast/archive/sa_commandline.h"
#include "broadcast/outputs/bo_feed.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "core/util/mz_datetime.h"
#include "core/util/mz_utils_thread.h"
#include "platform/soundlib/soundlib.h"
#include "player/core/player_globals.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QFileInfo>
#include <QPointer>

#include <atomic>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using orvanta::broadcast::TFeedRing;

namespace {

// Ring capacity in seconds of source sound: at 44100 Hz stereo, the size handed to TFeedRing is
// 882000 samples.
constexpr double kRingSeconds = 10.0;
// The most bytes pulled from the mixer in one channelGetData call, and the size of the buffer they
// land in.
constexpr std::uint32_t kBlockBytes = 51200;
// How long the reader sleeps after a pass that pulled nothing, unless it is stopped sooner.
constexpr int kIdleWaitMs = 80;
constexpr int kFinishWaitMs = 10000;

QString defaultTemplate()
{
    return DataFolder + QStringLiteral("Stream Archive/%y%m%d_%t");
}

QString archiveTemplate()
{
    // A set SAPath replaces the default template; backslashes become slashes so that Windows-style
    // settings still split into folders.
    QString t = PlayerIni && !PlayerIni->SAPath.isEmpty() ? PlayerIni->SAPath : defaultTemplate();
    return t.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

bool leavesFolder(const QString &AFileName)
{
    // True for any ".." component, as in "a/../b.mp3", and for names whose last part is empty or
    // ".", such as "archive/".
    const QStringList parts = QString(AFileName).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    return parts.contains(QStringLiteral("..")) || QFileInfo(AFileName).fileName().isEmpty() ||
           QFileInfo(AFileName).fileName() == QLatin1String(".");
}

// Whether APath lies in AFolder, by whole components after canonicalisation of what exists.
bool insideFolder(const QString &APath, const QString &AFolder)
{
    // canonicalFilePath is empty for a path that does not exist, so a missing folder or parent
    // folder counts as outside; symlinks are resolved on both sides.
    const QString folder = QFileInfo(AFolder).canonicalFilePath();
    const QString dir = QFileInfo(QFileInfo(APath).absolutePath()).canonicalFilePath();
    if (folder.isEmpty() || dir.isEmpty())
        return false;
    // The added slash keeps "/data/arch2" from counting as inside "/data/arch".
    return dir == folder || dir.startsWith(folder + QLatin1Char('/'));
}

} // namespace

// A copy of a channel's sound taken by a DSP on the audio thread into a ring (never waiting), and the push
// stream of the archive mixer the reader moves it into.
struct TArchiveTap {
    quint32 Chan = 0;
    quint32 Dsp = 0;
    quint32 Push = 0;
    std::uint32_t Rate = 0;
    std::shared_ptr<TFeedRing> Ring;

    // Fails on an unknown source channel, or on one that reports zero rate or zero channels;
    // whatever was made before a later failure stays in the fields for Free to release.
    bool Create(quint32 AChan, quint32 AMixer)
    {
        sl::ChannelInfo info;
        if (!sl::channelInfo(AChan, info) || info.rate == 0 || info.channels == 0)
            return false;
        Chan = AChan;
        Rate = info.rate;
        Ring = std::make_shared<TFeedRing>(info.channels, info.rate, std::size_t(kRingSeconds * info.rate) * info.channels);
        Push = sl::streamCreatePush(info.rate, info.channels, sl::StreamFlag::Decode | sl::StreamFlag::Float);
        if (!Push)
            return false;
        sl::SourceOptions o;
        o.flags = sl::SourceFlag::Downmix;
        if (!sl::mixerAddChannel(AMixer, Push, o))
            return false;
        // The DSP lambda holds its own shared_ptr to the ring, so the ring lives as long as the
        // DSP can write to it, even after the tap is destroyed.
        std::shared_ptr<TFeedRing> ring = Ring;
        Dsp = sl::channelSetDsp(
            AChan,
            [ring](sl::Handle, sl::Handle, float *samples, std::uint32_t frames, std::uint32_t channels) {
                // Runs on the audio thread and only writes into the ring; the reader thread drains
                // it.
                ring->Write(samples, std::size_t(frames) * channels, channels);
            },
            INT_MIN + 1);
        return Dsp != 0;
    }

    // Removes the DSP before freeing the push stream, then zeroes every handle, so a second call
    // does nothing.
    void Free()
    {
        if (Chan && Dsp)
            sl::channelRemoveDsp(Chan, Dsp);
        if (Push)
            sl::channelFree(Push);
        Chan = Dsp = Push = 0;
    }
};

// Moves the taps' rings into the push streams and pulls the archive mixer, which feeds the encoder.
class TStreamArchive::TReader
{
public:
    // The thread starts in the body, once every member is constructed; the taps must outlive this
    // reader.
    TReader(quint32 AMixer, TArchiveTap *AMain, TArchiveTap *AMic) : FMixer(AMixer), FMain(AMain), FMic(AMic)
    {
        FThread = std::thread([this] { Run(); });
    }
    ~TReader()
    {
        {
            // FStop is set under the same lock the wait uses, so a reader just entering wait_for
            // cannot miss it.
            std::lock_guard<std::mutex> g(FLock);
            FStop = true;
        }
        FWake.notify_one();
        // The join lets StopRecording free the taps as soon as it has reset the reader.
        FThread.join();
    }

private:
    static void Move(TArchiveTap *ATap, std::vector<float> &ABuf)
    {
        if (!ATap || !ATap->Push)
            return;
        for (;;) {
            // Takes only whole frames: with 16384 floats and 3 channels, at most 16383 are read.
            // Loops until the ring is empty.
            const std::size_t n = ATap->Ring->Read(ABuf.data(), ABuf.size() / ATap->Ring->Channels() * ATap->Ring->Channels());
            if (n == 0)
                break;
            sl::streamPutData(ATap->Push, ABuf.data(), std::uint32_t(n * sizeof(float)));
        }
    }

    bool Pump()
    {
        Move(FMain, FBuf);
        Move(FMic, FBuf);
        // More than two seconds of queued microphone sound is dropped, so the microphone does not
        // fall further behind.
        if (FMic && FMic->Push && sl::channelBytesToSeconds(FMic->Push, sl::streamQueued(FMic->Push)) > 2.0)
            sl::streamClear(FMic->Push);
        bool any = false;
        // The mixer is pulled only as far as the main stream has sound queued, converted from its
        // time into mixer bytes, so the main source paces the archive; a remainder below 64 bytes
        // waits for the next pass.
        while (!FStop.load()) {
            const std::int64_t q = sl::streamQueued(FMain->Push);
            const std::int64_t bytes = q > 0 ? sl::channelSecondsToBytes(FMixer, sl::channelBytesToSeconds(FMain->Push, q)) : 0;
            if (bytes < 64)
                break;
            const std::int64_t got = sl::channelGetData(FMixer, FOut.data(), std::uint32_t(std::min<std::int64_t>(bytes, kBlockBytes)));
            if (got <= 0)
                break;
            any = true;
        }
        // True when anything was pulled, so that Run passes again at once instead of sleeping.
        return any;
    }

    void Run()
    {
        orvanta::SetCurrentThreadName(QStringLiteral("StreamArchive"));
        // 16384 floats for ring reads and kBlockBytes for mixer pulls, sized on the reader's own
        // thread before its first pass.
        FBuf.resize(16384);
        FOut.resize(kBlockBytes);
        while (!FStop.load()) {
            if (Pump())
                continue;
            std::unique_lock<std::mutex> lk(FLock);
            // Waits up to kIdleWaitMs and wakes early only on stop; new ring data does not wake
            // it.
            FWake.wait_for(lk, std::chrono::milliseconds(kIdleWaitMs), [this] { return FStop.load(); });
        }
    }

    const quint32 FMixer;
    TArchiveTap *const FMain;
    TArchiveTap *const FMic;
    std::vector<float> FBuf;
    std::vector<char> FOut;
    std::mutex FLock;
    std::condition_variable FWake;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

TStreamArchive::TStreamArchive(QObject *AParent) : QObject(AParent)
{
    // The default sources read the engine's global Audio at each call and give 0 when there is no
    // engine.
    FSources.MainMixer = [] { return Audio ? Audio->MainMixer() : 0u; };
    FSources.MicMixer = [] { return Audio ? Audio->MicMixer() : 0u; };
    FSources.LineChan = [](int AIndex) -> quint32 {
        TMzInput *line = Audio ? Audio->GetLine(AIndex) : nullptr;
        // A new dummy decode channel that StopRecording frees.
        return line ? line->CreateDummyChan(sl::StreamFlag::Decode) : 0u;
    };
    FSplitTimer.setSingleShot(false);
    FStopTimer.setSingleShot(true);
    FRestartTimer.setSingleShot(true);
    FRestartTimer.setInterval(kRestartDelayMs);
    connect(&FSplitTimer, &QTimer::timeout, this, &TStreamArchive::SplitRecording);
    connect(&FStopTimer, &QTimer::timeout, this, &TStreamArchive::StopAfterDuration);
    connect(&FRestartTimer, &QTimer::timeout, this, [this] {
        // Checked again when it fires; the restart keeps FErrCnt, so repeated encoder exits add
        // up.
        if (FRestartWanted && FErrCnt < 3)
            SetArchiveMode(true, false, false);
    });
}

TStreamArchive::~TStreamArchive()
{
    StopRecording(false);
}

bool TStreamArchive::WaitFilesFinished(int AMs)
{
    QElapsedTimer t;
    t.start();
    // Polls every 10 ms; returns false once AMs has passed while any encoder is still finishing.
    while (sl::encodeFinishing() > 0) {
        if (t.elapsed() > AMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

double TStreamArchive::BacklogSeconds() const
{
    if (!FMainTap || !FMainTap->Ring || FMainTap->Rate == 0)
        return 0;
    // Frames waiting in the main ring, divided by the source rate: 88200 floats of stereo at 44100
    // Hz make one second. The microphone ring is not counted.
    return double(FMainTap->Ring->Available() / FMainTap->Ring->Channels()) / FMainTap->Rate;
}

void TStreamArchive::SetTiming(int AMinuteMs, int ARestartDelayMs)
{
    FMinuteMs = AMinuteMs;
    // The minute length takes effect at the next StartRecording, which computes the split
    // interval.
    FRestartTimer.setInterval(ARestartDelayMs);
}

void TStreamArchive::SetStreamArchiveParams(const QString &AFileName, int ADurationMs)
{
    // Consumed by the next StartRecording. SetArchiveMode clears both at its end whether or not it
    // started anything, so they must be set just before that call.
    FPushFileName = AFileName;
    FPushDuration = ADurationMs;
}

void TStreamArchive::SetArchiveMode(bool ARecord, bool AResetErrCnt, bool ASplit)
{
    if (AResetErrCnt) {
        FErrCnt = 0;
        // A call from the operator, a command, a split or a duration stop replaces a pending restart.
        FRestartTimer.stop();
        FRestartWanted = false;
    }
    // When not recording, leftovers of a failed start are released; if nothing was made, this only
    // stops timers.
    if (!FState)
        StopRecording(ASplit);
    // Only a change of state stops or starts the chain: asking to record while already recording
    // changes nothing. ASplit reaches StopRecording as AKeepStopTimer, so a duration limit runs on
    // across a split.
    if (ARecord != FState) {
        StopRecording(ASplit);
        FState = ARecord;
        if (ARecord)
            StartRecording();
    }
    FPushFileName.clear();
    FPushDuration = -1;
}

bool TStreamArchive::CreateSourceChain()
{
    const TCodecParams p = ParseArchiveCommandLine(PlayerIni ? PlayerIni->SAEncoderCmdLine : QString());
    FExt = p.Ext;
    // Formats 0, 1 and 4 always get a stereo mixer, because their command lines downmix to mono
    // themselves.
    const int chans = p.FormatIdx == 0 || p.FormatIdx == 1 || p.FormatIdx == 4 ? 2 : p.Channels;
    const int rate = PlayerIni ? PlayerIni->SASampleRate : 22050;
    const int source = PlayerIni ? PlayerIni->SASource : 0;
    int code = 0;
    FMixer = sl::mixerCreate(std::uint32_t(rate), std::uint32_t(chans), sl::StreamFlag::Decode | sl::StreamFlag::Float);
    if (!FMixer)
        code = int(sl::lastError());
    if (!code) {
        // SASource 1 to 3 picks line input 0 to 2; any other value takes the main mixer.
        FSourceIsLine = source >= 1 && source <= 3;
        FSourceChan = FSourceIsLine ? (FSources.LineChan ? FSources.LineChan(source - 1) : 0)
                                    : (FSources.MainMixer ? FSources.MainMixer() : 0);
        FMainTap = std::make_unique<TArchiveTap>();
        if (!FSourceChan)
            code = -1;
        else if (!FMainTap->Create(FSourceChan, FMixer))
            code = int(sl::lastError());
    }
    // The microphone gets its own tap only for the main-mix source with MicLocalMute set; a
    // missing mic mixer gives code -1.
    if (!code && source == 0 && SystemIni && SystemIni->MicLocalMute && FSources.MicMixer) {
        FMicTap = std::make_unique<TArchiveTap>();
        if (const quint32 mic = FSources.MicMixer(); !mic || !FMicTap->Create(mic, FMixer))
            code = mic ? int(sl::lastError()) : -1;
    }
    if (!code)
        return true;
    ReportPlaybackSafe(QStringLiteral("Stream Archive: init failed, error code: %1 (%2)")
                           .arg(code)
                           .arg(QString::fromLatin1(sl::errorName(sl::Error(code)))));
    // Releases whatever part of the chain was built and drops FState, so a later
    // SetArchiveMode(true) starts again from scratch.
    StopRecording(false);
    FState = false;
    return false;
}

bool TStreamArchive::AllowedPushedFile(const QString &AFileName) const
{
    // The folder comes from expanding the template now, so it is the folder the next template
    // recording would use.
    const QString folder = QFileInfo(ExpandArchiveFileName(archiveTemplate(), FExt)).absolutePath();
    return insideFolder(AFileName, folder) || IsPathAllowed(AFileName, 0);
}

namespace {
// "name (2).ext" beside AFileName for the first number no file has; empty when all are taken.
QString freeNameBeside(const QString &AFileName)
{
    const QFileInfo fi(AFileName);
    const QString suffix = fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix();
    // Tries "show (2).mp3" up to "show (9999).mp3". A dangling symlink counts as taken, although
    // exists() follows it and reports false.
    for (int n = 2; n < 10000; ++n) {
        const QString c =
            fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(" (%1)").arg(n) + suffix;
        if (!QFileInfo::exists(c) && !QFileInfo(c).isSymLink())
            return c;
    }
    return {};
}
} // namespace

QString TStreamArchive::PrepareFileName(QString &AError)
{
    QString fn;
    const bool pushed = !FPushFileName.isEmpty();
    if (pushed) {
        // A pushed name is used once: it is cleared here even if it is then refused.
        fn = QString(FPushFileName).replace(QLatin1Char('\\'), QLatin1Char('/'));
        FPushFileName.clear();
        if (QFileInfo(fn).isRelative())
            fn = QFileInfo(ExpandArchiveFileName(archiveTemplate(), FExt)).absolutePath() + QLatin1Char('/') + fn;
        // Only pushed names are checked against the archive folder; template names go where the
        // template points.
        if (!AllowedPushedFile(fn)) {
            AError = QStringLiteral("the file \"%1\" lies outside the archive folder").arg(fn);
            return {};
        }
    } else {
        fn = ExpandArchiveFileName(archiveTemplate(), FExt);
    }
    if (leavesFolder(fn)) {
        AError = QStringLiteral("the file name \"%1\" is not a file in a folder").arg(fn);
        return {};
    }
    if (!QDir().mkpath(QFileInfo(fn).absolutePath())) {
        AError = QStringLiteral("cannot create the folder \"%1\"").arg(QFileInfo(fn).absolutePath());
        return {};
    }
    // A name from outside never replaces a file the archive did not make: the recording goes beside it.
    const bool present = QFileInfo::exists(fn) || QFileInfo(fn).isSymLink();
    if (pushed && present && !FMadeFiles.contains(QFileInfo(fn).absoluteFilePath())) {
        const QString other = freeNameBeside(fn);
        if (other.isEmpty()) {
            AError = QStringLiteral("\"%1\" exists and no free name is left beside it").arg(fn);
            return {};
        }
        WriteLog(QStringLiteral("StreamArchive: \"%1\" exists and is kept; recording to \"%2\"").arg(fn, other),
                 rtSystem);
        fn = other;
    } else if (present && !QFile::remove(fn)) {
        AError = QStringLiteral("cannot replace \"%1\"").arg(fn);
        return {};
    }
    // Recorded so that a later pushed name may overwrite this file; the set only grows for the
    // life of this object.
    FMadeFiles.insert(QFileInfo(fn).absoluteFilePath());
    return fn;
}

void TStreamArchive::StartRecording()
{
    if (!CreateSourceChain())
        return;
    // Read before PrepareFileName clears FPushFileName.
    const bool pushed = !FPushFileName.isEmpty();
    QString error;
    const QString fn = PrepareFileName(error);
    if (fn.isEmpty()) {
        ReportPlaybackSafe(QStringLiteral("StreamArchive error: %1").arg(error));
        StopRecording(false);
        FState = false;
        return;
    }
    sl::ChannelInfo info;
    sl::channelInfo(FMixer, info);
    const QStringList args =
        ArchiveEncoderArguments(PlayerIni ? PlayerIni->SAEncoderCmdLine : QString(), fn, int(info.rate), ProgramFolder);
    std::vector<std::string> argv;
    for (const QString &a : args)
        argv.push_back(a.toStdString());
    // An empty command line gives no encoder and is logged as a FileOpen error.
    FEncoder = argv.empty() ? 0 : sl::encodeStart(FMixer, argv, 0);
    if (!FEncoder) {
        const int code = argv.empty() ? int(sl::Error::FileOpen) : int(sl::lastError());
        WriteLog(QStringLiteral("StreamArchive error: %1. Please check recording format.").arg(code), rtError);
        StopRecording(false);
        FState = false;
        return;
    }
    FCurrentFile = fn;
    QPointer<TStreamArchive> self(this);
    // Only the Encoder status leads to a restart; the call is queued to the main thread, and the
    // QPointer skips it if the archive has been destroyed meanwhile.
    sl::encodeSetNotify(FEncoder, [self](sl::Handle AEncoder, std::uint32_t AStatus) {
        if (AStatus != sl::EncodeNotify::Encoder)
            return;
        QueueInMainThread([self, AEncoder] {
            if (self)
                self->RestartArchiveAfterEncoderExit(AEncoder);
        });
    });
    // The reader starts only after the encoder is attached, and holds raw tap pointers that
    // StopRecording frees only after resetting it.
    FReader = std::make_unique<TReader>(FMixer, FMainTap.get(), FMicTap.get());
    // Splitting applies only to template names, so a pushed file is recorded as a single file.
    if (PlayerIni && PlayerIni->SASplitOn && !pushed) {
        // SASplitInterval minutes, at least one: 30 gives 1800000 ms with the default minute.
        FSplitTimer.setInterval(std::max(1, PlayerIni->SASplitInterval) * FMinuteMs);
        FSplitTimer.start();
    }
    FRecStarted = TickCount64();
    if (FPushDuration != -1) {
        // QTimer takes an int, so longer durations are capped at INT_MAX ms; FPushDuration is
        // reset so that only this recording is limited.
        FStopTimer.start(int(std::min<qint64>(FPushDuration, INT_MAX)));
        FPushDuration = -1;
    }
}

void TStreamArchive::StopRecording(bool AKeepStopTimer)
{
    FSplitTimer.stop();
    if (!AKeepStopTimer)
        FStopTimer.stop();
    if (FEncoder) {
        // The notify is removed first, so finishing this encoder cannot trigger a restart.
        sl::encodeSetNotify(FEncoder, {});
        // The encoder finishes its file (last frames, trailer) on its own thread; the main thread goes on.
        sl::encodeFinish(FEncoder, kFinishWaitMs);
        FEncoder = 0;
    }
    // The reader is joined before the taps it reads are freed, and the taps are freed before the
    // mixer their push streams feed.
    FReader.reset();
    if (FMainTap)
        FMainTap->Free();
    if (FMicTap)
        FMicTap->Free();
    FMainTap.reset();
    FMicTap.reset();
    if (FMixer)
        sl::channelFree(FMixer);
    FMixer = 0;
    // Only a line channel belongs to the archive; the main mixer is the engine's and stays.
    if (FSourceIsLine && FSourceChan)
        sl::channelFree(FSourceChan);
    FSourceChan = 0;
    FSourceIsLine = false;
}

void TStreamArchive::SplitRecording()
{
    // Both calls reset the error count and keep the duration timer running; the second records
    // again, into a new template file, only while StreamArchiveOn is set.
    SetArchiveMode(false, true, true);
    if (PlayerIni && PlayerIni->StreamArchiveOn)
        SetArchiveMode(true, true, true);
    FRecStarted = TickCount64();
}

void TStreamArchive::StopAfterDuration()
{
    // Also resets the error count and stops the stop timer, then tells the owner that the state
    // changed.
    SetArchiveMode(false, true, false);
    if (FStateCallback)
        FStateCallback();
    WriteLog(QStringLiteral("StreamArchive: stop (record duration limit reached)"), rtSystem);
}

void TStreamArchive::RestartArchiveAfterEncoderExit(quint32 AEncoder)
{
    if (AEncoder != FEncoder)
        return; // an encoder stopped or replaced meanwhile
    ++FErrCnt;
    QString msg = QStringLiteral("Stream Recording: encoder exited with an error. Please check stream archive settings.");
    if (FErrCnt <= 2)
        msg += QStringLiteral(" Attempting to restart.");
    ReportPlaybackSafe(msg);
    // Whether the archive was recording before this stop decides whether a restart is scheduled.
    FRestartWanted = FState;
    // Keeps the error count: exits 1 and 2 each schedule a restart after the restart delay, and
    // exit 3 leaves the archive stopped, unless an operator call, split or duration stop resets
    // the count in between.
    SetArchiveMode(false, false, false);
    // The wait is a timer: the main thread goes on meanwhile.
    if (FRestartWanted && FErrCnt < 3)
        FRestartTimer.start();
}

void TStreamArchive::ArchiveMicStateChanged(bool AOn)
{
    Q_UNUSED(AOn);
    // Acts only while recording, and only when the microphone tap exists under the conditions
    // CreateSourceChain made it for; AOn itself is not used.
    if (!SystemIni || !SystemIni->MicLocalMute || !PlayerIni || PlayerIni->SASource != 0 || !FMicTap || !FState)
        return;
    // Stale microphone sound is dropped.
    if (FMicTap->Push)
        sl::streamClear(FMicTap->Push);
}
