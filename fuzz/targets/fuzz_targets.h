#pragma once

// One entry per reader of outside input: run by the libFuzzer programs (make fuzz) and, over the inputs
// kept under fuzz/regressions/<name>/, by the regression test of make test.

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

namespace orvanta::fuzz {

struct Target
{
    const char *Name;
    // Reads one input; never fails except by crashing, hanging or leaking.
    void (*Run)(const std::uint8_t *Data, std::size_t Size);
    // Well-formed inputs made by the program's own writers, as a starting corpus.
    QList<QByteArray> (*Seeds)();
};

const QList<Target> &targets();
const Target *findTarget(const char *Name);

// A scratch folder of this process for readers that take a file name.
QString scratchFile(const QString &Name);
// Data written to `path` (replacing it).
void writeScratch(const QString &Path, const std::uint8_t *Data, std::size_t Size);

// The targets, each in its own file.
void runComponentText(const std::uint8_t *Data, std::size_t Size);
QList<QByteArray> seedsComponentText();
void runComponentBinary(const std::uint8_t *Data, std::size_t Size);
QList<QByteArray> seedsComponentBinary();
void runPlaylistState(const std::uint8_t *Data, std::size_t Size);
QList<QByteArray> seedsPlaylistState();
void runCommands(const std::uint8_t *Data, std::size_t Size);
QList<QByteArray> seedsCommands();
void runMacros(const std::uint8_t *Data, std::size_t Size);
QList<QByteArray> seedsMacros();
void runLangFile(const std::uint8_t *Data, std::size_t Size);
QList<QByteArray> seedsLangFile();
void runIniFile(const std::uint8_t *Data, std::size_t Size);
QList<QByteArray> seedsIniFile();
void runM3U(const std::uint8_t *Data, std::size_t Size);
QList<QByteArray> seedsM3U();
void runSoundFile(const std::uint8_t *Data, std::size_t Size);
QList<QByteArray> seedsSoundFile();
void runScheduleFile(const std::uint8_t *Data, std::size_t Size);
QList<QByteArray> seedsScheduleFile();
void runStatsReplies(const std::uint8_t *Data, std::size_t Size);
QList<QByteArray> seedsStatsReplies();
void runWeatherReplies(const std::uint8_t *Data, std::size_t Size);
QList<QByteArray> seedsWeatherReplies();
void runRemoteRequests(const std::uint8_t *Data, std::size_t Size);
QList<QByteArray> seedsRemoteRequests();
void runRichNotes(const std::uint8_t *Data, std::size_t Size);
QList<QByteArray> seedsRichNotes();

} // namespace orvanta::fuzz
