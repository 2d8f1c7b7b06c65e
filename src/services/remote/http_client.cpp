#include "services/remote/http_client.h"

#include <QUrl>

#include <algorithm>

namespace orvanta {

namespace {
// Replies are read and dropped by the callers; a large one is not kept whole.
constexpr qsizetype kKeptReply = 1024 * 1024;
} // namespace

QByteArray HttpGet(const QString &AUrl, const THttpClientSettings &ASettings)
{
    const QString scheme = QUrl(AUrl).scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        // The query and user part may hold keys: they stay out of the message.
        throw EHttpError(QStringLiteral("unsupported address: %1")
                             .arg(QUrl(AUrl).toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo))
                             .toStdString());
    QByteArray reply;
    THttpFetchOptions o;
    o.FollowRedirects = true;
    o.ConnectTimeoutMs = ASettings.ConnectTimeoutMs;
    o.ReadTimeoutMs = ASettings.ReadTimeoutMs;
    o.UserAgent = ASettings.UserAgent;
    o.Sink = [&reply](const char *AData, std::size_t ASize) {
        if (reply.size() < kKeptReply)
            reply.append(AData, qsizetype(std::min<std::size_t>(ASize, std::size_t(kKeptReply - reply.size()))));
        return true;
    };
    const THttpFetchResult r = HttpFetch(AUrl, o);
    if (!r.Ok)
        throw EHttpError(r.Error.toStdString());
    return reply;
}

} // namespace orvanta
