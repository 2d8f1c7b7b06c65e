/*
 * Maps each main-window right to a single permission, asking AHasPerm once per right.
 */
#include "mainwindow/window_rights.h"

TWindowRights WindowRights(const std::function<bool(TUACPerm)> &AHasPerm)
{
    TWindowRights r;
    r.AdminItems = AHasPerm(ucAdmin);
    r.ProfileItems = AHasPerm(ucSettings);
    r.PlaybackControls = AHasPerm(ucPlayback);
    r.Scheduler = AHasPerm(ucScheduler);
    r.PlaylistLayout = AHasPerm(ucPlaylistLayout);
    r.DragTracks = AHasPerm(ucEditPlaylist);
    r.DSP = AHasPerm(ucDSP);
    r.MoveUI = AHasPerm(ucMoveUI);
    return r;
}

QString UserMenuCaption(const QString &AUserWord, const QString &AUserName)
{
    // An empty user name yields the word alone; otherwise the name follows in brackets, as "User
    // [name]".
    return AUserName.isEmpty() ? AUserWord : QStringLiteral("%1 [%2]").arg(AUserWord, AUserName);
}
