#include "app/ui/broadcast_install.h"

#include "broadcast/archive/sa_archive.h"
#include "broadcast/install/broadcast_services_impl.h"
#include "broadcast/nowplaying/np_export.h"
#include "controls/mz_picture.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"

TBroadcastInstall::TBroadcastInstall()
{
    orvanta::InstallBroadcastServices();
    TNowPlayingExport::SetPictureResizer([](const QByteArray &APicture, int ASize) { return ResizePictureToPng(&APicture, ASize); });
}

TBroadcastInstall::~TBroadcastInstall()
{
    TNowPlayingExport::SetPictureResizer({});
    orvanta::RemoveBroadcastServices();
}

void TBroadcastInstall::EngineReady()
{
    TStreamArchive *a = orvanta::InstalledStreamArchive();
    if (a && PlayerIni && PlayerIni->StreamArchiveOn && !PlayerIni->StreamArchiveMicOnly)
        a->SetArchiveMode(true, true, false);
}

void TBroadcastInstall::EngineEnding()
{
    if (TStreamArchive *a = orvanta::InstalledStreamArchive())
        a->SetArchiveMode(false, true, false);
}
