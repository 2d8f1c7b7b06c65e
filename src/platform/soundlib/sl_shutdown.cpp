/*
 * Ends the library in a fixed order: outputs and inputs close, then every registered channel is
 * freed. Sync delivery gets a quarter of the time (750 ms of the default 3000), then the threads
 * are asked to stop and joined with the full time.
 */
#include "platform/soundlib/sl_shutdown.h"

#include "platform/soundlib/sl_channel.h"
#include "platform/soundlib/sl_core.h"
#include "platform/soundlib/sl_delivery.h"
#include "platform/soundlib/sl_reclaim.h"
#include "platform/soundlib/sl_threads.h"

namespace sl {

bool libraryShutdown(std::uint32_t timeoutMs)
{
    detail::closeAllOutputs();
    detail::closeAllInputs();
    for (const Handle h : detail::allChannelHandles())
        channelFree(h);
    waitSyncDelivery(timeoutMs / 4); // the Free syncs of those channels run before the thread ends
    detail::stopThreads();
    return detail::joinThreads(timeoutMs);
}

LibraryCounts libraryCounts()
{
    // Reaping first keeps threads that already returned out of the count.
    detail::reapThreads();
    LibraryCounts c;
    c.channels = detail::allChannelHandles().size();
    c.retired = detail::retiredCount();
    c.threads = detail::liveThreads();
    return c;
}

} // namespace sl
