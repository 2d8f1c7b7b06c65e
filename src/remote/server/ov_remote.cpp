/*
 * Owns the single remote-control server and starts or stops it according to the player settings.
 * StartRemoteServer registers the standard actions, installs an upload handler if none is set, and
 * passes the password to the shared dispatcher. It refuses to listen when the password is empty.
 * Otherwise it rebuilds the server unless one is already active on the configured port. The test
 * overrides for bind address and port are kept in file-scope state and read at each start.
 */
#include "remote/server/ov_remote.h"

#include "audio/playback/eventlog_hook.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "remote/server/rs_actions.h"
#include "remote/server/rs_server.h"
#include "remote/upload/ads_upload.h"

#include <QFileInfo>

#include <memory>

namespace orvanta::remote {

namespace {

// nullptr while stopped.
std::unique_ptr<TRemoteServer> gServer;
// The settings port the current server was built for, compared at the next start. An override port
// is not stored here, so a server started under an override is kept as long as the settings port
// stays the same.
int gPort = -1;
QString gBindOverride;
int gPortOverride = -1;

} // namespace

TRemoteServer *RemoteServer()
{
    return gServer.get();
}

TRemoteDispatcher &RemoteDispatcher()
{
    // One dispatcher lives for the whole process and each server is built over it, so its actions
    // and password survive restarts.
    static TRemoteDispatcher d;
    return d;
}

void SetRemoteBindOverride(const QString &AAddress, int APort)
{
    gBindOverride = AAddress;
    gPortOverride = APort;
}

} // namespace orvanta::remote

using namespace orvanta::remote;

void SetRemoteControlActive(bool AActive)
{
    if (AActive)
        StartRemoteServer();
    else
        StopRemoteServer();
}

void StartRemoteServer()
{
    // Without settings nothing changes, including a server that is already running.
    if (!PlayerIni)
        return;
    RegisterStandardRemoteActions();
    if (!RemoteDispatcher().OnUpload)
        RemoteDispatcher().OnUpload = [](const TRemoteRequest &ARequest) {
            return HandleRemoteUpload(RemoteDispatcher(), ARequest);
        };
    RemoteDispatcher().SetPassword(PlayerIni->RemotePassword);
    // Without a password anything on the computer, a web page included, could drive the player.
    if (PlayerIni->RemotePassword.isEmpty()) {
        StopRemoteServer();
        WriteLog(QStringLiteral("Remote control does not listen: no remote-control password is set."), rtError);
        return;
    }
    if (gServer && gServer->Active() && gPort == PlayerIni->RemotePort)
        return;
    try {
        // The old server is stopped before the new one is built, so its port is released first.
        StopRemoteServer();
        TRemoteServerOptions o;
        o.Port = gPortOverride >= 0 ? gPortOverride : PlayerIni->RemotePort;
        o.HostNames = PlayerIni->property("RemoteHostNames").toString().split(u';', Qt::SkipEmptyParts);
        if (!gBindOverride.isEmpty())
            o.BindAddress = gBindOverride;
        // TLS is used only when cert.pem exists; the key and root paths are then set beside it
        // without checking that those files exist.
        if (QFileInfo::exists(DataFolder + QStringLiteral("cert.pem"))) {
            o.CertFile = DataFolder + QStringLiteral("cert.pem");
            o.KeyFile = DataFolder + QStringLiteral("cert.key");
            o.RootFile = DataFolder + QStringLiteral("root.pem");
        }
        gServer = std::make_unique<TRemoteServer>(RemoteDispatcher());
        // If Start throws, gServer stays set but inactive, so the next start rebuilds it.
        gPort = PlayerIni->RemotePort;
        gServer->Start(o);
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("Remote Control error: ") + QString::fromUtf8(e.what()), rtError);
    }
}

void StopRemoteServer()
{
    if (!gServer)
        return;
    gServer->Stop();
    gServer.reset();
}
