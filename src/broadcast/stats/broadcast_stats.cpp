/*
 * Polls the streaming server of each output for its listener count on one background thread and
 * publishes the results. For each output, a TStatReader copies the connection data under the
 * broadcast lock and makes the HTTP request with no lock held. It then writes count, peak and
 * error back under the lock, but only if that index still holds the same output object. After each
 * cycle the station total and peak go into globals behind their own reader-writer lock, which any
 * thread reads through GetTotalListeners and GetPeakListeners. StopStatsReader, or a static object
 * at program exit, ends the thread.
 */
#include "broadcast/stats/broadcast_stats.h"

#include "audio/stream/http_fetch.h"
#include "broadcast/outputs/bo_module.h"
#include "broadcast/stats/stats_xml.h"
#include "core/items/ov_audiohelpers.h"
#include "core/items/ov_serverforms.h"
#include "core/settings/basetype_settings.h"
#include "core/util/mz_utils_thread.h"

#include <QDateTime>
#include <QHash>
#include <QThread>
#include <QUrl>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <shared_mutex>

using orvanta::BroadcastLocker;
using namespace orvanta::stats;

namespace {

// Written by the reader thread once per cycle; readers take the shared lock.
std::shared_mutex gTotalsLock;
int gStatsTotal = 0;
int gStatsPeak = 0;

QString StatsUrlEncode(const QString &AText)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(AText));
}

int StatsMinuteOf(TDateTime ADT)
{
    // Minute within the hour, used to add at most one history sample per minute of clock time.
    return DateTimeToQt(ADT).time().minute();
}

// Logs a failing poll once per cause: the same error again stays quiet until a poll succeeds.
class TErrorLog
{
public:
    void Note(const QString &AId, int AIndex, const QString &AError)
    {
        // An empty error means the poll worked: forgetting the last error lets the next failure be
        // logged again.
        if (AError.isEmpty()) {
            FLast.remove(AId);
            return;
        }
        if (FLast.value(AId) == AError)
            return;
        FLast.insert(AId, AError);
        orvanta::broadcast::Report(QStringLiteral("Cannot read listener statistics (output %1): %2").arg(AIndex + 1).arg(AError));
    }

private:
    QHash<QString, QString> FLast;
};

class TStatsReaderThrd : public QThread
{
public:
    TStatsReaderThrd(TBroadcastSettings *ASettings, TStatsReaderOptions AOptions)
        : FSettings(ASettings), FOptions(std::move(AOptions))
    {
        setObjectName(QStringLiteral("StatsReader"));
    }

    void SetSettings(TBroadcastSettings *ASettings)
    {
        std::lock_guard<std::mutex> g(FLock);
        FSettings = ASettings;
    }

    // FAbort, which every request gets as its abort flag, is set before the mutex is taken.
    void Terminate()
    {
        FAbort = true;
        std::lock_guard<std::mutex> g(FLock);
        FTerminated = true;
        FWake.notify_all();
    }

protected:
    void run() override
    {
        orvanta::SetCurrentThreadName(QStringLiteral("StatsReader"));
        while (!Terminated()) {
            PollAllOutputs();
            if (Terminated())
                break;
            {
                // The total is replaced each cycle; the peak only rises until SetPeakListeners
                // sets it.
                std::unique_lock<std::shared_mutex> g(gTotalsLock);
                gStatsTotal = FTotalListeners;
                if (gStatsPeak < FTotalListeners)
                    gStatsPeak = FTotalListeners;
            }
            std::unique_lock<std::mutex> g(FLock);
            // The predicate covers spurious wake-ups and a Terminate that came before the wait
            // began.
            FWake.wait_for(g, std::chrono::milliseconds(FOptions.IntervalMs), [this] { return FTerminated; });
        }
    }

private:
    bool Terminated()
    {
        std::lock_guard<std::mutex> g(FLock);
        return FTerminated;
    }

    TBroadcastSettings *Settings()
    {
        std::lock_guard<std::mutex> g(FLock);
        return FSettings;
    }

    void PollAllOutputs()
    {
        FTotalListeners = 0;
        // Read once per cycle, so SetSettings takes effect from the next cycle.
        TBroadcastSettings *s = Settings();
        int n = 0;
        {
            BroadcastLocker lock;
            // Only the count is read here; a list changed during the cycle is caught by
            // EncoderValid.
            n = s ? s->BOutputs->Count() : 0;
        }
        for (int i = 0; i < n && !Terminated(); ++i)
            PollOutput(s, i);
    }

    void PollOutput(TBroadcastSettings *ASettings, int AIndex)
    {
        TStatReader r(ASettings, FOptions, &FAbort);
        // Nonzero means a disabled output, broadcasting off or an index now out of range: nothing
        // is read or written.
        if (r.SetStatsServer(AIndex) != 0)
            return;
        r.ReadStatsInfo();
        if (Terminated())
            return;
        const TDateTime now = FOptions.Clock ? FOptions.Clock() : NowDateTime();
        QString id;
        {
            BroadcastLocker lock;
            // The result is dropped if this index no longer holds the output that was read before
            // the unlocked request.
            if (!r.EncoderValid(AIndex))
                return;
            r.UpdateEncoderData(AIndex);
            // Adds the count UpdateEncoderData settled on, including an internal server's own
            // count.
            FTotalListeners += r.FListeners;
            TBroadcastOutput *o = ASettings->BOutputs->Items(AIndex);
            id = o->EncoderID;
            const int minute = StatsMinuteOf(now);
            // With the default 10-second interval this adds one sample per minute, not six.
            if (o->LastQMinute != minute) {
                o->LastQMinute = minute;
                if (!o->Q) {
                    o->Q = std::make_unique<TMzQueue<TBOListeners>>();
                    o->Q->SetSize(60);
                }
                o->Q->Add(TBOListeners{o->Listeners(), now});
            }
        }
        // The ID was copied under the lock, so the log call needs no access to the output.
        FErrors.Note(id, AIndex, r.FStatError);
    }

    std::mutex FLock;
    std::condition_variable FWake;
    bool FTerminated = false;
    std::atomic<bool> FAbort{false};
    TBroadcastSettings *FSettings;
    const TStatsReaderOptions FOptions;
    int FTotalListeners = 0;
    TErrorLog FErrors;
};

// Its presence is what StatsReaderRunning reports.
std::unique_ptr<TStatsReaderThrd> gStatsThread;

// A reader still running when the program ends is stopped before its object goes (its request aborts).
struct TStatsReaderFinal {
    ~TStatsReaderFinal()
    {
        if (gStatsThread) {
            gStatsThread->Terminate();
            gStatsThread->wait();
            gStatsThread.reset();
        }
    }
} gStatsReaderFinal;

} // namespace

void StartStatsReader(TBroadcastSettings *ASettings, const TStatsReaderOptions &AOptions)
{
    // A second start only swaps the settings pointer; the new options are ignored.
    if (gStatsThread) {
        gStatsThread->SetSettings(ASettings);
        return;
    }
    gStatsThread = std::make_unique<TStatsReaderThrd>(ASettings, AOptions);
    gStatsThread->start();
}

void StopStatsReader()
{
    if (!gStatsThread)
        return;
    gStatsThread->Terminate();
    // A thread still busy after 250 ms is handed off instead of blocking the caller. The global
    // ends up empty either way, so a later start creates a new thread.
    if (!gStatsThread->wait(250))
        FreeThreadInBackground(std::move(gStatsThread), -1);
    gStatsThread.reset();
}

bool StatsReaderRunning()
{
    return gStatsThread != nullptr;
}

int GetTotalListeners()
{
    std::shared_lock<std::shared_mutex> g(gTotalsLock);
    return gStatsTotal;
}

int GetPeakListeners()
{
    std::shared_lock<std::shared_mutex> g(gTotalsLock);
    return gStatsPeak;
}

// The next cycle replaces a total set here.
void SetTotalListeners(int AValue)
{
    std::unique_lock<std::shared_mutex> g(gTotalsLock);
    gStatsTotal = AValue;
}

void SetPeakListeners(int AValue)
{
    std::unique_lock<std::shared_mutex> g(gTotalsLock);
    gStatsPeak = AValue;
}

TStatReader::TStatReader(TBroadcastSettings *ASettings, const TStatsReaderOptions &AOptions,
                         const std::atomic<bool> *AAbort)
    : FSettings(ASettings), FOptions(AOptions), FAbort(AAbort)
{
}

// Copies all the request needs, so ReadStatsInfo can run with no lock held.
int TStatReader::SetStatsServer(int AIndex)
{
    BroadcastLocker lock;
    if (!FSettings || AIndex < 0 || AIndex >= FSettings->BOutputs->Count())
        return 2;
    const TBroadcastOutput *o = FSettings->BOutputs->Items(AIndex);
    if (!o->bEnabled || !FSettings->bEnableBroadcast)
        return 1;
    FInEncoder = o;
    FhEncoder = o->hEncoder;
    FServer = o->sServer;
    FPassword = o->sPassword;
    const QString lower = FServer.toLower();
    if (lower.startsWith(QLatin1String("http://")))
        FServer.remove(0, 7);
    else if (lower.startsWith(QLatin1String("https://")))
        FServer.remove(0, 8);
    // A relay output is polled at the relay address with the admin password instead of the source
    // password.
    if (o->bUseRelay) {
        FRelayServer = o->sRelayAddress;
        FRelayMount = o->sRelayMount;
        FRelayType = o->iRelayType;
        FPassword = o->sAdminPassword;
        FRelaySSL = o->bRelaySSL;
    } else {
        FRelayType = -1;
    }
    return 0;
}

bool TStatReader::EncoderValid(int AIndex) const
{
    // Compares the object, not the index alone, so a list changed during the request never gets
    // another output's result.
    return FSettings && AIndex >= 0 && AIndex < FSettings->BOutputs->Count()
           && FSettings->BOutputs->Items(AIndex) == FInEncoder;
}

void TStatReader::UpdateEncoderData(int AIndex)
{
    TBroadcastOutput *o = FSettings->BOutputs->Items(AIndex);
    if (FIntSrv)
        FListeners = o->Listeners();
    // Example: stored peak 10, no server peak (-1), count 12: the peak becomes 12. A server peak
    // above the stored one takes precedence over the count.
    if (FPeakListeners != -1 && FPeakListeners > o->PeakListeners())
        o->SetPeakListeners(FPeakListeners);
    else if (FListeners > o->PeakListeners())
        o->SetPeakListeners(FListeners);
    o->SetListeners(FListeners);
    o->StatsError = FStatError;
}

QByteArray TStatReader::HttpGetStats(const QString &AUrl, const QString &AUser, const QString &APassword) const
{
    orvanta::THttpFetchOptions o;
    o.FollowRedirects = true;
    o.ConnectTimeoutMs = FOptions.TimeoutMs;
    o.ReadTimeoutMs = FOptions.TimeoutMs;
    o.MaxBytes = 4 * 1024 * 1024;
    o.UserAgent = QStringLiteral("Mozilla/5.0 (compatible; Orvanta)");
    o.Abort = FAbort;
    o.CaFile = FOptions.CaFile;
    // Credentials go only when user and password are both set.
    if (!AUser.isEmpty() && !APassword.isEmpty()) {
        o.UserName = AUser;
        o.Password = APassword;
    }
    const orvanta::THttpFetchResult r = orvanta::HttpFetch(AUrl, o);
    // Throwing lets ReadStatsInfo handle every failure in one place.
    if (!r.Ok)
        throw EStatParseError(r.Error.toStdString());
    return r.Body;
}

void TStatReader::ReadStatsInfo()
{
    // Reset first, so an unknown relay type reads as 0 listeners, no peak and no error.
    FListeners = 0;
    FPeakListeners = -1;
    FIntSrv = false;
    FStatError.clear();
    try {
        switch (FRelayType) {
        case -1:
            ReadEncoderStats();
            break;
        case 0:
            // Relay type 0 passes server and mount as one host,mount address, split again at the
            // comma.
            ReadShoutcastStats(FRelayMount.isEmpty() ? FRelayServer : FRelayServer + QLatin1Char(',') + FRelayMount);
            break;
        case 1:
            ReadIcecastRelayStats();
            break;
        default:
            break;
        }
    } catch (const std::exception &e) {
        // Nothing of a failed poll counts: a half-read reply gives neither a count nor a peak.
        FListeners = 0;
        FPeakListeners = -1;
        FStatError = QString::fromStdString(e.what());
        if (FStatError.isEmpty())
            FStatError = QStringLiteral("Unknown error");
    }
}

void TStatReader::ReadShoutcastStats(const QString &AAddress)
{
    // Example: host:8000,2 asks stream 2 of host:8000; without a comma stream 1 is asked.
    const int comma = AAddress.indexOf(QLatin1Char(','));
    const QString server = comma < 0 ? AAddress : AAddress.left(comma);
    const QString sid = comma < 0 ? QStringLiteral("1") : AAddress.mid(comma + 1);
    if (server.trimmed().isEmpty())
        throw EStatParseError("No statistics server address");
    const QString url = QStringLiteral("http://%1/admin.cgi?pass=%2&mode=viewxml&page=1&sid=%3").arg(server, StatsUrlEncode(FPassword), StatsUrlEncode(sid));
    const QStringList v = ParseXmlValues(HttpGetStats(url, {}, {}), {QStringLiteral("CURRENTLISTENERS"), QStringLiteral("PEAKLISTENERS")});
    const int current = ListenerCount(v.at(0), QStringLiteral("current listener count"));
    // A blank peak is stored as -1, so UpdateEncoderData falls back to the current count.
    FPeakListeners = v.at(1).trimmed().isEmpty() ? -1 : ListenerCount(v.at(1), QStringLiteral("peak listener count"));
    FListeners = current;
}

void TStatReader::ReadIcecastRelayStats()
{
    if (FRelayServer.trimmed().isEmpty() || FRelayServer.trimmed() == QLatin1String(":"))
        throw EStatParseError("No statistics server address");
    const QString base = (FRelaySSL ? QStringLiteral("https://") : QStringLiteral("http://")) + FRelayServer;
    const int colon = FPassword.indexOf(QLatin1Char(':'));
    // A password without a colon is a source password for the mount's client list; user:password
    // reads the admin statistics page instead.
    if (colon < 0) {
        const QByteArray body = HttpGetStats(QStringLiteral("%1/admin/listclients?mount=%2").arg(base, StatsUrlEncode(FRelayMount)),
                                             QStringLiteral("source"), FPassword);
        FListeners = ListenerCount(ParseXmlValues(body, {QStringLiteral("Listeners")}).at(0), QStringLiteral("listener count"));
        return;
    }
    const QByteArray body = HttpGetStats(QStringLiteral("%1/admin/stats").arg(base), FPassword.left(colon), FPassword.mid(colon + 1));
    // With no mount the server-wide listeners value is taken, otherwise the named mount's figure.
    const QString text = FRelayMount.isEmpty() ? ParseXmlValues(body, {QStringLiteral("listeners")}).at(0)
                                               : GetMountListeners(body, FRelayMount);
    FListeners = ListenerCount(text, QStringLiteral("listener count"));
}

void TStatReader::ReadEncoderStats()
{
    if (FServer.startsWith(QLatin1String("[I"))) {
        FIntSrv = true;
        return;
    }
    switch (GetServerType(FServer)) {
    case orvanta::srvShoutcast:
    case orvanta::srvShoutcast2:
        ReadShoutcastStats(FServer);
        break;
    case orvanta::srvIcecast:
        ReadCastStats();
        break;
    default:
        break; // Windows Media has no client count here: 0 without an error
    }
}

// The statistics of the mount the output casts to, asked with the source credentials; an output that does
// not run has none (the sound library's "invalid handle").
void TStatReader::ReadCastStats()
{
    if (FhEncoder == 0)
        throw EStatParseError(QStringLiteral("%1 (CastGetStats)").arg(GetAudioErrorText(5, true)).toStdString());
    try {
        // Example: host:8000/live gives host:8000 and mount /live, which goes into the query
        // percent-encoded.
        const int slash = FServer.indexOf(QLatin1Char('/'));
        const QString hostPort = FServer.left(slash);
        const QString mount = FServer.mid(slash);
        const int colon = FPassword.indexOf(QLatin1Char(':'));
        const QString user = colon < 0 ? QStringLiteral("source") : FPassword.left(colon);
        const QString password = colon < 0 ? FPassword : FPassword.mid(colon + 1);
        const QByteArray body = HttpGetStats(QStringLiteral("http://%1/admin/listclients?mount=%2").arg(hostPort, StatsUrlEncode(mount)), user, password);
        FListeners = ListenerCount(ParseXmlValues(body, {QStringLiteral("Listeners")}).at(0), QStringLiteral("listener count"));
    } catch (const std::exception &e) {
        // Any failure is rethrown with the (CastGetStats) suffix, which ReadStatsInfo stores as
        // the error text.
        throw EStatParseError(QStringLiteral("%1 (CastGetStats)").arg(QString::fromStdString(e.what())).toStdString());
    }
}
