/*
 * Wires the broadcasting services into the program for the lifetime of one TBroadcastInstall. The
 * constructor installs the services and publishes the played history through two adapter objects.
 * It also registers the event-log notification sender, the e-mail test sender and the artwork
 * resizer. The destructor clears each hook before it removes the services, so no callback outlives
 * what it refers to. EngineReady and EngineEnding switch the stream archive's recording on and off
 * around the audio engine's life.
 */
#include "app/ui/broadcast_install.h"

#include "broadcast/archive/sa_archive.h"
#include "broadcast/install/broadcast_services_impl.h"
#include "broadcast/nowplaying/np_export.h"
#include "broadcast/reports/main_log.h"
#include "broadcast/reports/played_history_reader.h"
#include "broadcast/reports/played_tracks.h"
#include "broadcast/ui/frm_emailsettings.h"
#include "controls/mz_picture.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "services/mainwindow/played_history.h"
#include "services/remote/ov_notify.h"
#include "services/remote/send_mail.h"

#include <shared_mutex>

namespace {

// The main window's view of the played history.
class THistoryTitles : public IPlayedHistoryTitles
{
public:
    explicit THistoryTitles(TPlayedHistory &AHistory) : FHistory(AHistory) {}
    QString LastPlayedTitle(int AIndex) const override
    {
        // A shared lock lets several readers look at the history at once; an index outside the
        // list gives an empty title rather than an error.
        std::shared_lock lock(FHistory.Lock());
        const auto &list = FHistory.List();
        return AIndex >= 0 && size_t(AIndex) < list.size() ? list[size_t(AIndex)]->PlaylistTitle : QString();
    }
    const TPlaylistItem *LastPlayedItem(int AIndex) const override
    {
        std::shared_lock lock(FHistory.Lock());
        const auto &list = FHistory.List();
        // Same bounds rule as for titles: a negative or too large index gives nullptr.
        return AIndex >= 0 && size_t(AIndex) < list.size() ? list[size_t(AIndex)]->PlaylistItem : nullptr;
    }
    QString PlayedHistoryText(int ACount) const override { return FHistory.GetPlayedHistoryText(ACount); }

private:
    TPlayedHistory &FHistory;
};

// The e-mail dialog's test message through the notifications' mail sending.
QString sendTestMail(const QString &AAddress, const QString &ABody, const TEmailTestParams &AParams)
{
    TEmailParams p;
    p.EmailService = AParams.Service;
    p.EmailSubject = AParams.Subject;
    p.EmailFrom = AParams.From;
    p.EmailHost = AParams.Host;
    p.EmailPort = AParams.Port;
    p.EmailUser = AParams.User;
    p.EmailPassword = AParams.Password;
    p.EmailUseTLS = AParams.UseTLS;
    p.EmailServiceKey = AParams.ServiceKey;
    // Success returns an empty string; a failure's message is returned as text for the dialog to
    // show, so no exception leaves the callback.
    try {
        SendMail(AAddress, ABody, p);
        return {};
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace

TBroadcastInstall::TBroadcastInstall()
{
    orvanta::InstallBroadcastServices();
    // When installation yields no services, both history adapters stay null and nothing is
    // published for the history.
    if (TBroadcastServices *services = orvanta::InstalledBroadcastServices()) {
        FHistoryTitles = std::make_unique<THistoryTitles>(services->History());
        orvanta::SetPlayedHistoryTitles(FHistoryTitles.get());
        // The repeat rules of random track-list picks and of the sweepers read the same history.
        FHistoryRules = std::make_unique<TPlayedHistoryRules>(services->History());
        orvanta::SetPlayedHistoryReader(FHistoryRules.get());
    }
    orvanta::SetEventLogNotificationSender(&SendNotification);
    TEmailSettingsFrm::SetTestMailSender(&sendTestMail);
    TNowPlayingExport::SetPictureResizer([](const QByteArray &APicture, int ASize) { return ResizePictureToPng(&APicture, ASize); });
}

TBroadcastInstall::~TBroadcastInstall()
{
    // Every hook set in the constructor is cleared here before RemoveBroadcastServices, so no
    // registered callback points at removed objects.
    TNowPlayingExport::SetPictureResizer({});
    orvanta::SetEventLogNotificationSender({});
    TEmailSettingsFrm::SetTestMailSender({});
    orvanta::SetPlayedHistoryTitles(nullptr);
    orvanta::SetPlayedHistoryReader(nullptr);
    orvanta::RemoveBroadcastServices();
}

void TBroadcastInstall::EngineReady()
{
    TStreamArchive *a = orvanta::InstalledStreamArchive();
    // Recording starts only when there are player settings, the archive is switched on and it is
    // not limited to the microphone.
    if (a && PlayerIni && PlayerIni->StreamArchiveOn && !PlayerIni->StreamArchiveMicOnly)
        a->SetArchiveMode(true, true, false);
}

void TBroadcastInstall::EngineEnding()
{
    if (TStreamArchive *a = orvanta::InstalledStreamArchive())
        a->SetArchiveMode(false, true, false);
}
