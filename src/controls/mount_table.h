#pragma once

#include <QSet>
#include <QString>

namespace orvanta {

// The mount points of /proc/self/mountinfo (its text) that are bind mounts: a folder inside a file system
// (root other than "/", except a btrfs subvolume mounted by name), or a second mount of a file system
// already mounted with the same root.
QSet<QString> bindMountPoints(const QString &mountInfo);

} // namespace orvanta
