#pragma once

// The main window offscreen on a ":decode" data module with the default profile, for the language and
// View tests; message boxes are answered from a list and recorded.

#include "player_env.h"

#include "core/settings/com_stationtime.h"
#include "core/util/mz_utils_msgbox.h"
#include "mainwindow/ui/plmain.h"
#include "player/core/dm_player.h"
#include "player/core/tray_host.h"
#include "player/overlay/ov_overlay.h"
#include "player/ui/overlay/fr_overlay_view.h"
#include "services/remote/uac.h"
#include "recording_boxes.h"

#include <QApplication>
#include <QStringList>
#include <QWidget>

#include <memory>

class TRecordingTray : public ITrayIcon
{
public:
    void Show(const QString &AHint) override { Tip = AHint; }
    void SetHint(const QString &AHint) override { Tip = AHint; }
    QString Hint() const override { return Tip; }
    void SetExitCaption(const QString &ACaption) override { ExitCaption = ACaption; }
    QString Tip;
    QString ExitCaption = QStringLiteral("Exit");
};

// A list that opens its own search pane (as an aux player's or a playlist's list does).
class TSearchableList : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    Q_INVOKABLE void ShowSearchPane() { ++Searches; }
    int Searches = 0;
};

class LangWindowFixture : public playertest::PlayerFixture
{
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        QApplication::setQuitOnLastWindowClosed(false);
        orvanta::SetPermissionCheck(nullptr);
        Dm = std::make_unique<TdmPlayer>();
        Dm->Init();
        auto tray = std::make_unique<TRecordingTray>();
        Tray = tray.get();
        Dm->SetTrayIconHost(std::move(tray));
        Form = std::make_unique<TForm1>();
        Form->ConnectPlayer();
        Overlays = std::make_unique<TOverlayManager>(Form->pcOverlay);
        OverlayManager = Overlays.get();
        Form->LoadProfile(ProfileFileName);
        Form->resize(1100, 600);
        Form->Panel24->setVisible(true);
        Form->pnLoading->setVisible(false);
    }
    void TearDown() override
    {
        orvanta::SetPermissionCheck(nullptr);
        Overlays->CloseAll();
        OverlayManager = nullptr;
        Dm->Deinit();
        Form.reset();
        Overlays.reset();
        Dm.reset();
        PlayerFixture::TearDown();
    }

    orvanta::test::RecordingBoxes Boxes{orvanta::IDNO, QStringLiteral("%1|%2")};
    TRecordingTray *Tray = nullptr;
    std::unique_ptr<TdmPlayer> Dm;
    std::unique_ptr<TForm1> Form;
    std::unique_ptr<TOverlayManager> Overlays;
};
