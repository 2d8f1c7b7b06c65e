#pragma once

// A file name or command handed to the next event editor by another part of the program (a sibling tool's
// message, the track-list dialog). The editor takes it once.

#include <QString>

namespace orvanta::scheduler {

QString &PendingEventFile();
// The pending text, emptied.
QString TakePendingEventFile();

} // namespace orvanta::scheduler
