#pragma once

// The settings a users or notification test runs on (a fresh data folder and fresh player and system
// settings in the globals, restored afterwards; the user list emptied); curl as the client of the
// remote-control tests, run while the main thread's event loop turns (actions reach the main thread), and
// raw sockets for what curl cannot do.

#include "core/settings/com_datafolder.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "services/remote/uac.h"
#include "test_env.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>

#include <memory>

namespace remotetest {

class TSettingsScope
{
public:
    explicit TSettingsScope(const QString &AName)
        : FOldData(DataFolder), FOldPlayer(PlayerIni), FOldSystem(SystemIni)
    {
        DataFolder = orvanta::test::makeScratchDir(AName) + QLatin1Char('/');
        FPlayer = std::make_unique<TPlayerIni>();
        FSystem = std::make_unique<TSystemIni>();
        PlayerIni = FPlayer.get();
        SystemIni = FSystem.get();
        UAC::Reset();
    }
    ~TSettingsScope()
    {
        UAC::Reset();
        UAC::SetMainWindow(nullptr);
        PlayerIni = FOldPlayer;
        SystemIni = FOldSystem;
        DataFolder = FOldData;
    }
    TSettingsScope(const TSettingsScope &) = delete;
    TSettingsScope &operator=(const TSettingsScope &) = delete;

    QString ptempFile() const { return DataFolder + QStringLiteral("Temp/ptemp.dat"); }

private:
    QString FOldData;
    TPlayerIni *FOldPlayer;
    TSystemIni *FOldSystem;
    std::unique_ptr<TPlayerIni> FPlayer;
    std::unique_ptr<TSystemIni> FSystem;
};

// A user appended to the list with exactly these rights.
inline TUACUser *addTestUser(const QString &AName, const QString &APassword, TUACPerms APerms)
{
    TUACUser *u = UAC::Users()->Add();
    u->Username = AName;
    u->SetPlainPassword(APassword);
    u->Permissions = APerms;
    return u;
}

struct CurlReply
{
    int Exit = -1;
    int Status = 0;
    QByteArray Headers;
    QByteArray Body;
    qint64 Ms = 0;
    bool HasHeader(const QByteArray &ALine) const;
};

// curl -s -i with AArgs; the event loop runs meanwhile.
CurlReply curl(const QStringList &AArgs);
// GET http://127.0.0.1:APort/?AQuery.
CurlReply get(int APort, const QByteArray &AQuery);

// The program's remote-control server on 127.0.0.1 and a free port, password "pw"; stopped on destruction.
// Build it after the settings (TSettingsScope).
class TRemoteServerScope
{
public:
    TRemoteServerScope();
    ~TRemoteServerScope();
    TRemoteServerScope(const TRemoteServerScope &) = delete;
    TRemoteServerScope &operator=(const TRemoteServerScope &) = delete;
    // 0 when the server did not start.
    int Port() const { return FPort; }
    // The body of GET "pass=pw&" + AQuery.
    QByteArray Ask(const QByteArray &AQuery) const;

private:
    int FPort = 0;
};

// A connected TCP socket to 127.0.0.1:APort, or -1.
int connectTo(int APort);
// Reads until the peer closes or AMs pass; what was read.
QByteArray readAll(int AFd, int AMs);
// True when the peer closed the connection within AMs.
bool closedByPeer(int AFd, int AMs);

} // namespace remotetest
