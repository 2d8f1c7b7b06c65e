#pragma once

// The text of the settings dialog's device labels: the driver family's short name and the device's name,
// "No device" for none, "Error!" for a device that is no longer listed.

#include "core/settings/com_sounddevice.h"

QString DeviceMethodShortName(int AMethod);
// The no-sound device (":decode") counts as none; a device matched neither by identity nor by name shows
// "Error!". Stores the resolved name in ADevice.DisplayName.
QString DeviceLabelText(TSoundDevice &ADevice, const TSoundDeviceList &ADevices,
                        const QString &ANoDevice = QStringLiteral("No device"));
