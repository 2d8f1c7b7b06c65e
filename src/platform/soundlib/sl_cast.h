#pragma once

// Server addresses of the cast clients (internal).

#include "platform/soundlib/sl_encode_impl.h"

#include <string>

namespace sl::detail {

enum class CastKind { Shoutcast1, Icecast, Shoutcast2 };

struct CastAddress {
    CastKind kind = CastKind::Shoutcast1;
    std::string host;
    int port = 0;
    std::string mount; // Icecast
    int sid = 0;       // SHOUTcast v2 stream id
};

// "host:port/mount", "host:port", "host:port,sid"; false for anything else.
bool parseCastAddress(const std::string &server, CastAddress &out);
// "user:password" or the password alone (user empty).
void splitPassword(const std::string &text, std::string &user, std::string &password);

// XTEA (32 rounds) of `text` padded with zeros to 8-byte blocks, under the first 16 bytes of `key`
// (zero-padded, big-endian words), as lower-case hex: how a SHOUTcast v2 login hides its secrets.
std::string xteaHex(const std::string &text, const std::string &key);

std::unique_ptr<EncodeSink> openShoutcast2(const CastInfo &info, const CastAddress &a, const std::string &user,
                                           const std::string &password);

} // namespace sl::detail
