/*
 * Holds the one static list of fuzz targets, each with a name, a reader and a seed maker, plus
 * helpers the targets share. findTarget searches the list by name for the libFuzzer entry, and the
 * seed writer walks all of it. Readers that take only a file name write each input with
 * writeScratch to a path from scratchFile.
 */
#include "fuzz_targets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>
#include <memory>

namespace orvanta::fuzz {

const QList<Target> &targets()
{
    static const QList<Target> list = {
        {"component_text", runComponentText, seedsComponentText},
        {"component_binary", runComponentBinary, seedsComponentBinary},
        {"playlist_state", runPlaylistState, seedsPlaylistState},
        {"commands", runCommands, seedsCommands},
        {"macros", runMacros, seedsMacros},
        {"lang_file", runLangFile, seedsLangFile},
        {"ini_file", runIniFile, seedsIniFile},
        {"m3u", runM3U, seedsM3U},
        {"sound_file", runSoundFile, seedsSoundFile},
        {"schedule_file", runScheduleFile, seedsScheduleFile},
        {"stats_replies", runStatsReplies, seedsStatsReplies},
        {"weather_replies", runWeatherReplies, seedsWeatherReplies},
        {"remote_requests", runRemoteRequests, seedsRemoteRequests},
        {"rich_notes", runRichNotes, seedsRichNotes},
    };
    return list;
}

const Target *findTarget(const char *Name)
{
    // This is a linear strcmp search, so the first entry with the name wins. The returned pointer
    // points into the static list and stays valid for the whole process; null means there is no
    // such name.
    for (const Target &t : targets())
        if (std::strcmp(t.Name, Name) == 0)
            return &t;
    return nullptr;
}

QString scratchFile(const QString &Name)
{
    // Kept for the life of the process; /dev/shm spares the disk the many small writes of a fuzzing run.
    static const std::unique_ptr<QTemporaryDir> dir = [] {
        const QString shm = QStringLiteral("/dev/shm");
        auto d = std::make_unique<QTemporaryDir>(
            (QFileInfo(shm).isWritable() ? shm : QDir::tempPath()) + QStringLiteral("/orvanta-fuzz-XXXXXX"));
        return d;
    }();
    return dir->filePath(Name);
}

void writeScratch(const QString &Path, const std::uint8_t *Data, std::size_t Size)
{
    QFile f(Path);
    // Truncate makes a shorter input replace a longer one fully, with none of the longer input's
    // tail left behind.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char *>(Data), qint64(Size));
}

} // namespace orvanta::fuzz
