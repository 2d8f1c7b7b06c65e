/*
 * Runs weather downloads on background threads and brings their outcome back to the runner's
 * thread. Start adds a TWorker to FWorkers whose thread tries the job once, waits RetryDelayMs and
 * tries once more, then posts either OnUpdated or the caller's error callback. Try picks FetchXml
 * or FetchJson, which fetch through get, check each reply, parse it with the weather_parse
 * functions and write the weather files. StopAll and Start share FWorkers under FLock, and every
 * worker's Abort is what makes waits, fetches and the final post stop early.
 */
#include "scheduler/weather/weather_thread.h"

#include "audio/playback/eventlog_hook.h"
#include "audio/stream/http_fetch.h"
#include "core/items/ov_macros.h"
#include "core/util/ini_file.h"
#include "player/core/player_globals.h"

#include <QFile>
#include <QMetaObject>
#include <QUrl>

#include <pthread.h>

#include <condition_variable>

namespace orvanta::weather {

// One download thread and the flags that let the runner stop it and later join it.
struct TWeatherRunner::TWorker
{
    std::thread Thread;
    // Set under WaitLock by StopAll; read by Wait's predicate, by HttpFetch through the options,
    // and between requests.
    std::atomic<bool> Abort{false};
    // Stored as the thread's last step, so a worker seen Done can be joined without blocking for
    // long.
    std::atomic<bool> Done{false};
    std::mutex WaitLock;
    std::condition_variable WaitCv;

    // Sleeps up to AMs; true when asked to end.
    bool Wait(int AMs)
    {
        std::unique_lock<std::mutex> l(WaitLock);
        // The predicate is checked before sleeping, so an abort set earlier ends the wait at once;
        // the result is the predicate's value, true only for an abort.
        return WaitCv.wait_for(l, std::chrono::milliseconds(AMs), [this] { return Abort.load(); });
    }
};

namespace {

// Used for both the connect and the read timeout of every request.
constexpr int kTimeoutMs = 15000;

struct TReply
{
    // Status 0 from HttpFetch is taken as no response at all, so any real status, 404 included,
    // counts as Ok.
    bool Ok = false;   // a response came (any status)
    long Status = 0;
    QByteArray Body;
    QString Error;
};

TReply get(const QString &AUrl, const std::atomic<bool> &AAbort)
{
    THttpFetchOptions o;
    // Replies larger than 4 MiB are limited by the fetch options.
    o.MaxBytes = 4 * 1024 * 1024;
    o.ConnectTimeoutMs = kTimeoutMs;
    o.ReadTimeoutMs = kTimeoutMs;
    o.Abort = &AAbort;
    const THttpFetchResult r = HttpFetch(AUrl, o);
    TReply out;
    out.Status = r.Status;
    out.Body = r.Body;
    out.Ok = r.Status != 0;
    out.Error = r.Error;
    return out;
}

// The XML service answers HTTP errors as failures of the request.
QString requestError(const TReply &AReply)
{
    if (!AReply.Ok)
        return AReply.Error.isEmpty() ? QStringLiteral("no response") : AReply.Error;
    // Reached for a response whose status is not the expected one, e.g. "HTTP status 404".
    return QStringLiteral("HTTP status %1").arg(AReply.Status);
}

bool writeFile(const QString &AName, const QByteArray &AData, QString &AError)
{
    return saveFileAtomically(AName, AData, &AError);
}

} // namespace

QString ServiceUrl(const QString &ABase, const QString &APath, const QList<QPair<QString, QString>> &AQuery)
{
    QString url = ABase.trimmed();
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    const QStringList segments = APath.split(QLatin1Char('/'));
    QStringList enc;
    for (const QString &s : segments)
        enc << QString::fromLatin1(QUrl::toPercentEncoding(s));
    url += enc.join(QLatin1Char('/'));
    QStringList q;
    for (const auto &p : AQuery)
        q << QString::fromLatin1(QUrl::toPercentEncoding(p.first)) + QLatin1Char('=') +
                 QString::fromLatin1(QUrl::toPercentEncoding(p.second));
    if (!q.isEmpty())
        url += QLatin1Char('?') + q.join(QLatin1Char('&'));
    return url;
}

TWeatherRunner::TWeatherRunner(QObject *AParent)
    : QObject(AParent), Report([](const QString &AText) { ReportPlaybackSafe(AText); }), OnUpdated([] {
          UpdateWeatherText(false);
          WriteLog(QStringLiteral("Weather data updated."), rtScheduler);
      })
{
}

TWeatherRunner::~TWeatherRunner()
{
    StopAll();
}

void TWeatherRunner::Post(std::function<void()> AFn)
{
    // Queued, so AFn runs later in this object's thread's event loop, not on the worker that calls
    // it.
    QMetaObject::invokeMethod(this, std::move(AFn), Qt::QueuedConnection);
}

void TWeatherRunner::Message(const QString &AText)
{
    Post([this, AText] {
        if (Report)
            Report(AText);
    });
}

int TWeatherRunner::Running() const
{
    std::lock_guard<std::mutex> g(FLock);
    int n = 0;
    // Counts only workers that have not stored Done; finished ones stay in the list until the next
    // Start or StopAll.
    for (const auto &w : FWorkers)
        n += w->Done.load() ? 0 : 1;
    return n;
}

void TWeatherRunner::StopAll()
{
    std::list<std::unique_ptr<TWorker>> workers;
    {
        std::lock_guard<std::mutex> g(FLock);
        FClosing.store(true);
        // The workers are taken out under FLock and joined after it is released, so Start can
        // neither join nor see these threads meanwhile.
        workers.swap(FWorkers);
    }
    for (auto &w : workers) {
        {
            // Abort is stored under WaitLock so a worker between its predicate check and its sleep
            // cannot miss the notify below.
            std::lock_guard<std::mutex> g(w->WaitLock);
            w->Abort.store(true);
        }
        w->WaitCv.notify_all();
    }
    for (auto &w : workers)
        if (w->Thread.joinable())
            w->Thread.join();
    FClosing.store(false);
}

void TWeatherRunner::Start(const TWeatherJob &AJob, std::function<void()> AOnError)
{
    std::lock_guard<std::mutex> g(FLock);
    // Finished workers are joined here, so the list stays short.
    for (auto it = FWorkers.begin(); it != FWorkers.end();) {
        if ((*it)->Done.load()) {
            (*it)->Thread.join();
            it = FWorkers.erase(it);
        } else {
            ++it;
        }
    }
    auto w = std::make_unique<TWorker>();
    TWorker *wp = w.get();
    FWorkers.push_back(std::move(w));
    // The job is copied into the thread, so the caller's TWeatherJob may change or go away once
    // Start returns.
    wp->Thread = std::thread([this, wp, AJob, AOnError = std::move(AOnError)] {
        pthread_setname_np(pthread_self(), "WeatherUpdate");
        bool ok = false;
        if (AJob.ApiType != 1 && AJob.ApiType != 2) {
            Message(QStringLiteral("Weather: API type not set"));
        } else {
            ok = Try(*wp, AJob);
            if (!ok && !wp->Abort.load()) {
                Message(QStringLiteral("Weather update failed - retry"));
                // Wait returns true on an abort, so the second try runs only when the full delay
                // passed without one.
                if (!wp->Wait(AJob.RetryDelayMs))
                    ok = Try(*wp, AJob);
            }
        }
        // A worker asked to end posts no outcome, so neither callback runs after StopAll has
        // aborted it.
        if (!wp->Abort.load())
            Post([this, ok, AOnError] {
                if (ok && OnUpdated)
                    OnUpdated();
                else if (!ok && AOnError)
                    AOnError();
            });
        wp->Done.store(true);
    });
}

bool TWeatherRunner::Try(TWorker &AW, const TWeatherJob &AJob)
{
    // Start lets only types 1 and 2 reach here, so anything but 1 means the JSON services.
    return AJob.ApiType == 1 ? FetchXml(AW, AJob) : FetchJson(AW, AJob);
}

bool TWeatherRunner::FetchXml(TWorker &AW, const TWeatherJob &AJob)
{
    if (AJob.ApiKey.trimmed().isEmpty()) {
        Message(QStringLiteral("Weather update error: no OpenWeatherMap key is set"));
        return false;
    }
    // Drops the 8 characters of "weather " and normalises spacing: "weather new  york, us" gives
    // "new york,us".
    QString q = AJob.Command.mid(8).trimmed();
    while (q.contains(QLatin1String("  ")))
        q.replace(QLatin1String("  "), QLatin1String(" "));
    q.replace(QLatin1String(", "), QLatin1String(","));
    const QList<QPair<QString, QString>> query{
        {QStringLiteral("q"), q}, {QStringLiteral("mode"), QStringLiteral("xml")}, {QStringLiteral("APPID"), AJob.ApiKey}};

    const QString tomorrowFile = GetWeatherFileName(1);
    const TReply fc = get(ServiceUrl(AJob.XmlServiceUrl, QStringLiteral("data/2.5/forecast/daily"), query), AW.Abort);
    QString err;
    TWeatherVars probe;
    // A failed forecast is only reported and the run goes on; the forecast file from an earlier
    // run, if any, is read below. Only a forecast that parsed is written over it.
    if (!fc.Ok || fc.Status != 200) {
        Message(QStringLiteral("Weather (tomorrow) update error: ") + requestError(fc));
    } else if (!ParseXmlWeather({}, false, fc.Body, true, AJob.Tomorrow, probe, err)) {
        Message(QStringLiteral("Weather (tomorrow) update error: ") + err);
    } else if (!writeFile(tomorrowFile, fc.Body, err)) {
        Message(QStringLiteral("Weather update error: ") + err);
        return false;
    }
    if (AW.Abort.load())
        return false;

    const TReply today = get(ServiceUrl(AJob.XmlServiceUrl, QStringLiteral("data/2.5/weather"), query), AW.Abort);
    if (!today.Ok || today.Status != 200) {
        Message(QStringLiteral("Weather update error: ") + requestError(today));
        return false;
    }
    // The forecast is read back from its file, so it is the one just saved or, when that step
    // failed, the older one; a missing file means no forecast.
    QFile tf(tomorrowFile);
    const bool haveTomorrow = tf.open(QIODevice::ReadOnly);
    const QByteArray tomorrow = haveTomorrow ? tf.readAll() : QByteArray();
    TWeatherVars vars;
    if (!ParseXmlWeather(today.Body, true, tomorrow, haveTomorrow, AJob.Tomorrow, vars, err)) {
        Message(QStringLiteral("Weather update error: ") + err);
        return false;
    }
    // The raw current reply goes to file 0 and the variables as text to file 2; the second write
    // is skipped when the first fails.
    if (!writeFile(GetWeatherFileName(0), today.Body, err) || !writeFile(GetWeatherFileName(2), vars.ToText(), err)) {
        Message(QStringLiteral("Weather update error: ") + err);
        return false;
    }
    return true;
}

bool TWeatherRunner::FetchJson(TWorker &AW, const TWeatherJob &AJob)
{
    // "weather paris,fr" gives city "paris" and country "FR"; without a comma there is no second
    // part and the try fails with no message.
    const QStringList parts = AJob.Command.mid(8).split(QLatin1Char(','));
    if (parts.size() < 2)
        return false;
    const QString city = parts.at(0).trimmed();
    const QString country = parts.at(1).trimmed().toUpper();
    // An empty key chooses the proxy, whose paths and parameters differ from the service's and
    // carry no key.
    const bool proxy = AJob.ApiKey.isEmpty();
    const QString base = proxy ? AJob.ProxyUrl : AJob.JsonServiceUrl;
    if (base.trimmed().isEmpty()) {
        Message(QStringLiteral("Weather update error: no address is set for the weather proxy"));
        return false;
    }
    const QString key = AJob.ApiKey;

    const TReply loc = proxy ? get(ServiceUrl(base, QStringLiteral("weather_lc"),
                                              {{QStringLiteral("country"), country}, {QStringLiteral("city"), city}}),
                                   AW.Abort)
                             : get(ServiceUrl(base, QStringLiteral("locations/v1/cities/%1/search").arg(country),
                                              {{QStringLiteral("apikey"), key}, {QStringLiteral("q"), city}}),
                                   AW.Abort);
    if (!loc.Ok) {
        Message(QStringLiteral("Weather update error: ") + requestError(loc));
        return false;
    }
    if (loc.Status != 200) {
        Message(QStringLiteral("Weather: unable to get location code (response: %1)").arg(loc.Status));
        return false;
    }
    QString err;
    const QString location = ParseJsonLocation(loc.Body, err);
    if (location.isEmpty()) {
        Message(err.isEmpty() ? QStringLiteral("Weather: unable to get location code")
                              : QStringLiteral("Weather: unable to get location code: ") + err);
        return false;
    }
    if (AW.Abort.load())
        return false;

    const TReply cur = proxy ? get(ServiceUrl(base, QStringLiteral("weather_current"),
                                              {{QStringLiteral("location"), location}}),
                                   AW.Abort)
                             : get(ServiceUrl(base, QStringLiteral("currentconditions/v1/") + location,
                                              {{QStringLiteral("apikey"), key}, {QStringLiteral("details"), QStringLiteral("true")}}),
                                   AW.Abort);
    if (!cur.Ok) {
        Message(QStringLiteral("Weather update error: ") + requestError(cur));
        return false;
    }
    if (cur.Status != 200) {
        Message(QStringLiteral("Weather update error (response: %1)").arg(cur.Status));
        return false;
    }
    TWeatherVars vars;
    if (!ParseJsonCurrent(cur.Body, vars, err)) {
        Message(QStringLiteral("Weather update error: ") + err);
        return false;
    }
    if (AW.Abort.load())
        return false;

    const TReply fc = proxy ? get(ServiceUrl(base, QStringLiteral("weather_tomorrow"),
                                             {{QStringLiteral("location"), location}}),
                                  AW.Abort)
                            : get(ServiceUrl(base, QStringLiteral("forecasts/v1/daily/1day/") + location,
                                             {{QStringLiteral("apikey"), key}, {QStringLiteral("details"), QStringLiteral("true")}}),
                                  AW.Abort);
    if (!fc.Ok)
        Message(QStringLiteral("Weather (tomorrow) update error: ") + requestError(fc));
    else if (fc.Status != 200)
        Message(QStringLiteral("Weather (tomorrow) update HTTP error: %1").arg(fc.Status));
    else if (TWeatherVars tom = vars; !ParseJsonForecast(fc.Body, tom, err))
        Message(QStringLiteral("Weather (tomorrow) update error: ") + err);
    else
        vars = tom;

    // Only the variables file is written for the JSON services; no raw reply is kept.
    if (!writeFile(GetWeatherFileName(2), vars.ToText(), err)) {
        Message(QStringLiteral("Weather update error: ") + err);
        return false;
    }
    return true;
}

} // namespace orvanta::weather
