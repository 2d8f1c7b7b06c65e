/*
 * Sends staff notifications on detached worker threads. SendNotification, on the main thread,
 * copies the HTTPReq targets and the mail settings into a TNotifyJob, reserves a slot in LiveCount
 * under the cap and numbers the job from LatestSerial. The worker serves each target that wants
 * the type, either by mail or by an HTTP GET with its placeholders filled. Failures of the newest
 * job go back to the main thread and the error writer, and finishWorker frees the slot and wakes
 * WaitForNotifications.
 */
#include "services/remote/ov_notify.h"

#include "core/items/ov_specialitems.h"
#include "core/settings/com_httpreq.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/util/ansi_text.h"
#include "core/util/mz_text.h"
#include "core/util/mz_utils_thread.h"
#include "services/remote/http_client.h"
#include "services/remote/send_mail.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QLocale>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <vector>

namespace {

struct TReq
{
    bool Enabled = false;
    bool NotifyErrors = false;
    bool NotifyServer = false;
    bool NotifySilence = false;
    int HttpEncoding = 0;
    QString URL;

    // A disabled target wants nothing. Otherwise the flag that matches the type decides, and a
    // type outside the three gives false.
    bool Wants(TOVNotifyType AType) const
    {
        if (!Enabled)
            return false;
        switch (AType) {
        case ntServer:
            return NotifyServer;
        case ntSilence:
            return NotifySilence;
        case ntError:
            return NotifyErrors;
        }
        return false;
    }
};

// What one worker serves: copies taken on the main thread, so later settings changes do not reach it.
struct TNotifyJob
{
    TOVNotifyType T = ntError;
    QString S;
    std::vector<TReq> Req;
    QString HTTPRequestUserAgent;
    TEmailParams EmailParams;
    quint64 Serial = 0;
};

// LiveCount holds the reserved slots, from the reservation in SendNotification until finishWorker.
// LatestSerial is the serial of the most recently started job.
std::atomic<int> LiveCount{0};
std::atomic<quint64> LatestSerial{0};
std::mutex LiveLock;
std::condition_variable LiveGone;
// Set on the main thread while a failure is being reported, so that report notifies nobody.
bool ReportingFailure = false;

orvanta::TNotifyErrorWriter &errorWriter()
{
    static orvanta::TNotifyErrorWriter writer;
    return writer;
}

void reportFailure(const QString &ALine)
{
    // The flag is cleared on both the normal and the exception path, so a throwing writer does not
    // leave every later notification dropped.
    ReportingFailure = true;
    try {
        if (const auto &w = errorWriter())
            w(ALine);
        else
            qWarning().noquote() << ALine;
    } catch (...) {
        ReportingFailure = false;
        throw;
    }
    ReportingFailure = false;
}

QString mailBody(const QString &AMessage)
{
    // Example result: "[short date long time] text", using the station clock and the system
    // locale.
    const QDateTime now = DateTimeToQt(StationNow());
    const QLocale locale = QLocale::system();
    return QStringLiteral("[%1 %2] ").arg(locale.toString(now.date(), QLocale::ShortFormat),
                                          locale.toString(now.time(), QLocale::LongFormat))
           + AMessage;
}

void serveTarget(const TNotifyJob &AJob, const TReq &AReq)
{
    // HttpEncoding 0 selects UTF-8 for %msgtext; any other value selects the 8-bit code page.
    const bool isUnicode = AReq.HttpEncoding == 0;
    QString dest = AReq.URL;
    // An e-mail target is used whole as the recipient list and gets the dated text. Placeholders
    // are filled only for URL targets.
    if (IsEmailTarget(dest)) {
        SendMail(dest, mailBody(AJob.S), AJob.EmailParams);
        return;
    }
    dest.replace(QStringLiteral("%msgtype"), GetNotifyTypeText(AJob.T), Qt::CaseSensitive);
    dest.replace(QStringLiteral("%msgtext"), EncodeNotifyText(AJob.S, isUnicode), Qt::CaseSensitive);
    orvanta::THttpClientSettings settings;
    settings.UserAgent = AJob.HTTPRequestUserAgent;
    // HttpGet throws on failure, and runJob catches it; the reply body is dropped.
    orvanta::HttpGet(dest, settings);
}

void runJob(const TNotifyJob &AJob)
{
    orvanta::SetCurrentThreadName(QStringLiteral("Notification"));
    // The counter advances for skipped targets too, so the "#n" of an error line is the target's
    // 1-based position in HTTPReq.
    int number = 0;
    for (const TReq &req : AJob.Req) {
        ++number;
        if (!req.Wants(AJob.T))
            continue;
        QString error;
        try {
            serveTarget(AJob, req);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
            error = QStringLiteral("unknown error");
        }
        // Only the newest worker speaks, so a burst of failures gives one line per failure, not a flood.
        if (!error.isEmpty() && AJob.Serial == LatestSerial.load()) {
            const QString line = QStringLiteral("Notification (#%1) error: %2").arg(number).arg(error);
            // The line is copied into the closure and reported on the main thread, where
            // ReportingFailure and the writer live.
            QueueInMainThread([line] { reportFailure(line); });
        }
    }
}

void finishWorker()
{
    // The decrement and the notify happen under the lock, so a waiter between its predicate check
    // and its sleep cannot miss the wake-up.
    std::lock_guard<std::mutex> g(LiveLock);
    LiveCount.fetch_sub(1);
    LiveGone.notify_all();
}

} // namespace

QString GetNotifyTypeText(TOVNotifyType AType)
{
    switch (AType) {
    case ntServer:
        return QStringLiteral("server");
    case ntSilence:
        return QStringLiteral("silence");
    case ntError:
        return QStringLiteral("error");
    }
    return QString();
}

QString EncodeNotifyText(const QString &AText, bool AUnicode)
{
    return URLEncode(AUnicode ? AText.toUtf8() : orvanta::unicodeToAnsi(AText));
}

bool IsEmailTarget(const QString &AAddress)
{
    return !AAddress.contains(QLatin1Char(':')) && AAddress.contains(QLatin1Char('@'));
}

void SendNotification(const QString &AText, TOVNotifyType AType)
{
    // PlayerIni may be null before settings are loaded, and then nothing is sent.
    if (ReportingFailure || !PlayerIni || !PlayerIni->bHTTPOn)
        return;
    TNotifyJob job;
    bool any = false;
    for (int i = 0; i < PlayerIni->HTTPReq->Count(); ++i) {
        const THTTPRequest *r = PlayerIni->HTTPReq->Items(i);
        // Every target is copied, wanted or not, so the worker's numbering matches the settings
        // list.
        TReq req{r->Enabled, r->NotifyErrors, r->NotifyServer, r->NotifySilence, r->HttpEncoding, r->URL};
        any = any || req.Wants(AType);
        job.Req.push_back(req);
    }
    if (!any)
        return;
    // The cap is taken before the worker exists, so a burst cannot pass it.
    int live = LiveCount.load();
    // A failed exchange reloads the count and retries. The loop ends either with a slot taken or
    // with a return at the cap.
    do {
        if (live >= orvanta::MaxNotificationThreads)
            return;
    } while (!LiveCount.compare_exchange_weak(live, live + 1));
    job.T = AType;
    job.S = QStringLiteral("%1 (Profile: %2, instance: %3)")
                .arg(AText, GetTitleFromFileName(ProfileFileName), QCoreApplication::applicationFilePath());
    job.HTTPRequestUserAgent = PlayerIni->HTTPRequestUserAgent;
    job.EmailParams.Init();
    // fetch_add returns the old value, so the first job gets serial 1 and LatestSerial then equals
    // this job's serial.
    job.Serial = LatestSerial.fetch_add(1) + 1;
    try {
        std::thread([job = std::move(job)]() mutable {
            {
                // The job is moved into a local that is destroyed before finishWorker, so its
                // strings are released before the slot counts as free.
                const TNotifyJob mine = std::move(job);
                runJob(mine);
            }
            finishWorker();
        }).detach();
    } catch (const std::system_error &e) {
        // If no thread can be created, the reserved slot is given back at once and this
        // notification is dropped with a log line.
        finishWorker();
        qWarning().noquote() << "Notification: no worker thread:" << e.what();
    }
}

namespace orvanta {

void SetNotifyErrorWriter(TNotifyErrorWriter AWriter)
{
    errorWriter() = std::move(AWriter);
}

int LiveNotificationThreads()
{
    return LiveCount.load();
}

bool WaitForNotifications(int ATimeoutMs)
{
    std::unique_lock<std::mutex> g(LiveLock);
    // The predicate is checked before waiting, so with no workers this returns true at once. A
    // timeout with workers still alive returns false.
    return LiveGone.wait_for(g, std::chrono::milliseconds(ATimeoutMs), [] { return LiveCount.load() == 0; });
}

} // namespace orvanta
