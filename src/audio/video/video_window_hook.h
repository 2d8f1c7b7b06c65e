#pragma once

// The video window seen from the engine: the window side registers its single window here, so the engine
// never includes window code. Main thread only.

#include <QtGlobal>

#include <functional>

class IVideoWindow
{
public:
    virtual ~IVideoWindow() = default;
    // Native window ids (X11) of the picture panel and of the window itself; 0 when it has none (a
    // display that is not X11 cannot take VLC's picture).
    virtual quintptr MainHandle() = 0;
    virtual quintptr SecondaryHandle() = 0;
    // Shows the window, full screen on monitor AMonitor when AFullscreen, kept above others when AOnTop.
    virtual void ShowVideo(bool AFullscreen, int AMonitor, bool AOnTop) = 0;
};

// Makes (on first use) and returns the single video window.
using TVideoWindowProvider = std::function<IVideoWindow *()>;
void SetVideoWindowProvider(TVideoWindowProvider AProvider);
// nullptr without a window side (the engine then plays the sound only).
IVideoWindow *GetVideoWindow();
