/*
 * Builds work zones 2 and 3 to the right of the playlist zone. A horizontal splitter holds the
 * playlist zone and a column whose vertical splitter stacks zone 2 over zone 3. Each zone is a tab
 * strip over a page control, and the two are kept on the same index in both directions. A press on
 * a strip sets MenuZone, and the menu items then go through route to the zone handler for that
 * zone, together with the auto-save and prelisten callbacks the owner sets. Tab moves and add
 * clicks go to the handler for their own strip's zone. Apply shows and sizes the zones from a zone
 * count, StoreSizes reads their sizes back, and FollowLook copies another strip's look onto both
 * strips.
 */
#include "mainwindow/ui/work_zone_strips.h"

#include "controls/color_ref.h"
#include "controls/mz_page_control.h"
#include "controls/qv_smart_tabs.h"
#include "core/settings/com_playlisttab.h"
#include "services/frames/zone_handler.h"
#include "frames/ui/work_zones.h"
#include "frames/ui/zone_add_menu.h"
#include "mainwindow/pages/zone_routes.h"
#include "mainwindow/ui/event_hook.h"
#include "mainwindow/ui/look_widgets.h"
#include "frames/ui/tab_strip_events.h"
#include "player/cart/cart_panel.h"
#include "services/remote/uac.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace {

// Adds an item with the caption as given and sets its object name, so each item can be looked up
// by name later.
QAction *namedItem(QMenu *AMenu, const char *ACaption, const char *AName)
{
    QAction *a = AMenu->addAction(QLatin1String(ACaption));
    a->setObjectName(QLatin1String(AName));
    return a;
}

// A tab's own colour from the zone's tab records; clNone leaves the strip's.
TColor tabColor(int AZone, int AIndex, bool AFont)
{
    const TPlaylistTabs *tabs = TZoneHandler::ZoneTabs(AZone);
    // A zone with no tab records, or an index outside them (such as -1), yields clNone as well.
    if (!tabs || AIndex < 0 || AIndex >= tabs->Count())
        return clNone;
    return AFont ? tabs->Items(AIndex)->FontColor : tabs->Items(AIndex)->Color;
}

// Unscaled pixels; it goes through qvSmartTabs3's ScaleValue both in the splitter check and in
// Apply.
constexpr int kMinPlaylistZoneWidth = 300;

} // namespace

// The order matters. Both zones, and so both strips, must exist before the menus are built. The
// strips can take pmZone2Control only after buildZoneMenu has created it.
TWorkZoneStrips::TWorkZoneStrips(QWidget *APlaylistZone, QWidget *AParent) : QObject(AParent)
{
    setObjectName(QStringLiteral("WorkZoneStrips"));
    splz12 = new TFlatSplitter(Qt::Horizontal, AParent);
    splz12->setObjectName(QStringLiteral("splz12"));
    // Non-collapsible, so a drag can never shrink a pane to nothing; the same holds for splz23
    // below.
    splz12->setChildrenCollapsible(false);
    splz12->addWidget(APlaylistZone);
    pnlZ2 = new QWidget(splz12);
    pnlZ2->setObjectName(QStringLiteral("pnlZ2"));
    auto *column = new QVBoxLayout(pnlZ2);
    column->setContentsMargins(0, 0, 0, 0);
    splz23 = new TFlatSplitter(Qt::Vertical, pnlZ2);
    splz23->setObjectName(QStringLiteral("splz23"));
    splz23->setChildrenCollapsible(false);
    column->addWidget(splz23);
    splz12->addWidget(pnlZ2);
    // When the window resizes, extra width goes to the playlist zone while zone 2 keeps its width;
    // below, zone 2 likewise takes extra height over zone 3.
    splz12->setStretchFactor(0, 1);
    splz12->setStretchFactor(1, 0);
    // buildZone also stores each zone's strip and page control in the members that Strip and Pages
    // return.
    Panel14 = buildZone(0, splz23);
    pnlZ3 = buildZone(1, splz23);
    splz23->setStretchFactor(0, 1);
    splz23->setStretchFactor(1, 0);
    // The panes move only with the right to move the interface; zone 2 widens only while the playlist zone
    // keeps its minimum width.
    splz12->CanResize = [this](int, int ANewSize) {
        // A new size below the first pane's current one means the playlist zone shrinks and zone 2
        // widens. Only that move must keep the scaled minimum: at scale 1, 280 is refused and 320
        // allowed.
        const bool widens = ANewSize < splz12->sizes().value(0);
        return UACHasPerm(ucMoveUI, false) &&
               (!widens || ANewSize >= qvSmartTabs3->ScaleValue(kMinPlaylistZoneWidth));
    };
    splz23->CanResize = [](int, int) { return UACHasPerm(ucMoveUI, false); };

    buildZoneMenu(AParent);
    buildAddMenu(AParent);
    // Both strips share one tab menu; MenuZone, set by the press hook in buildZone, tells it which
    // zone to act on.
    for (int zone = 0; zone < 2; ++zone)
        Strip(zone)->SetTabPopupMenu(pmZone2Control);
    // Both zones stay hidden until Apply is given a zone count of two or more.
    pnlZ2->hide();
    pnlZ3->hide();
}

QWidget *TWorkZoneStrips::Host() const
{
    return splz12;
}

// AZone 0 builds zone 2 and AZone 1 builds zone 3. The strip has a fixed height of 27 scaled
// pixels, and the page control takes all the height that is left.
QWidget *TWorkZoneStrips::buildZone(int AZone, QWidget *AParent)
{
    auto *panel = new QWidget(AParent);
    panel->setObjectName(AZone == 0 ? QStringLiteral("Panel14") : QStringLiteral("pnlZ3"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *strip = new TqvSmartTabs(panel);
    strip->setObjectName(AZone == 0 ? QStringLiteral("qvSmartTabs3") : QStringLiteral("qvSmartTabs4"));
    strip->setFixedHeight(strip->ScaleValue(27));
    strip->SetAllowTabDrag(true);
    strip->SetShowClose(false);
    strip->SetActiveTab2(-1);
    auto *pages = new TMzPageControl2(panel);
    pages->setObjectName(AZone == 0 ? QStringLiteral("pcZone2") : QStringLiteral("pcZone3"));
    column->addWidget(strip);
    column->addWidget(pages, 1);
    (AZone == 0 ? qvSmartTabs3 : qvSmartTabs4) = strip;
    (AZone == 0 ? pcZone2 : pcZone3) = pages;

    new TTabDragFilter(strip);
    // A press on the strip chooses the zone the menus act on, before the strip opens its menu.
    new TEventHook(strip, QEvent::MouseButtonPress, [this, AZone](QEvent *) { MenuZone = AZone; });
    // Closing a tab from the strip is always refused; the menu's Delete command is the way to
    // remove a tab.
    strip->OnCloseTab = [](TqvSmartTabs *, int, bool &AClose) { AClose = false; };
    strip->OnHint = CutCaptionHint;
    strip->OnGetTabBgColor = [AZone](TqvSmartTabs *, int AIndex, orvanta::ColorRef &AColor) {
        if (const TColor c = tabColor(AZone, AIndex, false); c != clNone)
            AColor = orvanta::ColorRef(c);
    };
    strip->OnGetTabFont = [AZone](TqvSmartTabs *, int AIndex, QFont &, orvanta::ColorRef &AColor) {
        if (const TColor c = tabColor(AZone, AIndex, true); c != clNone)
            AColor = orvanta::ColorRef(c);
    };
    // The strip and the page control follow each other. A strip change sets the page, and a page
    // change sets the strip.
    connect(strip, &TqvSmartTabs::OnTabChange, this, [strip, pages] { pages->SetPageIndex(strip->ActiveTab()); });
    connect(pages, &TMzPageControl2::OnChange, this, [strip, pages] {
        // No page (index below 0) or an index that already matches needs nothing.
        if (pages->ActivePageIndex() < 0 || pages->ActivePageIndex() == strip->ActiveTab())
            return;
        // SkipTabChangeEvent is set around the call, so that the strip following the page control
        // does not feed back into the page-setting handler above.
        strip->SkipTabChangeEvent = true;
        strip->SetActiveTab(pages->ActivePageIndex());
        strip->SkipTabChangeEvent = false;
    });
    connect(strip, &TqvSmartTabs::OnTabMove, this, [this, AZone](int AFrom, int ATo) {
        // A tab move is routed for this strip's own zone, not for MenuZone.
        RouteZoneTabMove(orvanta::ZoneHandler(), AZone, AFrom, ATo, {RequestProfileAutoSave, ClosePrelisten});
    });
    connect(strip, &TqvSmartTabs::OnAddClick, this, [this, AZone, strip] {
        // MenuZone is set first so that AddTabClick routes the new tab to this zone; the menu
        // opens only with the add/delete-tabs right.
        MenuZone = AZone;
        if (UACHasPerm(ucAddDelTabs, true))
            pmAddPlaylist2->popup(strip->AddBtnPos());
    });
    return panel;
}

void TWorkZoneStrips::route(TZoneCommand ACommand, int AArg)
{
    // Acts on MenuZone, so a strip press or an add click must have set it before any command runs.
    RouteZoneCommand(orvanta::ZoneHandler(), MenuZone, ACommand, AArg, {RequestProfileAutoSave, ClosePrelisten});
}

void TWorkZoneStrips::buildZoneMenu(QWidget *AOwner)
{
    pmZone2Control = new QMenu(AOwner);
    pmZone2Control->setObjectName(QStringLiteral("pmZone2Control"));
    // Connects the item to its command and returns it, so the cart items can be kept in members.
    const auto command = [this](QAction *AItem, TZoneCommand ACommand) {
        connect(AItem, &QAction::triggered, this, [this, ACommand] { route(ACommand, 0); });
        return AItem;
    };
    command(namedItem(pmZone2Control, "Rename...", "Rename2"), TZoneCommand::Rename);
    command(namedItem(pmZone2Control, "Delete", "Delete2"), TZoneCommand::Delete);
    QMenu *color = pmZone2Control->addMenu(QStringLiteral("Color"));
    color->setObjectName(QStringLiteral("Color2"));
    QMenu *bg = color->addMenu(QStringLiteral("Background Color"));
    bg->setObjectName(QStringLiteral("BackgroundColor2"));
    command(namedItem(bg, "Default", "Default3"), TZoneCommand::ResetBgColor);
    command(namedItem(bg, "Custom...", "Custom3"), TZoneCommand::SetBgColor);
    QMenu *fg = color->addMenu(QStringLiteral("Font Color"));
    fg->setObjectName(QStringLiteral("FontColor2"));
    command(namedItem(fg, "Default", "Default4"), TZoneCommand::ResetFontColor);
    command(namedItem(fg, "Custom...", "Custom4"), TZoneCommand::SetFontColor);
    pmZone2Control->addSeparator();
    Load2 = command(namedItem(pmZone2Control, "Load...", "Load2"), TZoneCommand::Load);
    Save2 = command(namedItem(pmZone2Control, "Save...", "Save2"), TZoneCommand::Save);
    Changegridsize2 = command(namedItem(pmZone2Control, "Change grid size...", "Changegridsize2"),
                              TZoneCommand::GridResize);
    Hotkeymodifier3 = pmZone2Control->addMenu(QStringLiteral("Hot key modifier"));
    Hotkeymodifier3->setObjectName(QStringLiteral("Hotkeymodifier3"));
    auto *radio = new QActionGroup(Hotkeymodifier3);
    // Each item carries its modifier value in its data. PrepareZoneMenu ticks the item whose value
    // equals the cart panel's HotKeyBase, and the action group keeps only one ticked.
    for (const auto &[caption, name, modifier] :
         {std::tuple{"Turn off", "Turnoff3", 0}, std::tuple{"Ctrl", "Ctrl3", 1}, std::tuple{"Shift", "Shift3", 3}}) {
        QAction *a = namedItem(Hotkeymodifier3, caption, name);
        a->setCheckable(true);
        a->setData(modifier);
        radio->addAction(a);
        // A plain copy is captured, because lambdas before C++20 cannot capture a structured
        // binding.
        const int m = modifier;
        connect(a, &QAction::triggered, this, [this, m] { route(TZoneCommand::HotKeyModifier, m); });
    }
    Playonlyonecartatatime2 = namedItem(pmZone2Control, "Play only one cart at a time", "Playonlyonecartatatime2");
    Playonlyonecartatatime2->setCheckable(true);
    connect(Playonlyonecartatatime2, &QAction::triggered, this,
            [this](bool AOn) { route(TZoneCommand::OneCartAtTime, AOn ? 1 : 0); });
    // The items are refreshed each time, just before the menu opens.
    connect(pmZone2Control, &QMenu::aboutToShow, this, [this] { PrepareZoneMenu(); });
}

void TWorkZoneStrips::buildAddMenu(QWidget *AOwner)
{
    pmAddPlaylist2 = new QMenu(AOwner);
    pmAddPlaylist2->setObjectName(QStringLiteral("pmAddPlaylist2"));
    FillZoneAddMenu(pmAddPlaylist2,
                    {"AUXPlayer2", "Cartmachine1", "Search3", "Scheduler2", "Fileexplorer1", "Notepad2", "Statistics1",
                     "SongRequests2", "PlaybackQueue2", "Webbrowser1"},
                    [this](int AKind) { AddTabClick(AKind); });
}

void TWorkZoneStrips::AddTabClick(int AKind)
{
    route(TZoneCommand::AddTab, AKind);
}

void TWorkZoneStrips::PrepareZoneMenu()
{
    const bool cartRight = UACHasPerm(ucCartWall, false);
    // Without a TZoneHandler, cp stays null and the cart items are hidden.
    auto *handler = dynamic_cast<TZoneHandler *>(orvanta::ZoneHandler());
    TCartPanel *cp = nullptr;
    if (handler) {
        // The tab variables for MenuZone must be updated before ActedCartPanel is asked, or it
        // would report the previous zone's tab.
        handler->UpdateTabVars(MenuZone);
        cp = handler->ActedCartPanel();
    }
    // The cart items show only on a cart tab, and they are enabled only with the cart-wall right.
    for (QAction *a : {Load2, Save2, Changegridsize2, Hotkeymodifier3->menuAction(), Playonlyonecartatatime2}) {
        a->setVisible(cp != nullptr);
        a->setEnabled(cartRight);
    }
    if (!cp)
        return;
    for (QAction *a : Hotkeymodifier3->actions())
        if (a->data().toInt() == cp->HotKeyBase())
            a->setChecked(true);
    Playonlyonecartatatime2->setChecked(cp->OneAtATime);
}

// For example, Apply(3, 400, 200, false) with zone 2 already shown and zone 3 hidden drops the
// width to 0. Zone 2 then keeps its width and zone 3 is placed 200 high.
void TWorkZoneStrips::Apply(int AWorkZones, int AZone2Width, int AZone3Height, bool AResizeShown)
{
    // A zone that was shown already keeps its size unless asked.
    if (!AResizeShown && !pnlZ2->isHidden())
        AZone2Width = 0;
    if (!AResizeShown && !pnlZ3->isHidden())
        AZone3Height = 0;
    pnlZ2->setVisible(AWorkZones >= 2);
    pnlZ3->setVisible(AWorkZones == 3);
    // Before the window is laid out the panes have no size yet; the zone before takes what is left.
    const auto place = [](QSplitter *ASplit, int ASize, int AMinBefore) {
        const QList<int> sizes = ASplit->sizes();
        // With no layout yet the sizes are 0, so at scale 1 a width of 400 gives a total of 700
        // and sizes {300, 400}. A laid-out splitter of 1200 gives {800, 400}.
        const int total = std::max(sizes.value(0) + sizes.value(1), ASize + AMinBefore);
        ASplit->setSizes({total - ASize, ASize});
    };
    if (AWorkZones >= 2 && AZone2Width > 0)
        place(splz12, AZone2Width, qvSmartTabs3->ScaleValue(kMinPlaylistZoneWidth));
    if (AWorkZones == 3 && AZone3Height > 0)
        place(splz23, AZone3Height, qvSmartTabs3->ScaleValue(60));
}

void TWorkZoneStrips::StoreSizes(int &AZone2Width, int &AZone3Height) const
{
    // A width or height of 0 (not laid out yet) leaves the stored value as it is instead of
    // overwriting it with 0.
    if (!pnlZ2->isHidden() && pnlZ2->width() > 0)
        AZone2Width = pnlZ2->width();
    if (!pnlZ3->isHidden() && pnlZ3->height() > 0)
        AZone3Height = pnlZ3->height();
}

void TWorkZoneStrips::FollowLook(const TqvSmartTabs &AFrom)
{
    for (TqvSmartTabs *strip : {qvSmartTabs3, qvSmartTabs4})
        CopyStripLook(AFrom, *strip);
    if (OnLookChanged)
        OnLookChanged();
}
