// Pictures of the in-house controls for a look at them, not tests: `make screenshots` writes them under
// build/test/screenshots/, at device-pixel ratios 1 and 2.
//
//   orvanta_controls_screenshots <folder> [scale factor]
#include "shots.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder> [scale factor]\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 2)
        qputenv("QT_SCALE_FACTOR", argv[2]);
    QApplication app(argc, argv);
    const QString dir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    int failed = 0;
    for (auto shot : {orvanta::shots::gallery, orvanta::shots::smartTabStates, orvanta::shots::nowPlayingBars}) {
        const QString path = shot(dir);
        if (path.isEmpty())
            ++failed;
        else
            std::printf("%s\n", qPrintable(path));
    }
    return failed == 0 ? 0 : 1;
}
