#pragma once

// The single video window: a black top-level window whose panel VLC draws into. Enter, F4 or a double
// click toggles full screen; the mouse pointer hides until the mouse moves a while.

#include "audio/video/video_window_hook.h"

#include <QRect>
#include <QWidget>

class TVideoWindowFrm : public QWidget, public IVideoWindow
{
    Q_OBJECT
public:
    explicit TVideoWindowFrm(QWidget *AParent = nullptr);

    QWidget *Panel1() const { return FPanel; }
    bool IsFullscreen() const { return FIsFullscreen; }

    quintptr MainHandle() override;
    quintptr SecondaryHandle() override;
    void ShowVideo(bool AFullscreen, int AMonitor, bool AOnTop) override;

    // iMonitor outside 0..count-1: the monitor the window is on.
    void SetFullscreen(int iMonitor);
    void ExitFullscreen();
    void ToggleFullScreenMode();

protected:
    void keyPressEvent(QKeyEvent *AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void MouseMoved();

    QWidget *FPanel = nullptr;
    int FSkip = 0;
    bool FIsFullscreen = false;
    QRect FOldRect;
};

// Registers the window side with the video engine: the window is made on first use and lives until
// DoneVideoWindow (program end).
void InstallVideoWindow();
void DoneVideoWindow();
// The window made so far; nullptr before first use.
TVideoWindowFrm *VideoWindowInstance();
