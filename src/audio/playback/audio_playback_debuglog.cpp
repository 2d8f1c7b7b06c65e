/*
 * Keeps one program-wide on/off flag, a directory and a log that opens only when the first tag is
 * written. Enabling with a different directory closes any open log, so the next tag opens the file
 * in the new place.
 */
#include "audio/playback/audio_playback_debuglog.h"

#include "core/util/mz_log.h"

#include <QDir>

#include <memory>

namespace {

bool DebugLogOn = false;
QString DebugLogDir;
std::unique_ptr<TLog> DebugLog;

} // namespace

namespace orvanta {

void EnablePlaybackDebugLog(const QString &ADir)
{
    if (DebugLog && QDir::cleanPath(ADir) != QDir::cleanPath(DebugLogDir))
        DebugLog.reset();
    DebugLogDir = ADir;
    DebugLogOn = true;
}

void DisablePlaybackDebugLog()
{
    DebugLogOn = false;
    DebugLog.reset();
}

bool PlaybackDebugLogOn()
{
    return DebugLogOn;
}

void PlaybackDebugLog(const char *ATag)
{
    if (!DebugLogOn)
        return;
    if (!DebugLog)
        DebugLog = std::make_unique<TLog>(QDir(DebugLogDir).filePath(QStringLiteral("playbackdebuglog.txt")), 2,
                                          QStringConverter::Utf8);
    DebugLog->Log(QString::fromLatin1(ATag), true);
}

} // namespace orvanta
