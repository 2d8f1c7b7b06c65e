// One scheduler tick over 10,000 waiting events, as a share of the 240 ms tick period it must fit in many
// times over. The events mix every kind of time rule; none is due, so the tick asks the due rule about
// every one of them (the common case all day long).

#include "core/schedule/schedule.h"
#include "core/util/mz_datetime.h"
#include "scheduler/engine/scheduler.h"

#include <QCoreApplication>
#include <QDate>
#include <QTime>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace orvanta::scheduler;

namespace {

constexpr int kEvents = 10000;
constexpr int kTicks = 1000;

std::unique_ptr<TSchedule> makeEvent(int I)
{
    auto e = std::make_unique<TSchedule>();
    e->Time = DateTimeFromQt(NaiveDateTime(QDate(2026, 1, 1), QTime(I % 24, (I * 7) % 60, 0)));
    switch (I % 5) {
    case 0:
        break;
    case 1:
        e->bRepeat = true;
        e->nRepeatPer = 1 + I % 120;
        break;
    case 2:
        e->TimeType = 1;
        e->Hours = QStringLiteral("111111111111111111111111");
        e->Minutes = QStringLiteral("5, 20, 35, 50");
        e->Seconds = QStringLiteral("10");
        break;
    case 3:
        e->TimeType = 2;
        e->AdditionalTime = QStringLiteral("2020-01-01 06:00:00|2020-01-01 12:30:00|2020-01-01 18:45:00");
        break;
    default:
        e->UseDate = true;
        e->UseWeeks = true;
        SetScheduleFlags(e->Weeks, QStringLiteral("10101"));
        break;
    }
    e->FileName = QStringLiteral("/music/event%1.mp3").arg(I);
    return e;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TScheduler scheduler;
    for (int i = 0; i < kEvents; ++i)
        scheduler.Events().Add(makeEvent(i));
    // 03:17:42.5: between the slots of every rule above.
    const TDateTime start = DateTimeFromQt(NaiveDateTime(QDate(2026, 12, 7), QTime(3, 17, 42, 500)));
    int tick = 0;
    scheduler.Clock = [&] { return start + tick * kTickIntervalMs / 86400000.0 * 0.01; };
    std::vector<double> ms;
    for (tick = 0; tick < kTicks; ++tick) {
        const auto t0 = std::chrono::steady_clock::now();
        scheduler.Tick();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    const double worst = ms.back();
    std::printf("scheduler tick over %d events: median %.3f ms, worst %.3f ms of %d ticks\n", kEvents, median,
                worst, kTicks);
    std::printf("share of the %d ms tick period: median %.2f%%, worst %.2f%% (target below 1%%)\n", kTickIntervalMs,
                100.0 * median / kTickIntervalMs, 100.0 * worst / kTickIntervalMs);
    int started = 0;
    for (int i = 0; i < scheduler.Events().Count(); ++i)
        started += scheduler.Events().At(i).StartFlag ? 1 : 0;
    if (started != 0) {
        std::printf("error: %d events started; the benchmark must run between slots\n", started);
        return 1;
    }
    return 0;
}
