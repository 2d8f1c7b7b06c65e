/*
 * Reads mountinfo text line by line. A mount point counts as a bind mount when it shows a folder
 * inside its file system, or when it repeats a device and root already seen. The first mount of
 * each such view is the one kept as the original.
 */
#include "controls/mount_table.h"

#include <QDir>
#include <QStringList>

namespace orvanta {

namespace {

// Octal escapes of mountinfo ("\040" for a space).
QString unescapeOctal(const QString &s)
{
    const QByteArray in = s.toUtf8();
    QByteArray out;
    auto octal = [](char c) { return c >= '0' && c <= '7'; };
    for (qsizetype i = 0; i < in.size(); ++i) {
        // Three octal digits must follow the backslash: "\040" gives (0<<6)|(4<<3)|0 = 32. A
        // backslash without three digits after it is kept as it is.
        if (in[i] == '\\' && i + 3 < in.size() && octal(in[i + 1]) && octal(in[i + 2]) && octal(in[i + 3])) {
            out += char(((in[i + 1] - '0') << 6) | ((in[i + 2] - '0') << 3) | (in[i + 3] - '0'));
            i += 3;
            continue;
        }
        out += in[i];
    }
    return QString::fromUtf8(out);
}

} // namespace

QSet<QString> bindMountPoints(const QString &mountInfo)
{
    QSet<QString> binds;
    QSet<QString> seen; // device + root of each file system view already listed
    const QStringList lines = mountInfo.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        // id parent major:minor root mount-point options [optional fields...] - fstype source super-options
        const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const qsizetype dash = f.indexOf(QStringLiteral("-"));
        // The lone "-" comes after at least six fixed fields. Lines too short to reach the super
        // options after it are skipped.
        if (dash < 6 || dash + 3 >= f.size())
            continue;
        const QString device = f.at(2);
        const QString root = unescapeOctal(f.at(3));
        const QString point = QDir::cleanPath(unescapeOctal(f.at(4)));
        const QString fsType = f.value(dash + 1);
        const QString superOptions = f.value(dash + 3);
        // A btrfs subvolume mounted by name has a root equal to its subvol= option, so it counts
        // as a whole file system and not as a folder inside one.
        const bool subvolume = fsType == QLatin1String("btrfs")
            && superOptions.split(QLatin1Char(',')).contains(QStringLiteral("subvol=") + root);
        const QString view = device + QLatin1Char(' ') + root;
        if ((root != QLatin1String("/") && !subvolume) || seen.contains(view))
            binds.insert(point);
        else
            seen.insert(view);
    }
    return binds;
}

} // namespace orvanta
