// The library builder end to end: real files made by ffmpeg in real folders, the track database on SQLite
// and on MariaDB, the command as the command executor hands it over.
#include "audio_gen.h"
#include "builder_fixture.h"
#include "media_fixture.h"

#include "core/util/shutdown_flag.h"
#include "library/build/builder_report.h"
#include "library/build/library_builders.h"
#include "library/db/dm_sqlite.h"
#include "library/info/tag_manager.h"
#include "require_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

using namespace orvanta::library;

namespace {

// Threads of this process with the builder's name.
int builderThreadsAlive()
{
    // Each entry of /proc/self/task is one thread, and its comm file holds the thread's name. The
    // compared name is 15 characters long, the limit Linux keeps for thread names.
    int n = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &t : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (ReadAll(tasks.filePath(t + QStringLiteral("/comm"))).trimmed() == "TBaseUpdateThrd")
            ++n;
    return n;
}

class LibraryBuilder : public BuilderTest
{
protected:
    // FOLDER with nesting, a link back to itself, a video, a pipe, a dangling link, an undecodable and an
    // unreadable file; LIST.m3u8 beside it naming a file outside FOLDER, one inside, one deleted and a stream.
    void MakeTree()
    {
        Folder = Dir + QStringLiteral("/FOLDER");
        QDir().mkpath(Folder + QStringLiteral("/sub/deeper"));
        QDir().mkpath(Dir + QStringLiteral("/other"));
        ASSERT_FALSE(MakeClickTrack(Folder + QStringLiteral("/click120.wav"), 120, 70).isEmpty());
        ASSERT_FALSE(MakeTone(Folder + QStringLiteral("/sub/tone.flac"), 6, -20).isEmpty());
        ASSERT_FALSE(MakeTone(Folder + QStringLiteral("/sub/deeper/c.mp3"), 5, -6, 440).isEmpty());
        ASSERT_FALSE(MakeTone(Folder + QStringLiteral("/levelled.wav"), 4, -10).isEmpty());
        ASSERT_FALSE(MakeTone(Dir + QStringLiteral("/other/x.ogg"), 5, -12, 660).isEmpty());
        bool ok = false;
        RunTool(QStringLiteral("ffmpeg"), {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                           QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                           QStringLiteral("testsrc=duration=1:size=64x48:rate=5"), QStringLiteral("-f"),
                                           QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=duration=1"),
                                           Folder + QStringLiteral("/sub/video.mkv")},
                &ok);
        ASSERT_TRUE(ok);
        // The link points back at FOLDER, so a walk that followed links would revisit the tree.
        ASSERT_EQ(::symlink(Folder.toUtf8().constData(), (Folder + QStringLiteral("/sub/loop")).toUtf8().constData()), 0);
        // A dangling link, then a FIFO named like an MP3; opening the FIFO to read would block
        // without a writer.
        ASSERT_EQ(::symlink("/nonexistent/gone.mp3", (Folder + QStringLiteral("/gone.mp3")).toUtf8().constData()), 0);
        ASSERT_EQ(::mkfifo((Folder + QStringLiteral("/pipe.mp3")).toUtf8().constData(), 0644), 0);
        // 30000 identical bytes under an ".mp3" name. The first test expects exactly one error
        // line for this file.
        WriteAll(Folder + QStringLiteral("/garbage.mp3"), QByteArray(30000, '\x33'));
        WriteAll(Folder + QStringLiteral("/notes.txt"), "not audio");
        Unreadable = Folder + QStringLiteral("/sub/locked.mp3");
        QFile::copy(Folder + QStringLiteral("/sub/deeper/c.mp3"), Unreadable);
        ::chmod(Unreadable.toUtf8().constData(), 0);
        List = Dir + QStringLiteral("/LIST.m3u8");
        // A relative entry resolves against the playlist's folder, so "other/x.ogg" becomes
        // Dir/other/x.ogg as Expected shows. There is also an absolute entry inside FOLDER, a
        // deleted file and a URL.
        WriteAll(List, QStringLiteral("#EXTM3U\r\nother/x.ogg\r\n%1/sub/tone.flac\r\nother/deleted.mp3\r\n"
                                      "http://radio.example/stream.mp3\r\n")
                           .arg(Folder)
                           .toUtf8());
    }

    // Files a complete run puts into the library.
    QSet<QString> Expected() const
    {
        // The video, links, FIFO, undecodable file, text file, deleted entry and stream are not
        // part of the library.
        QSet<QString> s{Folder + QStringLiteral("/click120.wav"), Folder + QStringLiteral("/sub/tone.flac"),
                        Folder + QStringLiteral("/sub/deeper/c.mp3"), Folder + QStringLiteral("/levelled.wav"),
                        Dir + QStringLiteral("/other/x.ogg")};
        if (::geteuid() == 0) // the permission bits do not keep the superuser out
            s.insert(Unreadable);
        return s;
    }

    // Set by MakeTree, which has to run before Expected.
    QString Folder, List, Unreadable;
};

} // namespace

TEST_F(LibraryBuilder, BuildsRefreshesAndNeverEmptiesTheLibrary)
{
    MakeTree();
    if (HasFatalFailure())
        return;
    // A level set before: "skip" keeps it.
    TPlaylistEntry preset = Info(Folder + QStringLiteral("/levelled.wav"));
    // The "skip" in the normalize option must keep this level.
    preset.Level = -3.5;
    ASSERT_EQ(WriteTrackInfo(Folder + QStringLiteral("/levelled.wav"), preset, wfAddInfoOnly), trAdd);

    // Options go in angle brackets, then the library name, then sources separated by "|".
    const QString command = QStringLiteral("<normalize:-16;skip|bpm>Rock|%1|%2").arg(Folder, List);
    MakeLibrary(command);
    EXPECT_EQ(LibraryFiles(QStringLiteral("Rock")), Expected());
    EXPECT_EQ(LogLines(QStringLiteral("makelibrary \"Rock\" complete.")).size(), 1) << Log.join('\n').toStdString();
    // The completion line carries the "1|" prefix.
    EXPECT_EQ(LogLines(QStringLiteral("makelibrary \"Rock\" complete.")).value(0), QStringLiteral("1|makelibrary \"Rock\" complete."));
    EXPECT_EQ(LogLines(QStringLiteral("makelibrary error: ") + Folder + QStringLiteral("/garbage.mp3")).size(), 1)
        << Log.join('\n').toStdString();
    EXPECT_TRUE(LogLines(QStringLiteral("makelibrary \"Rock\": no track")).isEmpty()) << Log.join('\n').toStdString();

    const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
    for (const QString &fn : Expected()) {
        SCOPED_TRACE(fn.toStdString());
        const TPlaylistEntry t = Info(fn);
        // DateAdded must look like "YYYY-MM-DD hh:mm:ss".
        EXPECT_TRUE(stamp.match(t.DateAdded).hasMatch()) << t.DateAdded.toStdString();
        if (fn.endsWith(QLatin1String("levelled.wav")))
            EXPECT_EQ(t.Level, -3.5);
        else
            EXPECT_NEAR(t.Level, -16.0 - FfmpegLoudness(fn), 0.1);
        if (fn.endsWith(QLatin1String("click120.wav")))
            EXPECT_NEAR(t.BPM.toInt(), 120, 1) << t.BPM.toStdString();
        else
            EXPECT_TRUE(t.BPM.isEmpty()) << "shorter than a minute";
        // No silence option, so cue in stays -1.
        EXPECT_EQ(t.CueIn, -1) << "no silence option";
    }

    // Three files deleted (one of them named by the playlist): exactly those leave the library.
    for (const char *gone : {"/sub/deeper/c.mp3", "/levelled.wav"})
        ASSERT_TRUE(QFile::remove(Folder + QLatin1String(gone)));
    ASSERT_TRUE(QFile::remove(Dir + QStringLiteral("/other/x.ogg")));
    MakeLibrary(command);
    QSet<QString> left = Expected();
    left.remove(Folder + QStringLiteral("/sub/deeper/c.mp3"));
    left.remove(Folder + QStringLiteral("/levelled.wav"));
    left.remove(Dir + QStringLiteral("/other/x.ogg"));
    // The second run removes exactly the three deleted files.
    EXPECT_EQ(LibraryFiles(QStringLiteral("Rock")), left);

    // The folder moved away (a share offline): nothing is removed, and the log says why.
    ASSERT_TRUE(QDir().rename(Folder, Dir + QStringLiteral("/moved")));
    MakeLibrary(command);
    EXPECT_EQ(LibraryFiles(QStringLiteral("Rock")), left);
    // A missing source makes the run incomplete, so nothing is taken out and the log line names
    // that source.
    EXPECT_EQ(LogLines(QStringLiteral("makelibrary \"Rock\": no track was taken out of the library: source not found: ") + Folder)
                  .size(),
              1)
        << Log.join('\n').toStdString();
    EXPECT_EQ(LogLines(QStringLiteral("makelibrary \"Rock\" complete.")).size(), 1);
}

TEST_F(LibraryBuilder, CuesMixPointsAndSources)
{
    const QString folder = Dir + QStringLiteral("/cues");
    QDir().mkpath(folder);
    const QString head = MakeToneWithSilence(folder + QStringLiteral("/head.wav"), 1.5, 6.0, 2.5);
    const QString mix = MakeSound(folder + QStringLiteral("/mix.flac"), QStringLiteral("if(lt(t\\,8)\\,0.5\\,0.05)*sin(2*PI*997*t)"), 12);
    ASSERT_FALSE(head.isEmpty());
    ASSERT_FALSE(mix.isEmpty());
    // Marks already set: "silence:skip" and "mixpoint:...;skip" keep them.
    const QString marked = folder + QStringLiteral("/marked.wav");
    ASSERT_TRUE(QFile::copy(head, marked));
    TPlaylistEntry m = Info(marked);
    m.CueIn = 100;
    m.CueOut = 200;
    m.MixPoint = 300;
    ASSERT_EQ(WriteTrackInfo(marked, m, wfAddInfoOnly), trAdd);

    // Single quotes around the name and double quotes around the path are both accepted.
    MakeLibrary(QStringLiteral("<silence:skip|mixpoint:-14;skip>'Cues'|\"%1\"").arg(folder));
    EXPECT_EQ(LibraryFiles(QStringLiteral("Cues")), (QSet<QString>{head, mix, marked}));
    const TPlaylistEntry h = Info(head);
    EXPECT_NEAR(h.CueIn, 1475, 3);
    EXPECT_NEAR(h.CueOut, 7500, 3);
    EXPECT_NEAR(h.MixPoint, 2500, 3);
    const TPlaylistEntry x = Info(mix);
    // The 0.5 amplitude falls to 0.05 after 8 s.
    EXPECT_NEAR(x.MixPoint, 4000, 3) << "-26 dB after 8 s is under the -14 dB threshold";
    const TPlaylistEntry k = Info(marked);
    // Existing marks survive because of "silence:skip" and "mixpoint:...;skip".
    EXPECT_EQ(k.CueIn, 100);
    EXPECT_EQ(k.CueOut, 200);
    EXPECT_EQ(k.MixPoint, 300);

    // A single file as the source adds it and removes nothing; an unreadable playlist gets its line and
    // keeps the library.
    const QString single = Dir + QStringLiteral("/single.wav");
    ASSERT_FALSE(MakeTone(single, 2, -6).isEmpty());
    // A single file as the source adds it and removes nothing.
    MakeLibrary(QStringLiteral("Cues|%1").arg(single));
    EXPECT_EQ(LibraryFiles(QStringLiteral("Cues")), (QSet<QString>{head, mix, marked, single}));
    const QString missing = Dir + QStringLiteral("/missing.m3u");
    MakeLibrary(QStringLiteral("Cues|%1|%2").arg(folder, missing));
    // The unreadable playlist makes the run incomplete, so the library stays as it was.
    EXPECT_EQ(LibraryFiles(QStringLiteral("Cues")), (QSet<QString>{head, mix, marked, single}));
    EXPECT_EQ(LogLines(QStringLiteral("makelibrary: unable to read playlist (file not found) playlist: \"%1\"").arg(missing)).size(), 1)
        << Log.join('\n').toStdString();
    // Complete at last: the single file, outside the folder, leaves. A broken "base.ini" is reported and
    // its defaults stand.
    WriteAll(Dir + QStringLiteral("/base.ini"), QByteArray("object BaseIni: TBaseIni\n  IncludeAudio = {{{\n"));
    MakeLibrary(QStringLiteral("Cues|%1").arg(folder));
    // A complete run from the folder alone removes the single file, which lies outside it.
    EXPECT_EQ(LibraryFiles(QStringLiteral("Cues")), (QSet<QString>{head, mix, marked}));
    EXPECT_EQ(LogLines(QStringLiteral("makelibrary: unable to open base.ini settings file: ")).size(), 1)
        << Log.join('\n').toStdString();
    // No name: no library is made or touched.
    MakeLibrary(QStringLiteral("<bpm>|%1").arg(folder));
    EXPECT_EQ(LogLines(QStringLiteral("makelibrary \"\": no track was taken out of the library: the command names no library.")).size(), 1)
        << Log.join('\n').toStdString();
}

TEST_F(LibraryBuilder, ClosingMidRunKeepsTheLibraryAndLeavesNoThread)
{
    const QString folder = Dir + QStringLiteral("/many");
    QDir().mkpath(folder);
    const QString first = MakeTone(folder + QStringLiteral("/t00.wav"), 30, -8);
    ASSERT_FALSE(first.isEmpty());
    for (int i = 1; i < 40; ++i)
        ASSERT_TRUE(QFile::copy(first, folder + QStringLiteral("/t%1.wav").arg(i, 2, 10, QLatin1Char('0'))));
    // The library holds tracks elsewhere that a complete run would take out.
    int lib = -1;
    // Two tracks outside the source folder; a complete run would remove them.
    ASSERT_TRUE(dmSQLite->LibraryCreate(QStringLiteral("Big"), lib));
    const QSet<QString> before{QStringLiteral("/elsewhere/a.mp3"), QStringLiteral("/elsewhere/b.mp3")};
    for (const QString &fn : before)
        ASSERT_TRUE(dmSQLite->LibraryAddTrack(lib, dmSQLite->GetTrackId(fn, true), fn));

    Log.clear();
    // The command runs in the background, so the loop waits up to 60 s for the seeded tracks plus
    // at least one new one.
    ProcessMakeLibraryCommand(QStringLiteral("<normalize:-14|bpm|silence>Big|%1").arg(folder));
    QElapsedTimer t;
    t.start();
    while (LibraryFiles(QStringLiteral("Big")).size() < 3 && t.elapsed() < 60000)
        QThread::msleep(10);
    ASSERT_EQ(LibraryBuilderCount.load(), 1);
    // The flag makes the running builder stop, and WaitForLibraryUpdates must return within 2 s.
    // It is cleared again right after.
    MainWindowDeinitialised = true;
    t.restart();
    WaitForLibraryUpdates();
    const qint64 waited = t.elapsed();
    MainWindowDeinitialised = false;
    EXPECT_LT(waited, 2000);
    EXPECT_EQ(LibraryBuilderCount.load(), 0);
    EXPECT_EQ(RunningLibraryBuilders(), 0);
    // A joined QThread is finished before its system thread has left the task list.
    t.restart();
    // Polls the task list for up to 5 s.
    while (builderThreadsAlive() != 0 && t.elapsed() < 5000)
        QThread::msleep(5);
    EXPECT_EQ(builderThreadsAlive(), 0);
    const QSet<QString> after = LibraryFiles(QStringLiteral("Big"));
    EXPECT_TRUE(after.contains(before)) << "nothing was taken out";
    // Under 42 (2 seeded + 40 files) shows the run stopped before the end.
    EXPECT_LT(after.size(), 42) << "the run stopped";
    QCoreApplication::processEvents();
    EXPECT_EQ(LogLines(QStringLiteral("makelibrary \"Big\": no track was taken out of the library: the program is closing")).size(), 1)
        << Log.join('\n').toStdString();
    // Without a builder it returns at once.
    t.restart();
    WaitForLibraryUpdates();
    EXPECT_LT(t.elapsed(), 1000);
}

TEST_F(LibraryBuilder, OneRunOnMariaDb)
{
    QString error;
    // The test is skipped, with the error text, when no MariaDB server can be used.
    ORVANTA_REQUIRE_SERVICE(UseMariaDb(error), "no MariaDB server: " + error);
    const QString folder = Dir + QStringLiteral("/maria");
    QDir().mkpath(folder + QStringLiteral("/sub"));
    const QString a = MakeTone(folder + QStringLiteral("/a.flac"), 3, -12);
    const QString b = MakeClickTrack(folder + QStringLiteral("/sub/b.wav"), 90, 65);
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());
    MakeLibrary(QStringLiteral("<normalize:-18|bpm>Maria|%1").arg(folder));
    EXPECT_EQ(LibraryFiles(QStringLiteral("Maria")), (QSet<QString>{a, b}));
    // The stored level is the gain from the measured loudness to -18.
    EXPECT_NEAR(Info(a).Level, -18.0 - FfmpegLoudness(a), 0.1);
    EXPECT_NEAR(Info(b).BPM.toInt(), 90, 1);
    EXPECT_EQ(LogLines(QStringLiteral("makelibrary \"Maria\" complete.")).size(), 1);
}
