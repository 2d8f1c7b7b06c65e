/*
 * Derives, from the system settings' output and input device lists, which device-dependent
 * controls the main window shows.
 */
#include "mainwindow/look/device_controls.h"

#include "core/items/ov_audiohelpers.h"
#include "core/settings/com_sounddevice.h"
#include "core/settings/com_systemini.h"

namespace orvanta::look {

TDeviceControls DeviceControlsFor(const TSystemIni &AIni)
{
    TDeviceControls c;
    constexpr int monitorSlot = 1;
    const TOutputDevicesList &outs = *AIni.OutputDevice;
    if (monitorSlot < outs.Count()) {
        const TOutputDevice *d = outs.Items(monitorSlot);
        // The device index is passed only for the audio-library method; every other method passes
        // -1.
        c.MonitorMute = !isNoRealOutDevice(d->Method, d->Method == omAudioLibrary ? d->DeviceIdx() : -1);
    }
    const TInputDevicesList &ins = *AIni.Inputs;
    // Slot 0 is not consulted, and a list shorter than four checks only the slots it has.
    for (int i = 1; i <= 3 && i < ins.Count(); ++i)
        c.AddLineInput = c.AddLineInput || ins.Items(i)->Method != omNotConfigured;
    return c;
}

} // namespace orvanta::look
