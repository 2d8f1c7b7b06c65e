// orvanta_helper --info <socket> | --picresize <socket> | <window socket> <file> <output folder> <extension>
// <encoder command line>. The program's entry is window-side: its picture role uses QtGui.
#include "helper/helper_convert.h"
#include "helper/helper_serve.h"
#include "helper/ui/picture_resize.h"

#include "platform/soundlib/sl_shutdown.h"

#include <QCoreApplication>
#include <QFile>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv); // image format plug-ins
    if (argc == 6 && std::strncmp(argv[1], "--", 2) != 0) {
        const QStringList a = QCoreApplication::arguments();
        const int rc = orvanta::helper::ConvertFile({a[1], a[2], a[3], a[4], a[5]});
        sl::libraryShutdown();
        return rc;
    }
    if (argc != 3 || (std::strcmp(argv[1], "--info") != 0 && std::strcmp(argv[1], "--picresize") != 0)) {
        std::fprintf(stderr, "usage: orvanta_helper --info|--picresize <socket>\n"
                             "       orvanta_helper <window> <file> <folder> <extension> <command line>\n");
        return 2;
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (std::strlen(argv[2]) >= sizeof(addr.sun_path)) {
        std::fprintf(stderr, "orvanta_helper: socket path too long\n");
        return 2;
    }
    std::strcpy(addr.sun_path, argv[2]);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0) {
        std::perror("orvanta_helper: connect");
        return 1;
    }
    const bool pictures = std::strcmp(argv[1], "--picresize") == 0;
    const int rc = orvanta::helper::Serve(fd, pictures ? std::function<QByteArray(const QByteArray &)>(
                                                             orvanta::helper::AnswerPictureRequest)
                                                       : nullptr);
    ::close(fd);
    return rc;
}
