// The "generate" command's worker with a real generator program (a shell script written by the test): exit
// codes, the time-out, a missing program, and the hand-over of the playlist to the scheduler.

#include "player_env.h"
#include "test_env.h"

#include "audio/playlist/item_origin.h"
#include "audio/playlist/playlist.h"
#include "core/schedule/schedule.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "player/commands/command_exec.h"
#include "player/core/detached_thread.h"
#include "player/generator/thrd_createplaylist.h"
#include "null_scheduler_services.h"
#include "services/scheduler/scheduler_services.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using playertest::Env;

// The scheduler seam: an event list and what InsertEventContent received.
class GeneratorScheduler : public NullSchedulerServices
{
public:
    int InsertEventContent(TSchedule *AEvent, const QString &AFileText, int AIdx) override
    {
        const bool listed = std::any_of(Events.begin(), Events.end(), [AEvent](const auto &e) { return e.get() == AEvent; });
        Inserted << QStringLiteral("%1|%2|%3|%4")
                        .arg(listed ? AEvent->TaskName : QStringLiteral("temporary"), AFileText)
                        .arg(AIdx)
                        .arg(QString::fromUtf8(QFile::exists(QString(AFileText).remove(QStringLiteral("*api_temp*")))
                                                   ? "exists"
                                                   : "missing"));
        // What goes into a playlist here is the remote interface's when it asked for the generator.
        TPlaylist scratch;
        scratch.AddTrack(QStringLiteral("/music/a.mp3"), TPlaylistAddParams());
        Remote << orvanta::IsRemoteItem(scratch.GetPlaylistItem(0));
        return 1;
    }
    QStringList Inserted;
    QList<bool> Remote;
};

class Generator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProgramDir = orvanta::test::makeScratchDir(QStringLiteral("generator_prog")) + QLatin1Char('/');
        auto event = std::make_unique<TSchedule>();
        event->TaskName = QStringLiteral("Morning show");
        Sched.Events.push_back(std::move(event));
        orvanta::SetSchedulerServices(&Sched);
    }
    void TearDown() override { orvanta::SetSchedulerServices(nullptr); }

    // A generator that writes its "-out=" playlist, then sleeps ASleep seconds and exits with ACode.
    QString program(int ACode, int ASleep = 0)
    {
        const QString fn = ProgramDir + QStringLiteral("gen%1_%2").arg(ACode).arg(ASleep);
        QFile f(fn);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do case \"$a\" in -out=*) printf '/music/a.mp3\\r\\n' > "
                               "\"${a#-out=}\";; esac; done\nsleep %1\nexit %2\n")
                    .arg(ASleep)
                    .arg(ACode)
                    .toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return fn;
    }

    TPlaylistGeneratorJob job(const QString &AProgram, int AEventIdx = -1)
    {
        TPlaylistGeneratorJob j;
        j.Program = AProgram;
        j.Preset = QStringLiteral("News mix");
        j.Number = 42;
        j.OutFile = GetGeneratorPlaylistFileName(42);
        j.Args = {QStringLiteral("-preset=News mix"), QStringLiteral("-out=") + j.OutFile, QStringLiteral("-player=0")};
        j.EventIdx = AEventIdx;
        return j;
    }

    void run(const TPlaylistGeneratorJob &AJob)
    {
        TCreatePlaylistThrd::Start(AJob);
        ASSERT_TRUE(TDetachedThread::WaitAll(60000));
    }

    Env FEnv{QStringLiteral("generator")};
    GeneratorScheduler Sched;
    QString ProgramDir;
};

TEST_F(Generator, ExitCodesGiveTheirLines)
{
    const QString hint = QStringLiteral(". Please try increasing the timeout in Settings->Scheduler.");
    struct Case
    {
        int Code;
        QString Line;
    } cases[] = {
        {1, QStringLiteral("3:LWeave Error: 1 (not enough tracks) preset: \"News mix\"") + hint},
        {3, QStringLiteral("3:LWeave Error: 3 (preset not found) preset: \"News mix\"") + hint},
        {4, QStringLiteral("3:LWeave Error: 4 () preset: \"News mix\"") + hint},
    };
    for (const Case &c : cases) {
        FEnv.Log.clear();
        run(job(program(c.Code)));
        EXPECT_EQ(FEnv.Log, QStringList{c.Line});
    }
    EXPECT_TRUE(Sched.Inserted.isEmpty());
}

TEST_F(Generator, SuccessInsertsThroughTheEventOrATemporaryOne)
{
    const QString out = GetGeneratorPlaylistFileName(42);
    run(job(program(0), 0));
    run(job(program(0), -1));
    run(job(program(0), 7)); // no such event: a temporary one
    for (const int event : {0, -1}) {
        TPlaylistGeneratorJob remote = job(program(0), event);
        remote.Remote = true;
        run(remote);
    }
    EXPECT_EQ(Sched.Inserted, (QStringList{QStringLiteral("Morning show|%1|-1|exists").arg(out),
                                           QStringLiteral("temporary|*api_temp*%1|-1|exists").arg(out),
                                           QStringLiteral("temporary|*api_temp*%1|-1|exists").arg(out),
                                           QStringLiteral("Morning show|%1|-1|exists").arg(out),
                                           QStringLiteral("temporary|*api_temp*%1|-1|exists").arg(out)}));
    EXPECT_EQ(Sched.Remote, (QList<bool>{false, false, false, true, true}));
    EXPECT_TRUE(FEnv.Log.isEmpty()) << FEnv.Log.join(u'\n').toStdString();
}

TEST_F(Generator, AnEventDeletedMeanwhileGetsNothing)
{
    TCreatePlaylistThrd::Start(job(program(0, 1), 0));
    Sched.Events.clear();
    ASSERT_TRUE(TDetachedThread::WaitAll(60000));
    EXPECT_TRUE(Sched.Inserted.isEmpty());
    EXPECT_EQ(FEnv.Log, QStringList{QStringLiteral(
                            "3:LWeave: the playlist of preset \"News mix\" was not inserted: its event no longer exists")});
}

TEST_F(Generator, ARunOverTheTimeOutIsEndedAsCode2)
{
    PlayerIni->GenerationTimeout = 1;
    QElapsedTimer t;
    t.start();
    run(job(program(0, 30)));
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_EQ(FEnv.Log, QStringList{QStringLiteral("3:LWeave Error: 2 (timeout) preset: \"News mix\". Please try "
                                                   "increasing the timeout in Settings->Scheduler.")});
    EXPECT_TRUE(Sched.Inserted.isEmpty());
}

TEST_F(Generator, AMissingProgramGivesTheSystemCode)
{
    QFile stale(GetGeneratorPlaylistFileName(42));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    run(job(ProgramDir + QStringLiteral("no-such-generator")));
    EXPECT_EQ(FEnv.Log, QStringList{QStringLiteral("3:LWeave Error/Timeout: 2 preset: \"News mix\". ")});
    EXPECT_FALSE(QFile::exists(GetGeneratorPlaylistFileName(42))) << "a stale playlist is deleted first";
    EXPECT_TRUE(Sched.Inserted.isEmpty());
}

TEST_F(Generator, TheExecutorRunsTheProgramBesideTheExecutable)
{
    const QString saved = ProgramFolder;
    ProgramFolder = ProgramDir;
    QFile::rename(program(0), ProgramDir + QStringLiteral("ListWeaverPro"));
    TCommandExecutor exec;
    EXPECT_TRUE(exec.ExecCmd(QStringLiteral("generate [pro] News mix"), 0, coOperator).ErrMsg.isEmpty());
    ASSERT_TRUE(TDetachedThread::WaitAll(60000));
    ProgramFolder = saved;
    ASSERT_EQ(Sched.Inserted.size(), 1);
    EXPECT_TRUE(Sched.Inserted.first().startsWith(QStringLiteral("Morning show|") + DataFolder + QStringLiteral("Temp/LWTemp_")))
        << Sched.Inserted.first().toStdString();
    EXPECT_TRUE(Sched.Inserted.first().endsWith(QStringLiteral(".m3u8|-1|exists")));
}

} // namespace
