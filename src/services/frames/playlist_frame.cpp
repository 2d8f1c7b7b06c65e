/*
 * Defines the frame interface's default multi-row selection and a process-wide list of auxiliary
 * players, kept in registration order without duplicates.
 */
#include "services/frames/playlist_frame.h"

IPlaylistFrame::~IPlaylistFrame() = default;

void IPlaylistFrame::SelectRows(const QVector<int> &ARows, int AFocused)
{
    // The selection is cleared first and the rows are added one by one; the focused row is added
    // last so it ends with the focus. For example, rows {2,5} with AFocused 3 leave 3 focused.
    SelectOnly(-1);
    for (int r : ARows)
        AddToSelection(r);
    if (AFocused >= 0)
        AddToSelection(AFocused);
}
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
    // Null pointers and pointers already in the list are skipped, so each player is listed once.
    if (APlayer && !auxList().contains(APlayer))
        auxList().append(APlayer);
}

void UnregisterAuxPlayer(IAuxPlayer *APlayer)
{
    auxList().removeAll(APlayer);
}

const QVector<IAuxPlayer *> &AuxPlayers()
{
    return auxList();
}

} // namespace orvanta
