#pragma once

// The players' debug log: one tag per line, off until switched on for the whole program. Main thread only.

#include <QString>

namespace orvanta {

// Switches the log on into "playbackdebuglog.txt" in ADir; the file is opened on the first line.
void EnablePlaybackDebugLog(const QString &ADir);
// Closes the file after writing what is queued and switches the log off.
void DisablePlaybackDebugLog();
bool PlaybackDebugLogOn();
void PlaybackDebugLog(const char *ATag);

} // namespace orvanta
