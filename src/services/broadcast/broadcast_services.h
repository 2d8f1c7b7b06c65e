#pragma once

// The broadcasting, history and statistics services that the player core calls at start-up, at every track
// start and at shutdown. The broadcasting subsystem installs them; without them each call does nothing, so
// the player runs on its own. Main thread only.

#include "core/items/basetype.h"
#include "core/util/service_slot.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>

class TPlaylistItem;

// One entry of the played history (newest first).
struct TPlayedTrack {
    TPlaylistEntry T;
    QString Title;         // the title sent to the outputs
    QString PlaylistTitle; // the item's title in the playlist
    bool TitleSent = false;
    QDateTime TS;
    const TPlaylistItem *PlaylistItem = nullptr; // not owned; only compared
};

class IBroadcastServices
{
public:
    virtual ~IBroadcastServices();

    virtual void LoadPlayedTracks() = 0;
    virtual void SavePlayedTracks() = 0;
    // Inserts at the head under the history's write lock; returns the new count.
    virtual int AddPlayedTrack(std::unique_ptr<TPlayedTrack> ATrack) = 0;
    // Under the write lock: when the newest entry came from AItem, its Title := ATitle.
    virtual void UpdateNewestPlayedTitle(const TPlaylistItem *AItem, const QString &ATitle) = 0;

    // Each output may apply its own format; AEntry nullptr when the title is final.
    virtual void SetCastTitle(const QString &ATitle, const TPlaylistEntry *AEntry) = 0;
    // The last title sent, with the track it came with, to every output again.
    virtual void ResendCastTitle() = 0;
    // nullptr clears. Each keeps its own copy.
    virtual void UpdateCastArtwork(const QByteArray *AArtwork) = 0;
    virtual void SetCurrentArtwork(const QByteArray *AArtwork) = 0;
    virtual void SetExportArtwork(const QByteArray *AArtwork) = 0;
    virtual void ExportNowPlaying(const TPlaylistEntry &ACurrent, const TPlaylistEntry *ANext,
                                  const TPlaylistEntry *APrev) = 0;
    virtual int GetTotalListeners() = 0;
    virtual int GetPeakListeners() = 0;
    // One streaming output (0-based); callers hold the broadcast settings lock.
    virtual void StartEncoder(int AOutput) = 0;
    virtual void StopEncoder(int AOutput) = 0;
    // Rebuilds the output's audio feed from the broadcast source.
    virtual void ResetEncoderFeed(int AOutput) = 0;
    // Cancels the reconnect timer of one output; -1 all of them.
    virtual void KillReconnectTimer(int AOutput) { (void)AOutput; }
    // Installs the broadcast source chosen by PlayerIni.BroadcastSource.
    virtual void ApplyBroadcastSource() = 0;

    // The listener-statistics database.
    virtual void StartStats() = 0;
    virtual void StopStats() = 0;
};

namespace orvanta {
// Not owned; nullptr removes them.
inline void SetBroadcastServices(IBroadcastServices *AServices)
{
    ServiceSlot<IBroadcastServices>() = AServices;
}
inline IBroadcastServices *BroadcastServices()
{
    return ServiceSlot<IBroadcastServices>();
}
} // namespace orvanta
