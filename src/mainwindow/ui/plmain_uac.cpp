// The main window's "User" menu and the current user's rights on its controls.

#include "mainwindow/ui/plmain.h"

#include "controls/mz_track.h"
#include "frames/ui/fr_playlist.h"
#include "services/remote/uac.h"
#include "remote/ui/frm_uacchangeuser.h"
#include "remote/ui/frm_uacmanage.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

void TForm1::BuildUserMenu()
{
    mnUser = menuBar()->addMenu(QStringLiteral("User"));
    mnUser->setObjectName(QStringLiteral("mnUser"));
    Lock1 = mnUser->addAction(QStringLiteral("Lock"));
    Lock1->setObjectName(QStringLiteral("Lock1"));
    Changeuser1 = mnUser->addAction(QStringLiteral("Switch user..."));
    Changeuser1->setObjectName(QStringLiteral("Changeuser1"));
    mnUser->addSeparator();
    Manageusers1 = mnUser->addAction(QStringLiteral("Manage users..."));
    Manageusers1->setObjectName(QStringLiteral("Manageusers1"));
    connect(Lock1, &QAction::triggered, this, [this] { Lock1Click(); });
    connect(Changeuser1, &QAction::triggered, this, [this] { Changeuser1Click(); });
    connect(Manageusers1, &QAction::triggered, this, [this] { Manageusers1Click(); });
}

void TForm1::Lock1Click()
{
    ShowLoginDialog(false, this);
}

void TForm1::Changeuser1Click()
{
    ShowLoginDialog(true, this);
}

void TForm1::Manageusers1Click()
{
    if (UACHasPerm(ucAdmin, true))
        ShowUserAccounts(this);
}

void TForm1::UpdateVisibleControlsUAC()
{
    const TUACUser *user = UAC::CurrentUser();
    if (mnUser)
        mnUser->setTitle(UserMenuCaption(User1->text(), user ? user->Username : QString()));
    RightJustifyMenus();
    ApplyWindowRights(WindowRights([](TUACPerm P) { return UACHasPerm(P, false); }));
    for (TPlaylistFr *f : TPlaylistFr::Frames()) {
        f->SetAllowLayoutModify(UACHasPerm(ucPlaylistLayout, false));
        f->SetAllowDragTracks(UACHasPerm(ucEditPlaylist, false));
    }
}
