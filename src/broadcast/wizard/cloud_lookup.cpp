/*
 * Finds a hosted-streaming account in two HTTPS steps on a worker thread: TCloudThread::run
 * fetches a host list from the configured URL, splits it with SplitCommaText, and asks each
 * accepted host in turn until one returns an XML reply that ParseCloudReply accepts. The service
 * configuration is one process-wide value behind a mutex. Each thread copies it when constructed,
 * so a later SetCloudConfig affects only threads made afterwards. Results land in the thread's
 * Error and Res fields.
 */
#include "broadcast/wizard/cloud_lookup.h"

#include "audio/stream/http_fetch.h"
#include "core/util/mz_utils_thread.h"

#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>

#include <mutex>

namespace orvanta::cloud {

namespace {
// Guards the single configuration slot; both accessors hold it for the whole copy, so a reader
// never sees a half-assigned TCloudConfig.
std::mutex gCloudConfigLock;
TCloudConfig &ConfigSlot()
{
    // A function-local static is built on first use, so TCloudConfig's member defaults hold until
    // SetCloudConfig replaces them.
    static TCloudConfig c;
    return c;
}
} // namespace

TCloudConfig CloudConfig()
{
    std::lock_guard<std::mutex> g(gCloudConfigLock);
    // Returns a copy made under the lock, which the caller then keeps as its own snapshot.
    return ConfigSlot();
}

void SetCloudConfig(const TCloudConfig &AConfig)
{
    std::lock_guard<std::mutex> g(gCloudConfigLock);
    ConfigSlot() = AConfig;
}

QStringList SplitCommaText(const QString &AText)
{
    QStringList out;
    QString cur;
    bool quoted = false;
    // Set by an opening quote so that an entry written as "" survives as an empty string instead
    // of being dropped like the gap between two separators.
    bool any = false;
    // One pass: outside quotes a comma or any whitespace ends an entry, inside quotes every
    // character is kept. For example a,"b c",,"" gives a, b c and one empty entry; the repeated
    // comma adds nothing.
    for (int i = 0; i < AText.size(); ++i) {
        const QChar c = AText.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // A doubled quote inside a quoted run is one literal quote; the index skips the
                // second one.
                if (i + 1 < AText.size() && AText.at(i + 1) == QLatin1Char('"')) {
                    cur += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cur += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c == QLatin1Char(',') || c.isSpace()) {
            if (any || !cur.isEmpty())
                out << cur;
            cur.clear();
            any = false;
        } else {
            cur += c;
        }
    }
    // Flushes the last entry, since the loop only emits on a separator; an unclosed quote keeps
    // its text up to the end.
    if (any || !cur.isEmpty())
        out << cur;
    return out;
}

std::optional<TCloudAccount> ParseCloudReply(const QString &AReply)
{
    QXmlStreamReader r(AReply.trimmed());
    TCloudAccount a;
    bool host = false, port = false, password = false;
    // Walks every start element; the first occurrence of each attribute wins whichever element
    // carries it, so the three may be spread over different elements.
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto attrs = r.attributes();
        if (!host && attrs.hasAttribute(QLatin1String("host"))) {
            a.Host = attrs.value(QLatin1String("host")).toString().trimmed();
            host = true;
        }
        if (!port && attrs.hasAttribute(QLatin1String("port"))) {
            a.Port = attrs.value(QLatin1String("port")).toString().trimmed();
            port = true;
        }
        if (!password && attrs.hasAttribute(QLatin1String("password"))) {
            a.Password = attrs.value(QLatin1String("password")).toString().trimmed();
            password = true;
        }
    }
    // A malformed document fails here even when all three attributes were found, because hasError
    // reports the error that ended the loop.
    if (r.hasError() || !host || !port || !password)
        return std::nullopt;
    // The host and port become a server text: nothing that would change its grammar.
    static const QRegularExpression hostRe(QStringLiteral("^[A-Za-z0-9.-]+$"));
    bool ok = false;
    const int p = a.Port.toInt(&ok);
    // The port must be a whole number from 1 to 65535 after trimming: "8000" passes, "0", "70000"
    // or "80a" do not.
    if (!hostRe.match(a.Host).hasMatch() || !ok || p < 1 || p > 65535)
        return std::nullopt;
    return a;
}

} // namespace orvanta::cloud

TCloudThread::TCloudThread(const QString &AUser, const QString &APassword, QObject *AParent)
    : QThread(AParent), FUser(AUser), FPassword(APassword), FConfig(orvanta::cloud::CloudConfig())
{
    setObjectName(QStringLiteral("CloudLookup"));
}

void TCloudThread::run()
{
    orvanta::SetCurrentThreadName(QStringLiteral("CloudLookup"));
    // The same options serve the host list and every account query: redirects followed, one
    // timeout for connect and read, bodies capped at 1 MiB.
    orvanta::THttpFetchOptions o;
    o.FollowRedirects = true;
    o.ConnectTimeoutMs = FConfig.TimeoutMs;
    o.ReadTimeoutMs = FConfig.TimeoutMs;
    o.MaxBytes = 1024 * 1024;
    o.UserAgent = QStringLiteral("Orvanta/player");
    o.CaFile = FConfig.CaFile;
    const orvanta::THttpFetchResult list = orvanta::HttpFetch(FConfig.HostListUrl, o);
    // Without the host list there is nothing to ask, so only Error is set and Res stays empty.
    if (!list.Ok) {
        Error = QStringLiteral("Failed to obtain server address.");
        return;
    }
    // Percent-encoding keeps characters such as & or = in the user or password from breaking the
    // query string.
    const QString query = QStringLiteral("?user=%1&pass=%2")
                              .arg(QString::fromLatin1(QUrl::toPercentEncoding(FUser)),
                                   QString::fromLatin1(QUrl::toPercentEncoding(FPassword)));
    // Hosts are tried in the order the list gives them.
    for (const QString &entry : orvanta::cloud::SplitCommaText(QString::fromUtf8(list.Body))) {
        // Each entry names one host of the service's domain; anything else would send the account elsewhere.
        static const QRegularExpression labelRe(QStringLiteral("^[A-Za-z0-9-]+$"));
        if (entry.isEmpty() || !labelRe.match(entry).hasMatch())
            continue;
        const QString url = QStringLiteral("https://%1.%2/encoderwizard").arg(entry, FConfig.ServiceDomain) + query;
        const orvanta::THttpFetchResult r = orvanta::HttpFetch(url, o);
        // An unreachable host adds one "ERR" and the loop moves on, so Res may hold several ERR
        // entries before an account reply.
        if (!r.Ok) {
            Res << QStringLiteral("ERR");
            continue;
        }
        const QString reply = QString::fromUtf8(r.Body).trimmed();
        // FAIL means this host does not know the account; it leaves no entry in Res.
        if (reply == QLatin1String("FAIL"))
            continue;
        // A reply that names no usable account counts as not knowing it.
        if (reply.startsWith(QLatin1String("<?xml")) && orvanta::cloud::ParseCloudReply(reply)) {
            // The trimmed reply text is stored, not the parsed account, and the first accepted
            // reply ends the search; any other reply is skipped without a trace.
            Res << reply;
            break;
        }
    }
}
