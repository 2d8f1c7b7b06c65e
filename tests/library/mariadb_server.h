#pragma once

// A real MariaDB server for the tests: its own data folder (copied from a template made once per build),
// 127.0.0.1, a free port, started as nobody when we are root, stopped and restarted by its pid.

#include <QString>

class TMariaDbServer
{
public:
    ~TMariaDbServer();

    // False with the reason when the server cannot be started.
    bool Start(QString &AErr);
    // SIGTERM to the server's pid and wait for it to end.
    void Stop();
    bool Running() const { return FPid > 0; }

    QString Host() const { return QStringLiteral("127.0.0.1:%1").arg(FPort); }
    static QString User() { return QStringLiteral("orvanta"); }
    static QString Password() { return QStringLiteral("pw-test-1"); }

    // One server per test process, started at the first call; nullptr (with the reason) when it cannot
    // start. In CI the caller must fail then.
    static TMariaDbServer *Shared(QString &AErr);

private:
    bool Prepare(QString &AErr);

    QString FDir;
    int FPort = 0;
    int FBindRetries = 0;
    qint64 FPid = 0;
    qint64 FLauncherPid = 0;
};
