#pragma once

// A worker thread for code that reads a network stream itself, block by block, instead of playing it
// through a player (the stream relay, a DTMF watch). The thread owns a private 96 kHz stereo float mixer
// that nothing plays; Connect() puts a TNetworkStream into it and the owner's body (OnExecute) pulls the
// decoded audio from Chan(). The stream object itself lives on the main thread: the reader thread only
// reads the flags, the caption and IsStreamActive.

#include "audio/engine/audio_msgthread.h"
#include "audio/stream/network_stream.h"

#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class TNetworkStream;

namespace orvanta {
class IEnginePlayer;
}

using TNetStreamTitleNotifyEvent = std::function<void(const QString &ATitle)>;
using TNetReaderExecuteProc = std::function<void()>;

class TNetStreamReader : public QThread
{
public:
    // Created not started: set OnExecute, then start(). APlayback gives the network settings (may be null).
    TNetStreamReader(const QString &ASourceURL, TNetStreamTitleNotifyEvent ATitleNotifyEvent,
                     orvanta::IEnginePlayer *APlayback, const QString &AThreadName);
    // Stops and waits for the thread itself when StopThread was not called (use Free to be told).
    ~TNetStreamReader() override;

    // From the thread's body: (re)connects and waits up to 20 s for the stream to be ready or to fail.
    // Raises std::logic_error "NetStreamReader connect from main thread" on the main thread.
    void Connect();
    // Requests the end; a waiting Connect returns at once. A second call raises "NetReaderThread already
    // stopped".
    void StopThread();
    // Frees a stopped reader; raises "Thread was not properly stopped." (and keeps it) otherwise.
    static void Free(std::unique_ptr<TNetStreamReader> &AReader);

    const QString &SourceURL() const { return FSourceURL; }
    QString Caption() const;
    // A stream exists and its own check passes (asked on the main thread).
    bool IsStreamActive();
    std::uint32_t Chan() const { return FMixer; }
    bool StreamReady() const { return FStreamReady.load(); }
    bool StreamError() const { return FStreamError.load(); }
    bool Stopped() const { return FStopped.load(); }
    // Sleeps up to AMs on the terminate event; true when woken by StopThread.
    bool WaitTerminate(int AMs);

    TNetReaderExecuteProc OnExecute;

protected:
    void run() override;

private:
    void DoConnect();
    void HandleNotice(const TNetworkStream::TNotice &ANotice);
    void SetCaption(const QString &AText);

    std::unique_ptr<orvanta::TMsgWindow> FWnd;
    std::unique_ptr<TNetworkStream> FNetworkStream;
    mutable QMutex FCaptionLock;
    QString FCaption;
    const QString FSourceURL;
    orvanta::IEnginePlayer *FPlayback;
    std::mutex FEventLock;
    std::condition_variable FEventCv;
    bool FEventSet = false;
    TNetStreamTitleNotifyEvent FTitleNotify;
    std::atomic<bool> FStopped{false};
    std::uint32_t FMixer = 0;
    std::atomic<bool> FStreamReady{false};
    std::atomic<bool> FStreamError{false};
    const QString FThreadName;
};
