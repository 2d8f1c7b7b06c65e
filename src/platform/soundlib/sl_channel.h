#pragma once

// Calls on any channel (stream, mixer, split). Each sets the calling thread's last error (lastError()).

#include "platform/soundlib/sl_types.h"

#include <string>
#include <vector>

namespace sl {

Error lastError();
// Short internal name of a code ("FileOpen"); the texts shown to the operator belong to the caller.
const char *errorName(Error e);

bool channelInfo(Handle ch, ChannelInfo &info);
// Length in bytes of the decoded format; -1 when unknown (live stream, error).
std::int64_t channelLength(Handle ch);
// Decoding position in bytes (a seek not yet applied by the consumer already counts).
std::int64_t channelPosition(Handle ch);
// Seeks to a byte position (rounded down to a whole frame). The consumer applies it before its next
// block; MP3 and every other format land on the exact sample.
bool channelSetPosition(Handle ch, std::int64_t bytes, SeekMode mode = SeekMode::Exact);
double channelBytesToSeconds(Handle ch, std::int64_t bytes);
std::int64_t channelSecondsToBytes(Handle ch, double seconds);

// Pulls up to `bytes` bytes of decoded data (in the channel's format); returns the bytes delivered, or
// -1 with the error set (Ended once a channel has nothing more, Handle, ...). Fewer bytes than asked
// means the end was reached or a network/push stream ran dry (state Stalled).
std::int64_t channelGetData(Handle ch, void *buffer, std::uint32_t bytes);
ChannelState channelState(Handle ch);
// Pulls that found a file or URL stream's decoded data short (silence was played instead).
std::uint64_t channelStallCount(Handle ch);

// Marks the calling thread as feeding a clock (a card's update thread, a pump in step with time): its
// pulls never wait for a stream's reader, a dry stream plays silence. Every other thread renders
// offline, and its pulls wait for the reader, so renders stay exact however fast they run.
void setRealtimePuller(bool on);

// Device playback. Decoding channels (every channel until an output device exists) refuse with
// Error::Decode; devices come with the output layer.
bool channelPlay(Handle ch, bool restart = false);
bool channelPause(Handle ch);
bool channelStop(Handle ch);

// Frees a channel of any kind: it leaves its mixer, its Free syncs run, its handle becomes invalid.
bool channelFree(Handle ch);

// Volume 0..1 (more amplifies), pan -1..1, frequency in Hz (0 = the channel's own rate). They are applied
// by the channel's consumer (its mixer, or an output), sample by sample, never by channelGetData itself.
bool channelSetAttribute(Handle ch, Attribute a, float value);
bool channelGetAttribute(Handle ch, Attribute a, float &value);
// Moves an attribute to `value` over `ms`, sample by sample, as the channel is consumed.
bool channelSlideAttribute(Handle ch, Attribute a, float value, std::uint32_t ms);
bool channelIsSliding(Handle ch, Attribute a);

// Tags of a stream: one entry per header or comment; empty with Error::NotAvail when there are none.
std::vector<std::string> channelTags(Handle ch, TagKind kind);

} // namespace sl
