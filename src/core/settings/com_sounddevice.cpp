/*
 * Resolves stored output and input device settings to device numbers in the audio layer's current
 * enumeration. The audio layer installs a provider that supplies this list. ResolveDeviceIdx picks
 * a search by the stored Method and DevType; each search filters the list and scores entries with
 * MatchDevice through BestMatch. ResolveAutoOutputDevice rewrites an ":auto" output into a
 * concrete identity.
 */
#include "core/settings/com_sounddevice.h"

#include <atomic>

namespace {
// The provider is atomic, so installing it and reading it on different threads do not race. While
// it is null, CurrentSoundDevices returns an empty list.
std::atomic<TSoundDeviceListProvider> g_provider{nullptr};

// These numbers match TSoundDeviceInfo::Method and the stored Method.
enum DeviceMethod { kPlain = 0, kShared = 1, kLowLatency = 2 };
} // namespace

void SetSoundDeviceListProvider(TSoundDeviceListProvider provider) { g_provider = provider; }

TSoundDeviceList CurrentSoundDevices()
{
    const TSoundDeviceListProvider p = g_provider.load();
    return p ? p() : TSoundDeviceList{};
}

TSoundDevice::TSoundDevice(TCollection *Collection) : TCollectionItem(Collection) {}

int TSoundDevice::MatchDevice(const TSoundDeviceInfo &dev) const
{
    int r = 0;
    // Example: DeviceID "hw:1" against Id "HW:1" with a different name gives 1.
    if (DeviceID.compare(dev.Id, Qt::CaseInsensitive) == 0)
        r |= 1;
    if (DeviceName2.compare(dev.Name, Qt::CaseInsensitive) == 0)
        r |= 2;
    return r;
}

// A full match wins at once; otherwise the last name-only match; otherwise the first identity-only match.
template <typename Accept>
int TSoundDevice::BestMatch(const TSoundDeviceList &devices, Accept accept) const
{
    int found = -1;
    for (const TSoundDeviceInfo &d : devices) {
        if (!accept(d))
            continue;
        // Example: a name-only match at index 4, then an identity-only match at 7, then a
        // name-only match at 9 gives 9. An identity-only match is kept only while nothing else has
        // been found.
        switch (MatchDevice(d)) {
        case 3:
            return d.Index;
        case 2:
            found = d.Index;
            break;
        case 1:
            if (found == -1)
                found = d.Index;
            break;
        default:
            break;
        }
    }
    return found;
}

int TSoundDevice::FindPlainDevice(const TSoundDeviceList &devices) const
{
    const bool input = IsInputDevice();
    // Reserved identities are answered without looking at the list: ":default" gives 0 for an
    // input and 1 for an output, and ":decode" on an output gives 0.
    if (DeviceID == QLatin1String(kDeviceDefault))
        return input ? 0 : 1;
    if (!input && DeviceID == QLatin1String(kDeviceDecode))
        return 0;
    const int idx = BestMatch(devices, [input](const TSoundDeviceInfo &d) {
        return d.Method == kPlain && d.IsInput == input;
    });
    if (idx != -1)
        return idx;
    // The failure codes differ: -2 for an input, -1 for an output.
    return input ? -2 : -1;
}

int TSoundDevice::FindSharedDevice(const TSoundDeviceList &devices) const
{
    const bool input = IsInputDevice();
    const int idx = BestMatch(devices, [input](const TSoundDeviceInfo &d) {
        return d.Method == kShared && d.Enabled && !d.IsLoopback && d.IsInput == input;
    });
    if (idx != -1)
        return idx;
    // A shared-mode input that is not found gives -3.
    return input ? -3 : -1;
}

int TSoundDevice::FindLowLatencyDevice(const TSoundDeviceList &devices) const
{
    // The low-latency search ignores direction, Enabled and loopback.
    return BestMatch(devices, [](const TSoundDeviceInfo &d) { return d.Method == kLowLatency; });
}

int TSoundDevice::ResolveDeviceIdx(const TSoundDeviceList &devices) const
{
    if (Method == kLowLatency)
        return FindLowLatencyDevice(devices);
    if (Method < kPlain || Method > kLowLatency)
        return -1;
    // A shared Method on a device whose DevType is not odMixer falls back to the plain search.
    if (Method == kPlain || DevType != odMixer)
        return FindPlainDevice(devices);
    return FindSharedDevice(devices);
}

TOutputDevice::TOutputDevice(TCollection *Collection) : TSoundDevice(Collection) {}

void ResolveAutoOutputDevice(TOutputDevice &dev, const TSoundDeviceList &devices)
{
    if (dev.DeviceID != QLatin1String(kDeviceAuto))
        return;
    for (const TSoundDeviceInfo &d : devices) {
        if (d.Method == kShared && d.IsDefault && d.Enabled && !d.IsInput && !d.IsLoopback) {
            dev.DeviceID = d.Id;
            dev.DeviceName2 = d.Name;
            return;
        }
    }
    // The Method is forced to plain so that ":default" hits FindPlainDevice's shortcut.
    dev.Method = kPlain;
    dev.DeviceID = QString::fromLatin1(kDeviceDefault);
}

// Inputs start with Method -1, which ResolveDeviceIdx answers with -1.
TInputDevice::TInputDevice(TCollection *Collection) : TSoundDevice(Collection) { Method = -1; }

TOutputDevicesList::TOutputDevicesList(QObject *parent) : TCollection(&TOutputDevice::staticMetaObject, parent) {}

TInputDevicesList::TInputDevicesList(QObject *parent) : TCollection(&TInputDevice::staticMetaObject, parent) {}
