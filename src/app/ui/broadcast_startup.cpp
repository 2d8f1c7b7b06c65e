/*
 * Starts and stops the streaming outputs. The start installs the artwork resizer and gives the
 * broadcasting module the player settings, an error-line sink, both folders, a microphone-mute
 * query and the player window. The stop tears these down in the reverse order.
 */
#include "app/ui/broadcast_startup.h"

#include "broadcast/outputs/bo_module.h"
#include "broadcast/outputs/bo_titles.h"
#include "broadcast/ui/cast_picture.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "player/core/worker_report.h"

void StartBroadcastOutputs(QObject *APlayerWindow)
{
    // Without player settings nothing is started; the stop routine still runs its cleanup.
    if (!PlayerIni)
        return;
    InstallCastPictureResizer();
    // Connection and encoder threads report too: the sink queues their lines for the event log.
    InitBroadcasting(PlayerIni, [](const QString &AText) { orvanta::ReportErrorLine(AText); }, ProgramFolder,
                     DataFolder, [] { return SystemIni && SystemIni->MicLocalMute; }, APlayerWindow);
}

void StopBroadcastOutputs()
{
    DoneBroadcasting();
    DoneTitleUpdates();
    RemoveCastPictureResizer();
}
