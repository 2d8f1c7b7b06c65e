#include "single_playlist_page.h"

#include "audio/playback/audio_playback.h"
#include "audio/playlist/m3u.h"
#include "audio/playlist/playlist.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/player_globals.h"

#include <QFileInfo>

TSinglePlaylistPage::TSinglePlaylistPage() : FPlaylist(std::make_unique<TPlaylist>()) {}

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
        const QString copy = fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral("_0.m3u");
        if (QFileInfo::exists(copy))
            LoadFromPlaylist(copy, false);
    }
    PlaybackControl->PageControl = this;
    PlaybackControl->InitPage(this);
    FPlaylist->SetPlayback(MainPlayer);
    PlaybackControl->SetCurPlaylistIdx(0);
    FInstalled = true;
}

void TSinglePlaylistPage::Uninstall()
{
    if (!FInstalled)
        return;
    FInstalled = false;
    if (PlaybackControl) {
        PlaybackControl->DonePage(this);
        if (PlaybackControl->PageControl == this)
            PlaybackControl->PageControl = nullptr;
    }
    FPlaylist->SetPlayback(nullptr);
}

IPlaylistFrame *TSinglePlaylistPage::PageFrame(int AIndex) const
{
    return AIndex == 0 ? const_cast<TSinglePlaylistPage *>(this) : nullptr;
}

QVector<int> TSinglePlaylistPage::SelectedRows() const
{
    return FFocused >= 0 ? QVector<int>{FFocused} : QVector<int>{};
}

void TSinglePlaylistPage::SetCurrentTrack()
{
    if (FFocused >= 0 && FFocused < FPlaylist->Count())
        FPlaylist->SetCurrentTrack(FPlaylist->GetPlaylistItem(FFocused));
}

bool TSinglePlaylistPage::SavePlaylist(const QString &AFileName)
{
    QVector<orvanta::M3UWriteItem> items;
    for (int i = 0; i < FPlaylist->Count(); ++i) {
        const TPlaylistItem *it = FPlaylist->GetPlaylistItem(i);
        items.append({it->FN, it->T.Title, it->T.Duration});
    }
    QString error;
    return orvanta::saveM3UFile(AFileName, items, false, true, error);
}

int TSinglePlaylistPage::LoadFromPlaylist(const QString &AFileName, bool)
{
    TPlaylistEntryArr entries;
    if (LoadM3UPlaylist(AFileName, entries) != M3U_OK)
        return 0;
    FPlaylist->ClearPlaylist(cfAll);
    for (const TPlaylistEntry &e : entries) {
        auto it = std::make_unique<TPlaylistItem>();
        it->FN = e.Filename;
        it->T = e;
        FPlaylist->AddItem(std::move(it));
    }
    return FPlaylist->Count();
}
