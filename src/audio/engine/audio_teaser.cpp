/*
 * Builds a teaser as a decoding mixer that plays a start element, then hooks from a folder or the
 * upcoming tracks separated by transition elements, then an end element. CreateTeaserStream parses
 * the item, creates the mixer, adds a keeper stream of silence, places the start element and
 * starts a TTeaserLoader thread. That thread opens, scans and shapes each further element and
 * queues it at a mixer byte position chained from the element before. Gain and fades run as a DSP
 * on each element's own samples, and the settings are copied once on the calling thread. The
 * mixer's free sync releases the loader, and the Live list under ListLock lets GetTeaserState and
 * TeaserBuilderDone find a running loader by its mixer handle.
 */
#include "audio/engine/audio_teaser.h"

#include "audio/device/audio_devlists.h"
#include "audio/engine/audio_trackscanner.h"
#include "audio/playlist/trackinfoloader.h"
#include "audio/playlist/tracklist.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_datetime.h"
#include "core/util/mz_log.h"
#include "core/util/mz_text.h"
#include "core/util/mz_utils_thread.h"
#include "core/items/ov_audiohelpers.h"
#include "core/items/ov_filetypes.h"
#include "core/items/ov_specialitems.h"
#include "platform/soundlib/soundlib.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// These error codes are kept in LastTeaserError, one value per calling thread.
constexpr int kErrRunning = 900;
constexpr int kErrBadTeaser = 901;
constexpr int kErrTooFewUpcoming = 902;
// Bound on Build's slot counter, which counts hooks, transitions and the end element alike.
constexpr int kMaxSlots = 50;
// Once more than this many hooks have been refused, odd slots take transitions instead.
constexpr int kMaxBadHooks = 29;
// The longest hook accepted, in ms; it is also the longest auto-hook window.
constexpr int kMaxHookMs = 20999;
constexpr std::uint32_t kMixerRate = 48000;
constexpr std::uint32_t kElementFlags =
    sl::StreamFlag::Decode | sl::StreamFlag::Float | sl::StreamFlag::Prescan | sl::StreamFlag::AsyncFile;

// GetLastTeaserError returns what CreateTeaserStream last set on the same thread.
thread_local int LastTeaserError = 0;
std::atomic<int> BuildersAlive{0};
// Set through SetTeaserTrackList. Without it, folder and list sources resolve to no file.
std::atomic<TTrackList *> TeaserTrackList{nullptr};

// What a builder reads of the settings, copied on the main thread when the teaser is created.
struct TTeaserSettings
{
    int FadeIn = 30, FadeOut = 0, Mix = 0, ExcludeShort = 0, ExcludeLong = 0;
    double Threshold = 0.0177827941, ThresholdEnd = 0.0070794578;
    bool Prescan = false, CutSilence = true, Log = false;
    int RGType = 1, GainRG = 0, GainNoRG = 0;

    static TTeaserSettings Current()
    {
        TTeaserSettings s;
        if (const TPlayerIni *ini = PlayerIni) {
            // A VOFadeIn of 0 means the 30 ms default; negative values end at 0 below.
            s.FadeIn = ini->VOFadeIn == 0 ? 30 : ini->VOFadeIn;
            s.FadeOut = std::max(0, ini->VOFadeOut);
            s.Mix = std::max(0, ini->VOMix);
            s.ExcludeShort = ini->VOExcludeShort;
            s.ExcludeLong = ini->VOExcludeLong;
            s.Threshold = ini->Threshold;
            s.ThresholdEnd = ini->ThresholdEnd;
            s.Prescan = ini->PrescanMP3;
            s.Log = ini->TeaserLog;
            s.RGType = ini->ReplayGainType;
            s.GainRG = ini->ReplayGainPreampRG;
            s.GainNoRG = ini->ReplayGainPreampNoRG;
        }
        s.FadeIn = std::max(0, s.FadeIn);
        // Silence is cut at the start element's edges unless a profile turns that off.
        s.CutSilence = !Profile || Profile->CutSilence;
        return s;
    }
};

void TeaserLog(bool AOn, const QString &S)
{
    if (!AOn)
        return;
    static std::mutex lock;
    static std::unique_ptr<TLog> log;
    std::lock_guard<std::mutex> g(lock);
    // The log file is opened on the first logged line and kept from then on.
    if (!log) {
        const QString dir = QDir(DataFolder).filePath(QStringLiteral("Log"));
        QDir().mkpath(dir);
        log = std::make_unique<TLog>(QDir(dir).filePath(QStringLiteral("teaser.log")), 5, QStringConverter::Utf16LE);
    }
    log->Log(QStringLiteral("[%1] %2").arg(TickCount64(), 10).arg(S), false);
}

// Gain, fade-in and fade-out of one element, applied to its own samples as it is pulled: nothing is
// scheduled on the mixing path, and every change is a ramp.
struct TElementShape
{
    float Gain = 1.0f;
    std::int64_t FadeInFrames = 0;  // 0: starts at full level
    std::int64_t FadeOutAt = -1;    // frames from the element's start; -1: no fade-out
    std::int64_t FadeOutFrames = 0; // 0: silent from FadeOutAt on
};

// pos counts the frames that have passed through this DSP since it was attached, so an element
// starts wherever it was positioned then. Example: FadeInFrames 100 at pos 25 scales by 0.25.
// FadeOutAt 1000 with FadeOutFrames 200 at pos 1100 scales by 0.5.
void AttachShape(sl::Handle ch, const TElementShape &AShape)
{
    sl::channelSetDsp(
        ch,
        [s = AShape, pos = std::int64_t(0)](sl::Handle, sl::Handle, float *x, std::uint32_t frames,
                                            std::uint32_t chans) mutable {
            for (std::uint32_t i = 0; i < frames; ++i, ++pos) {
                float g = s.Gain;
                if (pos < s.FadeInFrames)
                    g *= float(pos) / float(s.FadeInFrames);
                if (s.FadeOutAt >= 0 && pos >= s.FadeOutAt)
                    g *= s.FadeOutFrames > 0
                             ? std::max(0.0f, 1.0f - float(pos - s.FadeOutAt) / float(s.FadeOutFrames))
                             : 0.0f;
                // At unity gain the frame is left untouched.
                if (g == 1.0f)
                    continue;
                for (std::uint32_t c = 0; c < chans; ++c)
                    x[std::size_t(i) * chans + c] *= g;
            }
        },
        1);
}

std::int64_t FrameBytes(sl::Handle ch)
{
    sl::ChannelInfo info;
    // Falls back to 8 bytes when the channel gives no info.
    if (!sl::channelInfo(ch, info))
        return 8;
    return std::int64_t(info.bytesPerSample) * std::max<std::uint32_t>(1, info.channels);
}

// Whole frames of ch, never negative.
std::int64_t SecToBytes(sl::Handle ch, double ASec)
{
    const std::int64_t fb = FrameBytes(ch);
    // Example: with 8-byte frames, 1001 bytes round down to 1000.
    return std::max<std::int64_t>(0, sl::channelSecondsToBytes(ch, ASec)) / fb * fb;
}

std::int64_t MsToBytes(sl::Handle ch, std::int64_t AMs)
{
    return SecToBytes(ch, double(AMs) / 1000.0);
}

std::int64_t BytesToFrames(sl::Handle ch, std::int64_t ABytes)
{
    return ABytes / FrameBytes(ch);
}

// The fade-out that ends at AEnd (bytes of ch), counted from the element's start AStart; returns the
// seconds from AStart to where the next element starts: the mix time before AEnd, or AEnd when that is
// not positive.
double SetTail(sl::Handle ch, std::int64_t AStart, std::int64_t AEnd, const TTeaserSettings &ASet,
               TElementShape &AShape)
{
    const std::int64_t fadeOut = MsToBytes(ch, ASet.FadeOut);
    // The fade-out starts fadeOut before AEnd, but never before AStart. Example at 48000 Hz with
    // 8-byte frames, FadeOut 500, Mix 1000, AStart 0 and AEnd 960000 (2.5 s): the fade starts at
    // frame 96000 and lasts 24000 frames, next is 576000, and 1.5 s is returned.
    AShape.FadeOutAt = BytesToFrames(ch, std::max(AStart, AEnd - fadeOut) - AStart);
    AShape.FadeOutFrames = BytesToFrames(ch, fadeOut);
    const std::int64_t mix = MsToBytes(ch, ASet.Mix);
    // A mix at least as long as the element falls back to AEnd.
    const std::int64_t next = AEnd - mix > 0 ? AEnd - mix : AEnd;
    return sl::channelBytesToSeconds(ch, std::max<std::int64_t>(0, next - AStart));
}

QString StripSubfolderStar(const QString &S)
{
    return S.endsWith(u'*') ? S.left(S.size() - 1) : S;
}

// A source is a file when it is neither a folder nor a list of files.
bool IsTeaserSourceFile(const QString &S)
{
    return !S.endsWith(u'*') && !QFileInfo(S).isDir() && !IsM3UFile(S);
}

// "path*" + flags: 8 ignore repeat protection, 1 random order, 4 subfolders (a trailing "*").
QString MakeTrackListItem(const QString &APath, bool ARandom)
{
    // A trailing '*' asks for subfolders. The star is stripped before the flags are appended in
    // upper-case hex.
    const bool sub = APath.endsWith(u'*');
    const int flags =
        orvanta::tlfIgnoreRepeatRules | (ARandom ? orvanta::tlfRandom : 0) | (sub ? orvanta::tlfSubfolders : 0);
    return StripSubfolderStar(APath) + u'*' + QString::number(flags, 16).toUpper();
}

QString ResolveTrackListItem(const QString &AItem)
{
    if (!IsTrackListItem(AItem))
        return AItem;
    TTrackList *list = TeaserTrackList.load();
    // Each call draws the next file from the list. Without a track list the result is empty, and
    // the element is skipped.
    return list ? list->GetNextTrack(AItem, true, true) : QString();
}

QString ElementFile(const QString &ASource, bool ARandom)
{
    // An empty source yields no file and so no element.
    if (ASource.isEmpty() || IsTeaserSourceFile(ASource))
        return ASource;
    return ResolveTrackListItem(MakeTrackListItem(ASource, ARandom));
}

sl::Handle OpenElement(const QString &AFile)
{
    return AFile.isEmpty() ? 0 : sl::streamCreateFile(AFile.toStdString(), 0, 0, kElementFlags);
}

QStringList UpcomingLines(const QString &AUpcoming)
{
    QStringList l;
    // Lines may end in CR LF, and empty lines are dropped.
    for (QString s : AUpcoming.split(u'\n', Qt::SkipEmptyParts)) {
        if (s.endsWith(u'\r'))
            s.chop(1);
        if (!s.isEmpty())
            l << s;
    }
    return l;
}

void FindAutoHookWith(const TTeaserSettings &set, sl::Handle AStream, TPlaylistEntry &AEntry, const QString &AFile,
                      int AHookMs)
{
    // A longer window would only give a hook that is refused.
    if (!AStream || AHookMs <= 0 || AHookMs > kMaxHookMs)
        return;
    const std::int64_t fb = FrameBytes(AStream);
    const std::int64_t window = MsToBytes(AStream, AHookMs);
    TTrackScanner scanner(set.Threshold, set.ThresholdEnd, 0, 0, set.Prescan, AEntry.Level);
    scanner.SetChannel(AStream);
    const TTrackScanData d = scanner.Scan(AFile, stSilence);
    // usable is the audio between the leading and trailing silence, and the window is searched in
    // its middle 80%.
    const std::int64_t usable = d.length_bytes - d.start_bytes - d.end_bytes;
    const std::int64_t lo = d.start_bytes + usable / 10;
    const std::int64_t span = usable - 2 * (usable / 10);
    // Example: usable 10,000,000 bytes puts lo at start + 1,000,000 with a span of 8,000,000. A 20
    // s window at 48000 Hz with 8-byte frames is 7,680,000 bytes, which leaves 40,000 start
    // frames.
    const std::int64_t room = (span - window) / fb; // frames the window can start at
    // Sized in floats, since element streams decode to 32-bit float.
    std::vector<float> buf(std::size_t(window / 4));
    double best = 0;
    std::int64_t bestPos = -1;
    // Five random candidates are tried, and the one with the highest RMS wins.
    for (int n = 0; n < 5 && window > 0; ++n) {
        // No room for a random choice: the window starts at lo.
        const std::int64_t shift = room > 0 ? QRandomGenerator::global()->bounded(qint64(room)) * fb : 0;
        const std::int64_t cand = lo / fb * fb + shift;
        if (!sl::channelSetPosition(AStream, cand, sl::SeekMode::Scan))
            continue;
        const std::int64_t got = sl::channelGetData(AStream, buf.data(), std::uint32_t(window));
        if (got <= 0)
            continue;
        double sum = 0;
        const std::size_t count = std::size_t(got / 4);
        for (std::size_t i = 0; i < count; ++i)
            sum += double(buf[i]) * buf[i];
        const double rms = std::sqrt(sum / double(count));
        if (rms > best) {
            best = rms;
            bestPos = cand;
        }
    }
    // Rewinds to the start of the audio after probing.
    sl::channelSetPosition(AStream, d.start_bytes, sl::SeekMode::Scan);
    if (bestPos < 0)
        return;
    const int fileMs = int(sl::channelBytesToSeconds(AStream, std::max<std::int64_t>(0, d.length_bytes)) * 1000.0);
    // The hook is clamped to the file's length in ms.
    AEntry.HookIn = std::clamp(int(sl::channelBytesToSeconds(AStream, bestPos) * 1000.0), 0, fileMs);
    AEntry.HookOut = std::clamp(AEntry.HookIn + AHookMs, 0, fileMs);
}

// One prepared element.
struct TChan
{
    sl::Handle H = 0;
    std::uint32_t MS = 0;       // ms it plays in the mixer; 0 = to its end
    std::uint32_t FullLen = 0;  // ms of its playable part
    std::uint32_t StartPos = 0; // ms in its file where the playable part starts
    double ChainSec = -1;       // seconds from its start to where the next element starts; -1 = none
};

// Builds and queues every element after the start element on its own thread. Queued elements stay
// in FChanList2 until destruction, and the destructor frees every handle listed there.
class TTeaserLoader final : public QThread
{
public:
    TTeaserLoader(const TTeaser &ATeaser, sl::Handle AMixer, const TTeaserSettings &ASettings);
    ~TTeaserLoader() override;

    sl::Handle Mixer() const { return FMixer; }
    const TTeaserSettings &Settings() const { return FSet; }
    // The mixer keeps playing (silence) while this is false: it must not end before the last element.
    const std::shared_ptr<std::atomic<bool>> &KeeperDone() const { return FKeeperDone; }
    float Gain(const TPlaylistEntry &AEntry) const;
    // The next element starts this many seconds after the start element's start.
    void SetFirstChain(double ASeconds) { FNextStart = SecToBytes(FMixer, ASeconds); }
    void StopThread();
    bool Done() const { return FEndChan.load() != 0; }
    bool State(std::int64_t &APos, std::int64_t &ALen);

    static std::mutex ListLock;
    static std::vector<TTeaserLoader *> Live;

protected:
    void run() override;

private:
    void Build();
    TChan EndElement();
    TChan TransitionElement();
    TChan HookElement(const QString &AFile, bool &AValid);
    QString NextHookTrack();
    int SourceBound();
    TPlaylistEntry ReadEntry(const QString &AFile) const;
    TTrackScanData ScanOn(sl::Handle ch, const QString &AFile, double ALevel) const;
    void Queue(TChan &AChan);
    void Log(const QString &S) const { TeaserLog(FSet.Log, S); }

    TTeaser Q;
    std::vector<TChan> FChanList2;
    std::mutex FLock;
    sl::Handle FMixer;
    QStringList FUpcoming;
    // 0 while building. After run, -1 when nothing was queued, otherwise the handle of the last
    // queued element.
    std::atomic<std::int64_t> FEndChan{0};
    TTeaserSettings FSet;
    TReadTrackInfoFn FReader;
    std::shared_ptr<std::atomic<bool>> FKeeperDone = std::make_shared<std::atomic<bool>>(false);
    std::int64_t FNextStart = 0; // mixer bytes where the next element starts
    // -1 until SourceBound has counted the source.
    int FSourceBound = -1;
};

std::mutex TTeaserLoader::ListLock;
std::vector<TTeaserLoader *> TTeaserLoader::Live;

TTeaserLoader::TTeaserLoader(const TTeaser &ATeaser, sl::Handle AMixer, const TTeaserSettings &ASettings)
    : Q(ATeaser)
    , FMixer(AMixer)
    , FSet(ASettings)
    , FReader(orvanta::trackInfoReader())
{
    // Counts loaders constructed and not yet destroyed.
    ++BuildersAlive;
    std::lock_guard<std::mutex> g(ListLock);
    Live.push_back(this);
}

TTeaserLoader::~TTeaserLoader()
{
    // run must end before the list is walked and the keeper is released.
    wait();
    // Elements the mixer never freed (it was freed before they ended, or before they were queued).
    std::lock_guard<std::mutex> g(FLock);
    for (const TChan &c : FChanList2)
        sl::channelFree(c.H);
    // Ends the keeper even when run never started.
    FKeeperDone->store(true);
    --BuildersAlive;
}

void TTeaserLoader::StopThread()
{
    {
        std::lock_guard<std::mutex> g(ListLock);
        // Removed from Live first, so lookups by mixer no longer find it. The interruption then
        // ends Build and NextHookTrack at their next check.
        Live.erase(std::remove(Live.begin(), Live.end(), this), Live.end());
    }
    requestInterruption();
}

float TTeaserLoader::Gain(const TPlaylistEntry &AEntry) const
{
    double g = 0;
    GetEntryReplayGain(AEntry, FSet.RGType, FSet.GainRG, FSet.GainNoRG, g);
    // Example: replay gain -3.4 dB and level 0 round to -3 dB, a factor of about 0.708. The sum is
    // clamped to ±50 dB.
    const double r = std::clamp<double>(std::round(g + AEntry.Level), -50, 50);
    return float(std::pow(10.0, r / 20.0));
}

TPlaylistEntry TTeaserLoader::ReadEntry(const QString &AFile) const
{
    TPlaylistEntry e;
    e.Filename = AFile;
    if (FReader)
        FReader(AFile, e);
    return e;
}

TTrackScanData TTeaserLoader::ScanOn(sl::Handle ch, const QString &AFile, double ALevel) const
{
    TTrackScanner scanner(FSet.Threshold, FSet.ThresholdEnd, 0, 0, FSet.Prescan, ALevel);
    scanner.SetChannel(ch);
    const TTrackScanData d = scanner.Scan(AFile, stSilence);
    // Leaves the channel at the first audio after the leading silence.
    sl::channelSetPosition(ch, d.start_bytes, sl::SeekMode::Scan);
    return d;
}

void TTeaserLoader::run()
{
    orvanta::SetCurrentThreadName(QStringLiteral("TeaserLoader"));
    try {
        Build();
    } catch (const std::exception &e) {
        Log(QStringLiteral("TL-Error: %1").arg(QString::fromUtf8(e.what())));
    }
    Log(QStringLiteral("TL-Done"));
    {
        std::lock_guard<std::mutex> g(FLock);
        // Written under FLock, so State never sees the end handle before the list holds it.
        FEndChan.store(FChanList2.empty() ? -1 : std::int64_t(FChanList2.back().H));
    }
    // Every element is queued: the mixer may end after the last one.
    FKeeperDone->store(true);
}

void TTeaserLoader::Build()
{
    FUpcoming = UpcomingLines(Q.Upcoming);
    if (Q.Shuffle)
        ShuffleStrings(FUpcoming);
    // Slots alternate: odd slots take hooks and even ones take transitions, except that the even
    // slot i with i/2 == Cnt takes the end element. Example, Cnt 3: hook, transition, hook,
    // transition, hook, end.
    int i = 1, bad = 0;
    bool finished = false;
    while (!isInterruptionRequested() && i <= kMaxSlots && !finished) {
        TChan c;
        if (i % 2 == 0 && i / 2 == Q.Cnt) {
            c = EndElement();
            finished = true;
            Log(QStringLiteral("TL-E"));
        } else if (i % 2 == 0 || bad > kMaxBadHooks) {
            c = TransitionElement();
            Log(QStringLiteral("TL-T"));
        } else {
            const QString file = NextHookTrack();
            if (!file.isEmpty()) {
                bool valid = true;
                c = HookElement(file, valid);
                if (!valid) {
                    Log(QStringLiteral("TL-BadHook: %1").arg(file));
                    ++bad;
                    // A refused hook keeps i, so the same slot is tried again with the next track.
                    continue;
                }
                Log(QStringLiteral("TL-M"));
            }
        }
        // A slot whose element could not be opened, or for which no hook track was found, is used
        // up without an element.
        if (c.H)
            Queue(c);
        ++i;
    }
}

void TTeaserLoader::Queue(TChan &AChan)
{
    // Hand the element to the mixer at its exact position; when this thread is late it starts at once,
    // and what follows is chained from where it really starts.
    sl::SourceOptions o;
    // Fades come from the element's own DSP, so the mixer adds no ramp. The mixer frees the
    // element when it ends.
    o.flags = sl::SourceFlag::NoRampIn | sl::SourceFlag::AutoFree;
    // An MS of 0 plays the element to its end.
    o.lengthBytes = AChan.MS ? MsToBytes(FMixer, AChan.MS) : 0;
    const std::int64_t now = sl::channelPosition(FMixer);
    std::int64_t at = FNextStart;
    // Example: with FNextStart at 100000 and the mixer already at 130000, the element starts at
    // 130000, and what follows is chained from there.
    if (now > at) {
        Log(QStringLiteral("NC-Late %1").arg(now - at));
        at = now;
    }
    o.startAtBytes = at;
    Log(QStringLiteral("S-NextIn"));
    // A refused element is freed here and does not move the chain.
    if (!sl::mixerAddChannel(FMixer, AChan.H, o)) {
        sl::channelFree(AChan.H);
        return;
    }
    // The end element has ChainSec -1, so nothing is chained after it.
    if (AChan.ChainSec >= 0)
        FNextStart = at + SecToBytes(FMixer, AChan.ChainSec);
    std::lock_guard<std::mutex> g(FLock);
    FChanList2.push_back(AChan);
    Log(QStringLiteral("S-NextOut"));
}

TChan TTeaserLoader::EndElement()
{
    TChan c;
    const QString file = ElementFile(Q.E, true);
    c.H = OpenElement(file);
    if (!c.H)
        return c;
    const TPlaylistEntry e = ReadEntry(file);
    const TTrackScanData d = ScanOn(c.H, file, e.Level);
    TElementShape shape;
    shape.Gain = Gain(e);
    shape.FadeInFrames = BytesToFrames(c.H, MsToBytes(c.H, FSet.FadeIn));
    AttachShape(c.H, shape);
    // No fade-out here. MS cuts the trailing silence, and the fade-in comes from the shape.
    const double playable = std::max(0.0, d.length_sec - d.end_sec - d.start_sec);
    c.MS = c.FullLen = std::uint32_t(std::llround(playable * 1000));
    c.StartPos = std::uint32_t(std::llround(d.start_sec * 1000));
    return c;
}

TChan TTeaserLoader::TransitionElement()
{
    TChan c;
    const QString file = ElementFile(Q.T, Q.ShuffleTransition);
    c.H = OpenElement(file);
    if (!c.H)
        return c;
    const TPlaylistEntry e = ReadEntry(file);
    const std::int64_t len = std::max<std::int64_t>(0, sl::channelLength(c.H));
    TElementShape shape;
    shape.Gain = Gain(e);
    shape.FadeInFrames = BytesToFrames(c.H, MsToBytes(c.H, FSet.FadeIn));
    // A transition plays in full, and its fade-out ends at its last byte.
    c.ChainSec = SetTail(c.H, 0, len, FSet, shape);
    AttachShape(c.H, shape);
    return c;
}

TChan TTeaserLoader::HookElement(const QString &AFile, bool &AValid)
{
    TChan c;
    TPlaylistEntry e = ReadEntry(AFile);
    c.H = OpenElement(AFile);
    // An automatic hook is sought only when a hook point is missing.
    if (Q.AutoHook > 0 && (e.HookIn == -1 || e.HookOut == -1))
        FindAutoHookWith(FSet, c.H, e, AFile, Q.AutoHook);
    AValid = orvanta::IsHookValid(e);
    // An invalid hook makes Build count a bad hook. A valid one whose file failed to open leaves
    // AValid true with no handle.
    if (!AValid || !c.H) {
        if (c.H)
            sl::channelFree(c.H);
        c.H = 0;
        return c;
    }
    const std::int64_t in = MsToBytes(c.H, e.HookIn);
    const std::int64_t end = MsToBytes(c.H, e.HookOut);
    sl::channelSetPosition(c.H, in, sl::SeekMode::Scan);
    c.MS = c.FullLen = std::uint32_t(e.HookOut - e.HookIn);
    c.StartPos = std::uint32_t(e.HookIn);
    TElementShape shape;
    shape.Gain = Gain(e);
    shape.FadeInFrames = BytesToFrames(c.H, MsToBytes(c.H, FSet.FadeIn));
    // The fade-out ends at the hook-out point, and MS stops the element there in the mixer.
    c.ChainSec = SetTail(c.H, in, end, FSet, shape);
    AttachShape(c.H, shape);
    return c;
}

int TTeaserLoader::SourceBound()
{
    // One pass over the source: a source whose files all fail the duration test ends the search.
    if (FSourceBound < 0) {
        QStringList files;
        TTrackListCommon::LoadTrackList(MakeTrackListItem(Q.TrackSrc, Q.Shuffle), files);
        // At least 1, so an empty source still gets one draw.
        FSourceBound = std::max<int>(1, int(files.size()));
    }
    return FSourceBound;
}

QString TTeaserLoader::NextHookTrack()
{
    Log(QStringLiteral("TL_GNT-In"));
    QString result;
    // For "F" there are at most SourceBound draws per call. For "P" the upcoming lines are taken
    // until none are left. Any other type yields no track.
    int left = Q.TrackSrcType == u"F" ? SourceBound() : 0;
    while (!isInterruptionRequested()) {
        QString candidate;
        if (Q.TrackSrcType == u"F") {
            if (left-- > 0)
                candidate = ResolveTrackListItem(MakeTrackListItem(Q.TrackSrc, Q.Shuffle));
        } else if (Q.TrackSrcType == u"P") {
            if (!FUpcoming.isEmpty())
                candidate = FUpcoming.takeFirst();
        }
        if (candidate.isEmpty())
            break;
        const qint64 d = GetTrackDuration(candidate);
        // A track is taken only if its file exists and its duration lies strictly between
        // ExcludeShort and ExcludeLong.
        if (QFileInfo::exists(candidate) && FSet.ExcludeShort < d && d < FSet.ExcludeLong) {
            result = candidate;
            break;
        }
    }
    Log(QStringLiteral("TL_GNT-Out"));
    return result;
}

bool TTeaserLoader::State(std::int64_t &APos, std::int64_t &ALen)
{
    const std::int64_t end = FEndChan.load();
    // Returns false while the builder runs.
    if (end == 0)
        return false;
    if (end < 0) {
        // Nothing was queued: a position past the length reports the teaser as played.
        ALen = 0;
        APos = 1;
        return true;
    }
    ALen = -1;
    std::int64_t s = 0;
    {
        std::lock_guard<std::mutex> g(FLock);
        for (const TChan &c : FChanList2)
            if (std::int64_t(c.H) == end) {
                // Position and length are in ms of the end element's file. For example, StartPos
                // 1200 and FullLen 30000 give ALen 31200.
                ALen = std::int64_t(c.StartPos) + c.FullLen;
                s = c.StartPos;
            }
    }
    if (ALen == -1)
        return false;
    // Any error other than a freed handle leaves the state unknown and returns false.
    const std::int64_t p = sl::channelPosition(sl::Handle(end));
    if (p < 0) {
        // The mixer freed it when it ended: it has played to its end.
        APos = ALen;
        return sl::lastError() == sl::Error::Handle;
    }
    APos = std::int64_t(sl::channelBytesToSeconds(sl::Handle(end), p) * 1000.0);
    // True only once playback has passed the element's start point, for example 5000 > 1200.
    return s < APos;
}

// Called from the mixer's free sync. StopThread unregisters the loader, and ownership then passes
// to FreeThreadInBackground.
void ReleaseLoader(TTeaserLoader *ALoader)
{
    const bool log = ALoader->Settings().Log;
    TeaserLog(log, QStringLiteral("S-ReleaseIn"));
    ALoader->StopThread();
    FreeThreadInBackground(std::unique_ptr<QThread>(ALoader), 0);
    TeaserLog(log, QStringLiteral("S-ReleaseOut"));
}

// Zeros until the builder has queued its last element, so that the mixer cannot end in between.
sl::Handle CreateKeeper(const std::shared_ptr<std::atomic<bool>> &ADone)
{
    // Decodes at the mixer's rate and returns zeros until the builder sets ADone, then ends.
    return sl::streamCreate(kMixerRate, 2, sl::StreamFlag::Decode | sl::StreamFlag::Float,
                            [ADone](void *buf, std::uint32_t bytes) -> std::uint32_t {
                                if (ADone->load(std::memory_order_acquire))
                                    return sl::StreamProcEnd;
                                std::fill_n(static_cast<char *>(buf), bytes, char(0));
                                return bytes;
                            });
}

// Puts the start element (or 0.1 s of silence without one) at the mixer's start; returns the seconds
// after which the next element starts.
double PlaceStartElement(TTeaserLoader &ALoader, const TTeaser &Q, std::uint32_t AFlags)
{
    const TTeaserSettings &set = ALoader.Settings();
    const sl::Handle mixer = ALoader.Mixer();
    const QString file = ElementFile(Q.S, true);
    sl::Handle ch = OpenElement(file);
    std::int64_t len = 0, mixlen = 0;
    TElementShape shape;
    if (ch) {
        TPlaylistEntry e;
        e.Filename = file;
        if (const TReadTrackInfoFn reader = orvanta::trackInfoReader())
            reader(file, e);
        TTrackScanner scanner(set.Threshold, set.ThresholdEnd, 0, 0, set.Prescan, e.Level);
        scanner.SetChannel(ch);
        const TTrackScanData d = scanner.Scan(file, set.CutSilence ? stSilence : 0);
        sl::channelSetPosition(ch, d.start_bytes, sl::SeekMode::Scan);
        // len is the end of the audio before the trailing silence, counted from the file's start
        // like the channel position after the seek.
        len = MsToBytes(ch, std::llround((d.length_sec - d.end_sec) * 1000));
        // Example: FadeOut 500, Mix 1000 and 180 s of playable audio give 181.5 s in the mixer.
        const double mixSec = (set.FadeOut + set.Mix) / 1000.0 + std::max(0.0, d.length_sec - d.start_sec - d.end_sec);
        mixlen = MsToBytes(mixer, std::llround(mixSec * 1000));
        shape.Gain = ALoader.Gain(e);
    } else {
        // Silence at 44100 Hz, with the caller's AutoFree flag stripped and Decode added. The tail
        // then sits at 100 ms and the mixer length is 1 s; with FadeOut and Mix at 0, the next
        // element starts after 0.1 s.
        ch = sl::streamCreate(44100, 2, (AFlags & ~sl::StreamFlag::AutoFree) | sl::StreamFlag::Decode,
                              [](void *buf, std::uint32_t bytes) -> std::uint32_t {
                                  std::fill_n(static_cast<char *>(buf), bytes, char(0));
                                  return bytes;
                              });
        // No element could be placed, so the next one starts at 0.
        if (!ch)
            return 0;
        len = MsToBytes(ch, 100);
        mixlen = MsToBytes(mixer, 1000);
    }
    const std::int64_t startBytes = std::max<std::int64_t>(0, sl::channelPosition(ch));
    const double chain = SetTail(ch, startBytes, len, set, shape);
    AttachShape(ch, shape);
    sl::SourceOptions o;
    o.flags = sl::SourceFlag::AutoFree;
    o.lengthBytes = mixlen;
    if (!sl::mixerAddChannel(mixer, ch, o)) {
        sl::channelFree(ch);
        return 0;
    }
    return chain;
}

void PurgeSources(const TTeaser &Q)
{
    TTrackList *list = TeaserTrackList.load();
    if (!list)
        return;
    const auto purge = [list](const QString &ASrc, bool ARandom) {
        if (!ASrc.isEmpty() && !IsTeaserSourceFile(ASrc))
            list->PurgeTrackList(MakeTrackListItem(ASrc, ARandom));
    };
    purge(Q.S, true);
    purge(Q.T, Q.ShuffleTransition);
    purge(Q.E, true);
    // Only an unshuffled track source is purged.
    if (!Q.Shuffle && !Q.TrackSrc.isEmpty())
        list->PurgeTrackList(MakeTrackListItem(Q.TrackSrc, false));
}

} // namespace

std::uint32_t CreateTeaserStream(const QString &AItem, std::uint32_t AFlags, const QString &AUpcoming)
{
    // Stays 900 until creation ends; each return below sets its own code.
    LastTeaserError = kErrRunning;
    const TTeaserSettings set = TTeaserSettings::Current();
    TeaserLog(set.Log, AItem);
    TTeaser q;
    // A teaser without hooks would only chain transitions until its slots run out.
    if (!ParseTeaserString(AItem, q) || q.Cnt < 1) {
        LastTeaserError = kErrBadTeaser;
        return 0;
    }
    const QStringList upcoming = UpcomingLines(AUpcoming);
    // Upcoming tracks need at least Cnt lines.
    if (q.TrackSrcType == u"P" && upcoming.size() < q.Cnt) {
        LastTeaserError = kErrTooFewUpcoming;
        return 0;
    }
    q.Upcoming = upcoming.join(u'\n');
    // MixerNonStop and AutoFree are taken off the caller's flags and MixerEnd is added, so the
    // mixer ends once its sources end. The keeper stops that from happening between elements.
    const std::uint32_t mixerFlags = AFlags & ~(sl::StreamFlag::MixerNonStop | sl::StreamFlag::AutoFree);
    const sl::Handle mixer = sl::mixerCreate(kMixerRate, 2, mixerFlags | sl::StreamFlag::MixerEnd);
    if (!mixer) {
        LastTeaserError = int(sl::lastError());
        return 0;
    }
    PurgeSources(q);
    auto *loader = new TTeaserLoader(q, mixer, set);
    // Runs on the thread that frees the mixer, so the builder is unregistered when the handle is gone.
    sl::channelSetSync(mixer, sl::SyncType::Free, 0, sl::SyncFlag::MixTime,
                       [loader](sl::Handle, sl::Handle, std::uint32_t) { ReleaseLoader(loader); });
    const sl::Handle keeper = CreateKeeper(loader->KeeperDone());
    sl::SourceOptions ko;
    ko.flags = sl::SourceFlag::AutoFree | sl::SourceFlag::NoRampIn;
    if (!keeper || !sl::mixerAddChannel(mixer, keeper, ko)) {
        const int err = int(sl::lastError());
        if (keeper)
            sl::channelFree(keeper);
        sl::channelFree(mixer);
        LastTeaserError = err ? err : int(sl::Error::Unknown);
        return 0;
    }
    // The start element is placed before the thread starts, and its chain sets where the first
    // hook begins.
    loader->SetFirstChain(PlaceStartElement(*loader, q, AFlags));
    loader->start();
    LastTeaserError = 0;
    return mixer;
}

bool GetTeaserState(std::uint32_t AMixer, std::int64_t &APos, std::int64_t &ALen)
{
    // StopThread takes ListLock too, so a loader found here is not released while State runs.
    std::lock_guard<std::mutex> g(TTeaserLoader::ListLock);
    for (TTeaserLoader *l : TTeaserLoader::Live)
        if (l->Mixer() == AMixer)
            return l->State(APos, ALen);
    return false;
}

int GetLastTeaserError()
{
    return LastTeaserError;
}

QString FormatTeaserTitle(const TTeaser &ATeaser)
{
    const bool upcoming = ATeaser.TrackSrcType == u"P";
    // AutoHook is in ms and is shown as whole seconds.
    const QString hook = ATeaser.AutoHook > 0 ? QStringLiteral("AutoHook %1s").arg(ATeaser.AutoHook / 1000) : QString();
    return (PlayerIni ? PlayerIni->StrTeaser : QString())
           + QStringLiteral(" %1 %2%3T %4 %5")
                 .arg(upcoming ? QStringLiteral("upcoming") : QStringLiteral("folder"))
                 .arg(ATeaser.Cnt)
                 .arg(upcoming ? QStringLiteral("/%1").arg(ATeaser.TrackAhead) : QString())
                 .arg(ATeaser.Shuffle ? QStringLiteral("shuffle") : QStringLiteral("order"), hook);
}

namespace orvanta {

void SetTeaserTrackList(TTrackList *AList)
{
    TeaserTrackList.store(AList);
}

bool IsHookValid(const TPlaylistEntry &AEntry)
{
    // Example: hook-in 10000 with hook-out 30999 passes, but 31000 does not.
    return AEntry.HookIn != -1 && AEntry.HookOut != -1 && AEntry.HookIn < AEntry.HookOut
           && AEntry.HookOut - AEntry.HookIn <= kMaxHookMs;
}

void FindAutoHook(std::uint32_t AStream, TPlaylistEntry &AEntry, const QString &AFile, int AHookMs)
{
    // The settings are read anew for each call.
    FindAutoHookWith(TTeaserSettings::Current(), AStream, AEntry, AFile, AHookMs);
}

bool TeaserBuilderDone(std::uint32_t AMixer)
{
    std::lock_guard<std::mutex> g(TTeaserLoader::ListLock);
    for (TTeaserLoader *l : TTeaserLoader::Live)
        if (l->Mixer() == AMixer)
            return l->Done();
    // Also false when no loader is running for this mixer.
    return false;
}

int TeaserBuildersAlive()
{
    return BuildersAlive.load();
}

} // namespace orvanta
