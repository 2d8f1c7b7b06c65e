/*
 * Drives the dialogs that create special playlist items: stream, line-in, speech, time, tones,
 * pause, track list and teaser, plus the repeat-protection and artist-separator settings. Each
 * dialog is opened on an item text or defaults, its controls are changed, and OK, Cancel or a menu
 * action is triggered. The test then checks the item text the dialog gives back and what it
 * stored. The fixture points Profile at a local profile and DataFolder at "/data/", restoring both
 * afterwards, and the teaser tests swap PlayerIni the same way.
 */
#include "player/ui/items/repeat_dialogs.h"
#include "player/ui/items/special_item_dialogs.h"
#include "player/ui/items/teaser_dialog.h"
#include "player/ui/items/teaser_settings_dialog.h"
#include "player/ui/items/tracklist_dialog.h"

#include "core/settings/com_datafolder.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "screenshots.h"
#include "test_env.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// TitleHistory is seeded so a test can see a new title put in front of it.
class ItemDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FOld = Profile;
        Profile = &Prof;
        FOldDir = DataFolder;
        DataFolder = QStringLiteral("/data/");
        Prof.TitleHistory = QStringLiteral("Old title");
    }
    void TearDown() override
    {
        Profile = FOld;
        DataFolder = FOldDir;
    }
    TProfileStd Prof;
    TProfileStd *FOld = nullptr;
    QString FOldDir;
};

} // namespace

// The stream dialog: an item opens split into its fields and comes back unchanged; a new podcast with no
// duration; an empty URL is refused; the title goes to the top of the history.
TEST_F(ItemDialogs, StreamDialog)
{
    // The "#3725" suffix is the duration in seconds: 3725 = 1 h 2 min 5 s. The first argument's
    // two CRLF lines fill the URL box.
    TStringQryFrm d(QStringLiteral("http://a #0\r\nhttp://b #5"), false, QStringLiteral("http://radio/live #3725"),
                    QStringLiteral("Live"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Enter URL"));
    EXPECT_EQ(d.edHours->value(), 1);
    EXPECT_EQ(d.edMinutes->value(), 2);
    EXPECT_EQ(d.edSeconds->value(), 5);
    EXPECT_EQ(d.cbURL->count(), 2);
    d.adjustSize();
    EXPECT_EQ(orvanta::test::saveScreenshots(d, QStringLiteral("item_stream_dialog")).size(), 2);
    d.OkButton()->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.Name(), QStringLiteral("http://radio/live #3725"));
    EXPECT_EQ(d.Title(), QStringLiteral("Live"));
    // The title is put before the old history, separated by CRLF.
    EXPECT_TRUE(Prof.TitleHistory.startsWith(QStringLiteral("Live\r\nOld title")));

    TStringQryFrm n(QString(), true, QString(), QString());
    // An empty URL is refused, so the dialog stays unaccepted.
    n.OkButton()->click();
    EXPECT_NE(n.result(), QDialog::Accepted);
    n.cbURL->setEditText(QStringLiteral("http://feeds/show 3"));
    EXPECT_EQ(n.edMinutes->value(), 3) << "a duration typed after the URL sets the minutes";
    n.edMinutes->setValue(0);
    n.chPodcast->setChecked(true);
    n.OkButton()->click();
    EXPECT_EQ(n.result(), QDialog::Accepted);
    // With podcast checked, the URL gets "podcast" and the duration of 0 seconds; the typed " 3"
    // has been taken over into the minutes.
    EXPECT_EQ(n.Name(), QStringLiteral("http://feeds/show podcast #0"));
}

// The other dialogs give the item texts of their fields.
TEST_F(ItemDialogs, LineInSpeechTimeTonesAndPause)
{
    TFrmAddLineIn l(false, QString(), QString());
    // Input index 2 gives "line3.in" under DataFolder, and 2:30 gives "#150" seconds.
    l.cbInput->setCurrentIndex(2);
    l.edMinutes->setValue(2);
    l.edSeconds->setValue(30);
    l.OkButton()->click();
    EXPECT_EQ(l.Name(), QStringLiteral("/data/line3.in #150"));

    // The speed "+x" is not a number, so the box shows 0. The line break in the text becomes a
    // space.
    TAddTTSFrm t(QStringLiteral("TTS=+x;Hello"));
    EXPECT_EQ(t.cbSpeed->currentText(), QStringLiteral("0"));
    t.cbSpeed->setCurrentText(QStringLiteral("-3"));
    t.mmText->setPlainText(QStringLiteral("Hello\nthere"));
    t.OkButton()->click();
    EXPECT_EQ(t.Name(), QStringLiteral("TTS=-3;Hello there"));

    Prof.LastTimeFolder = QStringLiteral("/sounds/time");
    TAddSayTimeFrm s;
    EXPECT_EQ(s.edFolder->text(), QStringLiteral("/sounds/time"));
    s.edFolder->setText(QString());
    // An empty folder still gives "saytime=" and clears the remembered LastTimeFolder.
    s.OkButton()->click();
    EXPECT_EQ(s.Name(), QStringLiteral("saytime="));
    EXPECT_EQ(Prof.LastTimeFolder, QString());

    TDTMFGenFrm g(QStringLiteral("DTMF=12"));
    EXPECT_EQ(g.edSequence->text(), QStringLiteral("12"));
    g.edSequence->setText(QStringLiteral("12#*z"));
    g.OkButton()->click();
    EXPECT_EQ(g.Name(), QStringLiteral("DTMF=12#*z"));

    TTimedPauseFrm p{QString(), QString()};
    // The pause box keeps 1 to 30000 seconds: 0 becomes 1 and 40000 becomes 30000.
    EXPECT_EQ(p.edSeconds->value(), 1);
    p.edSeconds->setValue(0);
    EXPECT_EQ(p.edSeconds->value(), 1);
    p.edSeconds->setValue(40000);
    EXPECT_EQ(p.edSeconds->value(), 30000);
    p.OkButton()->click();
    EXPECT_EQ(p.Name(), QStringLiteral("pause #30000"));
}

// The track-list dialog: items open in their mode and come back with the ordered rule applied; an empty
// source is refused; "Create event..." only for an ordered list with a source, returning the command in
// event mode.
TEST_F(ItemDialogs, TrackListDialog)
{
    struct Case
    {
        QString item, back;
    };
    // OK applies the ordered rule to the flags after '*': "*10" comes back as "*18" and "*4" as
    // "*C", while "*D" is unchanged.
    for (const Case &c : {Case{QStringLiteral("D:/Music/Rock*D"), QStringLiteral("D:/Music/Rock*D")},
                          Case{QStringLiteral("/m/list.m3u*10"), QStringLiteral("/m/list.m3u*18")},
                          Case{QStringLiteral("/m/a*4"), QStringLiteral("/m/a*C")}}) {
        TfrmAddTrackList d(c.item);
        d.btnOK->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(d.res, c.back);
    }
    TfrmAddTrackList r(QStringLiteral("D:/Music/Rock*D"));
    EXPECT_TRUE(r.rbRandom->isChecked());
    EXPECT_TRUE(r.chRecurse->isChecked());
    EXPECT_TRUE(r.chIgnoreRepeat->isEnabled());
    EXPECT_TRUE(r.btnCreateEvent->isHidden());
    EXPECT_FALSE(r.edPosition->isEnabled());
    // Switching to series shows "Create event..." and disables ignoring repeats.
    r.rbSeries->setChecked(true);
    EXPECT_FALSE(r.btnCreateEvent->isHidden());
    EXPECT_FALSE(r.chIgnoreRepeat->isEnabled());
    // With EventRes set, "Create event..." accepts with a "series advance" command for the item,
    // with its flags rewritten to "1C".
    r.EventRes = true;
    r.btnCreateEvent->click();
    EXPECT_EQ(r.result(), QDialog::Accepted);
    EXPECT_EQ(r.res, QStringLiteral("series advance D:/Music/Rock*1C"));

    // The dialog opens random by default; with no source, OK is refused and the event button stays
    // hidden.
    TfrmAddTrackList e{QString()};
    EXPECT_TRUE(e.rbRandom->isChecked());
    e.rbInOrder->setChecked(true);
    EXPECT_TRUE(e.btnCreateEvent->isHidden()) << "no source yet";
    e.btnOK->click();
    EXPECT_NE(e.result(), QDialog::Accepted);
}

// The teaser dialog: defaults, a round trip through the controls, presets saved and loaded by name, the
// empty menus, and a name that would leave the preset folder.
TEST_F(ItemDialogs, TeaserDialogAndPresets)
{
    // A scratch data folder lets presets be written to and read from disk.
    DataFolder = orvanta::test::makeScratchDir(QStringLiteral("teaser")) + QLatin1Char('/');
    TTeaserFrm d;
    EXPECT_EQ(d.GetTeaserString(), QStringLiteral("TEASER=|||P|10||4|R|5000|R"));
    ASSERT_EQ(d.mnLoad->actions().size(), 1);
    EXPECT_EQ(d.mnLoad->actions()[0]->text(), QStringLiteral("(no presets)"));
    EXPECT_FALSE(d.mnLoad->actions()[0]->isEnabled());
    EXPECT_FALSE(d.mnDelete->actions()[0]->isEnabled());

    // A folder ending in "*" turns on subfolders and shows the folder without the "*".
    const QString item = QStringLiteral("TEASER=/s.mp3|/t.mp3|/e.mp3|F|10|/music*|3|S|-7000|R");
    d.SetTeaserString(item);
    d.adjustSize();
    EXPECT_EQ(orvanta::test::saveScreenshots(d, QStringLiteral("teaser_dialog")).size(), 2);
    EXPECT_TRUE(d.chSubfolders->isChecked());
    EXPECT_EQ(d.edTrackFolder->text(), QStringLiteral("/music"));
    EXPECT_FALSE(d.uAutoHookLen->isEnabled());
    EXPECT_FALSE(d.uTracksAhead->isEnabled());
    EXPECT_EQ(d.GetTeaserString(), item);
    // A malformed string leaves the previous settings, so the same text comes back.
    d.SetTeaserString(QStringLiteral("TEASER=bad"));
    EXPECT_EQ(d.GetTeaserString(), item);

    d.SavePreset(QStringLiteral("Morning"));
    ASSERT_EQ(d.mnLoad->actions().size(), 1);
    EXPECT_EQ(d.mnLoad->actions()[0]->text(), QStringLiteral("Morning"));
    // A name that climbs out of the presets folder writes no file and adds no menu entry.
    d.SavePreset(QStringLiteral("../Outside"));
    EXPECT_FALSE(QFileInfo::exists(DataFolder + QStringLiteral("Presets/Outside.prs")));
    EXPECT_EQ(d.mnLoad->actions().size(), 1);

    // A new dialog finds the saved preset on disk. Loading restores the item text, and deleting it
    // leaves the empty menu.
    TTeaserFrm e;
    ASSERT_EQ(e.mnLoad->actions().size(), 1);
    e.mnLoad->actions()[0]->trigger();
    EXPECT_EQ(e.GetTeaserString(), item);
    e.mnDelete->actions()[0]->trigger();
    EXPECT_EQ(e.mnLoad->actions()[0]->text(), QStringLiteral("(no presets)"));
}

// The teaser editor's "Settings..." opens "Global Teaser Settings" on the player settings: seconds with one
// decimal shown from milliseconds, the limits of each box, OK stores and Cancel leaves everything.
TEST_F(ItemDialogs, TeaserEditorOpensTheGlobalTeaserSettings)
{
    TPlayerIni ini;
    TPlayerIni *old = PlayerIni;
    // PlayerIni points at a local ini for the test and is restored at the end.
    PlayerIni = &ini;
    ini.VOFadeIn = 400;
    ini.VOMix = 500;
    ini.VOExcludeLong = 1200000;
    ini.VOExFileTypes = true;
    ini.VOMinTrackRating = 3;
    TTeaserFrm d;
    ASSERT_NE(d.btnSettings, nullptr);
    // Opening the settings blocks in the modal dialog's own loop. The zero-delay shot runs inside
    // that loop, finds the dialog as the active modal widget, does the work and presses the chosen
    // button. Without a modal widget it does nothing.
    const auto answer = [](const std::function<void(TTeaserSettingsFrm &)> &AWork, QDialogButtonBox::StandardButton AButton) {
        QTimer::singleShot(0, [AWork, AButton] {
            auto *s = qobject_cast<TTeaserSettingsFrm *>(QApplication::activeModalWidget());
            if (!s)
                return;
            AWork(*s);
            s->findChild<QDialogButtonBox *>()->button(AButton)->click();
        });
    };
    QString title;
    double fadeIn = -1, longest = -1;
    int rating = -1;
    answer(
        [&](TTeaserSettingsFrm &s) {
            title = s.windowTitle();
            fadeIn = s.uFadeIn->value();
            longest = s.uLong->value();
            rating = s.nbMinRating->value();
            s.adjustSize();
            EXPECT_EQ(orvanta::test::saveScreenshots(s, QStringLiteral("teaser_settings_dialog")).size(), 2);
            s.uFadeIn->setValue(2.5);
            s.uMix->setValue(61);
            s.uLong->setValue(2500);
            s.chExcludeFT->setChecked(false);
            s.nbMinRating->setValue(11);
        },
        QDialogButtonBox::Ok);
    d.btnSettings->click();
    EXPECT_EQ(title, QStringLiteral("Global Teaser Settings"));
    // Milliseconds are shown as seconds: 400 → 0.4 and 1200000 → 1200.
    EXPECT_DOUBLE_EQ(fadeIn, 0.4);
    EXPECT_DOUBLE_EQ(longest, 1200);
    EXPECT_EQ(rating, 3);
    // Values are stored as milliseconds within each box's limits: 2.5 s → 2500, mix 61 → 60 s =
    // 60000, longest 2500 → 2000 s = 2000000. The rating of 11 is kept at 10.
    EXPECT_EQ(ini.VOFadeIn, 2500);
    EXPECT_EQ(ini.VOMix, 60000);
    EXPECT_EQ(ini.VOExcludeLong, 2000000);
    EXPECT_FALSE(ini.VOExFileTypes);
    EXPECT_EQ(ini.VOMinTrackRating, 10);

    answer([](TTeaserSettingsFrm &s) { s.uFadeOut->setValue(9); }, QDialogButtonBox::Cancel);
    d.btnSettings->click();
    EXPECT_EQ(ini.VOFadeOut, 300) << "Cancel stores nothing";
    PlayerIni = old;
}

// Repeat protection: an interval from the menu and its breakdown, the 14-day limit, OK writes all values and
// Cancel nothing; the artist separators go back one a line.
TEST_F(ItemDialogs, RepeatProtectionAndArtistSeparators)
{
    TPlayerIni ini;
    {
        // The scope ends the dialog after Save, so only Save can have written the ini.
        TfrmRepeat d(ini);
        // Row 0, the artist row, gets the interval 2160 from the menu.
        d.ChooseInterval(0, 2160);
        d.chRow[0]->setChecked(true);
        EXPECT_FALSE(d.lbRow[0]->isHidden());
        // The box caps at 14 days in minutes: 14 × 24 × 60 = 20160.
        d.edRow[1]->setValue(30000);
        EXPECT_EQ(d.edRow[1]->value(), 20160);
        // Rejecting writes nothing, so the artist time stays 0 until Save writes every row.
        d.reject();
        EXPECT_EQ(ini.DoNotRepeatArtistTime, 0);
        d.Save();
    }
    EXPECT_TRUE(ini.DoNotRepeatArtist);
    EXPECT_EQ(ini.DoNotRepeatArtistTime, 2160);
    EXPECT_EQ(ini.DoNotRepeatTrackTime, 20160);

    TMultipleArtistsFrm m(ini);
    EXPECT_FALSE(m.mmSeparators->isEnabled());
    m.chSeparate->setChecked(true);
    EXPECT_TRUE(m.mmSeparators->isEnabled());
    // Each line of the box becomes one separator in the list.
    m.mmSeparators->setPlainText(QStringLiteral("feat.\nvs"));
    m.Save();
    EXPECT_TRUE(ini.SeparateArtists);
    EXPECT_EQ(ini.ArtistSeparator, (QStringList{QStringLiteral("feat."), QStringLiteral("vs")}));
}
