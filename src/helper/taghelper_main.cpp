// orvanta_taghelper --info <socket>: the tag role of orvanta_helper in a program of its own. It loads Qt Core
// and TagLib only, so the program's first tag read through it does not wait for the encoders' and pictures'
// libraries to load (most of orvanta_helper's start).
#include "helper/helper_serve.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 3 || std::strcmp(argv[1], "--info") != 0) {
        std::fprintf(stderr, "usage: orvanta_taghelper --info <socket>\n");
        return 2;
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (std::strlen(argv[2]) >= sizeof(addr.sun_path)) {
        std::fprintf(stderr, "orvanta_taghelper: socket path too long\n");
        return 2;
    }
    std::strcpy(addr.sun_path, argv[2]);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0) {
        std::perror("orvanta_taghelper: connect");
        return 1;
    }
    const int rc = orvanta::helper::Serve(fd, nullptr);
    ::close(fd);
    return rc;
}
