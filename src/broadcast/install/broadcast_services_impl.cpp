/*
 * Implements the broadcast-services interface by keeping a played-track history and a now-playing
 * exporter of its own, and by passing most other calls straight on to the global output, encoder,
 * title and statistics functions. Three file-scope owners hold the installed services, the main
 * log and the stream archive. InstallBroadcastServices creates and registers them once, and
 * RemoveBroadcastServices unregisters and destroys them. Shutdown order matters: the archive is
 * switched off first, then export and archive workers get a bounded wait, and the log goes last.
 */
#include "broadcast/install/broadcast_services_impl.h"

#include "audio/playback/eventlog_hook.h"
#include "broadcast/archive/sa_archive.h"
#include "broadcast/nowplaying/np_export.h"
#include "broadcast/outputs/bo_connect.h"
#include "broadcast/outputs/bo_encoders.h"
#include "broadcast/outputs/bo_module.h"
#include "broadcast/outputs/bo_titles.h"
#include "broadcast/reports/main_log.h"
#include "broadcast/reports/played_tracks.h"
#include "services/broadcast/stream_archive.h"
#include "broadcast/stats/broadcast_stats.h"
#include "broadcast/stats/ov_stats.h"
#include "core/settings/broadcast_outputs.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/util/startup_log.h"
#include "player/core/player_globals.h"

namespace {

// Owned here and handed out as raw pointers through the registration calls; the resets in
// RemoveBroadcastServices end their lifetime.
std::unique_ptr<TBroadcastServices> gServices;
std::unique_ptr<TMainLog> gLog;
std::unique_ptr<TStreamArchive> gArchive;
// Upper bound in milliseconds for each of the two waits in RemoveBroadcastServices.
constexpr int kShutdownWaitMs = 5000;

} // namespace

TBroadcastServices::TBroadcastServices()
    : FHistory(std::make_unique<TPlayedHistory>()), FExport(std::make_unique<TNowPlayingExport>())
{
}

TBroadcastServices::~TBroadcastServices() = default;

void TBroadcastServices::LoadPlayedTracks()
{
    WriteStartupLog(QStringLiteral("PlayedLst"));
    // A non-empty note from Load is logged as an error, and start-up continues either way.
    const QString note = FHistory->Load(GetPlayedTracksFileName(), StationNow());
    if (!note.isEmpty())
        WriteLog(note, rtError);
    // The second start-up log line records how many entries the history holds after loading.
    WriteStartupLog(QStringLiteral("PlayedLst - %1").arg(FHistory->Count()));
}

void TBroadcastServices::SavePlayedTracks()
{
    // A failed save is only logged; the caller is not told.
    const QString e = FHistory->Save(GetPlayedTracksFileName());
    if (!e.isEmpty())
        WriteLog(QStringLiteral("Played history cannot be saved: %1").arg(e), rtError);
}

int TBroadcastServices::AddPlayedTrack(std::unique_ptr<TPlayedTrack> ATrack)
{
    // The caller saves at every 100th entry of the history itself, loaded ones included: counting only this
    // session's additions could leave a whole run of plays unsaved.
    FHistory->AddPlayedTrack(std::move(ATrack));
    // Returning the full count, loaded entries included, lets the caller judge every 100th entry:
    // with 198 entries loaded, the second play of the session returns 200.
    return FHistory->Count();
}

void TBroadcastServices::UpdateNewestPlayedTitle(const TPlaylistItem *AItem, const QString &ATitle)
{
    FHistory->UpdateNewestTitle(AItem, ATitle);
}

void TBroadcastServices::SetCastTitle(const QString &ATitle, const TPlaylistEntry *AEntry)
{
    ::SetCastTitle(ATitle, AEntry);
}

void TBroadcastServices::ResendCastTitle()
{
    ::ResendLastCastTitle();
}

void TBroadcastServices::UpdateCastArtwork(const QByteArray *AArtwork)
{
    ::UpdateCastArtwork(AArtwork);
}

void TBroadcastServices::SetCurrentArtwork(const QByteArray *AArtwork)
{
    FExport->SetCurrentArtwork(AArtwork);
}

void TBroadcastServices::SetExportArtwork(const QByteArray *AArtwork)
{
    FExport->SetExportArtwork(AArtwork);
}

void TBroadcastServices::ExportNowPlaying(const TPlaylistEntry &ACurrent, const TPlaylistEntry *ANext,
                                          const TPlaylistEntry *APrev)
{
    // AStopped is always false here, so the export uses the last cast title rather than the
    // empty-now-playing text.
    FExport->ExportNowPlaying(ACurrent, ANext, APrev, false);
}

int TBroadcastServices::GetTotalListeners()
{
    return ::GetTotalListeners();
}

int TBroadcastServices::GetPeakListeners()
{
    return ::GetPeakListeners();
}

void TBroadcastServices::StartEncoder(int AOutput)
{
    ::StartEncoder(AOutput);
}

void TBroadcastServices::StopEncoder(int AOutput)
{
    ::StopEncoder(AOutput);
}

void TBroadcastServices::KillReconnectTimer(int AOutput)
{
    // A negative index is passed on as -1; otherwise the index is mapped to the output's id, and
    // nothing is killed when no output exists at that index.
    if (AOutput < 0) {
        ::KillReconnectTimer(-1);
        return;
    }
    int id = -1;
    {
        // The lock covers only the lookup; the timer is killed after the lock is released.
        orvanta::BroadcastLocker lock;
        if (const TBroadcastOutput *o = orvanta::broadcast::OutputAt(AOutput))
            id = orvanta::broadcast::OutputId(o);
    }
    if (id >= 0)
        ::KillReconnectTimer(id);
}

void TBroadcastServices::ResetEncoderFeed(int AOutput)
{
    ::ResetEncoderFeed(AOutput);
}

void TBroadcastServices::ApplyBroadcastSource()
{
    // Without player settings there is no source to apply, so the call does nothing.
    if (PlayerIni)
        ::ApplyBroadcastSource(Audio, PlayerIni->BroadcastSource);
}

void TBroadcastServices::StartStats()
{
    if (!PlayerIni)
        return;
    StartStatsReader(PlayerIni);
    // The database is created only when none exists, so a repeated StartStats restarts the reader
    // but keeps the running database.
    if (!FStatsDb) {
        FStatsDb = std::make_unique<Tdm_stats>(PlayerIni);
        FStatsDb->Start(DataFolder);
    }
}

void TBroadcastServices::StopStats()
{
    StopStatsReader();
    // Stop runs before reset so the database shuts down explicitly before it is destroyed; with no
    // database, only the reader is stopped.
    if (FStatsDb) {
        FStatsDb->Stop();
        FStatsDb.reset();
    }
}

namespace orvanta {

void InstallBroadcastServices()
{
    // A second call is a no-op, so the globals are never replaced while others hold pointers to
    // them.
    if (gServices)
        return;
    gServices = std::make_unique<TBroadcastServices>();
    SetBroadcastServices(gServices.get());
    gLog = std::make_unique<TMainLog>();
    // Loaded before it is installed, so it is complete by the time other code can reach it.
    gLog->Load();
    InstallMainLog(gLog.get());
    gArchive = std::make_unique<TStreamArchive>();
    SetStreamArchive(gArchive.get());
}

void RemoveBroadcastServices()
{
    if (gArchive) {
        // Archive mode is turned off while the archive is still registered, before it is
        // unregistered and destroyed.
        gArchive->SetArchiveMode(false, true, false);
        SetStreamArchive(nullptr);
        gArchive.reset();
    }
    // Workers still writing a file, uploading or finishing a recording get a moment; their reports still
    // reach the log.
    TNowPlayingExport::WaitIdle(kShutdownWaitMs);
    TStreamArchive::WaitFilesFinished(kShutdownWaitMs);
    if (gServices) {
        // Statistics stop before the services are unregistered, while the instance is still alive.
        gServices->StopStats();
        SetBroadcastServices(nullptr);
        gServices.reset();
    }
    // The log is removed last, so reports from the waits and from stopping the statistics can
    // still be written.
    InstallMainLog(nullptr);
    gLog.reset();
}

TBroadcastServices *InstalledBroadcastServices()
{
    return gServices.get();
}

TMainLog *InstalledMainLog()
{
    return gLog.get();
}

TStreamArchive *InstalledStreamArchive()
{
    return gArchive.get();
}

} // namespace orvanta
