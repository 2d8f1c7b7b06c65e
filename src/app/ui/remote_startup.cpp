/*
 * Connects the remote-control server to the rest of the program and disconnects it again.
 * StartRemoteControl gives the server its track XML builder, a deleter that drops an encoder's
 * statistics through the installed broadcast services, the played history and the song-request
 * store, then turns the server on when the player settings allow it. StopRemoteControl turns the
 * server off first, stops the normalize queue, and withdraws those hooks.
 */
#include "app/ui/remote_startup.h"

#include "broadcast/install/broadcast_services_impl.h"
#include "broadcast/reports/track_xml.h"
#include "broadcast/stats/ov_stats.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "remote/normalize/ov_normalizequeue.h"
#include "remote/requests/ov_songrequest.h"
#include "remote/server/ov_remote.h"
#include "remote/server/rs_actions.h"

void StartRemoteControl()
{
    orvanta::remote::SetTrackXmlBuilder(&BuildTrackXml);
    orvanta::remote::SetEncoderStatsDeleter([](const QString &AEncoderID) {
        // The broadcast services or their statistics database may be missing when a removal
        // arrives. In that case nothing is deleted.
        TBroadcastServices *services = orvanta::InstalledBroadcastServices();
        if (Tdm_stats *stats = services ? services->StatsDatabase() : nullptr)
            stats->DeleteDataForEncoder(AEncoderID);
    });
    if (TBroadcastServices *services = orvanta::InstalledBroadcastServices())
        orvanta::remote::SetRemotePlayedHistory(&services->History());
    InstallSongRequestStore();
    // Missing player settings count as disabled.
    SetRemoteControlActive(PlayerIni && PlayerIni->RemoteEnable);
}

void StopRemoteControl()
{
    SetRemoteControlActive(false);
    // A measurement in progress stops within one block and stores nothing.
    NormalizeQueue().Stop();
    orvanta::remote::SetRemotePlayedHistory(nullptr);
    RemoveSongRequestStore();
    orvanta::remote::SetEncoderStatsDeleter({});
    orvanta::remote::SetTrackXmlBuilder({});
}
