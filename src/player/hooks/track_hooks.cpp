/*
 * Carries the main player's current track out to the broadcast services. It decides whether the
 * title may be sent, builds the cast title (rotating CastTitleFormatIndex through the configured
 * formats), exports the now-playing entry with its next and previous neighbours, pushes artwork,
 * records played history and follows listener counts. UpdateCastTitle leaves its title in
 * LastCastTitle, and ExportTrackNowPlaying then reads it from there. The relay hooks at the end
 * log state changes and either send the no-cover picture, ask for the next track, or restore the
 * current track's artwork and title. Most functions read shared globals (MainPlayer, PlayerIni,
 * Profile, the broadcast services) and return early when one is missing.
 */
#include "player/hooks/track_hooks.h"
#include "player/ov_relay.h"

#include "audio/engine/audio_teaser.h"
#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "services/broadcast/broadcast_services.h"
#include "core/items/ov_commands.h"
#include "core/items/ov_filetypes.h"
#include "core/items/ov_macros.h"
#include "core/items/ov_specialitems.h"
#include "core/settings/com_filetypes.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/util/mz_datetime.h"
#include "core/util/mz_utils_thread.h"
#include "audio/playback/eventlog_hook.h"
#include "services/frames/playlist_frame.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/dm_player.h"
#include "player/core/player_globals.h"
#include "player/core/ov_wndproc.h"
#include "player/core/player_notices.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

// Empty means no picture: RelayConnected then clears both the cast and the export artwork.
QString RelayNoCoverFN;

namespace {

// Null when there is no main player or no current playlist; otherwise whatever the playlist
// reports as its current track, which may itself be null.
TPlaylistItem *currentItem()
{
    if (!MainPlayer || !MainPlayer->CurrentPlaylist())
        return nullptr;
    return MainPlayer->CurrentPlaylist()->CurrentTrack();
}

// The file type at AIndex when it may carry its own flags (index 2 and above, existing).
const TPlFileType *flaggedType(int AIndex)
{
    // Indices 0 and 1 never yield a type, so callers treat them as carrying no flags;
    // ExportTrackNowPlaying checks index 1 on its own.
    if (!Profile || AIndex < 2 || AIndex >= Profile->FileTypes->Count())
        return nullptr;
    return Profile->FileTypes->Items(AIndex);
}

const TPlFileType *currentType()
{
    return MainPlayer ? flaggedType(MainPlayer->CurrentFileType()) : nullptr;
}

// One format per non-blank line, with a trailing CR dropped so CRLF text works; with no usable
// line it returns one empty format, so callers can always index element 0 and use the size as a
// modulus.
QStringList titleFormats()
{
    QStringList lines;
    if (PlayerIni)
        for (const QString &l : PlayerIni->BroadcastTitleFormat.split(QLatin1Char('\n'))) {
            QString line = l;
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            if (!line.trimmed().isEmpty())
                lines << line;
        }
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

// Each en dash (U+2013) becomes an ASCII hyphen before the title is sent.
QString withHyphens(QString S)
{
    return S.replace(QChar(0x2013), QLatin1Char('-'));
}

// The services return the new history count; every hundredth entry (100, 200, ...) posts a save
// notice. Without broadcast services the track is simply destroyed with the unique_ptr.
void addHistory(std::unique_ptr<TPlayedTrack> ATrack)
{
    IBroadcastServices *b = orvanta::BroadcastServices();
    if (!b)
        return;
    const int n = b->AddPlayedTrack(std::move(ATrack));
    if (n > 0 && n % 100 == 0 && OVWndProc)
        orvanta::PostNotice(OVWndProc, orvanta::player::TSavePlayedTracks{});
}

QString displayTitle(const TPlaylistItem &AItem)
{
    return AItem.BroadcastTitle.isEmpty() ? AItem.TrackTitle : AItem.BroadcastTitle;
}

// When no file is set, the file cannot be opened, or reading fails, both outputs get null rather
// than a partial picture.
void RelayConnected()
{
    IBroadcastServices *b = orvanta::BroadcastServices();
    if (!b)
        return;
    QByteArray picture;
    bool have = false;
    if (!RelayNoCoverFN.isEmpty()) {
        QFile f(RelayNoCoverFN);
        if (f.open(QIODevice::ReadOnly)) {
            picture = f.readAll();
            have = f.error() == QFileDevice::NoError;
        }
    }
    b->UpdateCastArtwork(have ? &picture : nullptr);
    b->SetExportArtwork(have ? &picture : nullptr);
}

// With RelayNextSongOnEnd set and the player playing, only a next-track notice is posted.
// Otherwise the current track's artwork goes back out, and so does its title, with flags 0, which
// still respects CanSendCurrentTitle.
void RelayEnded()
{
    if (PlayerIni && PlayerIni->RelayNextSongOnEnd && MainPlayer && MainPlayer->PlaybackState() == psPlay) {
        if (OVWndProc)
            orvanta::PostNotice(OVWndProc, orvanta::player::TRelayNextTrack{});
        return;
    }
    if (IBroadcastServices *b = orvanta::BroadcastServices()) {
        const QByteArray *art = MainPlayer ? MainPlayer->CurrentArtwork() : nullptr;
        b->UpdateCastArtwork(art);
        b->SetExportArtwork(art);
    }
    ExportTrackNowPlaying(currentItem(), 0);
}

} // namespace

// The caption depends on the item kind, tested in a fixed order: track list, then a non-URL M3U
// playlist, teaser, command file, TTS, and otherwise the plain TrackTitle.
QString GetPlaylistItemCaption(const TPlaylistItem &AItem, const TPlaylist *APlaylist, const TPlayback *APlayer)
{
    QString r = AItem.TrackTitle;
    const QString &fn = AItem.FN;
    const QString words = PlayerIni ? PlayerIni->StrTrackList : QStringLiteral("Track list");
    if (IsTrackListItem(fn)) {
        const bool current = APlayer && APlaylist && APlaylist == APlayer->CurrentPlaylist() &&
                             APlaylist->CurrentTrack() == &AItem;
        const bool next = APlayer && APlayer->NextTrack() == &AItem && APlayer->TrackList() &&
                          APlayer->TrackList()->TrackSelected(fn);
        // The playing list, or the one queued next, shows the words before its track title instead
        // of its parsed settings.
        if (current || next)
            return words + QLatin1Char(' ') + r;
        // The folder comes before the last '*' and hex flags after it. For example,
        // "C:\Music\Rock\*5" gives flags 5 and, with the default words, "Track list Rock (random,
        // subfolders)": the trailing backslash is stripped, and the final ", " is chopped.
        const int star = fn.lastIndexOf(QLatin1Char('*'));
        bool ok = false;
        const uint flags = fn.mid(star + 1).toUInt(&ok, 16);
        QString list;
        list += (flags & 1) ? QStringLiteral("random, ") : QStringLiteral("in order, ");
        if (flags & 4)
            list += QStringLiteral("subfolders, ");
        if (flags & 8)
            list += QStringLiteral("ignore repeats, ");
        if (flags & 0x10)
            list += QStringLiteral("series, ");
        list.chop(2);
        QString folder = fn.left(star);
        while (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
            folder.chop(1);
        const QString name = folder.mid(qMax(folder.lastIndexOf(QLatin1Char('/')), folder.lastIndexOf(QLatin1Char('\\'))) + 1);
        return QStringLiteral("%1 %2 (%3)").arg(words, name, list.trimmed());
    }
    if (IsM3UFile(fn) && !IsURL(fn))
        return (PlayerIni ? PlayerIni->StrPlaylist : QStringLiteral("Playlist")) + QLatin1Char(' ') + r;
    if (TTeaser teaser; IsTeaserItem(fn) && ParseTeaserString(fn, teaser))
        return FormatTeaserTitle(teaser);
    // The caption keeps all but the last eight characters of the name.
    if (IsCommandFile(fn))
        return QStringLiteral("(Command) ") + fn.left(fn.size() - 8);
    if (IsTTSItem(fn))
        return QStringLiteral("(TTS) ") + GetTTSText(fn);
    return r;
}

// Uses the entry's own filename when set, else the playlist name. Refuses when the file type
// forbids titles, for commands, for generated items unless the type has its own title format, for
// pauses without a broadcast title, and for voice tracks.
bool CanSendCurrentTitle()
{
    const TPlaylistItem *item = currentItem();
    if (!item)
        return false;
    const TPlFileType *ft = currentType();
    const QString &fn = item->T.Filename.isEmpty() ? item->FN : item->T.Filename;
    if (ft && ft->DoNotSendTitle)
        return false;
    if (IsKnownCommand(fn) || IsCommandFile(fn))
        return false;
    if (IsGeneratedItem(fn) && !(ft && ft->CustomTitleFormat))
        return false;
    if (IsPauseItem(fn) && item->BroadcastTitle.isEmpty())
        return false;
    return !IsVoiceTrack(fn, &item->T);
}

// Follows the same order as UpdateCastTitle, but judges from the item alone: its own file type,
// and IsURL instead of the engine's state. It only reads CastTitleFormatIndex, using format 0 when
// the index is out of range.
QString GetCastTitle(const TPlaylistItem &AItem)
{
    if (!AItem.BroadcastTitle.isEmpty())
        return AItem.BroadcastTitle;
    if (const TPlFileType *ft = flaggedType(AItem.GetFileTypeIndex()); ft && ft->CustomTitleFormat)
        return GetTrackDisplayTitle(AItem.T, ft->CustomTitleFormatStr, true);
    if (IsURL(AItem.FN))
        return withHyphens(AItem.TrackTitle);
    const QStringList formats = titleFormats();
    const int idx = CastTitleFormatIndex >= 0 && CastTitleFormatIndex < formats.size() ? CastTitleFormatIndex : 0;
    return GetTrackDisplayTitle(AItem.T, formats[idx], true);
}

// With AUpdateOnly the title is worked out and stored but not sent. Under a relay, artwork and
// custom formats are skipped, the rotated branch uses the raw TrackTitle, and LastCastTitle is
// only updated in update-only mode.
void UpdateCastTitle(const TPlaylistItem *AItem, bool AUpdateOnly)
{
    if (!AItem)
        return;
    IBroadcastServices *b = orvanta::BroadcastServices();
    TPlaybackEngine *e = MainPlayer ? MainPlayer->MainStream() : nullptr;
    const bool relay = IsRelayActive();
    bool custom = false;
    if (e && !relay) {
        // Artwork goes out only for a playing network stream that has artwork, and only on a real
        // send.
        if (!AUpdateOnly && b && e->GetKind() == pkNetworkStream && e->PlaybackState() == psPlay &&
            MainPlayer->CurrentArtwork())
            b->UpdateCastArtwork(MainPlayer->CurrentArtwork());
        const TPlFileType *ft = currentType();
        custom = ft && ft->CustomTitleFormat;
    }
    auto send = [&](const QString &ATitle, const TPlaylistEntry *AEntry) {
        if (!AUpdateOnly && b)
            b->SetCastTitle(ATitle, AEntry);
    };
    QString t;
    if (!AItem->BroadcastTitle.isEmpty()) {
        t = AItem->BroadcastTitle;
        send(t, nullptr);
    } else if (custom) {
        t = GetTrackDisplayTitle(AItem->T, currentType()->CustomTitleFormatStr, true);
        send(t, nullptr);
    } else if (!e || (e->GetKind() == pkNetworkStream && e->PlaybackState() == psPlay)) {
        t = withHyphens(AItem->TrackTitle);
        send(t, nullptr);
    } else {
        // Each pass uses the current format and then advances the index, even with AUpdateOnly;
        // with three formats the index goes 0, 1, 2, 0. An index left out of range by a shorter
        // format list is reset to 0 first.
        const QStringList formats = titleFormats();
        if (CastTitleFormatIndex < 0 || CastTitleFormatIndex >= formats.size())
            CastTitleFormatIndex = 0;
        t = relay ? AItem->TrackTitle : GetTrackDisplayTitle(AItem->T, formats[CastTitleFormatIndex], true);
        send(t, &AItem->T);
        CastTitleFormatIndex = (CastTitleFormatIndex + 1) % formats.size();
    }
    if (AUpdateOnly || !relay)
        LastCastTitle = t;
}

void ExportTrackNowPlaying(const TPlaylistItem *AItem, int AFlags)
{
    if (!AItem)
        return;
    // Flag 2 skips the may-send check; flag 1 stops after the cast title and the newest played
    // title.
    if (!(AFlags & 2) && !CanSendCurrentTitle())
        return;
    UpdateCastTitle(AItem, (AFlags & 1) != 0);
    IBroadcastServices *b = orvanta::BroadcastServices();
    if (!b)
        return;
    b->UpdateNewestPlayedTitle(AItem, LastCastTitle);
    if (AFlags & 1)
        return;
    const QString hide = PlayerIni ? PlayerIni->StrStreamHideURL : QString();
    const bool hideUrl = Profile && Profile->GetHideStreamURL();
    TPlaylistEntry c = AItem->T;
    c.Duration = AItem->GetDuration();
    // An entry with neither artist nor title gets both split from the track title for URLs, or
    // only the hide text as title when that is empty, or from the file name otherwise. With
    // HideStreamURL set, the URL itself is replaced by the hide text.
    if (c.Artist.trimmed().isEmpty() && c.Title.trimmed().isEmpty()) {
        const QString fn = c.Filename.isEmpty() ? AItem->FN : c.Filename;
        if (IsURL(fn)) {
            if (AItem->TrackTitle.isEmpty())
                c.Title = hide;
            else
                SplitArtistTitle(AItem->TrackTitle, c.Artist, c.Title);
            if (hideUrl)
                c.Filename = hide;
        } else {
            SplitArtistTitle(GetTitleFromFileName(fn), c.Artist, c.Title);
        }
    }
    std::unique_ptr<TPlaylistEntry> next;
    const TPlaylistItem *x = MainPlayer ? MainPlayer->NextTrack() : nullptr;
    // The next track is included only when enabled and only when it is an ordinary item: not
    // generated, not a voice track, no relay active, and its type is either index 1, untyped, or
    // allows titles.
    if (PlayerIni && PlayerIni->IncludeNextTrack && x && !IsGeneratedItem(x->FN) && !IsRelayActive() &&
        !IsVoiceTrack(x->FN, &x->T)) {
        const int ft = x->GetFileTypeIndex();
        const TPlFileType *type = flaggedType(ft);
        if (ft == 1 || !type || !type->DoNotSendTitle) {
            next = std::make_unique<TPlaylistEntry>(x->T);
            next->Identifier = displayTitle(*x);
            next->Duration = x->GetDuration();
            if (hideUrl && IsURL(next->Filename))
                next->Filename = hide;
        }
    }
    std::unique_ptr<TPlaylistEntry> prev;
    // The previous track is sent whenever the player has one, without the checks applied to the
    // next.
    if (MainPlayer && MainPlayer->PrevTrack().Item) {
        const TPlaylistItem &y = *MainPlayer->PrevTrack().Item;
        prev = std::make_unique<TPlaylistEntry>(y.T);
        prev->Identifier = displayTitle(y);
        prev->Duration = y.GetDuration();
    }
    b->ExportNowPlaying(c, next.get(), prev.get());
}

void UpdateNowPlaying()
{
    // Under a relay only the title is refreshed.
    ExportTrackNowPlaying(currentItem(), IsRelayActive() ? 1 : 0);
}

void SendTrackArtwork()
{
    const TPlaylistItem *item = currentItem();
    IBroadcastServices *b = orvanta::BroadcastServices();
    if (!item || !b)
        return;
    const TPlFileType *ft = currentType();
    if ((ft && ft->DoNotSendTitle) || IsGeneratedItem(item->FN) || IsVoiceTrack(item->FN, &item->T))
        return;
    const QByteArray *art = MainPlayer->CurrentArtwork();
    const bool relay = IsRelayActive();
    // Cast artwork needs SendTrackArtwork and no relay. With ArtworkExport, the current artwork is
    // set even under a relay, but the export picture only without one.
    if (PlayerIni && PlayerIni->SendTrackArtwork && !relay)
        b->UpdateCastArtwork(art);
    if (PlayerIni && PlayerIni->ArtworkExport) {
        b->SetCurrentArtwork(art);
        if (!relay)
            b->SetExportArtwork(art);
    }
}

void SendCurrentTrackInfo()
{
    // Artwork first, then the title and the now-playing export.
    SendTrackArtwork();
    UpdateNowPlaying();
}

void AddCurrentTrackToHistory()
{
    const TPlaylistItem *item = currentItem();
    // Nothing is recorded while a relay is active; relay titles reach the history through
    // RelayTitleChanged instead.
    if (!item || IsRelayActive())
        return;
    auto t = std::make_unique<TPlayedTrack>();
    t->T = item->T;
    t->TS = DateTimeToQt(StationNow());
    t->TitleSent = CanSendCurrentTitle();
    t->PlaylistTitle = item->TrackTitle;
    t->Title = displayTitle(*item);
    t->PlaylistItem = item;
    addHistory(std::move(t));
}

void UpdateCurrentListeners()
{
    TPlaylistItem *item = currentItem();
    IBroadcastServices *b = orvanta::BroadcastServices();
    if (!item || !b)
        return;
    const int n = b->GetTotalListeners();
    // An unchanged count causes no repaint.
    if (n == item->Listeners)
        return;
    item->Listeners = n;
    if (PlaybackControl)
        if (IPlaylistFrame *f = PlaybackControl->CurPlaylistFr())
            f->RepaintTree();
}

void RelayTitleChanged(const QString &ATitle)
{
    // Fills RelayTitleFormat's %relaytitle placeholder, stores the result on the player's relay
    // item and exports it with flag 2, bypassing the may-send check. A non-empty result also
    // enters the history, stamped with the local clock rather than station time, and the player
    // form then shows it.
    QString t = PlayerIni ? PlayerIni->RelayTitleFormat : QStringLiteral("%relaytitle");
    t.replace(QStringLiteral("%relaytitle"), ATitle);
    if (MainPlayer) {
        MainPlayer->ResetRelayInfo();
        if (const TPlaylistItem *relay = MainPlayer->RelayInfo()) {
            const_cast<TPlaylistItem *>(relay)->TrackTitle = t;
            ExportTrackNowPlaying(relay, 2);
        }
    }
    if (!t.isEmpty()) {
        auto h = std::make_unique<TPlayedTrack>();
        h->T.Title = t;
        h->TS = QDateTime::currentDateTime();
        h->Title = t;
        h->TitleSent = true;
        addHistory(std::move(h));
    }
    if (IPlayerForm *form = GetPlayerForm())
        form->UpdateRelayTitle(t);
}

void RelayStateEvent(int AState)
{
    if (!orvanta::IsMainThread())
        throw std::logic_error("RelayStateEvent call from background thread.");
    static const char *const kLines[] = {"Relay activated", "Relay deactivated", "Relay connected",
                                         "Relay disconnected"};
    // Values outside 0..3 write no log line and touch no relay output; they only refresh the
    // overlay tabs.
    if (AState >= 0 && AState <= 3)
        WriteLog(QString::fromLatin1(kLines[AState]), rtSystem);
    if (AState == 1 || AState == 3)
        RelayEnded();
    else if (AState == 2)
        RelayConnected();
    if (OVWndProc)
        orvanta::PostNotice(OVWndProc, orvanta::player::TUpdateOverlayTabs{});
}
