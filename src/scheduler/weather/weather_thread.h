#pragma once

// The "weather" command's download: one worker per accepted command asks the configured service (the XML
// service, the JSON service with the user's key, or the weather proxy), tries twice 10 s apart, and
// replaces "Temp/weather.ini" only with a reply that was read whole; the outcome is reported on the main
// thread. No service key is built in.

#include "scheduler/weather/weather_parse.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace orvanta::weather {

// What a try needs, copied from the settings when the command is accepted.
struct TWeatherJob
{
    QString Command;   // "weather <city>,<country>", lower case
    int ApiType = 0;   // 1 XML service, 2 JSON services, 0 none
    QString ApiKey;    // the user's key (empty: the JSON proxy; the XML service needs one)
    QString XmlServiceUrl;
    QString JsonServiceUrl;
    QString ProxyUrl;
    QDate Tomorrow;    // the forecast day the XML reply is read for
    int RetryDelayMs = 10000;
};

// Main thread: owns the workers; results and messages come back queued to this object's thread.
class TWeatherRunner : public QObject
{
public:
    explicit TWeatherRunner(QObject *AParent = nullptr);
    ~TWeatherRunner() override;

    // Starts one worker for AJob. AOnError runs on this object's thread when both tries failed.
    void Start(const TWeatherJob &AJob, std::function<void()> AOnError);
    // Asks every worker to end and waits for them.
    void StopAll();
    int Running() const;

    // The operator's messages (ReportPlaybackText unless a test sets another); main thread.
    std::function<void(const QString &)> Report;
    // After a success, on the main thread (UpdateWeatherText and the scheduler's log line by default).
    std::function<void()> OnUpdated;

private:
    struct TWorker;
    void Post(std::function<void()> AFn);
    bool Try(TWorker &AW, const TWeatherJob &AJob);
    bool FetchXml(TWorker &AW, const TWeatherJob &AJob);
    bool FetchJson(TWorker &AW, const TWeatherJob &AJob);
    void Message(const QString &AText);

    mutable std::mutex FLock;
    std::list<std::unique_ptr<TWorker>> FWorkers;
    std::atomic<bool> FClosing{false};
};

// The URL of a service: its base address (a trailing "/" added when missing), the path and the query's
// name/value pairs, each part percent-encoded.
QString ServiceUrl(const QString &ABase, const QString &APath, const QList<QPair<QString, QString>> &AQuery);

} // namespace orvanta::weather
