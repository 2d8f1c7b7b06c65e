/*
 * Saves and restores per-item playlist state as a binary component file named after the playlist
 * plus ".state". To save, each plain item state is copied into a new item of a TPlaylistState
 * collection, and the whole component is written out. To load, the file is read back only if it
 * exists, loads cleanly, has exactly the expected item count and fits inside the playlist.
 * applyPlaylistItemState then copies one loaded state onto a playlist item.
 */
#include "core/items/ov_playliststate.h"

#include "core/components/component_stream.h"

#include <QFileInfo>

TPlaylistStateItem::TPlaylistStateItem(TCollection *Collection) : TCollectionItem(Collection) {}

TPlaylistStateItemCol::TPlaylistStateItemCol(QObject *parent)
    : TCollection(&TPlaylistStateItem::staticMetaObject, parent)
{
}

TPlaylistState::TPlaylistState(QObject *parent) : TComponent(parent), FC(new TPlaylistStateItemCol(this)) {}

namespace orvanta {

QString playlistStateFileName(const QString &PlaylistFileName)
{
    return PlaylistFileName + QStringLiteral(".state");
}

QString savePlaylistState(const QString &PlaylistFileName, const QList<PlaylistItemState> &Items)
{
    TPlaylistState state;
    for (const PlaylistItemState &s : Items)
        static_cast<PlaylistItemState &>(*state.C()->Add()) = s;
    const TStreamResult r = SaveComponentToBinaryFile(&state, playlistStateFileName(PlaylistFileName));
    return r.ok() ? QString() : r.Error;
}

std::optional<QList<PlaylistItemState>> loadPlaylistStateFor(const QString &PlaylistFileName, int PlaylistCount,
                                                            int StartIndex, int ExpectedCount)
{
    const QString fileName = playlistStateFileName(PlaylistFileName);
    if (!QFileInfo(fileName).isFile())
        return std::nullopt;
    TPlaylistState state;
    // A damaged state is no reason to refuse the playlist: it is simply not applied.
    if (LoadComponentFromBinaryFile(&state, fileName).Status != TStreamResult::Ok)
        return std::nullopt;
    const int count = state.C()->Count();
    // The sum is taken in qint64 so a huge StartIndex cannot overflow int. For example,
    // PlaylistCount 10, StartIndex 8 and count 3 give 11 > 10, so nothing is applied.
    if (count != ExpectedCount || StartIndex < 0 || qint64(PlaylistCount) < qint64(StartIndex) + count)
        return std::nullopt;

    QList<PlaylistItemState> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Dereferencing the stored item and appending it keeps only its PlaylistItemState part.
        out.append(*state.C()->Items(i));
    }
    return out;
}

void applyPlaylistItemState(const PlaylistItemState &State, int LoadFlags, PlaylistItemState &Item)
{
    // The two marks follow their LoadFlags bits; every other saved field is copied
    // unconditionally.
    if (LoadFlags & lfPlayed)
        Item.Played = State.Played;
    if (LoadFlags & lfScheduled)
        Item.Scheduled = State.Scheduled;
    Item.FadeIn = State.FadeIn;
    Item.FadeOut = State.FadeOut;
    Item.CueIn = State.CueIn;
    Item.CueOut = State.CueOut;
    Item.Mix = State.Mix;
    Item.Level = State.Level;
}

} // namespace orvanta
