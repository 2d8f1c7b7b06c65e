/*
 * Tests the statistics chart widget and the broadcast statistics page and window. The chart tests
 * feed TMzChart through callbacks reading a test-owned TChartData, paint it offscreen, and check
 * what it records as drawn: segments, markers, tick positions, shown labels and the hover hint.
 * The page tests build outputs in a TBroadcastSettings and inject clocks so minutes and hours are
 * fixed. They then check table text, series colours, history bucketing, database periods and how
 * the window keeps its period in the profile.
 */
#include "broadcast/stats/broadcast_stats.h"
#include "broadcast/stats/ov_stats.h"
#include "broadcast/ui/fr_stats.h"
#include "broadcast/ui/frm_stats.h"
#include "broadcast/ui/mz_chart.h"
#include "controls/mz_accessible_controls.h"
#include "core/settings/basetype_settings.h"
#include "core/settings/com_profile.h"
#include "qstring_print.h"
#include "screenshots.h"
#include "test_env.h"

#include <QAction>
#include <QDate>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTime>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace orvanta;

namespace {

// A fixed day keeps the minute positions in the history tests reproducible.
TDateTime At(int AH, int AMin)
{
    return DateTimeFromQt(NaiveDateTime(QDate(2026, 6, 1), QTime(AH, AMin)));
}

struct TChartData {
    std::vector<std::vector<int>> Series;
    std::vector<QString> Labels;
};

// The callbacks capture AData by reference, so it must outlive every paint of the chart.
void Feed(TMzChart &AChart, TChartData &AData)
{
    AChart.SetLineCount(int(AData.Series.size()));
    // The value count comes from the first series; all series must have at least that many
    // entries.
    AChart.SetValueCount(AData.Series.empty() ? 0 : int(AData.Series[0].size()));
    AChart.OnGetData = [&AData](int s, int i, int &v) { v = AData.Series[std::size_t(s)][std::size_t(i)]; };
    if (!AData.Labels.empty())
        AChart.OnGetLabel = [&AData](int i, QString &t) { t = AData.Labels[std::size_t(i)]; };
}

// With a maximum of 10, the value 12 in one case lies above the scale.
std::unique_ptr<TMzChart> Chart(int AW, int AH)
{
    auto c = std::make_unique<TMzChart>();
    c->resize(AW, AH);
    c->SetMaxY(10);
    c->SetBackColor(QColor(0xE6, 0xE6, 0xE6));
    c->SetFrameColor(QColor(0x1E, 0x1E, 0x1E));
    c->SetLineColor(QColor(0xF0, 0xF0, 0xF0));
    c->SetFirstLineWidth(1);
    c->SetLineWidth(1);
    c->SetLastLineWidth(2);
    return c;
}

// grab() renders the widget into a pixmap, which runs its paint code without showing it.
void Paint(TMzChart &AChart)
{
    AChart.grab();
}

TEST(Chart, GapsSegmentsAndMarkers)
{
    struct TCase {
        std::vector<int> values;
        std::vector<std::pair<int, int>> segments;
        std::vector<int> markers;
    };
    // -1 marks a gap: each run of two or more values gives a (first, last) segment and each
    // non-negative value gives a marker. For example, {5,7,-1,3,4} gives segments (0,1) and (3,4)
    // with markers 0,1,3,4, while a lone 4 between gaps gets a marker but no segment.
    for (const TCase &c : {TCase{{5, 7, -1, 3, 4}, {{0, 1}, {3, 4}}, {0, 1, 3, 4}},
                           TCase{{1, 2, 3, -1}, {{0, 2}}, {0, 1, 2}},
                           TCase{{-1, 4, -1, 2}, {}, {1, 3}},
                           TCase{{6}, {}, {0}},
                           TCase{{12, 0}, {{0, 1}}, {0, 1}}}) {
        auto chart = Chart(300, 150);
        TChartData d{{c.values}, {}};
        Feed(*chart, d);
        Paint(*chart);
        ASSERT_TRUE(chart->Drawn().Painted);
        EXPECT_EQ(chart->Drawn().Segments[0], c.segments);
        EXPECT_EQ(chart->Drawn().Markers[0], c.markers);
    }
    // One value: its tick sits inside the plot area, no division by zero.
    auto one = Chart(300, 150);
    TChartData d{{{6}}, {"only"}};
    Feed(*one, d);
    Paint(*one);
    ASSERT_EQ(one->TicksX().size(), 1u);
    EXPECT_GT(one->TicksX()[0], 35);
    EXPECT_LT(one->TicksX()[0], 300);
    EXPECT_EQ(one->Drawn().LabelIndexes, std::vector<int>{0});
}

TEST(Chart, TooSmallPaintsNothing)
{
    // Charts that are too low, or only as wide as the 35-pixel left edge where ticks start, paint
    // nothing.
    for (auto [w, h] : {std::pair{300, 20}, std::pair{35, 150}}) {
        auto chart = Chart(w, h);
        TChartData d{{{1, 2}}, {}};
        Feed(*chart, d);
        Paint(*chart);
        EXPECT_FALSE(chart->Drawn().Painted) << w << "x" << h;
    }
}

TEST(Chart, LabelsThinOutAndTheLastAlwaysShows)
{
    auto two = Chart(300, 150);
    TChartData d2{{{1, 2}}, {"10:00", "11:00"}};
    Feed(*two, d2);
    Paint(*two);
    EXPECT_EQ(two->Drawn().LabelIndexes, (std::vector<int>{0, 1}));
    // Two values put their ticks at the left edge 35 and at the last pixel column 299 of a
    // 300-wide chart.
    EXPECT_EQ(two->TicksX(), (std::vector<int>{35, 299}));

    auto narrow = Chart(260, 150);
    TChartData d60;
    d60.Series.push_back({});
    for (int i = 0; i < 60; ++i) {
        d60.Series[0].push_back(i % 7);
        d60.Labels.push_back(QTime(10, 0).addSecs(60 * i).toString(QStringLiteral("hh:mm")));
    }
    Feed(*narrow, d60);
    Paint(*narrow);
    const auto &shown = narrow->Drawn().LabelIndexes;
    ASSERT_GE(shown.size(), 2u);
    // Sixty labels cannot all fit in 260 pixels; the first and last must still show, and the kept
    // labels between them must stand more than half a label width apart.
    EXPECT_LT(shown.size(), 15u);
    EXPECT_EQ(shown.front(), 0);
    EXPECT_EQ(shown.back(), 59);
    const int w = narrow->fontMetrics().horizontalAdvance(QStringLiteral("10:00"));
    for (std::size_t i = 1; i + 1 < shown.size(); ++i)
        EXPECT_GT(narrow->TicksX()[std::size_t(shown[i])] - narrow->TicksX()[std::size_t(shown[i - 1])], w / 2) << i;
    orvanta::test::saveScreenshots(*narrow, QStringLiteral("chart_sixty_minutes"));
}

TEST(Chart, HintShowsTheFirstSeriesValue)
{
    auto chart = Chart(300, 150);
    // The second series is all 1, which checks that the hint shows only the first series.
    TChartData d{{{3, -1, 8}, {1, 1, 1}}, {}};
    Feed(*chart, d);
    chart->show();
    Paint(*chart);
    const auto move = [&](int x) {
        QMouseEvent e(QEvent::MouseMove, QPointF(x, 60), chart->mapToGlobal(QPointF(x, 60)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(chart.get(), &e);
    };
    // Near the third tick the hint shows its first-series value 8; on the second tick, where the
    // value is -1, and 40 pixels right of the first tick, no hint shows.
    move(chart->TicksX()[2] - 2);
    EXPECT_TRUE(chart->HintVisible());
    EXPECT_EQ(chart->HintText(), QStringLiteral("8"));
    const QList<QImage> shots = orvanta::test::saveScreenshots(*chart, QStringLiteral("chart_hint"));
    ASSERT_EQ(shots.size(), 2);
    move(chart->TicksX()[1]);
    EXPECT_FALSE(chart->HintVisible());
    move(chart->TicksX()[0] + 40);
    EXPECT_FALSE(chart->HintVisible());
}

class StatsPage : public ::testing::Test
{
protected:
    // Adds an output with a name, a format index and a fixed server string; the settings hold it.
    TBroadcastOutput *Output(const QString &AName, int AFormat = 0)
    {
        TBroadcastOutput *o = FSettings.BOutputs->Add();
        o->sDisplayName = AName;
        o->iFormat = AFormat;
        o->sServer = QStringLiteral("h:8000/x");
        return o;
    }
    TBroadcastSettings FSettings;
    TProfile FProfile;
};

TEST_F(StatsPage, ScalesAndPeriods)
{
    // Scale for the largest count: 0 gives 25, 21 gives 50, 100 gives 125.
    EXPECT_EQ(TStatsFr::AutoScaleValue(0), 25);
    EXPECT_EQ(TStatsFr::AutoScaleValue(100), 125);
    EXPECT_EQ(TStatsFr::AutoScaleValue(21), 50);
    TStatsFr page(&FSettings, nullptr, &FProfile);
    // Index 9 is out of range and falls back to the first period.
    page.SetStatPeriodIdx(9);
    EXPECT_EQ(page.cbStatPeriod->currentIndex(), 0);
    EXPECT_EQ(page.cbStatPeriod->currentText(), QStringLiteral("1 hour"));
    page.UpdateTable();
    EXPECT_EQ(page.ListView1->topLevelItemCount(), 0);
    // With no outputs the table is empty, the total reads 0 and the single total series is all
    // gaps; OK belongs to the window, so it stays hidden in the bare page.
    EXPECT_TRUE(page.Label2->text().endsWith(QLatin1String("  0")));
    ASSERT_EQ(page.Stats().size(), 1u);
    for (const auto &item : page.Stats()[0])
        EXPECT_EQ(item.L, -1);
    EXPECT_FALSE(page.btOK->isVisible());
}

TEST_F(StatsPage, TableNamesStatusAndColours)
{
    FSettings.bEnableBroadcast = true;
    TBroadcastOutput *a = Output(QStringLiteral("Main"));
    a->bEnabled = true;
    a->SetListeners(4);
    a->SetPeakListeners(9);
    // An empty name falls back to format, bitrate and server. The enabled output with broadcasting
    // on reads "connecting", the disabled one "off", and a stats error replaces the listener
    // count.
    TBroadcastOutput *b = Output(QString(), 0);
    b->iBitrate = 96;
    b->StatsError = QStringLiteral("HTTP status 401");
    TBroadcastOutput *c = Output(QStringLiteral("  "), 4);
    c->sServer = QStringLiteral("h:8000,2");
    // Resets the global peak so the peak label shows the current total of 4.
    SetPeakListeners(0);
    TStatsFr page(&FSettings, nullptr, &FProfile);
    page.UpdateTable();
    ASSERT_EQ(page.ListView1->topLevelItemCount(), 3);
    const auto cell = [&](int r, int col) { return page.ListView1->topLevelItem(r)->text(col); };
    EXPECT_EQ(cell(0, 1), QStringLiteral("1. Main"));
    EXPECT_EQ(cell(0, 2), QStringLiteral("connecting"));
    EXPECT_EQ(cell(0, 3), QStringLiteral("4"));
    EXPECT_EQ(cell(0, 4), QStringLiteral("9"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("2. MP3 96k (h:8000/x)"));
    EXPECT_EQ(cell(1, 2), QStringLiteral("off"));
    EXPECT_EQ(cell(1, 3), QStringLiteral("HTTP status 401"));
    EXPECT_EQ(cell(2, 1), QStringLiteral("3. FLAC  (h:8000,2)"));
    EXPECT_EQ(cell(2, 6), QStringLiteral("•"));
    EXPECT_EQ(page.Label2->text(), QStringLiteral("Total listeners:  4"));
    EXPECT_EQ(page.lbtotalpeak->text(), QStringLiteral("Peak listeners:  4"));
    EXPECT_EQ(GetTotalListeners(), 4);
    // The trailing comments give the colour as BGR hex; index 99 lies past the table and gets the
    // fallback colour.
    EXPECT_EQ(page.SeriesColor(0), QColor(255, 0, 0));
    EXPECT_EQ(page.SeriesColor(1), QColor(255, 255, 0)); // $00FFFF
    EXPECT_EQ(page.SeriesColor(3), QColor(0, 0, 255));   // $FF0000
    EXPECT_EQ(page.SeriesColor(99), QColor(0xFF, 0x80, 0x40));
}

// Per-minute history: the hour chart, one series per output when asked, the newest entry standing for the
// current minute.
TEST_F(StatsPage, HourChartFromTheHistory)
{
    TBroadcastOutput *a = Output(QStringLiteral("A"));
    TBroadcastOutput *b = Output(QStringLiteral("B"));
    Output(QStringLiteral("C"));
    for (int m = 0; m < 10; ++m)
        a->Q->Add({m, At(9, 50 + m)});
    b->Q->Add({5, At(9, 58)});
    b->Q->Add({6, At(10, 2)});
    TStatsFr page(&FSettings, nullptr, &FProfile);
    // Now is 10:03:20, so position 59 is the current minute and position 59-k is k minutes ago;
    // a's 09:50 is 13 minutes ago, which is position 46.
    page.LocalClock = [] { return At(10, 3) + 20 / 86400.0; };
    page.Showindividualencoders1->setChecked(true);
    page.SetStatPeriodIdx(0);
    ASSERT_EQ(page.Stats().size(), 4u);
    EXPECT_EQ(page.C->LineCount(), 4);
    EXPECT_EQ(page.C->ValueCount(), 60);
    const auto &total = page.Stats()[0];
    const auto &sa = page.Stats()[1];
    const auto &sb = page.Stats()[2];
    // a: 09:50..09:59 are 13..4 minutes ago: positions 46..55.
    EXPECT_EQ(sa[45].L, -1);
    EXPECT_EQ(sa[46].L, 0);
    EXPECT_EQ(sa[55].L, 9);
    EXPECT_EQ(sa[56].L, -1);
    // b's 09:58 is 5 minutes ago, position 54, where the total adds a's value 8 from m=8.
    EXPECT_EQ(sb[54].L, 5);
    EXPECT_EQ(sb[59].L, 6); // 10:02 stands for 10:03
    EXPECT_EQ(total[54].L, 5 + 8);
    EXPECT_EQ(total[59].L, 6);
    // Position 0 is an hour back with no entries, so it is a gap.
    EXPECT_EQ(total[0].L, -1);
    EXPECT_EQ(total[59].Date, QStringLiteral("10:02"));
    for (const auto &item : page.Stats()[3])
        EXPECT_EQ(item.L, -1);
    // The largest total is 13, which scales to 25.
    EXPECT_EQ(page.C->MaxY(), 25);
    page.resize(616, 400);
    orvanta::test::saveScreenshots(page, QStringLiteral("stats_page_hour"));
    // Unchecking individual encoders leaves only the total and writes the choice to the profile.
    page.Showindividualencoders1->trigger();
    EXPECT_EQ(page.Stats().size(), 1u);
    EXPECT_FALSE(FProfile.EncoderStatsIndividualEncodersChart);
}

// The database periods count in station time, as the rows do.
TEST_F(StatsPage, DatabasePeriodsInStationTime)
{
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("statspage")) + QStringLiteral("/");
    TBroadcastOutput *a = Output(QStringLiteral("A"));
    a->bEnabled = true;
    Tdm_stats db(&FSettings);
    TDateTime station = At(8, 0);
    // The station clock starts at 08:00 and advances one hour per collection, which stores
    // listener counts 0 to 11.
    db.Clock = [&] { return station; };
    db.Start(dir);
    for (int i = 0; i < 12; ++i) {
        a->SetListeners(i);
        db.DoCollectStats();
        station += 1 / 24.0;
    }
    TStatsFr page(&FSettings, &db, &FProfile);
    // Local time is far from station time, so rows and labels must follow the station clock.
    page.LocalClock = [] { return At(2, 0); }; // the local clock is hours behind the station
    page.StationClock = [&] { return station; };
    page.SetStatPeriodIdx(1);
    EXPECT_EQ(page.Resolution(), srHour);
    ASSERT_EQ(page.Stats().size(), 1u);
    ASSERT_EQ(page.Stats()[0].size(), 12u);
    EXPECT_EQ(page.Stats()[0][0].Hour, 8);
    EXPECT_EQ(page.Stats()[0][11].L, 11);
    QString label;
    page.C->OnGetLabel(11, label);
    // Row 11 is hour 8+11 = 19.
    EXPECT_EQ(label, QStringLiteral("19"));
    page.SetStatPeriodIdx(3);
    EXPECT_EQ(page.Resolution(), srDay);
    ASSERT_EQ(page.Stats()[0].size(), 1u);
    page.C->OnGetLabel(0, label);
    EXPECT_EQ(label, QStringLiteral("2026-06-01"));
    // The day average of 0 to 11 is 66/12 = 5.5, which rounds to 6.
    EXPECT_EQ(page.Stats()[0][0].L, 6); // round(5.5) away from zero
    db.Stop();
}

TEST_F(StatsPage, WindowKeepsItsPeriodAndShowsOnce)
{
    FProfile.StatPeriodIndex = 4;
    // The stored profile index 4 opens as "30 days", and a second call returns the same window.
    TBroadStatsFrm *w = ShowBroadcastStats(&FSettings, nullptr, nullptr, &FProfile);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(ShowBroadcastStats(&FSettings, nullptr, nullptr, &FProfile), w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Broadcasting statistics"));
    EXPECT_EQ(w->Stats->cbStatPeriod->currentText(), QStringLiteral("30 days"));
    EXPECT_TRUE(w->Stats->btOK->isVisibleTo(w));
    w->Stats->cbStatPeriod->setCurrentIndex(6);
    QPointer<TBroadStatsFrm> guard(w);
    // OK closes the window and schedules its deletion. Sending the deferred deletes nulls the
    // guard and clears the global window pointer, and the chosen index 6 is saved to the profile.
    w->Stats->btOK->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(BroadcastStatsWindow(), nullptr);
    EXPECT_EQ(FProfile.StatPeriodIndex, 6);
    TBroadStatsFrm *again = ShowBroadcastStats(&FSettings, nullptr, nullptr, &FProfile);
    EXPECT_EQ(again->Stats->cbStatPeriod->currentText(), QStringLiteral("180 days"));
    // After Ctrl+Alt+F the page holds one series of 40 entries and its update timer is stopped.
    QTest::keyClick(again, Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(again->Stats->Stats().size(), 1u);
    EXPECT_EQ(again->Stats->Stats()[0].size(), 40u);
    EXPECT_FALSE(again->Stats->tmrUpdateTable->isActive());
    // Closing and flushing the deferred deletes leaves no window behind for later tests.
    again->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
