#pragma once

// The listener-statistics database "EncoderStats.db": every 5 minutes one row per enabled output with its
// listener count and the station date, hour and minute; the period averages the statistics page and the
// remote interface read; the rows of a deleted output go with it. Main thread only.

#include "core/util/mz_datetime.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

class TBroadcastSettings;

enum TStatsResolution { srHour = 0, srDay = 1 };

struct TStatsDataItem
{
    QString Date; // "yyyy-mm-dd"
    int Hour = 0;
    int L = 0;
};
using TStatsData = std::vector<TStatsDataItem>;

struct TListenerData
{
    QString EncoderID;
    int Listeners = 0;
};

class Tdm_stats : public QObject
{
    Q_OBJECT
public:
    explicit Tdm_stats(TBroadcastSettings *ASettings, QObject *AParent = nullptr);
    ~Tdm_stats() override;

    // ADataFolder ends with "/". Opens (and creates or upgrades) the file and starts the 5-minute timer.
    void Start(const QString &ADataFolder);
    void Stop();

    static QString CreateStatsSQL(TDateTime AFrom, TDateTime ATo, TStatsResolution AResolution, const QString &AEncoderID);
    // Empty after a database error (reported through OnError).
    TStatsData GetStats(const QString &ASQL);
    void DeleteDataForEncoder(const QString &AEncoderID);
    // One collection now (the timer's work).
    void DoCollectStats();

    std::function<void(const QString &)> OnError;
    // The station time of the rows (StationNow when empty).
    std::function<TDateTime()> Clock;
    QTimer *tmrCollectStats;
    QString DBPath() const { return FDBPath; }
    QString ConnectionName() const { return FConnName; }

private:
    bool OpenDatabase(const QString &APath);
    void CloseDatabase();
    bool UpdateSchema();
    bool EnsureConnected();
    bool RunInTransaction(const std::function<bool()> &AProc);
    void ReportError(const QString &AText);

    TBroadcastSettings *FSettings;
    bool FConnected = false;
    QString FDBPath;
    QString FConnName;
};
