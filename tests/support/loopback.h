#pragma once

// Ports on 127.0.0.1 for the servers the tests start.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>

namespace orvanta::test {

// A port free at the time of the call (0 when none could be had). Picked below the range the system hands
// out for outgoing connections: a port from that range can be taken by any test's client before the server
// that was given it binds.
inline int freeLoopbackPort()
{
    int ephemeralLow = 32768;
    if (FILE *f = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
        int low = 0, high = 0;
        if (std::fscanf(f, "%d %d", &low, &high) == 2 && low > 2048)
            ephemeralLow = low;
        std::fclose(f);
    }
    const int first = std::min(10000, ephemeralLow / 2);
    static std::mt19937 random(std::random_device{}() ^ std::uint32_t(::getpid()));
    std::uniform_int_distribution<int> pick(first, ephemeralLow - 1);
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0)
            return 0;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int port = pick(random);
        a.sin_port = htons(std::uint16_t(port));
        const bool free = ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
        ::close(fd);
        if (free)
            return port;
    }
    return 0;
}

// Whether something accepts connections on 127.0.0.1:APort.
inline bool acceptsOnLoopback(int APort)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(std::uint16_t(APort));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

} // namespace orvanta::test
