// Track durations: decoded audio, the sound library's length for video without libVLC, special items by
// their suffix, and the cache hooks.

#include "audio/device/audio_devlists.h"
#include "test_env.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

QString ffmpegFixture(const QString &name, const QStringList &args)
{
    const QString out = orvanta::test::makeScratchDir(QStringLiteral("durations")) + QLatin1Char('/') + name;
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args + QStringList{out});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return out;
}

int g_afterCalls = 0;
bool beforeHook(const QString &FileName, qint64 &Duration, void *Param)
{
    if (!FileName.endsWith(QStringLiteral("cached.mp3")))
        return false;
    Duration = *static_cast<qint64 *>(Param);
    return true;
}
void afterHook(const QString &, qint64 &Duration, void *)
{
    ++g_afterCalls;
    Duration += 1;
}

} // namespace

TEST(TrackDuration, FilesSpecialItemsAndHooks)
{
    const QString wav =
        ffmpegFixture(QStringLiteral("tone.wav"), {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=2.5"});
    EXPECT_EQ(GetTrackDuration(wav), 2500);
    const QString video = ffmpegFixture(
        QStringLiteral("clip.mkv"), {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=3", "-f", "lavfi", "-i",
                                     "sine=duration=3", "-c:v", "mpeg4", "-c:a", "flac", "-shortest"});
    // libVLC when installed, else the sound library's length.
    EXPECT_NEAR(double(GetTrackDuration(video)), 3000.0, 150.0);

    const QString missing = orvanta::test::makeScratchDir(QStringLiteral("none")) + QStringLiteral("/none.mp3");
    EXPECT_EQ(GetTrackDuration(missing), 0);
    EXPECT_EQ(GetTrackDuration(QStringLiteral("pause #30")), 30000);
    EXPECT_EQ(GetTrackDuration(QStringLiteral("http://127.0.0.1:1/stream #5")), 5000);

    qint64 cached = 1234;
    g_afterCalls = 0;
    SetTrackDurationHooks(&beforeHook, &afterHook);
    EXPECT_EQ(GetTrackDuration(QStringLiteral("/x/cached.mp3"), &cached), 1234);
    EXPECT_EQ(g_afterCalls, 0) << "a cache answer skips the after-hook";
    EXPECT_EQ(GetTrackDuration(wav, &cached), 2501);
    EXPECT_EQ(g_afterCalls, 1);
    SetTrackDurationHooks(nullptr, nullptr);
}

// Without libVLC a video's length comes from the sound library, under its allow-lists: a file that only
// names a video but is a list of other files (a demuxer that opens further files) has no length.
TEST(TrackDuration, MediaLengthOnlyThroughTheSoundLibrary)
{
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("media"));
    const QString video = ffmpegFixture(
        QStringLiteral("clip.mkv"), {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=3", "-f", "lavfi", "-i",
                                     "sine=duration=3", "-c:v", "mpeg4", "-c:a", "flac", "-shortest"});
    const QString wav =
        ffmpegFixture(QStringLiteral("tone.wav"), {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=2.5"});
    // Beside the sound file it names: the list demuxer takes plain relative names only.
    const QString list = QFileInfo(wav).absolutePath() + QStringLiteral("/list.mkv");
    QFile f(list);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("ffconcat version 1.0\nfile 'tone.wav'\nduration 2.5\n").toUtf8());
    f.close();
    const QString text = dir + QStringLiteral("/text.avi");
    QFile t(text);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("no video here\n");
    t.close();

    const struct
    {
        QString file;
        double ms, tolerance;
    } cases[] = {{video, 3000, 150}, {list, 0, 0}, {text, 0, 0}, {dir + QStringLiteral("/missing.avi"), 0, 0}};
    for (const auto &c : cases)
        EXPECT_NEAR(double(GetDurationMedia(c.file)), c.ms, c.tolerance) << c.file.toStdString();
}
