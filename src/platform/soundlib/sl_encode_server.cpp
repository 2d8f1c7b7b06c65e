// The built-in server: listeners get the encoded stream over HTTP/1.0, on one Asio thread per server.

#include "platform/soundlib/sl_core.h"
#include "platform/soundlib/sl_encode_impl.h"

#include <utility> // before Asio: its coroutine header needs std::exchange

#include <boost/asio.hpp>

#include <pthread.h>

#include <atomic>
#include <deque>
#include <future>
#include <optional>
#include <list>
#include <thread>

namespace sl::detail {

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

// Doubles as the streambuf's size limit, so async_read_until fails with an error once a request
// reaches 8192 bytes without its blank line; enqueue also adds it to `buffer` as slack in the drop
// test.
constexpr std::size_t kMaxRequest = 8192;
// Stream bytes between two ICY metadata blocks for listeners that asked for titles; also announced
// to them in the icy-metaint reply header.
constexpr std::size_t kMetaInt = 16000;

// One connection, touched only on the server's io thread: `queued` is the byte total of `queue`,
// `writing` is true while one async_write is in flight, `accepted` means it is in
// State::listeners, and `gone` stops further stream data.
struct Listener {
    explicit Listener(asio::io_context &io) : socket(io), request(kMaxRequest) {}
    tcp::socket socket;
    asio::streambuf request;
    std::string address;
    bool accepted = false;
    bool meta = false;
    std::size_t sinceMeta = 0;
    std::string sentTitle;
    std::deque<std::shared_ptr<const std::string>> queue;
    std::size_t queued = 0;
    bool writing = false;
    bool gone = false;
};
using ListenerPtr = std::shared_ptr<Listener>;

// Shared by the AsioServer and every handler; each handler holds shared_from_this, so the state
// lives until io.run has no handler left.
class State : public std::enable_shared_from_this<State>
{
public:
    // Buffer is raised to at least 65536; e.g. buffer 0 gives 65536, so a listener is dropped once
    // more than 73728 bytes are queued for it.
    State(Handle enc, std::uint32_t buffer, std::uint32_t burst, std::uint32_t flags, EncodeClientProc proc)
        : encoder(enc), acceptor(io), buffer(std::max<std::uint32_t>(buffer, 65536)), burst(burst),
          meta((flags & ServerFlag::Meta) != 0), client(std::move(proc))
    {
    }

    // Keeps exactly one accept pending; each accepted socket starts its request read and queues
    // the next accept, and the chain ends on any error or once closing is set.
    void accept()
    {
        auto l = std::make_shared<Listener>(io);
        acceptor.async_accept(l->socket, [self = shared_from_this(), l](const boost::system::error_code &ec) {
            if (ec || self->closing)
                return;
            boost::system::error_code e2;
            const auto ep = l->socket.remote_endpoint(e2);
            // Left empty when the peer's address cannot be read, e.g. it has already disconnected.
            l->address = e2 ? std::string() : ep.address().to_string() + ":" + std::to_string(ep.port());
            self->readRequest(l);
            self->accept();
        });
    }

    void readRequest(const ListenerPtr &l)
    {
        asio::async_read_until(l->socket, l->request, "\r\n\r\n",
                               [self = shared_from_this(), l](const boost::system::error_code &ec, std::size_t) {
                                   // Checked before `ec`, because close aborts pending reads with
                                   // an error.
                                   if (self->closing)
                                       return;
                                   if (ec) { // includes requests over the 8 KiB limit
                                       boost::system::error_code ig;
                                       l->socket.close(ig);
                                       return;
                                   }
                                   self->answer(l);
                               });
    }

    void answer(const ListenerPtr &l)
    {
        // Copies the whole streambuf, which may also hold bytes read past the blank line.
        std::string req(asio::buffers_begin(l->request.data()), asio::buffers_end(l->request.data()));
        std::string low = req;
        for (auto &c : low)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        // Lowercased so the header name matches in any case; only the exact text "icy-metadata: 1"
        // asks for titles.
        l->meta = meta && low.find("icy-metadata: 1") != std::string::npos;
        std::string headers = req;
        // Headers start as the request text; without a procedure every listener is accepted.
        const bool ok = client ? client(encoder, true, l->address, &headers) : true;
        // An unchanged text gets a default status line; a procedure that wrote its own reply has
        // it sent as is, closed by the blank line added below.
        if (headers == req) // the procedure left no reply
            headers = ok ? "HTTP/1.0 200 OK\r\n" : "HTTP/1.0 403 Forbidden\r\n";
        if (ok && l->meta)
            headers += "icy-metaint: " + std::to_string(kMetaInt) + "\r\n";
        headers += "\r\n";
        l->accepted = ok;
        // Added to the list before its reply is queued, so data arriving afterwards is queued
        // behind the reply.
        if (ok)
            listeners.push_back(l);
        // Forced, so a refused listener still gets its reply although it is marked gone right
        // after.
        enqueue(l, std::make_shared<const std::string>(std::move(headers)), true);
        if (!ok) {
            // Not accepted, so pump closes the socket once this reply is fully written.
            l->gone = true; // closed once the reply is written
            return;
        }
        // Goes through send, so header bytes count toward the listener's metadata interval.
        if (!header.empty())
            send(l, header);
        // Joins the history and keeps its last `burst` bytes; e.g. chunks of 40000 and 30000 with
        // burst 50000 give 70000, the first 20000 are erased.
        if (burst > 0 && !history.empty()) {
            std::string b;
            for (const auto &c : history)
                b += *c;
            if (b.size() > burst)
                b.erase(0, b.size() - burst);
            send(l, b);
        }
    }

    // Stream bytes to one listener, with ICY titles every kMetaInt bytes when it asked for them.
    void send(const ListenerPtr &l, const std::string &data)
    {
        if (!l->meta) {
            enqueue(l, std::make_shared<const std::string>(data), false);
            return;
        }
        std::string out;
        std::size_t pos = 0;
        while (pos < data.size()) {
            // Bytes left before the next metadata point; e.g. sinceMeta 15000 and 5000 new bytes:
            // 1000 go out, a block follows, then 4000 more leave sinceMeta at 4000.
            const std::size_t n = std::min(kMetaInt - l->sinceMeta, data.size() - pos);
            out.append(data, pos, n);
            pos += n;
            l->sinceMeta += n;
            if (l->sinceMeta == kMetaInt) {
                l->sinceMeta = 0;
                std::string m;
                // A title goes out only when it changed; otherwise the block is empty and written
                // as one zero length byte.
                if (title != l->sentTitle) {
                    m = "StreamTitle='" + title + "';";
                    l->sentTitle = title;
                }
                // The length byte counts 16-byte blocks, at most 255; e.g. "StreamTitle='abc';" is
                // 18 bytes, so 2 blocks, padded with NULs to 32 and preceded by byte 2.
                const std::size_t blocks = std::min<std::size_t>((m.size() + 15) / 16, 255);
                m.resize(blocks * 16, '\0');
                out += char(blocks);
                out += m;
            }
        }
        enqueue(l, std::make_shared<const std::string>(std::move(out)), false);
    }

    // `force` bypasses the gone check for the reply; the chunk is counted before the test, so one
    // chunk over the limit drops the listener too.
    void enqueue(const ListenerPtr &l, std::shared_ptr<const std::string> chunk, bool force)
    {
        if (l->gone && !force)
            return;
        l->queued += chunk->size();
        l->queue.push_back(std::move(chunk));
        if (l->queued > buffer + kMaxRequest) { // too slow: dropped
            drop(l);
            return;
        }
        pump(l);
    }

    // At most one write in flight per listener, so chunks reach the socket in queue order; the
    // completion handler pops the chunk and starts the next.
    void pump(const ListenerPtr &l)
    {
        if (l->writing || l->queue.empty())
            return;
        l->writing = true;
        auto chunk = l->queue.front();
        asio::async_write(l->socket, asio::buffer(*chunk),
                          [self = shared_from_this(), l, chunk](const boost::system::error_code &ec, std::size_t) {
                              l->writing = false;
                              if (self->closing)
                                  return;
                              // Any write error, including the abort caused by drop closing the
                              // socket, ends in drop.
                              if (ec) {
                                  self->drop(l);
                                  return;
                              }
                              l->queued -= chunk->size();
                              l->queue.pop_front();
                              // A refused listener's socket closes once its reply is written.
                              if (l->queue.empty() && l->gone && !l->accepted) {
                                  boost::system::error_code ig;
                                  l->socket.close(ig);
                                  return;
                              }
                              self->pump(l);
                          });
    }

    // Safe to reach twice for one listener: after the first call `accepted` is false, so the list
    // removal and the disconnect call happen once, and never while closing.
    void drop(const ListenerPtr &l)
    {
        boost::system::error_code ig;
        l->socket.close(ig);
        if (l->accepted) {
            l->accepted = false;
            l->gone = true;
            listeners.remove(l);
            if (client && !closing)
                client(encoder, false, l->address, nullptr);
        }
    }

    // Trims from the front only while the rest still holds at least `burst` bytes; e.g. burst
    // 50000 with three 30000-byte chunks keeps the last two (60000). With burst 0 every chunk is
    // popped.
    void data(const std::shared_ptr<const std::string> &chunk)
    {
        history.push_back(chunk);
        historyBytes += chunk->size();
        while (!history.empty() && historyBytes - history.front()->size() >= burst) {
            historyBytes -= history.front()->size();
            history.pop_front();
        }
        // Iterates a copy because send can reach drop, which removes entries from `listeners`.
        const auto copy = listeners; // drop() edits the list
        for (const auto &l : copy)
            send(l, *chunk);
    }

    Handle encoder;
    asio::io_context io;
    tcp::acceptor acceptor;
    std::uint32_t buffer, burst;
    bool meta;
    EncodeClientProc client;
    std::atomic<bool> closing{false};
    // Accepted listeners only; refused ones are held by their own handlers until closed.
    std::list<ListenerPtr> listeners;
    std::deque<std::shared_ptr<const std::string>> history;
    std::size_t historyBytes = 0;
    std::string title;
    std::string header;
};

// Every call from the encoder's threads is posted to the io thread, so State's non-atomic members
// are only touched there; none of these calls waits, except clients.
class AsioServer final : public ServerSink
{
public:
    explicit AsioServer(std::shared_ptr<State> s) : FState(std::move(s)) {}
    ~AsioServer() override { close(); }

    bool start()
    {
        // The work guard keeps io.run going while nothing is pending; close resets it so the run
        // can end.
        FGuard.emplace(asio::make_work_guard(FState->io));
        FThread = std::thread([s = FState] {
            pthread_setname_np(pthread_self(), "EncodeServer");
            s->io.run();
        });
        return true;
    }
    int port() const override { return FPort; }
    void setPort(int p) { FPort = p; }
    // Asks the io thread for the count and waits up to 2 seconds, giving -1 when no answer comes.
    int clients() const override
    {
        auto s = FState;
        std::promise<int> p;
        auto f = p.get_future();
        asio::post(s->io, [s, &p] { p.set_value(int(s->listeners.size())); });
        return f.wait_for(std::chrono::seconds(2)) == std::future_status::ready ? f.get() : -1;
    }
    bool send(const char *data, std::size_t bytes) override
    {
        // The bytes are copied once into a shared chunk; always true, so the reader never treats
        // this sink as gone.
        auto chunk = std::make_shared<const std::string>(data, bytes);
        asio::post(FState->io, [s = FState, chunk] { s->data(chunk); });
        return true;
    }
    bool setTitle(const std::string &title) override
    {
        asio::post(FState->io, [s = FState, title] { s->title = title; });
        return true;
    }
    void setHeader(const std::string &header) override
    {
        asio::post(FState->io, [s = FState, header] { s->header = header; });
    }
    // Never waits for the server's thread: a listener procedure may be waiting for a lock its caller holds.
    // Its run ends once every socket's handler has completed (aborted), so none keeps the state alive.
    void close() override
    {
        // Not joinable after a first close or when never started, so the destructor's close after
        // an explicit one does nothing.
        if (!FThread.joinable())
            return;
        // Set before posting, so handlers that complete before the posted cleanup already return
        // early.
        FState->closing = true;
        asio::post(FState->io, [s = FState] {
            boost::system::error_code ig;
            s->acceptor.close(ig);
            for (const auto &l : s->listeners)
                l->socket.close(ig);
            s->listeners.clear();
            s->history.clear();
        });
        FGuard.reset();
        // The join runs on a detached thread that also holds the state, so the state outlives the
        // io thread.
        std::thread([t = std::move(FThread), s = FState]() mutable { t.join(); }).detach();
    }

private:
    std::shared_ptr<State> FState;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> FGuard;
    std::thread FThread;
    int FPort = 0;
};

} // namespace

// Address and port range errors give IllegalParam and socket errors give Init; port 0 lets the
// system choose, and the chosen port is read back from the acceptor.
std::unique_ptr<ServerSink> openServer(Handle encoder, const std::string &bindAddress, int port,
                                       std::uint32_t buffer, std::uint32_t burst, std::uint32_t flags,
                                       EncodeClientProc client)
{
    auto state = std::make_shared<State>(encoder, buffer, burst, flags, std::move(client));
    boost::system::error_code ec;
    const auto addr = asio::ip::make_address(bindAddress.empty() ? "0.0.0.0" : bindAddress, ec);
    if (ec || port < 0 || port > 65535)
        return fail(Error::IllegalParam, nullptr);
    const tcp::endpoint ep(addr, static_cast<unsigned short>(port));
    state->acceptor.open(ep.protocol(), ec);
    if (!ec)
        state->acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec)
        state->acceptor.bind(ep, ec);
    if (!ec)
        state->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        return fail(Error::Init, nullptr);
    auto server = std::make_unique<AsioServer>(state);
    server->setPort(state->acceptor.local_endpoint().port());
    // The first accept is queued before the io thread starts; its handler runs once io.run begins.
    state->accept();
    server->start();
    return server;
}

} // namespace sl::detail
