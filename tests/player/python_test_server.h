#pragma once

// Real servers on 127.0.0.1 run by Python: an FTP server (pyftpdlib) serving one folder to an anonymous user
// and to "station" with a password, noting each data connection's mode; an HTTPS server with a certificate
// of its own (not trusted by the system).

#include "python_servers.h"

#include <QString>
#include <QStringList>

namespace playertest {

class PythonTestServer
{
public:
    ~PythonTestServer();
    // False with error() set when it cannot start.
    bool startFtp(const QString &ARoot);
    bool startHttps(const QString &ARoot);
    int port() const { return FServer.port(); }
    QString error() const { return FError.isEmpty() ? FServer.error() : FError; }
    // FTP: "passive" or "active", one per data connection so far.
    QStringList modes() const;

    static constexpr const char *User = "station";
    static constexpr const char *Password = "s3cret word";

private:
    orvanta::test::TPythonServer FServer; // notes each data connection's mode
    QString FError;
};

} // namespace playertest
