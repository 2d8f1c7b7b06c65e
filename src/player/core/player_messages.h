#pragma once

// The messages the hidden window of the player core receives (WM_APP + N keeps its number).

#include "core/util/mz_wndmsg.h"

namespace orvanta {
// WParam the output (0-based), LParam 0 connected, 1 failed.
constexpr int WM_OUTPUT_CONNECTED = WM_APP + 0x83;
constexpr int WM_SAVE_PLAYED_TRACKS = WM_APP + 0xCE;
constexpr int WM_RELAY_NEXT_TRACK = WM_APP + 0xD5;
// WParam 1 voice started, 0 voice stopped.
constexpr int WM_MIC_VOICE = WM_APP + 0xD7;
constexpr int WM_SET_RESUME_POINT = WM_APP + 0xE1;
constexpr int WM_UPDATE_OVERLAY_TABS = WM_APP + 0x161;
} // namespace orvanta
