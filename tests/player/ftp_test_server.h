#pragma once

// A real FTP server (Python's pyftpdlib) on 127.0.0.1, serving one folder to an anonymous user and to
// "station" with a password; it notes each data connection's mode.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace playertest {

class FtpTestServer
{
public:
    ~FtpTestServer();
    // False with Error() set when it cannot start.
    bool start(const QString &ARoot);
    int port() const { return FPort; }
    QString error() const { return FError; }
    // "passive" or "active", one per data connection so far.
    QStringList modes() const;

    static constexpr const char *User = "station";
    static constexpr const char *Password = "s3cret word";

private:
    QStringList notes() const;

    QProcess FProcess;
    QString FNotes; // the server's own lines: its port, each data connection's mode
    QString FError;
    int FPort = 0;
};

} // namespace playertest
