#include "audio/ui/video_window.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <memory>

namespace {

std::unique_ptr<TVideoWindowFrm> &instance()
{
    static std::unique_ptr<TVideoWindowFrm> w;
    return w;
}

} // namespace

TVideoWindowFrm::TVideoWindowFrm(QWidget *AParent) : QWidget(AParent, Qt::Window)
{
    setObjectName(QStringLiteral("VideoWindowFrm"));
    setWindowTitle(QStringLiteral("Video"));
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint
                   | Qt::WindowStaysOnTopHint);
    resize(426, 286);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setCursor(Qt::BlankCursor);
    setMouseTracking(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FPanel = new QWidget(this);
    FPanel->setObjectName(QStringLiteral("Panel1"));
    FPanel->setAutoFillBackground(true);
    FPanel->setPalette(pal);
    FPanel->setMouseTracking(true);
    // VLC draws into the panel's own native window.
    FPanel->setAttribute(Qt::WA_NativeWindow);
    FPanel->installEventFilter(this);
    layout->addWidget(FPanel);
}

namespace {

// VLC draws only into X11 windows; other platforms' ids (offscreen, Wayland) mean nothing to it.
bool isX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

} // namespace

quintptr TVideoWindowFrm::MainHandle() { return isX11() ? quintptr(FPanel->winId()) : 0; }
quintptr TVideoWindowFrm::SecondaryHandle() { return isX11() ? quintptr(winId()) : 0; }

void TVideoWindowFrm::ShowVideo(bool AFullscreen, int AMonitor, bool AOnTop)
{
    // A change of flags makes the native window anew, and with it the panel VLC draws into; the engine asks
    // for the panel after this, and an unchanged setting changes nothing.
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) != AOnTop)
        setWindowFlag(Qt::WindowStaysOnTopHint, AOnTop);
    show();
    if (AFullscreen)
        SetFullscreen(AMonitor);
}

// Full screen through the window's state, never its flags: a video playing keeps its panel.
void TVideoWindowFrm::SetFullscreen(int iMonitor)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    QScreen *target = iMonitor >= 0 && iMonitor < screens.size() ? screens.at(iMonitor) : screen();
    if (!target)
        return;
    if (!FIsFullscreen)
        FOldRect = geometry();
    setGeometry(target->geometry());
    setWindowState(windowState() | Qt::WindowFullScreen);
    show();
    FIsFullscreen = true;
}

void TVideoWindowFrm::ExitFullscreen()
{
    if (!FIsFullscreen)
        return;
    setWindowState(windowState() & ~Qt::WindowFullScreen);
    setGeometry(FOldRect);
    show();
    FIsFullscreen = false;
}

void TVideoWindowFrm::ToggleFullScreenMode()
{
    if (FIsFullscreen)
        ExitFullscreen();
    else
        SetFullscreen(-1);
}

void TVideoWindowFrm::keyPressEvent(QKeyEvent *AEvent)
{
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter || AEvent->key() == Qt::Key_F4) {
        ToggleFullScreenMode();
        return;
    }
    QWidget::keyPressEvent(AEvent);
}

void TVideoWindowFrm::mouseDoubleClickEvent(QMouseEvent *) { ToggleFullScreenMode(); }

void TVideoWindowFrm::mouseMoveEvent(QMouseEvent *) { MouseMoved(); }

bool TVideoWindowFrm::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AObject == FPanel && AEvent->type() == QEvent::MouseButtonDblClick) {
        ToggleFullScreenMode();
        return true;
    }
    if (AObject == FPanel && AEvent->type() == QEvent::MouseMove)
        MouseMoved();
    return QWidget::eventFilter(AObject, AEvent);
}

void TVideoWindowFrm::MouseMoved()
{
    // The pointer comes back only after some movement, not at the slightest touch.
    if (++FSkip > 9) {
        FSkip = 0;
        unsetCursor();
    }
}

void InstallVideoWindow()
{
    SetVideoWindowProvider([]() -> IVideoWindow * {
        if (!instance())
            instance() = std::make_unique<TVideoWindowFrm>();
        return instance().get();
    });
}

void DoneVideoWindow()
{
    SetVideoWindowProvider({});
    instance().reset();
}

TVideoWindowFrm *VideoWindowInstance() { return instance().get(); }
