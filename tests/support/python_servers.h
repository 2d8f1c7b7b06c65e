#pragma once

// Real servers on 127.0.0.1 for tests, run by Python: an HTTP or HTTPS server that notes every request, an
// SMTP server (aiosmtpd) with STARTTLS or implicit TLS and a login, and an FTP server (pyftpdlib) with a user
// who may write, plain or with explicit TLS. Certificates come from a test authority made here with openssl.

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>

namespace orvanta::test {

// A test authority and a server certificate for 127.0.0.1 and localhost in AFolder; false with AError set on
// failure.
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
    TPythonServer() = default;
    ~TPythonServer();
    TPythonServer(const TPythonServer &) = delete;
    TPythonServer &operator=(const TPythonServer &) = delete;

    // HTTP, or HTTPS with ACerts when ATls. Each request is noted as {method, path (with query), body
    // (Latin-1), agent}. A path beginning "/fail" is answered 404 "not here", "/slow" after 2 s, "/hold"
    // once the file released() names exists; any other 200 "OK", or the text of its query's "r".
    bool startHttp(const TTestCertificates &ACerts = {}, bool ATls = false);
    // AMode "starttls" or "implicit"; APort 0 picks a free one. Each message is noted as {mode, from, rcpt,
    // starttls, data}.
    bool startSmtp(const TTestCertificates &ACerts, const QString &AMode, int APort, const QString &AUser,
                   const QString &APassword);
    // An FTP server for User and Password, writing below ARoot; ATls: explicit TLS required on control and
    // data connections.
    bool startFtp(const QString &ARoot, bool ATls, const TTestCertificates &ACerts = {});
    // A script of the caller's, run with AArgs and the notes file's path last: it notes {"port": N} as its
    // first line once it listens, then one JSON object a line for each record.
    bool startScript(const char *AScript, const QStringList &AArgs);
    void stop();

    int port() const { return FPort; }
    QString error() const { return FError; }
    QString released() const { return FNotes + QStringLiteral(".release"); }
    // The noted requests or messages, oldest first.
    QList<QJsonObject> records() const;
    // Waits up to ATimeoutMs for at least ACount records, processing the main thread's events meanwhile.
    QList<QJsonObject> waitForRecords(int ACount, int ATimeoutMs) const;

    static constexpr const char *User = "np";
    static constexpr const char *Password = "pa ss:w@rd";

private:
    QProcess FProcess;
    QString FNotes;
    QString FError;
    int FPort = 0;
};

} // namespace orvanta::test
