/*
 * Shows a picture in a frameless tool window fitted to the screen's work area and centred on the
 * main window; a guarded pointer tracks the open one. A click or a deactivation closes and deletes
 * it and stamps the time, and ShowCoverView ignores calls within ReopenPauseMs of that stamp.
 */
#include "library/ui/frm_coverview.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>

#include <cmath>

namespace orvanta::library {

namespace {

QPointer<TCoverViewFrm> g_coverView;
qint64 g_lastClosed = 0; // ms on the monotonic clock; 0: never

qint64 nowMs()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // The +1 keeps every reading above zero, so g_lastClosed == 0 can only mean that no window has
    // closed yet.
    return clock.elapsed() + 1;
}

constexpr qint64 ReopenPauseMs = 300;

} // namespace

QSize CoverViewSize(QSize APicture, int AWorkAreaHeight)
{
    int w = APicture.width();
    int h = APicture.height();
    // Example: 800x1200 on a work area 1000 tall gives h = 950 and w = round(800 * 950 / 1200) =
    // 633.
    if (AWorkAreaHeight < h)
        h = AWorkAreaHeight - 50;
    if (APicture.height() != 0)
        w = static_cast<int>(std::lround(double(w) * h / APicture.height()));
    return {w, h};
}

TCoverViewFrm::TCoverViewFrm(const QImage &APicture, QWidget *AMainWindow)
    : QWidget(AMainWindow, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("CoverViewFrm"));
    setAttribute(Qt::WA_DeleteOnClose);
    QScreen *screen = AMainWindow && AMainWindow->screen() ? AMainWindow->screen() : QGuiApplication::primaryScreen();
    const int workHeight = screen ? screen->availableGeometry().height() : APicture.height();
    const QSize size = CoverViewSize(APicture.size(), workHeight);
    if (size.width() > 0 && size.height() > 0)
        B = APicture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A non-positive size leaves B null, so paintEvent draws nothing; the 1x1 floor keeps
    // setFixedSize valid.
    setFixedSize(size.expandedTo(QSize(1, 1)));
    if (AMainWindow) {
        const QRect main = AMainWindow->frameGeometry();
        move(main.center() - QPoint(width() / 2, height() / 2));
    }
}

TCoverViewFrm::~TCoverViewFrm() = default;

void TCoverViewFrm::closeEvent(QCloseEvent *AEvent)
{
    g_lastClosed = nowMs();
    // Only the registered window clears the pointer.
    if (g_coverView == this)
        g_coverView = nullptr;
    QWidget::closeEvent(AEvent);
}

void TCoverViewFrm::paintEvent(QPaintEvent *)
{
    if (B.isNull())
        return;
    QPainter p(this);
    p.drawImage(0, 0, B);
}

void TCoverViewFrm::mousePressEvent(QMouseEvent *)
{
    close();
}

bool TCoverViewFrm::event(QEvent *AEvent)
{
    if (AEvent->type() == QEvent::WindowDeactivate && isVisible())
        close();
    return QWidget::event(AEvent);
}

void ShowCoverView(const QImage &APicture, QWidget *AMainWindow)
{
    if (g_lastClosed != 0 && nowMs() - g_lastClosed < ReopenPauseMs)
        return;
    // Closing the old window stamps g_lastClosed, but the pause check above has already passed, so
    // the replacement still opens.
    if (g_coverView)
        g_coverView->close();
    g_coverView = new TCoverViewFrm(APicture, AMainWindow);
    g_coverView->show();
    g_coverView->activateWindow();
}

TCoverViewFrm *CoverView()
{
    return g_coverView.data();
}

} // namespace orvanta::library
