/*
 * Gives the playlist-frame and aux-player interfaces their out-of-line destructors and keeps the
 * registry of aux players: a function-local list without nulls or duplicates, which AuxPlayers
 * hands out by reference.
 */
#include "frames/services/playlist_frame.h"

IPlaylistFrame::~IPlaylistFrame() = default;
IAuxPlayer::~IAuxPlayer() = default;

namespace orvanta {

namespace {
QVector<IAuxPlayer *> &auxList()
{
    static QVector<IAuxPlayer *> list;
    return list;
}
} // namespace

void RegisterAuxPlayer(IAuxPlayer *APlayer)
{
    if (APlayer && !auxList().contains(APlayer))
        auxList().append(APlayer);
}

void UnregisterAuxPlayer(IAuxPlayer *APlayer)
{
    // Removes every occurrence; a pointer that was never registered leaves the list as it was.
    auxList().removeAll(APlayer);
}

const QVector<IAuxPlayer *> &AuxPlayers()
{
    // The live list, so a caller that keeps the reference sees later registrations and removals.
    return auxList();
}

} // namespace orvanta
