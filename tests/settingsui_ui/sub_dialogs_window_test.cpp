// The settings sub-dialogs offscreen, driven by keyboard and mouse: hot-key captures, the crossfade groups,
// the auto-intro list and editor, and the advanced table reached through the settings-windows seam. Grabs
// of each for a reviewer.

#include "core/settings/com_datafolder.h"
#include "core/settings/com_filetypes.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_lists.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_profileitems.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/settings/com_systemini.h"
#include "core/util/mz_utils_msgbox.h"
#include "library/ui/frm_taglist.h"
#include "library/ui/mz_tags_list.h"
#include "modal_dialogs.h"
#include "qstring_print.h"
#include "screenshots.h"
#include "settingsui/ui/frm_advancedsettings.h"
#include "settingsui/ui/frm_autointro.h"
#include "settingsui/ui/frm_crossfades.h"
#include "settingsui/ui/frm_hotkey.h"
#include "settingsui/ui/mz_hot_key.h"
#include "settingsui/ui/settings_sub_dialogs.h"
#include "test_env.h"
#include "recording_boxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTest>
#include <QStyleOptionButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace orvanta;

namespace {

// Each test gets a fresh TSystemIni, TPlayerIni and TProfileStd, owned by the fixture and made the
// global SystemIni, PlayerIni and Profile, so every window opened through SettingsWindows() edits
// only these objects. SetUp and TearDown bracket that swap, restoring the previous globals,
// ProfileFileName and the default locale. FBoxes collects the texts of message boxes in Shown and
// answers them with Answer, so no box waits for a person in the offscreen run.
class SubDialogs : public testing::Test
{
protected:
    // The old pointers, file name and locale are saved before the globals are overwritten; in the
    // other order TearDown would write the fixture's own objects back as the "old" ones.
    void SetUp() override
    {
        FOldProfile = Profile;
        FOldPlayer = PlayerIni;
        FOldSystem = SystemIni;
        FOldProfileFile = ProfileFileName;
        FOldLocale = QLocale();
        PlayerIni = FPlayer.get();
        SystemIni = FSystem.get();
        Profile = FProfile.get();
        resetLangStrings();
    }
    // Any hot-key or crossfade window still open is deleted while the fixture's profile is still
    // the global one, so a window left behind by a failed assertion is gone before the pointers it
    // was editing are switched back.
    void TearDown() override
    {
        if (TfrmHK *w = OpenHotKeysWindow())
            delete w;
        if (TCrossfadeFrm *w = OpenCrossfadesWindow())
            delete w;
        QLocale::setDefault(FOldLocale);
        Profile = FOldProfile;
        PlayerIni = FOldPlayer;
        SystemIni = FOldSystem;
        ProfileFileName = FOldProfileFile;
    }
    // ASSERT_TRUE in a void helper returns only from the helper: a window that is never exposed
    // fails the test, but the caller keeps running.
    static void show(QWidget *AWindow)
    {
        AWindow->show();
        AWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(AWindow));
    }
    // The stored value of hot-key item AItem; the tests below read a positive value as a key that
    // is on, the same value negated as that key switched off, and 0 as no key at all.
    int hotKey(int AItem) const { return FProfile->HotKeys->Items(AItem)->Value; }

    std::unique_ptr<TSystemIni> FSystem = std::make_unique<TSystemIni>();
    std::unique_ptr<TPlayerIni> FPlayer = std::make_unique<TPlayerIni>();
    std::unique_ptr<TProfileStd> FProfile = std::make_unique<TProfileStd>();
    // Shown collects each message box as "Kind: text", and Answer is what every box returns, which
    // lets a test choose Yes or No for a confirmation.
    orvanta::test::RecordingBoxes FBoxes;
    TSettingsSubDialogs FWindows{{}};

private:
    TProfileStd *FOldProfile = nullptr;
    TPlayerIni *FOldPlayer = nullptr;
    TSystemIni *FOldSystem = nullptr;
    QString FOldProfileFile;
    QLocale FOldLocale;
};

// A click on a check box's indicator (the middle of a wide box lies outside what toggles it).
void clickCheck(QCheckBox *ABox)
{
    // initFrom copies the box's state, rectangle and direction into opt, so subElementRect gives
    // the indicator's rectangle for this box's own geometry; the click lands at its centre, in the
    // box's coordinates.
    QStyleOptionButton opt;
    opt.initFrom(ABox);
    QTest::mouseClick(ABox, Qt::LeftButton, {}, ABox->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, ABox).center());
}

// The open cell editor of AView.
QLineEdit *cellEditor(QAbstractItemView *AView)
{
    // Only a visible line edit counts, so a hidden one in the viewport is skipped; nullptr means
    // no editor is open, and each caller ASSERTs the result before typing into it.
    for (QLineEdit *e : AView->viewport()->findChildren<QLineEdit *>())
        if (e->isVisible())
            return e;
    return nullptr;
}

} // namespace

TEST_F(SubDialogs, HotKeysAreCapturedByClickOrSpaceAndTakenFromOtherActions)
{
    // An old profile with ten items gets the rest when the window opens.
    while (FProfile->HotKeys->Count() > 10)
        FProfile->HotKeys->Delete(FProfile->HotKeys->Count() - 1);
    // The window fills the list up to 18 items when it opens: item 17 comes in with caption D and
    // its box unticked, while items 13 and 9 keep the Alt+Click and Enter captions.
    SettingsWindows()->ShowHotKeys(nullptr);
    QPointer<TfrmHK> w = OpenHotKeysWindow();
    ASSERT_TRUE(w);
    show(w);
    EXPECT_EQ(FProfile->HotKeys->Count(), 18);
    EXPECT_EQ(w->KeyBoxes.value(17)->Caption(), QStringLiteral("D"));
    EXPECT_FALSE(w->CheckBoxes.value(17)->isChecked());
    EXPECT_EQ(w->KeyBoxes.value(13)->Caption(), QStringLiteral("Alt+Click"));
    EXPECT_EQ(w->KeyBoxes.value(9)->Caption(), QStringLiteral("Enter"));

    // The start box switches both start keys.
    clickCheck(w->CheckBoxes.value(1));
    // One box covers two items: unticking start negates both item 1 (80 to -80) and item 9 (13 to
    // -13), and ticking it again restores both signs.
    EXPECT_EQ(hotKey(1), -80);
    EXPECT_EQ(hotKey(9), -13);
    EXPECT_FALSE(w->CheckBoxes.value(1)->isChecked());
    clickCheck(w->CheckBoxes.value(1));
    EXPECT_EQ(hotKey(1), 80);
    EXPECT_EQ(hotKey(9), 13);

    // P given to stop takes it from start.
    QTest::mouseClick(w->KeyBoxes.value(2), Qt::LeftButton);
    EXPECT_TRUE(w->HKPanel->isVisible());
    test::saveScreenshots(*w, QStringLiteral("settingsui_hotkeys_capture"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P);
    EXPECT_FALSE(w->HKPanel->isVisible());
    // The captured key is taken from item 1, which held 80 before: item 1 drops to 0 and its
    // caption becomes empty, while item 2 gets 80 and the caption P.
    EXPECT_EQ(hotKey(2), 80);
    EXPECT_EQ(hotKey(1), 0);
    EXPECT_EQ(w->KeyBoxes.value(2)->Caption(), QStringLiteral("P"));
    EXPECT_EQ(w->KeyBoxes.value(1)->Caption(), QString());

    // A switched-off action keeps its negative value when it gets a key.
    clickCheck(w->CheckBoxes.value(3));
    EXPECT_EQ(hotKey(3), -78);
    QTest::mouseClick(w->KeyBoxes.value(3), Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q);
    EXPECT_EQ(hotKey(3), -81);
    EXPECT_FALSE(w->CheckBoxes.value(3)->isChecked());

    // Start without a key counts as on, so its box stays checked.
    clickCheck(w->CheckBoxes.value(1));
    EXPECT_EQ(hotKey(9), -13);
    EXPECT_EQ(hotKey(1), 0);
    EXPECT_TRUE(w->CheckBoxes.value(1)->isChecked());

    // Space on a focused key box starts a capture, and Space is then assigned.
    w->KeyBoxes.value(4)->setFocus();
    QTest::keyClick(w->KeyBoxes.value(4), Qt::Key_Space);
    EXPECT_TRUE(w->HKPanel->isVisible());
    QTest::keyClick(w->KeyBoxes.value(4), Qt::Key_Space);
    EXPECT_EQ(hotKey(4), 32);
    EXPECT_EQ(hotKey(8), 0);
    EXPECT_EQ(w->KeyBoxes.value(4)->Caption(), QStringLiteral("Space"));

    // Keys a capture does not take are ignored; Alt+Click takes none.
    QTest::mouseClick(w->KeyBoxes.value(5), Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(w->HKPanel->isVisible());
    EXPECT_EQ(hotKey(5), 82);
    // Esc during a capture only hides the panel; a second Esc closes the window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(w->HKPanel->isVisible());
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    // A click on the Alt+Click box (item 13) does not start a capture, so the panel stays hidden.
    QTest::mouseClick(w->KeyBoxes.value(13), Qt::LeftButton);
    EXPECT_FALSE(w->HKPanel->isVisible());
    test::saveScreenshots(*w, QStringLiteral("settingsui_hotkeys"));
    // With no capture pending, Escape closes the window; the QPointer becomes null once the window
    // is deleted, which settleUntil polls for up to 2000 ms, and item 5 still holding 82 shows
    // that the cancelled capture wrote nothing.
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_TRUE(test::settleUntil([&] { return w.isNull(); }, 2000));
    EXPECT_EQ(hotKey(5), 82);
}

TEST_F(SubDialogs, CrossfadesWriteFileTypesAtOnceAndMusicOnClose)
{
    TFileTypesArray &types = *FProfile->FileTypes;
    // Type 2 gets a threshold of 0 and type 3 a threshold of 2000 so that the conversions on
    // loading can be checked; type 1 (music) starts with both its mix and detection off.
    types.Items(2)->MixPointThreshold = 0;
    types.Items(3)->MixPointThreshold = 2000;
    types.Items(1)->IsMix = false;
    types.Items(1)->MixPointDetect = false;
    const double musicMix = types.Items(1)->Mix;
    SettingsWindows()->ShowCrossfades(nullptr);
    QPointer<TCrossfadeFrm> w = OpenCrossfadesWindow();
    ASSERT_TRUE(w);
    show(w);
    // A second Show while the window is open leaves the existing window in place instead of making
    // another.
    SettingsWindows()->ShowCrossfades(nullptr);
    EXPECT_EQ(OpenCrossfadesWindow(), w.data());

    // The combo starts at type 2 and has types.Count() - 2 entries, so types 0 and 1 are not in
    // it; index 0 is type 2 and index 1 is type 3.
    EXPECT_EQ(w->cbFileType->currentText(), types.Items(2)->Name);
    EXPECT_EQ(w->cbFileType->count(), types.Count() - 2);
    // The threshold box shows dB: the stored 0 appears as -80 and is put back as 0.0001, since
    // 20·log10(0.0001) = -80, while type 3's 2000 appears as 60 and becomes 1000, since
    // 20·log10(1000) = 60. The checks run before any edit, so these values are set when the window
    // loads.
    EXPECT_DOUBLE_EQ(w->Types.Threshold->value(), -80);
    EXPECT_DOUBLE_EQ(types.Items(2)->MixPointThreshold, 0.0001);
    w->cbFileType->setFocus();
    QTest::keyClick(w->cbFileType, Qt::Key_Down);
    EXPECT_EQ(w->cbFileType->currentIndex(), 1);
    EXPECT_DOUBLE_EQ(w->Types.Threshold->value(), 60);
    EXPECT_DOUBLE_EQ(types.Items(3)->MixPointThreshold, 1000);
    // Selecting wrote nothing of the loaded values.
    EXPECT_DOUBLE_EQ(types.Items(2)->MixPointThreshold, 0.0001);

    // The jingle mix changes that type at once, and only it.
    QTest::keyClick(w->cbFileType, Qt::Key_Up);
    const double stationIdMix = types.Items(3)->Mix;
    // setChecked(false) fixes the box's state first, so the click always leaves it ticked,
    // whatever type 2 loaded with; the tick goes straight into type 2's IsMix.
    w->Types.IsMix->setChecked(false);
    clickCheck(w->Types.IsMix);
    EXPECT_TRUE(types.Items(2)->IsMix);
    w->Types.Mix->setFocus();
    // Typing over the selected text leaves the box at 4.5, which is written into type 2 while
    // typing; type 3's Mix is compared with the value it had before the edit.
    w->Types.Mix->selectAll();
    QTest::keyClicks(w->Types.Mix, QStringLiteral("4.5"));
    EXPECT_DOUBLE_EQ(types.Items(2)->Mix, 4.5);
    EXPECT_DOUBLE_EQ(types.Items(3)->Mix, stationIdMix);
    // -90 dB is stored unlimited.
    clickCheck(w->Types.Detect);
    w->Types.Threshold->setFocus();
    w->Types.Threshold->selectAll();
    // 20·log10(10^-4.5) = -90, so the stored value is exactly the typed dB value and is not held
    // at the 0.0001 that the stored 0 became.
    QTest::keyClicks(w->Types.Threshold, QStringLiteral("-90"));
    EXPECT_DOUBLE_EQ(types.Items(2)->MixPointThreshold, std::pow(10.0, -4.5));

    // The music threshold box needs both its mix box and "Trigger mix at".
    EXPECT_FALSE(w->Music.Threshold->isEnabled());
    EXPECT_FALSE(w->Music.Detect->isEnabled());
    clickCheck(w->Music.IsMix);
    EXPECT_TRUE(w->Music.Detect->isEnabled());
    EXPECT_FALSE(w->Music.Threshold->isEnabled());
    clickCheck(w->Music.Detect);
    EXPECT_TRUE(w->Music.Threshold->isEnabled());
    clickCheck(w->Music.IsMix);
    EXPECT_FALSE(w->Music.Threshold->isEnabled());
    // This click leaves both IsMix and Detect ticked, which is what type 1 holds once OK is
    // clicked.
    clickCheck(w->Music.IsMix);

    // The music mix changes on close.
    w->Music.Mix->setFocus();
    w->Music.Mix->selectAll();
    QTest::keyClicks(w->Music.Mix, QStringLiteral("6.5"));
    // Unlike the jingle group, the music group changes nothing until the window closes, so type 1
    // still has its loaded Mix and IsMix after the typing.
    EXPECT_DOUBLE_EQ(types.Items(1)->Mix, musicMix);
    EXPECT_FALSE(types.Items(1)->IsMix);
    test::saveScreenshots(*w, QStringLiteral("settingsui_crossfades"));
    // OK writes the music group and deletes the window; only after that do type 1's Mix (6.5),
    // IsMix and MixPointDetect take the edited values.
    QTest::mouseClick(w->btnOK, Qt::LeftButton);
    EXPECT_TRUE(test::settleUntil([&] { return w.isNull(); }, 2000));
    EXPECT_DOUBLE_EQ(types.Items(1)->Mix, 6.5);
    EXPECT_TRUE(types.Items(1)->IsMix);
    EXPECT_TRUE(types.Items(1)->MixPointDetect);
}

// Loading another profile closes the windows that edit the old one, which then writes nothing.
TEST_F(SubDialogs, TheOpenWindowsCloseWithTheirProfile)
{
    SettingsWindows()->ShowHotKeys(nullptr);
    SettingsWindows()->ShowCrossfades(nullptr);
    QPointer<TfrmHK> hk = OpenHotKeysWindow();
    QPointer<TCrossfadeFrm> cf = OpenCrossfadesWindow();
    show(hk);
    show(cf);
    // This leaves a hot-key capture pending, so the close happens while one window is mid-edit.
    QTest::mouseClick(hk->KeyBoxes.value(2), Qt::LeftButton);
    // Replacing FProfile destroys the profile both windows were editing; both QPointers have to
    // become null within 2000 ms, and TearDown then finds no window to delete.
    FProfile = std::make_unique<TProfileStd>();
    Profile = FProfile.get();
    EXPECT_TRUE(test::settleUntil([&] { return hk.isNull() && cf.isNull(); }, 2000));
}

TEST_F(SubDialogs, AutoIntroRulesAreAddedEditedMovedAndSwitched)
{
    // With German as the default locale, the position typed as "2.5" still ends up as 2500.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Closing the rule list saves the profile to ProfileFileName, so the file name points into a
    // scratch folder that the end of the test reads back.
    ProfileFileName = test::makeScratchDir(QStringLiteral("autointro")) + QStringLiteral("/Default.prf");
    // The rule's tag chips read and the tag list editor writes the data folder's tag list.
    const QString oldDataFolder = DataFolder;
    DataFolder = test::makeScratchDir(QStringLiteral("autointro-data")) + QLatin1Char('/');
    const auto restoreDataFolder = qScopeGuard([&] { DataFolder = oldDataFolder; });
    // The switch starts off so that ticking chAutoIntroRules later shows up both in the profile
    // and in the saved file.
    FProfile->AutoJinglesEnabled = false;
    bool checked = false;
    // The lambda runs on the next TAutoIntroFrm shown modally, which is opened by
    // ShowAutoIntroRules at the end of the test; closeOnFailure closes the dialog if an ASSERT
    // returns early, so that Show call can return.
    test::whenModal<TAutoIntroFrm>([&](TAutoIntroFrm &d) {
        const auto closeOnFailure = qScopeGuard([&d] {
            if (d.isVisible())
                d.close();
        });
        // Two new rules are proposed as AutoJingle1 and AutoJingle2.
        test::whenModal<TAutoIntroRuleFrm>([&](TAutoIntroRuleFrm &e) {
            EXPECT_EQ(e.edName->text(), QStringLiteral("AutoJingle1"));
            e.edName->selectAll();
            // The name is typed as "Morning, ID," but stored as "Morning ID", so the commas do not
            // reach the rule.
            QTest::keyClicks(e.edName, QStringLiteral("Morning, ID,"));
            e.cbPos->setFocus();
            e.cbPos->lineEdit()->selectAll();
            QTest::keyClicks(e.cbPos, QStringLiteral("2.5"));
            test::saveScreenshots(e, QStringLiteral("settingsui_autointro_rule"));
            QTest::mouseClick(e.btnOK, Qt::LeftButton);
        });
        QTest::mouseClick(d.btAdd, Qt::LeftButton);
        ASSERT_EQ(FProfile->AutoJingles->Count(), 1);
        EXPECT_EQ(FProfile->AutoJingles->Items(0)->Name, QStringLiteral("Morning ID"));
        EXPECT_EQ(FProfile->AutoJingles->Items(0)->PosValue, 2500);
        EXPECT_EQ(FProfile->AutoJingles->Items(0)->PosSpecial, TAutoJingle::psNone);

        test::whenModal<TAutoIntroRuleFrm>([&](TAutoIntroRuleFrm &e) {
            EXPECT_EQ(e.edName->text(), QStringLiteral("AutoJingle2"));
            clickCheck(e.chCondition);
            // A range condition of "100" alone is refused: OK shows the error box and leaves the
            // editor open, and appending "-120" gives the accepted "100-120".
            e.cbConditionRule->setCurrentIndex(TAutoJingle::crRange);
            QTest::keyClicks(e.edConditionText, QStringLiteral("100"));
            QTest::mouseClick(e.btnOK, Qt::LeftButton);
            EXPECT_TRUE(e.isVisible());
            EXPECT_EQ(FBoxes.Shown.value(0), QStringLiteral("Error: Range condition is not correctly defined."));
            QTest::keyClicks(e.edConditionText, QStringLiteral("-120"));
            clickCheck(e.chTagsFilter);
            // The tags are chips, chosen in the tag list editor behind the chip control's add button.
            bool chosen = false;
            test::whenModal<TTagListEditFrm>([&](TTagListEditFrm &t) {
                EXPECT_TRUE(t.AddTag(QStringLiteral("morning")));
                EXPECT_TRUE(t.AddTag(QStringLiteral("drive")));
                for (int i = 0; i < t.LV->count(); ++i)
                    t.LV->item(i)->setCheckState(Qt::Checked);
                QTest::mouseClick(t.btOK, Qt::LeftButton);
                chosen = true;
            });
            // The chip control's add button opens TTagListEditFrm modally; chosen confirms that
            // its handler ran. Both tags are ticked in the list, and the chips come back ordered
            // drive before morning even though morning was added first.
            QTest::mouseClick(e.TagsList1->AddButton(), Qt::LeftButton);
            EXPECT_TRUE(chosen);
            EXPECT_EQ(e.TagsList1->Tags(), (QStringList{QStringLiteral("drive"), QStringLiteral("morning")}));
            QTest::mouseClick(e.btnOK, Qt::LeftButton);
        });
        QTest::mouseClick(d.btAdd, Qt::LeftButton);
        ASSERT_EQ(FProfile->AutoJingles->Count(), 2);
        EXPECT_EQ(FProfile->AutoJingles->Items(1)->CondText, QStringLiteral("100-120"));
        // The rule stores its tags as one string, joined by a tab.
        EXPECT_EQ(FProfile->AutoJingles->Items(1)->TagsList, QStringLiteral("drive\tmorning"));
        EXPECT_TRUE(FProfile->AutoJingles->Items(1)->TagsFilter);
        // Cancel after Add leaves the rules as they were.
        test::whenModal<TAutoIntroRuleFrm>([&](TAutoIntroRuleFrm &e) { QTest::mouseClick(e.btnCancel, Qt::LeftButton); });
        QTest::mouseClick(d.btAdd, Qt::LeftButton);
        EXPECT_EQ(FProfile->AutoJingles->Count(), 2);
        EXPECT_EQ(d.lvRules->count(), 2);

        // Delete asks first; No keeps the rule.
        test::whenModal<TAutoIntroRuleFrm>([&](TAutoIntroRuleFrm &e) { QTest::mouseClick(e.btnOK, Qt::LeftButton); });
        // The third rule is accepted unchanged and keeps its proposed name, AutoJingle3.
        QTest::mouseClick(d.btAdd, Qt::LeftButton);
        ASSERT_EQ(d.lvRules->count(), 3);
        EXPECT_EQ(d.lvRules->item(2)->text(), QStringLiteral("AutoJingle3"));
        d.lvRules->setCurrentRow(2);
        // Delete asks first; with IDNO as the answer the rule stays, with IDYES it goes, and the
        // question is recorded as "Clear: Are you sure?".
        FBoxes.Answer = IDNO;
        QTest::mouseClick(d.btDelete, Qt::LeftButton);
        EXPECT_EQ(FProfile->AutoJingles->Count(), 3);
        FBoxes.Answer = IDYES;
        QTest::mouseClick(d.btDelete, Qt::LeftButton);
        EXPECT_EQ(FProfile->AutoJingles->Count(), 2);
        EXPECT_EQ(FBoxes.Shown.last(), QStringLiteral("Clear: Are you sure?"));

        // Moves at the ends do nothing; inside they move the rule and keep it selected.
        d.lvRules->setCurrentRow(0);
        QTest::mouseClick(d.btMoveUp, Qt::LeftButton);
        EXPECT_EQ(FProfile->AutoJingles->Items(0)->Name, QStringLiteral("Morning ID"));
        d.lvRules->setCurrentRow(1);
        QTest::mouseClick(d.btMoveDown, Qt::LeftButton);
        EXPECT_EQ(FProfile->AutoJingles->Items(1)->Name, QStringLiteral("AutoJingle2"));
        QTest::mouseClick(d.btMoveUp, Qt::LeftButton);
        EXPECT_EQ(FProfile->AutoJingles->Items(0)->Name, QStringLiteral("AutoJingle2"));
        EXPECT_EQ(d.lvRules->currentRow(), 0);

        // Unticking a row disables its rule at once.
        d.lvRules->setFocus();
        // Space toggles the check of the current row, AutoJingle2 after the move, and clears its
        // Enabled at once, with no OK involved.
        QTest::keyClick(d.lvRules, Qt::Key_Space);
        EXPECT_FALSE(FProfile->AutoJingles->Items(0)->Enabled);
        EXPECT_TRUE(FProfile->AutoJingles->Items(1)->Enabled);
        clickCheck(d.chAutoIntroRules);
        test::saveScreenshots(d, QStringLiteral("settingsui_autointro"));
        checked = true;
        d.close();
    });
    // This opens the rule list modally and returns after d.close(); checked proves the handler
    // reached its end rather than stopping at an ASSERT.
    SettingsWindows()->ShowAutoIntroRules(nullptr);
    ASSERT_TRUE(checked);
    EXPECT_FALSE(FProfile->AutoJingles->Items(0)->Enabled);
    EXPECT_TRUE(FProfile->AutoJinglesEnabled);
    // Closing saved the profile.
    TProfile saved;
    ASSERT_TRUE(QFileInfo::exists(ProfileFileName));
    saved.Read(ProfileFileName);
    ASSERT_EQ(saved.AutoJingles->Count(), 2);
    EXPECT_EQ(saved.AutoJingles->Items(1)->Name, QStringLiteral("Morning ID"));
    EXPECT_FALSE(saved.AutoJingles->Items(0)->Enabled);
    EXPECT_TRUE(saved.AutoJinglesEnabled);
}

TEST_F(SubDialogs, TheAdvancedTableWritesNothingWhileARowIsBad)
{
    // Values that differ from what the edits below write, so any write shows up.
    FPlayer->PreloadTime = 5000;
    FPlayer->EventDirFromFilename = false;
    FSystem->InetStreamProxy = QStringLiteral("proxy:8080");
    bool checked = false;
    test::whenModal<TAdvancedSettingsFrm>([&](TAdvancedSettingsFrm &d) {
        const auto closeOnFailure = qScopeGuard([&d] {
            if (d.isVisible())
                d.reject();
        });
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        // Row 0 is a true/false row, shown as a combo that cannot be edited, over a cell that
        // cannot be edited either; row 15 has no cell widget and is edited as text.
        ASSERT_EQ(d.VL->rowCount(), 66);
        // Boolean rows offer only the two texts and are not typed into.
        auto *pick = qobject_cast<QComboBox *>(d.VL->cellWidget(0, 1));
        ASSERT_TRUE(pick);
        EXPECT_FALSE(pick->isEditable());
        EXPECT_EQ(pick->count(), 2);
        EXPECT_EQ(pick->itemText(0), QStringLiteral("True"));
        EXPECT_EQ(pick->itemText(1), QStringLiteral("False"));
        EXPECT_FALSE(d.VL->item(0, 1)->flags() & Qt::ItemIsEditable);
        EXPECT_EQ(d.VL->cellWidget(15, 1), nullptr);
        pick->setFocus();
        // Up on the combo picks True, and the cell under it takes that text; after OK,
        // EventDirFromFilename reads true.
        QTest::keyClick(pick, Qt::Key_Up);
        EXPECT_EQ(d.VL->item(0, 1)->text(), QStringLiteral("True"));

        // Letters in a number row: named, selected, nothing written, the dialog stays.
        const QRect cell = d.VL->visualItemRect(d.VL->item(15, 1));
        // Clicking a cell puts that row's name in Label1.
        QTest::mouseClick(d.VL->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_EQ(d.Label1->text(), QStringLiteral("Playlist - Preload next track buffer (ms)"));
        QTest::keyClick(d.VL, Qt::Key_F2);
        ASSERT_TRUE(cellEditor(d.VL));
        QTest::keyClick(cellEditor(d.VL), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(cellEditor(d.VL), QStringLiteral("12x"));
        // Moving to row 48 ends the row 15 edit, leaving "12x" in it; row 48 is then cleared,
        // which after the final OK leaves InetStreamProxy empty.
        d.VL->setCurrentCell(48, 1);
        QTest::keyClick(d.VL, Qt::Key_F2);
        ASSERT_TRUE(cellEditor(d.VL));
        QTest::keyClick(cellEditor(d.VL), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(cellEditor(d.VL), Qt::Key_Delete);
        // OK refuses while row 15 holds letters: one error box names the row, the current row goes
        // back to 15, the dialog stays open, and none of the three values is written, not even the
        // valid edits in rows 0 and 48.
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        ASSERT_EQ(FBoxes.Shown.size(), 1);
        EXPECT_TRUE(FBoxes.Shown.first().startsWith(QStringLiteral("Error: \"Playlist - Preload next track buffer (ms)\"")))
            << FBoxes.Shown.first().toStdString();
        EXPECT_EQ(d.VL->currentRow(), 15);
        EXPECT_FALSE(FPlayer->EventDirFromFilename);
        EXPECT_EQ(FSystem->InetStreamProxy, QStringLiteral("proxy:8080"));
        EXPECT_EQ(FPlayer->PreloadTime, 5000);
        test::saveScreenshots(d, QStringLiteral("settingsui_advanced"));

        // Once row 15 holds 250, OK goes through and shows a second box, the information about a
        // restart.
        QTest::keyClick(d.VL, Qt::Key_F2);
        ASSERT_TRUE(cellEditor(d.VL));
        QTest::keyClick(cellEditor(d.VL), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(cellEditor(d.VL), QStringLiteral("250"));
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
        EXPECT_EQ(FBoxes.Shown.value(1),
                  QStringLiteral("Information: Some configuration changes will only take effect after Orvanta is restarted"));
        checked = true;
    });
    // ShowAdvancedSettings returns true when the dialog ends with OK and false when it ends with
    // Cancel, as the second run shows.
    EXPECT_TRUE(SettingsWindows()->ShowAdvancedSettings(nullptr));
    ASSERT_TRUE(checked);
    EXPECT_TRUE(FPlayer->EventDirFromFilename);
    EXPECT_EQ(FPlayer->PreloadTime, 250);
    EXPECT_TRUE(FSystem->InetStreamProxy.isEmpty());

    // Cancel changes nothing.
    test::whenModal<TAdvancedSettingsFrm>([&](TAdvancedSettingsFrm &d) {
        qobject_cast<QComboBox *>(d.VL->cellWidget(0, 1))->setCurrentText(QStringLiteral("False"));
        QTest::mouseClick(d.btnCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(SettingsWindows()->ShowAdvancedSettings(nullptr));
    EXPECT_TRUE(FPlayer->EventDirFromFilename);
}

namespace {
// An empty subclass, so these tests have their own suite name; the test does not set the pixel
// ratio but asserts that it is 2.
class SubDialogsHiDpi : public SubDialogs
{
};
} // namespace

// Each dialog at device-pixel ratio 2: its texts fit and the grabs show it.
TEST_F(SubDialogsHiDpi, EachDialogFitsItsTexts)
{
    ASSERT_DOUBLE_EQ(qApp->devicePixelRatio(), 2.0);
    SettingsWindows()->ShowHotKeys(nullptr);
    QPointer<TfrmHK> hk = OpenHotKeysWindow();
    show(hk);
    // Each key caption's width in its box's font must not be greater than the box's width.
    for (TMzHotKey *box : hk->KeyBoxes)
        EXPECT_LE(box->fontMetrics().horizontalAdvance(box->Caption()), box->width()) << box->Caption().toStdString();
    test::saveScreenshots(*hk, QStringLiteral("settingsui_hotkeys_hidpi"));
    hk->close();

    SettingsWindows()->ShowCrossfades(nullptr);
    QPointer<TCrossfadeFrm> cf = OpenCrossfadesWindow();
    show(cf);
    // Each check box must be at least as wide as its size hint, so none of their texts is cut off.
    for (QCheckBox *c : cf->findChildren<QCheckBox *>())
        EXPECT_GE(c->width(), c->sizeHint().width()) << c->text().toStdString();
    test::saveScreenshots(*cf, QStringLiteral("settingsui_crossfades_hidpi"));
    cf->close();

    test::whenModal<TAdvancedSettingsFrm>([](TAdvancedSettingsFrm &d) {
        test::saveScreenshots(d, QStringLiteral("settingsui_advanced_hidpi"));
        d.reject();
    });
    SettingsWindows()->ShowAdvancedSettings(nullptr);
    // A rule added here gives row 0 for Edit to open.
    FProfile->AutoJingles->Add()->Name = QStringLiteral("Station ID over intros");
    test::whenModal<TAutoIntroFrm>([](TAutoIntroFrm &d) {
        test::whenModal<TAutoIntroRuleFrm>([](TAutoIntroRuleFrm &e) {
            for (QWidget *w : e.findChildren<QWidget *>()) {
                if (w->isVisible()) {
                    // Each visible widget in the editor must be at least the smaller of its size
                    // hint and its minimum size hint wide.
                    EXPECT_GE(w->width(), std::min(w->sizeHint().width(), w->minimumSizeHint().width()))
                        << w->objectName().toStdString();
                }
            }
            test::saveScreenshots(e, QStringLiteral("settingsui_autointro_rule_hidpi"));
            e.reject();
        });
        // The editor's handler is already registered, so the click on Edit returns only after the
        // editor has been rejected.
        d.lvRules->setCurrentRow(0);
        QTest::mouseClick(d.btEdit, Qt::LeftButton);
        test::saveScreenshots(d, QStringLiteral("settingsui_autointro_hidpi"));
        d.close();
    });
    SettingsWindows()->ShowAutoIntroRules(nullptr);
}
