#pragma once

// The "generate" command's worker: runs the playlist generator program, waits for it at most
// PlayerIni.GenerationTimeout seconds, turns its exit code into an event-log line and hands the playlist
// it wrote to the scheduler as the content of the event that ran the command (or of a temporary event).

#include "player/commands/command_exec.h"
#include "player/core/detached_thread.h"

#include <QString>

namespace orvanta {
// The text of a generator exit code: 1 "not enough tracks", 2 "timeout", 3 "preset not found", else empty.
QString GeneratorResultText(int AExitCode);
} // namespace orvanta

class TCreatePlaylistThrd : public TDetachedThread
{
public:
    // AEventId: the identity of the event whose command this is, empty for none.
    TCreatePlaylistThrd(const TPlaylistGeneratorJob &AJob, const QString &AEventId);

    // Main thread: notes the job's event (by its identity, which survives a schedule reload) and starts.
    static void Start(const TPlaylistGeneratorJob &AJob);

    QString FPreset;
    QString FPlaylistFile;
    QString FResMsg;
    int FExitCode = 0;

protected:
    void Execute() override;

    // Main thread: hands AFile to the scheduler as the content of the event AEventId, or of a temporary
    // event when AEventId is empty. An event deleted meanwhile gets nothing; the line says so.
    static void InsertGeneratedPlaylist(const QString &AFile, const QString &APreset, const QString &AEventId,
                                        bool ARemote);

private:

    TPlaylistGeneratorJob FJob;
    QString FEventId;
};
