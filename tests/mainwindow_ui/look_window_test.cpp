// The main window's look applied from the profile, offscreen: colours of a white and a black window, the
// tool bar at 150 % icons, tab heights, fonts, the logo and its command, the device-dependent controls, the
// transport skin, the window style, the splitter and the work-zone commands; grabs for a reviewer. The
// suite runs again on a screen of device-pixel ratio 2 (LookHiDpi).

#include "main_window_fixture.h"

#include "controls/color_ref.h"
#include "controls/mz_button.h"
#include "controls/mz_level_graph.h"
#include "controls/mz_track.h"
#include "controls/now_playing_bar.h"
#include "controls/qv_smart_tabs.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_font.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_sounddevice.h"
#include "core/settings/com_stationtime.h"
#include "core/settings/com_systemini.h"
#include "core/ui/com_translate.h"
#include "core/ui/mz_forms.h"
#include "core/util/mz_utils_msgbox.h"
#include "mainwindow/look/look_sizes.h"
#include "mainwindow/ui/look_widgets.h"
#include "mainwindow/ui/main_status_bar.h"
#include "mainwindow/ui/main_transport.h"
#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/main_left_panel.h"
#include "mainwindow/ui/main_onair_panel.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "services/remote/uac.h"
#include "screenshots.h"
#include "settingsui/ui/settings_child_dialogs.h"
#include "recording_boxes.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace playertest;

namespace {

// Tests that drive the main window's look through profile values and then read the resulting
// widget sizes, colours, fonts and properties. SetUp opens the window at 1100 × 620, records every
// permission query in Asked and answers it with Allowed, and has recorded message boxes answered
// OK. Each test sets Profile fields and then calls apply(), which runs the same stages as a
// profile load, or calls one update method. Expected lengths go through S(), so numbers written
// for 96 dpi also hold on other screens. The ratio-2 and 144-dpi tests skip unless the environment
// matches. lookPicture writes a solid-colour PNG of the given size, creating its folder first.
QString lookPicture(const QString &AFile, int AW, int AH)
{
    QImage img(AW, AH, QImage::Format_RGB32);
    img.fill(QColor(200, 60, 40));
    QDir().mkpath(QFileInfo(AFile).path());
    EXPECT_TRUE(img.save(AFile, "PNG"));
    return AFile;
}

// An invalid QVariant converts to 0, so a widget that never got the property reads as colour 0.
quint32 lookFontColor(const QWidget *AWidget)
{
    return AWidget->property("FontColor").toUInt();
}

// findChild searches recursively by object name and gives nullptr when no button has that name.
QToolButton *lookToolButton(TForm1 &AForm, const char *AName)
{
    return AForm.ToolBar1->findChild<QToolButton *>(QLatin1String(AName));
}

// A tool bar shows or hides its widgets through their actions, so the action's visibility is read.
// A name with no widget also gives false, the same result as a hidden button.
bool lookToolButtonShown(TForm1 &AForm, const char *AName)
{
    for (QAction *a : AForm.ToolBar1->actions())
        if (QWidget *w = AForm.ToolBar1->widgetForAction(a); w && w->objectName() == QLatin1String(AName))
            return a->isVisible();
    return false;
}

class LookWindow : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The kind and the text are joined with a colon, so the logo test expects "Error:"
        // followed directly by the message.
        Boxes.Format = QStringLiteral("%1:%2");
        Boxes.Answer = orvanta::IDOK;
        // Each query is logged as "permission:show", with show written as 1 or 0. The tests look
        // for ":1" after a refusal the user sees and ":0" after a silent check.
        orvanta::SetPermissionCheck([this](TUACPerm AP, bool AShow) {
            Asked << QStringLiteral("%1:%2").arg(int(AP)).arg(AShow);
            return Allowed;
        });
        OpenWindow(1100, 620);
        Form->show();
        spin(50);
    }
    // Scales a 96-dpi length to the window's dpi. For example, 39 becomes 59 at 144 ppi.
    int S(int AValue) const { return ScaleToDPI(AValue); }
    // What the profile load and the after-load stage do.
    void apply()
    {
        // The final spin lets queued layout and resize events run before any test reads geometry.
        Form->SetFormBackColor(Profile->WindowColor);
        Form->LoadButtonStyles(false);
        Form->UpdateInterfaceFromProfile(false);
        Form->UpdateTabHeights();
        Form->LoadLogo();
        spin(30);
    }

    bool Allowed = true;
    QStringList Asked;
};

TEST_F(LookWindow, WhiteAndBlackWindowsColourMetersClockAndLabels)
{
    // Each case holds the expected values for one window colour. HourAfterBackColor is the hour
    // label's colour right after SetFormBackColor, before the profile's own colours are applied.
    struct Case
    {
        const char *Name;
        TColor Window;
        quint32 LevelFrame;
        int Intensity;
        quint32 ClockBack, ClockFrame;
        quint32 HourAfterBackColor;
    };
    Profile->FrameColor = 0x808080;
    // Font colours of 0 are the profile's "unset" values, which the window replaces with its own
    // choices, as the later checks show.
    Profile->HourFontColor = 0;
    Profile->ClockFontColor = 0;
    const Case cases[] = {
        {"white", clWhite, 0x404040, 140, 0xFFFFFF, 0x808080, 0},
        {"black", clBlack, 0x000000, 90, 0x000000, 0x000000, 0xC0C000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Profile->WindowColor = c.Window;
        Profile->WindowFont->Color = c.Window == clBlack ? clWhite : clBlack;
        // Clearing the property makes the next check see only what SetFormBackColor wrote. On
        // white the expected 0 also holds if nothing is written.
        Form->OnAir->lbThisHour->setProperty("FontColor", QVariant());
        Form->SetFormBackColor(Profile->WindowColor);
        // A dark window turns the hour label a brighter teal, until the profile's colours are applied.
        EXPECT_EQ(lookFontColor(Form->OnAir->lbThisHour), c.HourAfterBackColor);
        EXPECT_EQ(Form->statusBar()->property("PanelColor").toUInt(), quint32(c.Window));
        // The file-info panel inverts with the window: a white panel with black fields, or a black
        // panel with white fields.
        EXPECT_EQ(Form->LeftPanel->pnFileInfo->property("Color").toUInt(), c.Window == clWhite ? 0xFFFFFFu : 0u);
        EXPECT_EQ(Form->LeftPanel->pnFileInfo->property("FieldColor").toUInt(), c.Window == clWhite ? 0u : 0xFFFFFFu);
        Form->UpdateInterfaceFromProfile(false);
        EXPECT_EQ(Form->Transport->MzLevelGraph22->BackColor(), quint32(c.Window));
        EXPECT_EQ(Form->Transport->MzLevelGraph22->FrameColor(), quint32(c.Window));
        // A white window gets a 0x404040 level frame at intensity 140; a black one gets a black
        // frame at intensity 90.
        EXPECT_EQ(Form->Transport->MzLevelGraph22->LevelFrameColor(), c.LevelFrame);
        EXPECT_EQ(Form->Transport->MzLevelGraph22->backgroundLevelIntensity(), c.Intensity);
        EXPECT_EQ(Form->LeftPanel->MzLevelGraph21->FrameColor(), 0x808080u);
        EXPECT_EQ(Form->LeftPanel->MzLevelGraph21->LevelFrameColor(), c.LevelFrame);
        EXPECT_EQ(Form->LeftPanel->MzLevelGraph21->backgroundLevelIntensity(), c.Intensity);
        auto *clock = static_cast<TColorPanel *>(Form->NowPlayingBar1);
        EXPECT_EQ(clock->BackColor(), c.ClockBack);
        EXPECT_EQ(clock->FrameColor(), c.ClockFrame);
        EXPECT_EQ(lookFontColor(Form->OnAir->lbThisHour), 0x808000u); // HourFontColor 0 is teal again
        // ClockFontColor 0 (black) shows the style's label colour, not black, where it reads on the clock's
        // face; on a face it would vanish on, black or white.
        const QColor label = QApplication::palette().color(QPalette::WindowText);
        // The expected colour comes from the same helper applied to the style's palette, so the
        // check holds under any platform style.
        EXPECT_EQ(lookFontColor(Form->OnAir->lbTimeDisplay),
                  orvanta::fromQColor(orvanta::readableTextOn(label, orvanta::toQColor(clock->BackColor()))));
        // The window font's colour is the text colour of the window's controls.
        EXPECT_EQ(Form->palette().color(QPalette::WindowText),
                  orvanta::toQColor(quint32(Profile->WindowFont->Color)));
        spin(20);
        orvanta::test::saveScreenshots(*Form, QStringLiteral("look_%1_window").arg(QLatin1String(c.Name)));
    }
    // Non-zero profile colours are used exactly as given, overriding both the teal default and the
    // readable-text choice.
    Profile->ClockFontColor = 0x0000FF;
    Profile->HourFontColor = 0x00FF00;
    Form->UpdateInterfaceFromProfile(false);
    EXPECT_EQ(lookFontColor(Form->OnAir->lbTimeDisplay), 0x0000FFu);
    EXPECT_EQ(lookFontColor(Form->OnAir->lbThisHour), 0x00FF00u);
}

TEST_F(LookWindow, ProfileSizesReachTheControls)
{
    Profile->IconScalePercent = 150;
    Profile->PlaylistItemSpacing = 6;
    apply();
    // 150 % icons: icons 24 × 24, buttons 39 × 34, tool bar 39 high (at 96 dpi, scaled otherwise).
    const orvanta::look::TToolbarLook t = orvanta::look::ToolbarLook(150, 0, GetMainFormPPI());
    EXPECT_EQ(Form->ToolBar1->height(), S(39));
    EXPECT_EQ(Form->ToolBar1->iconSize(), QSize(S(24), S(24)));
    EXPECT_EQ(t.ButtonHeight, S(34));
    // One button each from the jingle, module and work-zone groups, so all groups get the same
    // height.
    for (const char *name : {"tbj1", "btSpotPlanner", "tbWz1"}) {
        QToolButton *b = lookToolButton(*Form, name);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->height(), S(34)) << name;
        // The width is only bounded below, because a button may grow wider than the 39-pixel
        // minimum.
        EXPECT_GE(b->width(), S(39)) << name;
    }
    EXPECT_EQ(Form->qvSmartTabs1->MaxWidth(), S(120));
    EXPECT_EQ(Form->Splitter2->handleWidth(), S(3));
    EXPECT_EQ(Form->Panel10->height(), S(3));
    EXPECT_EQ(Form->Splitter2->Color(), quint32(Profile->SplitterColor));
    const int windowH = QFontMetrics(orvanta::toQFont(*Profile->WindowFont)).height();
    // Four lines plus gaps, with a floor. At 96 dpi a 14-pixel line gives 56 + 12 + 2 = 70, so the
    // 84 floor wins.
    EXPECT_EQ(Form->LeftPanel->pnFileInfo->height(), std::max(4 * windowH + 4 * S(3) + S(2), S(84)));
    EXPECT_EQ(Form->MainStatus->lvReport->property("DefaultNodeHeight").toInt(), windowH + S(2));
    EXPECT_EQ(Form->OnAir->NPBar->BackColor(), quint32(Profile->CurTrackColor));
    EXPECT_EQ(Form->OnAir->lbLastPlayed->BackColor(), quint32(Profile->PrevTrackColor));
    EXPECT_EQ(Form->OnAir->lNextTrack->BackColor(), quint32(Profile->NextTrackColor));
    orvanta::test::saveScreenshots(*Form, QStringLiteral("look_icons_150"));
}

TEST_F(LookWindow, TabHeightsChangeOnlyForANewSize)
{
    // Asking for the height the bars already have must leave them alone. Only the later change to
    // 34 moves all three bars.
    Profile->TabSize = Form->LeftPanel->qvSmartTabs2->height();
    const int before1 = Form->qvSmartTabs1->height();
    Form->UpdateTabHeights();
    EXPECT_EQ(Form->qvSmartTabs1->height(), before1);
    Profile->TabSize = 34;
    Form->UpdateTabHeights();
    spin(20);
    for (QWidget *bar : {Form->LeftPanel->qvSmartTabs2, static_cast<QWidget *>(Form->qvSmartTabs5),
                         static_cast<QWidget *>(Form->qvSmartTabs1)})
        EXPECT_EQ(bar->height(), S(34)) << bar->objectName().toStdString();
    // The report list starts one pixel below the 34-pixel tab strip.
    EXPECT_EQ(Form->MainStatus->lvReport->property("TopMargin").toInt(), S(34) + 1);
}

TEST_F(LookWindow, FontsFollowTheWindowFont)
{
    // Height is given negative in pixels. At -11 the form is 11 pixels and the tabs, on-air bars
    // and schedule label are 12.
    Profile->WindowFont->Height = -11; // 8 points: tabs grow by one point
    Profile->WindowFont->Name = QStringLiteral("DejaVu Sans");
    Profile->WindowFont->Color = 0x336699;
    Form->ChangeMainWindowFont(false);
    EXPECT_EQ(Form->font().pixelSize(), 11);
    EXPECT_EQ(Form->qvSmartTabs1->font().pixelSize(), 12);
    EXPECT_EQ(Form->qvSmartTabs5->font().pixelSize(), 12);
    EXPECT_EQ(Form->OnAir->NPBar->font().pixelSize(), 12);
    EXPECT_EQ(Form->OnAir->lbLastPlayed->font().pixelSize(), 12);
    EXPECT_EQ(Form->OnAir->lScheduleEvent->font().pixelSize(), 12);
    EXPECT_EQ(Form->OnAir->Label11->font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(lookFontColor(Form->OnAir->Label11), 0x336699u);
    // The relay status label is one text line plus S(2).
    EXPECT_EQ(Form->MainStatus->lbRelayStatus->height(), QFontMetrics(Form->MainStatus->lbRelayStatus->font()).height() + S(2));
    // At -16 the tabs keep 16 while the now-playing bar is still one larger, at 17.
    Profile->WindowFont->Height = -16; // 12 points: unchanged
    Form->ChangeMainWindowFont(false);
    EXPECT_EQ(Form->qvSmartTabs1->font().pixelSize(), 16);
    EXPECT_EQ(Form->OnAir->NPBar->font().pixelSize(), 17);
}

TEST_F(LookWindow, LogoPanelFollowsThePicture)
{
    // At 96 dpi a 200 × 100 picture narrows the panel to 146, while a 50 × 40 one keeps its own
    // 50. On other screens only the formula is compared.
    const struct
    {
        int W, H, Width;
    } cases[] = {{200, 100, 146}, {50, 40, 50}};
    for (const auto &c : cases) {
        Profile->CustomLogoPath = lookPicture(DataFolder + QStringLiteral("pics/l%1.png").arg(c.W), c.W, c.H);
        Form->LoadLogo();
        spin(20);
        if (GetMainFormPPI() == 96) {
            EXPECT_EQ(Form->Panel12->width(), c.Width) << c.W << "x" << c.H;
        }
        EXPECT_EQ(Form->Panel12->width(), orvanta::look::LogoPanelWidth(true, c.W, c.H, GetMainFormPPI()));
        // The logo panel sits S(6) to the right of Panel15's right edge.
        EXPECT_EQ(Form->Panel12->x() - (Form->OnAir->Panel15->x() + Form->OnAir->Panel15->width()), S(6));
    }
    // An unreadable file falls back to the built-in picture and forgets the path, silently.
    Profile->CustomLogoPath = DataFolder + QStringLiteral("pics/missing.png");
    Form->LoadLogo();
    EXPECT_TRUE(Profile->CustomLogoPath.isEmpty());
    EXPECT_FALSE(Form->imgLogo->pixmap().isNull());
    EXPECT_TRUE(Boxes.Shown.isEmpty());
}

TEST_F(LookWindow, LogoCommandNeedsTheRightAndCopiesThePicture)
{
    const QString chosen = lookPicture(DataFolder + QStringLiteral("incoming/station.png"), 200, 100);
    int dialogs = 0;
    Form->OpenLogoDialog = [&] {
        ++dialogs;
        return chosen;
    };
    // Without the right, the dialog never opens, the refusal is shown to the user (":1"), and no
    // path is stored.
    Allowed = false;
    Form->imgLogoDblClick();
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(Asked.contains(QStringLiteral("%1:1").arg(int(ucLogo))));
    EXPECT_TRUE(Profile->CustomLogoPath.isEmpty());

    Allowed = true;
    QTest::mousePress(Form->imgLogo, Qt::RightButton); // a right click opens the dialog too
    QTest::mouseRelease(Form->imgLogo, Qt::RightButton);
    EXPECT_EQ(dialogs, 1);
    // The chosen picture is copied into the data folder as logo.png, and the profile points at the
    // copy, not at the source file.
    EXPECT_EQ(Profile->CustomLogoPath, DataFolder + QStringLiteral("logo.png"));
    EXPECT_TRUE(QFile::exists(DataFolder + QStringLiteral("logo.png")));
    EXPECT_EQ(QImage(DataFolder + QStringLiteral("logo.png")).size(), QSize(200, 100));
    EXPECT_EQ(Form->imgLogo->property("PictureSize").toSize(), QSize(200, 100));

    // A file that is no picture is refused with a box; the logo in place stays.
    QFile bad(DataFolder + QStringLiteral("incoming/notes.png"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    Form->OpenLogoDialog = [&] { return bad.fileName(); };
    Form->imgLogoDblClick();
    ASSERT_EQ(Boxes.Shown.size(), 1);
    EXPECT_TRUE(Boxes.Shown.at(0).startsWith(QStringLiteral("Error:An error occurred while changing logo picture: ")));
    EXPECT_EQ(QImage(DataFolder + QStringLiteral("logo.png")).size(), QSize(200, 100));
    EXPECT_EQ(Profile->CustomLogoPath, DataFolder + QStringLiteral("logo.png"));
}

TEST_F(LookWindow, DeviceControlsFollowTheConfiguredDevices)
{
    // Output item 1 and every input from item 1 on get method -1, which hides the mute button and
    // N65. Giving output 1 method 0 with a device id, and input 2 method 1, shows both again.
    SystemIni->OutputDevice->Items(1)->Method = -1;
    for (int i = 1; i < SystemIni->Inputs->Count(); ++i)
        SystemIni->Inputs->Items(i)->Method = -1;
    Form->UpdateDeviceControls();
    EXPECT_FALSE(Form->Transport->btMute->isVisible());
    EXPECT_FALSE(Form->N65->isVisible());
    SystemIni->OutputDevice->Items(1)->Method = 0;
    SystemIni->OutputDevice->Items(1)->DeviceID = QStringLiteral(":default");
    SystemIni->Inputs->Items(2)->Method = 1;
    Form->UpdateDeviceControls();
    EXPECT_TRUE(Form->Transport->btMute->isVisible());
    EXPECT_TRUE(Form->N65->isVisible());
}

TEST_F(LookWindow, ToolbarGroupsFollowTheProfile)
{
    // The module and zone button groups switch independently, and the module separator follows the
    // module group.
    Profile->ToolbarModuleButtons = false;
    Profile->ToolbarZoneButtons = true;
    Form->UpdateToolbarButtons();
    for (const char *name : {"btListWeaver", "btTuneVault", "btSpotPlanner", "btLogLens"})
        EXPECT_FALSE(lookToolButtonShown(*Form, name)) << name;
    EXPECT_FALSE(Form->tbModuleSep->isVisible());
    EXPECT_TRUE(lookToolButtonShown(*Form, "tbWz2"));
    Profile->ToolbarModuleButtons = true;
    Profile->ToolbarZoneButtons = false;
    Form->UpdateToolbarButtons();
    EXPECT_TRUE(lookToolButtonShown(*Form, "btLogLens"));
    EXPECT_TRUE(Form->tbModuleSep->isVisible());
    for (const char *name : {"tbWz1", "tbWz2", "tbWz3", "tbWzAdd"})
        EXPECT_FALSE(lookToolButtonShown(*Form, name)) << name;
}

TEST_F(LookWindow, CentredSkinOrdersAndSizesTheTransport)
{
    const QString dir = DataFolder + QStringLiteral("Style/Round/");
    QDir().mkpath(dir);
    {
        QSettings ini(dir + QStringLiteral("style.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Style/CenterAlign"), 1);
        ini.setValue(QStringLiteral("Style/ShiftCaption"), 0);
    }
    // One 30 × 30 picture per button, so each button takes the picture's size, checked at 773.
    for (const char *name : {"break", "shuffle", "prev", "pause", "play", "stop", "next", "repeat", "repeatlist"})
        lookPicture(dir + QLatin1String(name) + QStringLiteral(".png"), 30, 30);
    Profile->PlaybackButtonStyle = QStringLiteral("Round");
    Form->LoadButtonStyles(false);
    spin(20);
    EXPECT_TRUE(Form->Transport->btPrevTrack->isVisible());
    EXPECT_FALSE(Form->Transport->btBreak->ShiftCaption());
    // The centred skin must place the buttons left to right in exactly this order.
    const QList<TMzButton *> order = {Form->Transport->btBreak,     Form->Transport->btShuffle,    Form->Transport->btPrevTrack,
                                      Form->Transport->SpeedButton3, Form->Transport->SpeedButton2, Form->Transport->SpeedButton4,
                                      Form->Transport->SpeedButton8, Form->Transport->btRepeat,     Form->Transport->btRepeatList};
    for (int i = 1; i < order.size(); ++i)
        EXPECT_LT(order[i - 1]->x(), order[i]->x()) << order[i]->objectName().toStdString();
    EXPECT_EQ(Form->Transport->SpeedButton2->size(), QSize(S(30), S(30)));

    // A skin name that is no folder of its own falls back; without pictures the buttons keep their sizes.
    Profile->PlaybackButtonStyle = QStringLiteral("../Round");
    Form->LoadButtonStyles(true);
    EXPECT_FALSE(Form->Transport->btPrevTrack->isVisibleTo(Form.get()));
    EXPECT_TRUE(Form->Transport->btBreak->ShiftCaption());
    EXPECT_LT(Form->Transport->SpeedButton2->x(), Form->Transport->SpeedButton8->x());
    EXPECT_LT(Form->Transport->SpeedButton4->x(), Form->Transport->btRepeat->x());
    orvanta::test::saveScreenshots(*Form->Transport->Panel1, QStringLiteral("look_transport"));
}

TEST_F(LookWindow, WindowStyleByNameOrTheSystemLook)
{
    // The style routine as the program installs it at start-up.
    TSettingsChildDialogs styles;
    const QString system = QApplication::style()->name();
    TProfileStd p;
    // An unknown style name keeps "Windows" and shows no box. The window rectangle is still read
    // from the profile.
    p.WindowStyle = QStringLiteral("Carbon Night");
    p.FormLeft = 10;
    p.FormTop = 20;
    p.FormWidth = 900;
    p.FormHeight = 600;
    p.Save(ProfileFileName, true);
    Form->LoadWindowStyle();
    EXPECT_EQ(Form->ActiveStyleName, QStringLiteral("Windows"));
    EXPECT_EQ(Form->WindowPos, QRect(10, 20, 900, 600));
    EXPECT_TRUE(Boxes.Shown.isEmpty());
    // A known dark style name is kept as written and switches the application to Fusion.
    p.WindowStyle = QStringLiteral("midnight");
    p.Save(ProfileFileName, true);
    Form->LoadWindowStyle();
    EXPECT_EQ(Form->ActiveStyleName, QStringLiteral("midnight"));
    EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    // An empty name returns to "Windows" and restores the style saved at 789.
    p.WindowStyle.clear();
    p.Save(ProfileFileName, true);
    Form->LoadWindowStyle();
    EXPECT_EQ(Form->ActiveStyleName, QStringLiteral("Windows"));
    EXPECT_EQ(QApplication::style()->name(), system);
}

TEST_F(LookWindow, SplitterAndWorkZonesNeedTheMoveRight)
{
    const int left = Form->LeftPanel->pnLeft->width();
    // A refused drag is checked silently (":0") and leaves the width unchanged.
    Allowed = false;
    EXPECT_FALSE(Form->Splitter2->DragHandle(1, left + 40));
    EXPECT_TRUE(Asked.contains(QStringLiteral("%1:0").arg(int(ucMoveUI)))); // asked silently
    EXPECT_EQ(Form->LeftPanel->pnLeft->width(), left);
    Allowed = true;
    // Even with the right, a 245-pixel left panel is refused. The narrowing test shows 246 as the
    // floor.
    EXPECT_FALSE(Form->Splitter2->DragHandle(1, Form->LeftPanel->pnLeft->x() + 245));
    EXPECT_TRUE(Form->Splitter2->DragHandle(1, left + 40));
    spin(20);
    EXPECT_EQ(Form->LeftPanel->pnLeft->width(), left + 40);

    Allowed = false;
    // miWz[i] selects i + 1 zones, so a refused trigger leaves the count at 1, and the tbWz3
    // button gives 3 with miWz[2] checked.
    Profile->WorkZones = 1;
    Form->miWz[1]->trigger();
    EXPECT_EQ(Profile->WorkZones, 1);
    Allowed = true;
    Form->miWz[1]->trigger();
    EXPECT_EQ(Profile->WorkZones, 2);
    EXPECT_TRUE(Form->miWz[1]->isChecked());
    lookToolButton(*Form, "tbWz3")->click();
    EXPECT_EQ(Profile->WorkZones, 3);
    EXPECT_TRUE(Form->miWz[2]->isChecked());

    QList<bool> shown;
    // The callback records each show request, so a refused toggle can be shown to call nothing.
    Form->OnShowAdditionalZone = [&](bool AShow) { shown << AShow; };
    Allowed = false;
    Form->DZone->trigger();
    EXPECT_FALSE(Form->DZone->isChecked());
    EXPECT_FALSE(Profile->WorkZoneD);
    Allowed = true;
    Form->DZone->trigger();
    EXPECT_TRUE(Profile->WorkZoneD);
    EXPECT_EQ(shown, QList<bool>{true});
    // The profile's zones reach the menu when it is applied.
    Profile->WorkZones = 0;
    Profile->WorkZoneD = false;
    Form->UpdateInterfaceFromProfile(false);
    EXPECT_TRUE(Form->miWz[0]->isChecked());
    EXPECT_FALSE(Form->DZone->isChecked());
}

TEST_F(LookWindow, NarrowerWindowTakesWidthFromTheLeftPanel)
{
    Form->UIInitialized = true;
    Form->Splitter2->setSizes({500, 600});
    spin(20);
    const int left = Form->LeftPanel->pnLeft->width();
    ASSERT_GT(left, 300);
    // The outer panel is wider than the window's client area by 60 pixels.
    Form->Panel24->setMinimumWidth(Form->centralWidget()->width() + 60);
    Form->Panel24->resize(Form->centralWidget()->width() + 60, Form->Panel24->height());
    Form->ConstrainLeftPanel();
    spin(20);
    EXPECT_EQ(Form->LeftPanel->pnLeft->width(), std::max(left - 60, 246));
    // Clears the minimum so later layouts in the fixture are not held wide.
    Form->Panel24->setMinimumWidth(0);
}

// The same window on a screen of device-pixel ratio 2 (the suite runs with QT_SCALE_FACTOR=2): lengths
// stay in logical pixels, the grab has twice the pixels.
class LookHiDpi : public LookWindow
{
};

// A dark window with the default black window font: the labels turn white instead of black on navy.
TEST_F(LookWindow, LabelsStayReadableOnADarkWindow)
{
    // On a dark window a black window font would be unreadable, so the form and its labels turn
    // white. Going back to white restores black.
    Profile->WindowColor = 0x402010;
    Profile->WindowFont->Color = clBlack;
    apply();
    for (QWidget *w : {static_cast<QWidget *>(Form->Label29), static_cast<QWidget *>(Form->lbTracks),
                       static_cast<QWidget *>(Form.get())})
        EXPECT_EQ(w->palette().color(QPalette::WindowText), QColor(Qt::white)) << w->objectName().toStdString();
    orvanta::test::saveScreenshots(*Form, QStringLiteral("look_dark_window_labels"));
    Profile->WindowColor = clWhite;
    apply();
    EXPECT_EQ(Form->Label29->palette().color(QPalette::WindowText), QColor(Qt::black));
}

TEST_F(LookHiDpi, LooksTheSameInLogicalPixels)
{
    if (qEnvironmentVariable("QT_SCALE_FACTOR") != QLatin1String("2"))
        GTEST_SKIP() << "runs on a screen of ratio 2 (QT_SCALE_FACTOR=2)";
    // At ratio 2 the ppi stays at 96, so lengths read as plain 96-dpi numbers without S().
    EXPECT_EQ(Form->devicePixelRatio(), 2.0);
    Profile->IconScalePercent = 150;
    Profile->WindowColor = 0x402010;
    apply();
    EXPECT_EQ(GetMainFormPPI(), 96);
    EXPECT_EQ(Form->ToolBar1->height(), 39);
    EXPECT_EQ(Form->ToolBar1->iconSize(), QSize(24, 24));
    EXPECT_EQ(Form->Splitter2->handleWidth(), 3);
    // 0x331A0D matches each channel of 0x402010 times 0.8, and 0x603018 matches each channel times
    // 1.5.
    EXPECT_EQ(Form->Transport->MzLevelGraph22->LevelFrameColor(), 0x331A0Du);
    EXPECT_EQ(static_cast<TColorPanel *>(Form->NowPlayingBar1)->BackColor(), 0x603018u);
    const QImage shot = Form->grab().toImage();
    // The grab has twice as many pixels in each direction, because it is taken at device
    // resolution.
    EXPECT_EQ(shot.size(), Form->size() * 2);
    shot.save(QCoreApplication::applicationDirPath() + QStringLiteral("/../../screenshots/look_window_ratio2.png"));
}

} // namespace

// The same window at 144 pixels per inch, unscaled by Qt (the suite runs on the offscreen screen of
// screen_144dpi.json without high-DPI scaling): lengths scale by 1.5.
class Look144Dpi : public LookWindow
{
};

TEST_F(Look144Dpi, SizesScaleByOneAndAHalf)
{
    // Skips unless the screen reports 144 ppi.
    if (GetMainFormPPI() != 144)
        GTEST_SKIP() << "runs on an offscreen screen of 144 pixels per inch (screen_144dpi.json)";
    Profile->IconScalePercent = 150;
    Profile->WindowColor = clWhite;
    Profile->CustomLogoPath = lookPicture(DataFolder + QStringLiteral("pics/wide.png"), 200, 100);
    apply();
    // Each length is the 96-dpi value times 1.5, rounded half up. 39 → 59, 24 → 36, 34 → 51, 3 →
    // 5, 120 → 180, and tab size 27 → 41.
    EXPECT_EQ(Form->ToolBar1->height(), 59);
    EXPECT_EQ(Form->ToolBar1->iconSize(), QSize(36, 36));
    EXPECT_EQ(lookToolButton(*Form, "tbj1")->height(), 51);
    EXPECT_EQ(Form->Splitter2->handleWidth(), 5);
    EXPECT_EQ(Form->qvSmartTabs1->MaxWidth(), 180);
    EXPECT_EQ(Form->Panel12->width(), 200); // 100 pixels high fit under 110
    EXPECT_EQ(Form->Transport->MzLevelGraph22->backgroundLevelIntensity(), 140);
    Profile->TabSize = 27;
    Form->UpdateTabHeights();
    EXPECT_EQ(Form->qvSmartTabs1->height(), 41);
    orvanta::test::saveScreenshots(*Form, QStringLiteral("look_window_144dpi"));
}
