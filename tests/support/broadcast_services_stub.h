#pragma once

// The broadcasting seam for tests of its callers: every call does nothing and the listener totals are 0.
// Tests override what they watch.

#include "services/broadcast/broadcast_services.h"

class BroadcastServicesStub : public IBroadcastServices
{
public:
    void LoadPlayedTracks() override {}
    void SavePlayedTracks() override {}
    int AddPlayedTrack(std::unique_ptr<TPlayedTrack>) override { return 0; }
    void UpdateNewestPlayedTitle(const TPlaylistItem *, const QString &) override {}
    void SetCastTitle(const QString &, const TPlaylistEntry *) override {}
    void ResendCastTitle() override {}
    void UpdateCastArtwork(const QByteArray *) override {}
    void SetCurrentArtwork(const QByteArray *) override {}
    void SetExportArtwork(const QByteArray *) override {}
    void ExportNowPlaying(const TPlaylistEntry &, const TPlaylistEntry *, const TPlaylistEntry *) override {}
    int GetTotalListeners() override { return 0; }
    int GetPeakListeners() override { return 0; }
    void StartEncoder(int) override {}
    void StopEncoder(int) override {}
    void ResetEncoderFeed(int) override {}
    void ApplyBroadcastSource() override {}
    void StartStats() override {}
    void StopStats() override {}
};
