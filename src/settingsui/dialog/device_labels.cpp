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
    const int idx = ADevice.ResolveDeviceIdx(ADevices);
    QString name = QStringLiteral("Error!");
    for (const TSoundDeviceInfo &d : ADevices)
        if (idx >= 0 && d.Index == idx && d.Method == ADevice.Method && d.IsInput == ADevice.IsInputDevice())
            name = d.Name;
    ADevice.DisplayName = name;
    return QStringLiteral("[%1] %2").arg(DeviceMethodShortName(ADevice.Method), name);
}
