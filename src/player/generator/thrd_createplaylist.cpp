/*
 * Runs an external playlist generator on a worker thread and hands its playlist to the scheduler
 * on the main thread. Start records the event's Id, so InsertGeneratedPlaylist looks the event up
 * by Id rather than by index. Execute runs the program under the GenerationTimeout deadline and
 * turns its exit code into a message. On success it queues InsertGeneratedPlaylist.
 */
#include "player/generator/thrd_createplaylist.h"

#include "audio/playlist/item_origin.h"
#include "core/schedule/schedule.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_utils_process.h"
#include "core/util/mz_utils_thread.h"
#include "player/core/worker_report.h"
#include "services/scheduler/scheduler_services.h"

#include <QDeadlineTimer>
#include <QFile>

#include <memory>

#include <signal.h>
#include <sys/types.h>

namespace orvanta {

QString GeneratorResultText(int AExitCode)
{
    // Exit codes 1 to 3 have a text; any other code, 0 included, gives an empty string.
    switch (AExitCode) {
    case 1:
        return QStringLiteral("not enough tracks");
    case 2:
        return QStringLiteral("timeout");
    case 3:
        return QStringLiteral("preset not found");
    default:
        return {};
    }
}

} // namespace orvanta

namespace {

TSchedule *findEvent(ISchedulerServices &AScheduler, const QString &AId)
{
    // A linear search by Id that skips null entries.
    for (int i = 0; i < AScheduler.EventCount(); ++i)
        if (TSchedule *e = AScheduler.EventAt(i); e && e->Id == AId)
            return e;
    return nullptr;
}

} // namespace

TCreatePlaylistThrd::TCreatePlaylistThrd(const TPlaylistGeneratorJob &AJob, const QString &AEventId)
    : TDetachedThread(QStringLiteral("CreatePlaylistThrd")), FPreset(AJob.Preset), FPlaylistFile(AJob.OutFile),
      FJob(AJob), FEventId(AEventId)
{
}

void TCreatePlaylistThrd::Start(const TPlaylistGeneratorJob &AJob)
{
    QString eventId;
    // A negative EventIdx leaves eventId empty, and the playlist later goes to a temporary event.
    if (AJob.EventIdx >= 0)
        if (ISchedulerServices *s = orvanta::SchedulerServices())
            if (TSchedule *e = s->EventAt(AJob.EventIdx))
                eventId = e->Id;
    (new TCreatePlaylistThrd(AJob, eventId))->Launch();
}

void TCreatePlaylistThrd::Execute()
{
    // A stale playlist of the same number must not be played.
    QFile::remove(FPlaylistFile);
    std::unique_ptr<orvanta::TProcessHandle> process;
    int osError = 0;
    const QString error = StartProgram(FJob.Program, FJob.Args, &process, &osError);
    // A start failure is reported with the OS error code.
    if (!error.isEmpty() || !process) {
        orvanta::ReportErrorLine(
            QStringLiteral("LWeave Error/Timeout: %1 preset: \"%2\". ").arg(osError).arg(FPreset));
        return;
    }
    FResMsg.clear();
    // 1800 s when there are no player settings; a negative value counts as 0.
    const int timeoutS = PlayerIni ? PlayerIni->GenerationTimeout : 1800;
    QDeadlineTimer deadline(qint64(std::max(0, timeoutS)) * 1000);
    bool ended = false;
    // Waits in steps of at most 200 ms and checks for an abort between them. A timeout of 0 gives
    // one Wait(0) before the deadline expires.
    while (!(ended = process->Wait(int(std::min<qint64>(200, deadline.remainingTime())))) && !deadline.hasExpired())
        if (Aborted())
            return; // the program ends; the generator is left to finish on its own
    if (ended) {
        FExitCode = process->ExitCode();
    } else {
        // On the deadline the process is killed together with its process group, through the
        // negative pid.
        const bool killed = process->Kill();
        // Its own helpers too: it leads a session of its own.
        ::kill(-pid_t(process->Pid()), SIGKILL);
        // If Kill failed but the process ends within 1 s, its own exit code stands. Otherwise it
        // waits up to 5 s more and records 2, "timeout".
        if (!killed && process->Wait(1000)) {
            FExitCode = process->ExitCode(); // it ended on its own just then
        } else {
            process->Wait(5000);
            FExitCode = 2;
        }
    }
    FResMsg = orvanta::GeneratorResultText(FExitCode);
    // Every nonzero code is reported, including unknown ones whose text is empty.
    if (FExitCode != 0) {
        orvanta::ReportErrorLine(
            QStringLiteral("LWeave Error: %1 (%2) preset: \"%3\". Please try increasing the timeout in "
                           "Settings->Scheduler.")
                .arg(FExitCode)
                .arg(FResMsg, FPreset));
        return;
    }
    // Copies of the fields are captured, so the queued call does not use this thread object.
    QueueInMainThread([file = FPlaylistFile, preset = FPreset, eventId = FEventId, remote = FJob.Remote] {
        InsertGeneratedPlaylist(file, preset, eventId, remote);
    });
}

void TCreatePlaylistThrd::InsertGeneratedPlaylist(const QString &AFile, const QString &APreset,
                                                  const QString &AEventId, bool ARemote)
{
    ISchedulerServices *scheduler = orvanta::SchedulerServices();
    TSchedule *event = scheduler && !AEventId.isEmpty() ? findEvent(*scheduler, AEventId) : nullptr;
    // Gives up when there is no scheduler, or when an event Id was given but no longer matches any
    // event.
    if (!scheduler || (!AEventId.isEmpty() && !event)) {
        WriteLog(QStringLiteral("LWeave: the playlist of preset \"%1\" was not inserted: %2")
                     .arg(APreset, scheduler ? QStringLiteral("its event no longer exists")
                                             : QStringLiteral("the scheduler is not running")),
                 rtError);
        return;
    }
    // A playlist the remote interface asked for is its own, like what it inserts.
    const orvanta::TRemoteItemsScope remote(ARemote);
    if (event) {
        scheduler->InsertEventContent(event, AFile, -1);
        return;
    }
    // With no event, a local TSchedule is used and the file name gets the "*api_temp*" prefix.
    TSchedule temporary;
    scheduler->InsertEventContent(&temporary, QStringLiteral("*api_temp*") + AFile, -1);
}
