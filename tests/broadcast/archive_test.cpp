/*
 * Exercises the stream archive, first through its pure helpers. These build an encoder command
 * line per codec, parse one back into format, channels, bitrate, name and extension, expand
 * file-name templates and split a command line into the encoder's arguments. Then come live
 * recordings: the ArchiveRecording fixture plays a 30 s 440 Hz tone through a programme, points a
 * TStreamArchive at that programme's mixer and writes under a per-test folder. Each test starts
 * and stops recording with SetArchiveMode and checks the files with ffprobe and the main log's
 * events. Timing is real, so lengths and start times are checked with tolerances.
 */
#include "audio_test_util.h"
#include "bo_test_env.h"
#include "player_env.h"
#include "reports_env.h"

#include "broadcast/archive/sa_archive.h"
#include "broadcast/archive/sa_commandline.h"
#include "broadcast/reports/main_log.h"
#include "core/settings/com_datafolder.h"
#include "child_process.h"
#include "test_files.h"
#include "wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

using rptest::At;
using rptest::ReportsEnv;

namespace {

// Seconds of audio in AFile once the archive's files are finished; -1 when ffprobe cannot tell.
double ProbeSeconds(const QString &AFile)
{
    // First waits up to 10000 ms for the archive's files to be finished, so ffprobe reads a
    // complete file; a timeout fails the check but still probes.
    EXPECT_TRUE(TStreamArchive::WaitFilesFinished(10000));
    return orvanta::test::probedSeconds(AFile);
}

// The first audio stream's sample rate by ffprobe; 0 when it cannot tell.
int ProbeRate(const QString &AFile)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("a:0"),
                                        QStringLiteral("-show_entries"), QStringLiteral("stream=sample_rate"), QStringLiteral("-of"),
                                        QStringLiteral("csv=p=0"), AFile});
    if (!p.waitForFinished(30000))
        return 0;
    // csv=p=0 prints the bare rate, for example 22050, and only the first comma field is kept.
    // toInt gives 0 for empty or unreadable output, and a timeout also returns 0.
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().section(QLatin1Char(','), 0, 0).toInt();
}

QStringList ArchiveEvents()
{
    QStringList out;
    // With no main log the list is empty; otherwise it holds each entry's Event text in Entries
    // order.
    if (TMainLog *l = orvanta::MainLog())
        for (const auto &e : l->Entries())
            out << e->Event;
    return out;
}

TEST(ArchiveCommandLine, BuildParseAndExpand)
{
    // Codec indexes 0 to 4 give lame, oggenc, ffmpeg, flac and opusenc lines, with %SR, %SRh and
    // ::s left as placeholders until ArchiveEncoderArguments. Mono adds the codec's downmix option
    // while the raw input stays at 2 channels, and index 5 gives an empty line.
    const struct {
        int codec, bitrate, channels;
        const char *line;
        const char *friendly;
    } cases[] = {
        {0, 64, 1, "lame -r -s %SR -b 64 -a -m m - ::s", "MP3 64 kbps Mono"},
        {0, 128, 2, "lame -r -s %SR -b 128 -a -m s - ::s", "MP3 128 kbps Stereo"},
        {1, 96, 1, "oggenc -Q --raw --raw-rate=%SRh --raw-chan=2 --raw-bits=16 --downmix -b 96 - -o ::s", "OGG 96 kbps Mono"},
        {1, 160, 2, "oggenc -Q --raw --raw-rate=%SRh --raw-chan=2 --raw-bits=16 -b 160 - -o ::s", "OGG 160 kbps Stereo"},
        {2, 48, 2, "ffmpeg -loglevel -8 -f s16le -ac 2 -ar %SRh -i - -f adts -b:a 48k ::s", "AAC+ 48 kbps Stereo"},
        {3, 999, 1, "flac -s -8 --channels=1 --bps=16 --sample-rate=%SRh --force-raw-format --sign=signed --endian=little -o ::s -", "FLAC Mono"},
        {4, 96, 2, "opusenc  --bitrate 96 --raw --raw-bits=16 --raw-rate=%SRh --raw-chan=2 --ignorelength --raw-endianness 0 - ::s", "OPUS 96 kbps Stereo"},
        {4, 32, 1, "opusenc --downmix-mono --bitrate 32 --raw --raw-bits=16 --raw-rate=%SRh --raw-chan=2 --ignorelength --raw-endianness 0 - ::s", "OPUS 32 kbps Mono"},
    };
    for (const auto &c : cases) {
        const QString line = BuildArchiveEncoderCommandLine(c.codec, c.bitrate, c.channels);
        EXPECT_EQ(line, QString::fromLatin1(c.line));
        const TCodecParams p = ParseArchiveCommandLine(line);
        EXPECT_EQ(p.FormatIdx, c.codec) << c.line;
        EXPECT_EQ(p.Channels, c.channels) << c.line;
        // FLAC ignores the bitrate given (999 here) and reads back as 128.
        EXPECT_EQ(p.Bitrate, c.codec == 3 ? 128 : c.bitrate) << c.line;
        EXPECT_EQ(p.FriendlyName, QString::fromLatin1(c.friendly));
        EXPECT_EQ(p.Ext, ArchiveExtension(c.codec));
    }
    EXPECT_EQ(BuildArchiveEncoderCommandLine(5, 64, 1), QString());
    // The stored default (with -x) and the old program names read back.
    EXPECT_EQ(ParseArchiveCommandLine(QStringLiteral("lame.exe -r -x -s %SR -b 64 -a -m m - ::s")).FriendlyName, QStringLiteral("MP3 64 kbps Mono"));
    // A bitrate that is not a number reads back as 60.
    EXPECT_EQ(ParseArchiveCommandLine(QStringLiteral("oggenc2.exe -Q -b x - -o ::s")).Bitrate, 60);
    // An unknown program falls back to format 0 with no extension and one channel.
    const TCodecParams unknown = ParseArchiveCommandLine(QStringLiteral("sox -"));
    EXPECT_EQ(unknown.FormatIdx, 0);
    EXPECT_EQ(unknown.Ext, QString());
    EXPECT_EQ(unknown.Channels, 1);

    const TDateTime t = At(2024, 2, 3, 14, 5, 9);
    // The year, month and day placeholders are zero-padded, %t gives hour, minute and second
    // joined by dashes, and a non-empty extension is added after a dot.
    EXPECT_EQ(ExpandArchiveFileName(QStringLiteral("C:/log/%y-%m-%d_%t"), QStringLiteral("mp3"), t), QStringLiteral("C:/log/2024-02-03_14-05-09.mp3"));
    // %D gives the day before %M gives the month, %HH%NN%SS gives 140509, and an empty extension
    // adds nothing.
    EXPECT_EQ(ExpandArchiveFileName(QStringLiteral("/r/%D%M %HH%NN%SS"), QString(), t), QStringLiteral("/r/0302 140509"));

    const QStringList args = ArchiveEncoderArguments(QStringLiteral("lame.exe -r -s %SR -b 64 -a -m m - ::s"),
                                                     QStringLiteral("/rec/my \"show\" %SR.mp3"), 22050, QString());
    // The program loses .exe, and %SR becomes the rate in kHz (22050 → 22.05). ::s becomes the
    // file name as a single argument, keeping its blanks and quotes and leaving its own %SR alone.
    EXPECT_EQ(args, (QStringList{QStringLiteral("lame"), QStringLiteral("-r"), QStringLiteral("-s"), QStringLiteral("22.05"), QStringLiteral("-b"),
                                 QStringLiteral("64"), QStringLiteral("-a"), QStringLiteral("-m"), QStringLiteral("m"), QStringLiteral("-"),
                                 QStringLiteral("/rec/my \"show\" %SR.mp3")}));
    // %SRh is the rate in Hz. The double blank after opusenc makes no empty argument, so arguments
    // 4 to 6 are the raw-input options.
    EXPECT_EQ(ArchiveEncoderArguments(BuildArchiveEncoderCommandLine(4, 96, 2), QStringLiteral("f"), 48000, QString()).mid(4, 3),
              (QStringList{QStringLiteral("--raw-bits=16"), QStringLiteral("--raw-rate=48000"), QStringLiteral("--raw-chan=2")}));
    EXPECT_EQ(ArchiveEncoderArguments(QStringLiteral("oggenc2.exe -Q"), QString(), 8000, QString()).first(), QStringLiteral("oggenc"));
    // The kHz text drops trailing zeros: 44100 → 44.1, 48000 → 48, 11025 → 11.025, 8000 → 8.
    for (const auto &[rate, khz] : {std::pair{44100, "44.1"}, {48000, "48"}, {11025, "11.025"}, {8000, "8"}})
        EXPECT_EQ(ArchiveEncoderArguments(QStringLiteral("lame -s %SR"), QString(), rate, QString()).at(2), QString::fromLatin1(khz));
}

class ArchiveRecording : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets its own folder from ReportsEnv. The archive's first source returns the
        // programme's mixer, and the other two return 0.
        Env = std::make_unique<ReportsEnv>(QStringLiteral("archive"));
        Env->Log();
        Prog = std::make_unique<botest::Programme>();
        Prog->Play(botest::ToneFile(440, 30));
        Archive = std::make_unique<TStreamArchive>();
        const std::uint32_t mixer = Prog->Mixer;
        Archive->SetSources({[mixer] { return quint32(mixer); }, [] { return 0u; }, [](int) { return 0u; }});
        // Recordings go to rec/, named from the date and time placeholders, unsplit, with the
        // archive switched on in the settings.
        Env->Ini.SAPath = Env->Dir + QStringLiteral("rec/%y%m%d_%t");
        Env->Ini.SASplitOn = false;
        Env->Ini.StreamArchiveOn = true;
    }
    void TearDown() override
    {
        // Teardown resets the archive first, then the programme whose mixer it reads, then the
        // folder.
        Archive.reset();
        Prog.reset();
        Env.reset();
    }
    // Returns the full paths of the files in a subfolder, sorted by name.
    QStringList Recordings(const QString &ASub = QStringLiteral("rec")) const
    {
        QStringList out;
        for (const QString &f : QDir(Env->Dir + ASub).entryList(QDir::Files, QDir::Name))
            out << Env->Dir + ASub + QLatin1Char('/') + f;
        return out;
    }

    std::unique_ptr<ReportsEnv> Env;
    std::unique_ptr<botest::Programme> Prog;
    std::unique_ptr<TStreamArchive> Archive;
};

TEST_F(ArchiveRecording, EachCodecRecordsTheRun)
{
    // Records MP3 mono at 22050 Hz, OGG stereo at 22050 Hz and Opus stereo at 48000 Hz, each in
    // its own folder so exactly one file is expected.
    for (int codec : {0, 1, 4}) {
        Env->Ini.SAEncoderCmdLine = BuildArchiveEncoderCommandLine(codec, 64, codec == 0 ? 1 : 2);
        Env->Ini.SASampleRate = codec == 4 ? 48000 : 22050;
        Env->Ini.SAPath = Env->Dir + QStringLiteral("codec%1/%y%m%d_%t").arg(codec);
        QElapsedTimer t;
        t.start();
        Archive->SetArchiveMode(true, true, false);
        ASSERT_TRUE(Archive->GetArchiveState());
        playertest::spin(2500);
        Archive->SetArchiveMode(false, true, false);
        // This is the wall time from start to stop; the probed length must be within 1 s of it.
        const double run = double(t.elapsed()) / 1000.0;
        EXPECT_FALSE(Archive->GetArchiveState());
        const QStringList files = Recordings(QStringLiteral("codec%1").arg(codec));
        ASSERT_EQ(files.size(), 1) << codec;
        EXPECT_TRUE(files.first().endsWith(QLatin1Char('.') + ArchiveExtension(codec)));
        EXPECT_NEAR(ProbeSeconds(files.first()), run, 1.0) << files.first().toStdString();
        // The encoder is told the rate exactly, so it does not resample the recording.
        EXPECT_EQ(ProbeRate(files.first()), Env->Ini.SASampleRate) << files.first().toStdString();
    }
}

TEST_F(ArchiveRecording, SplitNamesEachFileFromItsOwnStart)
{
    Env->Ini.SAEncoderCmdLine = BuildArchiveEncoderCommandLine(0, 32, 1);
    Env->Ini.SASplitOn = true;
    Env->Ini.SASplitInterval = 1;
    Env->Ini.SAPath = Env->Dir + QStringLiteral("split/%hh-%nn-%ss");
    Archive->SetTiming(1500, TStreamArchive::kRestartDelayMs); // a "minute" of 1.5 s
    Archive->SetArchiveMode(true, true, false);
    // Each file's name is taken right after it starts; waiting for two name changes, up to 5 s
    // each, gives three files in all.
    QStringList names{QFileInfo(Archive->CurrentFileName()).fileName()};
    for (int i = 0; i < 2; ++i) {
        const QString before = Archive->CurrentFileName();
        ASSERT_TRUE(orvanta::test::settleUntil([&] { return Archive->CurrentFileName() != before; }, 5000));
        names << QFileInfo(Archive->CurrentFileName()).fileName();
    }
    playertest::spin(300);
    Archive->SetArchiveMode(false, true, false);
    const QStringList files = Recordings(QStringLiteral("split"));
    ASSERT_EQ(files.size(), 3);
    // Recordings() sorts by name, so the collected names are sorted before comparing.
    names.sort();
    QStringList onDisk;
    for (const QString &f : files)
        onDisk << QFileInfo(f).fileName();
    EXPECT_EQ(onDisk, names);
    // Only the first two files ran a full split; the third lasted only about 300 ms.
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(ProbeSeconds(files[i]), 1.5, 0.6) << files[i].toStdString();
        const QTime a = QTime::fromString(onDisk[i].left(8), QStringLiteral("HH-mm-ss"));
        const QTime b = QTime::fromString(onDisk[i + 1].left(8), QStringLiteral("HH-mm-ss"));
        // Names hold whole seconds only, hence the wide 1100 ms tolerance on the 1500 ms gap.
        EXPECT_NEAR(a.msecsTo(b), 1500, 1100);
    }
}

TEST_F(ArchiveRecording, PushedFileAndDurationStop)
{
    Env->Ini.SAEncoderCmdLine = BuildArchiveEncoderCommandLine(0, 32, 1);
    Env->Ini.SASplitOn = true;
    // The pushed name keeps %y as written, and the expected name beside it shows that placeholders
    // are not expanded there.
    const QString target = Env->Dir + QStringLiteral("rec/show %y.mp3");
    writeFile(target, "old recording");
    int calls = 0;
    Archive->SetArchiveStateCallback([&calls] { ++calls; });
    // With a limit of 1500 ms the archive stops itself, calls the state callback once and logs the
    // reason.
    Archive->SetStreamArchiveParams(target, 1500);
    Archive->SetArchiveMode(true, true, false);
    // A pushed name never replaces a file the archive did not make: the recording goes beside it.
    const QString beside = Env->Dir + QStringLiteral("rec/show %y (2).mp3");
    EXPECT_EQ(Archive->CurrentFileName(), beside);
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return !Archive->GetArchiveState(); }, 5000));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(ArchiveEvents().contains(QStringLiteral("StreamArchive: stop (record duration limit reached)")));
    EXPECT_NEAR(ProbeSeconds(beside), 1.5, 0.6);
    EXPECT_EQ(readAll(target), QByteArray("old recording"));
    // The duration stop leaves the StreamArchiveOn setting as it was.
    EXPECT_TRUE(Env->Ini.StreamArchiveOn);
    // One it made it may record again.
    Archive->SetStreamArchiveParams(beside, 300);
    Archive->SetArchiveMode(true, true, false);
    EXPECT_EQ(Archive->CurrentFileName(), beside);
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return !Archive->GetArchiveState(); }, 5000));

    // Parameters followed by a stop are dropped; a name leaving its folder is refused and replaces nothing.
    Archive->SetStreamArchiveParams(Env->Dir + QStringLiteral("x.mp3"), 100);
    // The stop comes between setting x.mp3 and the next start, so that start uses the template,
    // not x.mp3.
    Archive->SetArchiveMode(false, true, false);
    Archive->SetArchiveMode(true, true, false);
    EXPECT_NE(Archive->CurrentFileName(), Env->Dir + QStringLiteral("x.mp3"));
    Archive->SetArchiveMode(false, true, false);
    writeFile(Env->Dir + QStringLiteral("keep.mp3"), "keep");
    // The .. parts climb out of rec/ to Env->Dir, so the start fails, a StreamArchive error is
    // logged and keep.mp3 stays untouched.
    Archive->SetStreamArchiveParams(Env->Dir + QStringLiteral("rec/sub/../../keep.mp3"), -1);
    Archive->SetArchiveMode(true, true, false);
    EXPECT_FALSE(Archive->GetArchiveState());
    EXPECT_TRUE(ArchiveEvents().last().startsWith(QStringLiteral("StreamArchive error: "))) << ArchiveEvents().last().toStdString();
    EXPECT_EQ(readAll(Env->Dir + QStringLiteral("keep.mp3")), QByteArray("keep"));

    // Template folders are made.
    Env->Ini.SAPath = Env->Dir + QStringLiteral("deep/a/%y/%m/%t");
    // Every missing folder of the expanded path must be created at start.
    Archive->SetArchiveMode(true, true, false);
    EXPECT_TRUE(Archive->GetArchiveState());
    EXPECT_TRUE(QFileInfo(Archive->CurrentFileName()).absoluteDir().exists());
    Archive->SetArchiveMode(false, true, false);
}

TEST_F(ArchiveRecording, DyingEncoderIsRestartedTwiceThenRecordingStops)
{
    Env->Ini.SAEncoderCmdLine = QStringLiteral("lame --no-such-option -r -s %SR -b 64 -a -m m - ::s");
    // A split unit of 60 s keeps splitting out of the way, and the second value, given as
    // kRestartDelayMs elsewhere, is 300 ms so the restarts fall well within the waits.
    Archive->SetTiming(60000, 300);
    Archive->SetArchiveMode(true, true, false);
    const QString text = QStringLiteral("Stream Recording: encoder exited with an error. Please check stream archive settings.");
    // lame rejects the unknown option and exits. The first error must appear within 10 s, and 2 s
    // more let both restarts fail.
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return ArchiveEvents().contains(text); }, 10000));
    playertest::spin(2000);
    const QStringList ev = ArchiveEvents().filter(QStringLiteral("Stream Recording"));
    // Two restarts are each logged with Attempting to restart; the third failure stops recording
    // without that suffix, and ErrorCount counts all three.
    EXPECT_EQ(ev, (QStringList{text + QStringLiteral(" Attempting to restart."), text + QStringLiteral(" Attempting to restart."), text}));
    EXPECT_FALSE(Archive->GetArchiveState());
    EXPECT_EQ(Archive->ErrorCount(), 3);

    // A missing program: the start fails at once with the format message.
    Env->Ini.SAEncoderCmdLine = QStringLiteral("lame-not-installed -r - ::s");
    // The program cannot be started, so the state stays off right after SetArchiveMode.
    Archive->SetArchiveMode(true, true, false);
    EXPECT_FALSE(Archive->GetArchiveState());
    EXPECT_TRUE(ArchiveEvents().last().startsWith(QStringLiteral("StreamArchive error: ")));
    EXPECT_TRUE(ArchiveEvents().last().endsWith(QStringLiteral(". Please check recording format.")));
}

} // namespace
