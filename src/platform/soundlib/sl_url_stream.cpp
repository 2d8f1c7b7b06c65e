// Network streams. A download thread fills a byte buffer from FFmpeg's protocol layer (HTTP, ICY
// metadata, proxy); a decode thread turns it into float frames in a lock-free ring; the consumer only
// copies from that ring, so a pull never waits on the network: a dry ring makes the stream stalled.

#include "platform/soundlib/sl_ahead_channel.h"
#include "platform/soundlib/sl_config_impl.h"
#include "platform/soundlib/sl_core.h"
#include "platform/soundlib/sl_decoder.h"
#include "platform/soundlib/sl_reclaim.h"
#include "platform/soundlib/sl_stream.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

#include <pthread.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <sstream>
#include <thread>

namespace sl {

using namespace detail;

namespace {

using Clock = std::chrono::steady_clock;

// Splits a header block into lines, trimming trailing CR and LF so CRLF text gives bare lines, and
// drops empty lines: "a\r\n\r\nb" gives {"a", "b"}.
std::vector<std::string> splitLines(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        if (!line.empty())
            out.push_back(line);
    }
    return out;
}

// Downloaded bytes waiting for the decoder.
class NetBuffer
{
public:
    // The ring keeps a fixed size for its whole life: mHead is the next byte to read, mFill counts
    // bytes held, and the write position is derived as (mHead + mFill) % size.
    explicit NetBuffer(std::size_t bytes) : mRing(bytes) {}

    std::size_t capacity() const { return mRing.size(); }

    // Download thread: appends, waiting for room; false once stopped.
    bool append(const std::uint8_t *p, std::size_t n)
    {
        std::unique_lock<std::mutex> lock(mLock);
        while (n > 0) {
            // Blocks while the ring is full. A stop both wakes the wait and makes the whole append
            // fail, even if part of the data was already copied.
            mCv.wait(lock, [&] { return mStop || mFill < mRing.size(); });
            if (mStop)
                return false;
            const std::size_t tail = (mHead + mFill) % mRing.size();
            // Each copy is bounded by the input left, the free space and the bytes before the
            // ring's end, so memcpy never wraps. With size 8, head 6, fill 1 and n 5: tail 7, k =
            // min(5, 7, 1) = 1; the next pass has tail 0 and k = min(4, 6, 8) = 4.
            const std::size_t k = std::min({n, mRing.size() - mFill, mRing.size() - tail});
            std::memcpy(mRing.data() + tail, p, k);
            mFill += k;
            mDownloaded += std::int64_t(k);
            p += k;
            n -= k;
            // Wakes read() and waitFill() after each piece, not only once the whole append is
            // done.
            mCv.notify_all();
        }
        return true;
    }

    // After finish the reader still drains what is buffered, then read() returns 0.
    void finish()
    {
        std::lock_guard<std::mutex> lock(mLock);
        mEof = true;
        mCv.notify_all();
    }

    // Wakes every waiter. append() then fails at once, and read() hands out any bytes still held
    // before it returns -1.
    void stop()
    {
        std::lock_guard<std::mutex> lock(mLock);
        mStop = true;
        mCv.notify_all();
    }

    bool stopped() const
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mStop;
    }

    // Decode thread: waits for data up to the read time-out.
    std::int64_t read(std::uint8_t *buf, std::size_t n)
    {
        std::unique_lock<std::mutex> lock(mLock);
        // The time-out is read from the config on each call. A value of zero or less waits without
        // limit.
        const std::int64_t timeoutMs = configValue(Option::NetReadTimeout);
        auto ready = [&] { return mStop || mEof || mFill > 0; };
        if (timeoutMs > 0) {
            // wait_for is false only when the time ran out with nothing to read.
            if (!mCv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready))
                return -1;
        } else {
            mCv.wait(lock, ready);
        }
        // An empty ring after the wait means end of data or a stop. Plain EOF returns 0, but a
        // stop returns -1 even after EOF.
        if (mFill == 0)
            return mStop ? -1 : 0;
        n = std::min(n, mFill);
        // The read copies in at most two parts: head to ring end, then from the start. With size
        // 8, head 6 and n 4: first = 2, second = 2, and the new head is 2.
        const std::size_t first = std::min(n, mRing.size() - mHead);
        std::memcpy(buf, mRing.data() + mHead, first);
        std::memcpy(buf + first, mRing.data(), n - first);
        mHead = (mHead + n) % mRing.size();
        mFill -= n;
        mConsumed += std::int64_t(n);
        mCv.notify_all();
        return std::int64_t(n);
    }

    // Returns true once `bytes` are held, or on EOF with fewer bytes. It returns false on a stop
    // or on time-out.
    bool waitFill(std::size_t bytes, std::int64_t timeoutMs)
    {
        std::unique_lock<std::mutex> lock(mLock);
        return mCv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return mStop || mEof || mFill >= bytes; })
               && !mStop;
    }

    std::int64_t downloaded() const { std::lock_guard<std::mutex> l(mLock); return mDownloaded; }
    std::int64_t consumed() const { std::lock_guard<std::mutex> l(mLock); return mConsumed; }
    std::int64_t buffered() const { std::lock_guard<std::mutex> l(mLock); return std::int64_t(mFill); }
    bool eof() const { std::lock_guard<std::mutex> l(mLock); return mEof; }

private:
    mutable std::mutex mLock;
    std::condition_variable mCv;
    std::vector<std::uint8_t> mRing;
    std::size_t mHead = 0, mFill = 0;
    // Running totals since the connection opened; they only grow, so they serve as stream byte
    // positions.
    std::int64_t mDownloaded = 0, mConsumed = 0;
    bool mEof = false, mStop = false;
};

// Hands the buffer to the decoder as a byte source that cannot seek and has unknown size (-1). Its
// position is the count of bytes the decoder has taken, and stopping it stops the shared buffer,
// which also ends the download's append.
class NetSource : public ByteSource
{
public:
    explicit NetSource(std::shared_ptr<NetBuffer> b) : mBuf(std::move(b)) {}
    std::int64_t read(std::uint8_t *buf, std::size_t n) override { return mBuf->read(buf, n); }
    bool seek(std::int64_t) override { return false; }
    std::int64_t size() const override { return -1; }
    std::int64_t position() const override { return mBuf->consumed(); }
    bool seekable() const override { return false; }
    void stop() override { mBuf->stop(); }

private:
    std::shared_ptr<NetBuffer> mBuf;
};

// State polled by FFmpeg's interrupt callback while a blocking open or read is in progress.
struct Interrupt {
    std::atomic<bool> *stop;
    const std::atomic<bool> *cancel; // the caller's, only while connecting
    Clock::time_point deadline;
    bool useDeadline;
};

// Returning 1 aborts the blocking FFmpeg call. That happens when the stop flag or the caller's
// cancel flag is set, or when a deadline is in use and has passed.
int interruptCb(void *opaque)
{
    auto *i = static_cast<Interrupt *>(opaque);
    if (i->stop->load() || (i->cancel && i->cancel->load()))
        return 1;
    return i->useDeadline && Clock::now() > i->deadline ? 1 : 0;
}

// Owns the connection and the download thread.
class Downloader
{
public:
    // The first metadata value is read before the thread starts, so only later changes fire a Meta
    // sync. The thread starts last in the constructor body, after every member it uses is set.
    Downloader(AVIOContext *io, std::unique_ptr<Interrupt> intr, std::shared_ptr<NetBuffer> buf, UrlCallbacks cb,
               std::atomic<bool> *stopFlag)
        : mIo(io), mIntr(std::move(intr)), mBuf(std::move(buf)), mCb(std::move(cb)), mStopFlag(stopFlag)
    {
        mMeta = readOpt("icy_metadata_packet");
        mThread = std::thread([this] { run(); });
    }

    ~Downloader() { stop(); }

    // The order matters. The flag makes the interrupt callback abort a blocking read, the buffer
    // stop releases a blocked append, and the connection closes only after the thread has exited.
    // A second call, such as the one from the destructor, finds the thread already joined and mIo
    // null.
    void stop()
    {
        mStopFlag->store(true);
        mBuf->stop();
        if (mThread.joinable())
            mThread.join();
        if (mIo)
            avio_closep(&mIo);
    }

    // Returns empty when the option is missing or unset. av_opt_get allocates the string, and
    // av_free releases it.
    std::string readOpt(const char *name) const
    {
        std::uint8_t *v = nullptr;
        std::string out;
        if (mIo && av_opt_get(mIo, name, AV_OPT_SEARCH_CHILDREN, &v) >= 0 && v)
            out = reinterpret_cast<const char *>(v);
        av_free(v);
        return out;
    }

    std::string meta() const
    {
        std::lock_guard<std::mutex> l(mMetaLock);
        return mMeta;
    }

    bool connected() const { return mConnected.load(); }
    // Stays null until UrlStream::start; until then a metadata change fires no sync.
    std::atomic<Channel *> owner{nullptr};

private:
    // Reads chunks of up to 16 KiB. A negative result (error, end or interrupt) ends the loop; a
    // zero result retries. onData sees each chunk before it is queued for the decoder.
    void run()
    {
        pthread_setname_np(pthread_self(), "sl-download");
        std::vector<std::uint8_t> chunk(16384);
        while (!mStopFlag->load()) {
            const int n = avio_read_partial(mIo, chunk.data(), int(chunk.size()));
            if (n < 0)
                break;
            if (n == 0)
                continue;
            if (mCb.onData)
                mCb.onData(chunk.data(), std::uint32_t(n));
            if (!mBuf->append(chunk.data(), std::size_t(n)))
                break;
            const std::string m = readOpt("icy_metadata_packet");
            bool changed = false;
            {
                // Only the comparison and update happen under the lock; the sync fires after the
                // lock is released.
                std::lock_guard<std::mutex> l(mMetaLock);
                if (m != mMeta) {
                    mMeta = m;
                    changed = true;
                }
            }
            if (changed)
                if (Channel *c = owner.load())
                    c->fireSyncs(SyncType::Meta, 0);
        }
        // Marking the buffer finished lets the decoder drain what is left and then see the end,
        // instead of waiting for the read time-out.
        mConnected.store(false);
        mBuf->finish();
    }

    AVIOContext *mIo;
    std::unique_ptr<Interrupt> mIntr; // the connection calls back into it until closed
    std::shared_ptr<NetBuffer> mBuf;
    UrlCallbacks mCb;
    std::atomic<bool> *mStopFlag;
    mutable std::mutex mMetaLock;
    std::string mMeta;
    std::atomic<bool> mConnected{true};
    std::thread mThread;
};

class UrlStream final : public AheadChannel
{
public:
    UrlStream(std::shared_ptr<DecodeAhead> ahead, std::shared_ptr<NetBuffer> buf, std::unique_ptr<Downloader> dl,
              std::unique_ptr<std::atomic<bool>> stopFlag, std::vector<std::string> icy,
              std::vector<std::string> http, std::uint32_t flags)
        : AheadChannel(std::move(ahead), flags, false, false), mStopFlag(std::move(stopFlag)), mBuf(std::move(buf)),
          mDl(std::move(dl)), mIcy(std::move(icy)), mHttp(std::move(http))
    {
    }

    // Stops all threads before any member is destroyed.
    ~UrlStream() override { shutdown(); }

    // The owner is set before decoding starts, so metadata changes from then on reach this
    // channel's syncs.
    void start()
    {
        mDl->owner.store(this);
        mAhead->start("sl-netdecode");
    }

    // The stop order is: flag, then buffer (the decoder's blocked reads return), then the
    // decode-ahead thread, then the download thread joined and its connection closed.
    void shutdown() override
    {
        mStopFlag->store(true);
        mBuf->stop(); // the decoder's reads return at once
        mAhead->stop();
        mDl->stop();
    }

    std::int64_t filePosition(FilePos what) const override
    {
        switch (what) {
        case FilePos::Current: return mBuf->consumed();
        case FilePos::Download: return mBuf->downloaded();
        // The stream's length is unknown, so End reports the buffer's capacity in bytes.
        case FilePos::End: return std::int64_t(mBuf->capacity());
        case FilePos::Start: return 0;
        case FilePos::Connected: return mDl->connected() ? 1 : 0;
        case FilePos::Buffer: return mBuf->buffered();
        }
        return -1;
    }

    std::vector<std::string> tags(TagKind kind) const override
    {
        switch (kind) {
        case TagKind::Icy: return mIcy;
        case TagKind::Http: return mHttp;
        case TagKind::Meta: {
            const std::string m = mDl->meta();
            return m.empty() ? std::vector<std::string>{} : std::vector<std::string>{m};
        }
        // Ogg-style tags are returned only for these codecs; other codecs give none.
        case TagKind::Ogg:
            if (info.codec == CodecType::Vorbis || info.codec == CodecType::Opus || info.codec == CodecType::Flac)
                return mAhead->tags();
            return {};
        case TagKind::Tags: return mAhead->tags();
        }
        return {};
    }

private:
    // Declared first, so destroyed last: the threads of the members below read it until they end.
    std::unique_ptr<std::atomic<bool>> mStopFlag;
    // Shared with the decoder's NetSource and the Downloader; it outlives whichever of them ends
    // last.
    std::shared_ptr<NetBuffer> mBuf;
    std::unique_ptr<Downloader> mDl;
    const std::vector<std::string> mIcy, mHttp;
};

// The address FFmpeg opens: http or https with the scheme in lower case (FFmpeg matches it exactly; ours is
// matched without regard to case), "icy://" read as http. Empty for any other scheme.
std::string networkUrl(const std::string &url)
{
    const std::size_t colon = url.find("://");
    if (colon == std::string::npos)
        return {};
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (scheme == "icy")
        scheme = "http";
    if (scheme != "http" && scheme != "https")
        return {};
    return scheme + url.substr(colon);
}

// AVERROR_EXIT is what FFmpeg returns when the interrupt callback aborted, so it counts as a
// time-out here; cancellation is sorted out by the caller before this is reached.
Error mapOpenError(int err, bool timedOut)
{
    if (timedOut || err == AVERROR(ETIMEDOUT) || err == AVERROR_EXIT)
        return Error::Timeout;
    if (err == AVERROR_PROTOCOL_NOT_FOUND)
        return Error::Protocol;
    return Error::FileOpen;
}

} // namespace

// Opens the connection, prebuffers, then opens the decoder on the buffered bytes. Only after all
// of that succeeds are the download and decode threads tied to a registered channel.
Handle streamCreateUrl(const std::string &url, std::uint32_t flags, UrlCallbacks cb)
{
    if (!(flags & StreamFlag::Decode))
        return fail(Error::Device, Handle(0));
    const std::string httpUrl = networkUrl(url);
    if (httpUrl.empty())
        return fail(Error::Protocol, Handle(0)); // only network protocols: no file or pipe access by URL
    ensureFfmpegLimits();

    // Heap-allocated so its address stays fixed while ownership moves into the UrlStream. The
    // Interrupt, the Downloader and the stream all point at the same flag.
    auto stopFlag = std::make_unique<std::atomic<bool>>(false);
    const std::int64_t timeoutMs = configValue(Option::NetReadTimeout);
    // The deadline applies to the whole open only when a time-out is configured.
    auto intr = std::make_unique<Interrupt>(
        Interrupt{stopFlag.get(), cb.cancel, Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0), timeoutMs > 0});
    // FFmpeg keeps this pointer to intr for the life of the connection; intr moves into the
    // Downloader, which closes the connection before it frees intr.
    AVIOInterruptCB icb{interruptCb, intr.get()};

    const std::string proxy = configText(TextOption::Proxy);
    AVDictionary *opts = nullptr;
    av_dict_set(&opts, "user_agent", configText(TextOption::UserAgent).c_str(), 0);
    av_dict_set(&opts, "icy", "1", 0);
    // Redirects and proxies stay on these; a reply cannot send the reader to a file, pipe or other scheme.
    av_dict_set(&opts, "protocol_whitelist", proxy.empty() ? "http,https,tcp,tls" : "http,https,tcp,tls,httpproxy", 0);
    if (timeoutMs > 0)
        av_dict_set_int(&opts, "rw_timeout", timeoutMs * 1000, 0);
    if (!proxy.empty())
        av_dict_set(&opts, "http_proxy", (proxy.find("://") == std::string::npos ? "http://" + proxy : proxy).c_str(), 0);
    AVIOContext *io = nullptr;
    const int r = avio_open2(&io, httpUrl.c_str(), AVIO_FLAG_READ, &icb, &opts);
    av_dict_free(&opts);
    const std::atomic<bool> *cancelFlag = cb.cancel;
    // Cleared before cb moves into the Downloader, so the download thread never holds the caller's
    // flag.
    cb.cancel = nullptr;
    const auto cancelled = [cancelFlag] { return cancelFlag && cancelFlag->load(); };
    // Cancellation wins over any other cause; otherwise a passed deadline counts as a time-out.
    if (r < 0)
        return fail(cancelled() ? Error::Cancelled : mapOpenError(r, intr->useDeadline && Clock::now() > intr->deadline),
                    Handle(0));
    // From now on only a stop interrupts the connection; reads time out by rw_timeout. The caller's flag
    // may go away once we return, so the download thread never reads it.
    intr->useDeadline = false;
    intr->cancel = nullptr;

    std::vector<std::string> icy, http;
    {
        std::uint8_t *v = nullptr;
        // The ICY headers become one line each. The HTTP list is the Content-Type line, when the
        // server gave one, followed by the same ICY lines.
        if (av_opt_get(io, "icy_metadata_headers", AV_OPT_SEARCH_CHILDREN, &v) >= 0 && v)
            icy = splitLines(reinterpret_cast<const char *>(v));
        av_freep(&v);
        if (av_opt_get(io, "mime_type", AV_OPT_SEARCH_CHILDREN, &v) >= 0 && v && *v)
            http.push_back(std::string("Content-Type: ") + reinterpret_cast<const char *>(v));
        av_freep(&v);
        http.insert(http.end(), icy.begin(), icy.end());
    }
    // Headers reach onHeader only when the Status flag is set.
    if ((flags & StreamFlag::Status) && cb.onHeader)
        for (const auto &h : http)
            cb.onHeader(h);

    const std::int64_t netMs = configValue(Option::NetBuffer);
    // The buffer holds NetBuffer × 40 bytes, and never less than 64 KiB: 5000 gives 200000 bytes,
    // 1000 gives 65536.
    auto buf = std::make_shared<NetBuffer>(std::size_t(std::max<std::int64_t>(65536, netMs * 40)));
    auto dl = std::make_unique<Downloader>(io, std::move(intr), buf, std::move(cb), stopFlag.get());
    // The prebuffer is a percentage of capacity, capped at 64 KiB: capacity 200000 at 75 gives
    // 150000, capped to 65536.
    const std::size_t prebuf = std::min<std::size_t>(buf->capacity() * std::size_t(configValue(Option::NetPrebuffer)) / 100, 65536);
    // Without a read time-out the prebuffer wait is bounded at one hour.
    const auto fillUntil = Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 3600000);
    bool filled = false;
    // Waits in 50 ms steps so cancellation, a stop, EOF and the deadline are checked between
    // waits.
    while (!(filled = buf->waitFill(prebuf, 50)) && !buf->eof() && !buf->stopped() && !cancelled()
           && Clock::now() < fillUntil) {
    }
    // A stream that ended before reaching the prebuffer target is still decoded; only a time-out,
    // stop or cancellation fails here.
    if (!filled && !buf->eof()) {
        dl->stop();
        return fail(cancelled() ? Error::Cancelled : Error::Timeout, Handle(0));
    }
    auto dec = std::make_unique<Decoder>();
    // Without a read time-out, the decoder open is bounded by the file-open time-out instead.
    const auto openBound = std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : configValue(Option::FileOpenTimeout));
    const Error e = dec->open(std::make_unique<NetSource>(buf), flags & StreamFlag::Mono, false, false,
                              Clock::now() + openBound);
    if (e != Error::Ok) {
        dl->stop();
        return fail(e, Handle(0));
    }
    // Frames to decode ahead: at 44100 Hz this is 88200 frames.
    const std::uint32_t ahead = dec->rate() * 2; // 2 s of decoded audio
    auto reader = std::make_shared<DecodeAhead>(std::move(dec), ahead, 1, false);
    auto stream = std::make_unique<UrlStream>(std::move(reader), buf, std::move(dl), std::move(stopFlag),
                                              std::move(icy), std::move(http), flags);
    UrlStream *raw = stream.get();
    const Handle h = registerChannel(std::move(stream));
    if (!h)
        return 0;
    // Threads are tied to the channel only after registration succeeded.
    raw->start();
    setError(Error::Ok);
    return h;
}

} // namespace sl
