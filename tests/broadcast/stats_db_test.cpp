#include "broadcast/stats/ov_stats.h"
#include "core/settings/basetype_settings.h"
#include "test_env.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTime>
#include <QVariant>

#include <gtest/gtest.h>

namespace {

// Makes a zone-free date-time with seconds at zero through the Qt conversion. Rows inserted here
// and the day values the tests expect are both built with it.
TDateTime At(int AY, int AM, int AD, int AH, int AMin)
{
    return DateTimeFromQt(NaiveDateTime(QDate(AY, AM, AD), QTime(AH, AMin)));
}

// Runs SQL on the file through a connection of its own.
class TRawDb
{
public:
    // The connection name "raw" is fixed, so only one TRawDb may exist at a time. The tests open
    // each one inside its own block, and its destructor removes the connection before the next one
    // is made.
    explicit TRawDb(const QString &APath)
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(APath);
        db.open();
    }
    // Closes the connection first, then removes it from Qt's registry, so the name is free for the
    // next instance.
    ~TRawDb()
    {
        QSqlDatabase::database(QStringLiteral("raw")).close();
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    }
    // Returns the first column of every row. Statements with no result set, such as DROP or
    // UPDATE, give an empty list. A failed statement gives a one-element list of "error: " plus
    // the SQL, so an EXPECT_EQ on the result prints the statement that failed.
    QVariantList Column(const QString &ASql)
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("raw")));
        QVariantList out;
        if (!q.exec(ASql))
            return {QStringLiteral("error: ") + ASql};
        while (q.next())
            out << q.value(0);
        return out;
    }
    // Binds five values by position. qint64(AT) drops the fraction of the day, so At(2026, 5, 10,
    // 21, 10) is stored as the same day number as At(2026, 5, 10, 0, 0). That is the form the date
    // column is checked in below.
    void Insert(const QString &AId, int AL, TDateTime AT)
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("raw")));
        q.prepare(QStringLiteral("INSERT INTO stats VALUES (?, ?, ?, ?, ?)"));
        const QDateTime t = DateTimeToQt(AT);
        q.addBindValue(AId);
        q.addBindValue(AL);
        q.addBindValue(qint64(AT));
        q.addBindValue(t.time().hour());
        q.addBindValue(t.time().minute());
        q.exec();
    }
};

// FDir ends in a slash because file names are appended to it directly. OnError collects errors so
// that each test can finish by asserting there were none.
class StatsDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FDir = orvanta::test::makeScratchDir(QStringLiteral("statsdb")) + QStringLiteral("/");
        FDb.OnError = [this](const QString &E) { FErrors << E; };
    }
    QString FDir;
    TBroadcastSettings FSettings;
    // FSettings is declared before FDb, so it is already constructed when its address is passed
    // here.
    Tdm_stats FDb{&FSettings};
    QStringList FErrors;
};

TEST_F(StatsDb, CreatesAndUpgradesTheFile)
{
    FDb.Start(FDir);
    FDb.Stop();
    {
        TRawDb raw(FDir + QStringLiteral("EncoderStats.db"));
        EXPECT_EQ(raw.Column(QStringLiteral("SELECT ver FROM version")), QVariantList{1});
        EXPECT_EQ(raw.Column(QStringLiteral("SELECT count(*) FROM stats")), QVariantList{0});
        EXPECT_EQ(raw.Column(QStringLiteral("PRAGMA journal_mode")), QVariantList{"wal"});
        EXPECT_EQ(raw.Column(QStringLiteral("PRAGMA page_size")), QVariantList{4096});
        // Adds one row so that the next Start, at version 1, can be shown to leave existing data
        // in place.
        raw.Insert(QStringLiteral("ABCD"), 3, At(2026, 1, 1, 10, 0));
    }
    // Version 1: nothing changes.
    FDb.Start(FDir);
    FDb.Stop();
    {
        TRawDb raw(FDir + QStringLiteral("EncoderStats.db"));
        EXPECT_EQ(raw.Column(QStringLiteral("SELECT count(*) FROM stats")), QVariantList{1});
        // Version 0 without the stats table: it is made and the version set.
        raw.Column(QStringLiteral("DROP TABLE stats"));
        raw.Column(QStringLiteral("UPDATE version SET ver=0"));
    }
    FDb.Start(FDir);
    FDb.Stop();
    TRawDb raw(FDir + QStringLiteral("EncoderStats.db"));
    EXPECT_EQ(raw.Column(QStringLiteral("SELECT ver FROM version")), QVariantList{1});
    EXPECT_EQ(raw.Column(QStringLiteral("SELECT count(*) FROM stats")), QVariantList{0});
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();
}

// A test clock: every 300 s one row per enabled output (0 for a stopped one, none for a disabled one), in
// station time; deleting an output removes exactly its rows.
TEST_F(StatsDb, CollectsEveryFiveMinutesAndDeletesWithTheOutput)
{
    // Sets up three outputs: one enabled with 5 listeners, one enabled with no count set, and one
    // with 9 listeners that is not enabled.
    TBroadcastOutput *running = FSettings.BOutputs->Add();
    running->bEnabled = true;
    running->SetListeners(5);
    TBroadcastOutput *stopped = FSettings.BOutputs->Add();
    stopped->bEnabled = true;
    TBroadcastOutput *disabled = FSettings.BOutputs->Add();
    disabled->SetListeners(9);
    // Starting at 23:58 makes the ticks fall at 23:58, 00:03 and 00:08, so the third tick lands
    // after midnight.
    TDateTime now = At(2026, 3, 1, 23, 58);
    // The lambda captures now by reference, so each increment in the loop is seen by the next
    // tick.
    FDb.Clock = [&] { return now; };
    FDb.Start(FDir);
    EXPECT_EQ(FDb.tmrCollectStats->interval(), 300000);
    EXPECT_TRUE(FDb.tmrCollectStats->isActive());
    for (int i = 0; i < 3; ++i) {
        // The {} argument fills in QTimer's private-signal tag. The rows are read right after the
        // loop, so the test relies on the collection slot running during each emit.
        Q_EMIT FDb.tmrCollectStats->timeout({});
        // 300 / 86400 is five minutes written as a fraction of a day.
        now += 300.0 / 86400.0;
    }
    {
        TRawDb raw(FDir + QStringLiteral("EncoderStats.db"));
        // 6 rows = 3 ticks × 2 enabled outputs.
        EXPECT_EQ(raw.Column(QStringLiteral("SELECT count(*) FROM stats")), QVariantList{6});
        EXPECT_EQ(raw.Column(QStringLiteral("SELECT listeners FROM stats WHERE eid='%1'").arg(running->EncoderID)),
                  (QVariantList{5, 5, 5}));
        EXPECT_EQ(raw.Column(QStringLiteral("SELECT listeners FROM stats WHERE eid='%1'").arg(stopped->EncoderID)),
                  (QVariantList{0, 0, 0}));
        EXPECT_EQ(raw.Column(QStringLiteral("SELECT count(*) FROM stats WHERE eid='%1'").arg(disabled->EncoderID)),
                  QVariantList{0});
        // The hour and minute are joined as plain integers, with no zero padding, hence "0:3".
        EXPECT_EQ(raw.Column(QStringLiteral("SELECT hour || ':' || minute FROM stats WHERE eid='%1'").arg(running->EncoderID)),
                  (QVariantList{"23:58", "0:3", "0:8"}));
        // The first tick is on March 1; the next two have crossed midnight and fall on March 2.
        EXPECT_EQ(raw.Column(QStringLiteral("SELECT date FROM stats WHERE eid='%1'").arg(running->EncoderID)),
                  (QVariantList{qint64(At(2026, 3, 1, 0, 0)), qint64(At(2026, 3, 2, 0, 0)), qint64(At(2026, 3, 2, 0, 0))}));
        // An output's id holding a quote is bound, not spliced.
    }
    const QString sneaky = QStringLiteral("x' OR '1'='1");
    FDb.DeleteDataForEncoder(sneaky);
    FDb.DeleteDataForEncoder(stopped->EncoderID);
    TRawDb raw(FDir + QStringLiteral("EncoderStats.db"));
    // 6 rows minus the stopped output's 3 leaves 3, and the next check shows all of them belong to
    // the running output.
    EXPECT_EQ(raw.Column(QStringLiteral("SELECT count(*) FROM stats")), QVariantList{3});
    EXPECT_EQ(raw.Column(QStringLiteral("SELECT count(*) FROM stats WHERE eid='%1'").arg(running->EncoderID)), QVariantList{3});
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();
}

// The period SQL: hours 22:30 to 01:10 cover four hours; averages are rounded per output before summing.
TEST_F(StatsDb, PeriodQueries)
{
    // The database stays started, and rows are written through the raw connection while Tdm_stats
    // holds the file open.
    FDb.Start(FDir);
    {
        TRawDb raw(FDir + QStringLiteral("EncoderStats.db"));
        // AAAA's listener count equals the hour on May 10 (21, 22, 23) and is 100 + hour on May
        // 11. This makes each returned row identifiable by its value.
        for (int h : {21, 22, 23})
            raw.Insert(QStringLiteral("AAAA"), h, At(2026, 5, 10, h, 10));
        for (int h : {0, 1, 2})
            raw.Insert(QStringLiteral("AAAA"), 100 + h, At(2026, 5, 11, h, 20));
        // 3.4 and 2.5 in one hour: 3 + 3.
        for (int l : {3, 3, 4, 4, 3})
            raw.Insert(QStringLiteral("BBBB"), l, At(2026, 5, 12, 9, 5));
        for (int l : {2, 3})
            raw.Insert(QStringLiteral("CCCC"), l, At(2026, 5, 12, 9, 40));
    }
    const QString hourly = Tdm_stats::CreateStatsSQL(At(2026, 5, 10, 22, 30), At(2026, 5, 11, 1, 10), srHour, {});
    // String values in the generated SQL must be quoted with single quotes, never double quotes.
    EXPECT_FALSE(hourly.contains(QLatin1Char('"'))) << hourly.toStdString();
    const TStatsData h = FDb.GetStats(hourly);
    // The range 22:30 to 01:10 covers hours 22 and 23 of May 10 and hours 0 and 1 of May 11: 4
    // rows.
    ASSERT_EQ(h.size(), 4u);
    const std::vector<std::pair<QString, int>> want = {{"2026-05-10", 22}, {"2026-05-10", 23}, {"2026-05-11", 0}, {"2026-05-11", 1}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(h[i].Date, want[i].first);
        EXPECT_EQ(h[i].Hour, want[i].second);
    }
    EXPECT_EQ(h[2].L, 100);
    const TStatsData mixed = FDb.GetStats(Tdm_stats::CreateStatsSQL(At(2026, 5, 12, 0, 0), At(2026, 5, 12, 23, 0), srHour, {}));
    // BBBB and CCCC both fall in hour 9 of May 12, and the summed query gives them one row.
    ASSERT_EQ(mixed.size(), 1u);
    EXPECT_EQ(mixed[0].L, 6);
    const TStatsData days = FDb.GetStats(Tdm_stats::CreateStatsSQL(At(2026, 5, 1, 0, 0), At(2026, 5, 31, 0, 0), srDay, {}));
    ASSERT_EQ(days.size(), 3u);
    EXPECT_EQ(days[0].Date, "2026-05-10");
    EXPECT_EQ(days[0].L, 22); // round(avg(21, 22, 23))
    // On May 12 the per-output averages are 3.4 and 2.5, which round to 3 and 3 and sum to 6. May
    // 11, the middle day, is not checked.
    EXPECT_EQ(days[2].L, 6);
    // Half a millisecond before midnight counts as the next day.
    const QString edge = Tdm_stats::CreateStatsSQL(At(2026, 5, 10, 0, 0) + 1.0 - 0.0000000001, At(2026, 5, 12, 0, 0), srDay, {});
    // The start falls 1e-10 of a day before May 11 begins, yet the generated condition already
    // uses May 11's day number.
    EXPECT_TRUE(edge.contains(QStringLiteral("date = '%1'").arg(qint64(At(2026, 5, 11, 0, 0))))) << edge.toStdString();
    // Per output: rows for every output, not summed.
    EXPECT_EQ(FDb.GetStats(Tdm_stats::CreateStatsSQL(At(2026, 5, 12, 0, 0), At(2026, 5, 12, 23, 0), srHour, QStringLiteral("x"))).size(), 2u);
    // A broken statement reports and gives nothing.
    EXPECT_TRUE(FDb.GetStats(QStringLiteral("SELECT nonsense FROM nowhere")).empty());
    // Only the broken statement reported an error; every query before it ran cleanly.
    EXPECT_EQ(FErrors.size(), 1);
}

} // namespace
