#pragma once

// The main window offscreen on the player tests' world (":decode" outputs, a data folder of its own), with
// message boxes answered from a list; tests that need more of the window add it after OpenWindow. A tray
// that records its hint and the overlay manager come in the order the program builds them when asked for.

#include "player_env.h"
#include "wait.h"

#include "core/util/mz_utils_msgbox.h"
#include "player/core/dm_player.h"
#include "player/core/tray_host.h"
#include "player/overlay/ov_overlay.h"
#include "recording_boxes.h"

#include <QList>
#include <QSize>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>

class TForm1;
class TProfileStd;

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

// Answers the next name dialog with AText.
void answerNameDialog(const QString &AText);

class MainWindowFixture : public playertest::PlayerFixture
{
protected:
    void SetUp() override;
    void TearDown() override;
    // The data module (with the recording tray when WithTray: the window takes its host when it is made),
    // the window with the player connected, the overlay manager when WithOverlays (before the profile, which
    // fills it), the profile loaded, the console shown. ABeforeLoad runs once the window exists, before the
    // player is connected and the profile loaded. A width of 0 keeps the size the profile gave.
    void OpenWindow(int AWidth, int AHeight, const std::function<void()> &ABeforeLoad = {});
    // OpenWindow, then the window is shown and its events run.
    void openShownWindow(QSize ASize, const std::function<void()> &ABeforeLoad = {});

    // The profile's tabs, each "type:caption".
    static void setTabs(TProfileStd &AProfile, std::initializer_list<const char *> ATabs);
    // A playlist file of "/music/<title>.wav" items, one second each.
    static void writePlaylistFile(const QString &AFile, const QStringList &ATitles);

    bool WithTray = false;
    bool WithOverlays = false;
    orvanta::test::RecordingBoxes Boxes;
    TRecordingTray *Tray = nullptr;
    std::unique_ptr<TdmPlayer> Dm;
    std::unique_ptr<TForm1> Form;
    std::unique_ptr<TOverlayManager> Overlays;

private:
    QString SavedProgramFolder;
    QString SavedLangFileName;
};
