// The schedule action against the program's scheduler: request types and ids, list and update round
// trip, broken events, the scheduler switch.

#include "remote_test_util.h"

#include "audio/playback/eventlog_hook.h"
#include "core/schedule/schedule.h"
#include "core/settings/com_stationtime.h"
#include "player/core/player_globals.h"
#include "remote/server/rs_actions.h"
#include "scheduler/engine/scheduler.h"
#include "scheduler/files/schedule_file.h"
#include "scheduler/page/event_page_model.h"
#include "scheduler/page/scheduler_pages.h"

#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

using namespace remotetest;
using orvanta::scheduler::TEventPageModel;
using orvanta::scheduler::TScheduler;
using orvanta::scheduler::TSchedulerPages;

namespace {

// An IPlayerForm stub whose only recorded effect is each profile save, kept as "file|options|skip"
// text.
class ScheduleForm : public IPlayerForm
{
public:
    bool GetMicButtonState() override { return false; }
    void SetMicButtonState(bool) override {}
    void AfterExecCmd(const TCommandLine &, QString &) override {}
    void SchedulerStateChanged() override {}
    void DoSaveProfile(const QString &FN, TScheduleSaveOptions AOptions, bool ASkipMenuUpdate) override
    {
        // For example, a save of Default.prf with options 2 and the menu update skipped gives
        // "<path>|2|1".
        Saves << QStringLiteral("%1|%2|%3").arg(FN).arg(int(AOptions)).arg(ASkipMenuUpdate ? 1 : 0);
    }
    void UpdateRelayTitle(const QString &) override {}
    double GetGain() override { return 0; }
    void SetGain(double) override {}
    QStringList Saves;
};

class RemoteScheduleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_GT(FServer.Port(), 0);
        // Fixed so that save calls carry a known path, checked after a delete.
        ProfileFileName = DataFolder + QStringLiteral("Profile/Default.prf");
        // Noon: no event of the test is due while the scheduler is on.
        FSched.Clock = [] { return TDateTime(46000.5); };
        SetPlayerForm(&FForm);
        // Only error-type messages are kept; the broken-event tests expect exactly one each.
        orvanta::setEventLogWriter([this](const QString &AMsg, TReportType AType, const QString &, const TPlaylistEntry *) {
            if (AType == rtError)
                FErrors << AMsg;
        });
        // Two events with upper-case ids; the tests reach them again under other spellings.
        for (const char *id : {"ALPHAEVENT", "BRAVOEVENT"}) {
            auto e = std::make_unique<TSchedule>();
            e->Id = QLatin1String(id);
            e->TaskName = QStringLiteral("task ") + QLatin1String(id);
            e->FileName = DataFolder + QStringLiteral("Playlist/x.mp3");
            // Started by hand with no player: logged, nothing played.
            e->DoNotRunIfStopped = true;
            // The scheduler's list takes ownership of each event.
            FSched.Events().Add(std::move(e));
        }
        FPages.Add(&FPage);
        // Counts page rebuilds so the update test can see that the page followed a change.
        QObject::connect(&FPage, &TEventPageModel::Rebuilt, &FPage, [this] { ++FRebuilds; });
        // Points the remote action at this scheduler and page set; TearDown detaches it before the
        // members are destroyed.
        orvanta::remote::SetRemoteScheduler(&FSched, &FPages);
    }
    void TearDown() override
    {
        orvanta::remote::SetRemoteScheduler(nullptr, nullptr);
        FPages.Remove(&FPage);
        orvanta::setEventLogWriter({});
        SetPlayerForm(nullptr);
    }
    QByteArray ask(const QByteArray &AQuery) { return FServer.Ask("action=schedule&" + AQuery); }
    QByteArray sendEvent(const QByteArray &AType, const QString &AEvent, const QByteArray &AId = {})
    {
        // The event XML is percent-encoded; the id is passed as given, so callers supply ASCII or
        // already-encoded ids.
        return ask("type=" + AType + "&id=" + AId + "&event=" + QUrl::toPercentEncoding(AEvent));
    }
    // A reference into the scheduler's list, so it is valid only until the list changes.
    TSchedule &event(int AIndex) { return FSched.Events().At(AIndex); }
    int count() { return FSched.Events().Count(); }

    TSettingsScope FScope{QStringLiteral("remote_schedule")};
    TRemoteServerScope FServer;
    // FPages and FPage are built from FSched, so FSched must stay declared before them.
    TScheduler FSched;
    TSchedulerPages FPages{FSched};
    TEventPageModel FPage{FSched.Events()};
    ScheduleForm FForm;
    QStringList FErrors;
    int FRebuilds = 0;
};

TEST_F(RemoteScheduleTest, TypesAndIds)
{
    struct Case
    {
        const char *Query;
        const char *Reply;
    };
    // Types ignore case, ids too; a blank id never reaches the list.
    const Case cases[] = {
        {"", "E100: incorrect request type"},
        {"type=", "E100: incorrect request type"},
        {"type=listing", "E100: incorrect request type"},
        {"type=delete&id=", "E101: event does not exist"},
        {"type=delete&id=%20%20", "E101: event does not exist"},
        {"type=delete&id=CHARLIE", "E101: event does not exist"},
        {"type=RUN&id=%20", "E101: event does not exist"},
        {"type=run&id=nothere", "E101: event does not exist"},
        {"type=update&id=nothere&event=%3Citem%20TaskName%3D%22x%22%2F%3E", "E102: incorrect parameter"},
        {"type=update&id=&event=%3Citem%20TaskName%3D%22x%22%2F%3E", "E102: incorrect parameter"},
        {"type=state&set=ON", "off"},
        {"type=state", "off"},
        {"type=state&set=on", "on"},
        {"type=State&set=", "on"},
        {"type=state&set=off", "off"},
        {"type=run&id=alphaevent", "OK"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ask(c.Query), QByteArray(c.Reply)) << c.Query;
    // No request in the table added or removed an event; the run marked only the first event, and
    // runs trigger no profile save.
    EXPECT_EQ(count(), 2);
    EXPECT_TRUE(event(0).WasStartedLast);
    EXPECT_FALSE(event(1).WasStartedLast);
    EXPECT_TRUE(FForm.Saves.isEmpty());

    // The request's skip flag replaces whatever the scheduler's own option set.
    FSched.State().SetSkipNextRun(true);
    // A run without skipnext clears SkipNextRun although the scheduler's option was set.
    EXPECT_EQ(ask("type=run&id=Bravoevent"), QByteArray("OK"));
    EXPECT_FALSE(event(1).SkipNextRun);
    EXPECT_EQ(ask("type=run&id=BRAVOEVENT&skipnext=1"), QByteArray("OK"));
    EXPECT_TRUE(event(1).SkipNextRun);

    // The delete matches the id without regard to case, saves the profile once with options 2 and
    // the menu update skipped, and the page drops the row.
    EXPECT_EQ(ask("type=delete&id=alphaEVENT"), QByteArray("OK"));
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(event(0).Id, QStringLiteral("BRAVOEVENT"));
    EXPECT_EQ(FForm.Saves, QStringList{ProfileFileName + QStringLiteral("|2|1")});
    EXPECT_EQ(FPage.rowCount(), 1);
}

TEST_F(RemoteScheduleTest, ListUpdateAndAdd)
{
    const QByteArray raw = ask("type=LIST");
    // The list starts with a UTF-8 byte order mark and uses CRLF line ends.
    ASSERT_TRUE(raw.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Events>\r\n")) << raw.toStdString();
    const QString list = QString::fromUtf8(raw);
    EXPECT_TRUE(list.endsWith(QStringLiteral("\r\n</Events>\r\n")));
    // Each event is a single line starting with "<item ", so filtering lines yields exactly the
    // events.
    const QStringList items = list.split(QStringLiteral("\r\n")).filter(QStringLiteral("<item "));
    ASSERT_EQ(items.size(), 2);
    EXPECT_TRUE(items[0].contains(QStringLiteral(" Id=\"ALPHAEVENT\" ")));
    EXPECT_TRUE(items[1].contains(QStringLiteral(" TaskName=\"task BRAVOEVENT\" ")));

    // A listed event, changed and sent back under a lower-case id, keeps that spelling and the changes.
    QString changed = items[1];
    changed.replace(QStringLiteral("TaskName=\"task BRAVOEVENT\""), QStringLiteral("TaskName=\"Drive &amp; time\""));
    // Relies on the listed line holding MuteLev="50"; if it did not, nothing would be replaced and
    // the MuteLev check would fail.
    changed.replace(QStringLiteral("MuteLev=\"50\""), QStringLiteral("MuteLev=\"20\""));
    const int rebuilds = FRebuilds;
    // The id in the request wins and its lower-case spelling is stored.
    EXPECT_EQ(sendEvent("update", changed, "bravoevent"), QByteArray("OK"));
    EXPECT_GT(FRebuilds, rebuilds);
    EXPECT_EQ(event(1).Id, QStringLiteral("bravoevent"));
    EXPECT_EQ(event(1).TaskName, QStringLiteral("Drive & time"));
    EXPECT_EQ(event(1).MuteLev, 20);
    EXPECT_EQ(event(1).FileName, DataFolder + QStringLiteral("Playlist/x.mp3"));
    // An update that names only some fields gives the others their defaults.
    EXPECT_EQ(sendEvent("update", QStringLiteral("<item TaskName=\"only\" Id=\"ignored\"/>"), "ALPHAEVENT"), QByteArray("OK"));
    EXPECT_EQ(event(0).Id, QStringLiteral("ALPHAEVENT"));
    EXPECT_EQ(event(0).TaskName, QStringLiteral("only"));
    EXPECT_TRUE(event(0).FileName.isEmpty());
    EXPECT_FALSE(event(0).DoNotRunIfStopped);

    // An added event gets 20 letters from A to Y whatever id it carries.
    const QString a = DataFolder + QStringLiteral("Playlist/a"), b = DataFolder + QStringLiteral("Playlist/b");
    // The &#10; entity puts a newline between the two file lines, and the Id attribute is again
    // ignored.
    EXPECT_EQ(sendEvent("add", QStringLiteral("<item TaskName=\"new\" Id=\"ALPHAEVENT\" FileName=\"%1&#10;%2\"/>").arg(a, b)),
              QByteArray("OK"));
    ASSERT_EQ(count(), 3);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Y]{20}$")).match(event(2).Id).hasMatch()) << event(2).Id.toStdString();
    EXPECT_EQ(event(2).FileName, a + QLatin1Char('\n') + b);
    EXPECT_EQ(FPage.rowCount(), 3);
    // Two updates and one add, one save each.
    EXPECT_EQ(FForm.Saves.size(), 3);
    // The line break comes back escaped.
    EXPECT_TRUE(QString::fromUtf8(ask("type=list")).contains(QStringLiteral(" FileName=\"%1&#10;%2\" ").arg(a, b)));
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(RemoteScheduleTest, BrokenEventsChangeNothing)
{
    struct Case
    {
        const char *Type;
        const char *Id;
        const char *Event;
        // Empty when only the prefix is checked.
        const char *Logged; // the start of the reason after the log line's prefix
    };
    // Bad field values, an unclosed tag, the wrong element and an empty event are each refused
    // with E102 and one logged error.
    const Case cases[] = {
        {"add", "", "<item MuteLev=\"loud\"/>", "Deserialize failed (MuteLev: "},
        {"update", "ALPHAEVENT", "<item TaskName=\"x\" Time=\"yesterday\"/>", "Deserialize failed (Time: "},
        {"add", "", "<item TaskName=\"x\"", ""},
        {"update", "ALPHAEVENT", "<Event TaskName=\"x\"/>", "the event has no item element"},
        {"add", "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Event);
        FErrors.clear();
        EXPECT_EQ(sendEvent(c.Type, QString::fromUtf8(c.Event), c.Id), QByteArray("E102: incorrect parameter"));
        ASSERT_EQ(FErrors.size(), 1);
        EXPECT_TRUE(FErrors[0].startsWith(QStringLiteral("Scheduled event add/edit error: ") + QLatin1String(c.Logged)))
            << FErrors[0].toStdString();
    }
    // Nothing was stored or saved for any of the broken events.
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(event(0).TaskName, QStringLiteral("task ALPHAEVENT"));
    EXPECT_TRUE(FForm.Saves.isEmpty());
}

// What the remote interface adds or changes is its own from then on; an event holding a system command that
// it may not run is refused whole and logged, and nothing is stored.
TEST_F(RemoteScheduleTest, EventsBecomeTheRemoteInterfacesAndSystemCommandsAreRefused)
{
    EXPECT_FALSE(event(0).RemoteOrigin);
    // setvol is accepted, and the update marks the event as the remote interface's.
    EXPECT_EQ(sendEvent("update", QStringLiteral("<item TaskName=\"x\" FileName=\"setvol 50\"/>"), "ALPHAEVENT"),
              QByteArray("OK"));
    EXPECT_TRUE(event(0).RemoteOrigin);
    // Each of these is refused: a plain poweroff, a run command hidden after a line break, a
    // .command file and a download.
    for (const char *file : {"poweroff", "x.mp3&#10;run touch /tmp/y", "reboot.command", "download http://h/a b.mp3"}) {
        SCOPED_TRACE(file);
        FErrors.clear();
        const QByteArray reply = sendEvent("add", QStringLiteral("<item FileName=\"%1\"/>").arg(QLatin1String(file)));
        EXPECT_TRUE(reply.startsWith("E102: Command refused: \"")) << reply.toStdString();
        EXPECT_TRUE(reply.endsWith("AllowRemoteSystemCommands is on.")) << reply.toStdString();
        ASSERT_EQ(FErrors.size(), 1);
        EXPECT_TRUE(FErrors[0].startsWith(QStringLiteral("Scheduled event add/edit error: Command refused: ")));
    }
    // An update to a refused command is refused too, leaving BRAVOEVENT's file and origin as they
    // were.
    EXPECT_TRUE(sendEvent("update", QStringLiteral("<item FileName=\"poweroff\"/>"), "BRAVOEVENT")
                    .startsWith("E102: Command refused: "));
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(event(1).FileName, DataFolder + QStringLiteral("Playlist/x.mp3"));
    EXPECT_FALSE(event(1).RemoteOrigin);
    // Only the first, accepted update saved the profile.
    EXPECT_EQ(FForm.Saves.size(), 1);
}

// Line breaks in what a request gives never shape the schedule file: every field but the file lines refuses
// them; the file lines keep one line each through save and reload, whatever break ended them.
TEST_F(RemoteScheduleTest, LineBreaksInEventFieldsNeverShapeTheFile)
{
    const QString dir = DataFolder + QStringLiteral("Playlist/");
    const char *const breaks[] = {"&#10;", "&#13;", "&#13;&#10;"};
    const char *const fields[] = {"TaskName", "GroupName", "AdditionalTime", "Hours", "DTMFString", "DTMFExitString",
                                  "FillersSource", "Days", "MuteLev", "Id"};
    for (const char *br : breaks) {
        for (const char *field : fields) {
            SCOPED_TRACE(std::string(field) + " " + br);
            // Each field gets a value with a break followed by a section header and a FileName
            // line, which would shape the file if written raw; every one must be refused.
            const QString xml = QStringLiteral("<item %1=\"1%2[event99]%2FileName=poweroff\" FileName=\"%3x.mp3\"/>")
                                    .arg(QLatin1String(field), QLatin1String(br), dir);
            const QByteArray reply = sendEvent("add", xml);
            EXPECT_TRUE(reply.startsWith("E102: ")) << reply.toStdString();
        }
        SCOPED_TRACE(br);
        // File lines a.mp3, b.mp3 and stop joined by the current break; these are accepted.
        const QString files = QStringLiteral("%1a.mp3%2%1b.mp3%2stop").arg(dir, QLatin1String(br));
        EXPECT_EQ(sendEvent("add", QStringLiteral("<item TaskName=\"lines\" FileName=\"%1\"/>").arg(files)), QByteArray("OK"));
    }
    // One added event for each break style.
    ASSERT_EQ(count(), 2 + int(std::size(breaks)));

    // Saved and read back: the same events, the added ones still the remote interface's.
    std::vector<std::pair<int, const TSchedule *>> saved;
    for (int i = 0; i < count(); ++i)
        saved.emplace_back(i + 1, &event(i));
    const QString file = DataFolder + QStringLiteral("roundtrip.sdl");
    QString error;
    ASSERT_TRUE(orvanta::scheduler::WriteScheduleBytes(file, orvanta::scheduler::ScheduleFileBytes(saved), &error))
        << error.toStdString();
    std::vector<std::unique_ptr<TSchedule>> back;
    QStringList warnings;
    ASSERT_TRUE(orvanta::scheduler::ReadScheduleFile(file, back, warnings, error)) << error.toStdString();
    ASSERT_EQ(int(back.size()), count());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'|').toStdString();
    const QStringList lines{dir + QStringLiteral("a.mp3"), dir + QStringLiteral("b.mp3"), QStringLiteral("stop")};
    for (int i = 0; i < count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back[i]->Id, event(i).Id);
        EXPECT_EQ(back[i]->TaskName, event(i).TaskName);
        // The two SetUp events were created locally; only the added ones carry the remote origin.
        EXPECT_EQ(back[i]->RemoteOrigin, i >= 2);
        EXPECT_EQ(orvanta::scheduler::EventLines(back[i]->FileName), orvanta::scheduler::EventLines(event(i).FileName));
        if (i >= 2) {
            // Each break style, including the CR only and CRLF forms, reads back as the same three
            // lines.
            EXPECT_EQ(orvanta::scheduler::EventLines(back[i]->FileName), lines);
        }
    }
}

TEST_F(RemoteScheduleTest, WithoutScheduler)
{
    // Detached: list is empty, run finds nothing, state stays off and add is refused, while FSched
    // keeps its events.
    orvanta::remote::SetRemoteScheduler(nullptr, nullptr);
    EXPECT_EQ(ask("type=list"), QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Events>\r\n</Events>\r\n"));
    EXPECT_EQ(ask("type=run&id=ALPHAEVENT"), QByteArray("E101: event does not exist"));
    EXPECT_EQ(ask("type=state&set=on"), QByteArray("off"));
    EXPECT_EQ(sendEvent("add", QStringLiteral("<item TaskName=\"x\"/>")), QByteArray("E102: incorrect parameter"));
    EXPECT_EQ(count(), 2);
}

} // namespace
