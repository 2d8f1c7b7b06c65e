/*
 * Runs the update check. RunUpdateCheck posts the installed version to the configured address, and
 * ReadUpdateReply reads the reply. JudgeUpdate turns a stored result into a verdict, and
 * TUpdateChecker runs each check on a thread of its own. A finished worker queues a hand-over to
 * FReceiver, so FResult is written and the callback runs on the main thread. The destructor aborts
 * and joins every worker before FReceiver is destroyed, which drops any hand-over still queued.
 */
#include "settingsui/updates/update_check.h"

#include "audio/stream/http_fetch.h"
#include "core/util/mz_datetime.h"
#include "core/util/mz_files.h"
#include "core/util/mz_utils_thread.h"
#include "core/util/version_compare.h"

#include <QMetaObject>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#ifndef ORVANTA_UPDATE_CHECK_URL
// Without the build definition the address is empty, so Start refuses and no check runs.
#define ORVANTA_UPDATE_CHECK_URL ""
#endif

namespace orvanta {

namespace {

QString &checkAddress()
{
    // Built on first use and shared by both accessors, so a test's SetUpdateCheckAddress is seen
    // by every later UpdateCheckAddress.
    static QString address = QStringLiteral(ORVANTA_UPDATE_CHECK_URL);
    return address;
}

} // namespace

QString UpdateCheckAddress()
{
    return checkAddress();
}

void SetUpdateCheckAddress(const QString &AUrl)
{
    checkAddress() = AUrl;
}

void ReadUpdateReply(const QString &AReply, QString &ALatest, QString &ADate)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = AReply.split(breaks);
    // A closing line break ends the last line; it does not start another.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // For example, "1.2\nD\nnotes\n" splits into four parts; the empty last one is dropped and
    // three lines give "1.2" and "D". "1.2\nD\n" leaves only two lines and yields "n/a".
    if (lines.size() >= 3) {
        ALatest = lines[0].trimmed();
        ADate = lines[1].trimmed();
    } else {
        ALatest = QStringLiteral("n/a");
        ADate.clear();
    }
}

TUpdateVerdict JudgeUpdate(const TUpdateCheckResult &AResult)
{
    if (!IsOfferedVersion(AResult.LatestVer))
        return TUpdateVerdict::Error;
    if (!IsNewerVersion(AResult.LatestVer, AResult.InstalledVer))
        return TUpdateVerdict::Latest;
    // The date is checked only once the offered version is newer. An unparsable date then turns
    // the answer into an error, while an equal version counts as Latest whatever its date.
    TDateTime date;
    return TryStrToDateTimeISO(AResult.LatestDate, date) ? TUpdateVerdict::Newer : TUpdateVerdict::Error;
}

TUpdateCheckResult RunUpdateCheck(const QString &AUrl, const QString &AInstalled, QString &AError,
                                  const std::atomic<bool> *AAbort)
{
    TUpdateCheckResult r;
    r.InstalledVer = AInstalled;
    THttpFetchOptions o;
    o.FollowRedirects = true;
    o.MaxBytes = 64 * 1024;
    o.Abort = AAbort;
    o.UserAgent = QStringLiteral("Orvanta/player");
    o.FormPost = true;
    // The body is sent as a form; an installed "1.2 beta" gives "version=1.2%20beta&os=linux".
    o.FormBody = QByteArrayLiteral("version=") + QUrl::toPercentEncoding(AInstalled) + QByteArrayLiteral("&os=linux");
    const THttpFetchResult reply = HttpFetch(AUrl, o);
    if (!reply.Ok) {
        // A transport error text wins. Without one only the status is known, as in "HTTP status
        // 503", and LatestDate stays empty.
        AError = reply.Error.isEmpty() ? QStringLiteral("HTTP status %1").arg(reply.Status) : reply.Error;
        r.LatestVer = QString::fromLatin1(UpdateHttpErrorText);
        return r;
    }
    ReadUpdateReply(QString::fromUtf8(reply.Body), r.LatestVer, r.LatestDate);
    return r;
}

TUpdateChecker::TUpdateChecker() : FReceiver(std::make_unique<QObject>()) {}

TUpdateChecker::~TUpdateChecker()
{
    // Joined before the receiver goes: a hand-over posted meanwhile is dropped with it.
    for (auto &w : FWorkers)
        w->Abort = true;
    // Every abort flag is set before the first join, so the transfers stop side by side rather
    // than one after another.
    for (auto &w : FWorkers)
        w->Thread.join();
}

void TUpdateChecker::Reap()
{
    for (auto it = FWorkers.begin(); it != FWorkers.end();) {
        // Finished is the worker's last write, so this join returns at once; workers still running
        // stay listed until a later Start or the destructor.
        if ((*it)->Finished) {
            (*it)->Thread.join();
            it = FWorkers.erase(it);
        } else {
            ++it;
        }
    }
}

bool TUpdateChecker::Start(const QString &AUrl, QObject *AContext, TDone ADone)
{
    Reap();
    if (AUrl.isEmpty())
        return false;
    struct TCall
    {
        QPointer<QObject> Context; // read on the main thread only
        TDone Done;
    };
    auto call = std::make_shared<TCall>(TCall{AContext, std::move(ADone)});
    auto worker = std::make_unique<TWorker>();
    TWorker *w = worker.get();
    QObject *receiver = FReceiver.get();
    const QString installed = GetFileVersionStr();
    w->Thread = std::thread([this, w, receiver, call, AUrl, installed] {
        SetCurrentThreadName(QStringLiteral("UpdateCheck"));
        QString error;
        const TUpdateCheckResult r = RunUpdateCheck(AUrl, installed, error, &w->Abort);
        // An aborted worker posts nothing. Otherwise the hand-over is queued to the receiver's
        // thread, and Qt drops it if the receiver is destroyed first.
        if (!w->Abort)
            QMetaObject::invokeMethod(receiver, [this, r, error, call] {
                // The result is stored even when the context has gone; only the callback is
                // skipped.
                FResult = r;
                if (call->Context && call->Done)
                    call->Done(error);
            }, Qt::QueuedConnection);
        w->Finished = true;
    });
    FWorkers.push_back(std::move(worker));
    return true;
}

} // namespace orvanta
