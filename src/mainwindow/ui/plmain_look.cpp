// The main window's look from the profile: fonts, colours, row heights, tab heights, the tool bar, the
// window style, the taskbar entry and the device-dependent controls. The arithmetic lives in
// mainwindow/look; the layout (skin, logo, panels, work zones) in plmain_layout.cpp.

#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/main_left_panel.h"
#include "mainwindow/ui/main_onair_panel.h"
#include "mainwindow/ui/main_status_bar.h"
#include "mainwindow/ui/main_transport.h"

#include "controls/color_ref.h"
#include "controls/mz_button.h"
#include "controls/mz_level_graph.h"
#include "controls/mz_track.h"
#include "controls/now_playing_bar.h"
#include "controls/qv_smart_tabs.h"
#include "controls/taskbar_buttons.h"
#include "core/settings/com_stationtime.h"
#include "core/settings/com_datafolder.h"
#include "core/settings/com_font.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_stationtime.h"
#include "core/settings/com_systemini.h"
#include "core/ui/com_translate.h"
#include "core/ui/mz_forms.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/util/mz_notice.h"
#include "services/frames/playlist_frame.h"
#include "mainwindow/look/device_controls.h"
#include "mainwindow/look/look_colors.h"
#include "mainwindow/ui/plmain_notices.h"
#include "mainwindow/look/look_sizes.h"
#include "mainwindow/pages/playlist_page_set.h"
#include "mainwindow/ui/event_hook.h"
#include "mainwindow/ui/look_widgets.h"
#include "mainwindow/ui/page_set_host.h"
#include "mainwindow/ui/playlist_page_view.h"
#include "mainwindow/ui/work_zone_strips.h"
#include "services/remote/uac.h"
#include "services/settingsui/settings_subdialogs.h"
#include "services/frames/cart_wall_pages.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <stdexcept>

namespace {

using orvanta::ColorRef;

// Wraps a profile colour's raw 32-bit value in a ColorRef so the orvanta conversion helpers can
// take it; the value goes through unchanged, top byte included.
ColorRef asRef(TColor AColor)
{
    return ColorRef(quint32(AColor));
}

// A profile colour as plain RGB: system colours are taken from the application's palette.
TColor resolved(TColor AColor)
{
    // A colour whose top byte is zero counts as plain RGB and is returned as it is; any other top
    // byte is sent through the ColorRef to QColor conversion and back, so the result is the RGB
    // value that fromQColor produces.
    if ((quint32(AColor) & 0xFF000000u) == 0)
        return AColor;
    return TColor(orvanta::fromQColor(orvanta::toQColor(asRef(AColor))));
}

// Resolves first so that a system colour gives its current value, then uses QColor::name, a
// "#rrggbb" string, so the colour can be placed inside a style sheet.
QString cssColor(TColor AColor)
{
    return orvanta::toQColor(asRef(resolved(AColor))).name();
}

// Sets the Window role and turns on auto-fill; without auto-fill the widget would not paint its
// palette background. The raw colour is also kept in the "Color" property so it can be read back
// from the widget.
void setBackground(QWidget *AWidget, TColor AColor)
{
    QPalette p = AWidget->palette();
    p.setColor(QPalette::Window, orvanta::toQColor(asRef(AColor)));
    AWidget->setPalette(p);
    AWidget->setAutoFillBackground(true);
    AWidget->setProperty("Color", quint32(AColor));
}

// Only the WindowText role changes and the other palette roles stay as they were; the raw value is
// also kept in the "FontColor" property.
void setTextColor(QWidget *AWidget, TColor AColor)
{
    QPalette p = AWidget->palette();
    p.setColor(QPalette::WindowText, orvanta::toQColor(asRef(AColor)));
    AWidget->setPalette(p);
    AWidget->setProperty("FontColor", quint32(AColor));
}

// A framed panel's frame in the profile's frame colour.
void setPanelFrame(QWidget *AWidget, TColor AColor)
{
    // WA_StyledBackground lets a style sheet draw the border on a plain QWidget. The selector uses
    // the object name, so the rule reaches this widget and not its children.
    AWidget->setAttribute(Qt::WA_StyledBackground, true);
    AWidget->setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; }").arg(AWidget->objectName(), cssColor(AColor)));
    AWidget->setProperty("FrameColor", quint32(AColor));
}

// Only labels, status bars, check boxes, windows and static texts take a font name and colour.
void assignFontNameAndColor(QWidget *AControl, const TFont &AFont, TColor AColor)
{
    // The type check runs before anything changes, so an unsupported control throws
    // std::runtime_error with its font and colour untouched. Only the family is copied, so the
    // control keeps its own size and style.
    if (!qobject_cast<QLabel *>(AControl) && !qobject_cast<QStatusBar *>(AControl) &&
        !qobject_cast<QCheckBox *>(AControl) && !AControl->isWindow())
        throw std::runtime_error("Font Assign error: Control type is not supported.");
    QFont f = AControl->font();
    f.setFamily(AFont.Name);
    AControl->setFont(f);
    setTextColor(AControl, AColor);
}

// The bar in its colour, the panels in theirs with a flat border (properties Color, PanelColor and
// PanelBorderColor, each applied once set).
void applyStatusBarColors(QStatusBar *ABar)
{
    QString css;
    // Reads a stored property back as a colour; a property that was never set reads as 0 through
    // toUInt.
    const auto color = [ABar](const char *AName) { return TColor(ABar->property(AName).toUInt()); };
    // Each rule is added only when its property exists, so a call made before SetFormBackColor has
    // stored the panel colours styles only the bar itself.
    if (ABar->property("Color").isValid())
        css += QStringLiteral("QStatusBar { background: %1; } ").arg(cssColor(color("Color")));
    if (ABar->property("PanelColor").isValid())
        css += QStringLiteral("QStatusBar::item { border: 1px solid %1; } QStatusBar QLabel { background: %2; }")
                   .arg(cssColor(color("PanelBorderColor")), cssColor(color("PanelColor")));
    // The whole sheet is rebuilt on every call and replaces the previous one, so each caller gets
    // both rules as long as both properties are set.
    ABar->setStyleSheet(css);
}

QAction *toolBarActionOf(QToolBar *ABar, const QString &AName)
{
    // Actions are matched by the object name of the widget each one carries, so an action with no
    // widget is never found. The first match wins, and nullptr means no such widget is on the bar.
    for (QAction *a : ABar->actions())
        if (QWidget *w = ABar->widgetForAction(a); w && w->objectName() == AName)
            return a;
    return nullptr;
}

// The built-in logo: the program's name on a quiet panel, drawn once.
} // namespace

// Every scaled size in this file, for the tool bar, tab bars, splitters and row heights, is
// computed from this one value.
int TForm1::LookPPI() const
{
    return GetMainFormPPI();
}

// Creates the widgets, actions and hooks that the profile styles later. UpdateInterfaceFromProfile
// uses Panel10, miWz and DZone without checking them, so this has to run first.
void TForm1::BuildLook()
{
    const int ppi = LookPPI();
    // The left page control's own tab bar becomes qvSmartTabs2 at a scaled height of 27.
    // UpdateTabHeights later reads this height back as its reference and resizes the bar together
    // with the other two tab bars.
    LeftPanel->qvSmartTabs2 = LeftPanel->PageControl1->tabBar();
    LeftPanel->qvSmartTabs2->setObjectName(QStringLiteral("qvSmartTabs2"));
    LeftPanel->qvSmartTabs2->setFixedHeight(orvanta::look::Scaled(27, ppi));

    // The thin divider just below the top panel.
    Panel10 = new TColorPanel(pnControl);
    Panel10->setObjectName(QStringLiteral("Panel10"));
    Panel10->setFixedHeight(orvanta::look::SplitterThickness(ppi));
    // Panel10 goes right after OnAir->pnTopBars in pnControl's box layout. If pnTopBars is not in
    // that layout, indexOf gives -1, so the divider lands at index 0, the top. Without a box
    // layout the divider has a parent but no place in the layout.
    if (auto *control = qobject_cast<QBoxLayout *>(pnControl->layout()))
        control->insertWidget(control->indexOf(OnAir->pnTopBars) + 1, Panel10);

    // A drag resizes the left panel only when the user holds ucMoveUI and LeftPanelCanResize
    // accepts the new size; the first argument is ignored.
    Splitter2->CanResize = [](int, int ANewSize) {
        return UACHasPerm(ucMoveUI, false) && orvanta::look::LeftPanelCanResize(ANewSize);
    };
    Splitter2->setHandleWidth(orvanta::look::SplitterThickness(ppi));
    // The window procedure keeps the left panel within the window once it is built.
    new TEventHook(LeftPanel->pnLeft, QEvent::Resize, [this](QEvent *) {
        // Resizes that come before UI initialisation or while the window is minimised send
        // nothing. Otherwise a TLeftPanelResized notice goes to the window through PostNotice
        // instead of being handled inside the event.
        if (UIInitialized && !isMinimized())
            orvanta::PostNotice(this, orvanta::TLeftPanelResized{});
    });

    // This is a single-shot 100 ms timer that every Panel1 resize restarts. A burst of resizes
    // therefore ends in one LoadButtonStyles(true) call, 100 ms after the last resize.
    tmrPlaybackAlign = new QTimer(this);
    tmrPlaybackAlign->setObjectName(QStringLiteral("tmrPlaybackAlign"));
    tmrPlaybackAlign->setInterval(100);
    tmrPlaybackAlign->setSingleShot(true);
    connect(tmrPlaybackAlign, &QTimer::timeout, this, [this] { LoadButtonStyles(true); });

    // The transport buttons move into a panel of their own, which the skin lays out.
    if (auto *row = qobject_cast<QBoxLayout *>(Transport->Panel1->layout())) {
        FTransport = new QWidget(Transport->Panel1);
        FTransport->setObjectName(QStringLiteral("pnTransport"));
        auto *box = new QHBoxLayout(FTransport);
        box->setContentsMargins(0, 0, 0, 0);
        const int at = row->indexOf(Transport->SpeedButton2);
        // The nine buttons leave the row and enter FTransport in this order. at was taken before
        // the removals, so the container takes the slot SpeedButton2 held.
        for (TMzButton *b : {Transport->SpeedButton2, Transport->SpeedButton3, Transport->SpeedButton4, Transport->SpeedButton8, Transport->btPrevTrack, Transport->btRepeat, Transport->btBreak,
                             Transport->btShuffle, Transport->btRepeatList}) {
            row->removeWidget(b);
            box->addWidget(b);
        }
        // The row's gap between the two groups: the skin sets its own.
        if (QLayoutItem *gap = row->itemAt(at); gap && gap->spacerItem())
            delete row->takeAt(at);
        row->insertWidget(at, FTransport);
        new TEventHook(Transport->Panel1, QEvent::Resize, [this](QEvent *) { tmrPlaybackAlign->start(); });
    }

    // Work zones: View > Work zones and the zone buttons of the tool bar.
    QMenu *view = nullptr;
    // Searches for a top-level menu titled exactly "View"; the loop does not stop, so the last
    // match wins. A View menu is created only when none exists.
    for (QAction *a : menuBar()->actions())
        if (a->menu() && a->text() == QLatin1String("View"))
            view = a->menu();
    if (!view)
        view = menuBar()->addMenu(QStringLiteral("View"));
    mnWorkZones = view->addMenu(QStringLiteral("Work zones"));
    mnWorkZones->setObjectName(QStringLiteral("Workzones1"));
    // The action group is exclusive by default, so only one zone item is checked at a time. Item i
    // carries Tag i+1 and the shortcut Ctrl+(i+1): items 1 to 3 sit on Ctrl+1 to Ctrl+3, and each
    // calls miWz1Click with its own number.
    auto *group = new QActionGroup(mnWorkZones);
    for (int i = 0; i < 3; ++i) {
        miWz[i] = mnWorkZones->addAction(QString::number(i + 1));
        miWz[i]->setObjectName(QStringLiteral("miWz%1").arg(i + 1));
        miWz[i]->setCheckable(true);
        miWz[i]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)));
        miWz[i]->setProperty("Tag", i + 1);
        group->addAction(miWz[i]);
        connect(miWz[i], &QAction::triggered, this, [this, i] { miWz1Click(i + 1); });
    }
    miWz[0]->setChecked(true);
    mnWorkZones->addSeparator();
    // The additional zone is a checkable toggle outside the group, on Ctrl+4, so it can be on
    // together with any numbered zone.
    DZone = mnWorkZones->addAction(QStringLiteral("Additional"));
    DZone->setObjectName(QStringLiteral("DZone"));
    DZone->setCheckable(true);
    DZone->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_4));
    connect(DZone, &QAction::triggered, this, [this] { DZoneClick(); });

    // The module separator goes in front of btSpotPlanner's action. If that button is not on the
    // bar, no separator is inserted here, and UpdateToolbarButtons then skips the separator.
    if (QAction *first = toolBarActionOf(ToolBar1, QStringLiteral("btSpotPlanner"))) {
        tbModuleSep = ToolBar1->insertSeparator(first);
        tbModuleSep->setObjectName(QStringLiteral("tbModuleSep"));
    }
    ToolBar1->addSeparator();
    // The zone buttons go at the end of the bar, after a separator, and call the same miWz1Click
    // as the menu items. The Tag property repeats the zone number the menu items carry.
    for (int i = 0; i < 3; ++i) {
        tbWz[i] = new QToolButton(ToolBar1);
        tbWz[i]->setObjectName(QStringLiteral("tbWz%1").arg(i + 1));
        tbWz[i]->setText(QString::number(i + 1));
        tbWz[i]->setToolTip(QStringLiteral("Work zones: %1").arg(i + 1));
        tbWz[i]->setProperty("Tag", i + 1);
        ToolBar1->addWidget(tbWz[i]);
        connect(tbWz[i], &QToolButton::clicked, this, [this, i] { miWz1Click(i + 1); });
    }
    tbWzAdd = new QToolButton(ToolBar1);
    tbWzAdd->setObjectName(QStringLiteral("tbWzAdd"));
    tbWzAdd->setText(QStringLiteral("+"));
    tbWzAdd->setToolTip(QStringLiteral("Additional"));
    ToolBar1->addWidget(tbWzAdd);
    // A plain button click does not toggle the action the way choosing the menu item does, so the
    // "+" button flips DZone's check state itself before calling DZoneClick.
    connect(tbWzAdd, &QToolButton::clicked, this, [this] {
        DZone->setChecked(!DZone->isChecked());
        DZoneClick();
    });
    // This runs last so that the new zone buttons also get the tool bar's button sizes.
    ApplyToolbarLayout();
}

// Returns at once when there is no profile. The window, frame and splitter colours are resolved up
// front, so system colours reach the look helpers as RGB. AFull is handed to ChangeMainWindowFont,
// where it decides whether the zone fonts are refreshed as well.
void TForm1::UpdateInterfaceFromProfile(bool AFull)
{
    if (!Profile)
        return;
    using namespace orvanta::look;
    const int ppi = LookPPI();
    const TColor window = resolved(Profile->WindowColor);
    const TColor frame = resolved(Profile->FrameColor);
    const TColor splitter = resolved(Profile->SplitterColor);

    // The icon sets: the menus take the profile's set, the tool bar the other one.
    ToolbarIconSet = ToolbarLook(Profile->IconScalePercent, Profile->IconSetIdx, ppi).IconSource;
    LeftPanel->Label10->setVisible(Profile->CutSilence);

    for (QWidget *w : {Transport->pnlCenterLevel, LeftPanel->pnFileInfo})
        setPanelFrame(w, frame);
    qvSmartTabs1->SetColorBottomLine(asRef(frame));
    qvSmartTabs1->SetMaxWidth(TabMaxWidth(ppi));

    // The centre meter's colours come from the window colour alone, the left meter's from window
    // and frame. Both scales use the application palette's text colour rather than a profile
    // colour.
    const TMeterColors centre = CentreMeterColors(window);
    const TMeterColors left = LeftMeterColors(window, frame);
    const ColorRef meterText = orvanta::fromQColor(QApplication::palette().color(QPalette::WindowText));
    for (auto [meter, colors] : {std::pair{Transport->MzLevelGraph22, centre}, std::pair{LeftPanel->MzLevelGraph21, left}}) {
        meter->setFrameColor(asRef(colors.Frame));
        meter->setBackColor(asRef(colors.Back));
        meter->setScaleColor(meterText);
        meter->setLevelFrameColor(asRef(colors.LevelFrame));
        meter->setBackgroundLevelIntensity(colors.BackgroundLevelIntensity);
        // Smoothing stays off when there is no PlayerIni.
        meter->SetSmoothLevel(PlayerIni && PlayerIni->SmoothLevelGraph);
        meter->update();
    }

    OnAir->EdToEnd->setFont(orvanta::toQFont(*Profile->CountersFont));
    OnAir->edToEnd2->setFont(orvanta::toQFont(*Profile->CountersFont));
    // The layout is activated at once so that pnControl rearranges for the new counter fonts now
    // rather than on a later event.
    if (pnControl->layout())
        pnControl->layout()->activate();

    qvSmartTabs1->SetColor(asRef(resolved(Profile->TabsColor)));
    qvSmartTabs1->SetColorActiveTab2(asRef(Profile->TabsActivePlaylistColor));
    for (QTabBar *bar : {qvSmartTabs5, LeftPanel->PageControl1->tabBar()}) {
        const QColor tab = orvanta::toQColor(asRef(resolved(Profile->TabsColor)));
        QPalette p = bar->palette();
        p.setColor(QPalette::Button, tab);
        // The captions stay readable on the tab colour, whatever the window font's colour.
        p.setColor(QPalette::WindowText, orvanta::readableOn(tab));
        p.setColor(QPalette::ButtonText, orvanta::readableOn(tab));
        bar->setPalette(p);
    }
    // qvSmartTabs5 gets the active-playlist colour only as a raw property value; the tab colour
    // itself goes into its palette above.
    qvSmartTabs5->setProperty("ActivePlaylistColor", quint32(Profile->TabsActivePlaylistColor));

    ChangeMainWindowFont(AFull);

    // These buttons are disabled rather than hidden, so a button the profile turns off keeps its
    // place in the transport row. Each one is repainted afterwards.
    Transport->btShuffle->setEnabled(Profile->btnShuffle);
    Transport->btRepeat->setEnabled(Profile->btnRepeat);
    Transport->btRepeatList->setEnabled(Profile->btnRepeatList);
    // The manual-scheduler switch goes through a callback; when the callback is unset, the setting
    // has no effect here.
    if (OnSchedulerManualVisible)
        OnSchedulerManualVisible(Profile->btnManual);
    Transport->btBreak->setEnabled(Profile->btnBreak);
    for (TMzButton *b : {Transport->btShuffle, Transport->btRepeat, Transport->btRepeatList, Transport->btBreak})
        b->update();

    Transport->tbVol->setVisible(Profile->ctrVolume);
    Transport->imgVolume->setVisible(Profile->ctrVolume);

    // The splitter colour drives three widgets: the splitter handle, the Panel10 divider under the
    // top panel, and the status bar's background through its "Color" property. The thickness is
    // the same scaled value BuildLook used.
    const int thickness = SplitterThickness(ppi);
    Splitter2->SetColor(asRef(splitter));
    Splitter2->setHandleWidth(thickness);
    static_cast<TColorPanel *>(Panel10)->SetBackColor(asRef(splitter));
    Panel10->setFixedHeight(thickness);
    statusBar()->setProperty("Color", quint32(splitter));
    // The sheet is rebuilt from every stored property, so panel colours stored earlier by
    // SetFormBackColor are kept in it.
    applyStatusBarColors(statusBar());

    // The clock bar's back and frame colours come from the window and frame colours, not from a
    // colour of its own in the profile.
    const TClockBarColors clock = ClockBarColors(window, frame);
    auto *clockBar = static_cast<TColorPanel *>(NowPlayingBar1);
    clockBar->SetBackColor(asRef(clock.Back));
    clockBar->SetFrameColor(asRef(clock.Frame));

    // The style's text colour, unless it would vanish on the clock bar (a dark style's light text on the
    // profile's light window colour).
    const QColor styleText = orvanta::readableTextOn(QApplication::palette().color(QPalette::WindowText),
                                                     orvanta::toQColor(asRef(resolved(clock.Back))));
    const TColor styleLabel = TColor(orvanta::fromQColor(styleText));
    // ClockFontColor chooses between the profile's clock colour and the style-based fallback
    // computed above.
    setTextColor(OnAir->lbTimeDisplay, ClockFontColor(resolved(Profile->ClockFontColor), styleLabel));
    setTextColor(OnAir->lbThisHour, HourFontColor(resolved(Profile->HourFontColor)));

    // Heights are measured from the profile's font objects, not from widget fonts, so they do not
    // depend on ChangeMainWindowFont having run.
    const int mainH = QFontMetrics(orvanta::toQFont(*Profile->MainFont)).height();
    const int windowH = QFontMetrics(orvanta::toQFont(*Profile->WindowFont)).height();
    const TRowHeights rows = RowHeights(mainH, windowH, Profile->PlaylistItemSpacing, Profile->SchedulerItemSpacing,
                                        Profile->SearchItemSpacing, ppi);
    // The playlist height is stored before the call because ApplyPlaylistRowHeight reads
    // FPlaylistRowHeight.
    FPlaylistRowHeight = rows.Playlist;
    ApplyPlaylistRowHeight();
    // The event-log row height goes both to the DefaultNodeHeight property and to an item-height
    // style sheet.
    MainStatus->lvReport->setProperty("DefaultNodeHeight", rows.EventLog);
    MainStatus->lvReport->setStyleSheet(QStringLiteral("QTreeView::item { height: %1px; }").arg(rows.EventLog));
    LeftPanel->pnFileInfo->setFixedHeight(rows.FileInfoPanel);

    OnAir->lbLastPlayed->SetBackColor(asRef(resolved(Profile->PrevTrackColor)));
    OnAir->NPBar->SetBackColor(asRef(resolved(Profile->CurTrackColor)));
    OnAir->lNextTrack->SetBackColor(asRef(resolved(Profile->NextTrackColor)));
    for (QWidget *w : {static_cast<QWidget *>(OnAir->lbLastPlayed), static_cast<QWidget *>(OnAir->NPBar), static_cast<QWidget *>(OnAir->lNextTrack)})
        w->update();

    // The work-zone menu shows the profile's zones.
    miWz[WorkZoneMenuItem(Profile->WorkZones) - 1]->setChecked(true);
    DZone->setChecked(Profile->WorkZoneD);

    // Once the colours are in place, the tool bar is resized, the jingles checked and button
    // visibility updated. The zone strips and cart-wall fonts then follow the refreshed tab
    // control.
    ApplyToolbarLayout();
    CheckJingles();
    UpdateToolbarButtons();
    ZoneStrips->FollowLook(*qvSmartTabs1);
    orvanta::UpdateCartWallFonts();
}

// Returns at once when there is no profile. The window font and its colour are applied to the
// window, the tool bar, the labels, the tabs and the track bars. AUpdateZones decides whether
// ChangeZonesFont runs at the end.
void TForm1::ChangeMainWindowFont(bool AUpdateZones)
{
    if (!Profile)
        return;
    using namespace orvanta::look;
    const TFont &wf = *Profile->WindowFont;
    const QFont font = orvanta::toQFont(wf);
    setFont(font);
    // The font's colour is the text colour of every control that keeps the window's font.
    const TColor text = LabelFontColor(resolved(wf.Color), resolved(Profile->WindowColor));
    setTextColor(this, text);
    // The tool bar's button captions take the same text colour through the ButtonText role.
    QPalette bar = ToolBar1->palette();
    bar.setColor(QPalette::ButtonText, orvanta::toQColor(asRef(text)));
    ToolBar1->setPalette(bar);
    // Each listed widget has to be a type that assignFontNameAndColor accepts; any other type
    // throws, and the rest of this method does not run.
    for (QWidget *w : {static_cast<QWidget *>(OnAir->Label11), static_cast<QWidget *>(OnAir->Label36), static_cast<QWidget *>(OnAir->Label21),
                       static_cast<QWidget *>(Label29), static_cast<QWidget *>(lbTracks),
                       static_cast<QWidget *>(OnAir->lbTodayDate), static_cast<QWidget *>(statusBar())})
        assignFontNameAndColor(w, wf, text);

    // The relay label keeps its other font attributes but takes the family and pixel size of the
    // window font. Its fixed height is then derived from that font's line height and the PPI.
    QFont relay = MainStatus->lbRelayStatus->font();
    relay.setFamily(font.family());
    relay.setPixelSize(font.pixelSize());
    MainStatus->lbRelayStatus->setFont(relay);
    MainStatus->lbRelayStatus->setFixedHeight(RelayLabelHeight(QFontMetrics(relay).height(), LookPPI()));

    // assignFontNameAndColor set only the family on these three, so here they receive the full
    // window font, size included.
    lbTracks->setFont(font);
    Label29->setFont(font);
    statusBar()->setFont(font);

    // The tab bars and the three track bars each use a pixel size derived from the window font's.
    // lScheduleEvent keeps its own family and takes only the track-bar size.
    QFont tabs = font;
    tabs.setPixelSize(TabFontPixels(font.pixelSize()));
    qvSmartTabs1->setFont(tabs);
    qvSmartTabs5->setFont(tabs);

    QFont bars = font;
    bars.setPixelSize(TrackBarFontPixels(font.pixelSize()));
    OnAir->NPBar->setFont(bars);
    OnAir->lbLastPlayed->setFont(bars);
    OnAir->lNextTrack->setFont(bars);
    QFont schedule = OnAir->lScheduleEvent->font();
    schedule.setPixelSize(bars.pixelSize());
    OnAir->lScheduleEvent->setFont(schedule);
    for (QWidget *w : {static_cast<QWidget *>(OnAir->lbLastPlayed), static_cast<QWidget *>(OnAir->lNextTrack),
                       static_cast<QWidget *>(OnAir->lScheduleEvent)})
        w->update();

    if (AUpdateZones)
        ChangeZonesFont();
}

// Both calls also appear at the end of UpdateInterfaceFromProfile, so a full profile update
// refreshes the zone fonts even when AFull is false.
void TForm1::ChangeZonesFont()
{
    // The cart walls and the "Additional" window come with the work-area frames; zone 1 holds playlist
    // pages only, which follow the window's font.
    ZoneStrips->FollowLook(*qvSmartTabs1);
    orvanta::UpdateCartWallFonts();
}

// Colours the window, the tab backgrounds, the file-info panel and the status-bar panels from one
// colour. Without a profile, the window colour falls back to the given colour and the font colour
// to black.
void TForm1::SetFormBackColor(TColor C)
{
    const TColor back = resolved(C);
    setBackground(this, back);
    // The menu bar keeps the desktop's look (each role set, so none follows the window).
    QPalette desktop = QApplication::palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Button, QPalette::ButtonText})
        desktop.setColor(role, desktop.color(role));
    menuBar()->setPalette(desktop);
    qvSmartTabs1->SetColorBackground(asRef(back));
    ZoneStrips->FollowLook(*qvSmartTabs1);
    for (QTabBar *bar : {qvSmartTabs5, LeftPanel->PageControl1->tabBar()})
        setBackground(bar, back);
    const TColor window = Profile ? resolved(Profile->WindowColor) : back;
    const TColor fontColor = Profile ? resolved(Profile->WindowFont->Color) : clBlack;
    const orvanta::look::TBackColorLook look = orvanta::look::BackColorLook(back, window, fontColor);
    setBackground(LeftPanel->pnFileInfo, look.FileInfoBack);
    LeftPanel->pnFileInfo->setProperty("FieldColor", quint32(look.FileInfoField));
    // The hour label's colour is replaced only when BackColorLook reports a dark hour colour;
    // otherwise it keeps the colour UpdateInterfaceFromProfile gave it.
    if (look.DarkHourColor)
        setTextColor(OnAir->lbThisHour, look.HourColor);
    // Only the panel colours are stored here; the bar's own "Color" property, set in
    // UpdateInterfaceFromProfile, stays in the rebuilt sheet.
    statusBar()->setProperty("PanelColor", quint32(look.StatusPanelBack));
    statusBar()->setProperty("PanelBorderColor", quint32(look.StatusPanelBorder));
    applyStatusBarColors(statusBar());
}

// Returns at once when there is no profile. qvSmartTabs2's current height is passed in as the
// reference. When TabHeights reports no change, nothing is touched; otherwise all three tab bars
// get the same fixed height, and the event log gets PageTop as its TopMargin and is repainted.
void TForm1::UpdateTabHeights()
{
    if (!Profile)
        return;
    const orvanta::look::TTabHeights t = orvanta::look::TabHeights(Profile->TabSize, LeftPanel->qvSmartTabs2->height(), LookPPI());
    if (!t.Changed)
        return;
    for (QWidget *bar : {LeftPanel->qvSmartTabs2, static_cast<QWidget *>(qvSmartTabs5), static_cast<QWidget *>(qvSmartTabs1)})
        bar->setFixedHeight(t.Height);
    ZoneStrips->FollowLook(*qvSmartTabs1);
    MainStatus->lvReport->setProperty("TopMargin", t.PageTop);
    MainStatus->lvReport->viewport()->update();
}

// Only actions whose widget is a QToolButton are sized. Without a profile, the buttons get only a
// default minimum width and the bar's height is left alone. With a profile, updates are paused
// while the height, the icon size and each button change, so the bar repaints once.
void TForm1::ApplyToolbarLayout()
{
    const int ppi = LookPPI();
    QList<QToolButton *> buttons;
    for (QAction *a : ToolBar1->actions())
        if (auto *b = qobject_cast<QToolButton *>(ToolBar1->widgetForAction(a)))
            buttons << b;
    if (!Profile) {
        for (QToolButton *b : buttons)
            b->setMinimumWidth(orvanta::look::ToolbarDefaultButtonWidth(ppi));
        return;
    }
    const orvanta::look::TToolbarLook t = orvanta::look::ToolbarLook(Profile->IconScalePercent, Profile->IconSetIdx, ppi);
    ToolBar1->setUpdatesEnabled(false);
    ToolBar1->setFixedHeight(t.PanelHeight);
    ToolBar1->setIconSize(QSize(t.IconSize, t.IconSize));
    for (QToolButton *b : buttons) {
        b->setMinimumWidth(t.ButtonWidth);
        b->setFixedHeight(t.ButtonHeight);
    }
    ToolBar1->setUpdatesEnabled(true);
}

void TForm1::UpdateToolbarButtons()
{
    // With no profile, both button groups are shown. The four module buttons are found by object
    // name, and any that are not on the bar are skipped.
    const bool modules = !Profile || Profile->ToolbarModuleButtons;
    const bool zones = !Profile || Profile->ToolbarZoneButtons;
    for (const char *name : {"btListWeaver", "btTuneVault", "btSpotPlanner", "btLogLens"})
        if (QAction *a = toolBarActionOf(ToolBar1, QLatin1String(name)))
            a->setVisible(modules);
    if (tbModuleSep)
        tbModuleSep->setVisible(modules);
    // A widget added to a QToolBar is shown and hidden through its action, so the zone buttons are
    // hidden via the actions that toolBarActionOf finds.
    for (QToolButton *b : {tbWz[0], tbWz[1], tbWz[2], tbWzAdd})
        if (QAction *a = toolBarActionOf(ToolBar1, b->objectName()))
            a->setVisible(zones);
}

// Returns at once without a SystemIni. Otherwise the mute button and N65 are shown or hidden as
// DeviceControlsFor decides.
void TForm1::UpdateDeviceControls()
{
    if (!SystemIni)
        return;
    const orvanta::look::TDeviceControls c = orvanta::look::DeviceControlsFor(*SystemIni);
    Transport->btMute->setVisible(c.MonitorMute);
    N65->setVisible(c.AddLineInput);
}

// A fresh TProfileStd keeps its defaults when there is no profile file. The stored position is
// used only when both width and height are positive; a width of 0 keeps the current geometry.
void TForm1::LoadWindowStyle()
{
    TProfileStd p;
    if (!ProfileFileName.isEmpty() && QFileInfo::exists(ProfileFileName))
        p.Read(ProfileFileName);
    if (p.FormWidth > 0 && p.FormHeight > 0)
        WindowPos = QRect(p.FormLeft, p.FormTop, p.FormWidth, p.FormHeight);
    else
        WindowPos = geometry();
    // Without the settings subsystem (tests of the window alone) the desktop's style stays.
    ActiveStyleName = p.WindowStyle;
    ISettingsSubDialogs *styles = orvanta::SettingsSubDialogs();
    if (!styles)
        ActiveStyleName = QStringLiteral("Windows");
    else if (!styles->ApplyUIStyle(ActiveStyleName))
        MyMessageBox(QStringLiteral("Unable to load style."), QStringLiteral("Error"), orvanta::MB_ICONWARNING);
}

// The taskbar entry is removed only when a profile exists and Taskbar_btn is off; nothing here
// adds it back.
void TForm1::UpdateTaskbarTab()
{
    if (Profile && !Profile->Taskbar_btn)
        DeleteTaskbarTab(this);
}

// A height of zero or less, as before UpdateInterfaceFromProfile has stored one, changes nothing.
// Otherwise each page view that exists refreshes its profile settings, and the height is then set
// through TPlaylistFr's static SetItemHeight.
void TForm1::ApplyPlaylistRowHeight()
{
    if (FPlaylistRowHeight <= 0)
        return;
    for (int i = 0; i < FPages->PageCount(); ++i)
        if (TPlaylistPageView *view = FPageHost->View(i))
            view->UpdateProfileSettings();
    TPlaylistFr::SetItemHeight(FPlaylistRowHeight);
}
