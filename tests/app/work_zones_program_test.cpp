// The "Additional" window in the running program: its tabs, their cart wall and the window's place are kept
// by the profile, so another profile shows its own zone and the first profile brings them all back.

#include "app/ui/plmain_stages.h"
#include "controls/frm_myinputquery.h"
#include "controls/mz_page_control.h"
#include "controls/qv_smart_tabs.h"
#include "core/settings/com_playlisttab.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/startup_log.h"
#include "frames/services/zone_handler.h"
#include "frames/ui/frm_zone.h"
#include "frames/ui/work_zones.h"
#include "frames/ui/zone_view.h"
#include "mainwindow/ui/plmain.h"
#include "modal_dialogs.h"
#include "player/cart/cart_panel.h"
#include "qstring_print.h"
#include "screenshots.h"
#include "test_env.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

class QuietZoneBoxes : public orvanta::IMessageBoxUi
{
public:
    int ShowMessageBox(const QString &, const QString &, int) override { return orvanta::IDOK; }
};

class AdditionalZone : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QApplication::setQuitOnLastWindowClosed(false);
        Prog = orvanta::test::makeScratchDir(QStringLiteral("additionalzone")) + QLatin1Char('/');
        QDir().mkpath(Prog + QStringLiteral("Profile"));
        QDir().mkpath(Prog + QStringLiteral("Log"));
        orvanta::InitSettingsUnit(Prog);
        orvanta::resetStartupLog(QString());
        orvanta::SetMessageBoxUi(&Boxes);
        ExitMode = 0;
        Form = std::make_unique<TForm1>();
        Stages = new TMainFormStages(Form.get(), nullptr, {});
        Stages->StartExitWatchdogProc = [] {};
    }
    void TearDown() override
    {
        Form.reset();
        orvanta::SetMessageBoxUi(nullptr);
        orvanta::FinalizeSettingsUnit();
        ExitMode = 0;
    }
    TZoneFrm *window() const
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *z = qobject_cast<TZoneFrm *>(w))
                return z;
        return nullptr;
    }
    void addTab(int AKind)
    {
        orvanta::test::whenModal<TRenameFrm>([](TRenameFrm &ADlg) { ADlg.btOK()->click(); });
        window()->AddTabClick(AKind);
    }
    QStringList captions() const { return window()->qvSmartTabs3->Captions(); }

    QString Prog;
    QuietZoneBoxes Boxes;
    std::unique_ptr<TForm1> Form;
    TMainFormStages *Stages = nullptr; // owned by the form
};

} // namespace

TEST_F(AdditionalZone, ItsTabsCartWallAndPlaceComeBackWithTheProfile)
{
    Form->resize(1280, 800);
    Form->show();
    ASSERT_TRUE(orvanta::test::settleUntil([this] { return Form->UIInitialized; }, 20000));
    ASSERT_NE(window(), nullptr);
    auto *handler = dynamic_cast<TZoneHandler *>(orvanta::ZoneHandler());
    ASSERT_NE(handler, nullptr) << "the main window's zone menus reach the handler";

    Form->DZone->setChecked(true);
    Form->DZoneClick();
    ASSERT_TRUE(window()->isVisible());
    addTab(ttCartWall);
    addTab(ttSearch);
    ASSERT_EQ(captions(), (QStringList{QStringLiteral("CART0"), QStringLiteral("SEARCH1")}));
    TCartPanel *cp = handler->Zone(2)->CartPanel(0);
    ASSERT_NE(cp, nullptr);
    cp->SetSize(2, 2);
    cp->Items()->Items(3)->SetTitle(QStringLiteral("station id"));
    window()->move(60, 70);
    const QString first = Prog + QStringLiteral("Profile/Studio.prf");
    Form->SaveProfile(first, TScheduleSaveOptions(), true);
    orvanta::test::saveScreenshots(*window(), QStringLiteral("zone_additional_program"));

    // Another profile: its own (empty) zone.
    window()->move(300, 200);
    const QString other = Prog + QStringLiteral("Profile/Night.prf");
    Form->SaveProfile(other, TScheduleSaveOptions(), true);
    Profile->ZoneDTabs->Clear();
    Profile->CartPanelSetZD->Clear();
    Form->SaveProfile(other, TScheduleSaveOptions(), true);
    ASSERT_TRUE(Form->LoadProfile(other));
    EXPECT_EQ(captions(), QStringList{QString()});

    ASSERT_TRUE(Form->LoadProfile(first));
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("CART0"), QStringLiteral("SEARCH1")}));
    cp = handler->Zone(2)->CartPanel(0);
    ASSERT_NE(cp, nullptr);
    EXPECT_EQ(cp->ColCount(), 2);
    EXPECT_EQ(cp->Items()->Items(3)->Title(), QStringLiteral("station id"));
    EXPECT_EQ(window()->pos(), QPoint(60, 70)) << "the window's place of that profile";
}
