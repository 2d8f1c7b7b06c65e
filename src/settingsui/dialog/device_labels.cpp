/*
 * Builds a device label as the driver family's short name in brackets followed by the device name.
 * The name is found by matching the stored device against listed devices of the same direction,
 * and the resolved name, "Default" or "Error!" included, is written back into the device.
 */
#include "settingsui/dialog/device_labels.h"

QString DeviceMethodShortName(int AMethod)
{
    switch (AMethod) {
    case 0:
        return QStringLiteral("ALSA");
    case 1:
        return QStringLiteral("PulseAudio");
    case 2:
        return QStringLiteral("JACK");
    default:
        return QStringLiteral("?");
    }
}

QString DeviceLabelText(TSoundDevice &ADevice, const TSoundDeviceList &ADevices, const QString &ANoDevice)
{
    if (ADevice.Method < 0 || ADevice.DeviceID == QLatin1String(kDeviceDecode))
        return ANoDevice;
    QString name = QStringLiteral("Error!");
    if (ADevice.DeviceID == QLatin1String(kDeviceDefault)) {
        name = QStringLiteral("Default");
    } else {
        // The stored identity first, else the stored name.
        int best = 0;
        for (const TSoundDeviceInfo &d : ADevices) {
            const int match = d.IsInput == ADevice.IsInputDevice() ? ADevice.MatchDevice(d) : 0;
            // A match with its lowest bit set replaces any match without it; among equal matches
            // only the first non-zero one is kept, so later duplicates never change the name.
            if ((match & 1) > (best & 1) || (best == 0 && match != 0)) {
                best = match;
                name = d.Name;
            }
        }
    }
    ADevice.DisplayName = name;
    return QStringLiteral("[%1] %2").arg(DeviceMethodShortName(ADevice.Method), name);
}
