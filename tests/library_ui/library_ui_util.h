/*
 * Swaps the global Profile for its own profile, which has a single playlist tab. It installs a
 * permission check that answers with Allowed, creates a main player and its controller, publishes
 * both in the PlaybackControl and MainPlayer globals, and installs the displayed playlist page.
 * The destructor undoes these steps in reverse order and restores the saved profile.
 */
#pragma once

// The world the library's pages live in: a profile with one playlist tab, a main player on no device, its
// controller and the displayed playlist page; message boxes (their texts) and rights answered by the test.

#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "core/settings/com_playlisttab.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/util/mz_utils_msgbox.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/player_globals.h"
#include "services/remote/uac.h"
#include "search_page_util.h"
#include "single_playlist_page.h"

#include <QStringList>

#include <memory>

class TLibraryPagesWorld
{
public:
    TLibraryPagesWorld()
    {
        // The previous profile is saved before being replaced, so the destructor can put it back.
        FSavedProfile = Profile;
        Profile = &FProfile;
        FProfile.PlaylistTabs->Clear();
        FProfile.PlaylistTabs->Add()->TabType = ttPlaylist;
        // A refusal text is recorded only when the caller asks for a message. The answer is
        // Allowed in every case.
        orvanta::SetPermissionCheck([this](TUACPerm P, bool AMsg) {
            if (!Allowed && AMsg)
                Boxes.Texts << QStringLiteral("refused %1").arg(int(P));
            return Allowed;
        });
        Player = std::make_unique<TPlayback>(0, nullptr, [] { return StationNow(); });
        Control = std::make_unique<TPlaybackControl>();
        Control->SetMainPlayback(Player.get());
        PlaybackControl = Control.get();
        MainPlayer = Player.get();
        Page = std::make_unique<TSinglePlaylistPage>();
        Page->Install(QString());
    }
    // The page is uninstalled and the globals cleared before the controller and player are
    // destroyed. After that, the permission hook is removed and the saved profile restored.
    ~TLibraryPagesWorld()
    {
        Page->Uninstall();
        PlaybackControl = nullptr;
        MainPlayer = nullptr;
        Control.reset();
        Player.reset();
        Page.reset();
        orvanta::SetPermissionCheck(nullptr);
        Profile = FSavedProfile;
    }

    // Items of the page: file names, or "#text" for a comment line.
    void Fill(const QStringList &AItems)
    {
        for (const QString &f : AItems) {
            auto item = std::make_unique<TPlaylistItem>();
            // For example, "#News at nine" becomes a comment item named "News at nine", while a
            // plain path stays a file item.
            item->FN = f.startsWith(QLatin1Char('#')) ? f.mid(1) : f;
            if (f.startsWith(QLatin1Char('#')))
                item->Kind = ikComment;
            item->InfoLoaded = true;
            Page->Playlist()->AddItem(std::move(item));
        }
    }
    // Returns every item's name in playlist order, comment lines included.
    QStringList Files() const
    {
        QStringList out;
        for (int i = 0; i < Page->Playlist()->Count(); ++i)
            out << Page->Playlist()->GetPlaylistItem(i)->FN;
        return out;
    }

    TRecordedBoxes Boxes;
    // Starts at true, so rights are granted until a test turns them off.
    bool Allowed = true;
    TProfileStd FProfile;
    TProfileStd *FSavedProfile = nullptr;
    std::unique_ptr<TPlayback> Player;
    std::unique_ptr<TPlaybackControl> Control;
    std::unique_ptr<TSinglePlaylistPage> Page;
};
