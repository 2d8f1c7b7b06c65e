// orvanta_helper --info <socket> | --picresize <socket> | <window socket> <file> <output folder> <extension>
// <encoder command line>. The program's entry is window-side: its picture role uses QtGui.
#include "helper/helper_convert.h"
#include "helper/helper_serve.h"
#include "helper/ui/picture_resize.h"

#include "platform/soundlib/sl_shutdown.h"

#include <QCoreApplication>
#include <QFile>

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
    const bool pictures = std::strcmp(argv[1], "--picresize") == 0;
    return orvanta::helper::ConnectAndServe("orvanta_helper", argv[2],
                                            pictures ? std::function<QByteArray(const QByteArray &)>(
                                                           orvanta::helper::AnswerPictureRequest)
                                                     : nullptr);
}
