// The current user's rights on the main window's controls.

#include "mainwindow/ui/main_shell_menus.h"
#include "mainwindow/ui/plmain.h"

#include "controls/mz_track.h"
#include "frames/ui/fr_playlist.h"
#include "services/remote/uac.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

// Applies the current user's rights to the user menu's title (no name when no user is logged in),
// the window's controls and every playlist frame's layout and drag permissions.
void TForm1::UpdateVisibleControlsUAC()
{
    const TUACUser *user = UAC::CurrentUser();
    if (QMenu *menu = ShellMenus->mnUser)
        menu->setTitle(UserMenuCaption(User1->text(), user ? user->Username : QString()));
    // The user menu's title changed, so the right-aligned menus are laid out again.
    RightJustifyMenus();
    ApplyWindowRights(WindowRights([](TUACPerm P) { return UACHasPerm(P, false); }));
    for (TPlaylistFr *f : TPlaylistFr::Frames()) {
        f->SetAllowLayoutModify(UACHasPerm(ucPlaylistLayout, false));
        f->SetAllowDragTracks(UACHasPerm(ucEditPlaylist, false));
    }
}
