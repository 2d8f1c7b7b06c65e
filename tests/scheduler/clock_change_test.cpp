// Daylight-saving changes of the station's wall clock, with the zone rules of Europe/Berlin and the tick
// driven through whole days: every slot starts once, the skipped hour's slots at the first tick after the
// change (with a log line), the repeated hour's slots only the first time; "Run in" counts real time.

#include "player_env.h"
#include "scheduler_test_util.h"

#include "core/schedule/schedule.h"
#include "scheduler/engine/scheduler.h"
#include "scheduler/rule/wall_clock.h"

#include <QDateTime>
#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace orvanta::scheduler;
using schedtest::at;

namespace {

class ClockChange : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const char *tz = std::getenv("TZ"))
            FOldTz = QByteArray(tz);
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
        FSched = std::make_unique<TScheduler>();
        FSched->Clock = [this] { return DateTimeFromQt(FInstant.toLocalTime()); };
        FSched->RealClock = [this] { return FInstant.toMSecsSinceEpoch(); };
        add(QStringLiteral("E0200"), 2, 0, 0);
        add(QStringLiteral("E0230"), 2, 30, 0);
        add(QStringLiteral("E025957"), 2, 59, 57);
        add(QStringLiteral("S30"), 0, 0, 0).bRepeat = true;
        FSched->Events().At(3).nRepeatPer = 30;
        add(QStringLiteral("E0330"), 3, 30, 0);
    }
    void TearDown() override
    {
        FSched.reset();
        if (FOldTz.isNull())
            unsetenv("TZ");
        else
            setenv("TZ", FOldTz.constData(), 1);
        tzset();
    }
    TSchedule &add(const QString &AName, int H, int M, int S)
    {
        auto e = std::make_unique<TSchedule>();
        e->TaskName = AName;
        e->FileName = QStringLiteral("pause");
        e->Time = at(2025, 1, 1, H, M, S);
        return FSched->Events().Add(std::move(e));
    }
    // Ticks every 240 ms of real time from local midnight of ADay to the next local midnight; returns the
    // starts, each "name hh:mm:ss.zzz" in wall time.
    QStringList runDay(const QDate &ADay)
    {
        FInstant = QDateTime(ADay, QTime(0, 0), Qt::LocalTime).toUTC();
        const QDateTime end = QDateTime(ADay.addDays(1), QTime(0, 0), Qt::LocalTime).toUTC();
        QStringList starts;
        const QRegularExpression started(QStringLiteral("^4:Starting event \"(.*)\"$"));
        while (FInstant < end) {
            const int before = int(FEnv.Log.size());
            FSched->Tick();
            for (int i = before; i < FEnv.Log.size(); ++i)
                if (const QRegularExpressionMatch m = started.match(FEnv.Log.at(i)); m.hasMatch())
                    starts << m.captured(1) + QLatin1Char(' ') +
                                  FInstant.toLocalTime().time().toString(QStringLiteral("hh:mm:ss.zzz"));
            FInstant = FInstant.addMSecs(240);
        }
        return starts;
    }
    static QMap<QString, int> counts(const QStringList &AStarts)
    {
        QMap<QString, int> n;
        for (const QString &s : AStarts)
            ++n[s.section(QLatin1Char(' '), 0, 0)];
        return n;
    }
    static QStringList startsOf(const QStringList &AStarts, const QString &AName)
    {
        return AStarts.filter(QRegularExpression(QLatin1Char('^') + AName + QLatin1Char(' ')));
    }
    QString runIn(const QDateTime &ALocal, int AEvent)
    {
        FInstant = ALocal.toUTC();
        FSched->Tick();
        FSched->UpdateRunIn();
        return FSched->Events().At(AEvent).TimeToStart;
    }

    playertest::Env FEnv{QStringLiteral("clockchange")};
    QByteArray FOldTz;
    std::unique_ptr<TScheduler> FSched;
    QDateTime FInstant;
};

TEST_F(ClockChange, SpringForwardStartsTheSkippedSlotsOnceAtTheChange)
{
    // The zone rules are in effect: 02:00 local does not exist on that day.
    ASSERT_FALSE(QDateTime(QDate(2025, 3, 30), QTime(2, 30), Qt::LocalTime).isValid());
    const QStringList starts = runDay(QDate(2025, 3, 30));
    const QMap<QString, int> n = counts(starts);
    EXPECT_EQ(n.value(QStringLiteral("E0200")), 1) << starts.join(u'\n').toStdString();
    EXPECT_EQ(n.value(QStringLiteral("E0230")), 1);
    EXPECT_EQ(n.value(QStringLiteral("E025957")), 1);
    EXPECT_EQ(n.value(QStringLiteral("E0330")), 1);
    // 48 slots less the two skipped ones, which start with the 03:00 slot.
    EXPECT_EQ(n.value(QStringLiteral("S30")), 46);
    for (const QString &name : {QStringLiteral("E0200"), QStringLiteral("E0230"), QStringLiteral("E025957")}) {
        const QStringList s = startsOf(starts, name);
        ASSERT_EQ(s.size(), 1);
        EXPECT_TRUE(s.first().section(u' ', 1).startsWith(QStringLiteral("03:00:00"))) << s.first().toStdString();
    }
    EXPECT_TRUE(startsOf(starts, QStringLiteral("S30")).filter(QStringLiteral(" 02:")).isEmpty());
    EXPECT_EQ(startsOf(starts, QStringLiteral("S30")).filter(QStringLiteral(" 03:00:00")).size(), 1);
    const QStringList moved = FEnv.Log.filter(QStringLiteral("The clock moved forward"));
    for (const QString &name : {QStringLiteral("E0200"), QStringLiteral("E0230"), QStringLiteral("S30")})
        EXPECT_EQ(moved.filter(QLatin1Char('"') + name + QLatin1Char('"')).size(), 1) << moved.join(u'\n').toStdString();
    // 02:59:57 is still inside the due window at the first tick after the change: it starts as usual.
    EXPECT_TRUE(moved.filter(QStringLiteral("\"E025957\"")).isEmpty());
}

TEST_F(ClockChange, FallBackStartsTheRepeatedHourOnlyTheFirstTime)
{
    const QStringList starts = runDay(QDate(2025, 10, 26));
    const QMap<QString, int> n = counts(starts);
    EXPECT_EQ(n.value(QStringLiteral("E0200")), 1) << starts.join(u'\n').toStdString();
    EXPECT_EQ(n.value(QStringLiteral("E0230")), 1);
    EXPECT_EQ(n.value(QStringLiteral("E025957")), 1);
    EXPECT_EQ(n.value(QStringLiteral("E0330")), 1);
    EXPECT_EQ(n.value(QStringLiteral("S30")), 48);
    EXPECT_EQ(FEnv.Log.filter(QStringLiteral("The clock went back")).size(), 1);
    // The slots after the repeated hour start again as usual.
    EXPECT_EQ(startsOf(starts, QStringLiteral("S30")).filter(QStringLiteral(" 03:00:00")).size(), 1);
}

TEST_F(ClockChange, RunInCountsRealTimeAcrossTheChange)
{
    FSched->State().SetSchedulerOn(sosOn);
    // The due rule counts from one second before the moment: two wall hours and a second to 03:30.
    EXPECT_EQ(runIn(QDateTime(QDate(2025, 3, 30), QTime(1, 30), Qt::LocalTime), 4), QStringLiteral("01:00:01"));
    EXPECT_EQ(runIn(QDateTime(QDate(2025, 10, 26), QTime(1, 30), Qt::LocalTime), 4), QStringLiteral("03:00:01"));
    // Without a change in between the wall time is the real time.
    EXPECT_EQ(runIn(QDateTime(QDate(2025, 6, 1), QTime(1, 30), Qt::LocalTime), 4), QStringLiteral("02:00:01"));
    // A skipped moment is reached when the clock first shows a later time.
    EXPECT_EQ(WallToRealMs(at(2025, 3, 30, 2, 30, 0)),
              QDateTime(QDate(2025, 3, 30), QTime(3, 0), Qt::LocalTime).toMSecsSinceEpoch());
    FSched->State().SetSchedulerOn(sosOff);
}

} // namespace
