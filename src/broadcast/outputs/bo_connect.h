#pragma once

// Connecting an output to its server or opening the built-in server (on a thread per attempt), watching
// the running encoder, and the reconnect timers.

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QThread>

#include <cstdint>

struct TEncoderNotifyData;

// One connection attempt; frees itself when done. Created under the broadcast lock by StartEncoder.
class TBroadcastInitThrd : public QThread
{
    Q_OBJECT
public:
    TBroadcastInitThrd(const QByteArray &AContent, int AIndex, QObject *APlayerWindow);

protected:
    void run() override;

private:
    QByteArray content;
    int outIdx;
    QPointer<QObject> hwndPlayer;
    int FId;
    quint32 FEncoder; // the encoder this attempt is for; a restarted output makes it stale
    QString GTitle, GStreamURL, GGenre, GDescription;
};

// The encoder notification: the encoder ended or the server went away (statuses of sl::EncodeNotify, 0 for
// a failed connection). Stops the output's encoder and feed and arms its reconnect timer. Any thread.
void EncoderNotify(std::uint32_t AEncoder, std::uint32_t AStatus, const TEncoderNotifyData *ANotify);

// Main thread. AId is the output's collection ID; -1 in KillReconnectTimer cancels every timer.
void StartReconnectTimer(int AMs, int AId);
void KillReconnectTimer(int AId);
// Timers armed now (for tests and the status view).
int ReconnectTimerCount();
