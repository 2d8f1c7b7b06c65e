// The main window's View commands: tool bar, status bar and centre panel on and off, the top panel's
// styles, full screen, the screen-reader mode, and the Playlist menu's "Search" by the keyboard focus.
// Each stores its choice in the profile (the screen-reader mode in the system settings).

#include "mainwindow/ui/main_transport.h"
#include "mainwindow/ui/main_shell_menus.h"
#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/main_left_panel.h"
#include "mainwindow/ui/main_onair_panel.h"

#include "controls/mz_level_graph.h"
#include "controls/now_playing_bar.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "core/ui/mz_forms.h"
#include "core/util/mz_utils_msgbox.h"
#include "mainwindow/pages/playlist_page_set.h"
#include "mainwindow/ui/page_set_host.h"
#include "mainwindow/ui/playlist_page_view.h"
#include "mainwindow/view/view_rules.h"
#include "player/core/player_globals.h"
#include "services/remote/uac.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>

namespace {

// Creates a named action owned by AOwner and appends it to AMenu. The object name lets others find
// it by name. The default empty key sequence sets no shortcut.
QAction *viewItem(QMenu *AMenu, QObject *AOwner, const char *AName, const QString &ACaption, bool ACheckable,
                  const QKeySequence &AKey = {})
{
    auto *a = new QAction(ACaption, AOwner);
    a->setObjectName(QLatin1String(AName));
    a->setCheckable(ACheckable);
    a->setShortcut(AKey);
    AMenu->addAction(a);
    return a;
}

// Invokes AMethod() on AObject when its class offers it.
bool invokeIfOffered(QObject *AObject, const char *AMethod)
{
    const QMetaObject *mo = AObject->metaObject();
    // indexOfMethod needs the full signature, so "()" is appended. Only argument-less methods
    // known to the meta-object (slots or invokables) are found; anything else returns false
    // without a call.
    if (mo->indexOfMethod(QByteArray(AMethod) + "()") < 0)
        return false;
    return QMetaObject::invokeMethod(AObject, AMethod);
}

} // namespace

// Builds the View menu's items and the Playlist menu's Search item, then connects each one to its
// click handler. If several submenus are titled "Tool bar", the loop keeps the last one found.
void TForm1::BuildViewMenu()
{
    // The "Tool bar" submenu the jingle buttons began, or a new one.
    for (QAction *a : mnView->actions())
        if (a->menu() && a->menu()->title() == QLatin1String("Tool bar"))
            mToolbar2 = a->menu();
    if (!mToolbar2)
        mToolbar2 = mnView->addMenu(QStringLiteral("Tool bar"));
    mToolbar2->setObjectName(QStringLiteral("mToolbar2"));
    mToolbar1 = new QAction(QStringLiteral("Tool bar"), this);
    mToolbar1->setObjectName(QStringLiteral("mToolbar1"));
    mToolbar1->setCheckable(true);
    mToolbar1->setChecked(true);
    // On an empty submenu, value(0) gives nullptr and insertAction then appends. Otherwise the
    // toolbar switch goes above the jingle buttons' items.
    mToolbar2->insertAction(mToolbar2->actions().value(0), mToolbar1);
    Modulebuttons1 = viewItem(mToolbar2, this, "Modulebuttons1", QStringLiteral("Module buttons"), true);
    Zonebuttons1 = viewItem(mToolbar2, this, "Zonebuttons1", QStringLiteral("Zone buttons"), true);
    Modulebuttons1->setChecked(true);
    Zonebuttons1->setChecked(true);
    Statusbar2 = viewItem(mnView, this, "Statusbar2", QStringLiteral("Status bar"), true);
    Statusbar2->setChecked(true);
    Centerpanel1 = viewItem(mnView, this, "Centerpanel1", QStringLiteral("MIC and VU meter in the center"), true,
                            QKeySequence(Qt::CTRL | Qt::Key_K));
    QMenu *top = mnView->addMenu(QStringLiteral("Top panel"));
    top->setObjectName(QStringLiteral("Toppanel1"));
    auto *styles = new QActionGroup(top);
    NPFull1 = viewItem(top, this, "NPFull1", QStringLiteral("Full"), true);
    NPMin1 = viewItem(top, this, "NPMin1", QStringLiteral("Minimal"), true);
    NPHide1 = viewItem(top, this, "NPHide1", QStringLiteral("Hide"), true);
    // Each style item carries its style number in the "Tag" property. The action group makes the
    // three items exclusive, and the click handler reads the tag back from the item.
    const std::pair<QAction *, int> tags[] = {{NPFull1, orvanta::view::npsFull},
                                              {NPMin1, orvanta::view::npsMinimal},
                                              {NPHide1, orvanta::view::npsHidden}};
    for (const auto &[item, tag] : tags) {
        item->setProperty("Tag", tag);
        styles->addAction(item);
        connect(item, &QAction::triggered, this, [this, item = item] { NPFull1Click(item); });
    }
    // Starts on the full style; this also sets FTopPanelStyle, which ApplyNowPlayingStyle compares
    // against.
    SetTopPanelStyleCheck(orvanta::view::npsFull);
    // Removing and re-adding moves Full screen to the end of the View menu, below the items added
    // above.
    mnView->removeAction(ShellMenus->Fullscreen1);
    mnView->addAction(ShellMenus->Fullscreen1);
    ShellMenus->Fullscreen1->setShortcut(QKeySequence(Qt::Key_F11));
    ColorsandFonts1 = viewItem(mnView, this, "ColorsandFonts1", QStringLiteral("Colors and Fonts..."), false);
    QAction *columns = viewItem(mnView, this, "Playlistcolumns1", QStringLiteral("Playlist columns..."), false);
    connect(columns, &QAction::triggered, this, [this] {
        // The column editor belongs to the playlist view, which exists only while its tab is
        // active.
        if (lvPlaylist)
            lvPlaylist->ShowColumnEditor();
        else
            MyMessageBox(QStringLiteral("Playlist tab is not active."), QStringLiteral("Error"),
                         orvanta::MB_OK | orvanta::MB_ICONERROR);
    });
    ScreenReaderMode1 = viewItem(mnView, this, "ScreenReaderMode1", QStringLiteral("Accessibility (Screen Reader)"),
                                 true, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    // Without system settings the item starts unchecked.
    ScreenReaderMode1->setChecked(SystemIni && SystemIni->ScreenReaderMode);
    N27 = viewItem(mnPlaylist, this, "N27", QStringLiteral("Search"), false, QKeySequence(Qt::CTRL | Qt::Key_F));

    connect(mToolbar1, &QAction::triggered, this, [this] { mToolbar1Click(); });
    connect(Modulebuttons1, &QAction::triggered, this, [this] { Modulebuttons1Click(); });
    connect(Zonebuttons1, &QAction::triggered, this, [this] { Zonebuttons1Click(); });
    connect(Statusbar2, &QAction::triggered, this, [this] { Statusbar2Click(); });
    connect(Centerpanel1, &QAction::triggered, this, [this] { Centerpanel1Click(); });
    connect(ShellMenus->Fullscreen1, &QAction::triggered, this, [this] { Fullscreen1Click(); });
    connect(ColorsandFonts1, &QAction::triggered, this, [this] { ColorsandFonts1Click(); });
    connect(ScreenReaderMode1, &QAction::triggered, this, [this] { ScreenReaderMode1Click(); });
    connect(N27, &QAction::triggered, this, [this] { N27Click(); });
}

void TForm1::mToolbar1Click()
{
    // With no profile, the click only changes visibility; nothing is stored.
    if (Profile)
        Profile->ShowToolBar = mToolbar1->isChecked();
    ToolBar1->setVisible(mToolbar1->isChecked());
}

void TForm1::Statusbar2Click()
{
    if (Profile)
        Profile->ShowStatusBar = Statusbar2->isChecked();
    statusBar()->setVisible(Statusbar2->isChecked());
}

void TForm1::Centerpanel1Click()
{
    const bool shown = Centerpanel1->isChecked();
    if (Profile)
        Profile->ShowCenterPanel = shown;
    // Either the centre level meter or the left panel's graph shows, never both. The left panel's
    // right margin is 0 beside the centre panel and 1 without it.
    Transport->pnlCenterLevel->setVisible(shown);
    if (QLayout *left = LeftPanel->pnLeft->layout()) {
        QMargins m = left->contentsMargins();
        m.setRight(shown ? 0 : 1);
        left->setContentsMargins(m);
    }
    LeftPanel->MzLevelGraph21->setVisible(!shown);
    // The centre panel's visibility changes what the PTT labels and the mic button show, so both
    // are redrawn.
    Transport->UpdatePTTLabels();
    Transport->UpdateMicButtonDisplay();
}

void TForm1::Modulebuttons1Click()
{
    if (Profile)
        Profile->ToolbarModuleButtons = Modulebuttons1->isChecked();
    UpdateToolbarButtons();
}

void TForm1::Zonebuttons1Click()
{
    if (Profile)
        Profile->ToolbarZoneButtons = Zonebuttons1->isChecked();
    UpdateToolbarButtons();
}

void TForm1::SetTopPanelStyleCheck(int AStyle)
{
    FTopPanelStyle = AStyle;
    // Checks only the item whose tag equals AStyle; a style with no item leaves all three
    // unchecked.
    for (QAction *item : {NPFull1, NPMin1, NPHide1})
        item->setChecked(item->property("Tag").toInt() == AStyle);
}

void TForm1::NPFull1Click(QAction *AItem)
{
    const int style = AItem->property("Tag").toInt();
    // Applied before FTopPanelStyle is updated, so TopPanelLayout can compare the new style with
    // the previous one.
    ApplyNowPlayingStyle(style);
    SetTopPanelStyleCheck(style);
    if (Profile)
        Profile->NowPlayingViewStyle = style;
}

void TForm1::ApplyNowPlayingStyle(int AStyle)
{
    const std::optional<orvanta::view::TTopPanelLayout> l = orvanta::view::TopPanelLayout(AStyle, FTopPanelStyle);
    // When no layout comes back for this pair of styles, nothing changes.
    if (!l)
        return;
    // Hiding leaves every size and margin as it was, so showing again restores the last shown
    // layout.
    if (l->Hide) {
        OnAir->pnTopBars->setVisible(false);
        Panel10->setVisible(false);
        return;
    }
    OnAir->pnTopBars->setVisible(true);
    Panel10->setVisible(true);
    const int barTop = ScaleToDPI(l->BarTop);
    const int barHeight = ScaleToDPI(l->BarHeight);
    // A bar's top is its title's height when the title shows, else its panel's top margin.
    const std::pair<QWidget *, QLabel *> columns[] = {{OnAir->pnLastTrack, OnAir->Label11}, {OnAir->pnNowPlaying, OnAir->Label36}, {OnAir->pnNextTrack, OnAir->Label21}};
    for (const auto &[panel, title] : columns) {
        auto *v = static_cast<QBoxLayout *>(panel->layout());
        QMargins m = v->contentsMargins();
        // With details, the title label fills the top gap; without, the panel's top margin does
        // the same job.
        m.setTop(l->Details ? 0 : barTop);
        v->setContentsMargins(m);
        v->setSpacing(0);
        // Spare height goes below the bars, so that their tops stay where the style puts them.
        if (!v->itemAt(v->count() - 1)->spacerItem())
            v->addStretch(1);
        title->setFixedHeight(barTop);
        title->setVisible(l->Details);
    }
    for (TNowPlayingBar *bar : {OnAir->lbLastPlayed, OnAir->NPBar, OnAir->lNextTrack, OnAir->lScheduleEvent})
        bar->setFixedHeight(barHeight);
    for (QWidget *detail : {static_cast<QWidget *>(OnAir->edToEnd2), static_cast<QWidget *>(OnAir->EdToEnd),
                            static_cast<QWidget *>(OnAir->lbTodayDate), static_cast<QWidget *>(OnAir->lbThisHour)})
        detail->setVisible(l->Details);
    if (auto *logo = findChild<QWidget *>(QStringLiteral("Panel12")))
        logo->setVisible(l->Details);
    // The clock's distance from the top of the panel (the clock column is a panel of its own).
    if (QLayout *clock = NowPlayingBar1->layout()) {
        QMargins m = clock->contentsMargins();
        m.setTop(ScaleToDPI(l->TimeTop));
        clock->setContentsMargins(m);
    }
    // With details, the panel is at least the style's height and can grow. Without details, it can
    // shrink to nothing but never grows past that height.
    if (l->Details)
        OnAir->pnTopBars->setMinimumHeight(ScaleToDPI(l->PanelHeight));
    else
        OnAir->pnTopBars->setMinimumHeight(0);
    OnAir->pnTopBars->setMaximumHeight(l->Details ? QWIDGETSIZE_MAX : ScaleToDPI(l->PanelHeight));
}

void TForm1::SaveTopPanelRatios()
{
    if (!Profile)
        return;
    // Stores the last and next panels' shares of the width between the splitters; AutoPanelSize
    // multiplies the width by these shares to split it again.
    const orvanta::view::TTopPanelRatios r = orvanta::view::TopPanelRatios(
        OnAir->Panel15->width(), OnAir->Splitter3->width(), OnAir->Splitter4->width(), OnAir->pnLastTrack->width(), OnAir->pnNextTrack->width());
    Profile->NPPanelProp0 = r.Last;
    Profile->NPPanelProp1 = r.Next;
}

void TForm1::Fullscreen1Click()
{
    const bool on = ShellMenus->Fullscreen1->isChecked();
    if (on) {
        // The rect is stored before going full screen, so leaving can restore it.
        // FullScreenSavedRect is also told whether the window was maximized.
        const QRect saved = orvanta::view::FullScreenSavedRect(geometry(), isMaximized());
        if (Profile) {
            Profile->FormLeft = saved.left();
            Profile->FormTop = saved.top();
            Profile->FormWidth = saved.width();
            Profile->FormHeight = saved.height();
        }
        // Without a border, covering the screen the window is on.
        showFullScreen();
    } else if (Profile && orvanta::view::RestoreMaximized(Profile->FormWidth)) {
        showMaximized();
    } else {
        showNormal();
        if (Profile)
            setGeometry(Profile->FormLeft, Profile->FormTop, Profile->FormWidth, Profile->FormHeight);
    }
    if (Profile)
        Profile->FormFullScreen = on;
}

void TForm1::ColorsandFonts1Click()
{
    OpenSettingsWindow(7, 0);
}

void TForm1::ScreenReaderMode1Click()
{
    // The item first shows the stored mode again, undoing the click's own toggle, so a refusal or
    // a "No" leaves it correct.
    const bool was = SystemIni && SystemIni->ScreenReaderMode;
    // The item shows the mode, whatever its own click did to it.
    ScreenReaderMode1->setChecked(was);
    if (!SystemIni || !UACHasPerm(ucSettings, true))
        return;
    if (MyMessageBox(orvanta::view::ScreenReaderQuestion(), QStringLiteral("Screen reader"),
                     orvanta::MB_YESNO | orvanta::MB_ICONQUESTION)
        != orvanta::IDYES)
        return;
    // The notice is shown before saving, and a failed save is only reported: the mode stays
    // changed for this run.
    SystemIni->ScreenReaderMode = !was;
    ScreenReaderMode1->setChecked(!was);
    MyMessageBox(orvanta::view::ScreenReaderNotice(!was), QString(), orvanta::MB_OK | orvanta::MB_ICONINFORMATION);
    if (!SystemIni->Save())
        ReportPlaybackText(QStringLiteral("Unable to save the system settings"));
}

void TForm1::N27Click()
{
    // The part with the keyboard focus searches: an aux player's or a playlist's list opens its search
    // pane, a scheduler list its find function, a notepad its find-and-replace dialog.
    for (QWidget *w = QApplication::focusWidget(); w && w != this; w = w->parentWidget()) {
        if (invokeIfOffered(w, "ShowSearchPane"))
            return;
        if (auto *find = w->findChild<QAction *>(QStringLiteral("Find1"), Qt::FindDirectChildrenOnly)) {
            find->trigger();
            return;
        }
        // The find dialog is tried only when the focused widget itself is a text edit, not just
        // the ancestor being checked.
        if (qobject_cast<QTextEdit *>(QApplication::focusWidget()) && invokeIfOffered(w, "ShowFindDialog"))
            return;
    }
    // Fallback when nothing on the focus path offers search: the search pane of the playing list's
    // page view. Without a playback control the index is -1 and no view is used.
    const int shown = PlaybackControl ? PlaybackControl->PlaylistIdx() : -1;
    if (TPlaylistPageView *view = shown >= 0 ? FPageHost->View(shown) : nullptr)
        invokeIfOffered(view, "ShowSearchPane");
}

void TForm1::MarkPlayingPlaylistTab()
{
    FPages->ReMarkCurrent();
}
