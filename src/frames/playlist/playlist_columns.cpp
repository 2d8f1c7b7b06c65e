/*
 * Supplies the playlist view's columns: their defaults, the text each cell shows and the order a
 * column sorts in. ColumnText builds a cell's text from the item's fields, the player's queue and
 * the profile settings. ComparePlaylistItems and SortedOrder share sortText, so text columns
 * compare case-insensitively through one collator and the other columns compare by value.
 * SortPlaylist applies the computed order to the list in one reorder call. Cells read the playback
 * state on each call, so their texts depend on which list the player is on.
 */
#include "frames/playlist/playlist_columns.h"

#include "audio/playback/audio_playback.h"
#include "audio/playback/playbackqueue.h"
#include "audio/playlist/playlist.h"
#include "core/items/ov_specialitems.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "core/util/mz_datetime.h"
#include "player/hooks/track_hooks.h"

#include <QCollator>

#include <algorithm>
#include <numeric>
#include <vector>

#include <array>

namespace orvanta::playlistview {

namespace {

// One entry per column, in column-index order, because ColumnDefault looks an entry up by column
// number.
const std::array<TColumnDefault, ColumnCount> kColumns = {{
    {"#", 0, 60, true},
    {"Track Title", 2, 220, true},
    {"Duration", 3, 60, true},
    {"Artist", 7, 100, false},
    {"Title", 8, 100, false},
    {"Album", 9, 100, false},
    {"Year", 10, 50, false},
    {"Genre", 11, 50, false},
    {"Comment", 12, 50, false},
    {"File name", 13, 50, false},
    {"Start time", 1, 90, true},
    {"Intro", 14, 60, true},
    {"Outro", 15, 60, true},
    {"BPM", 16, 50, false},
    {"Rating", 17, 82, true},
    {"Playcount", 4, 50, true},
    {"Last played", 18, 150, true},
    {"Listeners", 6, 50, true},
    {"Insert stop", 19, 25, false},
    {"Prelisten", 5, 25, true},
    {"Delete", 20, 25, false},
    {"Tags", 21, 80, true},
    {"Custom1", 23, 80, false},
    {"Custom2", 24, 80, false},
    {"Custom3", 25, 80, false},
    {"Custom4", 26, 80, false},
    {"Custom5", 27, 80, false},
    {"Broadcast title", 22, 87, true},
    {"Custom mix", 28, 50, false},
    {"Play", 29, 50, false},
    {"Level", 30, 50, false},
    {"File type", 31, 50, false},
}};

// Under an hour "mm:ss", from one on "h:mm:ss"; negative lengths read as zero.
QString shortDuration(int64_t AMs)
{
    // Truncated to whole seconds: 65000 ms gives "01:05" and 3725000 ms gives "1:02:05".
    const int64_t s = AMs > 0 ? AMs / 1000 : 0;
    if (s < 3600)
        return QString::asprintf("%.2d:%.2d", int(s / 60), int(s % 60));
    return QString::asprintf("%d:%.2d:%.2d", int(s / 3600), int(s / 60 % 60), int(s % 60));
}

const TPlayback *playerOf(const TPlaylist &APlaylist)
{
    // Null when the list has no player or when its player is not a TPlayback.
    return dynamic_cast<const TPlayback *>(APlaylist.Playback());
}

QString queuePositions(const TPlaylist &APlaylist, const TPlaylistItem &AItem)
{
    const TPlaylistPlayer *player = APlaylist.Playback();
    const TPlaybackQueue *queue = player ? player->PlaybackQueue() : nullptr;
    if (!queue)
        return QString();
    QStringList at;
    // Every queue slot holding this item counts, 1-based: queued first and fourth gives " (1, 4)",
    // shown after the row number.
    for (int i = 0; i < queue->Count(); ++i) {
        const TPlaybackQueueItem q = queue->GetItem(i);
        if (q.Playlist == &APlaylist && q.Item == &AItem)
            at << QString::number(i + 1);
    }
    return at.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(at.join(QStringLiteral(", ")));
}

QString titleText(const TPlaylist &APlaylist, const TPlaylistItem &AItem)
{
    QString text;
    // A stream that is not playing shows its address, or the profile's hidden-stream text; the
    // playing stream gets the caption like any other item.
    if (IsURL(AItem.FN) && !IsCurrentTrack(APlaylist, AItem)) {
        if (Profile && Profile->GetHideStreamURL())
            text = PlayerIni ? PlayerIni->StrStreamHideURL : QStringLiteral("Network Stream");
        else
            text = StripItemDurationSuffix(AItem.FN);
    } else {
        text = GetPlaylistItemCaption(AItem, &APlaylist, playerOf(APlaylist));
    }
    if (!AItem.BroadcastTitle.isEmpty())
        text += QStringLiteral(" (") + AItem.BroadcastTitle + QLatin1Char(')');
    return text;
}

QString fileNameText(const TPlaylistItem &AItem)
{
    // The resolved file, when the entry has one, wins over the item's own name.
    const QString fn = AItem.T.Filename.isEmpty() ? AItem.FN : AItem.T.Filename;
    if (!Profile || IsNonFileItem(fn))
        return fn;
    // Setting 1 gives the name part with the full name in parentheses, 2 gives the name part
    // alone, and any other value gives the full name.
    switch (Profile->FnPlaylistColType) {
    case 1:
        return orvanta::itemNamePart(fn) + QStringLiteral("  (") + fn + QLatin1Char(')');
    case 2:
        return orvanta::itemNamePart(fn);
    default:
        return fn;
    }
}

QString listenersText(const TPlaylist &APlaylist, int ARow, const TPlaylistItem &AItem)
{
    if (AItem.Listeners == -1)
        return QString();
    QString text = QString::number(AItem.Listeners);
    // The difference is taken against the row above, and only when both counts are known (-1 means
    // unknown): 120 above and 100 here gives "100 (-20)".
    if (ARow > 0) {
        const TPlaylistItem &above = *APlaylist.GetPlaylistItem(ARow - 1);
        if (above.Listeners != -1) {
            const int diff = AItem.Listeners - above.Listeners;
            text += diff >= 0 ? QStringLiteral(" (+%1)").arg(diff) : QStringLiteral(" (-%1)").arg(-diff);
        }
    }
    return text;
}

template <typename T>
int sign(T A, T B)
{
    return A < B ? -1 : (B < A ? 1 : 0);
}

const QCollator &textCollator()
{
    // Built once on first use, set case-insensitive, and shared by the comparison and the sort
    // keys.
    static const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

// The text AColumn sorts by, or null for a column that sorts by a number.
const QString *sortText(int AColumn, const TPlaylistItem &AItem)
{
    const TPlaylistEntry &t = AItem.T;
    switch (AColumn) {
    case colTrackTitle:
        return &AItem.TrackTitle;
    case colArtist:
        return &t.Artist;
    case colTitle:
        return &t.Title;
    case colAlbum:
        return &t.Album;
    case colYear:
        return &t.Year;
    case colGenre:
        return &t.Genre;
    case colComment:
        return &t.Comment;
    case colFileName:
        return &AItem.FN;
    case colTags:
        return &t.TagsList;
    case colBroadcastTitle:
        return &AItem.BroadcastTitle;
    default:
        // The five custom columns map in order onto the entry's custom fields.
        if (AColumn >= colCustom1 && AColumn <= colCustom5)
            return &t.OVField[std::size_t(AColumn - colCustom1)];
        return nullptr;
    }
}

int bpmValue(const TPlaylistItem &AItem)
{
    bool ok = false;
    const int v = AItem.T.BPM.trimmed().toInt(&ok);
    // A BPM that is not a number sorts as 0.
    return ok ? v : 0;
}

} // namespace

const TColumnDefault &ColumnDefault(int AColumn)
{
    // at() throws for a column outside the table instead of reading past it.
    return kColumns.at(std::size_t(AColumn));
}

QString PlaylistDurationText(int64_t AMs, bool AScreenReader)
{
    // Zero or negative lengths show a fixed placeholder instead of a time.
    if (AMs <= 0)
        return QStringLiteral("\u2013\u2013:\u2013\u2013");
    if (AScreenReader)
        return FormatDuration(AMs / 1000 * 1000, QStringLiteral("d"), true);
    return shortDuration(AMs);
}

bool IsCurrentTrack(const TPlaylist &APlaylist, const TPlaylistItem &AItem)
{
    const TPlaylistPlayer *player = APlaylist.Playback();
    // Without a player, only the list's own current track counts; with a player on another list,
    // nothing here is current.
    if (player && player->CurrentPlaylist() != &APlaylist)
        return false;
    return APlaylist.CurrentTrack() == &AItem;
}

int ItemFileType(const TPlaylistItem &AItem)
{
    if (!Profile)
        return -1;
    const int t = AItem.GetFileTypeIndex();
    // Indexes 0 and 1, and any index past the profile's list, give -1, so the file-type column
    // stays empty for them.
    return t > 1 && t < Profile->FileTypes->Count() ? t : -1;
}

QString ColumnText(const TPlaylist &APlaylist, int ARow, int AColumn)
{
    // Empty during shutdown and for rows outside the list.
    if (TPlayback::IsShutdown() || ARow < 0 || ARow >= APlaylist.Count())
        return QString();
    const TPlaylistItem &it = *APlaylist.GetPlaylistItem(ARow);
    // Rows that cannot play show only their number and, in the two title columns, a title made
    // from the name.
    if (!it.Playable()) {
        if (AColumn == colNumber)
            return QString::number(ARow + 1);
        if (AColumn == colTrackTitle || AColumn == colBroadcastTitle)
            return GetTitleFromFileName(it.FN);
        return QString();
    }
    const TPlaylistEntry &t = it.T;
    const bool clock24 = Profile && Profile->ForceClock24h;
    switch (AColumn) {
    case colNumber:
        return QString::number(ARow + 1) + queuePositions(APlaylist, it);
    case colTrackTitle:
        return titleText(APlaylist, it);
    case colDuration:
        return PlaylistDurationText(it.GetDuration(), SystemIni && SystemIni->ScreenReaderMode);
    case colArtist:
        return t.Artist;
    case colTitle:
        return t.Title;
    case colAlbum:
        return t.Album;
    case colYear:
        return t.Year;
    case colGenre:
        return t.Genre;
    case colComment:
        return t.Comment;
    case colFileName:
        return fileNameText(it);
    case colStartTime:
        return it.StartTime >= 0 ? FormatTimeForDisplay(it.StartTime, clock24) : QString();
    case colIntro:
        // Measured from the item's start position: Intro 30000 with a start of 5000 shows "00:25".
        return t.Intro >= 0 ? shortDuration(int64_t(t.Intro) - it.GetTrackStartPos()) : QString();
    case colOutro:
        // For example, Duration 200000, Outro 190000 and end position 195000 give 185000, shown as
        // "03:05".
        return t.Outro >= 0 ? shortDuration(it.GetTrackEndPos() + t.Outro - t.Duration) : QString();
    case colBPM:
        return t.BPM == QLatin1String("-1") ? QString() : t.BPM;
    case colRating:
        return QStringLiteral("*");
    case colPlaycount:
        return QString::number(t.PlayCount);
    case colLastPlayed:
        return FormatDateForDisplay(t.DateLastPlayed, clock24);
    case colListeners:
        return listenersText(APlaylist, ARow, it);
    case colTags:
        return t.TagsList;
    case colBroadcastTitle:
        return it.BroadcastTitle.isEmpty() ? it.TrackTitle : it.BroadcastTitle;
    case colCustomMix:
        // Shows a marker when any crossfade override is set, the same test the item menu uses.
        return it.FadeIn >= 0 || it.FadeOut >= 0 || it.CueIn >= 0 || it.CueOut >= 0 || it.Mix >= 0 || it.Level != 0
                   ? QStringLiteral("\u25CF")
                   : QString();
    case colLevel:
        // 1.5 shows "+1.5dB" and -3 shows "-3.0dB"; zero stays empty.
        return t.Level != 0 ? QString::asprintf("%s%.1fdB", t.Level > 0 ? "+" : "", t.Level) : QString();
    case colFileType: {
        const int ft = ItemFileType(it);
        // The test ft > 1 also rules out the -1 that ItemFileType returns.
        return ft > 1 ? Profile->FileTypes->Items(ft)->Name : QString();
    }
    default:
        if (AColumn >= colCustom1 && AColumn <= colCustom5)
            return t.OVField[std::size_t(AColumn - colCustom1)];
        return QString();
    }
}

int ComparePlaylistItems(int AColumn, const TPlaylistItem &A, const TPlaylistItem &B)
{
    // sortText returns null for both items or for neither, since it depends only on the column, so
    // B's text can be dereferenced.
    if (const QString *a = sortText(AColumn, A))
        return textCollator().compare(*a, *sortText(AColumn, B));
    const TPlaylistEntry &a = A.T;
    const TPlaylistEntry &b = B.T;
    switch (AColumn) {
    case colDuration:
        return sign(a.Duration, b.Duration);
    case colIntro:
        return sign(a.Intro, b.Intro);
    case colOutro:
        return sign(a.Outro, b.Outro);
    case colBPM:
        return sign(bpmValue(A), bpmValue(B));
    case colRating:
        return sign(a.Rating, b.Rating);
    case colPlaycount:
        return sign(a.PlayCount, b.PlayCount);
    case colLastPlayed:
        return sign(A.LastPlayed, B.LastPlayed);
    case colFileType:
        return sign(A.GetFileTypeIndex(), B.GetFileTypeIndex());
    // Columns without a rule, such as the row number or start time, compare equal, so a stable
    // sort leaves the list as it is.
    default:
        return 0;
    }
}

std::vector<int> SortedOrder(const TPlaylist &APlaylist, int AColumn, int ADirection)
{
    const int n = APlaylist.Count();
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    const auto item = [&APlaylist](int AIndex) -> const TPlaylistItem & { return *APlaylist.GetPlaylistItem(AIndex); };
    // Whether a column sorts by text does not depend on the item, so checking item 0 decides for
    // all of them; an empty list skips the keys.
    if (n > 0 && sortText(AColumn, item(0))) {
        // A collation key per item, made once: comparing two keys is a byte compare, where comparing two texts
        // runs the collation again for every one of the n log n comparisons.
        std::vector<QCollatorSortKey> keys;
        keys.reserve(std::size_t(n));
        // Folded first: in the C locale Qt's key keeps the case its comparison ignores.
        for (int i = 0; i < n; ++i)
            keys.push_back(textCollator().sortKey(sortText(AColumn, item(i))->toCaseFolded()));
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            // ADirection flips the result, so with -1 the larger key comes first; stable_sort
            // keeps equal items in their list order.
            return keys[std::size_t(a)].compare(keys[std::size_t(b)]) * ADirection < 0;
        });
    } else {
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return ComparePlaylistItems(AColumn, item(a), item(b)) * ADirection < 0;
        });
    }
    return order;
}

void SortPlaylist(TPlaylist &APlaylist, int AColumn, int ADirection)
{
    // The list is rearranged by the computed index order in one call.
    APlaylist.Reorder(SortedOrder(APlaylist, AColumn, ADirection));
}

} // namespace orvanta::playlistview
