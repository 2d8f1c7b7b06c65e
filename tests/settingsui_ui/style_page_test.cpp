// The Style page of the settings dialog offscreen, by mouse and keyboard: colour panels and font samples
// through their dialogs, the playing and played row samples through their menus, a style file loaded into
// the page, and what OK then stores in the profile.

#include "controls/color_ref.h"
#include "core/settings/com_ovstyle.h"
#include "main_window_fixture.h"
#include "mainwindow/ui/main_shell_menus.h"
#include "mainwindow/ui/plmain.h"
#include "modal_dialogs.h"
#include "screenshots.h"
#include "settingsui/ui/frm_settings.h"
#include "settingsui/ui/settings_sub_dialogs.h"
#include "sub_dialogs_util.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFontDialog>
#include <QLabel>
#include <QMenu>
#include <QAction>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>

#include <functional>

namespace {

using sdtest::clickIndicator;

// Reaches the Style page the way a user would, by clicking the first child of the fifth top-level
// tree entry, then asserts that the dialog reports outer page 5 and inner page 1. An ASSERT
// failure here returns only from this helper, so callers continue unless gtest's fatal-failure
// state is checked.
void showStylePage(TfrmSettings &ADlg)
{
    auto *tree = ADlg.findChild<QTreeWidget *>(QStringLiteral("TreeView1"));
    QTreeWidgetItem *style = tree->topLevelItem(4)->child(0);
    // Scrolling first puts the item inside the viewport; without it visualItemRect could lie
    // outside, and the click would select nothing.
    tree->scrollToItem(style);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(style).center());
    ASSERT_EQ(ADlg.CurrentPage(), 5);
    ASSERT_EQ(ADlg.CurrentInnerPage(), 1);
}

// Converts a profile TColor to QColor so expectations compare in the same type as the panel
// palettes.
QColor qcolor(TColor AColor)
{
    return orvanta::toQColor(quint32(AColor));
}

// Answers the next colour dialog with AColor (after putting AColor in the first custom slot too).
void answerColor(TColor AColor)
{
    orvanta::test::whenModal<QColorDialog>([AColor](QColorDialog &ADlg) {
        // Slot 0 is also set so the window-colour case can check that the profile's first custom
        // colour entry holds the chosen value after OK.
        QColorDialog::setCustomColor(0, qcolor(AColor));
        ADlg.setCurrentColor(qcolor(AColor));
        ADlg.accept();
    });
}

// Answers the next font dialog with the font it shows changed by AChange.
void answerFont(const std::function<void(QFont &)> &AChange)
{
    // Waits for any QDialog and then looks for the QFontDialog inside it; the outer dialog is the
    // one accepted, after the inner one's current font has been replaced.
    orvanta::test::whenModal<QDialog>([AChange](QDialog &ADlg) {
        auto *fonts = ADlg.findChild<QFontDialog *>();
        ASSERT_NE(fonts, nullptr);
        // Starting from the shown font keeps family and size, so only the attributes AChange
        // touches differ from what the sample had.
        QFont f = fonts->currentFont();
        AChange(f);
        fonts->setCurrentFont(f);
        ADlg.accept();
    });
}

class StylePageTest : public sdtest::SettingsDialogFixture
{
protected:
    void SetUp() override
    {
        SettingsDialogFixture::SetUp();
        // Creates the Classic, Round and UI folders under DataFolder's Style folder before any
        // dialog is built; mkpath also succeeds when they already exist.
        for (const char *sub : {"Classic", "Round", "UI"})
            ASSERT_TRUE(QDir().mkpath(DataFolder + QStringLiteral("Style/") + QString::fromLatin1(sub)));
        // Every message box is answered No, which is also what keeps the style file when the
        // delete question appears in the loaded-style test.
        Boxes.Answer = orvanta::IDNO; // the restart question
    }
    // Opens the dialog on View's "Style" child.
    void open(TfrmSettings &ADlg)
    {
        ADlg.show();
        // The tree's item geometry is only reliable once the window is exposed, so the click in
        // showStylePage waits for it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ADlg));
        showStylePage(ADlg);
    }
    template <typename T>
    static T *child(TfrmSettings &ADlg, const char *AName)
    {
        // Uses EXPECT rather than ASSERT so a missing name is reported with that name while the
        // helper still returns, possibly nullptr.
        T *w = ADlg.findChild<T *>(QString::fromLatin1(AName));
        EXPECT_NE(w, nullptr) << AName;
        return w;
    }
    static QColor background(TfrmSettings &ADlg, const char *APanel)
    {
        // Colour panels show their colour as the QLabel's Window palette entry, so that entry is
        // read rather than a pixel.
        return child<QLabel>(ADlg, APanel)->palette().color(QPalette::Window);
    }
    static void click(TfrmSettings &ADlg, const char *AName)
    {
        QTest::mouseClick(child<QWidget>(ADlg, AName), Qt::LeftButton);
    }
    // Clicks the row sample and the menu's entry AItem (0 font, 1 background colour).
    static void sampleMenu(TfrmSettings &ADlg, const char *ASample, const char *AMenu, int AItem)
    {
        click(ADlg, ASample);
        auto *menu = child<QMenu>(ADlg, AMenu);
        ASSERT_TRUE(menu->isVisible());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().at(AItem)).center());
    }
};

} // namespace

// Each case writes profile values, builds a fresh dialog that reads them, acts on the Style page,
// presses OK and checks what the profile then holds.
TEST_F(StylePageTest, PanelsSamplesAndMenusChangeWhatOkStores)
{
    struct Case
    {
        const char *Name;
        std::function<void()> Stored;
        std::function<void(TfrmSettings &)> Operator;
        std::function<void(const TfrmSettings &)> Expect;
    };
    const Case cases[] = {
        {"a playing-row colour equal to the background stores none",
         [&] {
             Prof.PlaylistBg = 0x123456;
             Prof.PlayingBg = 0x00FF00;
         },
         [&](TfrmSettings &d) {
             EXPECT_EQ(background(d, "pnTrackPreview"), qcolor(0x00FF00));
             // The answer must be registered before the click, since the colour dialog runs
             // modally and the click only returns after it closes.
             answerColor(0x123456);
             sampleMenu(d, "pnTrackPreview", "PopupMenu1", 1);
             // The playing-row sample now shows the same colour as the playlist background,
             // 0x123456; OK then stores clNone instead of a duplicate colour.
             EXPECT_EQ(background(d, "pnTrackPreview"), qcolor(0x123456));
         },
         [&](const TfrmSettings &) { EXPECT_EQ(Prof.PlayingBg, clNone); }},
        {"the window colour also colours the window font samples; custom colours are kept",
         [&] {
             Prof.WindowColor = 0xE1E1E1;
             Prof.CustomColors.clear();
         },
         [&](TfrmSettings &d) {
             answerColor(0x336699);
             click(d, "Panel4");
             // One pick on Panel4 also recolours Panel5 and Panel6.
             for (const char *sample : {"Panel4", "Panel5", "Panel6"})
                 EXPECT_EQ(background(d, sample), qcolor(0x336699)) << sample;
         },
         [&](const TfrmSettings &) {
             EXPECT_EQ(Prof.WindowColor, 0x336699);
             ASSERT_FALSE(Prof.CustomColors.isEmpty());
             EXPECT_EQ(Prof.CustomColors.first(), QStringLiteral("ColorA=336699"));
         }},
        {"a new playlist background moves the samples that followed it",
         [&] {
             Prof.PlaylistBg = 0xFFFFFF;
             // clNone means the playing row has no colour of its own: after Panel3 becomes
             // 0x202020, pnTrackPreview shows 0x202020 too, while pnPlayedTrack keeps its own
             // 0x00FF00.
             Prof.PlayingBg = clNone;
             Prof.PlayedBg = 0x00FF00;
         },
         [&](TfrmSettings &d) {
             answerColor(0x202020);
             click(d, "Panel3");
             EXPECT_EQ(background(d, "Panel2"), qcolor(0x202020));
             EXPECT_EQ(background(d, "pnTrackPreview"), qcolor(0x202020));
             EXPECT_EQ(background(d, "pnPlayedTrack"), qcolor(0x00FF00));
         },
         [&](const TfrmSettings &) {
             EXPECT_EQ(Prof.PlaylistBg, 0x202020);
             EXPECT_EQ(Prof.PlayingBg, clNone);
             EXPECT_EQ(Prof.PlayedBg, 0x00FF00);
         }},
        {"fonts: the playing row's through its menu, the cart wall's without effects",
         [&] {
             // Both styles start empty so italic is the only difference that can appear after OK.
             Prof.PlayingFont->Style = {};
             Prof.CartWallFont->Style = {};
         },
         [&](TfrmSettings &d) {
             answerFont([](QFont &f) { f.setItalic(true); });
             sampleMenu(d, "pnTrackPreview", "PopupMenu1", 0);
             EXPECT_TRUE(child<QLabel>(d, "pnTrackPreview")->font().italic());
             // Registered after the first font dialog has closed, so it answers the cart-wall
             // dialog; of italic, underline and strikeout only italic is expected in the profile.
             answerFont([](QFont &f) {
                 f.setItalic(true);
                 f.setUnderline(true);
                 f.setStrikeOut(true);
             });
             click(d, "Panel15");
         },
         [&](const TfrmSettings &) {
             EXPECT_EQ(Prof.PlayingFont->Style, TFont::TFontStyles(TFont::fsItalic));
             EXPECT_EQ(Prof.CartWallFont->Style, TFont::TFontStyles(TFont::fsItalic));
         }},
        {"reset buttons: played font and active tab follow their base",
         [&] {
             Prof.MainFont->Style = {};
             // PlayedFont starts bold while MainFont has no style, so equality after OK shows that
             // btResetPlayed copied the main font.
             Prof.PlayedFont->Style = TFont::fsBold;
             Prof.TabsActivePlaylistColor = 0x0000FF;
         },
         [&](TfrmSettings &d) {
             click(d, "btResetPlayed");
             // Button2 resets the active-tab colour: its panel then matches Panel8 and clNone is
             // stored.
             click(d, "Button2");
             EXPECT_EQ(background(d, "pnActivePlaylistTabColor"), background(d, "Panel8"));
         },
         [&](const TfrmSettings &) {
             EXPECT_TRUE(*Prof.PlayedFont == *Prof.MainFont);
             EXPECT_EQ(Prof.TabsActivePlaylistColor, clNone);
         }},
        {"system selection disables the selection colour; icons, button style and tab size by keyboard",
         [&] {
             // 27 is selected in full before typing, so the spin box ends at 45 rather than a mix
             // of old and new digits.
             Prof.TabSize = 27;
             Prof.SelectionSystem = true;
             Prof.IconSetIdx = 0;
             Prof.PlaybackButtonStyle = QStringLiteral("Classic");
         },
         [&](TfrmSettings &d) {
             auto *panel = child<QLabel>(d, "pnPlaylistSelectionColor");
             EXPECT_FALSE(panel->isEnabled());
             clickIndicator(child<QCheckBox>(d, "chStyleSystemSelection"));
             EXPECT_TRUE(panel->isEnabled());
             for (const char *list : {"cbIconSet", "cbBtnStyle"}) {
                 auto *c = child<QComboBox>(d, list);
                 c->setFocus();
                 // With focus on the list, Key_Down moves one entry: icon set 0 becomes 1 and
                 // Classic becomes Round.
                 QTest::keyClick(c, Qt::Key_Down);
             }
             auto *tabSize = child<QSpinBox>(d, "uTabSize");
             tabSize->setFocus();
             tabSize->selectAll();
             QTest::keyClicks(tabSize, QStringLiteral("45"));
         },
         [&](const TfrmSettings &) {
             EXPECT_EQ(Prof.TabSize, 45);
             EXPECT_FALSE(Prof.SelectionSystem);
             EXPECT_EQ(Prof.IconSetIdx, 1);
             EXPECT_EQ(Prof.PlaybackButtonStyle, QStringLiteral("Round"));
         }},
    };
    for (const Case &c : cases) {
        // Labels any failure with the case's name, since all cases share one test.
        SCOPED_TRACE(c.Name);
        // Runs before the dialog exists, so the dialog reads these values when it is built.
        c.Stored();
        TfrmSettings dlg;
        open(dlg);
        c.Operator(dlg);
        // Button1 is OK; the profile is only expected to change after it.
        QTest::mouseClick(child<QPushButton>(dlg, "Button1"), Qt::LeftButton);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        // The dialog is passed in, but every case checks only the profile.
        c.Expect(dlg);
    }
}

TEST_F(StylePageTest, AChosenStyleFillsThePageAndOkMakesItCurrent)
{
    TOVStyle evening(DataFolder);
    evening.PlaylistBg = 0x203040;
    // With no playing colour of its own, pnTrackPreview is expected to show the playlist colour
    // 0x203040.
    evening.PlayingBackground = clNone;
    evening.WindowColor = 0x405060;
    evening.WindowStyle = QStringLiteral("Graphite");
    evening.PlaybackButtonStyle = QStringLiteral("Round");
    evening.IconSetIdx = 1;
    evening.TabSize = 44;
    // The style file is written under DataFolder; its name is what cbStyle then lists.
    ASSERT_TRUE(evening.Save(QStringLiteral("Evening")));
    // A window style other than the style's Graphite, so OK has a different value to store.
    Prof.WindowStyle = QStringLiteral("Windows");
    Prof.CurrentStyleName = QStringLiteral("Morning");
    const TColor profileBg = Prof.PlaylistBg;

    TfrmSettings dlg;
    open(dlg);
    auto *list = child<QComboBox>(dlg, "cbStyle");
    EXPECT_EQ(list->currentIndex(), -1); // "Morning" has no file
    list->setFocus();
    // From index -1, Key_Down selects the first entry, which must be the saved Evening style.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentText(), QStringLiteral("Evening"));
    EXPECT_EQ(background(dlg, "Panel3"), qcolor(0x203040));
    EXPECT_EQ(background(dlg, "pnTrackPreview"), qcolor(0x203040));
    EXPECT_EQ(background(dlg, "Panel5"), qcolor(0x405060));
    EXPECT_EQ(child<QComboBox>(dlg, "cbControlsStyle")->currentText(), QStringLiteral("Graphite"));
    EXPECT_EQ(child<QComboBox>(dlg, "cbBtnStyle")->currentText(), QStringLiteral("Round"));
    EXPECT_EQ(child<QComboBox>(dlg, "cbIconSet")->currentIndex(), 1);
    EXPECT_EQ(child<QSpinBox>(dlg, "uTabSize")->value(), 44);
    EXPECT_EQ(Prof.PlaylistBg, profileBg); // only OK changes the profile
    QTest::qWait(50); // the scroll area lays out the new fonts
    orvanta::test::saveScreenshots(dlg, QStringLiteral("settings_view_style_loaded"));

    // Deleting asks first; No keeps the file.
    const int boxes = Boxes.Texts.size();
    QTest::mouseClick(child<QPushButton>(dlg, "BitBtn10"), Qt::LeftButton);
    ASSERT_EQ(Boxes.Texts.size(), boxes + 1);
    EXPECT_EQ(Boxes.Texts.last(), QStringLiteral("Are you sure you want to delete this style?"));
    EXPECT_EQ(Boxes.Captions.last(), QStringLiteral("Delete"));
    // The file remains because the fixture answers the delete question with No.
    EXPECT_TRUE(QFile::exists(TOVStyle::GetFN(DataFolder, QStringLiteral("Evening"))));

    QTest::mouseClick(child<QPushButton>(dlg, "Button1"), Qt::LeftButton);
    EXPECT_EQ(Prof.CurrentStyleName, QStringLiteral("Evening"));
    EXPECT_EQ(Prof.PlaylistBg, 0x203040);
    EXPECT_EQ(Prof.PlayingBg, clNone);
    EXPECT_EQ(Prof.WindowColor, 0x405060);
    EXPECT_EQ(Prof.WindowStyle, QStringLiteral("Graphite"));
    EXPECT_EQ(Prof.PlaybackButtonStyle, QStringLiteral("Round"));
    EXPECT_EQ(Prof.IconSetIdx, 1);
    EXPECT_EQ(Prof.TabSize, 44);
    EXPECT_TRUE(dlg.NeedRestart);
}

namespace {
class StylePageThroughMainWindow : public MainWindowFixture
{
};
} // namespace

TEST_F(StylePageThroughMainWindow, AStyleChosenInTheSettingsRecoloursThePlaylistAtOk)
{
    openShownWindow({1000, 560});
    // Routes settings-window requests to the form's OpenSettingsWindow for as long as this object
    // lives.
    TSettingsSubDialogs windows([this](int ACategory, int AChild) { Form->OpenSettingsWindow(ACategory, AChild); });
    // Profile and saved style use the same window style, so only the playlist colour differs when
    // OK is pressed.
    Profile->WindowStyle = QStringLiteral("Windows");
    ASSERT_TRUE(QDir().mkpath(DataFolder + QStringLiteral("Style")));
    TOVStyle evening(DataFolder);
    evening.PlaylistBg = 0x203040;
    evening.WindowStyle = QStringLiteral("Windows");
    ASSERT_TRUE(evening.Save(QStringLiteral("Evening")));
    auto *playlist = Form->findChild<QTreeView *>(QStringLiteral("FLV"));
    ASSERT_NE(playlist, nullptr);
    // Without this precondition the final palette check could pass even if OK changed nothing.
    ASSERT_NE(playlist->palette().color(QPalette::Base), qcolor(0x203040));

    // Registered before the menu action because the settings dialog runs modally; the handler
    // selects the style with the keyboard and presses OK inside it.
    orvanta::test::whenModal<TfrmSettings>([](TfrmSettings &d) {
        showStylePage(d);
        auto *list = d.findChild<QComboBox *>(QStringLiteral("cbStyle"));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
    });
    // Returns after the modal dialog has closed, so the checks below see the state after OK.
    Form->ShellMenus->aSettings->trigger();
    EXPECT_EQ(Profile->CurrentStyleName, QStringLiteral("Evening"));
    EXPECT_EQ(Profile->PlaylistBg, 0x203040);
    EXPECT_EQ(playlist->palette().color(QPalette::Base), qcolor(0x203040));
}
