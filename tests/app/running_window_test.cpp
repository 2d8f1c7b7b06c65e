// The main window as the program runs it, in this process: the program's own modules in their order (the
// broadcasting side with its played history, the player data module, the window and its stages), the
// shipped English language file beside the program, a ":decode" main output, and a playlist handed over on
// the command line. What an operator reads on the console, and the library's pages beside the playlist, are
// checked on this running window.

#include "app/startup/tag_edit_init.h"
#include "app/ui/broadcast_install.h"
#include "mainwindow/ui/plmain_stages.h"
#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "controls/mz_button.h"
#include "controls/now_playing_bar.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_sounddevice.h"
#include "core/settings/com_systemini.h"
#include "no_sound_cards.h"
#include "core/util/mz_datetime.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/shutdown_flag.h"
#include "core/util/startup_log.h"
#include "library/ui/explorer_actions.h"
#include "library/ui/fr_fileexplorer.h"
#include "library/ui/fr_fileinfo.h"
#include "mainwindow/pages/page_frame.h"
#include "mainwindow/ui/main_transport.h"
#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/main_left_panel.h"
#include "mainwindow/ui/main_onair_panel.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "player/tracklist_unit.h"
#include "qstring_print.h"
#include "screenshots.h"
#include "test_env.h"
#include "test_files.h"
#include "tone_wav_util.h"
#include "wait.h"
#include "recording_boxes.h"
#include "main_window_harness.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

bool hasCyrillic(const QString &AText)
{
    for (const QChar c : AText)
        if (c.unicode() >= 0x0400 && c.unicode() <= 0x052F)
            return true;
    return false;
}

class RunningWindow : public orvanta::test::MainWindowHarness
{
protected:
    void SetUp() override
    {
        Boxes.Answer = orvanta::IDNO;
        TrackList = true;
        // The language files the build installed beside the program.
        openRunningProgram(QStringLiteral("running"));
        if (HasFatalFailure())
            return;

        Music = orvanta::test::makeScratchDir(QStringLiteral("running-music")) + QLatin1Char('/');
        QByteArray m3u("#EXTM3U\r\n");
        for (const auto &[name, ms] : {std::pair{"Alpha", 6000}, std::pair{"Beta", 9000}, std::pair{"Gamma", 12000}}) {
            writeTone(Music + QLatin1String(name) + QStringLiteral(".wav"), ms / 1000.0);
            m3u += (Music + QLatin1String(name)).toUtf8() + ".wav\r\n";
        }
        writeFile(Music + QStringLiteral("list.m3u"), m3u);

        startRunningWindow({QStringLiteral("list"), Music + QStringLiteral("list.m3u")});
        Form->resize(1200, 700);
        Form->show();
        ASSERT_TRUE(orvanta::test::settleIdleUntil([this] { return runningStagesDone(); }, 20000));
    }
    TPlaylist *playlist() const { return Form->PlaylistPage() ? Form->PlaylistPage()->Playlist() : nullptr; }
    // The time labels and page statistics as the window's timer refreshes them.
    void tick()
    {
        Form->OnAir->maintimerTimer();
        Form->OnAir->UpdateTimeLabels();
        QCoreApplication::processEvents();
    }

    QString Music;
};

TEST_F(RunningWindow, FooterNextItemLastItemAndTimeLeftFollowThePlaylist)
{
    TPlaylist *pl = playlist();
    ASSERT_NE(pl, nullptr);
    ASSERT_EQ(pl->Count(), 3);
    const QString tracks = LangStrings[3];
    const QString left = LangStrings[22] + QLatin1Char(' ');
    const QString d = LangStrings[51];

    // The default profile's file types mix 2.5 s into the next item: every item but the last counts that
    // much shorter (6 + 9 + 12 s less two overlaps).
    struct Row
    {
        const char *Step;
        QString Footer;
        QString Next;
        QString Last;
        int Current;       // the playing (paused) item, -1 none
        qint64 CurrentMs;  // its length less the mix overlap; the paused position is taken off it
        qint64 AfterMs;    // what follows it
    };
    const QString footer = tracks + QStringLiteral(": 3 [00:22]");
    const Row rows[] = {
        {"loaded, stopped", footer, QStringLiteral("Alpha"), QString(), -1, 0, 22000},
        {"first item playing", footer, QStringLiteral("Beta"), QString(), 0, 3500, 18500},
        {"second item playing", footer, QStringLiteral("Gamma"), QStringLiteral("Alpha"), 1, 6500, 12000},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.Step);
        if (r.Current == 0) {
            Form->PlaylistPage()->SelectOnly(0);
            Form->Transport->SpeedButton2->Click();
        } else if (r.Current == 1) {
            Form->Transport->SpeedButton3->Click(); // resume
            Form->Transport->SpeedButton8->Click(); // next
        }
        if (r.Current >= 0) {
            ASSERT_TRUE(orvanta::test::settleIdleUntil([&] {
                return MainPlayer->PlaybackState() == psPlay && pl->CurrentTrack() == pl->GetPlaylistItem(r.Current)
                       && MainPlayer->PlaybackPos() > 0;
            }, 20000));
            Form->Transport->SpeedButton3->Click();
            ASSERT_EQ(MainPlayer->PlaybackState(), psPause);
        }
        // The lengths come from the track-info loader; the texts follow as they arrive.
        EXPECT_TRUE(orvanta::test::settleIdleUntil([&] {
            tick();
            return Form->lbTracks->text() == r.Footer && Form->OnAir->lNextTrack->Title() == r.Next;
        }, 10000)) << Form->lbTracks->text().toStdString() << " / " << Form->OnAir->lNextTrack->Title().toStdString();
        const qint64 pos = r.Current >= 0 ? MainPlayer->PlaybackPos() : 0;
        tick();
        EXPECT_EQ(Form->Label29->text(), left + FormatDuration(qMax<qint64>(0, r.CurrentMs - pos) + r.AfterMs, d));
        EXPECT_TRUE(Form->Label29->isVisibleTo(Form.get()));
        EXPECT_EQ(Form->OnAir->lbLastPlayed->Title(), r.Last);
    }
    orvanta::test::saveScreenshots(*Form, QStringLiteral("main_window_running"));
}

// The share of a rendering's pixels that the picture covers, and whether a dark glyph is drawn on it. An
// unavailable button is painted faded, so its picture counts from a lower opacity.
struct PictureCheck
{
    double Covered = 0;
    bool Glyph = false;
};

PictureCheck checkPicture(QWidget &AButton, qreal ARatio)
{
    const int minAlpha = AButton.isEnabled() ? 200 : 80;
    QImage img(AButton.size() * ARatio, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(ARatio);
    img.fill(Qt::transparent);
    AButton.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    PictureCheck out;
    qint64 covered = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = qUnpremultiply(img.pixel(x, y));
            if (qAlpha(c) > minAlpha) {
                ++covered;
                out.Glyph = out.Glyph || qGray(c) < 0x60;
            }
        }
    out.Covered = double(covered) / (img.width() * img.height());
    return out;
}

TEST_F(RunningWindow, TransportButtonsKeepTheirPictureInEveryState)
{
    const QList<TMzButton *> buttons{Form->Transport->SpeedButton2, Form->Transport->SpeedButton3, Form->Transport->SpeedButton4, Form->Transport->SpeedButton8,
                                     Form->Transport->btPrevTrack, Form->Transport->btRepeat, Form->Transport->btBreak, Form->Transport->btShuffle,
                                     Form->Transport->btRepeatList};
    const QPoint inside(5, 5);
    const QPoint outside(-20, -20);
    for (TMzButton *b : buttons) {
        const bool wasDown = b->Down();
        const bool wasEnabled = b->isEnabled();
        b->setEnabled(true);
        const std::pair<const char *, std::function<void()>> states[] = {
            {"normal", [&] { QEvent leave(QEvent::Leave); QCoreApplication::sendEvent(b, &leave); }},
            {"hover", [&] {
                 QEnterEvent enter(inside, inside, b->mapToGlobal(inside));
                 QCoreApplication::sendEvent(b, &enter);
             }},
            {"pressed", [&] { QTest::mousePress(b, Qt::LeftButton, Qt::NoModifier, inside); }},
            // Released away from the button: no click, the pointer still counted over it.
            {"after a click", [&] { QTest::mouseRelease(b, Qt::LeftButton, Qt::NoModifier, outside); }},
            {"disabled", [&] {
                 QEvent leave(QEvent::Leave);
                 QCoreApplication::sendEvent(b, &leave);
                 b->setEnabled(false);
             }},
        };
        for (const auto &[state, enter] : states) {
            enter();
            for (qreal ratio : {1.0, 2.0}) {
                const PictureCheck c = checkPicture(*b, ratio);
                EXPECT_GT(c.Covered, 0.8) << b->objectName().toStdString() << " " << state << " @" << ratio;
                EXPECT_TRUE(c.Glyph) << b->objectName().toStdString() << " " << state << " @" << ratio;
            }
        }
        b->setEnabled(wasEnabled);
        if (b->Down() != wasDown)
            b->SetDown(wasDown);
    }
    orvanta::test::saveScreenshots(*Form->Transport->SpeedButton2->parentWidget(), QStringLiteral("transport_buttons"));
}

TEST_F(RunningWindow, AnEnglishDesktopSeesNoCyrillicText)
{
    EXPECT_EQ(SystemIni->GetLangDir(), QStringLiteral("En"));
    for (int i = 0; i < LangStringCount; ++i)
        EXPECT_FALSE(hasCyrillic(LangStrings[i])) << "s" << i << ": " << LangStrings[i].toStdString();
    tick();
    QStringList texts{Form->windowTitle()};
    for (const QWidget *w : Form->findChildren<QWidget *>()) {
        texts << w->toolTip() << w->windowTitle() << w->accessibleName();
        if (const auto *l = qobject_cast<const QLabel *>(w))
            texts << l->text();
        if (const auto *b = qobject_cast<const QAbstractButton *>(w))
            texts << b->text();
        if (const auto *m = qobject_cast<const QMenu *>(w))
            texts << m->title();
        if (const auto *bar = qobject_cast<const TNowPlayingBar *>(w))
            texts << bar->Title();
    }
    for (const QAction *a : Form->findChildren<QAction *>())
        texts << a->text() << a->toolTip();
    for (const QString &t : texts)
        EXPECT_FALSE(hasCyrillic(t)) << t.toStdString();
    EXPECT_TRUE(Boxes.Texts.isEmpty()) << Boxes.Texts.join(QLatin1Char('\n')).toStdString();
}

} // namespace

TEST_F(RunningWindow, LibraryPagesFollowTheFocusedItemAndAddFilesToThePlaylist)
{
    using namespace orvanta::library;
    auto *info = Form->LeftPanel->pnFileInfo->findChild<TFileInfoFr *>();
    auto *explorer = Form->LeftPanel->TabSheet1->findChild<TFileExplorerFr *>();
    ASSERT_NE(info, nullptr);
    ASSERT_NE(explorer, nullptr);
    ASSERT_TRUE(info->isVisible());

    // The strip takes the field colour of the window's look.
    Form->LeftPanel->pnFileInfo->setProperty("FieldColor", quint32(0x0000FF));
    EXPECT_EQ(info->findChild<QLineEdit *>(QStringLiteral("artist"))->palette().color(QPalette::Text), QColor(Qt::red));

    // The strip follows the focused item of the displayed page.
    QSignalSpy handled(info, &TFileInfoFr::ResultHandled);
    Form->PlaylistPage()->SelectOnly(1);
    ASSERT_TRUE(orvanta::test::settleIdleUntil([&] { return !handled.isEmpty(); }, 10000));
    EXPECT_EQ(info->InfoFileName(), Music + QStringLiteral("Beta.wav"));
    EXPECT_TRUE(handled.last().at(1).toBool());
    EXPECT_TRUE(info->findChild<QLabel *>(QStringLiteral("mpinfo"))->text().startsWith(QStringLiteral("WAV ")));

    // The explorer adds a file after the page's selection.
    Form->LeftPanel->PageControl1->setCurrentWidget(Form->LeftPanel->TabSheet1);
    explorer->SetFolder(Music);
    QAbstractItemModel *m = explorer->List()->model();
    QModelIndex gamma;
    ASSERT_TRUE(orvanta::test::settleIdleUntil([&] {
        for (int r = 0; r < m->rowCount(explorer->List()->rootIndex()); ++r)
            if (m->index(r, 0, explorer->List()->rootIndex()).data().toString() == QLatin1String("Gamma.wav"))
                gamma = m->index(r, 0, explorer->List()->rootIndex());
        return gamma.isValid();
    }, 5000));
    explorer->List()->setCurrentIndex(gamma);
    QTest::keyClick(explorer->List(), Qt::Key_Insert);
    ASSERT_EQ(playlist()->Count(), 4);
    EXPECT_EQ(playlist()->GetPlaylistItem(2)->FN, Music + QStringLiteral("Gamma.wav"));
    EXPECT_EQ(Profile->ExplorerPath, Music.chopped(1));

    // "Cue Bench..." starts the track-editing tool of the program folder with the file (a stand-in here).
    const QString tool = Prog + QStringLiteral("CueBench");
    writeFile(tool, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\nexit 1\n");
    QFile(tool).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    explorer->List()->setCurrentIndex(gamma);
    explorer->Actions().CueBench1->trigger();
    ASSERT_TRUE(orvanta::test::settleIdleUntil([&] { return QFile::exists(tool + QStringLiteral(".args")); }, 10000));
    QFile args(tool + QStringLiteral(".args"));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(args.readLine()).trimmed(), Music + QStringLiteral("Gamma.wav"));
    orvanta::test::saveScreenshots(*Form->LeftPanel->pnLeft, QStringLiteral("library_pages_left_panel"));
}
