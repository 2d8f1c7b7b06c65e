#pragma once

// The broadcasting subsystem as the player core sees it: played history, titles and artwork to the outputs,
// now-playing export, listener totals, outputs and statistics. InstallBroadcastServices makes it, the event
// log and the stream archive the program's; RemoveBroadcastServices takes them away at shutdown.

#include "services/broadcast/broadcast_services.h"

#include <memory>

class TMainLog;
class TNowPlayingExport;
class TPlayedHistory;
class TStreamArchive;
class Tdm_stats;

class TBroadcastServices : public IBroadcastServices
{
public:
    TBroadcastServices();
    ~TBroadcastServices() override;

    void LoadPlayedTracks() override;
    void SavePlayedTracks() override;
    int AddPlayedTrack(std::unique_ptr<TPlayedTrack> ATrack) override;
    void UpdateNewestPlayedTitle(const TPlaylistItem *AItem, const QString &ATitle) override;

    void SetCastTitle(const QString &ATitle, const TPlaylistEntry *AEntry) override;
    void ResendCastTitle() override;
    void UpdateCastArtwork(const QByteArray *AArtwork) override;
    void SetCurrentArtwork(const QByteArray *AArtwork) override;
    void SetExportArtwork(const QByteArray *AArtwork) override;
    void ExportNowPlaying(const TPlaylistEntry &ACurrent, const TPlaylistEntry *ANext,
                          const TPlaylistEntry *APrev) override;
    int GetTotalListeners() override;
    int GetPeakListeners() override;
    void StartEncoder(int AOutput) override;
    void StopEncoder(int AOutput) override;
    void ResetEncoderFeed(int AOutput) override;
    void KillReconnectTimer(int AOutput) override;
    void ApplyBroadcastSource() override;
    void StartStats() override;
    void StopStats() override;

    TPlayedHistory &History() { return *FHistory; }
    TNowPlayingExport &NowPlaying() { return *FExport; }
    // The listener-statistics database while it runs (between StartStats and StopStats), else nullptr.
    Tdm_stats *StatsDatabase() const { return FStatsDb.get(); }

private:
    std::unique_ptr<TPlayedHistory> FHistory;
    std::unique_ptr<TNowPlayingExport> FExport;
    std::unique_ptr<Tdm_stats> FStatsDb;
};

namespace orvanta {
// Main thread, once at start-up: the services, the event log (loaded from the report files, behind
// WriteLog) and the stream archive.
void InstallBroadcastServices();
void RemoveBroadcastServices();
TBroadcastServices *InstalledBroadcastServices();
TMainLog *InstalledMainLog();
TStreamArchive *InstalledStreamArchive();
} // namespace orvanta
