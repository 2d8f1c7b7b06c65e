#pragma once

#include "core/components/classes.h"

#include <QList>
#include <QString>

#include <optional>

// The ".state" file beside a saved playlist: per item, what the playlist window knows beyond the file
// name. Binary component form; items are matched to the playlist's entries by position only.

namespace orvanta {
// The saved fields of one playlist item.
struct PlaylistItemState
{
    bool Played = false;
    bool Scheduled = false;
    int CueIn = -1;
    int FadeIn = -1;
    int FadeOut = -1;
    int CueOut = -1;
    int Mix = -1;
    double Level = 0;
};
} // namespace orvanta

class TPlaylistStateItem : public TCollectionItem, public orvanta::PlaylistItemState
{
    Q_OBJECT
    Q_PROPERTY(bool Played MEMBER Played)
    Q_PROPERTY(bool Scheduled MEMBER Scheduled)
    Q_PROPERTY(int CueIn MEMBER CueIn)
    Q_PROPERTY(int FadeIn MEMBER FadeIn)
    Q_PROPERTY(int FadeOut MEMBER FadeOut)
    Q_PROPERTY(int CueOut MEMBER CueOut)
    Q_PROPERTY(int Mix MEMBER Mix)
    Q_PROPERTY(double Level MEMBER Level)
    // Only values that differ from these defaults are stored.
    Q_CLASSINFO("DefaultedKeys", "Played,Scheduled,CueIn,FadeIn,FadeOut,CueOut,Mix")

public:
    Q_INVOKABLE explicit TPlaylistStateItem(TCollection *Collection = nullptr);
};

class TPlaylistStateItemCol : public TCollection
{
    Q_OBJECT
public:
    explicit TPlaylistStateItemCol(QObject *parent = nullptr);
    ORVANTA_TYPED_COLLECTION(TPlaylistStateItem)
};

class TPlaylistState : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(TPlaylistStateItemCol *C READ C)

public:
    Q_INVOKABLE explicit TPlaylistState(QObject *parent = nullptr);

    TPlaylistStateItemCol *C() const { return FC; }

private:
    TPlaylistStateItemCol *const FC;
};

namespace orvanta {


// Bits of the insert's LoadFlags that restore the two marks; the cue, fade and mix marks and the level
// are always restored.
enum : int {
    lfScheduled = 1,
    lfPlayed = 2,
};

QString playlistStateFileName(const QString &PlaylistFileName);

// Writes the states of the saved items, in playlist order, to PlaylistFileName + ".state" (through a
// temporary file, so a failed save leaves the old state). Returns an empty string or the error text.
QString savePlaylistState(const QString &PlaylistFileName, const QList<PlaylistItemState> &Items);

// The states to apply to the PlaylistCount items of a playlist into which ExpectedCount entries were
// inserted at StartIndex. Nothing to apply (no file, an unreadable or damaged one, a count that differs
// from ExpectedCount, a playlist too short) gives nullopt; the inserted items then keep what they have.
std::optional<QList<PlaylistItemState>> loadPlaylistStateFor(const QString &PlaylistFileName, int PlaylistCount,
                                                            int StartIndex, int ExpectedCount);

// Puts one saved state onto a playlist item's fields.
void applyPlaylistItemState(const PlaylistItemState &State, int LoadFlags, PlaylistItemState &Item);

} // namespace orvanta
