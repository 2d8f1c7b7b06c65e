// Work zones 2 and 3 of the main window offscreen: shown by the profile's zone count at its sizes, and each
// strip's menus, add button and tab moves reaching the handler for that strip's zone.

#include "main_window_fixture.h"

#include "controls/qv_smart_tabs.h"
#include "core/settings/com_playlisttab.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "frames/edit/drop_names.h"
#include "services/frames/zone_handler.h"
#include "mainwindow/ui/look_widgets.h"
#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/work_zone_strips.h"
#include "qstring_print.h"
#include "services/remote/uac.h"
#include "screenshots.h"

#include <QAction>
#include <QApplication>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Records each command as "zone<N> <name>", where N comes from the last UpdateTabVars call. A
// command therefore counts for whichever zone was selected before it, and Zone stays -1 until the
// first call. MoveTab gets its zone directly instead.
class RecordingZoneHandler : public IZoneHandler
{
public:
    void UpdateTabVars(int AZone) override { Zone = AZone; }
    void CmdAddTab(int ATabType) override { record(QStringLiteral("add%1").arg(ATabType)); }
    void CmdRename() override { record(QStringLiteral("rename")); }
    void CmdDelete() override { record(QStringLiteral("delete")); }
    void CmdResetBgColor() override { record(QStringLiteral("resetbg")); }
    void CmdSetBgColor() override { record(QStringLiteral("setbg")); }
    void CmdResetFontColor() override { record(QStringLiteral("resetfont")); }
    void CmdSetFontColor() override { record(QStringLiteral("setfont")); }
    void CmdGridResize() override { record(QStringLiteral("grid")); }
    void CmdOneCartAtTime(bool AOn) override { record(QStringLiteral("onecart%1").arg(AOn)); }
    void CmdLoad() override { record(QStringLiteral("load")); }
    void CmdSave() override { record(QStringLiteral("save")); }
    void CmdHotKeyModifier(int AModifier) override { record(QStringLiteral("hotkey%1").arg(AModifier)); }
    void MoveTab(int AZone, int AFrom, int ATo) override
    {
        Calls << QStringLiteral("zone%1 move%2>%3").arg(AZone).arg(AFrom).arg(ATo);
    }
    void record(const QString &ACall) { Calls << QStringLiteral("zone%1 %2").arg(Zone).arg(ACall); }

    int Zone = -1;
    QStringList Calls;
};

// Writes a profile with three work zones sized 360 and 180 before the window opens, so the window
// builds the strips from it. It installs the recording handler for the strips' commands.
class ZoneStripsWindow : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        TProfileStd p;
        setTabs(p, {"0:Playlist"});
        p.WorkZones = 3;
        p.WorkZone2Size = 360;
        p.WorkZone3Size = 180;
        // Creates the profile's folder so Save can write the file there.
        QDir().mkpath(QFileInfo(ProfileFileName).path());
        p.Save(ProfileFileName, true);
        orvanta::SetZoneHandler(&Handler);
        openShownWindow(QSize(1200, 700));
        // Without the work-zone frames nothing builds the zones' tabs: two captions stand in.
        for (int zone = 0; zone < 2; ++zone)
            strips().Strip(zone)->SetCaptions({QStringLiteral("ONE"), QStringLiteral("TWO")});
    }
    void TearDown() override
    {
        // The handler is a member of the fixture, so it is removed before the fixture goes away.
        orvanta::SetZoneHandler(nullptr);
        MainWindowFixture::TearDown();
    }
    TWorkZoneStrips &strips() const { return *Form->ZoneStrips; }
    // Finds a menu action by its object name. A missing name records a failure and returns null.
    QAction *item(QMenu *AMenu, const char *AName) const
    {
        auto *a = AMenu->findChild<QAction *>(QLatin1String(AName));
        EXPECT_NE(a, nullptr) << AName;
        return a;
    }

    RecordingZoneHandler Handler;
};

} // namespace

TEST_F(ZoneStripsWindow, TheProfilesZoneCountShowsTheZonesAtTheirSizes)
{
    // Zone 2 takes its width and zone 3 its height from the profile written in SetUp.
    EXPECT_EQ(strips().pnlZ2->width(), 360);
    EXPECT_EQ(strips().pnlZ3->height(), 180);
    orvanta::test::saveScreenshots(*Form, QStringLiteral("zone_strips_main_window"));
    struct Case
    {
        int Zones;
        bool Zone2, Zone3;
    };
    // With 1 zone both strips are hidden, with 2 only zone 2 is shown, and with 3 both are shown.
    for (const Case c : {Case{1, false, false}, Case{2, true, false}, Case{3, true, true}}) {
        Form->miWz1Click(c.Zones);
        EXPECT_EQ(strips().pnlZ2->isVisible(), c.Zone2) << c.Zones;
        EXPECT_EQ(strips().pnlZ3->isVisible(), c.Zone3) << c.Zones;
    }
    // The splitter between the playlist zone and zone 2: only with the right to move the interface, and zone 2
    // widens only while the playlist zone keeps 300 pixels.
    TFlatSplitter *split = strips().splz12;
    const int zone1 = split->sizes().value(0);
    struct Drag
    {
        const char *Name;
        bool MoveRight;
        int To;
        bool Moves;
    };
    // The cases run in order and each starts where the last one left the splitter. After "wider
    // zone 2" the playlist zone is zone1 - 40, so "narrower zone 2" moves it 60 px to zone1 + 20.
    // The 250 case is refused because it would leave the playlist zone below 300.
    for (const Drag d : {Drag{"no right", false, zone1 - 40, false}, Drag{"wider zone 2", true, zone1 - 40, true},
                         Drag{"playlist zone below 300", true, 250, false},
                         Drag{"narrower zone 2", true, zone1 + 20, true}}) {
        // The lambda copies the case, and only the move-interface right depends on it.
        orvanta::SetPermissionCheck([d](TUACPerm APerm, bool) { return APerm != ucMoveUI || d.MoveRight; });
        const int before = split->sizes().value(0);
        EXPECT_EQ(split->DragHandle(1, d.To), d.Moves) << d.Name;
        // DragHandle's result must match whether the playlist zone's size really changed.
        EXPECT_EQ(split->sizes().value(0) != before, d.Moves) << d.Name;
    }
    orvanta::SetPermissionCheck(nullptr);

    // Saving after the drags shows that the stored sizes follow the widgets, not the values
    // written in SetUp.
    Form->SaveProfile(ProfileFileName, TScheduleSaveOptions(), true);
    TProfileStd saved;
    saved.Read(ProfileFileName);
    EXPECT_EQ(saved.WorkZones, 3);
    EXPECT_EQ(saved.WorkZone2Size, strips().pnlZ2->width());
    EXPECT_EQ(saved.WorkZone3Size, strips().pnlZ3->height());
}

TEST_F(ZoneStripsWindow, EachStripsMenusActOnItsOwnZone)
{
    // Right-clicks the first tab of a strip. Both strips share pmZone2Control, and it is hidden
    // again so the later triggers act without an open menu. Load2 stays hidden because the
    // captions are not cart tabs.
    const auto openMenu = [this](int AZone) {
        TqvSmartTabs *strip = strips().Strip(AZone);
        QTest::mouseClick(strip, Qt::RightButton, {}, strip->TabRect(0).center());
        EXPECT_TRUE(strips().pmZone2Control->isVisible()) << AZone;
        EXPECT_FALSE(strips().Load2->isVisible()) << "cart items only on a cart tab";
        strips().pmZone2Control->hide();
    };
    // The order of the expected calls shows how each command gets its zone. Delete follows the
    // menu on strip 1, and Rename and Custom4 ("setfont") follow strip 0. The add button of
    // qvSmartTabs4 gives "zone1 add4" through Scheduler2. The tab move on qvSmartTabs3 gives
    // "zone0 move0>2".
    openMenu(1);
    item(strips().pmZone2Control, "Delete2")->trigger();
    openMenu(0);
    item(strips().pmZone2Control, "Rename2")->trigger();
    item(strips().pmZone2Control, "Custom4")->trigger();
    Q_EMIT strips().qvSmartTabs4->OnAddClick();
    EXPECT_TRUE(strips().pmAddPlaylist2->isVisible());
    strips().pmAddPlaylist2->hide();
    item(strips().pmAddPlaylist2, "Scheduler2")->trigger();
    Q_EMIT strips().qvSmartTabs3->OnTabMove(0, 2);
    EXPECT_EQ(Handler.Calls, (QStringList{QStringLiteral("zone1 delete"), QStringLiteral("zone0 rename"),
                                          QStringLiteral("zone0 setfont"), QStringLiteral("zone1 add4"),
                                          QStringLiteral("zone0 move0>2")}));
}

TEST_F(ZoneStripsWindow, TracksDraggedOverAZoneTabShowThatTab)
{
    TqvSmartTabs *strip = strips().qvSmartTabs4;
    // Sends a drag-enter and then a drag-move at the tab's centre, and reports whether the move
    // was accepted.
    const auto dragOver = [strip](QMimeData &AData, int ATab) {
        const QPoint at = strip->TabRect(ATab).center();
        QDragEnterEvent enter(at, Qt::CopyAction, &AData, Qt::LeftButton, {});
        QApplication::sendEvent(strip, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &AData, Qt::LeftButton, {});
        QApplication::sendEvent(strip, &move);
        return move.isAccepted();
    };
    QMimeData text;
    text.setText(QStringLiteral("not a track"));
    EXPECT_FALSE(dragOver(text, 1));
    EXPECT_EQ(strip->ActiveTab(), 0);
    const std::unique_ptr<QMimeData> rows = orvanta::MakePlaylistRowsMime({QStringLiteral("/a.mp3")}, this);
    EXPECT_TRUE(dragOver(*rows, 1));
    EXPECT_EQ(strip->ActiveTab(), 1);
}

TEST_F(ZoneStripsWindow, AHintOnlyForACaptionThatDoesNotFit)
{
    TqvSmartTabs *strip = strips().qvSmartTabs3;
    struct Case
    {
        QString Caption;
        bool Hint;
    };
    for (const Case &c : {Case{QStringLiteral("CART0"), false},
                          Case{QStringLiteral("The morning show's jingles and station ids"), true}}) {
        QString hint = c.Caption;
        // The hint callback gets the caption in its hint argument. It clears the hint when the
        // caption fits the tab, as the short "CART0" does, and keeps it for the long caption that
        // does not fit.
        ASSERT_TRUE(strip->OnHint);
        strip->OnHint(strip, 0, hint);
        EXPECT_EQ(hint, c.Hint ? c.Caption : QString()) << c.Caption.toStdString();
    }
}
