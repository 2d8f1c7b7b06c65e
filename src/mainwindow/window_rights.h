#pragma once

// What the logged-in user's rights allow on the main window: each state asks one right silently (a user
// holding the administrator right holds all). The window applies them after every login.

#include "services/remote/uac.h"

#include <QString>

#include <functional>

struct TWindowRights
{
    bool AdminItems = true;      // settings and report folders, settings backup and restore, user accounts
    bool ProfileItems = true;    // save, load, auto-save and delete profile
    bool PlaybackControls = true; // the volume slider moves and the four option buttons take clicks
    bool Scheduler = true;       // the scheduler state's UACAllowed
    bool PlaylistLayout = true;  // columns of the playlist lists may be dragged and resized
    bool DragTracks = true;      // tracks may be dragged inside a playlist list
    bool DSP = true;             // the gain slider and the effect lists
    bool MoveUI = true;          // the additional zone window can be sized
};

// AHasPerm: the silent permission check (UACHasPerm(P, false) in the program).
TWindowRights WindowRights(const std::function<bool(TUACPerm)> &AHasPerm);

// The "User" menu's caption: "<word for user> [<user name>]", or the word alone without a user.
QString UserMenuCaption(const QString &AUserWord, const QString &AUserName);
