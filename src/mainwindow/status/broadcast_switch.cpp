/*
 * Switches broadcasting and the stream archive on and off from the tool bar. The broadcast toggle
 * flips the settings flag and then stops or starts encoders under the broadcast lock. The archive
 * handlers run the dialog and, on OK, apply the stored archive settings to the archive service.
 */
#include "mainwindow/status/broadcast_switch.h"

#include "services/broadcast/broadcast_services.h"
#include "services/broadcast/stream_archive.h"
#include "core/settings/com_playerini.h"
#include "audio/playback/eventlog_hook.h"
#include "player/core/player_globals.h"

bool ToggleBroadcasting(TPlayerIni &AIni, IBroadcastServices *AServices, const TAskYesNo &AAsk,
                        const QString &AOffQuestion, const QString &AOnQuestion)
{
    const int count = AIni.BOutputs->Count();
    if (AIni.bEnableBroadcast) {
        if (AIni.BroadcastOffConfirm && !AAsk(AOffQuestion))
            return false;
        AIni.bEnableBroadcast = false;
        WriteLog(QStringLiteral("Broadcasting turned off"), rtSystem);
        if (AServices) {
            orvanta::BroadcastLocker lock;
            // Every output index is stopped, running or not.
            for (int i = 0; i < count; ++i)
                AServices->StopEncoder(i);
        }
        // The next successful connection may start playback again.
        StartOnConnectArmed = true;
        return true;
    }
    if (AIni.BroadcastOnConfirm && !AAsk(AOnQuestion))
        return false;
    AIni.bEnableBroadcast = true;
    if (AServices) {
        // The reconnect timer is killed, with the argument -1, before the lock is taken and the
        // encoders start.
        AServices->KillReconnectTimer(-1);
        orvanta::BroadcastLocker lock;
        // Only outputs whose hEncoder is 0 are started; running ones are left alone.
        for (int i = 0; i < count; ++i)
            if (AIni.BOutputs->Items(i)->hEncoder == 0)
                AServices->StartEncoder(i);
    }
    return true;
}

namespace {

void applyArchiveSettings(TPlayerIni &AIni, IStreamArchive *AArchive)
{
    if (AArchive)
        AArchive->SetArchiveMode(AIni.StreamArchiveOn && !AIni.StreamArchiveMicOnly, true, false);
}

} // namespace

void StreamArchiveButtonClick(bool AShowsRecording, TPlayerIni &AIni, IStreamArchive *AArchive,
                              const TRunArchiveDialog &ADialog)
{
    // A button that shows recording stops it at once, without the dialog, and clears the stored
    // setting as well.
    if (AShowsRecording) {
        AIni.StreamArchiveOn = false;
        if (AArchive)
            AArchive->SetArchiveMode(false, true, false);
        return;
    }
    if (ADialog(true))
        applyArchiveSettings(AIni, AArchive);
}

void StreamArchiveMenuClick(TPlayerIni &AIni, IStreamArchive *AArchive, const TRunArchiveDialog &ADialog)
{
    if (ADialog(false))
        applyArchiveSettings(AIni, AArchive);
}
