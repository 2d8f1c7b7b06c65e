#pragma once

// What an encoder hands its encoded bytes to: a connection to a streaming server, or the built-in server.

#include "platform/soundlib/sl_encode.h"

#include <cstddef>
#include <memory>
#include <string>

namespace sl::detail {

class EncodeSink
{
public:
    virtual ~EncodeSink();
    // On the encoder's reader thread; false when the peer is gone for good.
    virtual bool send(const char *data, std::size_t bytes) = 0;
    // On any thread (the title thread), concurrently with send.
    virtual bool setTitle(const std::string &title) = 0;
    virtual bool sendMeta(std::uint32_t type, const void *data, std::uint32_t length);
    // On the encoder's reader thread: true once the server has closed the connection, so that a quiet
    // encoder (an Ogg stream in silence writes a page every few seconds) does not hide the loss.
    virtual bool peerClosed() { return false; }
    // Ends the connection (the reader thread no longer sends).
    virtual void close() = 0;
};

// Connects by the form of info.server; nullptr with the thread's last error set.
std::unique_ptr<EncodeSink> openCast(const CastInfo &info);

class ServerSink : public EncodeSink
{
public:
    virtual int port() const = 0;
    virtual int clients() const = 0;
    // Sent to every listener before the burst (an Ogg stream's header pages).
    virtual void setHeader(const std::string &header) = 0;
};
std::unique_ptr<ServerSink> openServer(Handle encoder, const std::string &bindAddress, int port,
                                       std::uint32_t buffer, std::uint32_t burst, std::uint32_t flags,
                                       EncodeClientProc client);

// Small blocking socket helpers shared by the cast clients.
int connectTcp(const std::string &host, int port, int timeoutMs);
bool sendAllFd(int fd, const char *data, std::size_t bytes);
// Reads until "\r\n\r\n" (or `limit` bytes, or `timeoutMs`); the text read.
std::string readHeaders(int fd, std::size_t limit, int timeoutMs);
std::string base64(const std::string &text);
std::string urlEncode(const std::string &text);
// True when the peer of a connected socket has closed it (or it failed); never waits.
bool socketPeerClosed(int fd);
// One HTTP GET (HTTP/1.0) to host:port; the status code, or 0 when no answer. The body (its first 64 KiB)
// into *body when given.
int httpGet(const std::string &host, int port, const std::string &target, const std::string &auth,
            std::string *body = nullptr);

} // namespace sl::detail
