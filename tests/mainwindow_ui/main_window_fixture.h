#pragma once

// The main window offscreen on the player tests' world (":decode" outputs, a data folder of its own), with
// message boxes answered from a list; tests that need more of the window add it after OpenWindow.

#include "player_env.h"

#include "core/util/mz_utils_msgbox.h"
#include "player/core/dm_player.h"

#include <QList>
#include <QSize>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>

class TForm1;
class TProfileStd;

// Message boxes answered from Answers, then Default; their texts are kept as "caption: text".
struct TWindowBoxAnswers : orvanta::IMessageBoxUi
{
    QList<int> Answers;
    int Default = orvanta::IDYES;
    QStringList Texts;
    int ShowMessageBox(const QString &AText, const QString &ACaption, int) override;
};

// Runs the event loop until ACondition holds; false after AMs without it.
bool windowWaitFor(const std::function<bool()> &ACondition, int AMs = 5000);

// Answers the next name dialog with AText.
void answerNameDialog(const QString &AText);

class MainWindowFixture : public playertest::PlayerFixture
{
protected:
    void SetUp() override;
    void TearDown() override;
    // The data module, the window with the player connected and the profile loaded, the console shown.
    // ABeforeLoad runs once the window exists, before the player is connected and the profile loaded.
    void OpenWindow(int AWidth, int AHeight, const std::function<void()> &ABeforeLoad = {});
    // OpenWindow, then the window is shown and its events run.
    void openShownWindow(QSize ASize, const std::function<void()> &ABeforeLoad = {});

    // The profile's tabs, each "type:caption".
    static void setTabs(TProfileStd &AProfile, std::initializer_list<const char *> ATabs);
    // A playlist file of "/music/<title>.wav" items, one second each.
    static void writePlaylistFile(const QString &AFile, const QStringList &ATitles);

    TWindowBoxAnswers Boxes;
    std::unique_ptr<TdmPlayer> Dm;
    std::unique_ptr<TForm1> Form;
};
