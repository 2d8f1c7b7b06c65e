/*
 * Builds the device pickers' lists and the track durations on top of the sound library. Device
 * lists come from the library's per-method enumeration: full entries for the settings resolver, or
 * filtered names, numbers and ids for the pickers. GetTrackDuration runs an optional Before hook,
 * a lookup chosen by the kind of item, then an optional After hook. The two hooks sit in
 * process-wide atomics, so a lookup on any thread reads either the old or the new pointer.
 */
#include "audio/device/audio_devlists.h"

#include "core/settings/com_datafolder.h"
#include "core/items/ov_filetypes.h"
#include "core/items/ov_specialitems.h"
#include "platform/soundlib/soundlib.h"

#include <algorithm>
#include <atomic>

namespace {

// A null pointer means no hook; SetTrackDurationHooks replaces both pointers together.
std::atomic<TBeforeDurationHook> g_before{nullptr};
std::atomic<TAfterDurationHook> g_after{nullptr};

// Appends one entry per device the library reports for AMethod in the asked direction; nothing is
// filtered, so disabled and loopback devices are listed too.
void appendList(sl::Method AMethod, bool AInputs, TSoundDeviceList &AOut)
{
    for (const sl::DeviceEntry &e : sl::deviceList(AMethod, AInputs)) {
        TSoundDeviceInfo d;
        d.Method = int(AMethod);
        d.Index = e.index;
        d.Id = QString::fromStdString(e.id);
        d.Name = QString::fromStdString(e.name);
        // The plain API keeps separate output and input lists; the others list both directions at once.
        d.IsInput = AMethod == sl::Method::Alsa ? AInputs : e.input;
        d.IsLoopback = e.loopback;
        d.Enabled = e.enabled;
        d.IsDefault = e.isDefault;
        AOut.append(d);
    }
}

// Names and Indexes are only appended to, while Ids is cleared first; AAccept decides which
// library entries get through.
template <typename Accept>
void listDevices(sl::Method AMethod, bool AInputs, QStringList &Names, QList<int> &Indexes, QStringList &Ids,
                 Accept AAccept)
{
    Ids.clear();
    for (const sl::DeviceEntry &e : sl::deviceList(AMethod, AInputs)) {
        if (!AAccept(e))
            continue;
        Names.append(QString::fromStdString(e.name));
        Indexes.append(e.index);
        Ids.append(QString::fromStdString(e.id));
    }
}

} // namespace

namespace orvanta {

// Order: plain-API outputs, plain-API inputs, then the shared mixer and the low-latency API asked
// once each, their entries carrying their own input flag.
TSoundDeviceList AudioDeviceList()
{
    TSoundDeviceList list;
    appendList(sl::Method::Alsa, false, list);
    appendList(sl::Method::Alsa, true, list);
    appendList(sl::Method::Pulse, false, list);
    appendList(sl::Method::Jack, false, list);
    return list;
}

// Methods outside 0..2 give -1. Method 0 is always plain, and method 1 is plain unless the device
// is an odMixer one. A plain device with a reserved identity resolves against an empty list.
// Example: method 1, a non-mixer type and kDeviceDefault take the empty-list path, while method 2
// always uses DeviceIdx().
int ResolveSoundDeviceIdx(const TSoundDevice &ADevice)
{
    if (ADevice.Method < 0 || ADevice.Method > 2)
        return -1;
    const bool plain = ADevice.Method == 0 || (ADevice.Method == 1 && ADevice.DevType != TSoundDevice::odMixer);
    if (plain && (ADevice.DeviceID == QLatin1String(kDeviceDecode) || ADevice.DeviceID == QLatin1String(kDeviceDefault)))
        return ADevice.ResolveDeviceIdx(TSoundDeviceList{});
    return ADevice.DeviceIdx();
}

} // namespace orvanta

void ListRecordingDevices(QStringList &Names, QList<int> &Indexes, QStringList &Ids)
{
    listDevices(sl::Method::Alsa, true, Names, Indexes, Ids, [](const sl::DeviceEntry &) { return true; });
}

void ListWasapiInputDevices(QStringList &Names, QList<int> &Indexes, QStringList &Ids)
{
    listDevices(sl::Method::Pulse, true, Names, Indexes, Ids,
                [](const sl::DeviceEntry &e) { return e.input && e.enabled && !e.loopback; });
}

void ListAsioDevices(QStringList &Names, QList<int> &Indexes, QStringList &Ids)
{
    listDevices(sl::Method::Jack, false, Names, Indexes, Ids, [](const sl::DeviceEntry &) { return true; });
}

// Asks for the input channel names of low-latency device Device; Work is emptied before they are
// added.
void ListAsioChannels(int Device, QStringList &Work, QStringList &Target)
{
    Work.clear();
    for (const std::string &c : sl::deviceChannelNames(sl::Method::Jack, Device, true))
        Work.append(QString::fromStdString(c));
    Target = Work;
}

// Passing null for either removes that hook; the two stores are separate, so a concurrent lookup
// may see one new and one old pointer.
void SetTrackDurationHooks(TBeforeDurationHook Before, TAfterDurationHook After)
{
    g_before = Before;
    g_after = After;
}

namespace {

// A decode-only float stream is opened just to read its length and is freed again. -1 means it
// could not be opened, so the caller can try another way. A negative length counts as 0, and the
// cast truncates: 2.9996 s gives 2999 ms.
qint64 audioDuration(const QString &FileName)
{
    const sl::Handle h =
        sl::streamCreateFile(FileName.toStdString(), 0, 0, sl::StreamFlag::Decode | sl::StreamFlag::Float);
    if (!h)
        return -1;
    std::int64_t bytes = sl::channelLength(h);
    if (bytes < 0)
        bytes = 0;
    const float seconds = float(sl::channelBytesToSeconds(h, bytes));
    sl::channelFree(h);
    const auto ms = qint64(seconds * 1000.0f);
    return ms < 0 ? 0 : ms;
}

} // namespace

qint64 GetTrackDuration(const QString &FileName, void *Param)
{
    qint64 duration = 0;
    // Before gets duration as 0 by reference; when it answers true, After is not called.
    if (const TBeforeDurationHook before = g_before.load(); before && before(FileName, duration, Param))
        return duration;
    // Videos try libVLC only when it is installed, and fall back to the sound library when that
    // yields 0 or less.
    if (IsVideoFile(FileName)) {
        duration = IsVideoPluginInstalled() ? GetDurationVlc(FileName, true) : 0;
        if (duration <= 0)
            duration = GetDurationMedia(FileName);
    } else {
        duration = audioDuration(FileName);
        // Only an unopenable file falls back to the suffix: a URL, line input or pause item, else
        // 0.
        if (duration < 0)
            duration = IsURL(FileName) || IsLineIn(FileName) || IsPauseItem(FileName)
                           ? GetItemDurationSuffix(FileName)
                           : 0;
    }
    if (const TAfterDurationHook after = g_after.load())
        after(FileName, duration, Param);
    return duration;
}

// The -1 of an unopenable file becomes 0 here.
qint64 GetDurationMedia(const QString &FileName)
{
    // Through the sound library like every other reader: its demuxer and protocol allow-lists and its
    // limits hold for files that merely claim to be videos too.
    return std::max<qint64>(0, audioDuration(FileName));
}

QString GetVideoPluginFolder() { return ProgramFolder + QStringLiteral("Plugins/vlc-video/"); }
