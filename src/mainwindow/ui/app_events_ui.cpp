/*
 * Connects the main window to events of the whole application. An application event filter handles
 * tooltips, status tips, help requests and the main window's state changes. The dispatcher's
 * about-to-block signal drives the throttled idle refresh of buttons and of the on-air indicator,
 * and activation goes to the OnActivate callback. Widgets are looked up by object name on each
 * use, so a missing one is simply skipped, and unset callbacks do nothing.
 */
#include "mainwindow/ui/app_events_ui.h"

#include "controls/mz_button.h"
#include "core/settings/broadcast_outputs.h"
#include "core/settings/com_lang.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/ui/mz_dialogs.h"
#include "core/ui/mz_forms.h"
#include "core/util/mz_datetime.h"
#include "core/util/mz_utils_msgbox.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/player_globals.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractEventDispatcher>
#include <QHelpEvent>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QToolTip>
#include <QWindowStateChangeEvent>

namespace orvanta {

namespace {

QWidget *child(QWidget *AParent, const char *AName)
{
    // Searches all descendants by object name; a null parent or no match gives null.
    return AParent ? AParent->findChild<QWidget *>(QString::fromLatin1(AName)) : nullptr;
}

TControlPanelHeights::TSizeKind sizeKind(Qt::WindowStates AState)
{
    if (AState & Qt::WindowMinimized)
        return TControlPanelHeights::SizeMinimized;
    if (AState & Qt::WindowMaximized)
        return TControlPanelHeights::SizeMaximized;
    return TControlPanelHeights::SizeRestored;
}

void setHeight(QWidget *AWidget, int AHeight)
{
    // A negative height leaves the widget as it is.
    if (AWidget && AHeight >= 0)
        AWidget->setFixedHeight(AHeight);
}

} // namespace

TApplicationEvents::TApplicationEvents(QWidget *AMainWindow) : QObject(AMainWindow), FMain(AMainWindow)
{
    setObjectName(QStringLiteral("ApplicationEvents1"));
    // The filter sees every object's events, so eventFilter checks the object and the event type
    // before acting; the destructor removes it again.
    qApp->installEventFilter(this);
    // aboutToBlock fires each time the event loop is about to wait, which serves as the idle
    // moment.
    if (QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance())
        connect(d, &QAbstractEventDispatcher::aboutToBlock, this, &TApplicationEvents::ApplicationEvents1Idle);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState AState) {
        if (AState == Qt::ApplicationActive)
            ApplicationEvents1Activate();
    });
}

TApplicationEvents::~TApplicationEvents()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void TApplicationEvents::ApplicationEvents1Activate()
{
    if (OnActivate)
        OnActivate();
}

bool TApplicationEvents::ApplicationEvents1Help()
{
    // Every help request opens the same topic.
    ShowHtmlHelp(GetHelpFileName() + QStringLiteral("::/playback.htm"));
    return true;
}

void TApplicationEvents::ApplicationEvents1Idle()
{
    const qint64 now = TickCount64();
    // Buttons refresh at most every 10 s. The TMzButton children are collected once, on the first
    // refresh, so buttons created later are not in the list.
    if (now - FLastButtonRefresh > 10000) {
        FLastButtonRefresh = now;
        if (!FButtonListBuilt && FMain) {
            FButtonListBuilt = true;
            for (TMzButton *b : FMain->findChildren<TMzButton *>())
                FButtonList << b;
        }
        for (QObject *o : std::as_const(FButtonList))
            if (auto *b = qobject_cast<TMzButton *>(o))
                b->UpdateState();
    }
    // Indicators update at most every 500 ms, and only once PlayerIni exists.
    if (now - FLastIndicatorUpdate > 500 && PlayerIni) {
        FLastIndicatorUpdate = now;
        if (auto *tb = qobject_cast<QAbstractButton *>(child(FMain, "tbBroadcastOn")))
            tb->setChecked(PlayerIni->bEnableBroadcast);
        if (auto *onAir = qobject_cast<QLabel *>(child(FMain, "lbOnAir"))) {
            // While broadcasting with ShowOnAir on, the label has a fixed scaled width of 84;
            // otherwise it collapses to width 0.
            if (PlayerIni->bEnableBroadcast && PlayerIni->ShowOnAir) {
                if (onAir->width() != ScaleToDPI(84))
                    onAir->setFixedWidth(ScaleToDPI(84));
                bool connected = false;
                {
                    orvanta::BroadcastLocker lock;
                    // Connected means any enabled output with a reader thread; the loop stops at
                    // the first one, and the lock is released before the label is styled.
                    for (int i = 0; i < PlayerIni->BOutputs->Count() && !connected; ++i) {
                        const TBroadcastOutput *o = PlayerIni->BOutputs->Items(i);
                        connected = o->bEnabled && o->ReaderThrd;
                    }
                }
                // Bright red with white text when connected, dark red with grey text otherwise.
                onAir->setStyleSheet(connected ? QStringLiteral("background-color:#ff0000;color:#ffffff;")
                                               : QStringLiteral("background-color:#870000;color:#c8c8c8;"));
                onAir->setAutoFillBackground(true);
            } else if (onAir->width() != 0) {
                onAir->setFixedWidth(0);
            }
        }
    }
    // Playlist statistics update on every idle call, without a throttle.
    if (PlaybackControl)
        PlaybackControl->UpdatePlaylistStats();
}

void TApplicationEvents::ApplicationEvents1Minimize()
{
    if (OnMinimize)
        OnMinimize();
}

void TApplicationEvents::WindowStateChanged(Qt::WindowStates AOld, Qt::WindowStates ANew)
{
    QWidget *pn = child(FMain, "pnControl");
    const TControlPanelHeights::TSizeKind kind = sizeKind(ANew);
    // The window has taken its new state already: the "before" step works with the height it had.
    setHeight(pn, Heights.BeforeSize(kind, Initialized, FinishInitDone, pn ? pn->height() : -1));
    // The after step reads the height that the before step may just have set.
    setHeight(pn, Heights.AfterSize(kind, Initialized, pn ? pn->height() : -1));
    // Only a change into or out of the minimised state fires the minimise callback, not maximise
    // or restore.
    if ((AOld & Qt::WindowMinimized) != (ANew & Qt::WindowMinimized))
        ApplicationEvents1Minimize();
}

void TApplicationEvents::LeftPanelResized()
{
    // The left panel is constrained first, then the control panel's height is derived from the
    // left panel's resulting height.
    if (OnConstrainLeftPanel)
        OnConstrainLeftPanel();
    QWidget *left = child(FMain, "pnLeft");
    QWidget *pn = child(FMain, "pnControl");
    if (left && pn)
        setHeight(pn, ControlPanelHeightForLeftPanel(left->height(), pn->height(), FMain->isMinimized()));
}

bool TApplicationEvents::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    switch (AEvent->type()) {
    case QEvent::ToolTip: {
        auto *w = qobject_cast<QWidget *>(AWatched);
        // Only tooltips containing the character 0x0001 are handled here; others go on to the
        // default handling.
        if (!w || !w->toolTip().contains(QChar(0x0001)))
            break;
        const auto *help = static_cast<QHelpEvent *>(AEvent);
        // The widget named mpinfo keeps its tooltip for 60 s; all others use the default time
        // (-1).
        const int ms = w->objectName() == QLatin1String("mpinfo") ? 60000 : -1;
        QToolTip::showText(help->globalPos(), HintText(w->toolTip()), w, QRect(), ms);
        // Returning true keeps Qt from showing its own tooltip as well.
        return true;
    }
    case QEvent::StatusTip:
        if (auto *bar = qobject_cast<QStatusBar *>(child(FMain, "StatusBar1")))
            bar->showMessage(HintText(static_cast<QStatusTipEvent *>(AEvent)->tip()));
        break;
    case QEvent::WhatsThis:
        // Every What's This request opens the help and is consumed.
        return ApplicationEvents1Help();
    case QEvent::WindowStateChange:
        // State changes of other windows are ignored; the new state is read from the window, since
        // the event carries only the old one.
        if (AWatched == FMain)
            WindowStateChanged(static_cast<QWindowStateChangeEvent *>(AEvent)->oldState(), FMain->windowState());
        break;
    default:
        break;
    }
    return QObject::eventFilter(AWatched, AEvent);
}

} // namespace orvanta
