#pragma once

// Which of the main window's controls the configured sound devices call for.

class TSystemIni;

namespace orvanta::look {

struct TDeviceControls
{
    // The monitor mute button and its separator: the monitor output slot has a real device.
    bool MonitorMute = false;
    // "Add line input...": one of the inputs 1, 2 and 3 is configured.
    bool AddLineInput = false;
};
TDeviceControls DeviceControlsFor(const TSystemIni &AIni);

} // namespace orvanta::look
