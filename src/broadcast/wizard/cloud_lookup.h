#pragma once

// The hosted-streaming account lookup: asks the maker's web server for the list of service hosts, then
// each host in turn for the account, over HTTPS (TLS 1.2 or later, verified), on a thread of its own.

#include <QString>
#include <QStringList>
#include <QThread>

#include <optional>

namespace orvanta::cloud {

// Where the service lives: configuration, not part of the program's behaviour.
struct TCloudConfig
{
    QString HostListUrl = QStringLiteral("https://www.orvanta.invalid/cloudsrv");
    QString ServiceDomain = QStringLiteral("cloud.orvanta.invalid");
    QString WebPage = QStringLiteral("https://www.orvanta.invalid/cloud");
    QString CaFile; // certificates to trust instead of the system's (empty: the system's)
    int TimeoutMs = 15000;
};
TCloudConfig CloudConfig();
void SetCloudConfig(const TCloudConfig &AConfig);

// The account a host returned.
struct TCloudAccount
{
    QString Host;
    QString Port;
    QString Password;
};

// Entries of a comma text: commas and blanks separate, double quotes group.
QStringList SplitCommaText(const QString &AText);
// The "host", "port" and "password" attributes of an account reply; nothing when the reply is no well-formed
// XML, lacks one of them, or carries a host or port that cannot stand in a server text.
std::optional<TCloudAccount> ParseCloudReply(const QString &AReply);

} // namespace orvanta::cloud

class TCloudThread : public QThread
{
    Q_OBJECT
public:
    TCloudThread(const QString &AUser, const QString &APassword, QObject *AParent = nullptr);

    // Read after the thread ended.
    QString Error;   // empty when none
    QStringList Res; // "ERR" per failed host, the account reply of the host that knew the account

protected:
    void run() override;

private:
    QString FUser;
    QString FPassword;
    orvanta::cloud::TCloudConfig FConfig;
};
