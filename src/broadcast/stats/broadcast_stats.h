#pragma once

// The listener-statistics reader: a thread that asks every enabled output's server (or a separate
// statistics server) how many listeners it has, every 10 seconds, and keeps each output's count, peak,
// error text and per-minute history, and the station's current and peak totals.

#include "core/util/mz_datetime.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

class TBroadcastSettings;
class TBroadcastOutput;

namespace orvanta::stats {

struct TStatsReaderOptions
{
    int IntervalMs = 10000;          // pause between two cycles
    int TimeoutMs = 12000;           // connect and read time-outs of one request
    std::function<TDateTime()> Clock; // the local time of the history (NowDateTime when empty)
    QString CaFile;                  // certificates to trust for https statistics servers (empty: the system's)
};

} // namespace orvanta::stats

// Starts the reader thread once; a second call only replaces the settings object.
void StartStatsReader(TBroadcastSettings *ASettings, const orvanta::stats::TStatsReaderOptions &AOptions = {});
// Ends the thread: a request in progress is aborted; waits up to 250 ms, then lets it end in the background.
void StopStatsReader();
bool StatsReaderRunning();

int GetTotalListeners();
int GetPeakListeners();
void SetTotalListeners(int AValue);
void SetPeakListeners(int AValue);

// One output's poll: copies its settings under the broadcast lock, asks its server without a lock, and
// writes the result back under the lock.
class TStatReader
{
public:
    TStatReader(TBroadcastSettings *ASettings, const orvanta::stats::TStatsReaderOptions &AOptions,
                const std::atomic<bool> *AAbort = nullptr);

    // 0 copied, 1 skip (disabled or broadcasting off), 2 no such output.
    int SetStatsServer(int AIndex);
    void ReadStatsInfo();
    bool EncoderValid(int AIndex) const;
    // Caller holds the broadcast lock.
    void UpdateEncoderData(int AIndex);

    const TBroadcastOutput *FInEncoder = nullptr;
    std::uint32_t FhEncoder = 0;
    QString FServer;
    QString FPassword;
    QString FRelayServer;
    QString FRelayMount;
    bool FRelaySSL = false;
    int FRelayType = -1;
    int FListeners = 0;
    int FPeakListeners = -1;
    bool FIntSrv = false;
    QString FStatError;

private:
    QByteArray HttpGetStats(const QString &AUrl, const QString &AUser, const QString &APassword) const;
    void ReadShoutcastStats(const QString &AAddress);
    void ReadIcecastRelayStats();
    void ReadEncoderStats();
    void ReadCastStats();

    TBroadcastSettings *FSettings;
    orvanta::stats::TStatsReaderOptions FOptions;
    const std::atomic<bool> *FAbort;
};
