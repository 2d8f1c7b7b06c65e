#pragma once

// Real servers on 127.0.0.1 for the notification tests, run by Python: an SMTP server (aiosmtpd) with
// STARTTLS or implicit TLS and a login, and an HTTP or HTTPS server that notes every request. Their
// certificate is signed by a test authority made here with openssl.

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>

namespace remotetest {

// True when the CI environment asks for every service to start.
bool runningInCI();

// A test authority and a server certificate for 127.0.0.1 in AFolder; false with AError set on failure.
struct TTestCertificates
{
    QString CaFile;
    QString CertFile;
    QString KeyFile;
};
bool makeTestCertificates(const QString &AFolder, TTestCertificates &ACerts, QString &AError);

class TPythonServer
{
public:
    ~TPythonServer();
    TPythonServer() = default;
    TPythonServer(const TPythonServer &) = delete;
    TPythonServer &operator=(const TPythonServer &) = delete;

    // AMode "starttls" or "implicit"; APort 0 picks a free one.
    bool startSmtp(const TTestCertificates &ACerts, const QString &AMode, int APort, const QString &AUser,
                   const QString &APassword);
    // ATls: HTTPS with ACerts. A request whose path begins "/fail" is answered 500; "/hold" waits until the
    // file released() names exists.
    bool startHttp(const TTestCertificates &ACerts, bool ATls);
    int port() const { return FPort; }
    QString error() const { return FError; }
    QString released() const { return FNotes + QStringLiteral(".release"); }
    // The noted messages or requests, oldest first (the start line left out).
    QList<QJsonObject> records() const;
    // Waits up to ATimeoutMs for at least ACount records, processing the main thread's events meanwhile.
    QList<QJsonObject> waitForRecords(int ACount, int ATimeoutMs) const;

private:
    bool start(const char *AScript, const QStringList &AArgs);

    QProcess FProcess;
    QString FNotes;
    QString FError;
    int FPort = 0;
};

} // namespace remotetest
