#include "controls/thrd_waveform.h"

#include "controls/now_playing_bar.h"
#include "core/util/mz_files.h"
#include "core/items/ov_specialitems.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QSemaphore>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

// The worker posts to the bar only under this lock, so the bar cannot go away in the middle of a post.
struct TTrackWaveFormThrd::Mailbox
{
    std::mutex lock;
    TNowPlayingBar *bar = nullptr;
};

namespace {

constexpr int kBlocksInFlight = 4;
constexpr int kRoomPollMs = 50;

// Main thread only: the generation that may still reach a bar. Workers read it to notice being superseded.
std::atomic<quint64> g_currentGeneration{0};
QPointer<TTrackWaveFormThrd> g_current; // deleted by itself once it has ended
QList<QPointer<TTrackWaveFormThrd>> g_ending;

orvanta::WaveformPeakSourceFactory &sourceFactory()
{
    static orvanta::WaveformPeakSourceFactory f = [] { return orvanta::makeSoundlibPeakSource(); };
    return f;
}

std::function<double(const QString &)> &levelReader()
{
    static std::function<double(const QString &)> r;
    return r;
}

} // namespace

TTrackWaveFormThrd::TTrackWaveFormThrd(const QString &AFN, TNowPlayingBar *ANPBar)
    : FN(AFN)
    , NPBar(std::make_shared<Mailbox>())
    , TrackLen(ANPBar->Len())
    , FGeneration(g_currentGeneration.load())
    , FRoom(std::make_shared<QSemaphore>(kBlocksInFlight))
{
    setObjectName(QStringLiteral("TrackWaveform"));
    NPBar->bar = ANPBar;
    ANPBar->WF.clear();
}

TTrackWaveFormThrd::~TTrackWaveFormThrd()
{
    requestInterruption();
    wait();
}

bool TTrackWaveFormThrd::stillWanted() const
{
    return !isInterruptionRequested() && FGeneration == g_currentGeneration.load();
}

bool TTrackWaveFormThrd::handOver(QVector<qint8> values, qint64 wfLen, bool repaint, bool final)
{
    // Wait for room so a fast decoder cannot pile up blocks faster than the window takes them; the main
    // thread is never waited for otherwise.
    while (!FRoom->tryAcquire(1, kRoomPollMs)) {
        if (!stillWanted())
            return false;
    }
    const qint64 start = I2;
    I2 += values.size();
    const quint64 generation = FGeneration;
    const double level = FLevel;
    std::shared_ptr<QSemaphore> room = FRoom;
    std::lock_guard<std::mutex> guard(NPBar->lock);
    TNowPlayingBar *bar = NPBar->bar;
    if (!bar)
        return false;
    QMetaObject::invokeMethod(
        bar,
        [bar, room, generation, level, start, wfLen, repaint, final, values = std::move(values)] {
            room->release();
            if (generation != g_currentGeneration.load())
                return; // superseded: a newer file owns the bar
            if (final) {
                bar->NeedRedraw();
                return;
            }
            bar->SetLevelChange(level);
            if (bar->WF.size() != wfLen)
                bar->WF.resize(wfLen);
            const qint64 n = std::min<qint64>(values.size(), std::max<qint64>(wfLen - start, 0));
            std::copy_n(values.constData(), n, bar->WF.data() + start);
            if (repaint) {
                bar->NeedRedraw();
                bar->repaint();
            }
        },
        Qt::QueuedConnection);
    return true;
}

void TTrackWaveFormThrd::run()
{
    if (IsLineIn(FN) || QFileInfo(FN).suffix().toLower() == QLatin1String("cda") || TrackLen > kMaxTrackLenMs)
        return;
    if (levelReader())
        FLevel = levelReader()(FN);

    std::unique_ptr<orvanta::WaveformPeakSource> source = sourceFactory()();
    QString error;
    if (!source || !source->open(FN, &error))
        return; // the bar simply shows no waveform
    const qint64 rate = source->sampleRate();
    const qint64 trackSamples = TrackLen * rate / 1000;
    const qint64 byteLen = trackSamples * 4;
    if (rate <= 0 || byteLen > kMaxByteLen || byteLen < 0)
        return;
    const qint64 wfLen = byteLen / 16 + 1;
    const qint64 lastSample = byteLen / 4 - 1;

    std::vector<float> block(static_cast<size_t>(kBlockSamples));
    qint64 pos = 0;
    qint64 lastPos = 0;
    qint64 repPos = 0;
    bool sourceEnded = false;
    for (;;) {
        // Past the end of the file the stream goes on as silence until the bar's length is covered.
        qint64 got = 0;
        while (!sourceEnded && got < kBlockSamples) {
            const long long n = source->read(block.data() + got, kBlockSamples - got);
            if (n < 0) {
                got = -1;
                break;
            }
            if (n == 0)
                sourceEnded = true;
            got += n;
        }
        if (got < 0)
            break;
        std::fill(block.begin() + got, block.end(), 0.0f);
        const qint64 readSamples = kBlockSamples;
        pos += readSamples;
        if (!stillWanted())
            break;

        const qint64 m = std::min(lastPos + readSamples - 1, lastSample);
        QVector<qint8> values;
        values.reserve(qsizetype(std::max<qint64>((m - lastPos) / 4 + 1, 0)));
        for (qint64 i = lastPos + ((4 - lastPos % 4) % 4); i <= m; i += 4) {
            const qint64 at = i - lastPos;
            if (at >= readSamples)
                break;
            const long v = std::lround(std::trunc(double(block[size_t(at)]) * 127.0));
            values.append(qint8(std::clamp(v, -127L, 127L)));
        }
        const bool done = lastPos >= m; // the block added nothing within the track's length
        lastPos = pos;
        const bool repaint = lastPos - repPos > kRepaintSamples;
        if (repaint)
            repPos = lastPos;
        if (!handOver(std::move(values), wfLen, repaint, false) || done)
            break;
    }
    if (stillWanted())
        handOver({}, wfLen, false, true);
}

void StartTrackWaveform(const QString &FileName, TNowPlayingBar *Bar)
{
    StopTrackWaveform();
    if (!Bar)
        return;
    auto *thread = new TTrackWaveFormThrd(FileName, Bar);
    g_current = thread;
    // A bar that goes away takes its waveform with it.
    std::shared_ptr<TTrackWaveFormThrd::Mailbox> mailbox = thread->NPBar;
    QObject::connect(Bar, &QObject::destroyed, thread, [thread, mailbox] {
        {
            std::lock_guard<std::mutex> guard(mailbox->lock);
            mailbox->bar = nullptr;
        }
        if (g_current == thread)
            StopTrackWaveform();
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    g_ending.append(thread);
    thread->start();
}

void StopTrackWaveform()
{
    g_currentGeneration.fetch_add(1);
    if (g_current)
        g_current->requestInterruption();
    g_current = nullptr;
    g_ending.removeAll(nullptr);
}

namespace orvanta {

void setWaveformPeakSourceFactory(WaveformPeakSourceFactory factory)
{
    sourceFactory() = factory ? std::move(factory) : [] { return makeSoundlibPeakSource(); };
}

void setWaveformLevelReader(std::function<double(const QString &)> reader)
{
    levelReader() = std::move(reader);
}

bool waitForWaveformThreads(int timeoutMs)
{
    // Their blocks need the event loop to reach the bars, so it keeps running while we wait.
    QDeadlineTimer deadline(timeoutMs);
    auto running = [] {
        return std::any_of(g_ending.cbegin(), g_ending.cend(),
                           [](const QPointer<TTrackWaveFormThrd> &t) { return t && !t->isFinished(); });
    };
    while (running() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    g_ending.removeAll(nullptr);
    return !running();
}

} // namespace orvanta
