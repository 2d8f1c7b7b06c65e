// The loudness-normalisation queue behind the normalize action: levels of generated tones against
// ffmpeg's own loudness reading, status, clear, skip and remove, the target's form, the bound, and a stop
// in the middle of a file.

#include "remote_test_util.h"

#include "audio_gen.h"
#include "player_env.h"
#include "test_env.h"

#include "library/db/dm_sqlite.h"
#include "library/info/tag_manager.h"
#include "library/info/tagger.h"
#include "library/library_storage.h"
#include "remote/normalize/ov_normalizequeue.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>

using namespace remotetest;
using namespace orvanta::library;

namespace {

// Holds the worker inside its first measured block until released.
struct TBlockGate
{
    // M guards both flags; Cv is used in both directions, for the worker announcing entry and for
    // the test announcing release.
    std::mutex M;
    std::condition_variable Cv;
    bool Entered = false;
    bool Released = false;

    // The returned hook captures this, so the gate must outlive every call the queue makes to it;
    // the test clears the hook before the gate leaves scope.
    std::function<void()> Hook()
    {
        return [this] {
            std::unique_lock l(M);
            Entered = true;
            Cv.notify_all();
            // Released stays true once set, so any later block passes straight through. The
            // 60-second limit lets the worker go on by itself if a test never releases.
            Cv.wait_for(l, std::chrono::seconds(60), [this] { return Released; });
        };
    }
    bool WaitEntered()
    {
        std::unique_lock l(M);
        // Returns false on timeout, so the caller's ASSERT fails instead of the test hanging.
        return Cv.wait_for(l, std::chrono::seconds(60), [this] { return Entered; });
    }
    void Release()
    {
        std::lock_guard g(M);
        // Set under the lock so the worker's wait predicate cannot miss it between its check and
        // its sleep.
        Released = true;
        Cv.notify_all();
    }
};

class RemoteNormalizeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_GT(FServer.Port(), 0);
        // Levels are read and written through the additional-info storage (rfAddInfoOnly and
        // wfAddInfoOnly), so the SQLite store must be open before any test touches a level.
        SetUseTagReadHelper(false);
        InitTagLibLoader();
        SetTagEditorParams(TTagEditorParams::Create(QString(), false, false));
        TDatabaseParams p;
        p.DBPath = DataFolder + QStringLiteral("levels.db");
        p.UsrDir = DataFolder;
        InitAdditionalInfoStorage(aiSQLite, p);
        ASSERT_TRUE(dmSQLite && dmSQLite->PingResult()) << GetLastDatabaseError().toStdString();
        // Tones go under DataFolder's Playlist folder, a form of folder the normalize action
        // accepts (compare BadRequests).
        FDir = DataFolder + QStringLiteral("Playlist/tones/");
        ASSERT_TRUE(QDir().mkpath(FDir));
    }
    void TearDown() override
    {
        // The hook is cleared before Stop, so a hook that captured a finished test's locals is
        // never called again. The locale reset undoes SkipRemoveAndTarget's German default.
        NormalizeQueue().SetOnBlock({});
        NormalizeQueue().Stop();
        QLocale::setDefault(QLocale::c());
    }
    QByteArray norm(const QByteArray &AQuery) { return FServer.Ask("action=normalize&" + AQuery); }
    QByteArray addFolder(const QString &AFolder, const QByteArray &AMore)
    {
        // The folder is percent-encoded so path characters survive the query; AMore is appended
        // raw and must begin with '&' when not empty.
        return norm("type=add&folder=" + QUrl::toPercentEncoding(AFolder) + AMore);
    }
    // A copy of a generated tone in AFolder (the test's folder when empty). Each tone is made once per
    // process, with ffmpeg's loudness reading of it.
    QString tone(const QString &AName, double ASeconds, double ADb, double AHz, int ARate, int AChannels,
                 const QString &AFolder = QString())
    {
        // The source folder and the loudness cache are static, so they are shared by every test in
        // the process. They are keyed by name only, so a later call with the same name but other
        // parameters reuses the first tone and its reading.
        static const QString source = orvanta::test::makeScratchDir(QStringLiteral("normalize_tones")) + QLatin1Char('/');
        static QHash<QString, double> lufs;
        const QString made = source + AName;
        if (!lufs.contains(AName)) {
            EXPECT_FALSE(MakeTone(made, ASeconds, ADb, AHz, ARate, AChannels).isEmpty()) << AName.toStdString();
            lufs[AName] = FfmpegLoudness(made);
            EXPECT_TRUE(std::isfinite(lufs[AName])) << AName.toStdString();
        }
        const QString dir = AFolder.isEmpty() ? FDir : AFolder;
        QDir().mkpath(dir);
        // QFile::copy does not overwrite, so this expectation fails if AName already exists in
        // dir.
        EXPECT_TRUE(QFile::copy(made, dir + AName)) << AName.toStdString();
        // Keyed by the full path so copies of one tone in several folders all find the reading.
        FLufs[dir + AName] = lufs[AName];
        return dir + AName;
    }
    // A tone whose loudness nobody compares (no ffmpeg run).
    static QString plainTone(const QString &AFolder, const QString &AName, double ASeconds)
    {
        QDir().mkpath(AFolder);
        // Always a 440 Hz tone; only its length varies.
        EXPECT_TRUE(QFile::copy(playertest::toneFile(AName, 440, ASeconds), AFolder + AName));
        return AFolder + AName;
    }
    // The tests treat 0 as "no level stored".
    static double level(const QString &AFile)
    {
        TPlaylistEntry e;
        ReadTrackInfo(AFile, e, rfAddInfoOnly);
        return e.Level;
    }
    static void setLevel(const QString &AFile, double ALevel)
    {
        TPlaylistEntry e;
        ReadTrackInfo(AFile, e, rfAddInfoOnly);
        e.Level = ALevel;
        // Only the trAdd bit of the result is checked, meaning the additional info was written.
        ASSERT_TRUE(WriteTrackInfo(AFile, e, wfAddInfoOnly) & trAdd);
    }
    // Polls every 20 ms and gives up after 120 seconds, returning false so the caller's ASSERT
    // fails.
    static bool waitIdle(const TNormalizeQueue &AQueue)
    {
        QElapsedTimer t;
        t.start();
        while (!AQueue.Idle()) {
            if (t.elapsed() > 120000)
                return false;
            QThread::msleep(20);
        }
        return true;
    }

    TSettingsScope FScope{QStringLiteral("remote_normalize")};
    TRemoteServerScope FServer;
    QString FDir;
    QHash<QString, double> FLufs;
};

TEST_F(RemoteNormalizeTest, TonesNormalisedLikeFfmpeg)
{
    const QStringList files = {
        tone(QStringLiteral("a.wav"), 1.5, -6, 440, 48000, 2),
        tone(QStringLiteral("b.flac"), 1, -20, 1000, 44100, 1),
        tone(QStringLiteral("c.mp3"), 1.5, -12, 100, 44100, 2),
        tone(QStringLiteral("d.ogg"), 1.2, -3, 3000, 22050, 2),
    };
    // status answers with the count of waiting files; an empty queue gives "0".
    EXPECT_EQ(norm("type=status"), QByteArray("0"));

    // The file being measured is not counted, and a clear lets it finish.
    TBlockGate gate;
    // The worker stops in its first measured block, which pins one file as in progress.
    NormalizeQueue().SetOnBlock(gate.Hook());
    EXPECT_EQ(addFolder(FDir, "&target=-16"), QByteArray("OK"));
    ASSERT_TRUE(gate.WaitEntered());
    // Four files were queued and one is being measured, so three are waiting; the type is matched
    // without regard to case.
    EXPECT_EQ(norm("type=STATUS"), QByteArray("3"));
    EXPECT_EQ(norm("type=clear"), QByteArray("OK"));
    // clear drops only the waiting files; the one in progress goes on once released.
    EXPECT_EQ(norm("type=status"), QByteArray("0"));
    gate.Release();
    ASSERT_TRUE(waitIdle(NormalizeQueue()));
    NormalizeQueue().SetOnBlock({});
    int stored = 0;
    for (const QString &fn : files)
        if (level(fn) != 0) {
            ++stored;
            EXPECT_NEAR(level(fn), -16 - FLufs[fn], 0.1) << fn.toStdString();
        }
    // Exactly one file, the one that was in progress at the clear, got a level.
    EXPECT_EQ(stored, 1);

    // Without the hook and without skip, every file is measured, including the one already
    // levelled.
    EXPECT_EQ(addFolder(FDir, "&target=-16"), QByteArray("OK"));
    ASSERT_TRUE(waitIdle(NormalizeQueue()));
    for (const QString &fn : files) {
        EXPECT_NEAR(level(fn), -16 - FLufs[fn], 0.1) << fn.toStdString() << " at " << FLufs[fn] << " LUFS";
    }
}

TEST_F(RemoteNormalizeTest, SkipRemoveAndTarget)
{
    const QString a = tone(QStringLiteral("a.wav"), 1.5, -6, 440, 48000, 2);
    const QString b = tone(QStringLiteral("b.flac"), 1, -20, 1000, 44100, 1);
    // Not audio: skipped, the others are still measured.
    QFile notes(FDir + QStringLiteral("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a sound");
    notes.close();

    // A preset level lets skip=1 show that files with a stored level are left alone.
    setLevel(a, 5);
    EXPECT_EQ(addFolder(FDir, "&target=-20&skip=1"), QByteArray("OK"));
    ASSERT_TRUE(waitIdle(NormalizeQueue()));
    EXPECT_EQ(level(a), 5);
    EXPECT_NEAR(level(b), -20 - FLufs[b], 0.1);
    // remove=1 deletes stored levels rather than measuring, so both read back as 0.
    EXPECT_EQ(addFolder(FDir, "&remove=1"), QByteArray("OK"));
    ASSERT_TRUE(waitIdle(NormalizeQueue()));
    EXPECT_EQ(level(a), 0);
    EXPECT_EQ(level(b), 0);

    // "." whatever the locale; anything that is no number gives -9. Each case has a copy of b in a folder of
    // its own, all queued at once.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct Case
    {
        QByteArray Param;
        double Target;
    };
    // A missing target, a non-number, a comma decimal and infinity all fall back to -9.
    const Case cases[] = {{"&target=-14.5", -14.5}, {"&target=abc", -9}, {"&target=-14,5", -9}, {"", -9}, {"&target=inf", -9}};
    QStringList copies;
    for (const Case &c : cases) {
        // One folder per case, numbered from copies.size(), so each copy keeps its own level while
        // all are queued together.
        const QString dir = DataFolder + QStringLiteral("Playlist/target%1/").arg(copies.size());
        ASSERT_TRUE(QDir().mkpath(dir));
        copies << dir + QStringLiteral("b.flac");
        ASSERT_TRUE(QFile::copy(b, copies.last()));
        EXPECT_EQ(addFolder(dir, c.Param), QByteArray("OK")) << c.Param.toStdString();
    }
    ASSERT_TRUE(waitIdle(NormalizeQueue()));
    for (int i = 0; i < copies.size(); ++i)
        EXPECT_NEAR(level(copies[i]), cases[i].Target - FLufs[b], 0.1) << cases[i].Param.toStdString();
}

TEST_F(RemoteNormalizeTest, BadRequests)
{
    struct Case
    {
        QString Folder;
        const char *Reply;
    };
    const Case cases[] = {
        {QStringLiteral("/etc"), "E102: incorrect parameter"},
        {QString(), "E102: incorrect parameter"},
        {QStringLiteral("Playlist/tones"), "E102: incorrect parameter"},
        {DataFolder + QStringLiteral("Playlist/../"), "E102: incorrect parameter"},
        // A folder that cannot be listed is still answered OK.
        {DataFolder + QStringLiteral("Playlist/missing"), "OK"},
    };
    // Absolute paths outside the playlist area, an empty folder, a relative path and a path with
    // ".." are all refused with E102.
    for (const Case &c : cases)
        EXPECT_EQ(addFolder(c.Folder, {}), QByteArray(c.Reply)) << c.Folder.toStdString();
    // None of the requests queued anything, not even the accepted missing folder.
    EXPECT_EQ(norm("type=status"), QByteArray("0"));
    // An unknown type gets the empty reply, not a text.
    const CurlReply r = get(FServer.Port(), "pass=pw&action=normalize&type=measure");
    EXPECT_EQ(r.Status, 200);
    EXPECT_NE(r.Body, QByteArray("OK"));
    EXPECT_FALSE(r.Body.startsWith("E"));
}

TEST_F(RemoteNormalizeTest, QueueBoundAndStopMidFile)
{
    const QString longDir = DataFolder + QStringLiteral("Playlist/long/");
    const QString shortDir = DataFolder + QStringLiteral("Playlist/short/");
    const QString longFile = plainTone(longDir, QStringLiteral("long.wav"), 10);
    const QString shortFile = plainTone(shortDir, QStringLiteral("short.wav"), 1);
    setLevel(longFile, -3.25);

    // A private queue whose bound is one waiting file, apart from the global NormalizeQueue.
    TNormalizeQueue q(1);
    // Called directly, a folder that cannot be listed is reported as arNotListed, though the
    // action answers OK for it.
    EXPECT_EQ(q.AddFolder(DataFolder + QStringLiteral("Playlist/missing"), -16, false, false), TNormalizeQueue::arNotListed);
    EXPECT_EQ(q.GetQueueSize(), 0);
    // Holds the worker in the long file's first block until the stop asks it to end.
    std::mutex m;
    std::condition_variable cv;
    bool entered = false;
    q.SetOnBlock([&] {
        // qobject_cast yields null off the worker thread, in which case the loop is skipped and
        // the hook returns at once.
        auto *worker = qobject_cast<TNormalizeQueueThrd *>(QThread::currentThread());
        {
            std::lock_guard g(m);
            entered = true;
        }
        cv.notify_all();
        QElapsedTimer t;
        t.start();
        // Spins until Stop marks the worker as terminating (or 60 s pass), keeping the long file
        // unfinished.
        while (worker && !worker->Terminating() && t.elapsed() < 60000)
            QThread::msleep(5);
    });
    EXPECT_EQ(q.AddFolder(longDir, -16, false, false), TNormalizeQueue::arQueued);
    {
        std::unique_lock l(m);
        ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(60), [&] { return entered; }));
    }
    // The long file is in progress, not waiting, so short.wav takes the one waiting slot.
    EXPECT_EQ(q.AddFolder(shortDir, -16, false, false), TNormalizeQueue::arQueued);
    // One waiting file fills a queue of one.
    plainTone(shortDir, QStringLiteral("second.wav"), 1);
    // shortDir now holds two files, which exceeds the bound; the queue keeps its one waiting file.
    EXPECT_EQ(q.AddFolder(shortDir, -16, false, false), TNormalizeQueue::arFull);
    EXPECT_EQ(q.GetQueueSize(), 1);
    // Stop sets the worker's terminating flag, which ends the hook's loop, and returns with the
    // queue idle.
    q.Stop();
    EXPECT_TRUE(q.Idle());
    // A stop in the middle of a file stores nothing, so the preset -3.25 remains; the short file
    // was never reached.
    EXPECT_EQ(level(longFile), -3.25);
    EXPECT_EQ(level(shortFile), 0);
}

} // namespace
