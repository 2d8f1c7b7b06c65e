// The scheduler page without a window: column texts, the comparator in both directions, groups, filter,
// search, rows that never follow a freed event, the page commands, the printed page, the wizard's texts
// and the event editor's state.

#include "scheduler_test_util.h"
#include "test_env.h"

#include "core/schedule/schedule.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_lang.h"
#include "scheduler/editor/event_editor_model.h"
#include "scheduler/engine/scheduler.h"
#include "scheduler/files/schedule_ini.h"
#include "scheduler/page/event_columns.h"
#include "scheduler/page/event_page_model.h"
#include "scheduler/page/page_commands.h"
#include "scheduler/page/scheduler_pages.h"
#include "scheduler/print/schedule_print.h"
#include "scheduler/rule/due_rule.h"
#include "scheduler/wizard/wizard_text.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace orvanta::scheduler;
using schedtest::at;

namespace {

// Column format with a 24-hour clock, the C locale and a fixed Today; AMonday selects the first
// day of the week.
TColumnFormat cFormat(bool AMonday = false)
{
    TColumnFormat f;
    f.Clock24h = true;
    f.WeekStartsMonday = AMonday;
    f.Locale = QLocale::c();
    f.Today = QDate(2026, 12, 9); // a Wednesday
    return f;
}

// Appends a new event with the given file and task name to S's list and returns a reference to the
// stored event.
TSchedule &addTo(TScheduler &S, const QString &AFile, const QString &AName = QString())
{
    auto e = std::make_unique<TSchedule>();
    e->FileName = AFile;
    e->TaskName = AName;
    return S.Events().Add(std::move(e));
}

// Flattens all model rows in display order, writing group rows as [name] and event rows as their
// TaskName.
QStringList rowNames(const TEventPageModel &M)
{
    QStringList names;
    for (const QModelIndex &i : M.AllRows())
        names << (M.IsGroup(i) ? QStringLiteral("[") + M.GroupAt(i) + QStringLiteral("]") : M.EventAt(i)->TaskName);
    return names;
}

} // namespace

TEST(PageColumns, TextsOfEventRows)
{
    const TColumnFormat f = cFormat();
    TSchedule e;
    e.TimeType = 1;
    // One flag per hour over 24 characters; the '1's at positions 6 and 12 give "H (6,12)".
    e.Hours = QStringLiteral("000000100000100000000000");
    e.Minutes = QStringLiteral("0,30");
    e.Seconds = QStringLiteral("0");
    EXPECT_EQ(EventColumnText(e, ecTime, f), QStringLiteral("H (6,12) M (0,30) S (0)"));
    e.Hours = QString(24, u'0');
    EXPECT_EQ(EventColumnText(e, ecTime, f), QStringLiteral("H ) M (0,30) S (0)"));
    e.TimeType = 2;
    // TimeType 2 takes its times from AdditionalTime, separated by '|'; the column shows the count
    // (2) and each time of day without the date.
    e.AdditionalTime = QStringLiteral("2000-01-01 08:00:00|2000-01-01 17:30:00");
    EXPECT_EQ(EventColumnText(e, ecTime, f), QStringLiteral("(2) 08:00:00 17:30:00"));
    e.TimeType = 0;
    e.Time = at(2026, 12, 9, 7, 5, 9);
    EXPECT_EQ(EventColumnText(e, ecTime, f), QStringLiteral("07:05:09"));
    // A DTMF-only event shows its DTMF string in the time column, and the run-in column shows
    // TimeToStart followed by '*'.
    e.DTMFOn = e.DTMFOnly = true;
    e.DTMFString = QStringLiteral("12#");
    e.TimeToStart = QStringLiteral("01:00:00");
    EXPECT_EQ(EventColumnText(e, ecTime, f), QStringLiteral("12#"));
    EXPECT_EQ(EventColumnText(e, ecRunIn, f), QStringLiteral("01:00:00*"));
    // CRLF-separated actions are shown as "multiple:" with the lines joined by " | ".
    e.FileName = QStringLiteral("/a/x.mp3\r\nstop");
    EXPECT_EQ(EventColumnText(e, ecAction, f), QStringLiteral("multiple: /a/x.mp3 | stop"));
    e.FileName = QStringLiteral("/a/x.mp3");
    EXPECT_EQ(EventColumnText(e, ecAction, f), QStringLiteral("x.mp3 (/a/x.mp3)"));
    // The music level is a single space until the event is Above; after that it shows MuteLev.
    EXPECT_EQ(EventColumnText(e, ecMusicLevel, f), QStringLiteral(" "));
    e.Above = true;
    e.MuteLev = 30;
    EXPECT_EQ(EventColumnText(e, ecMusicLevel, f), QStringLiteral("30"));
    EXPECT_EQ(EventColumnText(e, ecOverlay, f), QString(QChar(0x25CF)));
    EXPECT_EQ(EventColumnText(e, ecManual, f), QStringLiteral(" "));
    e.ManualStart = at(2026, 12, 9, 10, 0, 1);
    // ManualStart shows a space while unset and its time of day once set.
    EXPECT_EQ(EventColumnText(e, ecManual, f), QStringLiteral("10:00:01"));
}

TEST(PageColumns, WeekdayTexts)
{
    // An en dash marks each weekday that is off.
    const QString d = QString(QChar(0x2013));
    TSchedule e;
    // The flag string starts with Sunday, so "1000001" gives Sunday and Saturday: "S-----S" Sunday
    // first and "-----SS" Monday first.
    SetScheduleFlags(e.Days, QStringLiteral("1000001"));
    EXPECT_EQ(WeekdayText(e, cFormat()), QStringLiteral("S") + d.repeated(5) + QStringLiteral("S"));
    EXPECT_EQ(WeekdayText(e, cFormat(true)), d.repeated(5) + QStringLiteral("SS"));
    SetScheduleFlags(e.Days, QStringLiteral("1111111"));
    EXPECT_EQ(WeekdayText(e, cFormat()), QStringLiteral("SMTWTFS"));
    e.UseDaysOfWeek = false;
    // With UseDate, the event on Today's weekday (Wednesday) is shown as [W] at index 3 in a
    // Monday-first week.
    e.UseDate = true;
    e.Time = at(2026, 12, 9, 8, 0, 0);
    EXPECT_EQ(WeekdayText(e, cFormat(true)), d.repeated(3) + QStringLiteral("[W]") + d.repeated(3));
    // For the day before Today, the text is empty.
    e.Time = at(2026, 12, 8, 8, 0, 0);
    EXPECT_EQ(WeekdayText(e, cFormat()), QString());
    // 127 has all seven bits set.
    EXPECT_EQ(WeekdayKey(e, false), 127);
    SetScheduleFlags(e.Days, QStringLiteral("0100000"));
    EXPECT_EQ(WeekdayKey(e, true), 64);
}

TEST(PageModel, SortsInBothDirectionsWithFixedRules)
{
    TScheduler s;
    TEventPageModel m(s.Events());
    TSchedule &a = addTo(s, QStringLiteral("stop"), QStringLiteral("a"));
    TSchedule &b = addTo(s, QStringLiteral("stop"), QStringLiteral("b"));
    TSchedule &c = addTo(s, QStringLiteral("stop"), QStringLiteral("c"));
    TSchedule &g = addTo(s, QStringLiteral("stop"), QStringLiteral("g"));
    TSchedule &h = addTo(s, QStringLiteral("stop"), QStringLiteral("h"));
    // IntTimeToStart is in days: b is the soonest enabled event, then a; c is sooner still but
    // disabled.
    a.IntTimeToStart = 0.3;
    b.IntTimeToStart = 0.1;
    c.IntTimeToStart = 0.05;
    c.EnabledEvent = false;
    g.GroupName = QStringLiteral("news");
    h.GroupName = QStringLiteral("Ads[#Red]");
    // Unsorted, ungrouped events come first in insertion order, then each group row followed by
    // its events.
    m.Rebuild();
    EXPECT_EQ(rowNames(m), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                        QStringLiteral("[news]"), QStringLiteral("g"), QStringLiteral("[Ads[#Red]]"),
                                        QStringLiteral("h")}));
    // Ascending by run-in puts b (0.1) before a (0.3), with disabled c last despite its 0.05; the
    // groups are ordered Ads before news.
    m.HeaderClicked(ecRunIn, true);
    EXPECT_EQ(rowNames(m).mid(0, 3), (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_EQ(rowNames(m).mid(3), (QStringList{QStringLiteral("[Ads[#Red]]"), QStringLiteral("h"),
                                               QStringLiteral("[news]"), QStringLiteral("g")}));
    m.HeaderClicked(ecRunIn, true); // descending: disabled still last, groups still after and ascending
    EXPECT_EQ(rowNames(m).mid(0, 3), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(rowNames(m).at(3), QStringLiteral("[Ads[#Red]]"));
    EXPECT_TRUE(m.SortDescending());
    // A third click on the same header clears the sort.
    m.HeaderClicked(ecRunIn, true);
    EXPECT_EQ(m.SortColumn(), -1);

    // ManualStart 0 counts as unset; b, which has a start time, comes first whether the sort is
    // ascending or descending.
    a.ManualStart = 0;
    b.ManualStart = at(2026, 1, 1, 9, 0, 0);
    c.EnabledEvent = true;
    for (bool desc : {false, true}) {
        m.SetSort(ecManual, desc);
        EXPECT_EQ(rowNames(m).at(0), QStringLiteral("b")) << desc;
    }
    EXPECT_NE(CompareEvents(a, g, ecName, false), 0);
    EXPECT_EQ(CompareEvents(a, a, ecName, false), 0);
}

TEST(PageModel, FilterGroupsAndSearch)
{
    TScheduler s;
    TEventPageModel m(s.Events());
    TSchedule &a = addTo(s, QStringLiteral("/m/Morning.mp3"), QStringLiteral("wake"));
    TSchedule &b = addTo(s, QStringLiteral("stop"), QStringLiteral("Evening"));
    addTo(s, QStringLiteral("next"), QStringLiteral("night")).GroupName = QStringLiteral("Late");
    // a runs only on Saturday, the last flag, so turning off FilterDays[6] hides it while disabled
    // b still shows.
    SetScheduleFlags(a.Days, QStringLiteral("0000001"));
    b.EnabledEvent = false;
    m.FilterShown = true;
    m.FilterDays[6] = false;
    m.Rebuild();
    EXPECT_EQ(rowNames(m), (QStringList{QStringLiteral("Evening"), QStringLiteral("[Late]"), QStringLiteral("night")}));
    // Only enabled events, all days and no group rows: night appears without a [Late] row.
    m.FilterOnlyEnabled = true;
    m.FilterDays[6] = true;
    m.ShowGroups = false;
    m.Rebuild();
    EXPECT_EQ(rowNames(m), (QStringList{QStringLiteral("wake"), QStringLiteral("night")}));

    m.FilterShown = false;
    m.ShowGroups = true;
    // Minimized names match groups regardless of case, and names of groups that no longer exist
    // are dropped on Rebuild.
    m.MinimizedGroups = QStringList{QStringLiteral("late"), QStringLiteral("gone")};
    m.Rebuild();
    EXPECT_EQ(m.MinimizedGroups, QStringList{QStringLiteral("late")});
    EXPECT_FALSE(m.GroupExpanded(QStringLiteral("Late")));

    // The search ignores case and also looks at file names: "MORN" matches Morning.mp3 although
    // the task name is "wake".
    EXPECT_EQ(m.EventAt(m.FindNext(QStringLiteral("MORN"))), &a);
    m.ResetFind();
    QStringList found;
    // Repeated calls walk the matches in row order, group rows included, and give an invalid index
    // after the last; "night" matches through its file name "next".
    for (QModelIndex i = m.FindNext(QStringLiteral("e")); i.isValid(); i = m.FindNext(QStringLiteral("e")))
        found << (m.IsGroup(i) ? m.GroupAt(i) : m.EventAt(i)->TaskName);
    EXPECT_EQ(found, (QStringList{QStringLiteral("wake"), QStringLiteral("Evening"), QStringLiteral("Late"),
                                  QStringLiteral("night")}));
    EXPECT_EQ(m.EventAt(m.FindNext(QStringLiteral("e"))), &a); // starts over after "no more"
}

TEST(PageModel, RowsNeverFollowAFreedEvent)
{
    TScheduler s;
    TEventPageModel m(s.Events());
    addTo(s, QStringLiteral("stop"), QStringLiteral("one"));
    addTo(s, QStringLiteral("stop"), QStringLiteral("two"));
    m.Rebuild();
    // The index to the second row is kept before its event is deleted.
    const QModelIndex second = m.index(1, ecName);
    ASSERT_EQ(m.data(second).toString(), QStringLiteral("two"));
    s.DeleteScheduleEvent(1); // no page registry: nobody rebuilds the rows
    // The stale row no longer gives out the freed event: EventAt is null, data is invalid and
    // search skips it.
    EXPECT_EQ(m.EventAt(second), nullptr);
    EXPECT_FALSE(m.data(second).isValid());
    EXPECT_FALSE(m.FindNext(QStringLiteral("two")).isValid());
    QCoreApplication::processEvents(); // the queued rebuild
    EXPECT_FALSE(m.Stale());
    EXPECT_EQ(m.rowCount(), 1);

    // Models registered with the pages object are rebuilt when events are added.
    TSchedulerPages pages(s);
    TEventPageModel other(s.Events());
    pages.Add(&m);
    pages.Add(&other);
    addTo(s, QStringLiteral("next"), QStringLiteral("three"));
    EXPECT_EQ(m.rowCount(), 2);
    EXPECT_EQ(other.rowCount(), 2);
    // SkipListUpdate makes a model skip one update and is cleared by it, while the other model
    // still rebuilds to 3 rows.
    other.SkipListUpdate = true;
    addTo(s, QStringLiteral("next"), QStringLiteral("four"));
    EXPECT_EQ(other.rowCount(), 2);
    EXPECT_FALSE(other.SkipListUpdate);
    EXPECT_EQ(m.rowCount(), 3);
}

TEST(PageCommands, DeleteDropEnableAndNewEvents)
{
    // A scratch DataFolder receives the default event saved below, and the language strings are
    // reset before the question texts are checked.
    DataFolder = orvanta::test::makeScratchDir(QStringLiteral("pagecmd")) + QLatin1Char('/');
    orvanta::resetLangStrings();
    TScheduler s;
    TSchedulerPages pages(s);
    TEventPageModel m(s.Events());
    pages.Add(&m);
    QList<TSchedule *> ev;
    for (const char *n : {"e0", "e1", "e2", "e3", "e4", "e5"})
        ev << &addTo(s, QStringLiteral("stop"), QString::fromLatin1(n));
    ev[1]->GroupName = QStringLiteral("News");

    EXPECT_EQ(DeleteQuestion(nullptr, true), QStringLiteral("Are you sure?"));
    ev[0]->TaskName = QStringLiteral("A very long caption indeed");
    // The name is cut to its first 20 characters, "A very long caption ", plus "..."; passing
    // false leaves the name out.
    EXPECT_EQ(DeleteQuestion(ev[0], true), QStringLiteral("Are you sure? (Event: A very long caption ...)"));
    EXPECT_EQ(DeleteQuestion(ev[0], false), QStringLiteral("Are you sure?"));

    // Three events dropped on e1 inside News: all in News, each moved in turn to e1's position.
    QString error;
    // Each dropped event moves in turn to index 1 inside News, so the last one moved, e5, ends up
    // first: e5, e4, e3, then e1.
    ASSERT_TRUE(DropEvents(s.Events(), {ev[3], ev[4], ev[5]}, QStringLiteral("News"), 1, &error));
    QStringList order;
    for (int i = 0; i < s.Events().Count(); ++i)
        order << s.Events().At(i).TaskName.left(2) + QLatin1Char(':') + s.Events().At(i).GroupName;
    EXPECT_EQ(order.join(u','), QStringLiteral("A :,e5:News,e4:News,e3:News,e1:News,e2:"));
    // Dropping with an empty group and index -1 clears the event's group.
    ASSERT_TRUE(DropEvents(s.Events(), {ev[5]}, QString(), -1, &error));
    EXPECT_EQ(ev[5]->GroupName, QString());

    ev[2]->GroupName = QStringLiteral("news");
    ev[1]->EnabledEvent = ev[2]->EnabledEvent = false;
    // Only ev[2], in lowercase "news", is enabled; ev[1] in "News" stays off, so the group name is
    // matched with case here.
    EnableGroup(s.Events(), QStringLiteral("news"), true);
    EXPECT_FALSE(ev[1]->EnabledEvent);
    EXPECT_TRUE(ev[2]->EnabledEvent);
    RenameGroup(s.Events(), QStringLiteral("News"), QStringLiteral("Info[#Red]"));
    EXPECT_EQ(ev[1]->GroupName, QStringLiteral("Info[#Red]"));
    EXPECT_EQ(EventGroupNames(s.Events()), (QStringList{QStringLiteral("Info[#Red]"), QStringLiteral("news")}));

    // rowCount counts top-level rows: e0, e5 and one group row, with e3 and e1 under it.
    ASSERT_TRUE(DeleteEvents(pages, {ev[2], ev[4]}, &error));
    EXPECT_EQ(s.Events().Count(), 4);
    EXPECT_EQ(m.rowCount(), 3); // e0, e5 and the group of e3 and e1
    TSchedule gone;
    // The unknown event fails the call with its message, but ev[0], earlier in the list, is
    // already deleted, leaving 3 events.
    EXPECT_FALSE(DeleteEvents(pages, {ev[0], &gone}, &error));
    EXPECT_EQ(error, QStringLiteral("Deleting non existing scheduled event."));
    EXPECT_EQ(s.Events().Count(), 3);

    ev[3]->StartFlag = true;
    ev[3]->StartTime = 5;
    ev[3]->WasStartedLast = true;
    ev[3]->MuteLev = 12;
    // A copy from an existing event keeps settings such as MuteLev, clears its start state and
    // receives a new Id.
    auto dup = PrepareNewEvent(ev[3], at(2026, 12, 9, 10, 0, 0), &error);
    EXPECT_FALSE(dup->StartFlag);
    EXPECT_FALSE(dup->WasStartedLast);
    EXPECT_EQ(dup->StartTime, 0);
    EXPECT_EQ(dup->MuteLev, 12);
    EXPECT_NE(dup->Id, ev[3]->Id);

    TSchedule preset;
    preset.MuteLev = 44;
    preset.FileName = QStringLiteral("/x.mp3");
    ASSERT_TRUE(SaveDefaultEvent(preset, &error));
    // Without a source event, the saved default supplies MuteLev but not the file name, and Time
    // and DelTaskTime become midnight of the given moment.
    auto fresh = PrepareNewEvent(nullptr, at(2026, 12, 9, 10, 30, 0), &error);
    EXPECT_EQ(fresh->MuteLev, 44);
    EXPECT_TRUE(fresh->FileName.isEmpty());
    EXPECT_EQ(fresh->Time, at(2026, 12, 9, 0, 0, 0));
    EXPECT_EQ(fresh->DelTaskTime, at(2026, 12, 9, 0, 0, 0));
    // Appending sets StartFlag and marks the event as having no next start.
    TSchedule &added = AppendEditedEvent(s, std::move(fresh));
    EXPECT_TRUE(added.StartFlag);
    EXPECT_EQ(added.IntTimeToStart, kNoNextStart);
}

TEST(SchedulePrint, EachEventOnceWithEscapedTexts)
{
    TScheduler s;
    // The name and path contain HTML markup, which must come out escaped.
    TSchedule &a = addTo(s, QStringLiteral("/m/<b>a&b</b>.mp3"), QStringLiteral("<script>alert(1)</script>"));
    a.Time = at(2026, 12, 9, 7, 30, 0);
    a.bRepeat = true;
    a.nRepeatPer = 15;
    a.RepeatLimit = true;
    a.nRepeat = 4;
    // The task name holds template placeholders; the expected row shows them printed literally
    // rather than substituted again.
    TSchedule &b = addTo(s, QStringLiteral("stop"), QStringLiteral("%filename %weekdays"));
    b.TimeType = 1;
    b.bRepeat = true;
    b.Hours = QStringLiteral("000000100000100000000000");
    b.Minutes = QStringLiteral("0, 30");
    b.Seconds = QStringLiteral("5");
    SetScheduleFlags(b.Days, QStringLiteral("0111110"));
    TSchedule &c = addTo(s, QStringLiteral("next"), QStringLiteral("list"));
    c.TimeType = 2;
    c.UseDaysOfWeek = false;
    c.EnabledEvent = false;

    // The lines between the start and end markers repeat once per event, with the row's
    // surrounding spaces trimmed.
    const QString tmpl = QStringLiteral("<html><body><table>\r\n<!--EVENTITEMSTART-->\r\n"
                                        "  <tr><td>%name</td><td>%filename</td><td>%date</td><td>%time</td>"
                                        "<td>%repeats</td><td>%weekdays</td></tr>  \r\n"
                                        "<!--EVENTITEMEND-->\r\n</table></body></html>");
    TPrintFormat f;
    f.Locale = QLocale::c();
    f.WeekStartsMonday = true;
    QString page, error;
    ASSERT_TRUE(BuildSchedulePage(tmpl, s.Events(), f, page, error)) << error.toStdString();
    const QStringList lines = page.split(QStringLiteral("\r\n"));
    // Seven lines: the header, the blank line of the start marker, three event rows, the blank
    // line of the end marker, and the footer.
    ASSERT_EQ(lines.size(), 1 + 1 + 3 + 2);
    EXPECT_EQ(lines[2], QStringLiteral("<tr><td>&lt;script&gt;alert(1)&lt;/script&gt;</td>"
                                       "<td>/m/&lt;b&gt;a&amp;b&lt;/b&gt;.mp3</td><td></td><td>07:30:00</td>"
                                       "<td>Every 15 min 4 times</td><td>All</td></tr>"));
    // The hours come from the flags (6, 12), the minutes are written as "0, 30", and the weekdays
    // are listed Monday first.
    EXPECT_EQ(lines[3], QStringLiteral("<tr><td>%filename %weekdays</td><td>stop</td><td></td>"
                                       "<td>Hours: 6, 12<br />Minutes: 0, 30<br />Seconds: 5</td><td></td>"
                                       "<td> Mon Tue Wed Thu Fri</td></tr>"));
    // The disabled TimeType 2 event without weekdays prints empty cells.
    EXPECT_EQ(lines[4], QStringLiteral("<tr><td>list</td><td>next</td><td></td><td></td><td></td><td></td></tr>"));
    EXPECT_EQ(page.count(QStringLiteral("<tr>")), 3);

    TScheduler empty;
    ASSERT_TRUE(BuildSchedulePage(tmpl, empty.Events(), f, page, error));
    // With no events the block disappears, leaving only the two blank marker lines.
    EXPECT_EQ(page, QStringLiteral("<html><body><table>\r\n\r\n\r\n</table></body></html>"));
    // A template without the item markers is refused.
    EXPECT_FALSE(BuildSchedulePage(QStringLiteral("<html>%name</html>"), s.Events(), f, page, error));

    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("print")) + QLatin1Char('/');
    EXPECT_FALSE(WriteSchedulePage(dir + QStringLiteral("none.htm"), dir + QStringLiteral("out.htm"), s.Events(), f, error));
    EXPECT_EQ(error, QStringLiteral("Template file not found!"));
    QFile t(dir + QStringLiteral("t.htm"));
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write(tmpl.toUtf8());
    t.close();
    // The Temp folder does not exist beforehand, and the written page starts with a UTF-8 BOM.
    ASSERT_TRUE(WriteSchedulePage(t.fileName(), dir + QStringLiteral("Temp/out.htm"), s.Events(), f, error));
    QFile out(dir + QStringLiteral("Temp/out.htm"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_TRUE(out.readAll().startsWith("\xEF\xBB\xBF<html>"));
}

TEST(WizardTexts, ComposedFromAnswers)
{
    struct Row
    {
        TWizardAnswers A;
        const char *Expected;
    };
    // Builds answers by running a setup lambda on a default TWizardAnswers.
    auto with = [](auto AFill) {
        TWizardAnswers a;
        AFill(a);
        return a;
    };
    // Noteworthy rows: unset volume and fade give "0 0", a quote inside the folder is dropped, a
    // "[pro]" template turns into a run command with quoted arguments, and RelayStart false gives
    // relaystop without the URL.
    const Row rows[] = {
        {with([](TWizardAnswers &a) { a.Action = waSetVolume; a.Volume = 80; a.FadeMs = 2000; }), "setvol 80 2000"},
        {with([](TWizardAnswers &a) { a.Action = waSetVolume; }), "setvol 0 0"},
        {with([](TWizardAnswers &a) { a.Action = waNext; }), "next"},
        {with([](TWizardAnswers &a) { a.Action = waEncoderSource; a.EncoderSource = 2; }), "setencodersource 2"},
        {with([](TWizardAnswers &a) { a.Action = waEventGroup; a.GroupAction = 1; a.Group = QStringLiteral("News"); }),
         "disablegroup News"},
        {with([](TWizardAnswers &a) { a.Action = waBackup; a.BackupFile = QStringLiteral("/b/s.zip"); }),
         "createbackup /b/s.zip"},
        {with([](TWizardAnswers &a) { a.Action = waStopOverlays; }), "stopoverlays"},
        {with([](TWizardAnswers &a) { a.Page = 3; a.GetFileFolder = QStringLiteral("D:\\Promos"); }),
         "getfile \"D:\\Promos\" /random"},
        {with([](TWizardAnswers &a) { a.Page = 3; a.GetFileFolder = QStringLiteral("/j"); a.GetFileMethod = 1; a.GetFileDelete = true; }),
         "getfile \"/j\" /newest /delete"},
        {with([](TWizardAnswers &a) { a.Page = 3; a.GetFileFolder = QStringLiteral("/j\" /x"); }), "getfile \"/j /x\" /random"},
        {with([](TWizardAnswers &a) { a.Page = 4; a.Template = QStringLiteral("Morning"); }), "generate Morning"},
        {with([](TWizardAnswers &a) { a.Page = 4; a.GenOnly = true; a.Template = QStringLiteral("[pro] Morning"); a.GenFileName = QStringLiteral("/o/out.m3u8"); }),
         "run ListWeaverPro \"-preset=Morning\" \"-out=/o/out.m3u8\""},
        {with([](TWizardAnswers &a) { a.Page = 5; a.Podcast = true; a.Url = QStringLiteral("http://x/feed"); }),
         "download podcast http://x/feed"},
        {with([](TWizardAnswers &a) { a.Page = 5; a.Url = QStringLiteral("http://x/a.mp3"); a.SaveTo = QStringLiteral("/d/a.mp3"); }),
         "download http://x/a.mp3 /d/a.mp3"},
        {with([](TWizardAnswers &a) { a.Page = 6; a.RelayUrl = QStringLiteral("http://r"); }), "relaystart http://r"},
        {with([](TWizardAnswers &a) { a.Page = 6; a.RelayStart = false; a.RelayUrl = QStringLiteral("http://r"); }), "relaystop"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(ComposeWizardText(r.A), QString::fromUtf8(r.Expected));
    EXPECT_EQ(RandomPlaylistCommand(QStringLiteral("/pl")), QStringLiteral("getrandomplaylist /pl"));
    EXPECT_EQ(RunProgramCommand(QStringLiteral("xclock")), QStringLiteral("run xclock"));
    // Only the file name of the line input is kept.
    EXPECT_EQ(LineInputResult(QStringLiteral("/x/y/line2.in")), QStringLiteral("line2.in"));

    TScheduler s;
    addTo(s, QStringLiteral("stop")).GroupName = QStringLiteral("News");
    addTo(s, QStringLiteral("stop")).GroupName = QStringLiteral("news");
    addTo(s, QStringLiteral("stop")).GroupName = QStringLiteral("News[#Red]");
    addTo(s, QStringLiteral("stop")).GroupName = QStringLiteral("Ads");
    // Names are distinct regardless of case and of the colour suffix, sorted, and keep their first
    // spelling: Ads, News.
    EXPECT_EQ(WizardGroupNames(s.Events()), (QStringList{QStringLiteral("Ads"), QStringLiteral("News")}));
}

TEST(EventEditorState, ExclusionsAndEnabling)
{
    TSchedule e;
    e.Enqueue = e.Imm = e.DelPrev = true;
    e.FileName = QStringLiteral("/m/a.mp3");
    TEventEditorModel m;
    // Enqueue excludes Imm and DelPrev: Load keeps Enqueue, clears the other two, and StoreTo
    // writes the cleared state.
    m.Load(e);
    EXPECT_TRUE(m.Work().Enqueue);
    EXPECT_FALSE(m.Work().Imm);
    EXPECT_FALSE(m.Work().DelPrev);
    TSchedule out;
    m.StoreTo(out);
    EXPECT_FALSE(out.Imm);
    EXPECT_FALSE(out.DelPrev);
    m.SetImm(true);
    EXPECT_FALSE(m.Work().Enqueue);
    m.SetEnqueue(true);
    // Setting Imm or DelPrev turns Enqueue off, even when Enqueue was set in between.
    m.SetDelPrev(true);
    EXPECT_FALSE(m.Work().Enqueue);

    // Above enables its own options but disables the insert options and the task name title.
    m.SetAbove(true);
    EXPECT_TRUE(m.AboveOptionsEnabled());
    EXPECT_FALSE(m.InsertOptionsEnabled());
    EXPECT_FALSE(m.TaskNameTitleEnabled());
    // A setvol command clears Above and disables both Above and the insert options, while each
    // command listed next keeps both enabled.
    m.SetFileText(QStringLiteral("setvol 50"));
    EXPECT_FALSE(m.Work().Above);
    EXPECT_FALSE(m.AboveEnabled());
    EXPECT_FALSE(m.InsertOptionsEnabled());
    for (const char *ok : {"stop", "getrandomplaylist /x", "generate Morning", "playrequestedsong 5", "getfile \"/x\""}) {
        m.SetFileText(QString::fromLatin1(ok));
        EXPECT_TRUE(m.AboveEnabled()) << ok;
        EXPECT_TRUE(m.InsertOptionsEnabled()) << ok;
    }

    m.SetFileOrActions(QStringLiteral("/a.mp3\r\nsetvol 20\r\n"));
    EXPECT_TRUE(m.MultipleActions());
    EXPECT_TRUE(m.InsertOptionsEnabled());
    EXPECT_EQ(m.ActionsSeed(), (QStringList{QStringLiteral("/a.mp3"), QStringLiteral("setvol 20")}));
    // Blank entries are dropped; the one remaining line becomes the single file text.
    m.ApplyActions({QStringLiteral("  "), QStringLiteral("/b.mp3"), QString()});
    EXPECT_FALSE(m.MultipleActions());
    EXPECT_EQ(m.FileText, QStringLiteral("/b.mp3"));
    // A single line is trimmed and does not count as multiple actions.
    m.SetFileOrActions(QStringLiteral("  /c.mp3 \r\n"));
    EXPECT_FALSE(m.MultipleActions());
    EXPECT_EQ(m.FileText, QStringLiteral("/c.mp3"));

    QString error;
    m.SetFileText(QStringLiteral("   "));
    EXPECT_FALSE(m.Validate(&error));
    EXPECT_EQ(error, LangStrings[12]);
}

TEST(EventEditorState, RepeatWarnings)
{
    struct Row
    {
        int Per, Count;
        bool Limit;
        TRepeatWarning Expected;
    };
    // Per times Count: 2160 warns and 3600 is an error; a Per of 1441 is an error even with one
    // repeat; no limit, or 600, gives none.
    const Row rows[] = {{720, 3, true, rwWarning}, {720, 5, true, rwError}, {1441, 1, true, rwError},
                        {720, 5, false, rwNone},  {60, 10, true, rwNone}};
    for (const Row &r : rows) {
        TSchedule e;
        e.bRepeat = true;
        e.nRepeatPer = r.Per;
        e.nRepeat = r.Count;
        e.RepeatLimit = r.Limit;
        TEventEditorModel m;
        m.Load(e);
        EXPECT_EQ(m.RepeatWarning(), r.Expected) << r.Per << " " << r.Count;
    }
}

TEST(EventEditorState, HoursDialogDataAndCancel)
{
    TSchedule live;
    live.FileName = QStringLiteral("stop");
    live.TimeType = 2;
    live.AdditionalTime = QStringLiteral("2000-01-01 10:00:00");
    live.Seconds = QStringLiteral("x");
    live.MaxTimeWaitSec = 90;
    live.FillersSource = QStringLiteral("/sweep");
    TEventEditorModel m;
    // The pending file name is shown in the editor while the live event keeps "stop".
    m.Load(live, QStringLiteral("/pending.mp3"));
    EXPECT_EQ(m.FileText, QStringLiteral("/pending.mp3"));
    EXPECT_EQ(live.FileName, QStringLiteral("stop"));
    // 90 s of maximum wait splits into 1 minute and 30 seconds.
    EXPECT_EQ(m.WaitMinutes, 1);
    EXPECT_EQ(m.WaitSeconds, 30);
    // TimeType 2 loads as the hours choice with custom times; the unreadable Seconds "x" reads as
    // 0 and empty Hours becomes 24 zeros.
    EXPECT_TRUE(m.HoursRadio);
    EXPECT_TRUE(m.CustomTime);
    THoursData d = m.HoursData();
    EXPECT_TRUE(d.Custom);
    EXPECT_EQ(d.Second, 0);
    EXPECT_EQ(d.Hours, QString(24, u'0'));
    ASSERT_EQ(d.Times.size(), 1);
    d.Times.append(at(2000, 1, 1, 8, 0, 0));
    d.Custom = false;
    d.Minutes = QStringLiteral("60");
    QString error;
    // Minutes "60" is rejected, while " 5 , 10 " is accepted despite its spaces.
    EXPECT_FALSE(ValidateHours(d, &error));
    EXPECT_EQ(error, LangStrings[55]);
    d.Minutes = QStringLiteral(" 5 , 10 ");
    EXPECT_TRUE(ValidateHours(d, &error));
    // ApplyHours and edits to Work change only the editor's copy until StoreTo.
    m.ApplyHours(d);
    m.Work().FillersSource = QStringLiteral("/other");
    // A cancelled editor: the live event is as it was.
    EXPECT_EQ(live.AdditionalTime, QStringLiteral("2000-01-01 10:00:00"));
    EXPECT_EQ(live.FillersSource, QStringLiteral("/sweep"));
    EXPECT_EQ(live.Hours, QString());

    m.WaitMinutes = 2;
    // 60 seconds carries over: 2 minutes plus 60 s is stored as 180 s.
    m.WaitSeconds = 60;
    m.Work().Hours.clear();
    // StoreTo writes TimeType 1 for non-custom hours, 24 zeros for the cleared Hours, appends
    // 08:00 to AdditionalTime after '|', and resets IntTimeToStart.
    m.StoreTo(live);
    EXPECT_EQ(live.TimeType, 1);
    EXPECT_EQ(live.Hours, QString(24, u'0'));
    EXPECT_EQ(live.MaxTimeWaitSec, 180);
    EXPECT_EQ(live.AdditionalTime, QStringLiteral("2000-01-01 10:00:00|2000-01-01 08:00:00"));
    EXPECT_EQ(live.FillersSource, QStringLiteral("/other"));
    EXPECT_EQ(live.FileName, QStringLiteral("/pending.mp3"));
    EXPECT_EQ(live.IntTimeToStart, kNoNextStart);

    bool boxes[24] = {};
    // One character per box: "12101" sets boxes 0, 2 and 4, giving "10101" followed by zeros.
    SetHoursFromString(boxes, QStringLiteral("12101"));
    EXPECT_EQ(HoursToString(boxes), QStringLiteral("101010000000000000000000")); // "2" leaves its box
    // Characters beyond the 24th are ignored.
    SetHoursFromString(boxes, QString(30, u'1'));
    EXPECT_EQ(HoursToString(boxes), QString(24, u'1'));
}

TEST(EventEditorState, FieldsRoundTripAndGroupColour)
{
    TSchedule e;
    e.FileName = QStringLiteral("/m/a.mp3");
    // The '2' here and the 'x' in the weeks both come back as '1' after the round trip.
    SetScheduleFlags(e.Days, QStringLiteral("0200000"));
    SetScheduleFlags(e.Weeks, QStringLiteral("1x000"));
    e.Time = at(2026, 5, 6, 7, 8, 9);
    e.TaskName = QStringLiteral("t");
    e.DTMFOn = true;
    e.DTMFString = QStringLiteral("12");
    e.GroupName = QStringLiteral("News[#Red]");
    e.BackColor = 0x123456;
    e.RemoteOrigin = true;
    TEventEditorModel m;
    m.Load(e);
    m.SetDate(QDate(2027, 1, 2));
    // The date and the time of day are combined into Time.
    m.SetTimeOfDay(QTime(23, 0, 1));
    TSchedule out;
    m.StoreTo(out);
    EXPECT_EQ(ScheduleFlagsText(out.Days), QStringLiteral("0100000"));
    EXPECT_EQ(ScheduleFlagsText(out.Weeks), QStringLiteral("11000"));
    EXPECT_EQ(out.Time, at(2027, 1, 2, 23, 0, 1));
    EXPECT_EQ(out.TaskName, QStringLiteral("t"));
    EXPECT_TRUE(out.DTMFOn);
    EXPECT_EQ(out.DTMFString, QStringLiteral("12"));
    EXPECT_EQ(out.BackColor, 0x123456);
    EXPECT_EQ(out.TimeType, 0);
    out.RemoteOrigin = true;
    m.StoreTo(out);
    EXPECT_FALSE(out.RemoteOrigin) << "what the operator stores in the editor is the operator's";

    // A new event with a new Id receives the editor's values, while e keeps its own Time.
    auto copy = m.StoreAsNew(e);
    EXPECT_FALSE(copy->RemoteOrigin);
    EXPECT_NE(copy->Id, e.Id);
    EXPECT_EQ(copy->Time, at(2027, 1, 2, 23, 0, 1));
    EXPECT_EQ(e.Time, at(2026, 5, 6, 7, 8, 9));

    QString g, error;
    // An existing [#...] suffix is replaced: 0xFF0000 gives [#Blue], and a value without a colour
    // name is written as 8 hex digits.
    ASSERT_TRUE(GroupWithColor(QStringLiteral("News[#Red]"), 0xFF0000, g, &error));
    EXPECT_EQ(g, QStringLiteral("News[#Blue]"));
    ASSERT_TRUE(GroupWithColor(QStringLiteral("News"), 0x0080FF40, g, &error));
    EXPECT_EQ(g, QStringLiteral("News[#0080FF40]"));
    EXPECT_FALSE(GroupWithColor(QString(), 0, g, &error));
    EXPECT_EQ(error, QStringLiteral("Group name is empty!"));
}
