/*
 * Runs a reader thread whose body pulls decoded audio from a private mixer, while the network
 * stream is built and notified on the main thread. Connect has the main thread run DoConnect, then
 * polls the Ready and Error flags that HandleNotice sets. StopThread raises an auto-reset event
 * that wakes WaitTerminate. The destructor stops the thread before handing the stream to
 * DeleteLater and freeing the window and the mixer.
 */
#include "audio/stream/netstream_reader.h"

#include "audio/engine/audio_engine.h"
#include "audio/stream/netstream_options.h"
#include "audio/stream/network_stream.h"
#include "core/util/mz_utils_thread.h"
#include "platform/soundlib/soundlib.h"

#include <QElapsedTimer>

#include <stdexcept>

TNetStreamReader::TNetStreamReader(const QString &ASourceURL, TNetStreamTitleNotifyEvent ATitleNotifyEvent,
                                   orvanta::IEnginePlayer *APlayback, const QString &AThreadName)
    : FSourceURL(ASourceURL), FPlayback(APlayback), FTitleNotify(std::move(ATitleNotifyEvent)),
      FThreadName(AThreadName)
{
    FWnd = std::make_unique<orvanta::TMsgWindow>();
    FWnd->On<TNetworkStream::TNotice>([this](const TNetworkStream::TNotice &n) { HandleNotice(n); });
    // A decode-only float mixer: nothing plays it, so the owner's body reads its audio from
    // Chan().
    FMixer = sl::mixerCreate(96000, 2, sl::StreamFlag::Decode | sl::StreamFlag::Float);
}

TNetStreamReader::~TNetStreamReader()
{
    // StopThread throws on a second call, so it is skipped when the owner already called it.
    if (!FStopped.load())
        StopThread();
    orvanta::StopThread(this, -1);
    // The stream is closed and its deletion deferred before the window that receives its notices
    // goes away.
    TNetworkStream::DeleteLater(std::move(FNetworkStream));
    FWnd.reset();
    if (FMixer)
        sl::channelFree(FMixer);
}

void TNetStreamReader::Free(std::unique_ptr<TNetStreamReader> &AReader)
{
    if (AReader && !AReader->Stopped())
        throw std::logic_error("Thread was not properly stopped.");
    AReader.reset();
}

QString TNetStreamReader::Caption() const
{
    QMutexLocker g(&FCaptionLock);
    return FCaption;
}

void TNetStreamReader::SetCaption(const QString &AText)
{
    QMutexLocker g(&FCaptionLock);
    FCaption = AText;
}

bool TNetStreamReader::IsStreamActive()
{
    try {
        // The stream is only touched on the main thread; if that call is aborted, the stream
        // counts as inactive.
        return RunInMainThread([this] { return FNetworkStream && FNetworkStream->CheckStream(); });
    } catch (const orvanta::EMainThreadCallAborted &) {
        return false;
    }
}

bool TNetStreamReader::WaitTerminate(int AMs)
{
    std::unique_lock g(FEventLock);
    // Returns true only when StopThread set the event; clearing the flag afterwards makes the
    // event auto-reset.
    const bool set = FEventCv.wait_for(g, std::chrono::milliseconds(AMs), [this] { return FEventSet; });
    FEventSet = false; // auto-reset
    return set;
}

void TNetStreamReader::Connect()
{
    // Cleared first, so a flag left from the previous connection does not end this wait at once.
    FStreamReady = false;
    FStreamError = false;
    if (orvanta::IsMainThread())
        throw std::logic_error("NetStreamReader connect from main thread");
    try {
        RunInMainThread([this] { DoConnect(); });
    } catch (const orvanta::EMainThreadCallAborted &) {
        return;
    }
    QElapsedTimer t;
    t.start();
    // Polls every 100 ms until a notice marks the stream ready or failed, an interruption is
    // requested, or 20000 ms pass; StopThread wakes WaitTerminate and ends the loop at once.
    while (!FStreamReady && !FStreamError && !isInterruptionRequested() && t.elapsed() < 20000)
        if (WaitTerminate(100))
            break;
}

void TNetStreamReader::DoConnect()
{
    TNetworkStream::DeleteLater(std::move(FNetworkStream));
    SetCaption(QStringLiteral("connecting"));
    const TNetStreamOptions o = TNetStreamOptions::From(FPlayback ? FPlayback->EngineSettings() : nullptr);
    FNetworkStream = std::make_unique<TNetworkStream>(FSourceURL, 0, FWnd->Handle(), o.NetBuffer, o.NetReadTimeout);
    FNetworkStream->DisableTitleSync = o.DisableTitleSync;
    // One attempt with no pause, into the reader's own mixer.
    FNetworkStream->StreamCreate(sl::StreamFlag::Float | sl::StreamFlag::Decode, 1, 0, FMixer);
    FNetworkStream->StallTimeout = o.StreamStallTimeout;
}

void TNetStreamReader::HandleNotice(const TNetworkStream::TNotice &ANotice)
{
    if (!FNetworkStream)
        return;
    try {
        switch (ANotice.Kind) {
        case TNetworkStream::nkStatus: {
            const QString st = FNetworkStream->Status();
            SetCaption(st.isEmpty() ? QStringLiteral("buffering") : QStringLiteral("[%1]").arg(st));
            break;
        }
        case TNetworkStream::nkConnected:
            FStreamReady = true;
            SetCaption(QStringLiteral("stream ready"));
            // The buffer-empty check in CheckStream starts only once connected, so the buffering
            // phase is not taken for a stall.
            FNetworkStream->BufferStateCheckEnabled = true;
            break;
        case TNetworkStream::nkTitle:
            SetCaption(FNetworkStream->SongTitle());
            if (FTitleNotify)
                FTitleNotify(FNetworkStream->SongTitle());
            break;
        case TNetworkStream::nkError:
            FStreamError = true;
            SetCaption(QStringLiteral("Error code = %1").arg(FNetworkStream->ErrCode()));
            break;
        default:
            break;
        }
    } catch (const std::exception &e) {
        qWarning("Network stream reader: %s", e.what());
    }
}

void TNetStreamReader::StopThread()
{
    // exchange tests and sets in one step, so only the first call gets through.
    if (FStopped.exchange(true))
        throw std::logic_error("NetReaderThread already stopped");
    requestInterruption();
    {
        std::lock_guard g(FEventLock);
        FEventSet = true;
    }
    FEventCv.notify_all();
}

void TNetStreamReader::run()
{
    orvanta::SetCurrentThreadName(FThreadName);
    try {
        if (!OnExecute)
            throw std::logic_error("Execute method not defined.");
        OnExecute();
    } catch (const std::exception &e) {
        qWarning("%s: %s", qPrintable(FThreadName), e.what());
    }
}
