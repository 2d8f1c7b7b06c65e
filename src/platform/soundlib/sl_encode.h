#pragma once

// Encoders on a channel: the channel's data, as it is pulled, goes as 16-bit little-endian PCM without a
// header to the standard input of an encoder program (started with an argument list, never a shell); what
// the program writes to its standard output goes to a streaming server (cast) and/or to the listeners of a
// built-in server. Notifications (encoder ended, server lost) run on a thread of their own, never on the
// pulling thread, so a notification procedure may stop the encoder.

#include "platform/soundlib/sl_types.h"

#include <functional>
#include <string>
#include <vector>

namespace sl {

namespace EncodeFlag {
constexpr std::uint32_t Pause = 1u << 0; // start paused: data pulled meanwhile is not encoded
} // namespace EncodeFlag

// Status numbers of a notification.
namespace EncodeNotify {
constexpr std::uint32_t Encoder = 1;           // the encoder program ended on its own
constexpr std::uint32_t Cast = 2;              // the server closed the connection
constexpr std::uint32_t CastTimeout = 0x10000; // sending to the server is late (warning only)
constexpr std::uint32_t Free = 0x10002;        // the encoder program was terminated (killed)
} // namespace EncodeNotify

using EncodeNotifyProc = std::function<void(Handle encoder, std::uint32_t status)>;

// Starts `argv` (argv[0] looked up in PATH when it holds no "/") fed from `channel` (a float channel).
// An empty `argv` makes an encoder without a program: a handle that takes no data. Errors: Handle (no such
// channel), FileOpen (the program cannot be started).
Handle encodeStart(Handle channel, const std::vector<std::string> &argv, std::uint32_t flags);
// The environment an encoder program runs in: this one's, with coreutils' stdbuf library preloaded (when
// installed) giving its standard input a 64 KiB buffer and, with `unbufferedOutput`, its standard output none.
// encodeStart uses it; other callers that start an encoder of their own take it too.
std::vector<std::string> encoderEnvironment(bool unbufferedOutput = true);
// Stops the program (no notification), closes its cast and server. False for an unknown handle.
bool encodeStop(Handle encoder);
// Stops feeding the program and closes its input, so it finishes its output (a file's last frames and
// trailer); returns at once. The program gets up to `waitMs` to end on its own before it is stopped.
bool encodeFinish(Handle encoder, int waitMs);
// Encoders still finishing after encodeFinish.
int encodeFinishing();
bool encodeSetPaused(Handle encoder, bool paused);
// Replaces the notification procedure; an empty one removes it. Never waits: a call already running may
// still finish, so a procedure checks that the handle it is given is still the one it cares about.
bool encodeSetNotify(Handle encoder, EncodeNotifyProc proc);
bool encodeIsActive(Handle encoder);
// The encoder program's process id; -1 when none.
int encodeProcessId(Handle encoder);
// Encoded bytes the program has written so far.
std::uint64_t encodeBytesOut(Handle encoder);
// Bytes handed to the streaming server so far.
std::uint64_t encodeBytesCast(Handle encoder);

// Connection to a streaming server. `server` is "host:port/mount" (Icecast), "host:port" (SHOUTcast v1,
// the source port is port + 1), or "host:port,sid" (SHOUTcast v2); `password` is "user:password" or the
// password alone. Texts are sent as given (the caller encodes them). Connects on the calling thread.
struct CastInfo {
    std::string server;
    std::string password;
    std::string contentType;
    std::string name, url, genre, description;
    std::string headers; // extra "name:value\r\n" lines sent with the login (SHOUTcast v1)
    int bitrate = 0;      // kbit/s
    bool isPublic = false;
};
// Errors: FileOpen (no connection, bad address), Denied (password or mount refused), Timeout,
// Already (the encoder already casts), Handle.
bool castInit(Handle encoder, const CastInfo &info);
// Sets the stream title on the server (or on the built-in server's listeners).
bool castSetTitle(Handle encoder, const std::string &title);
// SHOUTcast v2 binary metadata (`type` e.g. 0x4100 + image kind); false on other servers (NotAvail).
bool castSendMeta(Handle encoder, std::uint32_t type, const void *data, std::uint32_t length);

// Built-in server: listeners connect to `bindAddress`:`port` and get the stream, each first `burst`
// bytes of what was buffered, a listener falling more than `buffer` bytes behind is dropped.
// `client` is called on the server's thread on every connect (connect true; `headers` holds the request
// headers, and on return the reply headers, e.g. "HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n")
// and disconnect (headers nullptr); returning false refuses the listener (with `headers` as its reply).
// Requests with more than 8 KiB of headers are refused before `client` is called. Returns the port
// listened on (useful with port 0), or 0 with Error::Init (in use), Handle, Already.
using EncodeClientProc = std::function<bool(Handle encoder, bool connect, const std::string &client,
                                            std::string *headers)>;
namespace ServerFlag {
constexpr std::uint32_t Meta = 1u << 1; // send ICY titles to listeners that ask for them
}
int serverInit(Handle encoder, const std::string &bindAddress, int port, std::uint32_t buffer,
               std::uint32_t burst, std::uint32_t flags, EncodeClientProc client);
// Listeners connected now; -1 for an unknown handle.
int serverClients(Handle encoder);

} // namespace sl
