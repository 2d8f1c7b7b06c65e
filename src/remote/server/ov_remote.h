#pragma once

// The program's one remote-control server, built from the player settings: RemoteEnable, RemotePort,
// RemotePassword, and TLS from "cert.pem"/"cert.key" (and "root.pem") in the data folder. Main thread.

#include <QString>

namespace orvanta::remote {
class TRemoteDispatcher;
class TRemoteServer;
} // namespace orvanta::remote

void SetRemoteControlActive(bool AActive);
// Refreshes the password; (re)builds the server when there is none, it is not active or its port changed.
// Never raises: a failure writes "Remote Control error: <message>" to the event log.
void StartRemoteServer();
void StopRemoteServer();

namespace orvanta::remote {
// The running server, or nullptr.
TRemoteServer *RemoteServer();
TRemoteDispatcher &RemoteDispatcher();
// Tests bind another address family or port 0; empty keeps the settings' choice.
void SetRemoteBindOverride(const QString &AAddress, int APort);
} // namespace orvanta::remote
