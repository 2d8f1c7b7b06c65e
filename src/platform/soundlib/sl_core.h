#pragma once

// Internal services shared by the library's units: the per-thread last error, the handle table and the
// delivery thread that runs non-mix-time syncs and frees auto-free channels off the pulling thread.

#include "platform/soundlib/sl_types.h"

#include <memory>
#include <vector>

namespace sl::detail {

class Channel;
struct SyncNode;

// Sets the calling thread's last error; returns `result` so a call can end with `return fail(...)`.
void setError(Error e);
template <typename R>
R fail(Error e, R result)
{
    setError(e);
    return result;
}

// Registers a new channel (the table owns it) and returns its handle; 0 when the table is full.
Handle registerChannel(std::unique_ptr<Channel> ch);
// The channel of a handle, valid while the caller holds a ReadGuard; nullptr when not a channel.
Channel *lookup(Handle h);
// Takes a handle out of the table and retires its channel; false when not a channel.
bool unregisterChannel(Handle h);
// New handle for a sync, DSP or effect (never a channel's).
Handle newSubHandle();

// Delivery thread: runs a non-mix-time sync's callback, or frees a channel. Never blocks the caller
// (the queue is bounded and preallocated; when full the event is dropped and counted).
void postSync(Handle channel, const std::shared_ptr<SyncNode> &node, std::uint32_t data);
void postFree(Handle channel);
// Forgets the split buffer of a source that is being freed (its splits then end).
void forgetSplitSource(Handle source);
// True when the calling thread is the delivery thread.
bool onDeliveryThread();
// Every channel handle registered now.
std::vector<Handle> allChannelHandles();
// Shutdown steps of the card units.
void closeAllOutputs();
void closeAllInputs();

} // namespace sl::detail
