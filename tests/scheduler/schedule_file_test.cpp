// Schedule files, the default event and the name=value form: byte-identical round trips, defaults for
// missing and unreadable keys, a damaged file that changes nothing, saves with a backup, group colours.

#include "player_env.h"
#include "scheduler_test_util.h"

#include "core/components/atomic_file.h"
#include "core/schedule/schedule.h"
#include "core/settings/com_datafolder.h"
#include "core/util/ini_file.h"
#include "scheduler/engine/scheduler.h"
#include "scheduler/events/event_text.h"
#include "scheduler/files/schedule_ini.h"
#include "scheduler/files/schedule_strings.h"
#include "scheduler/rule/due_rule.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace orvanta::scheduler;
using schedtest::at;

namespace {

QByteArray readAll(const QString &AFileName)
{
    QByteArray data;
    // An empty result from readWholeFile counts as success; otherwise the bytes are dropped, so a
    // missing file compares equal to an empty array.
    return orvanta::readWholeFile(AFileName, data).isEmpty() ? data : QByteArray();
}

void writeAll(const QString &AFileName, const QByteArray &AData)
{
    // ASSERT_TRUE inside this void helper returns only from the helper, so the calling test
    // carries on after a failed write.
    ASSERT_TRUE(orvanta::saveFileAtomically(AFileName, AData));
}

class ScheduleFiles : public ::testing::Test
{
protected:
    // Three events that use most fields.
    void fill(TScheduler &S)
    {
        auto a = std::make_unique<TSchedule>();
        a->Time = at(2026, 3, 1, 10, 0, 0);
        a->UseDate = true;
        // The CRLF inside FileName is written as a tab and restored on load, as the round-trip
        // test checks.
        a->FileName = QStringLiteral("/music/news.mp3\r\nsetvol 50");
        a->TaskName = QStringLiteral("News");
        // The bracketed suffix is the group colour form that ExtractGroupColor parses.
        a->GroupName = QStringLiteral("Info[#Red]");
        SetScheduleFlags(a->Days, QStringLiteral("0111110"));
        a->DelTaskAction = 2;
        a->DelTaskTime = at(2027, 1, 1, 0, 0, 0);
        auto b = std::make_unique<TSchedule>();
        // TimeType 1 goes with the hour flags and the minute and second lists; event c uses
        // TimeType 2 with a '|'-separated list of start times.
        b->TimeType = 1;
        b->Hours = QString(24, u'1');
        b->Minutes = QStringLiteral("0, 30");
        b->Seconds = QStringLiteral("5");
        b->FileName = QStringLiteral("/ads/block.m3u8");
        b->Above = true;
        b->MuteLev = 20;
        b->FontColor = 0x0000FF;
        b->UseWeeks = true;
        SetScheduleFlags(b->Weeks, QStringLiteral("10001"));
        // Only event b sets RemoteOrigin, so exactly one RemoteOrigin key appears in the saved
        // file.
        b->RemoteOrigin = true;
        auto c = std::make_unique<TSchedule>();
        c->TimeType = 2;
        c->AdditionalTime = QStringLiteral("2020-01-01 09:15:00|2020-01-01 17:45:30");
        c->bRepeat = true;
        c->nRepeatPer = 15;
        c->DTMFOn = true;
        c->DTMFString = QStringLiteral("12#, 34*");
        c->FileName = QStringLiteral("weather update");
        S.Events().Add(std::move(a));
        S.Events().Add(std::move(b));
        S.Events().Add(std::move(c));
    }
    // The name is appended to FEnv.Dir with no separator added.
    QString file(const QString &AName) const { return FEnv.Dir + AName; }

    playertest::Env FEnv{QStringLiteral("schedfiles")};
};

} // namespace

TEST_F(ScheduleFiles, WrittenReadAndWrittenAgainIsByteIdentical)
{
    TScheduler first;
    fill(first);
    ASSERT_TRUE(first.SaveSchedule(file(QStringLiteral("a.sdl"))));
    const QByteArray bytes = readAll(file(QStringLiteral("a.sdl")));
    // The file starts with a UTF-8 byte order mark, uses CRLF line ends, names the first section
    // event0, and writes EnabledEvent before any other key.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF[event0]\r\nEnabledEvent=1\r\nDateTime=2026-03-01 10:00:00\r\n"));
    EXPECT_TRUE(bytes.contains("FileName=/music/news.mp3\tsetvol 50\r\n"));
    EXPECT_TRUE(bytes.contains("Days=0111110\r\n"));

    TScheduler second;
    // false replaces the list; the appending test passes true and ends up with six events.
    ASSERT_TRUE(second.LoadSchedule(file(QStringLiteral("a.sdl")), false));
    ASSERT_EQ(second.Events().Count(), 3);
    EXPECT_EQ(second.CurrentScheduleFile, file(QStringLiteral("a.sdl")));
    // Ids are stored in the file, so each event keeps its identity across a save and load.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(second.Events().At(i).Id, first.Events().At(i).Id);
    EXPECT_EQ(second.Events().At(0).FileName, QStringLiteral("/music/news.mp3\r\nsetvol 50"));
    // Only the remote interface's event carries its origin; the others keep the key set of older files.
    EXPECT_EQ(bytes.count("RemoteOrigin="), 1);
    EXPECT_TRUE(bytes.contains("RemoteOrigin=1\r\n"));
    EXPECT_FALSE(second.Events().At(0).RemoteOrigin);
    EXPECT_TRUE(second.Events().At(1).RemoteOrigin);
    ASSERT_TRUE(second.SaveSchedule(file(QStringLiteral("b.sdl"))));
    // Saving what was loaded reproduces the first file byte for byte, so no field is lost or
    // reformatted on the way through.
    EXPECT_EQ(readAll(file(QStringLiteral("b.sdl"))), bytes);
    // The save left a backup of what it wrote.
    EXPECT_EQ(readAll(file(QStringLiteral("b.sdl.bak"))), bytes);
}

TEST_F(ScheduleFiles, MissingKeysLoadTheirDefaults)
{
    // A section without any keys still yields one event, and the section's name does not matter.
    writeAll(file(QStringLiteral("bare.sdl")), "[whatever]\r\n");
    TScheduler s;
    ASSERT_TRUE(s.LoadSchedule(file(QStringLiteral("bare.sdl")), false));
    ASSERT_EQ(s.Events().Count(), 1);
    const TSchedule &e = s.Events().At(0);
    EXPECT_TRUE(e.EnabledEvent);
    EXPECT_EQ(e.Time, 0);
    EXPECT_EQ(ScheduleFlagsText(e.Days), QStringLiteral("1111111"));
    EXPECT_EQ(ScheduleFlagsText(e.Weeks), QStringLiteral("00000"));
    EXPECT_TRUE(e.DelPrev);
    EXPECT_TRUE(e.UseDaysOfWeek);
    EXPECT_FALSE(e.Enqueue);
    EXPECT_EQ(e.MuteLev, 50);
    EXPECT_EQ(e.nRepeatPer, 10);
    EXPECT_EQ(e.nRepeat, 1);
    EXPECT_EQ(e.FillerMaxAmount, 120);
    EXPECT_TRUE(e.FillersRecurse);
    EXPECT_EQ(e.Hours, QString(24, u'0'));
    EXPECT_EQ(e.Minutes, QStringLiteral("0"));
    EXPECT_EQ(e.Seconds, QStringLiteral("0"));
    EXPECT_EQ(e.FontColor, clWindowText);
    EXPECT_EQ(e.BackColor, clWindow);
    EXPECT_EQ(e.ItemImageIndex, 11); // recomputed once the list is loaded
    EXPECT_EQ(e.IntTimeToStart, kNoNextStart);
    // With no Id key a fresh 20-character Id is made.
    EXPECT_EQ(e.Id.size(), 20);
    EXPECT_FALSE(e.RemoteOrigin) << "an event of an older file is the operator's";
    // A key that is merely absent is not logged; only an unreadable value is.
    EXPECT_TRUE(FEnv.Log.filter(QStringLiteral("cannot be read")).isEmpty());
}

TEST_F(ScheduleFiles, BadValuesFallBackForThoseKeysOnly)
{
    // Each unreadable value falls back to its own default and is logged, while the readable keys
    // of the same section still load.
    writeAll(file(QStringLiteral("bad.sdl")),
             "[e]\r\nMuteLev=loud\r\nRepeat=yes\r\nDateTime=someday\r\nTaskName=Kept\r\nRepeatPeriod=15\r\n"
             "Days=010101010\r\nUseDate=1\r\nEnqueue=7\r\n");
    TScheduler s;
    ASSERT_TRUE(s.LoadSchedule(file(QStringLiteral("bad.sdl")), false));
    const TSchedule &e = s.Events().At(0);
    EXPECT_EQ(e.MuteLev, 50);
    EXPECT_FALSE(e.bRepeat);
    EXPECT_EQ(e.Time, 0);
    EXPECT_EQ(e.TaskName, QStringLiteral("Kept"));
    EXPECT_EQ(e.nRepeatPer, 15);
    // Days has nine flags in the file; only the first seven are kept.
    EXPECT_EQ(ScheduleFlagsText(e.Days), QStringLiteral("0101010"));
    EXPECT_TRUE(e.UseDate);
    // Enqueue=7 loads as true.
    EXPECT_TRUE(e.Enqueue);
    const QString log = FEnv.Log.join(u'\n');
    EXPECT_TRUE(log.contains(QStringLiteral("MuteLev=loud cannot be read")));
    EXPECT_TRUE(log.contains(QStringLiteral("Repeat=yes cannot be read")));
    EXPECT_TRUE(log.contains(QStringLiteral("DateTime=someday cannot be read")));
    EXPECT_FALSE(log.contains(QStringLiteral("TaskName")));
}

TEST_F(ScheduleFiles, DamagedFileChangesNeitherTheScheduleNorTheFile)
{
    TScheduler s;
    QStringList shown;
    s.ShowError = [&](const QString &AText) { shown << AText; };
    fill(s);
    ASSERT_TRUE(s.SaveSchedule(file(QStringLiteral("good.sdl"))));
    // A line without '=' that holds control bytes fails the whole load rather than a single key.
    const QByteArray damaged("[event0]\r\nEnabledEvent=1\r\n\x01\x02garbage without a key\r\n");
    writeAll(file(QStringLiteral("damaged.sdl")), damaged);
    QString error;
    // The third argument receives the error text, and ShowError is called once with the same text.
    EXPECT_FALSE(s.LoadSchedule(file(QStringLiteral("damaged.sdl")), false, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Unable to load scheduled events! (")));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], error);
    EXPECT_EQ(s.Events().Count(), 3);
    // A failed load keeps both the events and the name of the file they came from.
    EXPECT_EQ(s.CurrentScheduleFile, file(QStringLiteral("good.sdl")));
    EXPECT_EQ(readAll(file(QStringLiteral("damaged.sdl"))), damaged);
    // Binary data is no schedule either, and a missing file is quietly nothing.
    writeAll(file(QStringLiteral("binary.sdl")), QByteArray("[e]\r\nA=1\r\n\0\0\0", 13));
    EXPECT_FALSE(s.LoadSchedule(file(QStringLiteral("binary.sdl")), true));
    // A missing file returns true and adds nothing.
    EXPECT_TRUE(s.LoadSchedule(file(QStringLiteral("none.sdl")), false));
    EXPECT_EQ(s.Events().Count(), 3);
    EXPECT_EQ(s.CurrentScheduleFile, file(QStringLiteral("good.sdl")));
}

TEST_F(ScheduleFiles, FailedSaveIsReturnedAndKeepsTheOldFile)
{
    TScheduler s;
    fill(s);
    ASSERT_TRUE(s.SaveSchedule(file(QStringLiteral("keep.sdl"))));
    const QByteArray before = readAll(file(QStringLiteral("keep.sdl")));
    writeAll(file(QStringLiteral("plainfile")), "x");
    QString error;
    // A regular file used as a directory part of the path makes the save fail without touching any
    // other schedule file.
    EXPECT_FALSE(s.SaveSchedule(file(QStringLiteral("plainfile/sub/x.sdl")), true, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Unable to save scheduled events!")));
    EXPECT_EQ(readAll(file(QStringLiteral("keep.sdl"))), before);
}

TEST_F(ScheduleFiles, AppendingGivesRepeatedIdsFreshOnes)
{
    TScheduler s;
    fill(s);
    ASSERT_TRUE(s.SaveSchedule(file(QStringLiteral("ids.sdl"))));
    const QString firstId = s.Events().At(0).Id;
    // The three appended events carry the same Ids as the loaded ones; they get fresh Ids while
    // the first three keep theirs.
    ASSERT_TRUE(s.LoadSchedule(file(QStringLiteral("ids.sdl")), true));
    ASSERT_EQ(s.Events().Count(), 6);
    EXPECT_EQ(s.Events().At(0).Id, firstId);
    for (int i = 0; i < 6; ++i)
        for (int j = i + 1; j < 6; ++j)
            EXPECT_NE(s.Events().At(i).Id, s.Events().At(j).Id);
}

TEST_F(ScheduleFiles, UnreadableTimeRuleIsReportedOnLoad)
{
    // Each case gives a file, the expected log text, and moments at which the event must not be
    // due.
    const struct
    {
        const char *Name;
        const char *File;
        QString Line;
        std::vector<TDateTime> NeverDue;
    } cases[] = {
        {"minute list",
         "[e]\r\nTaskName=Top of hour\r\nTimeType=1\r\nMinutes=5,x\r\nHours=111111111111111111111111\r\n",
         QStringLiteral("3:Scheduled event \"Top of hour\" will never start: the minute list \"5,x\""),
         {at(2026, 12, 7, 10, 5, 1)}},
        // An entry that is no time once started silently at midnight.
        {"start-time list",
         "[e]\r\nTaskName=News\r\nTimeType=2\r\nAdditionalTime=2020-01-01 10:00:00|10 o'clock\r\n",
         QStringLiteral("3:Scheduled event \"News\" will never start: the list of start times"),
         {at(2026, 12, 7, 0, 0, 1), at(2026, 12, 7, 10, 0, 1)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        FEnv.Log.clear();
        writeAll(file(QStringLiteral("rule.sdl")), c.File);
        TScheduler s;
        ASSERT_TRUE(s.LoadSchedule(file(QStringLiteral("rule.sdl")), false));
        // Exactly one warning per file, even when several entries of the rule are unreadable.
        EXPECT_EQ(FEnv.Log.filter(QStringLiteral("will never start")).size(), 1) << FEnv.Log.join(u'\n').toStdString();
        EXPECT_TRUE(FEnv.Log.join(u'\n').contains(c.Line)) << FEnv.Log.join(u'\n').toStdString();
        // In the start-time case neither 00:00:01 nor 10:00:01 is due, so the unreadable entry
        // disables the whole list, the valid 10:00 entry included; in the minute case 10:05 is not
        // due either, though 5 is valid.
        for (const TDateTime now : c.NeverDue)
            EXPECT_FALSE(IsEventDue(s.Events().At(0), {now}));
    }
}

TEST_F(ScheduleFiles, DefaultEventFile)
{
    TSchedule preset;
    preset.MuteLev = 33;
    preset.Enqueue = false;
    preset.GroupName = QStringLiteral("Ads");
    QString error;
    // Written to the Presets folder under DataFolder, which the next check looks for.
    ASSERT_TRUE(SaveDefaultEvent(preset, &error)) << error.toStdString();
    EXPECT_TRUE(QFile::exists(DataFolder + QStringLiteral("Presets/DefaultEvent.sdl")));
    TSchedule fresh;
    // A fresh event starts from its own defaults, so the three values seen below come from the
    // preset file.
    ASSERT_TRUE(LoadDefaultEvent(fresh));
    EXPECT_EQ(fresh.MuteLev, 33);
    EXPECT_FALSE(fresh.Enqueue);
    EXPECT_EQ(fresh.GroupName, QStringLiteral("Ads"));
}

TEST(GroupColor, SuffixesAndNames)
{
    struct Row
    {
        const char *In;
        const char *Name;
        TColor Color;
    };
    // The suffix is cut from the name even when its colour cannot be read, which then gives
    // clNone; a doubled '#' still reads the hex value, and a system colour name such as "window"
    // maps to its constant; when text follows a suffix the name ends at the first one and no
    // colour is returned.
    const Row rows[] = {
        {"News[#Red]", "News", 0x0000FF},     {"News[#0000FF00]", "News", 0x0000FF00},
        {"News[#]", "News", clNone},          {"News[#Nothing]", "News", clNone},
        {"News", "News", clNone},             {"News[##00FF00]", "News", 0x00FF00},
        {"Talk[#window]", "Talk", clWindow}, {"A[#Red]b[#Blue]", "A", clNone},
    };
    for (const Row &r : rows) {
        QString name = QLatin1String(r.In);
        EXPECT_EQ(ExtractGroupColor(name), r.Color) << r.In;
        EXPECT_EQ(name, QLatin1String(r.Name)) << r.In;
    }
}

TEST(EventText, CaptionAndLogForm)
{
    TSchedule e;
    e.FileName = QStringLiteral("a.mp3\r\nb.mp3\nc.mp3");
    // Without a TaskName the caption joins the FileName lines with " / ", whether they end in CRLF
    // or LF alone.
    EXPECT_EQ(GetEventCaption(e), QStringLiteral("a.mp3 / b.mp3 / c.mp3"));
    e.TaskName = QStringLiteral("Morning");
    EXPECT_EQ(GetEventCaption(e), QStringLiteral("Morning"));
    // A local path is shown as "name (path)"; URLs and '|' lists are left unchanged.
    EXPECT_EQ(FormatEventSourceForLog(QStringLiteral("/music/x.mp3")), QStringLiteral("x.mp3 (/music/x.mp3)"));
    EXPECT_EQ(FormatEventSourceForLog(QStringLiteral("http://radio/x.mp3")), QStringLiteral("http://radio/x.mp3"));
    EXPECT_EQ(FormatEventSourceForLog(QStringLiteral("a|b")), QStringLiteral("a|b"));
}

TEST(NameValueForm, ListsFieldsInOrderAndCommitsWholeOrNothing)
{
    TSchedule e;
    e.FileName = QStringLiteral("one\r\ntwo");
    e.Time = at(2026, 12, 7, 10, 0, 0);
    const QStringList pairs = ScheduleToStrings(e);
    // The list has a fixed order: 61 pairs with Id at 56, followed by Days, Weeks, Time and
    // DelTaskTime last.
    ASSERT_EQ(pairs.size(), 61);
    EXPECT_EQ(pairs.first(), QStringLiteral("EnabledEvent=True"));
    // Unlike the file form, this form keeps the CRLF inside the value.
    EXPECT_EQ(pairs[6], QStringLiteral("FileName=one\r\ntwo"));
    EXPECT_EQ(pairs[56], QStringLiteral("Id=") + e.Id);
    EXPECT_EQ(pairs[57], QStringLiteral("Days=1111111"));
    EXPECT_EQ(pairs[58], QStringLiteral("Weeks=00000"));
    EXPECT_EQ(pairs[59], QStringLiteral("Time=2026-12-07 10:00:00"));
    // An unset DelTaskTime prints as 1899-12-30 00:00:00, the zero point of TDateTime.
    EXPECT_EQ(pairs[60], QStringLiteral("DelTaskTime=1899-12-30 00:00:00"));

    TSchedule target;
    const QString id = target.Id;
    QString error;
    // Fields with no pair keep their values, and with no Id pair the target's Id stays as it was.
    ASSERT_TRUE(StringsToSchedule(target, {QStringLiteral("MuteLev=70"), QStringLiteral("Imm=True"),
                                           QStringLiteral("Shuffle=true"), QStringLiteral("Days=0000011"),
                                           QStringLiteral("Time=2026-12-24 18:00:00")},
                                  error));
    EXPECT_EQ(target.MuteLev, 70);
    EXPECT_TRUE(target.Imm);
    EXPECT_FALSE(target.Shuffle); // only "True" is true
    EXPECT_EQ(ScheduleFlagsText(target.Days), QStringLiteral("0000011"));
    EXPECT_EQ(target.Time, at(2026, 12, 24, 18, 0, 0));
    EXPECT_EQ(target.Id, id);

    // A bad value anywhere changes nothing, even fields listed before it.
    EXPECT_FALSE(StringsToSchedule(target, {QStringLiteral("MuteLev=10"), QStringLiteral("nRepeat=many")}, error));
    EXPECT_TRUE(error.contains(QStringLiteral("nRepeat")));
    EXPECT_EQ(target.MuteLev, 70);
    EXPECT_FALSE(StringsToSchedule(target, {QStringLiteral("TaskName=x"), QStringLiteral("Time=soon")}, error));
    EXPECT_TRUE(error.contains(QStringLiteral("date time error")));
    // TaskName=x came before the bad Time, yet it was not applied.
    EXPECT_TRUE(target.TaskName.isEmpty());
}

TEST_F(ScheduleFiles, RemoteUpdateRefusesAnotherEventsId)
{
    TScheduler s;
    fill(s);
    QString error;
    const QString other = s.Events().At(1).Id;
    // An Id that belongs to another event is refused, and the whole update with it, so MuteLev
    // stays at its default of 50.
    EXPECT_FALSE(s.UpdateEventFromStrings(0, {QStringLiteral("MuteLev=5"), QStringLiteral("Id=") + other}, error));
    EXPECT_EQ(s.Events().At(0).MuteLev, 50);
    // An empty minute list is accepted, but the event's name then appears in a never-start
    // warning.
    ASSERT_TRUE(s.UpdateEventFromStrings(0, {QStringLiteral("TimeType=1"), QStringLiteral("Minutes=")}, error));
    EXPECT_TRUE(FEnv.Log.join(u'\n').contains(QStringLiteral("\"News\" will never start")));
}

TEST_F(ScheduleFiles, AdvertisementEventsAreReplacedAndTheirUpdateCountsAsStarted)
{
    TScheduler s;
    fill(s);
    s.Events().At(1).TaskName = QStringLiteral("[SpotPlanner]");
    // The replacement is case-sensitive: only event 1 is removed, so the count is 3 - 1 + 2 = 4
    // and the lower-case event moves to index 1.
    s.Events().At(2).TaskName = QStringLiteral("[spotplanner]");
    writeAll(file(QStringLiteral("ads.sdl")), "[a]\r\nTaskName=[SpotPlanner]\r\nFileName=/ads/a.mp3\r\n"
                                              "[b]\r\nTaskName=[SpotPlanner]\r\nFileName= AdsUpdate \r\n");
    ASSERT_TRUE(s.LoadAdsSchedule(file(QStringLiteral("ads.sdl")), true));
    ASSERT_EQ(s.Events().Count(), 4);
    EXPECT_EQ(s.Events().At(1).TaskName, QStringLiteral("[spotplanner]"));
    EXPECT_EQ(s.Events().At(2).FileName, QStringLiteral("/ads/a.mp3"));
    EXPECT_FALSE(s.Events().At(2).StartFlag);
    // The marker event counts as already started, has no next start and gets image index 85, while
    // the ordinary advertisement stays unstarted.
    EXPECT_TRUE(s.Events().At(3).StartFlag);
    EXPECT_EQ(s.Events().At(3).IntTimeToStart, kNoNextStart);
    EXPECT_EQ(s.Events().At(3).ItemImageIndex, 85);
    EXPECT_TRUE(FEnv.Log.contains(QStringLiteral("1:SpotPlanner: events successfully updated")));
}

TEST(EventText, ImageIndexes)
{
    struct Row
    {
        const char *FileName;
        bool Repeat;
        int Index;
    };
    const Row rows[] = {{"/music/a.mp3", false, 11}, {"/music/a.mp3", true, 12}, {"/lists/a.m3u8", false, 8},
                        {"/lists/a.m3u", true, 9},   {"setvol 50", false, 2},    {"next", true, 3},
                        {"a.mp3\r\nb.mp3", false, 5}, {"a.mp3\r\nnext", true, 6}, {"http://x/a.m3u", false, 11}};
    for (const Row &r : rows) {
        TSchedule e;
        e.FileName = QLatin1String(r.FileName);
        e.bRepeat = r.Repeat;
        EXPECT_EQ(EventImageIndex(e), r.Index) << r.FileName;
    }
}
