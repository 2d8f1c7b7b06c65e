// Fillers: the choice for a gap (candidates within the overshoot limit, the smallest overshoot), the
// sweeper log, repeat protection, the trigger's conditions, the audible length, and the preload of a real
// folder of generated files.

#include "player_env.h"
#include "qstring_print.h"
#include "scheduler_test_util.h"

#include "audio/playlist/tracklist_repeat.h"
#include "core/schedule/schedule.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "scheduler/events/schedule_list.h"
#include "scheduler/fillers/fillers.h"
#include "wait.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

using namespace orvanta::scheduler;
using schedtest::at;
using schedtest::seconds;

namespace {

// Test player whose state each test sets directly; InsertAfterCurrent records the file, tagged "
// [scheduled]" when asked, and reports success only while Current is true.
class FakeFillerPlayer : public IFillerPlayer
{
public:
    bool Playing() const override { return Play; }
    bool HasCurrentTrack() const override { return Current; }
    int ToMixMs() const override { return ToMix; }
    qint64 NextTrackMs() const override { return Next; }
    int MixMarkMs() const override { return Mix; }
    bool InsertAfterCurrent(const QString &AFile, bool AScheduled) override
    {
        Inserted << AFile + (AScheduled ? QStringLiteral(" [scheduled]") : QString());
        return Current;
    }
    bool Play = true, Current = true;
    int ToMix = 0;
    // Tests leave Next and Mix at -1 in cases that give no next-track length and no mix mark.
    qint64 Next = -1;
    int Mix = -1;
    QStringList Inserted;
};

// Played history backed by Items; Entry copies the track and its timestamp at AIndex, using at()
// so an index out of range throws.
class History : public orvanta::TPlayedHistoryReader
{
public:
    int Count() const override { return int(Items.size()); }
    void Entry(int AIndex, orvanta::TRepeatTrack &ATrack, TDateTime &ATS) const override
    {
        ATrack = Items.at(std::size_t(AIndex)).first;
        ATS = Items.at(std::size_t(AIndex)).second;
    }
    std::vector<std::pair<orvanta::TRepeatTrack, TDateTime>> Items;
};

// Builds an entry under /sweepers/ with the given length in ms.
TPlaylistEntry filler(const QString &AName, qint64 AMs)
{
    TPlaylistEntry e;
    e.Filename = QStringLiteral("/sweepers/") + AName;
    e.Duration = AMs;
    e.MixPoint = 0; // no mix overlap: the lengths are those the choice compares
    return e;
}

class Fillers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The raw pointer is kept before ownership moves into TFillers, so tests can change the
        // player later; it stays valid until FFillers is reset in TearDown.
        auto player = std::make_unique<FakeFillerPlayer>();
        FPlayer = player.get();
        FFillers = std::make_unique<TFillers>(FEvents);
        FFillers->Player = std::move(player);
        // The draw records how many candidates were offered and always takes the last one; with
        // the two candidates f95 and f110 it returns 1, which selects f110.
        FFillers->Random = [this](int ACount) {
            FRandomCount = ACount;
            return ACount - 1;
        };
        FFillers->Report = [this](const QString &AText) { FReports << AText; };
        FFillers->Clock = [this] { return FNow; };
        // The evaluation moment; the event is 90 s away through IntTimeToStart.
        FNow = at(2026, 12, 7, 9, 58, 30);
        FEvent = &FEvents.Add(std::make_unique<TSchedule>());
        FEvent->UseFillers = true;
        FEvent->FillerMaxAmount = 120;
        FEvent->IntTimeToStart = seconds(90);
        FEvent->FillerData.TS = FNow - seconds(600); // read 10 minutes ago: no new preload
        // Four fillers of 85, 95, 110 and 130 s in ascending order, so the log's indices 0 to 3
        // follow this order.
        FEvent->FillerData.D = {filler(QStringLiteral("f85.wav"), 85000), filler(QStringLiteral("f95.wav"), 95000),
                                filler(QStringLiteral("f110.wav"), 110000), filler(QStringLiteral("f130.wav"), 130000)};
        // The log is removed so that each test reads only the lines it produced.
        QFile::remove(logFile());
    }
    void TearDown() override { FFillers.reset(); }

    static QString logFile() { return DataFolder + QStringLiteral("Log/sweeperlog.txt"); }
    // The sweeper log's lines without their date-time prefix.
    QStringList logLines()
    {
        // Flushes first so that buffered lines are in the file before it is read.
        FFillers->FlushLog();
        QFile f(logFile());
        // A missing log yields an empty list, which is how a test shows that nothing was logged.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList out;
        // Splits on LF or CRLF and drops empty lines.
        for (QString l : QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts)) {
            // Strips an optional BOM and the bracketed date-time stamp so the assertions do not
            // depend on the clock.
            l.remove(QRegularExpression(QStringLiteral("^\uFEFF?\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\] ")));
            out << l;
        }
        return out;
    }

    // The environment supplies the player settings (FEnv.Player), the profile and the data folder
    // that the tests change.
    playertest::Env FEnv{QStringLiteral("fillers")};
    TScheduleList FEvents;
    std::unique_ptr<TFillers> FFillers;
    FakeFillerPlayer *FPlayer = nullptr;
    TSchedule *FEvent = nullptr;
    TDateTime FNow = 0;
    int FRandomCount = 0;
    QStringList FReports;
};

TEST_F(Fillers, ChoosesAmongTheFillersThatEndWithinTheDelta)
{
    // With the debug log on, one line is written per filler, and the marker lines follow them.
    FEnv.Player->SweeperDebugLog = true;
    // 30 s is the overshoot limit that decides which fillers are candidates.
    FEnv.Player->SweeperDelta = 30000;
    FFillers->CheckFillers(*FEvent, FNow);
    // Target 91.9 s: overshoots -6.9, 3.1, 18.1 and 38.1 s; the 95 s and 110 s fillers are candidates.
    EXPECT_EQ(FRandomCount, 2);
    // Two candidates and the draw returns index 1, so the second one, f110, is inserted rather
    // than f95.
    EXPECT_EQ(FPlayer->Inserted, QStringList{QStringLiteral("/sweepers/f110.wav [scheduled]")});
    EXPECT_TRUE(FEvent->FillerData.FillerInserted);
    EXPECT_EQ(FReports, QStringList{QStringLiteral("Inserted sweeper: f110.wav")});
    // The summary gives the index of the smallest overshoot (1, f95), the candidate count 2, and
    // that overshoot in ms: 95000 - 91900 = 3100.
    EXPECT_EQ(logLines(), (QStringList{QStringLiteral("S----------------------------"), QStringLiteral("F = 91.90"),
                                       QStringLiteral("0. 85.00s  /sweepers/f85.wav"),
                                       QStringLiteral("1. 95.00s  /sweepers/f95.wav"), QStringLiteral("+D"),
                                       QStringLiteral("+M"), QStringLiteral("2. 110.00s  /sweepers/f110.wav"),
                                       QStringLiteral("+M"), QStringLiteral("3. 130.00s  /sweepers/f130.wav"),
                                       QStringLiteral("M = 1, MFc = 2, MT = 3100, RptSkip = 0"),
                                       QStringLiteral("E----------------------------")}));
    // Once inserted, the approach is done.
    FNow += seconds(5);
    // Five seconds later nothing new is inserted, because FillerInserted is already set.
    FFillers->CheckFillers(*FEvent, FNow);
    EXPECT_EQ(FPlayer->Inserted.size(), 1);
}

TEST_F(Fillers, SmallestOvershootWithoutCandidatesAndNothingWhenAllAreShort)
{
    // With a 1 s limit none of the overshoots (3.1, 18.1 and 38.1 s) qualifies, so the smallest
    // overshoot wins: index 1, f95.
    FEnv.Player->SweeperDelta = 1000;
    EXPECT_EQ(FFillers->InsertFiller(*FEvent, 91900, FNow), 1);
    EXPECT_EQ(FPlayer->Inserted, QStringList{QStringLiteral("/sweepers/f95.wav [scheduled]")});
    // The flag is cleared so the next call is free to insert.
    FEvent->FillerData.FillerInserted = false;
    FEvent->DoNotMarkAsScheduled = true;
    // A 200 s target is longer than every filler (at most 130 s), so -1 is returned and nothing is
    // inserted.
    EXPECT_EQ(FFillers->InsertFiller(*FEvent, 200000, FNow), -1);
    EXPECT_EQ(FPlayer->Inserted.size(), 1);
    EXPECT_FALSE(FEvent->FillerData.FillerInserted);
    // When no filler is long enough, the summary shows index -1, no candidates and MT left at the
    // int maximum.
    EXPECT_TRUE(logLines().contains(QStringLiteral("M = -1, MFc = 0, MT = 2147483647, RptSkip = 0")));
}

TEST_F(Fillers, MixOverlapShortensWhatAFillerFills)
{
    // The next track mixes in before a filler ends: only the length up to its mix point fills the gap.
    const struct
    {
        const char *Name;
        int Filler95Mix;
        int Filler110Mix;
        const char *Chosen;
    } cases[] = {
        // 110 s less 16 s of overlap overshoots 91.9 s by 2.1 s, less than the 95 s filler's 3.1 s.
        {"overlap makes the longer filler fit best", 0, 16000, "/sweepers/f110.wav [scheduled]"},
        // 95 s less 5 s ends before the event: too short; the 110 s filler overshoots least.
        {"overlap makes a filler too short", 5000, 0, "/sweepers/f110.wav [scheduled]"},
        {"no overlap", 0, 0, "/sweepers/f95.wav [scheduled]"},
    };
    // A 1 s limit keeps every overshoot out of the candidate range, so each case is decided by the
    // smallest overshoot.
    FEnv.Player->SweeperDelta = 1000;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts with an empty record and a cleared flag so that it can insert.
        FPlayer->Inserted.clear();
        FEvent->FillerData.FillerInserted = false;
        // D[1] is f95 and D[2] is f110; only their mix points vary between cases.
        FEvent->FillerData.D[1].MixPoint = c.Filler95Mix;
        FEvent->FillerData.D[2].MixPoint = c.Filler110Mix;
        FFillers->InsertFiller(*FEvent, 91900, FNow);
        EXPECT_EQ(FPlayer->Inserted, QStringList{QString::fromLatin1(c.Chosen)});
    }
}

TEST_F(Fillers, NoCurrentTrackInsertsAndRecordsNothing)
{
    // Without a current track the insert fails, and the test expects no flag, no report and no log
    // line, which leaves the event free to try again.
    FPlayer->Current = false;
    FFillers->CheckFillers(*FEvent, FNow);
    EXPECT_TRUE(FPlayer->Inserted.isEmpty());
    EXPECT_FALSE(FEvent->FillerData.FillerInserted);
    EXPECT_TRUE(FReports.isEmpty());
    EXPECT_TRUE(logLines().isEmpty());
    // The next evaluation, with a current track again, fills.
    FPlayer->Current = true;
    // Three seconds later the event is 87 s away, the same gap as 90 s at the earlier moment.
    FNow += seconds(3);
    FEvent->IntTimeToStart = seconds(87);
    FFillers->CheckFillers(*FEvent, FNow);
    EXPECT_EQ(FPlayer->Inserted.size(), 1);
}

TEST_F(Fillers, RepeatProtectionKeepsRecentSweepersAndArtistsOut)
{
    // History lists an artist entry 30 minutes old first and the f95 play 5 hours old second;
    // TDateTime counts in days, so 5.0 / 24 is five hours.
    History h;
    FFillers->History = &h;
    // The windows are in minutes, as the later check at 361 minutes shows: 360 for the track and
    // 60 for the artist.
    FEnv.Player->SwDoNotRepeatTrack = true;
    FEnv.Player->SwDoNotRepeatTrackTime = 360;
    FEnv.Player->SwDoNotRepeatArtist = true;
    FEnv.Player->SwDoNotRepeatArtistTime = 60;
    FEvent->FillerData.D[2].Artist = QStringLiteral("Station Voice");
    orvanta::TRepeatTrack played;
    // The upper-case path still matches f95, so the track comparison ignores case.
    played.Filename = QStringLiteral("/SWEEPERS/F95.WAV");
    h.Items.push_back({played, FNow - 5.0 / 24});
    orvanta::TRepeatTrack artist;
    // Surrounding spaces, lower case and the accent still match "Station Voice" on f110.
    artist.Artist = QStringLiteral(" station vóice ");
    h.Items.insert(h.Items.begin(), {artist, FNow - 30.0 / 1440});
    // f95 and f110 are skipped (RptSkip = 2), and f130 is chosen, overshooting by 130000 - 91900 =
    // 38100 ms.
    EXPECT_EQ(FFillers->InsertFiller(*FEvent, 91900, FNow), 3);
    EXPECT_TRUE(logLines().contains(QStringLiteral("M = 3, MFc = 0, MT = 38100, RptSkip = 2")));
    // Six hours and one minute later both are allowed again.
    FEvent->FillerData.FillerInserted = false;
    // The f95 play is now more than 360 minutes old and the artist entry is past 60 minutes; with
    // both allowed again the result is index 2, f110.
    EXPECT_EQ(FFillers->InsertFiller(*FEvent, 91900, FNow + 361.0 / 1440), 2);
}

TEST_F(Fillers, TriggerConditions)
{
    const struct
    {
        const char *What;
        double Left;      // seconds to the event
        int MinTime;      // SweeperMinTime, ms
        qint64 Next;      // next track, ms
        bool AllowMax;
        int Mix;          // mix mark of the current track
        bool Playing;
        bool Above;
        int Inserted;     // expected insertions
    } cases[] = {
        {"too early", 130, 0, -1, false, -1, true, false, 0},
        {"in the window", 100, 0, -1, false, -1, true, false, 1},
        {"next track still fits", 100, 0, 60000, false, -1, true, false, 0},
        {"next track fits, allow max", 100, 0, 60000, true, -1, true, false, 1},
        {"last 30 s held back", 20, 30000, -1, false, -1, true, false, 0},
        {"stopped player", 100, 0, -1, false, -1, false, false, 0},
        {"event above the air", 100, 0, -1, false, -1, true, true, 0},
        {"mix mark adds to the gap", 80, 0, -1, false, 20000, true, false, 1},
    };
    // Each case resets every field it varies, including TS so that no preload starts and
    // FillerInserted so that an earlier insertion does not block it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        FPlayer->Inserted.clear();
        FPlayer->Next = c.Next;
        FPlayer->Mix = c.Mix;
        FPlayer->Play = c.Playing;
        FEnv.Player->SweeperMinTime = c.MinTime;
        FEvent->FillerAllowMax = c.AllowMax;
        FEvent->Above = c.Above;
        FEvent->FillerData.FillerInserted = false;
        FEvent->FillerData.TS = FNow - seconds(600);
        // seconds() converts the case's seconds into TDateTime days.
        FEvent->IntTimeToStart = seconds(c.Left);
        FFillers->CheckFillers(*FEvent, FNow);
        EXPECT_EQ(FPlayer->Inserted.size(), c.Inserted);
    }
    // With the 20 s mix mark the gap is 100 s (target 101.9 s): the 110 s and 130 s fillers are the candidates
    // and the draw takes the last.
    EXPECT_EQ(FPlayer->Inserted, QStringList{QStringLiteral("/sweepers/f130.wav [scheduled]")});
}

TEST_F(Fillers, AudibleLengthFollowsCuePointsAndDates)
{
    // With CutSilence off, the expected length is CueOut minus CueIn: 10000 - 500 = 9500 ms.
    FEnv.ProfileObj->CutSilence = false;
    TPlaylistEntry e = filler(QStringLiteral("x.wav"), 12000);
    e.CueIn = 500;
    e.CueOut = 10000;
    EXPECT_EQ(TrimFillerDuration(e, FNow), 9500);
    TPlaylistEntry plain = filler(QStringLiteral("y.wav"), 12000);
    EXPECT_EQ(TrimFillerDuration(plain, FNow), 12000);
    TPlaylistEntry off = filler(QStringLiteral("z.wav"), 12000);
    off.DisableSong = true;
    // A disabled song measures -1.
    EXPECT_EQ(TrimFillerDuration(off, FNow), -1);
}

TEST_F(Fillers, PreloadMeasuresTheFolderAndTheEventGetsTheFillers)
{
    // Builds a folder holding a.wav (2 s) at the top and sub/b.wav (3 s) one level down, plus
    // notes.txt, which must not appear in the list.
    const QString dir = FEnv.Dir + QStringLiteral("sweepers/");
    QDir().mkpath(dir + QStringLiteral("sub"));
    for (const auto &[name, secs] : {std::pair{QStringLiteral("a.wav"), 2.0}, {QStringLiteral("sub/b.wav"), 3.0}}) {
        // QFile::rename does not overwrite an existing file, so any stale copy is removed first.
        const QString made = playertest::toneFile(QStringLiteral("tmp_") + QFileInfo(name).fileName(), 440, secs);
        QFile::remove(dir + name);
        ASSERT_TRUE(QFile::rename(made, dir + name));
    }
    QFile(dir + QStringLiteral("notes.txt")).open(QIODevice::WriteOnly);
    FEnv.ProfileObj->CutSilence = false;
    FEvent->FillerData.D.clear();
    // TS 0 marks the list as never read, so CheckFillers starts a preload and stamps TS with FNow.
    FEvent->FillerData.TS = 0;
    FEvent->FillersSource = dir;
    FEvent->FillersRecurse = true;
    // At 200 s from the event nothing is expected to be inserted.
    FEvent->IntTimeToStart = seconds(200);
    FFillers->CheckFillers(*FEvent, FNow);
    EXPECT_EQ(FEvent->FillerData.TS, FNow);
    // The preload completes asynchronously; this waits up to 10 s for both entries.
    orvanta::test::settleUntil([&] { return FEvent->FillerData.D.size() >= 2; }, 10000);
    ASSERT_EQ(FEvent->FillerData.D.size(), 2);
    QMap<QString, qint64> got;
    for (const TPlaylistEntry &e : FEvent->FillerData.D)
        got[QFileInfo(e.Filename).fileName()] = e.Duration;
    // The measured lengths must be within 2 ms of the generated 2 s and 3 s.
    EXPECT_NEAR(double(got.value(QStringLiteral("a.wav"))), 2000, 2);
    EXPECT_NEAR(double(got.value(QStringLiteral("b.wav"))), 3000, 2);
    EXPECT_TRUE(FPlayer->Inserted.isEmpty());
}

TEST_F(Fillers, EventRemovedWhilePreloadRunsGetsNothing)
{
    std::atomic<int> measured{0};
    // The measure sleeps 150 ms per file, so the preload is still running when its event is
    // deleted.
    FFillers->Measure = [&measured](TPlaylistEntry &AEntry, TDateTime) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        AEntry.Duration = 5000;
        ++measured;
        return true;
    };
    const QString dir = FEnv.Dir + QStringLiteral("slow/");
    QDir().mkpath(dir);
    // An empty s.wav gives the slow preload one file to measure.
    QFile(dir + QStringLiteral("s.wav")).open(QIODevice::WriteOnly);
    // A second event remains in the list to show that the finished preload's result does not land
    // on it after index 0 goes.
    TSchedule &other = FEvents.Add(std::make_unique<TSchedule>());
    FEvent->FillersSource = dir;
    FEvent->FillerData.TS = 0;
    FEvent->IntTimeToStart = seconds(200);
    FFillers->CheckFillers(*FEvent, FNow);
    EXPECT_EQ(FFillers->PreloadsRunning(), 1);
    // Deleting index 0 frees FEvent while its preload is still measuring.
    FEvents.Delete(0);
    orvanta::test::settleUntil([&] { return FFillers->PreloadsRunning() == 0 && measured.load() != 0; }, 5000);
    // Gives queued work a short chance to run before the checks.
    playertest::spin(50);
    EXPECT_EQ(FEvents.Count(), 1);
    EXPECT_EQ(&FEvents.At(0), &other);
    EXPECT_TRUE(other.FillerData.D.isEmpty());
    EXPECT_TRUE(FPlayer->Inserted.isEmpty());
}

} // namespace
