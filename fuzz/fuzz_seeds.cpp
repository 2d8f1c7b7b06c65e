// Writes the starting corpus of every target made by the program's own writers: <out>/<target>/seed-<n>.

#include "fuzz_targets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

// Takes one argument, the corpus folder. For each target it makes <folder>/<name> and writes that
// target's seeds there as seed-0, seed-1 and so on, in the order Seeds returns them.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    for (const orvanta::fuzz::Target &t : orvanta::fuzz::targets()) {
        const QString dir = out + u'/' + QLatin1String(t.Name);
        if (!QDir().mkpath(dir))
            return 1;
        int n = 0;
        for (const QByteArray &seed : t.Seeds()) {
            QFile f(dir + QStringLiteral("/seed-%1").arg(n++));
            // A folder that can't be made or a short write ends the run with 1, and files already
            // written stay.
            if (!f.open(QIODevice::WriteOnly) || f.write(seed) != seed.size())
                return 1;
        }
    }
    return 0;
}
