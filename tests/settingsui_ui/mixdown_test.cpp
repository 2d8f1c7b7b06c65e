// The offline mix-down: its CUE sheet and encoder command lines, and renders through the "Mixdown"
// dialog of a data module's active playlist tab, checked with ffprobe and by decoding the MP3 again.

#include "audio/playlist/playlist.h"
#include "core/util/mz_utils_msgbox.h"
#include "engine_test_util.h"
#include "modal_dialogs.h"
#include "player/core/dm_player.h"
#include "player_env.h"
#include "qstring_print.h"
#include "screenshots.h"
#include "settingsui/mixdown/mixdown_cmdline.h"
#include "settingsui/mixdown/mixdown_cue.h"
#include "settingsui/mixdown/mixdown_renderer.h"
#include "settingsui/ui/frm_mixdown.h"
#include "settingsui/ui/settings_sub_dialogs.h"
#include "test_env.h"
#include "recording_boxes.h"
#include "child_process.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// CueIndexTime writes minutes:seconds:frames at 75 frames per second. It rounds the remaining
// milliseconds to the nearest frame but never past 74, and lets minutes go past 99. For example,
// 6123450 ms is 102 min, 3 s and 450 ms, and 450 × 75 / 1000 = 33.75 rounds to 34; 61013 ms leaves
// 13 × 0.075 = 0.975, which rounds to frame 01.
TEST(Mixdown, CueTimesAndLines)
{
    const struct
    {
        qint64 Ms;
        const char *Text;
    } times[] = {
        {0, "00:00:00"},        {59995, "00:59:74"}, // frame 75 would be the next second
        {61013, "01:01:01"},    {3599999, "59:59:74"},
        {6000000, "100:00:00"}, {6123450, "102:03:34"},
    };
    for (const auto &t : times)
        EXPECT_EQ(CueIndexTime(t.Ms), QString::fromLatin1(t.Text)) << t.Ms;

    // A sheet holds a date and comment header, then the FILE line, then per track a TRACK, TITLE,
    // PERFORMER and INDEX line. Double quotes inside a title or performer become single quotes, so
    // the quoted field is not cut short. Save writes UTF-8 with a byte order mark and CRLF line
    // ends, as the byte checks below show.
    TCueSheet cue;
    cue.AddHeader(2026, QStringLiteral("show.mp3"), QStringLiteral("MP3"));
    cue.AddTrack(1, QStringLiteral("Say \"Hi\""), QStringLiteral("The \"Band\""), 59995);
    EXPECT_EQ(cue.Lines(), QStringList({QStringLiteral("REM DATE 2026"), QStringLiteral("REM COMMENT  \"Created in Orvanta\""),
                                        QStringLiteral("FILE \"show.mp3\" MP3"), QStringLiteral("  TRACK 01 AUDIO"),
                                        QStringLiteral("    TITLE \"Say 'Hi'\""),
                                        QStringLiteral("    PERFORMER \"The 'Band'\""),
                                        QStringLiteral("    INDEX 01 00:59:74")}));
    const QString file = orvanta::test::makeScratchDir(QStringLiteral("cue")) + QStringLiteral("/a.cue");
    QString error;
    ASSERT_TRUE(cue.Save(file, error)) << error.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBFREM DATE 2026\r\nREM COMMENT")) << bytes.left(40).toStdString();
    EXPECT_TRUE(bytes.endsWith("INDEX 01 00:59:74\r\n"));
}

// Formats 0 to 4 pick lame, oggenc, ffmpeg with ADTS output, flac and opusenc. lame gets the
// sample rate in kHz (192000 as 192.0, 22050 as 22.05) and a mono or stereo mode from the channel
// count. The other encoders are always told that two 16-bit channels come in, and are asked to
// down-mix when one channel is wanted. The flac line carries no bitrate, so 0 leaves no trace.
TEST(Mixdown, EncoderCommandLines)
{
    const struct
    {
        int Format, Bitrate, Chans, Rate;
        const char *Line;
    } lines[] = {
        {0, 256, 2, 192000, "lame -r -s 192.0 -b 256 -a -m s - ::s"},
        {0, 128, 1, 22050, "lame -r -s 22.05 -b 128 -a -m m - ::s"},
        {1, 96, 1, 192000, "oggenc -Q --raw --raw-rate=192000 --raw-chan=2 --raw-bits=16 --downmix -b 96 - -o ::s"},
        // Both declare the two channels delivered; the encoder down-mixes where it can.
        {2, 64, 1, 44100, "ffmpeg -loglevel -8 -f s16le -ac 2 -ar 44100 -i - -ac 1 -f adts -b:a 64k ::s"},
        {3, 0, 1, 48000, "flac -s -8 --channels=2 --bps=16 --sample-rate=48000 --force-raw-format --sign=signed "
                         "--endian=little -o ::s -"},
        {4, 32, 1, 8000, "opusenc --downmix-mono --bitrate 32 --raw --raw-bits=16 --raw-rate=8000 --raw-chan=2 "
                         "--ignorelength --raw-endianness 0 - ::s"},
    };
    for (const auto &l : lines)
        EXPECT_EQ(MixdownCommandLine(l.Format, l.Bitrate, l.Chans, l.Rate), QString::fromLatin1(l.Line)) << l.Format;
    // The output name is one argument whatever it holds.
    const QStringList args = MixdownEncoderArguments(0, 256, 2, 44100, QStringLiteral("/tmp/my show \"x\".mp3"), QString());
    EXPECT_EQ(args.constLast(), QStringLiteral("/tmp/my show \"x\".mp3"));
    EXPECT_EQ(args.constFirst(), QStringLiteral("lame"));
}

// Each tone lasts 4 s and overlaps the next by 1 s; tone i uses kMixHz[i % 5], so five tones use
// each frequency once.
constexpr int kMixToneMs = 4000;
constexpr int kMixFadeMs = 1000;
constexpr int kMixHz[] = {300, 700, 1100, 1500, 1900};

class MixdownWindow : public playertest::PlayerFixture
{
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        FDm = build(FFrame, FPages);
        FOut = orvanta::test::makeScratchDir(QStringLiteral("mixdown"));
    }
    void TearDown() override
    {
        teardown(FDm, FFrame);
        PlayerFixture::TearDown();
    }

    // Each item gets a generated tone file named after its frequency and length. Its Mix and
    // FadeOut of 1000 ms make consecutive items cross-fade over that span.
    void addTones(int ACount, int AToneMs)
    {
        for (int i = 0; i < ACount; ++i) {
            const QString fn = playertest::toneFile(QStringLiteral("Tone %1 %2ms.wav").arg(kMixHz[i % 5]).arg(AToneMs), kMixHz[i % 5],
                                                    AToneMs / 1000.0);
            auto it = std::make_unique<TPlaylistItem>();
            it->FN = fn;
            it->T.Filename = fn;
            it->Mix = kMixFadeMs;
            it->FadeOut = kMixFadeMs;
            FFrame.Playlist()->AddItem(std::move(it));
        }
    }

    // Opens the dialog, runs ABefore, renders to AFile and runs AThen with the dialog while it is still open.
    void render(const QString &AFile, const std::function<void(TMixdownFrm &)> &AThen,
                const std::function<void(TMixdownFrm &)> &ABefore = {})
    {
        // The file dialog handler is armed inside the mix-down dialog handler, before Render is
        // clicked, because both dialogs run modally. ShowMixdown blocks until the dialog closes;
        // ran then shows whether the handler reached its end or left early on a failed assertion.
        bool ran = false;
        orvanta::test::whenModal<TMixdownFrm>([&](TMixdownFrm &d) {
            if (ABefore)
                ABefore(d);
            orvanta::test::whenModal<QFileDialog>([&](QFileDialog &s) {
                s.selectFile(AFile);
                QMetaObject::invokeMethod(&s, "accept");
            });
            QTest::mouseClick(d.btRender, Qt::LeftButton);
            AThen(d);
            ran = true;
            d.btClose->click();
        });
        FWindows.ShowMixdown(nullptr);
        EXPECT_TRUE(ran);
    }

    // Also stops waiting once the dialog holds no renderer, so a render that ends without the Done
    // line does not sit out the whole timeout.
    static bool waitFinished(TMixdownFrm &d, int AMs)
    {
        return orvanta::test::settleUntil(
            [&d] { return d.mLog->toPlainText().contains(QStringLiteral("* Done *")) || !d.Renderer(); }, AMs);
    }

    playertest::Frame FFrame;
    playertest::Pages FPages;
    std::unique_ptr<TdmPlayer> FDm;
    orvanta::test::RecordingBoxes FBoxes{orvanta::IDOK};
    TSettingsSubDialogs FWindows{{}};
    QString FOut;
};

// Returns the child's standard error as text and, when AOut is given, its raw standard output.
QString mixdownRun(const QString &AProgram, const QStringList &AArgs, QByteArray *AOut = nullptr)
{
    const orvanta::test::ChildResult r = orvanta::test::runChild(AProgram, AArgs);
    if (AOut)
        *AOut = r.Out;
    return QString::fromUtf8(r.Err);
}

// "mm:ss:ff" back to ms.
qint64 mixdownCueMs(const QString &AIndexLine)
{
    // Takes the last space-separated field and splits it at the colons; frames become ms by
    // integer division. For example, 00:59:74 gives 59000 + 74 × 1000 / 75 = 59986, which is 9 ms
    // short of the 59995 that produced it and within the tolerances used below.
    const QStringList p = AIndexLine.section(QLatin1Char(' '), -1).split(QLatin1Char(':'));
    return p.value(0).toLongLong() * 60000 + p.value(1).toLongLong() * 1000 + p.value(2).toLongLong() * 1000 / 75;
}

TEST_F(MixdownWindow, FiveTonesWithCrossfadesBecomeOneMp3WithItsCueSheet)
{
    addTones(5, kMixToneMs);
    const QString file = FOut + QStringLiteral("/show five.mp3");
    QStringList log;
    qint64 mixedMs = 0;
    render(file, [&](TMixdownFrm &d) {
        ASSERT_TRUE(waitFinished(d, 60000)) << d.mLog->toPlainText().toStdString();
        ASSERT_TRUE(d.Renderer()->Finished()) << d.mLog->toPlainText().toStdString();
        mixedMs = d.Renderer()->TotalBytes() * 1000 / (44100 * 8);
        log = d.mLog->toPlainText().split(QLatin1Char('\n'));
        orvanta::test::saveScreenshots(d, QStringLiteral("mixdown_done"));
    });
    EXPECT_EQ(log.value(0), QStringLiteral("* Starting *"));
    EXPECT_EQ(log.constLast(), QStringLiteral("* Done *"));
    EXPECT_FALSE(QFile::exists(FOut + QStringLiteral("/.show five.mp3.part")));

    QFile cueFile(FOut + QStringLiteral("/show five.cue"));
    ASSERT_TRUE(cueFile.open(QIODevice::ReadOnly));
    // The byte order mark is dropped and the text split at CRLF. Three header lines plus four per
    // track give 23 lines, so track t's TITLE is at 4 + 4t and its INDEX at 6 + 4t.
    const QStringList cue = QString::fromUtf8(cueFile.readAll()).remove(QChar(0xFEFF)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(cue.size(), 3 + 5 * 4) << cue.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(cue[2], QStringLiteral("FILE \"show five.mp3\" MP3"));
    // Each track by its title (from its file name, having no tags), in the log as it starts and in the sheet.
    for (int t = 0; t < 5; ++t) {
        // Without tags, the title is the file name without its extension, and the log lists each
        // title on the line after * Starting * as its track begins.
        const QString title = QStringLiteral("Tone %1 4000ms").arg(kMixHz[t]);
        EXPECT_EQ(cue[4 + t * 4], QStringLiteral("    TITLE \"%1\"").arg(title));
        EXPECT_EQ(log.value(1 + t), title);
    }

    const double probedMs = orvanta::test::probedSeconds(file) * 1000;
    // Four overlaps of 1 s each shorten five 4 s tones to 16000 ms.
    const qint64 expectedMs = 5 * kMixToneMs - 4 * kMixFadeMs;
    EXPECT_NEAR(double(mixedMs), double(expectedMs), 50.0);
    EXPECT_NEAR(probedMs, double(mixedMs), 50.0);

    QByteArray pcm;
    mixdownRun(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), file,
                                   QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-ar"), QStringLiteral("44100"),
                                   QStringLiteral("-f"), QStringLiteral("f32le"), QStringLiteral("-")},
        &pcm);
    // The MP3 is decoded back to 32-bit float mono at 44100 Hz. Each level is measured over 44100
    // / 20 = 2205 samples, that is 50 ms, from the given time.
    std::vector<float> mono(std::size_t(pcm.size()) / 4);
    std::memcpy(mono.data(), pcm.constData(), mono.size() * 4);
    const auto level = [&mono](qint64 AFromMs, double AHz) {
        return enginetest::toneLevel(mono, int(AFromMs * 44100 / 1000), 44100 / 20, AHz, 1);
    };
    for (int t = 0; t < 5; ++t) {
        const qint64 at = mixdownCueMs(cue[3 + t * 4 + 3]);
        // Track t should start at t × 3000 ms: 0, 3000, 6000, 9000 and 12000.
        EXPECT_NEAR(double(at), double(t * (kMixToneMs - kMixFadeMs)), 30.0) << t;
        // The track's tone is absent just before its index and sets in just after it (fading in).
        if (at >= 70) {
            EXPECT_LT(level(at - 70, kMixHz[t]), 0.002) << t;
        }
        EXPECT_GT(level(at + 20, kMixHz[t]), 0.005) << t;
        EXPECT_GT(level(at + kMixFadeMs, kMixHz[t]), 0.2) << t;
    }
}

TEST_F(MixdownWindow, AnEmptyListGivesTheHeaderAloneAndRenderAgainStartsOver)
{
    // With no items the renderer still finishes, and its sheet holds just the three header lines.
    const QString file = FOut + QStringLiteral("/empty.ogg");
    render(file, [&](TMixdownFrm &d) {
        ASSERT_TRUE(waitFinished(d, 10000)) << d.mLog->toPlainText().toStdString();
        EXPECT_EQ(d.Renderer()->CueLines().size(), 3);
        EXPECT_TRUE(QFile::exists(FOut + QStringLiteral("/empty.cue")));
    });

    // A second render while the first runs: the first stops, leaving nothing behind, and the log starts over.
    addTones(5, 20000);
    // Tones of 20 s keep the first render running past the 100 ms wait. The marker line shows
    // whether the second Render click clears the log before starting again.
    const QString first = FOut + QStringLiteral("/first.mp3");
    render(first, [&](TMixdownFrm &d) {
        QTest::qWait(100);
        d.mLog->appendPlainText(QStringLiteral("marker"));
        const QString second = FOut + QStringLiteral("/second.mp3");
        orvanta::test::whenModal<QFileDialog>([&](QFileDialog &s) {
            s.selectFile(second);
            QMetaObject::invokeMethod(&s, "accept");
        });
        QTest::mouseClick(d.btRender, Qt::LeftButton);
        EXPECT_FALSE(d.mLog->toPlainText().contains(QStringLiteral("marker")));
        EXPECT_TRUE(d.mLog->toPlainText().startsWith(QStringLiteral("* Starting *")));
        // The helper closes the dialog after this wait, stopping the second render mid-way.
        // Afterwards neither finished file, neither .part file and neither sheet may exist.
        QTest::qWait(100);
    });
    // Closed mid-render: no half file under either name, no CUE sheet.
    for (const char *name : {"first.mp3", ".first.mp3.part", "first.cue", "second.mp3", ".second.mp3.part", "second.cue"})
        EXPECT_FALSE(QFile::exists(FOut + QLatin1Char('/') + QString::fromLatin1(name))) << name;
}

TEST_F(MixdownWindow, AnEncoderThatFailsLeavesNoFile)
{
    addTones(1, kMixToneMs);
    const QString file = FOut + QStringLiteral("/bad.ogg");
    // ABefore sets the format and bitrate before Render is clicked. The log must report the
    // encoder's end within 20 s, after which no output, partial file or sheet may remain.
    render(
        file,
        [&](TMixdownFrm &d) {
            EXPECT_TRUE(orvanta::test::settleUntil(
                [&d] { return d.mLog->toPlainText().contains(QStringLiteral("The encoder ended")); }, 20000))
                << d.mLog->toPlainText().toStdString();
        },
        [](TMixdownFrm &d) {
            d.cbFormat->setCurrentText(QStringLiteral("OGG"));
            d.cbBitrate->setCurrentText(QStringLiteral("1")); // oggenc refuses it
        });
    for (const char *name : {"bad.ogg", ".bad.ogg.part", "bad.cue"})
        EXPECT_FALSE(QFile::exists(FOut + QLatin1Char('/') + QString::fromLatin1(name))) << name;
}

TEST_F(MixdownWindow, StreamsCommandsAndLineInputsAreRefused)
{
    // Each round clears the playlist down to one playable tone plus one item the mix-down cannot
    // render: a stream URL, a command word, a line input or a .command file. Render must refuse
    // before any renderer exists, and the box list, cleared per round, must then hold exactly that
    // one error message.
    for (const char *item : {"http://127.0.0.1:1/stream", "stop", "line2.in", "/tmp/x.command"}) {
        FFrame.Playlist()->ClearPlaylist(cfAll);
        addTones(1, kMixToneMs);
        auto it = std::make_unique<TPlaylistItem>();
        it->FN = QString::fromLatin1(item);
        FFrame.Playlist()->AddItem(std::move(it));
        FBoxes.Shown.clear();
        orvanta::test::whenModal<TMixdownFrm>([&](TMixdownFrm &d) {
            QTest::mouseClick(d.btRender, Qt::LeftButton);
            EXPECT_EQ(d.Renderer(), nullptr);
            orvanta::test::saveScreenshots(d, QStringLiteral("mixdown_dialog"));
            d.btClose->click();
        });
        FWindows.ShowMixdown(nullptr);
        EXPECT_EQ(FBoxes.Shown, QStringList(QStringLiteral("Error: ") + QString::fromUtf8(kMixdownUnsupported))) << item;
    }
}

} // namespace
