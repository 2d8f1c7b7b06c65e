/*
 * A separate window that holds the second tab zone: a tab strip above a page control, both
 * registered with the zone handler under zone number 2, which carries out the tab commands. Every
 * menu command first has the handler update its tab variables, then runs the command, and some
 * then ask for a profile save. The window keeps its place in the profile's positions file. Without
 * the UI move right, it gets a fixed size and moveEvent puts it back after each move. Its window
 * flags follow that right and whether it has its own taskbar entry.
 */
#include "frames/ui/frm_zone.h"

#include "controls/color_ref.h"
#include "controls/mz_page_control.h"
#include "controls/mz_pos_save.h"
#include "controls/qv_smart_tabs.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_playlisttab.h"
#include "core/settings/com_settingsglobals.h"
#include "core/ui/com_translate.h"
#include "core/util/ini_file.h"
#include "frames/ui/tab_strip_events.h"
#include "frames/ui/work_zones.h"
#include "frames/ui/zone_add_menu.h"
#include "frames/ui/zone_view.h"
#include "player/cart/cart_panel.h"
#include "services/remote/uac.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The zone number under which this window's controls are registered with, and looked up in, the
// handler.
constexpr int kZone = 2;

bool canMove()
{
    return UACHasPerm(ucMoveUI, false);
}

} // namespace

TZoneFrm::TZoneFrm(TZoneHandler &AHandler, QWidget *AParent)
    : QWidget(AParent, Qt::Window), FHandler(AHandler), FPosSave(new TMzPosSave(this))
{
    setObjectName(QStringLiteral("ZoneFrm"));
    setWindowTitle(QStringLiteral("Orvanta"));
    resize(539, 352);
    FPosSave->setKey(QStringLiteral("OV.ZoneD"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(6, 2, 6, 6);
    column->setSpacing(0);
    qvSmartTabs3 = new TqvSmartTabs(this);
    qvSmartTabs3->setObjectName(QStringLiteral("qvSmartTabs3"));
    qvSmartTabs3->setFixedHeight(27);
    qvSmartTabs3->SetAllowTabDrag(true);
    qvSmartTabs3->SetMaxWidth(120);
    qvSmartTabs3->SetShowClose(false);
    qvSmartTabs3->SetActiveTab2(-1);
    new TTabDragFilter(qvSmartTabs3);
    qvSmartTabs3->OnHint = CutCaptionHint;
    pcZone2 = new TMzPageControl2(this);
    pcZone2->setObjectName(QStringLiteral("pcZone2"));
    column->addWidget(qvSmartTabs3);
    column->addWidget(pcZone2, 1);

    buildMenus();
    // The menus must exist before the strip gets its popup menu and before the zone is registered.
    qvSmartTabs3->SetTabPopupMenu(pmZone);

    // The colour callbacks below look the model up through Zone(kZone), so they depend on this
    // registration.
    FHandler.SetZone(kZone, qvSmartTabs3, pcZone2, this);
    connect(qvSmartTabs3, &TqvSmartTabs::OnTabChange, this,
            [this] { pcZone2->SetPageIndex(qvSmartTabs3->ActiveTab()); });
    connect(qvSmartTabs3, &TqvSmartTabs::OnTabMove, this, [this](int AFrom, int ATo) {
        FHandler.MoveTab(kZone, AFrom, ATo);
        // The new tab order is part of the profile, so a save is requested after the handler has
        // moved the tab.
        if (RequestProfileAutoSave)
            RequestProfileAutoSave();
    });
    connect(qvSmartTabs3, &TqvSmartTabs::OnAddClick, this, [this] {
        // The add menu opens at the add button; without the right, the click does nothing.
        if (UACHasPerm(ucAddDelTabs, true))
            pmAddPlaylist2->popup(qvSmartTabs3->AddBtnPos());
    });
    qvSmartTabs3->OnGetTabBgColor = [this](TqvSmartTabs *, int AIndex, orvanta::ColorRef &AColor) {
        const TColor c = FHandler.Zone(kZone)->Model().TabBgColor(AIndex);
        // clNone leaves the strip's own colour in place; the font callback below does the same for
        // the text colour.
        if (c != clNone)
            AColor = orvanta::ColorRef(c);
    };
    qvSmartTabs3->OnGetTabFont = [this](TqvSmartTabs *, int AIndex, QFont &, orvanta::ColorRef &AColor) {
        const TColor c = FHandler.Zone(kZone)->Model().TabFontColor(AIndex);
        if (c != clNone)
            AColor = orvanta::ColorRef(c);
    };
    applyWindowFlags();
}

TZoneFrm::~TZoneFrm()
{
    // The zone is removed so the handler no longer uses this window's controls after they are
    // gone.
    FHandler.RemoveZone(kZone);
}

void TZoneFrm::buildMenus()
{
    pmZone = new QMenu(this);
    pmZone->setObjectName(QStringLiteral("pmZone"));
    const auto item = [](QMenu *AMenu, const char *ACaption, const char *AName) {
        QAction *a = AMenu->addAction(QLatin1String(ACaption));
        a->setObjectName(QLatin1String(AName));
        return a;
    };
    // Wraps a handler command. Only Delete closes the prelisten first, and only Rename, Delete and
    // the grid resize ask for a profile save afterwards.
    const auto command = [this](void (TZoneHandler::*ACmd)(), bool ASave, bool APrelisten) {
        return [this, ACmd, ASave, APrelisten] {
            FHandler.UpdateTabVars(kZone);
            if (APrelisten && ClosePrelisten)
                ClosePrelisten();
            (FHandler.*ACmd)();
            if (ASave && RequestProfileAutoSave)
                RequestProfileAutoSave();
        };
    };
    MenuItem1 = item(pmZone, "Rename...", "MenuItem1");
    connect(MenuItem1, &QAction::triggered, this, command(&TZoneHandler::CmdRename, true, false));
    MenuItem2 = item(pmZone, "Delete", "MenuItem2");
    connect(MenuItem2, &QAction::triggered, this, command(&TZoneHandler::CmdDelete, true, true));
    Color1 = pmZone->addMenu(QStringLiteral("Color"));
    Color1->setObjectName(QStringLiteral("Color1"));
    QMenu *bg = Color1->addMenu(QStringLiteral("Background Color"));
    bg->setObjectName(QStringLiteral("BackgroundColor1"));
    connect(item(bg, "Default", "Default1"), &QAction::triggered, this,
            command(&TZoneHandler::CmdResetBgColor, false, false));
    connect(item(bg, "Custom...", "Custom1"), &QAction::triggered, this,
            command(&TZoneHandler::CmdSetBgColor, false, false));
    QMenu *fg = Color1->addMenu(QStringLiteral("Font Color"));
    fg->setObjectName(QStringLiteral("FontColor1"));
    connect(item(fg, "Default", "Default2"), &QAction::triggered, this,
            command(&TZoneHandler::CmdResetFontColor, false, false));
    connect(item(fg, "Custom...", "Custom2"), &QAction::triggered, this,
            command(&TZoneHandler::CmdSetFontColor, false, false));
    pmZone->addSeparator();
    Load3 = item(pmZone, "Load...", "Load3");
    connect(Load3, &QAction::triggered, this, command(&TZoneHandler::CmdLoad, false, false));
    Save3 = item(pmZone, "Save...", "Save3");
    connect(Save3, &QAction::triggered, this, command(&TZoneHandler::CmdSave, false, false));
    Changegridsize1 = item(pmZone, "Change grid size...", "Changegridsize1");
    connect(Changegridsize1, &QAction::triggered, this, command(&TZoneHandler::CmdGridResize, true, false));
    Hotkeymodifier2 = pmZone->addMenu(QStringLiteral("Hot key modifier"));
    Hotkeymodifier2->setObjectName(QStringLiteral("Hotkeymodifier2"));
    auto *radio = new QActionGroup(this);
    // The tag is kept as the action's data, and pmZonePopup compares it with the panel's hot key
    // base to check the matching entry.
    const auto modifier = [&](const char *ACaption, const char *AName, int ATag) {
        QAction *a = item(Hotkeymodifier2, ACaption, AName);
        a->setCheckable(true);
        a->setData(ATag);
        radio->addAction(a);
        connect(a, &QAction::triggered, this, [this, ATag] {
            FHandler.UpdateTabVars(kZone);
            FHandler.CmdHotKeyModifier(ATag);
        });
        return a;
    };
    Turnoff2 = modifier("Turn off", "Turnoff2", 0);
    // "Turn off" stays checked until a popup reads the panel's own setting.
    Turnoff2->setChecked(true);
    Hotkeymodifier2->addSeparator();
    Ctrl2 = modifier("Ctrl", "Ctrl2", 1);
    Shift2 = modifier("Shift", "Shift2", 3);
    Playonlyonecartatatime1 = item(pmZone, "Play only one cart at a time", "Playonlyonecartatatime1");
    Playonlyonecartatatime1->setCheckable(true);
    connect(Playonlyonecartatatime1, &QAction::triggered, this, [this](bool AOn) {
        FHandler.UpdateTabVars(kZone);
        FHandler.CmdOneCartAtTime(AOn);
    });
    // The items' state is read again each time the menu opens, because the acted tab may differ
    // from last time.
    connect(pmZone, &QMenu::aboutToShow, this, [this] { pmZonePopup(); });

    pmAddPlaylist2 = new QMenu(this);
    pmAddPlaylist2->setObjectName(QStringLiteral("pmAddPlaylist2"));
    // Each entry calls AddTabClick with its kind, which first updates the tab variables like the
    // other commands.
    FillZoneAddMenu(pmAddPlaylist2,
                    {"AUXPlayer1", "Cartmachine2", "assSearch2", "addScheduler1", "Fileexplorer2", "Notepad1",
                     "Statistics1", "SongRequests1", "PlaybackQueue1", "Webbrowser2"},
                    [this](int AKind) { AddTabClick(AKind); });
}

void TZoneFrm::AddTabClick(int AKind)
{
    FHandler.UpdateTabVars(kZone);
    FHandler.CmdAddTab(AKind);
}

void TZoneFrm::pmZonePopup()
{
    // Without the cart wall right, the cart items are shown but disabled.
    const bool cartRight = UACHasPerm(ucCartWall, false);
    FHandler.UpdateTabVars(kZone);
    TCartPanel *cp = FHandler.ActedCartPanel();
    for (QAction *a : {Load3, Save3, Changegridsize1, Hotkeymodifier2->menuAction(), Playonlyonecartatatime1}) {
        // The cart items are visible only when the tab the menu acts on is a cart panel.
        a->setVisible(cp != nullptr);
        a->setEnabled(cartRight);
    }
    if (!cp)
        return;
    for (QAction *a : {Turnoff2, Ctrl2, Shift2})
        if (a->data().toInt() == cp->HotKeyBase())
            a->setChecked(true);
    Playonlyonecartatatime1->setChecked(cp->OneAtATime);
}

void TZoneFrm::applyWindowFlags()
{
    // setWindowFlags hides a shown widget, so the window is shown again afterwards if it was
    // visible.
    const bool wasVisible = isVisible();
    Qt::WindowFlags f = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (FMoveAllowed)
        f |= Qt::WindowMinMaxButtonsHint;
    else
        f |= Qt::MSWindowsFixedSizeDialogHint;
    // Without its own taskbar entry the window is a tool window of the main window.
    if (PlayerIni && !PlayerIni->AdditionalZoneOnTaskbar)
        f = (f & ~Qt::Window) | Qt::Tool;
    setWindowFlags(f);
    if (FMoveAllowed) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        // Fixed at its current size, so without the move right it cannot be resized.
        setFixedSize(size());
    }
    if (wasVisible)
        show();
}

void TZoneFrm::ChangeUIUserRights()
{
    FMoveAllowed = canMove();
    applyWindowFlags();
}

void TZoneFrm::Init()
{
    // Handling is off while the stored place is restored, so moveEvent neither records nor reverts
    // those moves.
    FEnablePosHandler = false;
    const QString file = PositionsFile ? PositionsFile() : QString();
    FPosSave->setIniFileName(file);
    // An earlier fixed size is lifted so RestorePos can resize the window.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    FPosSave->RestorePos();
    // A stored width or height of 0 would leave an unusable window.
    orvanta::IniFile ini;
    bool stored = false;
    if (!file.isEmpty() && ini.load(file)) {
        const QString key = FPosSave->Key();
        // Only X and Y count as a stored place, which keeps placeOnScreen from pushing it below
        // the menu bar.
        stored = ini.hasKey(key, QStringLiteral("X")) && ini.hasKey(key, QStringLiteral("Y"));
        const bool zeroW = ini.readString(key, QStringLiteral("W")).trimmed() == QLatin1String("0");
        const bool zeroH = ini.readString(key, QStringLiteral("H")).trimmed() == QLatin1String("0");
        // A zero side becomes 200 and the other side keeps its restored size: W=0 with H=300 gives
        // 200x300.
        if (zeroW || zeroH)
            resize(zeroW ? 200 : width(), zeroH ? 200 : height());
    }
    // Placement comes after any resize, because it uses the final size for centring and the
    // menu-bar test.
    placeOnScreen(stored);
    if (!FMoveAllowed)
        setFixedSize(size());
    // This is the place moveEvent returns to when a move is not allowed.
    FLastPos = pos();
    FEnablePosHandler = true;
    Translate();
}

void TZoneFrm::placeOnScreen(bool AStored)
{
    QWidget *main = MainWindow ? MainWindow() : nullptr;
    QScreen *screen = main && main->screen() ? main->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // availableGeometry leaves out taskbars and docks, so centring and the lower limit keep the
    // window off them.
    const QRect area = screen->availableGeometry();
    // A place on no screen (a stored one from another desktop, or none yet) is centred on the screen.
    if (!QGuiApplication::screenAt(frameGeometry().center()))
        move(area.center() - QPoint(width() / 2, height() / 2));
    // A first place never hides the main window's menus: the window goes below its menu bar, as far as the
    // screen allows.
    auto *mainWindow = qobject_cast<QMainWindow *>(main);
    QWidget *bar = mainWindow ? mainWindow->menuWidget() : nullptr;
    // A stored place is kept as the user left it, even over the menu bar.
    if (AStored || !bar || !bar->isVisible())
        return;
    const QRect barArea(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    QRect frame = frameGeometry();
    if (!frame.intersects(barArea))
        return;
    // For example, with the bar ending at y=60 and an area from 0 to 1039, a 300-high frame goes
    // to min(61, 740) = 61. If the screen is too short for that, the next line keeps the top at
    // the area's top.
    frame.moveTop(std::min(barArea.bottom() + 1, area.bottom() + 1 - frame.height()));
    frame.moveTop(std::max(frame.top(), area.top()));
    // move takes the widget position, not the frame corner, so the frame's shift is applied as a
    // difference.
    move(pos() + frame.topLeft() - frameGeometry().topLeft());
}

void TZoneFrm::Translate()
{
    const QString lang = GetLangFileName();
    // Without a readable language file, only the main window's captions below are applied.
    if (!lang.isEmpty() && QFileInfo::exists(lang)) {
        TranslateProperty(this, lang, QStringLiteral("Form1.Captions"), QStringLiteral("Caption"), true);
        TranslateProperty(this, lang, QStringLiteral("Form1.MenuItems"), QStringLiteral("Caption"), true);
    }
    if (!MainMenuCaption)
        return;
    // The main window's names first; where its zone menus call an item otherwise, the second name.
    const struct
    {
        const char *Own, *Main, *MainAlso;
    } shared[] = {
        {"MenuItem1", "Rename1", "Rename2"},       {"MenuItem2", "Delete2", nullptr},
        {"Load3", "Load2", nullptr},               {"Save3", "Save2", nullptr},
        {"Cartmachine2", "Cartmachine1", nullptr}, {"Webbrowser2", "Webbrowser1", nullptr},
        {"addScheduler1", "Schedule1", "Scheduler2"}, {"Statistics1", "Statistics1", nullptr},
        {"SongRequests1", "SongRequests2", nullptr}, {"PlaybackQueue1", "PlaybackQueue2", nullptr},
        {"BackgroundColor1", "BackgroundColor1", nullptr}, {"Default2", "Default1", nullptr},
        {"Custom2", "Custom1", nullptr},
    };
    for (const auto &s : shared) {
        // The main window's caption wins, so the same item reads the same in both windows. An item
        // that neither name finds keeps its own caption.
        QString text = MainMenuCaption(QLatin1String(s.Main));
        if (text.isEmpty() && s.MainAlso)
            text = MainMenuCaption(QLatin1String(s.MainAlso));
        if (text.isEmpty())
            continue;
        const QString own = QLatin1String(s.Own);
        // Colour submenus are QMenus rather than actions, so their caption is set as a title.
        if (auto *a = findChild<QAction *>(own))
            a->setText(text);
        else if (auto *m = findChild<QMenu *>(own))
            m->setTitle(text);
    }
}

void TZoneFrm::ZoneShow(bool AShow)
{
    // Init runs before every show, so place, size and captions are read again each time.
    if (AShow) {
        Init();
        show();
    } else {
        hide();
    }
}

void TZoneFrm::SavePos()
{
    // The profile may have been saved under another name since the window took its position.
    if (PositionsFile)
        FPosSave->setIniFileName(PositionsFile());
    FPosSave->SavePos();
}

void TZoneFrm::closeEvent(QCloseEvent *AEvent)
{
    // With Tag 1, the window closes without the right check and without calling OnClosed.
    if (Tag != 1 && !UACHasPerm(ucMoveUI, true)) {
        AEvent->ignore();
        return;
    }
    AEvent->accept();
    SavePos();
    // The position is saved on every accepted close, but OnClosed is skipped for Tag 1.
    if (OnClosed && Tag != 1)
        OnClosed();
}

void TZoneFrm::moveEvent(QMoveEvent *AEvent)
{
    QWidget::moveEvent(AEvent);
    // Wayland compositors place windows themselves; elsewhere a move without the right is put back.
    if (!FEnablePosHandler || FPuttingBack || QGuiApplication::platformName() == QLatin1String("wayland"))
        return;
    // With the right, the new place becomes the one to return to.
    if (canMove()) {
        FLastPos = pos();
        return;
    }
    if (pos() != FLastPos) {
        // The flag stops the moveEvent caused by this move from being handled again.
        FPuttingBack = true;
        move(FLastPos);
        FPuttingBack = false;
    }
}
