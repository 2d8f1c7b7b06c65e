#include "platform/soundlib/sl_encode.h"

#include "platform/soundlib/sl_channel.h"
#include "platform/soundlib/sl_core.h"
#include "platform/soundlib/sl_dsp.h"
#include "platform/soundlib/sl_encode_impl.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

extern char **environ;

namespace sl {

using namespace detail;

namespace detail {
EncodeSink::~EncodeSink() = default;

bool EncodeSink::sendMeta(std::uint32_t, const void *, std::uint32_t)
{
    return fail(Error::NotAvail, false);
}
} // namespace detail

namespace {

// Runs notification procedures in order on one thread, so that none runs on a pulling or reading thread.
class Notifier
{
public:
    ~Notifier()
    {
        {
            std::lock_guard<std::mutex> g(mLock);
            mQuit = true;
        }
        mCv.notify_all();
        if (mThread.joinable())
            mThread.join();
    }
    void post(std::function<void()> f)
    {
        std::lock_guard<std::mutex> g(mLock);
        if (!mThread.joinable())
            mThread = std::thread([this] { run(); });
        mQueue.push_back(std::move(f));
        mCv.notify_all();
    }

private:
    void run()
    {
        pthread_setname_np(pthread_self(), "EncodeNotify");
        std::unique_lock<std::mutex> g(mLock);
        for (;;) {
            mCv.wait(g, [this] { return mQuit || !mQueue.empty(); });
            if (mQueue.empty())
                return;
            auto f = std::move(mQueue.front());
            mQueue.pop_front();
            g.unlock();
            f();
            g.lock();
        }
    }
    std::mutex mLock;
    std::condition_variable mCv;
    std::deque<std::function<void()>> mQueue;
    bool mQuit = false;
    std::thread mThread;
};

Notifier &notifier()
{
    static Notifier n;
    return n;
}

class Encoder : public std::enable_shared_from_this<Encoder>
{
public:
    Handle handle = 0;
    Handle channel = 0;
    Handle dsp = 0;
    pid_t pid = -1;
    int inFd = -1;
    int outFd = -1;
    std::atomic<bool> paused{false};
    std::atomic<bool> stopping{false};
    std::atomic<bool> inputDead{false};
    std::atomic<bool> outputEnded{false};
    std::atomic<std::uint64_t> bytesOut{0};
    std::atomic<std::uint64_t> bytesCast{0};

    static constexpr std::chrono::milliseconds kReadBatch{40};
    static constexpr int kWatchMs = 200;

    std::mutex writeLock; // the pulling thread's writes against closing stdin
    std::vector<std::int16_t> pcm;

    std::mutex sinkLock;
    std::shared_ptr<EncodeSink> cast;
    std::shared_ptr<ServerSink> server;
    // What the program wrote before anything was attached: an Ogg encoder's header pages, which every
    // server and listener needs first.
    std::string head;
    static constexpr std::size_t kMaxHead = 1 << 20;

    std::mutex notifyLock;
    std::shared_ptr<EncodeNotifyProc> notify; // called without any lock held
    std::uint32_t pending = 0;                  // raised while no procedure was set
    bool castLost = false;

    std::mutex procLock;
    std::condition_variable procCv;
    bool reaped = false;
    std::thread reader;

    void write(const float *samples, std::size_t count)
    {
        if (paused.load(std::memory_order_acquire) || inputDead.load(std::memory_order_acquire))
            return;
        std::lock_guard<std::mutex> g(writeLock);
        if (inFd < 0)
            return;
        if (pcm.size() < count) // grown only: a changing block size costs no clearing
            pcm.resize(count);
        std::int16_t *out = pcm.data();
        for (std::size_t i = 0; i < count; ++i) {
            // Rounded to nearest by the float unit itself: adding 1.5 × 2^23 leaves the integer in the low
            // mantissa bits. Branch-free, so the loop vectorises (lrint is a library call per sample).
            const float v = std::max(-1.0f, std::min(1.0f, samples[i])) * 32767.0f + 12582912.0f;
            std::int32_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            out[i] = std::int16_t(bits - 0x4B400000);
        }
        const char *p = reinterpret_cast<const char *>(pcm.data());
        std::size_t n = count * sizeof(std::int16_t);
        while (n > 0) {
            const ssize_t w = ::write(inFd, p, n);
            if (w > 0) {
                p += w;
                n -= std::size_t(w);
                continue;
            }
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitForRoom())
                continue;
            inputDead = true; // the program is gone; the reader reports it
            return;
        }
    }

    // A program slower than its feed (a render ahead of real time) keeps the pipe full: the feed waits on the
    // pipe itself and goes on the moment the program has read, so the program never starves. In real time
    // the pipe stays near empty and this never waits. Encoders are fed by their own pulling threads (never
    // a card's): this waits as a blocking write would, but gives up once the program's output has ended.
    bool waitForRoom()
    {
        for (;;) {
            if (outputEnded.load(std::memory_order_acquire) || stopping.load(std::memory_order_acquire))
                return false;
            pollfd p{inFd, POLLOUT, 0};
            const int ready = ::poll(&p, 1, kWatchMs);
            if (ready < 0 && errno != EINTR)
                return false;
            if (ready > 0)
                return true; // room, or a closed pipe that the write reports
        }
    }

    void raise(std::uint32_t status)
    {
        if (stopping.load())
            return;
        std::weak_ptr<Encoder> weak = weak_from_this();
        notifier().post([weak, status] {
            auto self = weak.lock();
            if (!self || self->stopping.load())
                return;
            std::shared_ptr<EncodeNotifyProc> proc;
            {
                std::lock_guard<std::mutex> g(self->notifyLock);
                proc = self->notify;
                if (!proc)
                    self->pending = status; // delivered once a procedure is set
            }
            if (proc && *proc)
                (*proc)(self->handle, status);
        });
    }

    // The cast connection failed or its server closed it: detached, reported once.
    void dropCast(const std::shared_ptr<EncodeSink> &c)
    {
        bool first = false;
        {
            std::lock_guard<std::mutex> g(sinkLock);
            if (cast == c) {
                cast.reset();
                first = !castLost;
                castLost = true;
            }
        }
        c->close();
        if (first)
            raise(EncodeNotify::Cast);
    }

    // A server drops a source that sent nothing for a while; an encoder may be quiet that long (silence
    // makes small Ogg pages), so the connection is watched also while no output comes.
    void watchCast()
    {
        std::shared_ptr<EncodeSink> c;
        {
            std::lock_guard<std::mutex> g(sinkLock);
            c = cast;
        }
        if (c && c->peerClosed())
            dropCast(c);
    }

    void readLoop()
    {
        pthread_setname_np(pthread_self(), "EncoderRead");
        std::vector<char> buf(65536);
        // An encoder writes each frame on its own; read them in batches, so that a stream costs a few reads
        // and sends a second rather than one per frame. A program running ahead of real time (a render) fills
        // its pipe within a batch's time: the nap then ends when about half of it is filled, so that the
        // program never waits for us to read.
        const auto halfPipe = std::int64_t(std::max(4096, ::fcntl(outFd, F_GETPIPE_SZ)) / 2);
        std::chrono::nanoseconds nap{0};
        auto lastRead = std::chrono::steady_clock::now();
        for (;;) {
            if (nap.count() > 0)
                std::this_thread::sleep_for(nap);
            watchCast();
            pollfd p{outFd, POLLIN, 0};
            const int ready = ::poll(&p, 1, kWatchMs);
            if (ready == 0 || (ready < 0 && errno == EINTR))
                continue;
            const ssize_t n = ::read(outFd, buf.data(), buf.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            const auto now = std::chrono::steady_clock::now();
            nap = std::min<std::chrono::nanoseconds>(kReadBatch, (now - lastRead) * halfPipe / n);
            lastRead = now;
            bytesOut += std::uint64_t(n);
            std::shared_ptr<EncodeSink> c;
            std::shared_ptr<ServerSink> s;
            {
                std::lock_guard<std::mutex> g(sinkLock);
                c = cast;
                s = server;
                if (!c && !s && head.size() + std::size_t(n) <= kMaxHead)
                    head.append(buf.data(), std::size_t(n));
            }
            if (s)
                s->send(buf.data(), std::size_t(n));
            const bool sent = c && c->send(buf.data(), std::size_t(n));
            if (sent)
                bytesCast += std::uint64_t(n);
            if (c && !sent)
                dropCast(c);
        }
        outputEnded = true;
        int st = 0;
        pid_t r;
        do {
            r = waitpid(pid, &st, 0);
        } while (r < 0 && errno == EINTR);
        {
            std::lock_guard<std::mutex> g(procLock);
            reaped = true;
        }
        procCv.notify_all();
        raise(r == pid && WIFSIGNALED(st) ? EncodeNotify::Free : EncodeNotify::Encoder);
    }

    // Ends the program: asks, then forces after a short grace.
    void endProcess()
    {
        if (pid <= 0)
            return;
        std::unique_lock<std::mutex> g(procLock);
        if (!reaped)
            ::kill(pid, SIGTERM);
        if (!procCv.wait_for(g, std::chrono::milliseconds(500), [this] { return reaped; }))
            ::kill(pid, SIGKILL);
    }
};

std::mutex gLock;
std::map<Handle, std::shared_ptr<Encoder>> gEncoders;

std::shared_ptr<Encoder> findEncoder(Handle h)
{
    std::lock_guard<std::mutex> g(gLock);
    const auto it = gEncoders.find(h);
    return it == gEncoders.end() ? nullptr : it->second;
}

// The encoder's environment with its standard output unbuffered. A program writing through stdio into a
// pipe holds 4 KiB before it writes: in silence an Ogg or Opus encoder makes so little that a server drops
// the source before anything leaves. coreutils' stdbuf library does this for any program (as `stdbuf -o0`);
// without it the program runs as it is. Its standard input gets a large buffer (as `stdbuf -i`): through the
// default 4 KiB one a render's encoder reads its full pipe twice per MP3 frame and wakes the feed each time.
// A read takes what the pipe holds and never waits for more, so a stream in real time is as prompt as before.
constexpr int kEncoderInputBuffer = 64 * 1024;

} // namespace

std::vector<std::string> encoderEnvironment(bool unbufferedOutput)
{
    static const char *const kLibraries[] = {"/usr/libexec/coreutils/libstdbuf.so", "/usr/lib/coreutils/libstdbuf.so"};
    std::vector<std::string> env;
    std::string preload;
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("LD_PRELOAD=", 0) == 0)
            preload = entry.substr(11);
        else if (entry.rfind("_STDBUF_O=", 0) != 0 && entry.rfind("_STDBUF_I=", 0) != 0)
            env.push_back(entry);
    }
    for (const char *lib : kLibraries) {
        if (::access(lib, R_OK) == 0) {
            preload = preload.empty() ? std::string(lib) : std::string(lib) + ":" + preload;
            if (unbufferedOutput)
                env.push_back("_STDBUF_O=0");
            env.push_back("_STDBUF_I=" + std::to_string(kEncoderInputBuffer));
            break;
        }
    }
    if (!preload.empty())
        env.push_back("LD_PRELOAD=" + preload);
    return env;
}

namespace {

// The default pipe (64 KiB, 0.37 s of 16-bit stereo at 44.1 kHz) runs dry while a render's feed waits a
// moment (a track start) and wakes the feed for every page. Grown as far as the system lets an unprivileged
// process (fs.pipe-max-size, 1 MiB by default); a smaller limit leaves it smaller. What it holds in real time
// stays small, and at most 6 s of 44.1 kHz stereo waits there unseen by a stream's backlog cap.
constexpr int kFeedPipeBytes = 1 << 20;

void growPipe(int AFd)
{
    for (int size = kFeedPipeBytes; size > 65536; size /= 2)
        if (::fcntl(AFd, F_SETPIPE_SZ, size) >= 0)
            return;
}

pid_t spawnEncoder(const std::vector<std::string> &argv, int &inFd, int &outFd)
{
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0)
        return -1;
    growPipe(in[1]);
    // Our end only (the program's end is its own open file): the feed waits for room in poll, where it also
    // sees the program end.
    ::fcntl(in[1], F_SETFL, ::fcntl(in[1], F_GETFL) | O_NONBLOCK);
    if (pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return -1;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<char *> args;
    for (const auto &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> envText = encoderEnvironment();
    std::vector<char *> env;
    for (auto &e : envText)
        env.push_back(e.data());
    env.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &fa, &attr, args.data(), env.data()) != 0)
        pid = -1;
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(out[1]);
    if (pid <= 0) {
        ::close(in[1]);
        ::close(out[0]);
        return -1;
    }
    inFd = in[1];
    outFd = out[0];
    return pid;
}

} // namespace

Handle encodeStart(Handle channel, const std::vector<std::string> &argv, std::uint32_t flags)
{
    ChannelInfo info;
    if (!channelInfo(channel, info))
        return fail(Error::Handle, Handle(0));
    static const bool ignored = [] {
        ::signal(SIGPIPE, SIG_IGN); // a dead encoder must not end the program through its stdin
        return true;
    }();
    (void)ignored;
    auto e = std::make_shared<Encoder>();
    e->channel = channel;
    e->paused = (flags & EncodeFlag::Pause) != 0;
    if (!argv.empty() && !argv[0].empty()) {
        e->pid = spawnEncoder(argv, e->inFd, e->outFd);
        if (e->pid <= 0)
            return fail(Error::FileOpen, Handle(0));
    }
    e->handle = newSubHandle();
    if (e->pid > 0) {
        Encoder *raw = e.get();
        e->reader = std::thread([raw] { raw->readLoop(); });
        std::weak_ptr<Encoder> weak = e;
        e->dsp = channelSetDsp(
            channel,
            [weak](Handle, Handle, float *samples, std::uint32_t frames, std::uint32_t chans) {
                if (auto self = weak.lock())
                    self->write(samples, std::size_t(frames) * chans);
            },
            INT_MIN);
    }
    {
        std::lock_guard<std::mutex> g(gLock);
        gEncoders[e->handle] = e;
    }
    setError(Error::Ok);
    return e->handle;
}

namespace {

std::atomic<int> gFinishing{0};

// Takes the encoder out of the table and stops feeding it.
std::shared_ptr<Encoder> detachEncoder(Handle encoder)
{
    std::shared_ptr<Encoder> e;
    {
        std::lock_guard<std::mutex> g(gLock);
        const auto it = gEncoders.find(encoder);
        if (it == gEncoders.end())
            return nullptr;
        e = std::move(it->second);
        gEncoders.erase(it);
    }
    e->stopping = true;
    if (e->dsp)
        channelRemoveDsp(e->channel, e->dsp);
    return e;
}

void closeInput(Encoder &e)
{
    std::lock_guard<std::mutex> g(e.writeLock);
    if (e.inFd >= 0)
        ::close(e.inFd);
    e.inFd = -1;
}

// Ends the program (if still running), its reader, its cast and its server.
void endEncoder(Encoder &e)
{
    e.endProcess();
    closeInput(e);
    if (e.reader.joinable())
        e.reader.join();
    if (e.outFd >= 0)
        ::close(e.outFd);
    e.outFd = -1;
    std::shared_ptr<EncodeSink> c;
    std::shared_ptr<ServerSink> s;
    {
        std::lock_guard<std::mutex> g(e.sinkLock);
        c = std::move(e.cast);
        s = std::move(e.server);
    }
    if (c)
        c->close();
    if (s)
        s->close();
}

} // namespace

bool encodeStop(Handle encoder)
{
    std::shared_ptr<Encoder> e = detachEncoder(encoder);
    if (!e)
        return fail(Error::Handle, false);
    endEncoder(*e);
    setError(Error::Ok);
    return true;
}

bool encodeFinish(Handle encoder, int waitMs)
{
    std::shared_ptr<Encoder> e = detachEncoder(encoder);
    if (!e)
        return fail(Error::Handle, false);
    closeInput(*e);
    gFinishing.fetch_add(1);
    std::thread([e, waitMs] {
        pthread_setname_np(pthread_self(), "EncoderFinish");
        if (e->pid > 0) {
            std::unique_lock<std::mutex> g(e->procLock);
            e->procCv.wait_for(g, std::chrono::milliseconds(waitMs), [&e] { return e->reaped; });
        }
        endEncoder(*e);
        gFinishing.fetch_sub(1);
    }).detach();
    setError(Error::Ok);
    return true;
}

int encodeFinishing()
{
    return gFinishing.load();
}

bool encodeSetPaused(Handle encoder, bool paused)
{
    auto e = findEncoder(encoder);
    if (!e)
        return fail(Error::Handle, false);
    e->paused = paused;
    setError(Error::Ok);
    return true;
}

bool encodeSetNotify(Handle encoder, EncodeNotifyProc proc)
{
    auto e = findEncoder(encoder);
    if (!e)
        return fail(Error::Handle, false);
    auto p = proc ? std::make_shared<EncodeNotifyProc>(std::move(proc)) : nullptr;
    std::uint32_t pending = 0;
    {
        std::lock_guard<std::mutex> g(e->notifyLock);
        e->notify = std::move(p);
        if (e->notify)
            std::swap(pending, e->pending);
    }
    if (pending) // the encoder ended before anyone listened
        e->raise(pending);
    setError(Error::Ok);
    return true;
}

bool encodeIsActive(Handle encoder)
{
    auto e = findEncoder(encoder);
    if (!e)
        return fail(Error::Handle, false);
    setError(Error::Ok);
    std::lock_guard<std::mutex> g(e->procLock);
    return e->pid <= 0 || !e->reaped;
}

int encodeProcessId(Handle encoder)
{
    auto e = findEncoder(encoder);
    if (!e)
        return fail(Error::Handle, -1);
    setError(Error::Ok);
    return e->pid;
}

std::uint64_t encodeBytesOut(Handle encoder)
{
    auto e = findEncoder(encoder);
    if (!e)
        return fail(Error::Handle, std::uint64_t(0));
    setError(Error::Ok);
    return e->bytesOut.load();
}

std::uint64_t encodeBytesCast(Handle encoder)
{
    auto e = findEncoder(encoder);
    if (!e)
        return fail(Error::Handle, std::uint64_t(0));
    setError(Error::Ok);
    return e->bytesCast.load();
}

bool castInit(Handle encoder, const CastInfo &info)
{
    auto e = findEncoder(encoder);
    if (!e)
        return fail(Error::Handle, false);
    {
        std::lock_guard<std::mutex> g(e->sinkLock);
        if (e->cast)
            return fail(Error::Already, false);
    }
    std::unique_ptr<EncodeSink> sink = openCast(info); // sets the error
    if (!sink)
        return false;
    std::lock_guard<std::mutex> g(e->sinkLock);
    if (e->stopping) { // stopped while connecting: the connection must not outlive it
        sink->close();
        return fail(Error::Handle, false);
    }
    if (!e->head.empty() && !sink->send(e->head.data(), e->head.size())) {
        sink->close();
        return fail(Error::FileOpen, false);
    }
    e->cast = std::move(sink);
    e->castLost = false;
    setError(Error::Ok);
    return true;
}

bool castSetTitle(Handle encoder, const std::string &title)
{
    auto e = findEncoder(encoder);
    if (!e)
        return fail(Error::Handle, false);
    std::shared_ptr<EncodeSink> c;
    std::shared_ptr<ServerSink> s;
    {
        std::lock_guard<std::mutex> g(e->sinkLock);
        c = e->cast;
        s = e->server;
    }
    if (!c && !s)
        return fail(Error::NotAvail, false);
    bool ok = true;
    if (s)
        ok = s->setTitle(title) && ok;
    if (c)
        ok = c->setTitle(title) && ok;
    if (ok)
        setError(Error::Ok);
    return ok;
}

bool castSendMeta(Handle encoder, std::uint32_t type, const void *data, std::uint32_t length)
{
    auto e = findEncoder(encoder);
    if (!e)
        return fail(Error::Handle, false);
    std::shared_ptr<EncodeSink> c;
    {
        std::lock_guard<std::mutex> g(e->sinkLock);
        c = e->cast;
    }
    if (!c)
        return fail(Error::NotAvail, false);
    return c->sendMeta(type, data, length);
}

int serverInit(Handle encoder, const std::string &bindAddress, int port, std::uint32_t buffer,
               std::uint32_t burst, std::uint32_t flags, EncodeClientProc client)
{
    auto e = findEncoder(encoder);
    if (!e)
        return fail(Error::Handle, 0);
    {
        std::lock_guard<std::mutex> g(e->sinkLock);
        if (e->server)
            return fail(Error::Already, 0);
    }
    auto s = openServer(encoder, bindAddress, port, buffer, burst, flags, std::move(client));
    if (!s)
        return 0;
    {
        std::lock_guard<std::mutex> g(e->sinkLock);
        s->setHeader(e->head);
    }
    const int p = s->port();
    std::lock_guard<std::mutex> g(e->sinkLock);
    if (e->stopping) {
        s->close();
        return fail(Error::Handle, 0);
    }
    e->server = std::move(s);
    setError(Error::Ok);
    return p;
}

int serverClients(Handle encoder)
{
    auto e = findEncoder(encoder);
    if (!e)
        return fail(Error::Handle, -1);
    std::lock_guard<std::mutex> g(e->sinkLock);
    return e->server ? e->server->clients() : 0;
}

} // namespace sl
