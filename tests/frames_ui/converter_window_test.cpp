// The playlist view's "Convert file...": the converter dialog on the presets file, then the progress window
// running the real helper program on generated WAV files with the "lame" encoder; the outputs decode with
// ffprobe. Closing the window during the second file stops it and starts no third.

#include "edit_test_frame.h"
#include "settings_globals.h"
#include "engine_test_util.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "core/util/mz_utils_msgbox.h"
#include "frames/convert/encoder_presets.h"
#include "frames/ui/fr_playlist.h"
#include "frames/ui/frm_converter.h"
#include "frames/ui/frm_encprogress.h"
#include "frames/ui/playlist_tree.h"
#include "modal_dialogs.h"
#include "screenshots.h"
#include "test_env.h"
#include "recording_boxes.h"
#include "require_service.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>

#include <unistd.h>

namespace {

using namespace orvanta::convert;
using enginetest::kRate;
using enginetest::wavOf;

// Samples a 440 Hz sine at amplitude 0.3 for frame AFrame at kRate, used to fill the generated WAV
// files.
float tone(int AFrame)
{
    return 0.3f * float(std::sin(2.0 * M_PI * 440.0 * AFrame / kRate));
}

// Members are initialised in declaration order. oldData therefore saves DataFolder before SetUp
// changes it, and data ends in '/' while out does not.
struct ConverterFixture : testing::Test, orvanta::test::SettingsGlobals
{
    TEditTestFrame frame;
    QString oldData = DataFolder;
    QString data = orvanta::test::makeScratchDir(QStringLiteral("converter_data")) + QLatin1Char('/');
    QString out = orvanta::test::makeScratchDir(QStringLiteral("converter_out"));
    std::unique_ptr<TPlaylistFr> view;

    // Each test gets a scratch data folder holding a presets file with two records, FLAC first and
    // MP3 128 second; convert() relies on that order when it picks index 1.
    void SetUp() override
    {
        DataFolder = data;
        orvanta::resetLangStrings();
        SetConverterHelperProgram(QStringLiteral(ORVANTA_HELPER_PATH));
        QString error;
        ASSERT_TRUE(WriteEncoderPresets(EncoderPresetsFileName(),
                                        {{QStringLiteral("FLAC"), QStringLiteral("flac -s --force-raw-format - -o ::s"), QStringLiteral("flac")},
                                         {QStringLiteral("MP3 128"), QStringLiteral("lame -r -s %SR -b 128 --quiet - ::s"), QStringLiteral("mp3")}},
                                        error));
    }
    // The view goes first, while the helper and DataFolder are still the test's; then the globals
    // are restored.
    void TearDown() override
    {
        view.reset();
        SetConverterHelperProgram(QString());
        DataFolder = oldData;
    }

    // Three WAV files of ASeconds seconds are added to the list, and all are selected with the
    // last one focused. PullSelection copies that selection into the view, so "Convert file..."
    // covers all three.
    void showList(int ASeconds)
    {
        for (const char *n : {"a.wav", "b.wav", "c.wav"})
            frame.List.AddTrack(wavOf(QString::fromLatin1(n), ASeconds * kRate, tone), TPlaylistAddParams());
        view = std::make_unique<TPlaylistFr>(nullptr, frame);
        view->Init(nullptr);
        view->show();
        frame.Selected = {0, 1, 2};
        frame.Focused = 2;
        view->PullSelection();
    }

    // "Convert file..." with the MP3 preset and the output folder chosen in the converter; the window
    // that then converts.
    TProgFrm *convert(bool AGrab)
    {
        // Emitting the signal opens the playlist menu as a right click would; the wait allows up
        // to 2 s for it to show.
        Q_EMIT view->FLV->customContextMenuRequested(QPoint(20, 20));
        orvanta::test::settleUntil([this] { return view->PlaylistMenu->isVisible(); }, 2000);
        EXPECT_TRUE(view->mConvert->isEnabled());
        if (AGrab) {
            view->miTools1->popup(QPoint(200, 20));
            orvanta::test::settleUntil([this] { return view->miTools1->isVisible(); }, 2000);
            orvanta::test::saveScreenshots(*view->miTools1, QStringLiteral("playlist_tools_menu"));
            view->miTools1->hide();
        }
        view->PlaylistMenu->hide();
        // Registered before the action runs. It checks both presets are offered, picks MP3 128,
        // checks its command, points the output at out and presses OK.
        orvanta::test::whenModal<TConverterFrm>([this, AGrab](TConverterFrm &AForm) {
            EXPECT_EQ(AForm.cbcodec->count(), 2);
            AForm.cbcodec->setCurrentIndex(1);
            EXPECT_EQ(AForm.prscomm->text(), QStringLiteral("lame -r -s %SR -b 128 --quiet - ::s"));
            AForm.edto->setText(out);
            if (AGrab)
                orvanta::test::saveScreenshots(AForm, QStringLiteral("converter"));
            AForm.Button1->click();
        });
        view->mConvert->trigger();
        // The progress window is looked up as a child of the view; it is null if no conversion
        // started.
        return view->findChild<TProgFrm *>();
    }

    QStringList outputs() const
    {
        // Directories and hidden entries are included, so any leftover partial file or folder
        // would show up, sorted by name.
        return QDir(out).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
};

// Runs ffprobe on the file and returns true only for an mp3 longer than 1.5 s. A start failure, a
// nonzero exit or more than 30 s count as false.
bool ffprobeDecodes(const QString &AFile)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                        QStringLiteral("format=format_name,duration"), QStringLiteral("-of"),
                                        QStringLiteral("csv=p=0"), AFile});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return false;
    // With csv=p=0 the output is one line such as "mp3,2.0", split into format and duration.
    const QStringList f = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char(','));
    return f.size() == 2 && f[0] == QLatin1String("mp3") && f[1].toDouble() > 1.5;
}

} // namespace

TEST_F(ConverterFixture, ThreeFilesConvertInTurnWithTheLamePreset)
{
    // Files of 2 s each, short enough for the whole run to finish quickly.
    showList(2);
    QPointer<TProgFrm> progress = convert(true);
    ASSERT_TRUE(progress);
    // The first caption is read at once, then every title change is appended, so captions ends up
    // with each file's step in order.
    QStringList captions{progress->windowTitle()};
    bool grabbed = false;
    QObject::connect(progress, &QWidget::windowTitleChanged, progress, [&](const QString &ATitle) { captions << ATitle; });
    // One screenshot, the first time the bar passes 20.
    QObject::connect(progress->ProgressBar1, &QProgressBar::valueChanged, progress, [&](int AValue) {
        if (!grabbed && AValue > 20) {
            grabbed = true;
            orvanta::test::saveScreenshots(*progress, QStringLiteral("encoding_progress"));
        }
    });
    EXPECT_EQ(progress->Label2->text(), QStringLiteral("MP3 128"));
    // The window deletes itself when it has finished, which the QPointer shows as null; the wait
    // allows up to 120 s.
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return progress.isNull(); }, 120000));
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Encoding file 1 of 3..."), QStringLiteral("Encoding file 2 of 3..."),
                                     QStringLiteral("Encoding file 3 of 3...")}));
    EXPECT_TRUE(grabbed);
    EXPECT_EQ(outputs(), (QStringList{QStringLiteral("a.mp3"), QStringLiteral("b.mp3"), QStringLiteral("c.mp3")}));
    for (const QString &f : outputs())
        EXPECT_TRUE(ffprobeDecodes(QDir(out).filePath(f))) << f.toStdString();
    // The chosen preset name and output folder are kept in the profile.
    EXPECT_EQ(prof.enc_prsname, QStringLiteral("MP3 128"));
    EXPECT_EQ(prof.enc_outdir, out);
}

TEST_F(ConverterFixture, ClosingDuringTheSecondFileStopsItAndStartsNoThird)
{
    // Files of 30 s each, so the second file is still encoding when the window is closed.
    showList(30);
    QPointer<TProgFrm> progress = convert(false);
    ASSERT_TRUE(progress);
    QStringList captions{progress->windowTitle()};
    QObject::connect(progress, &QWidget::windowTitleChanged, progress, [&](const QString &ATitle) {
        captions << ATitle;
        if (ATitle == QLatin1String("Encoding file 2 of 3..."))
            QMetaObject::invokeMethod(progress, [&] { progress->close(); }, Qt::QueuedConnection);
    });
    // The window is first hidden while it stops the running file, and only then deleted.
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return !progress.isNull() && progress->isHidden(); }, 120000));
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return progress.isNull(); }, 120000));
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Encoding file 1 of 3..."), QStringLiteral("Encoding file 2 of 3..."),
                                     QStringLiteral("Encoding file 2 of 3... [terminating]")}));
    // The first file is in place; the second was stopped and left nothing behind, the third never started.
    EXPECT_EQ(outputs(), QStringList{QStringLiteral("a.mp3")});
}

TEST_F(ConverterFixture, FailuresLeaveNothingBehindAndAreNamed)
{
    showList(1);
    // The source is a.wav from showList; notes.wav is written beside it with text that is not
    // audio.
    const QString source = frame.List.GetPlaylistItem(0)->FN;
    const QString sourceDir = QFileInfo(source).absolutePath();
    const QString text = QFileInfo(source).absoluteDir().filePath(QStringLiteral("notes.wav"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not audio at all");
    }
    // Each case names a command, an output folder and an extension that make one file fail,
    // together with a phrase the error box must contain.
    struct Case {
        const char *name;
        QString file, command, outdir, ext;
        const char *reason;
        QString helper = QStringLiteral(ORVANTA_HELPER_PATH);
    } cases[] = {
        {"encoder fails", source, QStringLiteral("lame --no-such-option - ::s"), out, QStringLiteral("mp3"), "the encoder failed"},
        {"no encoder", source, QStringLiteral("no-such-encoder-program - ::s"), out, QStringLiteral("mp3"), "cannot start the encoder"},
        {"output is the source", source, QStringLiteral("lame -r -s %SR - ::s"), sourceDir, QStringLiteral("wav"), "replace the source"},
        {"not audio", text, QStringLiteral("lame -r -s %SR - ::s"), out, QStringLiteral("mp3"), "cannot decode"},
        {"no helper", source, QStringLiteral("lame -r -s %SR - ::s"), out, QStringLiteral("mp3"), "ended without a report",
         out + QStringLiteral("/no-such-helper")},
    };
    // Size and listing are taken after notes.wav exists, so each case must leave the source folder
    // exactly as it was.
    const qint64 sourceSize = QFileInfo(source).size();
    const QStringList sourceFiles = QDir(sourceDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const Case &c : cases) {
        // A new recorder for each case answers OK to every box, so each case sees only its own
        // message.
        orvanta::test::RecordingBoxes boxes{orvanta::IDOK};
        // The profile is set directly and the window started by hand, without the converter
        // dialog.
        prof.enc_command = c.command;
        prof.enc_outdir = c.outdir;
        prof.enc_ext = c.ext;
        SetConverterHelperProgram(c.helper);
        QPointer<TProgFrm> progress = new TProgFrm(view.get(), {c.file});
        progress->Start();
        // Waits until the window is gone and a box was shown, up to 60 s for each case.
        ASSERT_TRUE(orvanta::test::settleUntil([&] { return progress.isNull() && !boxes.Texts.isEmpty(); }, 60000)) << c.name;
        ASSERT_EQ(boxes.Texts.size(), 1) << c.name;
        EXPECT_TRUE(boxes.Texts[0].contains(c.file)) << c.name;
        EXPECT_TRUE(boxes.Texts[0].contains(QLatin1String(c.reason))) << c.name << ": " << boxes.Texts[0].toStdString();
        EXPECT_TRUE(outputs().isEmpty()) << c.name;
        EXPECT_EQ(QDir(sourceDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), sourceFiles) << c.name;
    }
    EXPECT_EQ(QFileInfo(source).size(), sourceSize); // the source is whole
}

// The encoder reads its input through a large stdio buffer, as the player's encoders do (through the default
// 4 KiB one lame read its pipe twice per frame); its own output file stays buffered as usual.
TEST_F(ConverterFixture, EncoderGetsALargeInputBuffer)
{
    // Skips the test unless the coreutils stdbuf library is installed in one of the two usual
    // places.
    ORVANTA_REQUIRE_SERVICE(::access("/usr/libexec/coreutils/libstdbuf.so", R_OK) == 0
                                || ::access("/usr/lib/coreutils/libstdbuf.so", R_OK) == 0,
                            "no coreutils stdbuf library here");
    showList(1);
    const QString script = data + QStringLiteral("env-encoder.sh");
    const QString seen = data + QStringLiteral("env.txt");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes the _STDBUF_I and _STDBUF_O variables, or "unset", to its first
        // argument and copies its input to its second.
        f.write("#!/bin/sh\nprintf '%s|%s' \"${_STDBUF_I-unset}\" \"${_STDBUF_O-unset}\" > \"$1\"\nexec cat > \"$2\"\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    orvanta::test::RecordingBoxes boxes{orvanta::IDOK};
    // ::s stands where the output path goes; the script receives it as its second argument, as the
    // a.raw check below shows.
    prof.enc_command = script + QLatin1Char(' ') + seen + QStringLiteral(" ::s");
    prof.enc_outdir = out;
    prof.enc_ext = QStringLiteral("raw");
    QPointer<TProgFrm> progress = new TProgFrm(view.get(), {frame.List.GetPlaylistItem(0)->FN});
    progress->Start();
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return progress.isNull(); }, 60000));
    EXPECT_TRUE(boxes.Texts.isEmpty()) << boxes.Texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(outputs(), QStringList{QStringLiteral("a.raw")});
    QFile f(seen);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The input buffer is set to 65536 bytes (64 KiB) and the output buffer is left unset.
    EXPECT_EQ(f.readAll(), QByteArray("65536|unset"));
}

TEST_F(ConverterFixture, ADamagedPresetsFileIsReportedAndNeverWrittenBack)
{
    const QString file = EncoderPresetsFileName();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::Append));
    // Appends a fragment after the valid records, so the file ends in a partial record.
    f.write("partial");
    f.close();
    // The damaged file's bytes, compared at the end to show it was never rewritten.
    const QByteArray before = [&] {
        QFile r(file);
        return r.open(QIODevice::ReadOnly) ? r.readAll() : QByteArray();
    }();
    showList(1);
    orvanta::test::RecordingBoxes boxes{orvanta::IDOK};
    // The converter opens twice, first closed with Button2 and then with Button1. Each time a
    // preset name is typed and Button8 pressed, and ShowConverter returns true only for Button1.
    for (const bool ok : {false, true}) {
        orvanta::test::whenModal<TConverterFrm>([ok](TConverterFrm &AForm) {
            EXPECT_EQ(AForm.cbcodec->count(), 2); // the whole records are offered
            AForm.prsname->setText(QStringLiteral("new"));
            AForm.Button8->click();
            (ok ? AForm.Button1 : AForm.Button2)->click();
        });
        const bool confirmed = ShowConverter(view.get());
        EXPECT_EQ(confirmed, ok);
    }
    // Two boxes over the two openings; the first reports the load error and names the partial
    // record.
    ASSERT_EQ(boxes.Texts.size(), 2);
    EXPECT_TRUE(boxes.Texts[0].startsWith(QStringLiteral("ERROR: Cannot load encoder presets!")));
    EXPECT_TRUE(boxes.Texts[0].contains(QStringLiteral("partial record")));
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before); // never written back, not even on OK
}
