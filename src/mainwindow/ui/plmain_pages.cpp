// The main window's zone-1 pages: the tab bar, its menus and events, and the delayed profile save.

#include "mainwindow/ui/main_profiles.h"
#include "mainwindow/ui/plmain.h"

#include "controls/dpi_scale.h"
#include "controls/mz_page_control.h"
#include "controls/qv_smart_tabs.h"
#include "core/settings/com_playlisttab.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "services/frames/cart_wall_pages.h"
#include "mainwindow/pages/page_frame.h"
#include "mainwindow/pages/playlist_page_set.h"
#include "mainwindow/ui/greyed_hints.h"
#include "mainwindow/ui/page_set_host.h"
#include "mainwindow/ui/playlist_page_view.h"
#include "frames/ui/tab_strip_events.h"
#include "player/cart/cart_panel.h"
#include "services/remote/uac.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

namespace {

QAction *namedAction(QMenu *AMenu, const QString &ACaption, const char *AName, bool ACheckable = false)
{
    // Adds the action to the menu, gives it an object name and, when asked, makes it checkable.
    QAction *a = AMenu->addAction(ACaption);
    a->setObjectName(QLatin1String(AName));
    a->setCheckable(ACheckable);
    return a;
}

} // namespace

void TForm1::BuildPlaylistPages(QWidget *AParent)
{
    qvSmartTabs1 = new TqvSmartTabs(AParent);
    qvSmartTabs1->setObjectName(QStringLiteral("qvSmartTabs1"));
    qvSmartTabs1->SetAllowTabDrag(true);
    qvSmartTabs1->SetShowClose(false);
    qvSmartTabs1->setMinimumHeight(qvSmartTabs1->ScaleValue(27));
    new TTabDragFilter(qvSmartTabs1);
    pcPlaylist = new TMzPageControl2(AParent);
    pcPlaylist->setObjectName(QStringLiteral("pcPlaylist"));

    // The host must be created before the page set, which keeps a reference to it. FPages is set
    // before any tab callback below can fire.
    FPageHost = std::make_unique<TPageSetHost>(*this);
    FPages = std::make_unique<TPlaylistPageSet>(*FPageHost);

    // The bar removes no tab itself: pages go through "Delete".
    qvSmartTabs1->OnCloseTab = [](TqvSmartTabs *, int, bool &AClose) { AClose = false; };
    qvSmartTabs1->OnGetTabBgColor = [this](TqvSmartTabs *, int AIndex, orvanta::ColorRef &AColor) {
        // A page colour of clNone leaves the bar's default colour unchanged. The same holds for
        // the font colour below.
        if (FPages->TabBgColor(AIndex) != clNone)
            AColor = orvanta::ColorRef(FPages->TabBgColor(AIndex));
    };
    qvSmartTabs1->OnGetTabFont = [this](TqvSmartTabs *, int AIndex, QFont &AFont, orvanta::ColorRef &AColor) {
        if (FPages->TabItalic(AIndex))
            AFont.setItalic(true);
        if (FPages->TabFontColor(AIndex) != clNone)
            AColor = orvanta::ColorRef(FPages->TabFontColor(AIndex));
    };
    // A hint only for a caption that does not fit its tab.
    qvSmartTabs1->OnHint = CutCaptionHint;
    connect(qvSmartTabs1, &TqvSmartTabs::OnTabChange, this, [this] { FPages->TabChanged(qvSmartTabs1->ActiveTab()); });
    connect(qvSmartTabs1, &TqvSmartTabs::OnTabMove, this, [this](int AFrom, int ATo) { FPages->TabMoved(AFrom, ATo, true); });

    pmAddPlaylist = new QMenu(this);
    pmAddPlaylist->setObjectName(QStringLiteral("pmAddPlaylist"));
    // Each row pairs a caption and object name with the page kind it adds. The kind is copied into
    // a local so the lambda captures it by value.
    const struct {
        const char *caption;
        const char *name;
        int kind;
    } kinds[] = {{"Playlist", "Addplaylistplayable1", ttPlaylist},
                 {"Web browser", "Addwebbrowser1", ttWebBrowser},
                 {"Cart machine", "Addcartmachine1", ttCartWall}};
    for (const auto &k : kinds) {
        QAction *a = namedAction(pmAddPlaylist, QLatin1String(k.caption), k.name);
        const int kind = k.kind;
        connect(a, &QAction::triggered, this, [this, kind] { FPages->CmdAddPage(kind); });
    }
    connect(qvSmartTabs1, &TqvSmartTabs::OnAddClick, this, [this] {
        // The add menu opens only with the add/delete tabs permission.
        if (UACHasPerm(ucAddDelTabs, true))
            pmAddPlaylist->popup(qvSmartTabs1->AddBtnPos());
    });

    pmPlaylistControl = new QMenu(this);
    pmPlaylistControl->setObjectName(QStringLiteral("pmPlaylistControl"));
    pmPlaylistControl->setToolTipsVisible(true);
    // acted reads the right-clicked tab when an action fires, not when the menu was built.
    const auto acted = [this] { return qvSmartTabs1->RightClickTabIdx(); };
    Rename1 = namedAction(pmPlaylistControl, QStringLiteral("Rename..."), "Rename1");
    connect(Rename1, &QAction::triggered, this, [this, acted] { FPages->CmdRename(acted()); });
    Delete1 = namedAction(pmPlaylistControl, QStringLiteral("Delete"), "Delete1");
    connect(Delete1, &QAction::triggered, this, [this, acted] { FPages->CmdDelete(acted()); });
    pmPlaylistControl->addSeparator();
    SetActiveplaylist1 = namedAction(pmPlaylistControl, QStringLiteral("Set Active playlist"), "SetActiveplaylist1");
    connect(SetActiveplaylist1, &QAction::triggered, this, [this, acted] { FPages->CmdSetActive(acted()); });
    Nonplayableplaylist1 = namedAction(pmPlaylistControl, QStringLiteral("Non-playable playlist"), "Nonplayableplaylist1", true);
    connect(Nonplayableplaylist1, &QAction::triggered, this, [this, acted](bool AOn) { FPages->CmdNonPlayable(acted(), AOn); });
    cbDelPlayedTracks = namedAction(pmPlaylistControl, QStringLiteral("Delete played tracks from the playlist"), "cbDelPlayedTracks", true);
    connect(cbDelPlayedTracks, &QAction::triggered, this, [this, acted](bool AOn) { FPages->CmdQueueMode(acted(), AOn); });
    pmPlaylistControl->addSeparator();
    QMenu *bg = pmPlaylistControl->addMenu(QStringLiteral("Background Color"));
    bg->setToolTipsVisible(true);
    BgColorDefault1 = namedAction(bg, QStringLiteral("Default"), "BgColorDefault1");
    connect(BgColorDefault1, &QAction::triggered, this, [this, acted] { FPages->CmdResetColor(acted(), false); });
    BgColorCustom1 = namedAction(bg, QStringLiteral("Custom..."), "BgColorCustom1");
    connect(BgColorCustom1, &QAction::triggered, this, [this, acted] { FPages->CmdPickColor(acted(), false); });
    QMenu *fc = pmPlaylistControl->addMenu(QStringLiteral("Font Color"));
    fc->setToolTipsVisible(true);
    FontColorDefault1 = namedAction(fc, QStringLiteral("Default"), "FontColorDefault1");
    connect(FontColorDefault1, &QAction::triggered, this, [this, acted] { FPages->CmdResetColor(acted(), true); });
    FontColorCustom1 = namedAction(fc, QStringLiteral("Custom..."), "FontColorCustom1");
    connect(FontColorCustom1, &QAction::triggered, this, [this, acted] { FPages->CmdPickColor(acted(), true); });
    pmPlaylistControl->addSeparator();
    // The cart wall's items act on the wall of the acted-on page.
    const auto actedWall = [this, acted]() -> TCartPanel * {
        QWidget *page = pcPlaylist->GetPage(acted());
        return page ? page->findChild<TCartPanel *>() : nullptr;
    };
    // Loading a wall and changing its grid ask for a profile save. Saving to a file does not.
    LoadCart1 = namedAction(pmPlaylistControl, QStringLiteral("Load..."), "LoadCart1");
    connect(LoadCart1, &QAction::triggered, this, [this, acted] {
        orvanta::LoadCartWallPage(pcPlaylist->GetPage(acted()));
        Profiles->RequestProfileAutoSave();
    });
    SaveCart1 = namedAction(pmPlaylistControl, QStringLiteral("Save..."), "SaveCart1");
    connect(SaveCart1, &QAction::triggered, this, [this, acted] { orvanta::SaveCartWallPage(pcPlaylist->GetPage(acted())); });
    Changegridsize1 = namedAction(pmPlaylistControl, QStringLiteral("Change grid size..."), "Changegridsize1");
    connect(Changegridsize1, &QAction::triggered, this, [this, acted] {
        orvanta::ChangeCartWallGridSize(pcPlaylist->GetPage(acted()));
        Profiles->RequestProfileAutoSave();
    });
    Hotkeymodifier1 = pmPlaylistControl->addMenu(QStringLiteral("Hot key modifier"));
    Hotkeymodifier1->setObjectName(QStringLiteral("Hotkeymodifier1"));
    // Each modifier value is kept in the action's data, and the triggered action sets that value
    // on the acted-on wall.
    for (const auto &[caption, modifier] : {std::pair{"Turn off", 0}, std::pair{"Ctrl", 1}, std::pair{"Shift", 3}}) {
        QAction *a = Hotkeymodifier1->addAction(QLatin1String(caption));
        a->setCheckable(true);
        a->setData(modifier);
        connect(a, &QAction::triggered, this, [this, actedWall, modifier] {
            if (TCartPanel *wall = actedWall())
                wall->SetHotKeyBase(modifier);
        });
    }
    // Before the submenu opens, only the action matching the wall's current base is checked. None
    // is checked when the page has no wall.
    connect(Hotkeymodifier1, &QMenu::aboutToShow, this, [this, actedWall] {
        const TCartPanel *wall = actedWall();
        for (QAction *a : Hotkeymodifier1->actions())
            a->setChecked(wall && a->data().toInt() == wall->HotKeyBase());
    });
    Playonlyonecart1 = namedAction(pmPlaylistControl, QStringLiteral("Play only one cart at a time"), "Playonlyonecart1", true);
    connect(Playonlyonecart1, &QAction::triggered, this, [this, actedWall](bool AOn) {
        if (TCartPanel *wall = actedWall())
            wall->OneAtATime = AOn;
    });
    // The menu is rebuilt from the page set's state on every opening, for the tab that was
    // right-clicked.
    connect(pmPlaylistControl, &QMenu::aboutToShow, this, [this] { PreparePlaylistControlMenu(); });
    qvSmartTabs1->SetTabPopupMenu(pmPlaylistControl);
}

void TForm1::PreparePlaylistControlMenu()
{
    // The cart items are enabled first and made visible or hidden further down, both from the same
    // state.
    const TTabMenuState s = FPages->MenuState(qvSmartTabs1->RightClickTabIdx());
    for (QAction *a : {LoadCart1, SaveCart1, Changegridsize1, Hotkeymodifier1->menuAction(), Playonlyonecart1})
        a->setEnabled(s.CartItemsEnabled);
    using orvanta::lang::SetEnabledOrHint;
    using orvanta::lang::TGreyedHint;
    Nonplayableplaylist1->setVisible(s.NonPlayableVisible);
    Nonplayableplaylist1->setChecked(s.NonPlayableChecked);
    // A greyed item gets a hint giving the reason, chosen per item.
    SetEnabledOrHint(Nonplayableplaylist1, s.NonPlayableEnabled, TGreyedHint::ActiveNotNonPlayable);
    SetActiveplaylist1->setVisible(s.SetActiveVisible);
    SetEnabledOrHint(SetActiveplaylist1, s.SetActiveEnabled, TGreyedHint::AlreadyActive);
    SetEnabledOrHint(BgColorDefault1, s.DefaultBgEnabled, TGreyedHint::DefaultColour);
    SetEnabledOrHint(FontColorDefault1, s.DefaultFontEnabled, TGreyedHint::DefaultColour);
    cbDelPlayedTracks->setVisible(s.DelPlayedVisible);
    cbDelPlayedTracks->setChecked(s.DelPlayedChecked);
    for (QAction *a : {LoadCart1, SaveCart1, Changegridsize1, Hotkeymodifier1->menuAction()})
        a->setVisible(s.CartItemsVisible);
    Playonlyonecart1->setVisible(s.OneCartVisible);
    const QWidget *page = pcPlaylist->GetPage(qvSmartTabs1->RightClickTabIdx());
    const TCartPanel *wall = page ? page->findChild<TCartPanel *>() : nullptr;
    // The one-at-a-time check reads the wall on the right-clicked page, unchecked when there is
    // none.
    Playonlyonecart1->setChecked(wall && wall->OneAtATime);
}

void TForm1::PreparePageMenu(TPlaylistPageView *AView)
{
    // The submenus are emptied and the earlier connection removed first, so repeated preparations
    // do not pile up actions or handlers.
    AView->Moveto1->clear();
    AView->Copyto1->clear();
    AView->Moveunderplayingtrack1->disconnect(this);
    // Only the active page's view gets move and copy targets; other views keep empty submenus.
    if (AView->PageFrame() != FPages->Frame(FPages->ActivePage()))
        return;
    for (const TPageTarget &t : FPages->MoveTargets()) {
        // Each target's index is copied for the lambdas and also stored as action data.
        const int target = t.Index;
        QAction *move = AView->Moveto1->addAction(t.Caption);
        move->setData(target);
        connect(move, &QAction::triggered, this, [this, target] { MoveOrCopySelection(target, false); });
        QAction *copy = AView->Copyto1->addAction(t.Caption);
        copy->setData(target);
        connect(copy, &QAction::triggered, this, [this, target] { MoveOrCopySelection(target, true); });
    }
    connect(AView->Moveunderplayingtrack1, &QAction::triggered, this, [this] { FPages->MoveUnderPlaying(); });
}

TPlaylistPageFrame *TForm1::PlaylistPage() const
{
    // Prefers the current page's frame, then the first page that has one, and gives null when no
    // page has a frame.
    if (TPlaylistPageFrame *f = FPages->Frame(FPages->CurrentIdx()))
        return f;
    for (int i = 0; i < FPages->PageCount(); ++i)
        if (TPlaylistPageFrame *f = FPages->Frame(i))
            return f;
    return nullptr;
}

void TForm1::RebuildPlaylistPages()
{
    // These members forward to the page set, which keeps the page state.
    FPages->Rebuild();
}

void TForm1::AddPlaylistPage(int AIndex)
{
    FPages->AddPlaylistPage(AIndex);
}

bool TForm1::SetActivePlaylistByCaption(const QString &ACaption)
{
    return FPages->SetActivePlaylistByCaption(ACaption);
}

void TForm1::MoveOrCopySelection(int ATarget, bool ACopy)
{
    FPages->MoveOrCopySelection(ATarget, ACopy);
}
