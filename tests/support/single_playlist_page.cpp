/*
 * Lets one playlist frame serve as the controller's whole page set: Install loads the profile's
 * first playlist copy when present, registers the page and binds its playlist to the main player;
 * Uninstall, also run by the destructor, reverses this.
 */
#include "single_playlist_page.h"

#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/player_globals.h"

#include <QFileInfo>

TSinglePlaylistPage::~TSinglePlaylistPage()
{
    Uninstall();
}

void TSinglePlaylistPage::Install(const QString &AProfileFileName)
{
    if (!PlaybackControl || !MainPlayer || FInstalled)
        return;
    if (!AProfileFileName.isEmpty()) {
        const QFileInfo fi(AProfileFileName);
        // From /p/prof.ini this gives /p/prof_0.m3u.
        const QString copy = fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral("_0.m3u");
        if (QFileInfo::exists(copy))
            LoadFromPlaylist(copy, false);
    }
    PlaybackControl->PageControl = this;
    PlaybackControl->InitPage(this);
    Playlist()->SetPlayback(MainPlayer);
    PlaybackControl->SetCurPlaylistIdx(0);
    FInstalled = true;
}

void TSinglePlaylistPage::Uninstall()
{
    if (!FInstalled)
        return;
    // Cleared first so repeated calls, and the destructor after an explicit Uninstall, do nothing.
    FInstalled = false;
    if (PlaybackControl) {
        PlaybackControl->DonePage(this);
        // Cleared only while it still points here, so a page set installed meanwhile keeps its
        // place.
        if (PlaybackControl->PageControl == this)
            PlaybackControl->PageControl = nullptr;
    }
    Playlist()->SetPlayback(nullptr);
}

IPlaylistFrame *TSinglePlaylistPage::PageFrame(int AIndex) const
{
    return AIndex == 0 ? const_cast<TSinglePlaylistPage *>(this) : nullptr;
}
