// What the build puts beside the program for an installation: help pages for every topic a window asks
// for, the encoder presets, styles, button pictures and print templates; and a first start of the real
// program on a new data folder, after which a playlist prints with the copied template and a file converts
// with every copied preset through the real helper program.

#include "core/components/component_stream.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_ovstyle.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_sounddevice.h"
#include "core/settings/com_systemini.h"
#include "core/settings/help_pages.h"
#include "core/util/mz_utils_msgbox.h"
#include "frames/convert/encoder_presets.h"
#include "frames/playlist/playlist_print.h"
#include "frames/ui/frm_encprogress.h"
#include "no_sound_cards.h"
#include "child_process.h"
#include "modal_dialogs.h"
#include "test_env.h"
#include "test_files.h"
#include "tone_wav_util.h"
#include "wait.h"
#include "recording_boxes.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include <csignal>
#include <unistd.h>

namespace {

const QString kShippedDir = QStringLiteral(ORVANTA_PROGRAM_DIR "/");

// Every help topic a window of the program asks for: the "name.htm" texts of the sources, whatever their
// "::/" prefix or anchor.
QStringList helpTopicsOfTheSources()
{
    QStringList topics;
    const QRegularExpression literal(QStringLiteral("\"(?:::/)?([A-Za-z0-9_-]+\\.htm)(#[A-Za-z0-9_-]+)?\""));
    QDirIterator it(QStringLiteral(ORVANTA_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString text = QString::fromUtf8(readAll(it.next()));
        for (auto m = literal.globalMatch(text); m.hasNext();) {
            const QRegularExpressionMatch hit = m.next();
            const QString topic = hit.captured(1) + hit.captured(2);
            if (!topics.contains(topic))
                topics << topic;
        }
    }
    return topics;
}

// The page's text when AUrl names a shipped page whose anchor (if any) the page holds.
QString shippedPageText(const QUrl &AUrl, std::string &AWhy)
{
    if (!AUrl.isLocalFile()) {
        AWhy = "not a local file";
        return {};
    }
    const QString text = QString::fromUtf8(readAll(AUrl.toLocalFile()));
    if (text.isEmpty())
        AWhy = "no page";
    else if (AUrl.hasFragment() && !text.contains(QStringLiteral("id=\"%1\"").arg(AUrl.fragment())))
        AWhy = "no anchor " + AUrl.fragment().toStdString();
    return AWhy.empty() ? text : QString();
}

TEST(ShippedFiles, EveryHelpTopicOfTheWindowsOpensAShippedPageAtItsPart)
{
    const QString help = kShippedDir + QStringLiteral("Lang/En/help.chm");
    const QStringList topics = helpTopicsOfTheSources() + orvanta::HelpTopics();
    ASSERT_GT(topics.size(), 20) << "the sources' help topics were not found";
    for (const QString &topic : topics) {
        std::string why;
        const QUrl url = orvanta::HelpPageUrl(help + QStringLiteral("::/") + topic);
        shippedPageText(url, why);
        EXPECT_TRUE(why.empty()) << topic.toStdString() << ": " << why << " (" << url.toString().toStdString() << ")";
        // A topic the table knows never falls back to the contents.
        if (!orvanta::HelpPageForTopic(topic).isEmpty()) {
            EXPECT_FALSE(url.path().endsWith(QLatin1String("/index.htm"))) << topic.toStdString();
        }
    }
    // Help > Contents, and every link between the pages.
    const QUrl contents = orvanta::HelpPageUrl(help);
    EXPECT_TRUE(contents.path().endsWith(QLatin1String("/Lang/En/Help/index.htm"))) << contents.toString().toStdString();
    const QString folder = kShippedDir + QStringLiteral("Lang/En/Help/");
    const QRegularExpression link(QStringLiteral("href=\"([^\"#]+)(?:#([^\"]+))?\""));
    const QStringList pages = QDir(folder).entryList({QStringLiteral("*.htm")}, QDir::Files);
    ASSERT_GE(pages.size(), 7);
    for (const QString &page : pages) {
        const QString text = QString::fromUtf8(readAll(folder + page));
        EXPECT_TRUE(text.contains(QLatin1String("<html lang=\"en\">"))) << page.toStdString();
        for (auto m = link.globalMatch(text); m.hasNext();) {
            const QRegularExpressionMatch hit = m.next();
            QUrl target = QUrl::fromLocalFile(folder + hit.captured(1));
            if (!hit.captured(2).isEmpty())
                target.setFragment(hit.captured(2));
            std::string why;
            shippedPageText(target, why);
            EXPECT_TRUE(why.empty()) << page.toStdString() << " links " << hit.captured(0).toStdString() << ": " << why;
        }
    }
}

TEST(ShippedFiles, PresetsStylesPicturesAndTemplatesReadAsTheirReadersExpect)
{
    // Encoder presets: whole records, one for each Debian encoder, each with an output extension.
    QVector<orvanta::convert::TEncoderPreset> presets;
    QString error;
    ASSERT_TRUE(orvanta::convert::ReadEncoderPresets(kShippedDir + QStringLiteral("Presets/Encoder.prs"), presets, error))
        << error.toStdString();
    QStringList programs;
    for (const auto &p : presets) {
        EXPECT_FALSE(p.Ext.isEmpty()) << p.Name.toStdString();
        EXPECT_TRUE(p.Command.contains(QLatin1String("::s"))) << p.Name.toStdString();
        programs << p.Command.section(QLatin1Char(' '), 0, 0);
    }
    for (const char *program : {"lame", "oggenc", "opusenc", "flac", "ffmpeg"})
        EXPECT_TRUE(programs.contains(QLatin1String(program))) << program;

    // Styles: at least two, each read without a warning; the shipped button style has every picture.
    const QStringList styles = QDir(kShippedDir + QStringLiteral("Style")).entryList({QStringLiteral("*.ovstyle")}, QDir::Files);
    EXPECT_GE(styles.size(), 2);
    for (const QString &s : styles) {
        TOVStyle style;
        const orvanta::TStreamResult r = TextToComponent(readAll(kShippedDir + QStringLiteral("Style/") + s), &style);
        EXPECT_EQ(r.Status, orvanta::TStreamResult::Ok) << s.toStdString() << ": " << r.Error.toStdString();
        EXPECT_TRUE(r.Warnings.isEmpty()) << s.toStdString() << ": " << r.Warnings.join(u'\n').toStdString();
        EXPECT_EQ(style.PlaybackButtonStyle, QStringLiteral("Minimal")) << s.toStdString();
    }
    for (const char *button : {"play", "pause", "stop", "next", "prev", "repeat", "repeatlist", "break", "shuffle"})
        for (const char *state : {"", "_1", "_2", "_3"}) {
            const QString file = kShippedDir + QStringLiteral("Style/Minimal/%1%2.png").arg(QLatin1String(button), QLatin1String(state));
            EXPECT_FALSE(QImage(file).isNull()) << file.toStdString();
        }

    // Print templates: each holds its two markers in order.
    for (const auto &[file, start, end] :
         {std::tuple{"Templates/PrintPlaylist.htm", "<!--PLAYLISTITEMSTART-->", "<!--PLAYLISTITEMEND-->"},
          std::tuple{"Templates/PrintScheduler.htm", "<!--EVENTITEMSTART-->", "<!--EVENTITEMEND-->"}}) {
        const QByteArray text = readAll(kShippedDir + QLatin1String(file));
        EXPECT_GT(text.indexOf(start), 0) << file;
        EXPECT_GT(text.indexOf(end), text.indexOf(start)) << file;
    }
    EXPECT_TRUE(readAll(kShippedDir + QStringLiteral("Templates/nowplaying.txt")).contains("%currenttrack"));
}

// A program folder of its own: links to the built programs and to what the build ships, and a new id.
class ShippedFirstStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Prog = orvanta::test::makeScratchDir(QStringLiteral("shipped_prog")) + QLatin1Char('/');
        // The programs as hard links (a program finds its folder through its own path), the rest as links.
        for (const char *name : {"orvanta", "orvanta_guard", "orvanta_helper", "orvanta_taghelper"}) {
            const QString from = kShippedDir + QLatin1String(name);
            const QString to = Prog + QLatin1String(name);
            if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
                ASSERT_TRUE(QFile::copy(from, to)) << name;
            }
        }
        for (const char *name : {"Lang", "Presets", "Style", "Templates"})
            ASSERT_TRUE(QFile::link(kShippedDir + QLatin1String(name), Prog + QLatin1String(name))) << name;
        const QString uid = QStringLiteral("s") + QUuid::createUuid().toString(QUuid::Id128).left(10);
        writeFile(Prog + QStringLiteral("uid.ini"), QStringLiteral("[Settings]\r\nUID=%1\r\n").arg(uid).toLatin1());
        Data = orvanta::dataFolderFor(uid, false);
        OldData = DataFolder;
    }
    void TearDown() override
    {
        if (Proc.state() != QProcess::NotRunning) {
            Proc.kill();
            Proc.waitForFinished(10000);
        }
        SetConverterHelperProgram(QString());
        Profile = nullptr;
        DataFolder = OldData;
    }

    QString Prog, Data, OldData;
    QProcess Proc;
};

TEST_F(ShippedFirstStart, CopiesWhatShipsThenPrintsAPlaylistAndConvertsWithEveryPreset)
{
    // The only file before the first start: a main output without a sound card (no Profile folder yet, so
    // the start is the installation's first).
    {
        TSystemIni ini;
        useNoSoundCards(ini);
        ini.OutputDevice->Items(0)->DeviceID = QString::fromLatin1(kDeviceDecode);
        QDir().mkpath(Data);
        ASSERT_TRUE(ini.Save(Data + QStringLiteral("system.ini")));
    }
    ASSERT_FALSE(QFileInfo::exists(Data + QStringLiteral("Profile")));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    Proc.setProcessEnvironment(env);
    Proc.setProcessChannelMode(QProcess::ForwardedChannels);
    Proc.start(Prog + QStringLiteral("orvanta"), QStringList());
    ASSERT_TRUE(Proc.waitForStarted(10000));
    const auto startupLog = [this] { return QString::fromUtf8(readAll(Data + QStringLiteral("startuplog.txt"))); };
    ASSERT_TRUE(orvanta::test::settleUntil([&] { return startupLog().contains(QLatin1String("] All done")); }, 60000))
        << startupLog().toStdString();
    ::kill(pid_t(Proc.processId()), SIGTERM);
    ASSERT_TRUE(Proc.waitForFinished(30000));
    EXPECT_EQ(Proc.exitCode(), 0);
    EXPECT_FALSE(startupLog().contains(QLatin1String("Init error"), Qt::CaseInsensitive)) << startupLog().toStdString();

    for (const char *copied : {"Templates/PrintPlaylist.htm", "Templates/PrintScheduler.htm", "Templates/nowplaying.txt",
                               "Presets/Encoder.prs", "Style/Light.ovstyle", "Style/Dark.ovstyle", "Style/Minimal/play.png"})
        EXPECT_TRUE(QFileInfo(Data + QLatin1String(copied)).isFile()) << copied;

    // A playlist printed with the data folder's template: one row per track, every placeholder filled.
    DataFolder = Data;
    TProfileStd profile;
    Profile = &profile;
    QVector<orvanta::playlistview::TPrintRow> rows(2);
    rows[0].Entry.Artist = QStringLiteral("Nina & The Keys");
    rows[0].Entry.Title = QStringLiteral("Morning");
    rows[0].Entry.Duration = 185000;
    rows[0].TrackTitle = QStringLiteral("Nina & The Keys - Morning");
    rows[1].Entry.Artist = QStringLiteral("Orla");
    rows[1].Entry.Title = QStringLiteral("Tide <live>");
    rows[1].TrackTitle = QStringLiteral("Orla - Tide");
    QString error;
    ASSERT_TRUE(orvanta::playlistview::WritePlaylistPage(orvanta::playlistview::PlaylistPrintTemplateFileName(),
                                                         orvanta::playlistview::PlaylistPrintOutputFileName(), rows, true, error))
        << error.toStdString();
    const QByteArray page = readAll(Data + QStringLiteral("Temp/Playlist.htm"));
    EXPECT_TRUE(page.startsWith("\xEF\xBB\xBF<!DOCTYPE html>"));
    EXPECT_EQ(page.count("<tr><td class=\"num\">"), 2);
    EXPECT_TRUE(page.contains("<td class=\"num\">1</td><td></td><td>Nina &amp; The Keys</td><td>Morning</td>")) << page.constData();
    EXPECT_TRUE(page.contains("<td>Orla</td><td>Tide &lt;live&gt;</td>")) << page.constData();
    EXPECT_FALSE(page.contains("%index") || page.contains("%artist") || page.contains("ITEMSTART")) << page.constData();

    // Every copied preset converts a tone through the real helper into a file of the tone's length.
    QVector<orvanta::convert::TEncoderPreset> presets;
    ASSERT_TRUE(orvanta::convert::ReadEncoderPresets(orvanta::convert::EncoderPresetsFileName(), presets, error))
        << error.toStdString();
    ASSERT_GE(presets.size(), 5);
    const QString tone = Data + QStringLiteral("tone.wav");
    writeTone(tone, 2);
    SetConverterHelperProgram(Prog + QStringLiteral("orvanta_helper"));
    for (int i = 0; i < presets.size(); ++i) {
        const orvanta::convert::TEncoderPreset &p = presets[i];
        SCOPED_TRACE(p.Name.toStdString());
        const QString out = Data + QStringLiteral("converted/%1").arg(i);
        profile.enc_command = p.Command;
        profile.enc_ext = p.Ext;
        profile.enc_outdir = out;
        profile.enc_prsname = p.Name;
        orvanta::test::RecordingBoxes boxes{orvanta::IDOK};
        QPointer<TProgFrm> progress = new TProgFrm(nullptr, {tone});
        progress->Start();
        ASSERT_TRUE(orvanta::test::settleUntil([&] { return progress.isNull(); }, 120000));
        EXPECT_TRUE(boxes.Texts.isEmpty()) << boxes.Texts.join(u'\n').toStdString();
        const QString file = out + QStringLiteral("/tone.") + p.Ext;
        const double seconds = orvanta::test::probedSeconds(file);
        EXPECT_NEAR(seconds, 2.0, 0.1) << file.toStdString();
    }
}

} // namespace
