#pragma once

// The main window offscreen on the player tests' world (":decode" outputs, a data folder of its own), with
// message boxes answered from a list; tests that need more of the window add it after OpenWindow.

#include "player_env.h"

#include "core/util/mz_utils_msgbox.h"

#include <QList>
#include <QStringList>

#include <memory>

class TForm1;
class TdmPlayer;

// Message boxes answered from Answers, then Default; their texts are kept as "caption: text".
struct TWindowBoxAnswers : orvanta::IMessageBoxUi
{
    QList<int> Answers;
    int Default = orvanta::IDYES;
    QStringList Texts;
    int ShowMessageBox(const QString &AText, const QString &ACaption, int) override;
};

class MainWindowFixture : public playertest::PlayerFixture
{
protected:
    void SetUp() override;
    void TearDown() override;
    // The data module, the window with the player connected and the profile loaded, the console shown.
    void OpenWindow(int AWidth, int AHeight);

    TWindowBoxAnswers Boxes;
    std::unique_ptr<TdmPlayer> Dm;
    std::unique_ptr<TForm1> Form;
};
