/*
 * Holds one process-wide provider function; GetVideoWindow calls it on each request and gives
 * nullptr until one is set.
 */
#include "audio/video/video_window_hook.h"

namespace {

TVideoWindowProvider &provider()
{
    static TVideoWindowProvider p;
    return p;
}

} // namespace

void SetVideoWindowProvider(TVideoWindowProvider AProvider) { provider() = std::move(AProvider); }

IVideoWindow *GetVideoWindow() { return provider() ? provider()() : nullptr; }
