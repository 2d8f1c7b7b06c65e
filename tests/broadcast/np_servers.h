#pragma once

// Real servers on 127.0.0.1 for the now-playing tests, run by Python: an HTTP server that records every
// request (method, path with query, body) and an FTP server (pyftpdlib) with a user who may write, plain or
// with explicit TLS under a certificate of a test authority made here.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace nptest {

struct RecordedRequest {
    QString Method;
    QString Path;
    QByteArray Body;
};

// A test authority and a certificate for 127.0.0.1 signed by it, in ADir. False when openssl fails.
bool MakeTestCa(const QString &ADir, QString &ACaFile, QString &ACertFile, QString &AKeyFile, QString &AError);

class PyServer
{
public:
    ~PyServer();
    bool StartHttp(const QString &ADir);
    // AUseTls: explicit TLS required on control and data connections.
    bool StartFtp(const QString &ARoot, bool AUseTls, const QString &ACert, const QString &AKey);
    void Stop();
    int Port() const { return FPort; }
    QString Error() const { return FError; }
    QList<RecordedRequest> Requests() const;
    bool WaitRequests(int ACount, int AMs) const;

    static constexpr const char *User = "np";
    static constexpr const char *Password = "pa ss:w@rd";

private:
    bool Start(const char *AScript, const QStringList &AArgs, const QString &ANotes);
    QProcess FProcess;
    QString FNotes;
    QString FError;
    int FPort = 0;
};

} // namespace nptest
