/*
 * Applies the start-up sound device choices to the first output entry and the first input entry of
 * the system settings. SelectStartupSoundDevices first resolves an ":auto" shared-mode output
 * through AutoSelectWasapiOutput. If the output is on the plain method, resolves to index 1 and
 * the list has no plain output with index 1, it can switch that output to ":decode". It then
 * passes the first input to AutoSelectWasapiInput. The parameterless form supplies the global
 * settings, the current device list and a yes/no message box as the question.
 */
#include "app/startup/startup_devices.h"

#include "audio/device/audio_devlists.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "core/util/mz_utils_msgbox.h"

#include <algorithm>

namespace {
// Method codes compared with the device entries' Method fields: 0 for the plain API, 1 for shared
// mode.
constexpr int kPlain = 0;
constexpr int kShared = 1;
} // namespace

void AutoSelectWasapiOutput(TOutputDevice &ADevice, const TSoundDeviceList &ADevices)
{
    ADevice.Method = kShared;
    ADevice.DeviceID = QString::fromLatin1(kDeviceAuto);
    ResolveAutoOutputDevice(ADevice, ADevices);
    // ResolveAutoOutputDevice can leave the entry on shared mode with an ID that no listed device
    // matches; that -1 result falls back to the plain method's default device.
    if (ADevice.Method == kShared && ADevice.ResolveDeviceIdx(ADevices) == -1) {
        ADevice.Method = kPlain;
        ADevice.DeviceID = QString::fromLatin1(kDeviceDefault);
    }
}

void SelectDefaultWasapiInput(TInputDevice &ADevice, const TSoundDeviceList &ADevices)
{
    // Every match is taken: the last default capture device wins.
    for (const TSoundDeviceInfo &d : ADevices) {
        if (d.Method == kShared && d.IsInput && d.Enabled && !d.IsLoopback && d.IsDefault) {
            ADevice.DeviceID = d.Id;
            ADevice.DeviceName2 = d.Name;
        }
    }
}

void AutoSelectWasapiInput(TSystemIni &AIni, const TSoundDeviceList &ADevices)
{
    if (AIni.Inputs->Count() == 0)
        return;
    TInputDevice *in = AIni.Inputs->Items(0);
    // Only an entry stored with Method -2 is chosen automatically; an input with any other value
    // keeps what the user set.
    if (in->Method != -2)
        return;
    in->Method = kShared;
    SelectDefaultWasapiInput(*in, ADevices);
}

void SelectStartupSoundDevices(TSystemIni &AIni, const TSoundDeviceList &ADevices, const TNoSoundCardQuestion &AAsk)
{
    if (AIni.OutputDevice->Count() > 0) {
        TOutputDevice *out = AIni.OutputDevice->Items(0);
        if (out->Method == kShared && out->DeviceID == QLatin1String(kDeviceAuto))
            AutoSelectWasapiOutput(*out, ADevices);
        // noCard is true when no plain-method output has index 1, and also when the list is empty.
        const bool noCard = std::none_of(ADevices.begin(), ADevices.end(), [](const TSoundDeviceInfo &d) {
            return d.Method == kPlain && !d.IsInput && d.Index == 1;
        });
        if (out->Method == kPlain && out->ResolveDeviceIdx(ADevices) == 1 && noCard && AAsk && AAsk())
            out->DeviceID = QString::fromLatin1(kDeviceDecode);
    }
    AutoSelectWasapiInput(AIni, ADevices);
}

void SelectStartupSoundDevices()
{
    if (!SystemIni)
        return;
    SelectStartupSoundDevices(*SystemIni, orvanta::AudioDeviceList(), [] {
        return MyMessageBox(QStringLiteral("There is no sound card detected. Would you like to use the \"No sound\" device?"),
                            QStringLiteral("No sound card"), orvanta::MB_YESNO | orvanta::MB_ICONQUESTION)
               == orvanta::IDYES;
    });
}
