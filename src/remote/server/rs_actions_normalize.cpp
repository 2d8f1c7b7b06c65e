/*
 * Handles the normalize remote action. The type is lower-cased with the current locale, then
 * "status" returns the queue size, "clear" empties the queue, and "add" queues a folder with a
 * target level and the skip and remove flags. Any other type gets an empty reply.
 */
#include "remote/server/rs_actions.h"
#include "remote/server/rs_dispatch.h"

#include "core/settings/com_datafolder.h"
#include "remote/normalize/ov_normalizequeue.h"

#include <QLocale>

#include <cmath>

namespace orvanta::remote {

namespace {

// Used when target is missing, unparsable or not finite.
constexpr double kDefaultTarget = -9;

// "." is the decimal separator whatever the locale.
double targetOf(const TRemoteParams &P)
{
    bool ok = false;
    const double v = P.Value(QStringLiteral("target")).toDouble(&ok);
    return ok && std::isfinite(v) ? v : kDefaultTarget;
}

TRemoteReply normalize(const TRemoteParams &P)
{
    const QString type = QLocale().toLower(P.Value(QStringLiteral("type")));
    if (type == QLatin1String("status"))
        return TRemoteReply::Text(QString::number(NormalizeQueue().GetQueueSize()));
    if (type == QLatin1String("clear")) {
        NormalizeQueue().ClearQueue();
        return TRemoteReply::Text(QStringLiteral("OK"));
    }
    if (type != QLatin1String("add"))
        return TRemoteReply::Empty();
    const QString folder = P.Value(QStringLiteral("folder"));
    // A refused folder is answered kE102 before the queue is touched.
    if (!IsPathAllowed(folder, 0))
        return TRemoteReply::Text(kE102);
    // A folder that cannot be listed is answered OK, as before; only a full queue is reported.
    if (NormalizeQueue().AddFolder(folder, targetOf(P), P.Flag(QStringLiteral("skip")), P.Flag(QStringLiteral("remove")))
        == TNormalizeQueue::arFull)
        return TRemoteReply::Text(QStringLiteral("Error: the normalisation queue is full"));
    return TRemoteReply::Text(QStringLiteral("OK"));
}

} // namespace

void RegisterNormalizeRemoteActions()
{
    RegisterRemoteAction(QStringLiteral("normalize"), normalize);
}

} // namespace orvanta::remote
