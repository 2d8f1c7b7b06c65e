#include "audio/stream/network_stream.h"

#include "audio/stream/http_fetch.h"
#include "audio/stream/podcast_feed.h"
#include "audio/stream/stream_meta.h"
#include "core/items/ov_specialitems.h"
#include "core/util/mz_utils_thread.h"
#include "platform/soundlib/soundlib.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <mutex>
#include <thread>

namespace orvanta {

// What the connect thread and the artwork download share with the stream object. Wnd and Owner are
// cleared by the object's destructor; after that the workers only clean up after themselves.
struct TNSShared
{
    std::mutex Lock;
    TMsgWindow *Wnd = nullptr;       // under Lock
    std::uint32_t PendingChan = 0;   // under Lock: handed over, not yet taken by the object
    TNetworkStream *Owner = nullptr; // main thread only
    std::atomic<bool> Abort{false};

    // Posts a notice to the internal window while the object lives; false once it is gone.
    template <class T> bool Send(T ANotice)
    {
        std::lock_guard g(Lock);
        if (!Wnd)
            return false;
        PostNotice(Wnd, std::move(ANotice));
        return true;
    }
};

} // namespace orvanta

namespace orvanta {
namespace {

// What the connect thread and the stream's syncs tell the stream object on the main thread.
struct TStatusNotice
{
    QString Text;
};
struct TErrorNotice
{
    int Code = 0;
};
struct TChannelNotice
{
    std::uint32_t Chan = 0;
};
struct TStreamNameNotice
{
    QString Name;
};
// From the channel's meta syncs, through the engine ring.
struct TMetaNotice
{
};
struct TPodcastTitleNotice
{
    QString Title;
};

std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class TConnectThrd : public QThread
{
public:
    TConnectThrd(std::shared_ptr<TNSShared> AShared, const QString &AUrl, int AAttempts, int AAttemptTimeout,
                 std::uint32_t AFlags, std::uint32_t AMixer, HWND AIntWnd)
        : FShared(std::move(AShared)), FUrl(AUrl), FAttempts(AAttempts), FAttemptTimeout(AAttemptTimeout),
          FFlags(AFlags), FMixer(AMixer), FIntWnd(AIntWnd)
    {
    }

protected:
    void run() override
    {
        SetCurrentThreadName(QStringLiteral("NSConnect"));
        int code = 0;
        if (!Connect(code)) {
            if (Chan)
                sl::channelFree(Chan);
            Chan = 0;
            if (!Terminated())
                FShared->Send(TErrorNotice{code ? code : TNetworkStream::kUnknownError});
        }
    }

private:
    bool Terminated() const { return isInterruptionRequested() || FShared->Abort.load(); }

    // Sleeps AMs, waking early when the thread is told to end.
    void Pause(int AMs)
    {
        const std::int64_t until = NowMs() + AMs;
        while (!Terminated() && NowMs() < until)
            QThread::msleep(20);
    }

    bool Connect(int &ACode)
    {
        Url = StripItemDurationSuffix(FUrl);
        Podcast = IsPodcastItem(FUrl) || Url.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive);
        if (Podcast) {
            QString episode;
            Url = ResolvePodcastUrl(Url, PodcastTitle, episode, &FShared->Abort);
            if (!Terminated())
                FShared->Send(TPodcastTitleNotice{episode});
        }
        // Speaker assignment and the library's own flags are the connection's business, not the caller's.
        const std::uint32_t flags = (FFlags & (sl::StreamFlag::Float | sl::StreamFlag::Mono)) | sl::StreamFlag::Decode
                                    | sl::StreamFlag::Status | sl::StreamFlag::Block;
        QString firstHeader;
        sl::UrlCallbacks cb;
        cb.onHeader = [&firstHeader](std::string_view AHeader) {
            if (firstHeader.isEmpty())
                firstHeader = QString::fromUtf8(AHeader.data(), qsizetype(AHeader.size()));
        };
        cb.cancel = &FShared->Abort; // a freed stream does not keep a dead connection open to its time-out
        for (int i = 0; i < std::max(1, FAttempts) && !Terminated(); ++i) {
            Chan = sl::streamCreateUrl(Url.toStdString(), flags, cb);
            if (Chan)
                break;
            ACode = int(sl::lastError());
            if (i + 1 < FAttempts)
                Pause(FAttemptTimeout);
        }
        if (!Chan || Terminated())
            return false;
        if (!firstHeader.isEmpty())
            FShared->Send(TStatusNotice{firstHeader});
        if (!WaitBuffering()) {
            if (!Terminated())
                ACode = int(sl::Error::Timeout);
            return false;
        }
        if (Terminated())
            return false;
        sl::SourceOptions o;
        o.flags = sl::SourceFlag::AutoFree;
        if (!sl::mixerAddChannel(FMixer, Chan, o)) {
            ACode = int(sl::lastError());
            return false;
        }
        ReadStreamName();
        if (Terminated())
            return false;
        const HWND wnd = FIntWnd;
        for (const auto type : {sl::SyncType::Meta, sl::SyncType::OggChange})
            sl::channelSetSync(Chan, type, 0, 0, [wnd](sl::Handle, sl::Handle, std::uint32_t) {
                PostEngineNotice(wnd, TMetaNotice{});
            });
        if (Terminated())
            return false;
        std::lock_guard g(FShared->Lock);
        if (!FShared->Wnd)
            return false;
        FShared->PendingChan = Chan;
        PostNotice(FShared->Wnd, TChannelNotice{Chan});
        return true;
    }

    bool WaitBuffering()
    {
        std::int64_t total = sl::streamFilePosition(Chan, sl::FilePos::End);
        // The library sizes its buffer for 320 kbit/s; a server that announces its rate fills less of it.
        const int kbps = AnnouncedBitrate(sl::channelTags(Chan, sl::TagKind::Icy));
        if (kbps > 0 && total > 0)
            total = std::min<std::int64_t>(total, std::int64_t(kbps) * 125 * sl::config(sl::Option::NetBuffer) / 1000);
        const std::int64_t limit = 2 * sl::config(sl::Option::NetReadTimeout);
        const std::int64_t start = NowMs();
        int fill = 0;
        do {
            const std::int64_t down = sl::streamFilePosition(Chan, sl::FilePos::Download);
            const std::int64_t cur = sl::streamFilePosition(Chan, sl::FilePos::Current);
            if (total == -1 || down == -1 || cur == -1)
                return true;
            fill = total > 0 ? int((down - cur) * 100 / total) : 1;
            FShared->Send(TStatusNotice{QStringLiteral("Buffering: %1%").arg(fill)});
            // A download that has ended (a short file) fills no further.
            if (sl::streamFilePosition(Chan, sl::FilePos::Connected) == 0)
                return true;
            QThread::msleep(50);
        } while (fill <= 90 && !Terminated() && NowMs() - start < limit);
        return fill > 90 && !Terminated();
    }

    void ReadStreamName()
    {
        const auto icy = sl::channelTags(Chan, sl::TagKind::Icy);
        const auto http = sl::channelTags(Chan, sl::TagKind::Http);
        FShared->Send(TStreamNameNotice{StreamNameFromHeaders(icy, http, Podcast, PodcastTitle)});
    }

    std::shared_ptr<TNSShared> FShared;
    const QString FUrl;
    const int FAttempts, FAttemptTimeout;
    const std::uint32_t FFlags, FMixer;
    const HWND FIntWnd;

public:
    bool Podcast = false;
    QString PodcastTitle;
    sl::Handle Chan = 0;
    QString Url;
};

} // namespace
} // namespace orvanta

using orvanta::HWND;
using orvanta::TMsgWindow;

TNetworkStream::TNetworkStream(const QString &AUrl, int AStreamID, HWND ANotifyWnd, int ABuffer, int ATimeout)
    : FUrl(AUrl), FStreamID(AStreamID), FNotifyWnd(ANotifyWnd), FShared(std::make_shared<orvanta::TNSShared>())
{
    sl::setConfig(sl::Option::NetPrebuffer, 0);
    if (ABuffer != -1)
        sl::setConfig(sl::Option::NetBuffer, ABuffer);
    if (ATimeout != -1)
        sl::setConfig(sl::Option::NetReadTimeout, ATimeout);
    FIntWnd = std::make_unique<TMsgWindow>();
    ListenToWorkers();
    FShared->Wnd = FIntWnd.get();
    FShared->Owner = this;
}

TNetworkStream::~TNetworkStream()
{
    Close();
}

void TNetworkStream::DeleteLater(std::unique_ptr<TNetworkStream> AStream)
{
    if (!AStream)
        return;
    AStream->Close();
    if (!QCoreApplication::instance())
        return;
    std::shared_ptr<TNetworkStream> keep(AStream.release());
    QTimer::singleShot(0, QCoreApplication::instance(), [keep] {});
}

void TNetworkStream::Close()
{
    FNotifyWnd = 0;
    OnError = nullptr;
    if (!FShared->Owner)
        return;
    std::uint32_t pending = 0;
    {
        std::lock_guard g(FShared->Lock);
        FShared->Wnd = nullptr;
        pending = FShared->PendingChan;
        FShared->PendingChan = 0;
    }
    FShared->Owner = nullptr;
    FShared->Abort.store(true);
    if (FChan)
        sl::channelFree(FChan);
    if (pending && pending != FChan)
        sl::channelFree(pending);
    FChan = 0;
    // The connect thread ends by itself (a connection in progress gives up on the abort) and is freed then.
}

std::uint32_t TNetworkStream::StreamCreate(std::uint32_t AFlags, int AAttempts, int AAttemptTimeout,
                                           std::uint32_t AMixer)
{
    if (!AMixer)
        AMixer = sl::mixerCreate(96000, 2, AFlags);
    FMixer = AMixer;
    FAttempts = AAttempts;
    FFlags = AFlags;
    FAttemptTimeout = AAttemptTimeout;
    auto thrd = std::make_unique<orvanta::TConnectThrd>(FShared, FUrl, FAttempts, FAttemptTimeout, FFlags, FMixer,
                                               FIntWnd->Handle());
    orvanta::TConnectThrd *raw = thrd.get();
    QObject::connect(raw, &QThread::finished, raw, &QObject::deleteLater);
    thrd.release()->start();
    return FMixer;
}

void TNetworkStream::ListenToWorkers()
{
    using namespace orvanta;
    // A handler may meet a stream being closed: report, never throw into the event loop.
    auto guarded = [](const auto &AWork) {
        try {
            AWork();
        } catch (const std::exception &e) {
            qWarning("Network stream: %s", e.what());
        }
    };
    FIntWnd->On<TStatusNotice>([this, guarded](const TStatusNotice &n) { guarded([&] { SetStatus(n.Text); }); });
    FIntWnd->On<TErrorNotice>([this, guarded](const TErrorNotice &n) { guarded([&] { SetErrCode(n.Code); }); });
    FIntWnd->On<TChannelNotice>([this, guarded](const TChannelNotice &n) {
        guarded([&] {
            {
                std::lock_guard g(FShared->Lock);
                FShared->PendingChan = 0;
            }
            SetStatus(QString());
            FChan = n.Chan;
            if (FNotifyWnd) {
                Notify(nkConnected);
                PostEngineNotice(FIntWnd->Handle(), TMetaNotice{});
            }
        });
    });
    FIntWnd->On<TStreamNameNotice>([this](const TStreamNameNotice &n) { FStreamName = n.Name; });
    FIntWnd->On<TMetaNotice>([this, guarded](const TMetaNotice &) { guarded([&] { UpdateMeta(); }); });
    FIntWnd->On<TPodcastTitleNotice>([this](const TPodcastTitleNotice &n) {
        FIsPodcast = true;
        FPodcastStreamTitle = n.Title;
    });
}

void TNetworkStream::Notify(TNoticeKind AKind)
{
    if (FNotifyWnd)
        orvanta::PostEngineNotice(FNotifyWnd, TNotice{AKind, FStreamID});
}

void TNetworkStream::SetErrCode(int ACode)
{
    FErrCode = ACode;
    Notify(nkError);
    // The handler may let go of this stream (an engine ends): call a copy.
    if (const auto handler = OnError)
        handler();
}

void TNetworkStream::SetStatus(const QString &AText)
{
    FStatus = AText;
    Notify(nkStatus);
}

void TNetworkStream::UpdateMeta()
{
    if (!FChan)
        return;
    QString title;
    bool shoutcast = false;
    if (FIsPodcast) {
        title = FPodcastStreamTitle;
    } else if (const auto meta = sl::channelTags(FChan, sl::TagKind::Meta); !meta.empty()) {
        bool found = false;
        title = orvanta::TitleFromShoutcastMeta(QByteArray::fromStdString(meta.front()), &found);
        if (!found) {
            SetSongTitle(QString());
            return;
        }
        shoutcast = true;
    } else if (const auto ogg = sl::channelTags(FChan, sl::TagKind::Ogg); !ogg.empty()) {
        title = orvanta::TitleFromVorbisComments(ogg);
    }
    if (shoutcast && orvanta::IsShoutcastV2(sl::channelTags(FChan, sl::TagKind::Http))) {
        const QString art = orvanta::ArtworkUrl(FUrl);
        if (!art.isEmpty())
            FetchArtwork(art);
    }
    SetSongTitle(title);
}

void TNetworkStream::FetchArtwork(const QString &AUrl)
{
    // Off the main thread: a slow server must not hold the station's windows and timers.
    std::thread([shared = FShared, AUrl] {
        orvanta::SetCurrentThreadName(QStringLiteral("NSArtwork"));
        orvanta::THttpFetchOptions o;
        o.MaxBytes = 16777216;
        o.RequireLength = true;
        o.Abort = &shared->Abort;
        orvanta::THttpFetchResult r = orvanta::HttpFetch(AUrl, o);
        if (!r.Ok || shared->Abort.load())
            return;
        QueueInMainThread([shared, body = std::move(r.Body)] {
            if (shared->Owner)
                shared->Owner->FArtwork = body;
        });
    }).detach();
}

void TNetworkStream::SetSongTitle(const QString &ATitle)
{
    const bool wasEmpty = FSongTitle.isEmpty();
    FSongTitle = ATitle;
    if (!FNotifyWnd)
        return;
    const int delay = orvanta::TitleDelayMs(int(sl::config(sl::Option::NetBuffer)),
                                   sl::streamFilePosition(FChan, sl::FilePos::Current),
                                   sl::streamFilePosition(FChan, sl::FilePos::Download));
    if (FTitleTimer)
        *FTitleTimer = true;
    FTitleTimer.reset();
    FLastTitleDelay = 0;
    if (wasEmpty || DisableTitleSync || !QCoreApplication::instance()) {
        Notify(nkTitle);
        return;
    }
    // The notice is due when the audio that carries the title is heard, even if the stream is gone by then.
    FLastTitleDelay = delay;
    auto cancelled = std::make_shared<bool>(false);
    FTitleTimer = cancelled;
    QTimer::singleShot(delay, QCoreApplication::instance(),
                       [cancelled, wnd = FNotifyWnd, id = FStreamID] {
                           if (!*cancelled)
                               orvanta::PostEngineNotice(wnd, TNotice{nkTitle, id});
                       });
}

bool TNetworkStream::CheckStream()
{
    if (!FChan)
        return false;
    const std::int64_t now = orvanta::NowMs();
    // The decoder keeps its own audio ahead of the download buffer, so a live stream's buffer may read
    // empty while data flows: the buffer counts as empty only when nothing arrived since the last check.
    const std::int64_t downloaded = sl::streamFilePosition(FChan, sl::FilePos::Download);
    const bool arriving = downloaded != FLastDownload;
    FLastDownload = downloaded;
    if (!BufferStateCheckEnabled || arriving || sl::streamFilePosition(FChan, sl::FilePos::Buffer) != 0)
        FBufferEmptyStartTS = 0;
    else if (FBufferEmptyStartTS == 0)
        FBufferEmptyStartTS = now;
    if (FBufferEmptyStartTS != 0 && now - FBufferEmptyStartTS > StallTimeout)
        return false;
    const sl::ChannelState st = sl::channelState(FChan);
    if (st == sl::ChannelState::Stopped)
        return false;
    if (st != sl::ChannelState::Stalled)
        FStrmStallTime = 0;
    else if (FStrmStallTime == 0)
        FStrmStallTime = now;
    if (FStrmStallTime != 0 && now - FStrmStallTime > StallTimeout)
        return false;
    if (sl::streamFilePosition(FChan, sl::FilePos::Connected) == 1
        || sl::streamFilePosition(FChan, sl::FilePos::Buffer) > 0)
        return true;
    // Closed and drained: the library decodes ahead of its download buffer, so the audio already decoded
    // still plays; the stream is over when its channel ends (Stopped above), not before.
    return st != sl::ChannelState::Stopped;
}
