#pragma once

// The main window offscreen on a ":decode" main player, for the window tests of this folder: a message-box
// stand-in that records every box and answers Yes, the answer to the next name dialog, and a fixture that
// opens the window on the profile file a test wrote.

#include "player_env.h"

#include "audio/playlist/m3u.h"
#include "controls/frm_myinputquery.h"
#include "core/settings/com_playlisttab.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_stationtime.h"
#include "core/util/mz_utils_msgbox.h"
#include "mainwindow/ui/plmain.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "remote/services/uac.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

// "caption:text" of every box shown; every box is answered Yes.
class TRecordingBoxes : public orvanta::IMessageBoxUi
{
public:
    int ShowMessageBox(const QString &AText, const QString &ACaption, int) override
    {
        Shown << ACaption + QLatin1Char(':') + AText;
        return orvanta::IDYES;
    }
    QStringList Shown;
};

// Answers the next name dialog with AText.
inline void answerNameDialog(const QString &AText)
{
    QTimer::singleShot(0, qApp, [AText] {
        auto *dlg = qobject_cast<TRenameFrm *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        dlg->edString()->setText(AText);
        dlg->btOK()->click();
    });
}

class MainWindowFixture : public playertest::PlayerFixture
{
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        QApplication::setQuitOnLastWindowClosed(false);
        orvanta::SetPermissionCheck(nullptr);
        orvanta::SetMessageBoxUi(&Boxes);
    }
    // The window on the profile ProfileFileName, shown at ASize with its console visible. ABeforeLoad runs
    // once the window exists, before the profile is loaded.
    void openWindow(QSize ASize, const std::function<void()> &ABeforeLoad = {})
    {
        Dm = std::make_unique<TdmPlayer>();
        Dm->Init();
        Form = std::make_unique<TForm1>();
        if (ABeforeLoad)
            ABeforeLoad();
        Form->ConnectPlayer();
        ASSERT_TRUE(Form->LoadProfile(ProfileFileName));
        Form->resize(ASize);
        Form->Panel24->setVisible(true);
        Form->pnLoading->setVisible(false);
        Form->show();
        playertest::spin(100);
    }
    void TearDown() override
    {
        orvanta::SetMessageBoxUi(nullptr);
        if (PlaybackControl)
            PlaybackControl->DoStop(msNone, 0);
        playertest::spin(50);
        if (Dm)
            Dm->Deinit();
        Form.reset();
        Dm.reset();
        PlayerFixture::TearDown();
    }

    // The profile's tabs, each "type:caption".
    static void setTabs(TProfileStd &AProfile, std::initializer_list<const char *> ATabs)
    {
        AProfile.PlaylistTabs->Clear();
        for (const char *tabText : ATabs) {
            TPlaylistTab *t = AProfile.PlaylistTabs->Add();
            t->TabType = QString::fromLatin1(tabText).section(QLatin1Char(':'), 0, 0).toInt();
            t->Caption = QString::fromLatin1(tabText).section(QLatin1Char(':'), 1);
        }
    }
    // A playlist file of "/music/<title>.wav" items, one second each.
    static void writePlaylistFile(const QString &AFile, const QStringList &ATitles)
    {
        QVector<orvanta::M3UWriteItem> items;
        for (const QString &t : ATitles)
            items.append({QStringLiteral("/music/%1.wav").arg(t), t, 1000});
        QString error;
        ASSERT_TRUE(orvanta::saveM3UFile(AFile, items, false, true, error)) << error.toStdString();
    }

    TRecordingBoxes Boxes;
    std::unique_ptr<TdmPlayer> Dm;
    std::unique_ptr<TForm1> Form;
};
