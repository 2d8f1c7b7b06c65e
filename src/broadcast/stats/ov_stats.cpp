/*
 * Keeps a SQLite record of each enabled output's listener count, sampled every five minutes, and
 * builds and runs the queries that read hourly or daily averages back. Start opens the database
 * under a connection name unique to this object and starts the timer. Each tick copies the counts
 * under the broadcast lock and inserts them in one transaction. All database work goes through
 * RunInTransaction, which reopens a lost connection unless Stop or the destructor closed it. SQL
 * failures are passed as text to OnError, when set, rather than thrown.
 */
#include "broadcast/stats/ov_stats.h"

#include "core/settings/basetype_settings.h"
#include "core/settings/com_stationtime.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

namespace {

QString DayNumberText(TDateTime ADate)
{
    // Whole day number as text without decimals: 45000.75 gives 45000.
    return QString::number(std::floor(ADate), 'f', 0);
}

QString DayToIso(qint64 ADay)
{
    // Inverse of the day number: day 0 is the base date shown, and each unit is one day later.
    return QDate(1899, 12, 30).addDays(ADay).toString(QStringLiteral("yyyy-MM-dd"));
}

QString StatsSqlErrorText(const QSqlError &AError)
{
    const QString code = AError.nativeErrorCode();
    // Driver text with the native code in brackets, or 0 when the driver gives none.
    return QStringLiteral("%1 (%2)").arg(AError.text(), code.isEmpty() ? QStringLiteral("0") : code);
}

int gStatsDbConnections = 0;

} // namespace

Tdm_stats::Tdm_stats(TBroadcastSettings *ASettings, QObject *AParent)
    : QObject(AParent), tmrCollectStats(new QTimer(this)), FSettings(ASettings),
      FConnName(QStringLiteral("OV_SQLite_EncoderStats_%1").arg(++gStatsDbConnections))
{
    tmrCollectStats->setObjectName(QStringLiteral("tmrCollectStats"));
    connect(tmrCollectStats, &QTimer::timeout, this, &Tdm_stats::DoCollectStats);
}

Tdm_stats::~Tdm_stats()
{
    tmrCollectStats->stop();
    CloseDatabase();
    QSqlDatabase::removeDatabase(FConnName);
}

void Tdm_stats::Start(const QString &ADataFolder)
{
    FDBPath = ADataFolder + QStringLiteral("EncoderStats.db");
    OpenDatabase(FDBPath);
    // 300000 ms is five minutes. The first sample comes one interval after Start, and the timer
    // runs even after a failed open, so later ticks retry.
    tmrCollectStats->setInterval(300000);
    tmrCollectStats->start();
}

void Tdm_stats::Stop()
{
    CloseDatabase();
}

bool Tdm_stats::OpenDatabase(const QString &APath)
{
    // Set before the attempt so a failed open still lets EnsureConnected retry on the next use.
    FConnected = true;
    QSqlDatabase db = QSqlDatabase::contains(FConnName) ? QSqlDatabase::database(FConnName, false)
                                                        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnName);
    if (!db.isOpen()) {
        // The path of this start: a restart with another data folder must not keep writing the old file.
        db.setDatabaseName(APath);
        // Waits up to 10 seconds for a lock held by another connection to the file instead of
        // failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open()) {
            ReportError(StatsSqlErrorText(db.lastError()));
            return false;
        }
        QSqlQuery q(db);
        for (const char *pragma : {"PRAGMA page_size=4096", "PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL",
                                   "PRAGMA locking_mode=NORMAL"}) {
            if (!q.exec(QString::fromLatin1(pragma))) {
                ReportError(StatsSqlErrorText(q.lastError()));
                return false;
            }
        }
    }
    return UpdateSchema();
}

bool Tdm_stats::UpdateSchema()
{
    QSqlDatabase db = QSqlDatabase::database(FConnName, false);
    QSqlQuery q(db);
    auto fail = [&] {
        ReportError(StatsSqlErrorText(q.lastError()));
        return false;
    };
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name='version'")))
        return fail();
    int version = 0;
    // A missing version table means a new file: the table is created holding 1, while version
    // stays 0 so the stats table is still created below.
    if (q.next()) {
        if (!q.exec(QStringLiteral("SELECT ver FROM version")))
            return fail();
        version = q.next() ? q.value(0).toInt() : 0;
    } else {
        if (!q.exec(QStringLiteral("CREATE TABLE version (ver INT)")) || !q.exec(QStringLiteral("DELETE FROM version")))
            return fail();
        if (!q.prepare(QStringLiteral("INSERT INTO version (ver) VALUES (:v)")))
            return fail();
        q.bindValue(QStringLiteral(":v"), 1);
        if (!q.exec())
            return fail();
        version = 0;
    }
    if (version > 0)
        return true;
    // date holds the whole day number, and hour and minute the clock time of the sample.
    if (version == 0
        && !q.exec(QStringLiteral("CREATE TABLE stats (eid TEXT NOT NULL, listeners INT,date INT, hour INT, minute INT)")))
        return fail();
    if (!q.prepare(QStringLiteral("UPDATE version SET ver=:v")))
        return fail();
    q.bindValue(QStringLiteral(":v"), 1);
    if (!q.exec())
        return fail();
    return true;
}

void Tdm_stats::CloseDatabase()
{
    FConnected = false;
    if (QSqlDatabase::contains(FConnName))
        QSqlDatabase::database(FConnName, false).close();
}

bool Tdm_stats::EnsureConnected()
{
    // Unregistered and not wanted gives false, and registered and open gives true. Anything else
    // reopens only while the database is meant to be connected.
    if (!QSqlDatabase::contains(FConnName)) {
        if (!FConnected)
            return false;
    } else if (QSqlDatabase::database(FConnName, false).isOpen()) {
        return true;
    }
    if (!FConnected)
        return false;
    CloseDatabase();
    return OpenDatabase(FDBPath);
}

bool Tdm_stats::RunInTransaction(const std::function<bool()> &AProc)
{
    if (!EnsureConnected())
        return false;
    QSqlDatabase db = QSqlDatabase::database(FConnName, false);
    if (!db.transaction()) {
        ReportError(StatsSqlErrorText(db.lastError()));
        return false;
    }
    // Rolls back on a false result, on an exception (which is rethrown) and on a failed commit;
    // only a commit returns true.
    bool ok = false;
    try {
        ok = AProc();
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!ok) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        ReportError(StatsSqlErrorText(db.lastError()));
        db.rollback();
        return false;
    }
    return true;
}

void Tdm_stats::ReportError(const QString &AText)
{
    if (OnError)
        OnError(AText);
}

QString Tdm_stats::CreateStatsSQL(TDateTime AFrom, TDateTime ATo, TStatsResolution AResolution, const QString &AEncoderID)
{
    // A time less than half a millisecond before midnight counts as the next day.
    const auto day = [](TDateTime d) { return DayNumberText(std::round(d * 1e8) / 1e8); };
    const int hFrom = DateTimeToQt(AFrom).time().hour();
    const int hTo = DateTimeToQt(ATo).time().hour();
    const QString dFrom = day(AFrom);
    const QString dTo = day(ATo);
    QString inner = QStringLiteral("SELECT eid, date, hour, round(avg(listeners)) av FROM stats WHERE ");
    // The two conditions bound an inclusive range of day and hour: from the first day's start hour
    // through the last day's end hour, with whole days between.
    inner += QStringLiteral("((date = '%1' AND hour >= '%2') OR (date > '%1')) AND ").arg(dFrom).arg(hFrom);
    inner += QStringLiteral("((date = '%1' AND hour <= '%2') OR (date < '%1')) ").arg(dTo).arg(hTo);
    // One average per encoder per hour, or per day for daily resolution, rounded to whole
    // listeners.
    inner += AResolution == srHour ? QStringLiteral("GROUP BY eid, date, hour") : QStringLiteral("GROUP BY eid, date");
    if (!AEncoderID.isEmpty())
        return inner;
    // Without an encoder ID the per-encoder averages are summed into station totals.
    if (AResolution == srHour)
        return QStringLiteral("SELECT date, hour, sum(av) av FROM (%1) GROUP BY date, hour ORDER BY date, hour ASC").arg(inner);
    return QStringLiteral("SELECT date, hour, sum(av) av FROM (%1) GROUP BY date ORDER BY date ASC").arg(inner);
}

TStatsData Tdm_stats::GetStats(const QString &ASQL)
{
    TStatsData out;
    const bool ok = RunInTransaction([&] {
        QSqlQuery q(QSqlDatabase::database(FConnName, false));
        q.setForwardOnly(true);
        if (!q.exec(ASQL)) {
            ReportError(StatsSqlErrorText(q.lastError()));
            return false;
        }
        while (q.next()) {
            TStatsDataItem item;
            // Columns are read by position as day number, hour and listener value.
            item.Date = DayToIso(q.value(0).toLongLong());
            item.Hour = q.value(1).toInt();
            item.L = q.value(2).toInt();
            out.push_back(std::move(item));
        }
        return true;
    });
    if (!ok)
        out.clear();
    return out;
}

void Tdm_stats::DeleteDataForEncoder(const QString &AEncoderID)
{
    RunInTransaction([&] {
        QSqlQuery q(QSqlDatabase::database(FConnName, false));
        if (!q.prepare(QStringLiteral("DELETE FROM stats WHERE eid=:p1"))) {
            ReportError(StatsSqlErrorText(q.lastError()));
            return false;
        }
        q.bindValue(QStringLiteral(":p1"), AEncoderID);
        if (!q.exec()) {
            ReportError(StatsSqlErrorText(q.lastError()));
            return false;
        }
        return true;
    });
}

void Tdm_stats::DoCollectStats()
{
    std::vector<TListenerData> slots;
    {
        // Only IDs and counts are copied under the lock; the database is written after it is
        // released.
        orvanta::BroadcastLocker lock;
        const int n = FSettings ? FSettings->BOutputs->Count() : 0;
        slots.resize(std::size_t(n));
        for (int i = 0; i < n; ++i) {
            const TBroadcastOutput *o = FSettings->BOutputs->Items(i);
            // Disabled outputs keep an empty slot, skipped at insert time like an output with no
            // encoder ID.
            if (o->bEnabled)
                slots[std::size_t(i)] = TListenerData{o->EncoderID, o->Listeners()};
        }
    }
    // Station time unless Clock is set; day, hour and minute all come from this one moment.
    const TDateTime now = Clock ? Clock() : StationNow();
    const QDateTime t = DateTimeToQt(now);
    const qint64 date = qint64(std::floor(now));
    RunInTransaction([&] {
        QSqlQuery q(QSqlDatabase::database(FConnName, false));
        if (!q.prepare(QStringLiteral("INSERT INTO stats (eid, listeners, date, hour, minute) VALUES (:p1, :p2, :p3, :p4, :p5)"))) {
            ReportError(StatsSqlErrorText(q.lastError()));
            return false;
        }
        for (const TListenerData &d : slots) {
            if (d.EncoderID.isEmpty())
                continue;
            q.bindValue(QStringLiteral(":p1"), d.EncoderID);
            q.bindValue(QStringLiteral(":p2"), d.Listeners);
            q.bindValue(QStringLiteral(":p3"), date);
            q.bindValue(QStringLiteral(":p4"), t.time().hour());
            q.bindValue(QStringLiteral(":p5"), t.time().minute());
            // One failed insert rolls back the whole round, so a sample time is stored for all
            // outputs or none.
            if (!q.exec()) {
                ReportError(StatsSqlErrorText(q.lastError()));
                return false;
            }
        }
        return true;
    });
}
