/*
 * Builds per-method device lists from a fresh RtAudio probe and maps public device numbers back to
 * RtAudio indexes. It also finds stored devices by id and name and counts device use. listRt
 * checks the PulseAudio or JACK socket before enumerating. buildList then adds ALSA's "No sound"
 * entry and moves "default" to the front before numbering. deviceList, resolveDevice and
 * deviceChannelNames all go through buildList, and so does deviceFind whenever an ALSA shortcut
 * does not answer first. Outcomes are reported through setError and fail, and use counts live in a
 * map guarded by gUseLock.
 */
#include "platform/soundlib/sl_hw_impl.h"

#include "platform/soundlib/sl_core.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace sl {

using detail::fail;
using detail::setError;

// None and any value outside the enum fall through to "none".
const char *methodName(Method m)
{
    switch (m) {
    case Method::Alsa: return "ALSA";
    case Method::Pulse: return "PulseAudio";
    case Method::Jack: return "JACK";
    case Method::None: break;
    }
    return "none";
}

namespace detail {

RtAudio::Api rtApiOf(Method m)
{
    switch (m) {
    case Method::Alsa: return RtAudio::LINUX_ALSA;
    case Method::Pulse: return RtAudio::LINUX_PULSE;
    case Method::Jack: return RtAudio::UNIX_JACK;
    case Method::None: break;
    }
    return RtAudio::RTAUDIO_DUMMY;
}

// Returns nullptr before constructing when this RtAudio build lacks the API, and also when
// construction throws.
std::unique_ptr<RtAudio> makeRtAudio(Method m)
{
    const RtAudio::Api api = rtApiOf(m);
    std::vector<RtAudio::Api> apis;
    RtAudio::getCompiledApi(apis);
    if (std::find(apis.begin(), apis.end(), api) == apis.end())
        return nullptr;
    try {
        auto rt = std::make_unique<RtAudio>(api);
        rt->showWarnings(false);
        return rt;
    } catch (const std::exception &) {
        return nullptr;
    }
}

namespace {

// Keeps the RtAudio index beside the public entry, because ALSA lists are reordered and get an
// inserted entry.
struct RtEntry {
    DeviceEntry entry;
    unsigned int rtIndex = 0;
};

// Connects and closes at once, sending nothing; a successful connect means something listens on
// the socket.
bool socketAnswers(const std::string &path)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // A path that does not fit sun_path with its terminator counts as unreachable rather than
    // being truncated.
    if (path.size() >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// RtAudio keeps the PulseAudio device list it probed first, also after the server died: so the
// server's socket is asked first.
bool pulseReachable()
{
    std::string path;
    if (const char *server = std::getenv("PULSE_SERVER")) {
        // Only a "unix:" prefix names a local socket to test; for example,
        // "unix:/run/pulse/native" tests /run/pulse/native.
        if (std::strncmp(server, "unix:", 5) != 0)
            return true; // a remote or listed server: RtAudio decides
        path = server + 5;
    } else if (const char *xdg = std::getenv("XDG_RUNTIME_DIR")) {
        path = std::string(xdg) + "/pulse/native";
    } else {
        return true;
    }
    return socketAnswers(path);
}

// Opening a JACK client attaches to JACK's shared metadata store even when no server runs, and a client
// killed inside that step leaves the store locked: every later open hangs, and with it the start. So the
// server's socket is asked first. PipeWire serves JACK clients through its own socket.
bool jackReachable()
{
    const char *xdg = std::getenv("XDG_RUNTIME_DIR");
    // The PipeWire socket is tried first. The JACK socket name comes from JACK_DEFAULT_SERVER
    // (else "default") and the user id; user 1000 gives /dev/shm/jack_default_1000_0.
    if (xdg && socketAnswers(std::string(xdg) + "/pipewire-0"))
        return true;
    const char *name = std::getenv("JACK_DEFAULT_SERVER");
    return socketAnswers("/dev/shm/jack_" + std::string(name && *name ? name : "default") + "_"
                         + std::to_string(::getuid()) + "_0");
}

// Lists the method's devices as RtAudio sees them; false when the server cannot be reached.
bool listRt(Method m, std::vector<RtEntry> &out)
{
    if ((m == Method::Pulse && !pulseReachable()) || (m == Method::Jack && !jackReachable()))
        return false;
    auto rt = makeRtAudio(m);
    if (!rt)
        return false;
    try {
        const unsigned int n = rt->getDeviceCount();
        for (unsigned int i = 0; i < n; ++i) {
            const RtAudio::DeviceInfo d = rt->getDeviceInfo(i);
            RtEntry e;
            e.rtIndex = i;
            e.entry.id = d.name;
            e.entry.name = d.name;
            // A device RtAudio could not probe is still listed, but disabled.
            e.entry.enabled = d.probed;
            e.entry.output = d.outputChannels > 0;
            e.entry.input = d.inputChannels > 0;
            // PulseAudio names every sink's monitor source this way; it records what the sink plays.
            e.entry.loopback = m == Method::Pulse && e.entry.input && !e.entry.output
                               && d.name.rfind("Monitor of ", 0) == 0;
            e.entry.mixRate = d.preferredSampleRate;
            out.push_back(std::move(e));
            auto &last = out.back().entry;
            // These are set after the push. For a device with both inputs and outputs, the output
            // side decides both isDefault and channels.
            last.isDefault = (last.output && d.isDefaultOutput) || (!last.output && d.isDefaultInput);
            last.channels = last.output ? d.outputChannels : d.inputChannels;
        }
        // An empty ALSA or JACK list still counts as reached.
        return m != Method::Pulse || n > 0; // an unreachable Pulse server lists nothing
    } catch (const std::exception &) {
        return false;
    }
}

// The numbered list of a method and direction, with the RtAudio index of each entry (ALSA "No sound"
// has none).
bool buildList(Method m, bool inputs, std::vector<RtEntry> &list)
{
    std::vector<RtEntry> rt;
    const bool reached = listRt(m, rt);
    // ALSA outputs start with "No sound" at 0, so the default lands at 1; ALSA inputs start at 0.
    if (m == Method::Alsa) {
        if (!inputs) {
            RtEntry none;
            none.entry.id = ":decode";
            none.entry.name = "No sound";
            none.entry.enabled = true;
            none.entry.output = true;
            none.entry.channels = 2;
            list.push_back(none);
        }
        // The system default comes first (device 1 of outputs, 0 of inputs), then the rest in order.
        std::vector<RtEntry> dir;
        for (auto &e : rt)
            if (inputs ? e.entry.input : e.entry.output)
                dir.push_back(e);
        // Moves every entry named "default" to the front and keeps the rest in RtAudio's order.
        std::stable_partition(dir.begin(), dir.end(), [](const RtEntry &e) { return e.entry.id == "default"; });
        for (auto &e : dir) {
            // isDefault is rewritten here to mean only the "default" entry, replacing RtAudio's
            // flags.
            e.entry.isDefault = e.entry.id == "default";
            list.push_back(e);
        }
    } else {
        // PulseAudio and JACK keep RtAudio's order, with both directions mixed.
        list = rt;
    }
    // Numbering comes last, so each index equals the entry's position in the returned list.
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i].entry.index = int(i);
    // A failed probe still leaves the ALSA "No sound" entry in the list.
    return reached;
}

} // namespace
} // namespace detail

namespace {
std::string lower(std::string s)
{
    // Casting to unsigned char keeps tolower defined for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}
} // namespace

namespace detail {

bool resolveDevice(Method m, int device, bool input, ResolvedDevice &out)
{
    std::vector<RtEntry> list;
    // The list is rebuilt, so the number means what deviceList would show right now.
    const bool reached = buildList(m, input, list);
    if (device < 0 || device >= int(list.size()))
        return fail(reached ? Error::Device : Error::Driver, false);
    const RtEntry &e = list[std::size_t(device)];
    if ((input && !e.entry.input) || (!input && !e.entry.output) || !e.entry.enabled)
        return fail(Error::Device, false);
    // Output 0 passes the checks above but is the "No sound" entry, which has no RtAudio device.
    if (m == Method::Alsa && !input && device == 0)
        return fail(Error::Device, false); // "No sound" has no card behind it
    out.entry = e.entry;
    out.rtIndex = e.rtIndex;
    setError(Error::Ok);
    return true;
}

} // namespace detail

std::vector<DeviceEntry> deviceList(Method m, bool inputs)
{
    std::vector<detail::RtEntry> list;
    const bool reached = detail::buildList(m, inputs, list);
    std::vector<DeviceEntry> out;
    out.reserve(list.size());
    for (auto &e : list)
        out.push_back(std::move(e.entry));
    setError(reached ? Error::Ok : Error::Driver);
    return out;
}

bool methodAvailable(Method m)
{
    std::vector<detail::RtEntry> list;
    // JACK must also list at least one device; ALSA and PulseAudio rely on listRt alone.
    const bool ok = detail::listRt(m, list) && (m != Method::Jack || !list.empty());
    setError(ok ? Error::Ok : Error::Driver);
    return ok;
}

int deviceFind(Method m, bool input, const std::string &id, const std::string &name)
{
    if (m == Method::Alsa) {
        // These ALSA ids answer without probing: ":decode" is output 0 and is refused for inputs,
        // and ":default" is output 1 or input 0.
        if (id == ":decode")
            return input ? fail(Error::Device, -1) : (setError(Error::Ok), 0);
        if (id == ":default")
            return setError(Error::Ok), input ? 0 : 1;
    }
    const std::vector<DeviceEntry> list = deviceList(m, input);
    // ":auto" means the default only for PulseAudio outputs; elsewhere it is compared as an
    // ordinary id.
    const bool wantDefault = id == ":default" || (id == ":auto" && m == Method::Pulse && !input);
    const std::string lid = lower(id), lname = lower(name);
    int taken = -1;
    for (const DeviceEntry &d : list) {
        if (input ? !d.input : (!d.output || d.loopback))
            continue;
        if (!d.enabled)
            continue;
        if (wantDefault) {
            if (d.isDefault)
                return setError(Error::Ok), d.index;
            continue;
        }
        // Bit 1 is an id match and bit 2 a name match, both case-insensitive. A name match
        // overwrites taken each time, while an id match only fills an empty taken. With an id
        // match at 2 and a name match at 5, the result is 5 in either order.
        const int bits = (lower(d.id) == lid ? 1 : 0) | (lower(d.name) == lname ? 2 : 0);
        if (bits == 3)
            return setError(Error::Ok), d.index;
        if (bits == 2 || (bits == 1 && taken < 0))
            taken = d.index;
    }
    // When a default was wanted and no enabled entry of the direction carried the flag, the result
    // is also -1 with Error::Device.
    setError(taken >= 0 ? Error::Ok : Error::Device);
    return taken;
}

std::vector<std::string> deviceChannelNames(Method m, int device, bool input)
{
    std::vector<std::string> names;
    detail::ResolvedDevice d;
    if (!detail::resolveDevice(m, device, input, d))
        return names;
    // Channel 0 of an output named "system" gives "[0]: system:playback_1".
    for (std::uint32_t i = 0; i < d.entry.channels; ++i)
        names.push_back("[" + std::to_string(i) + "]: " + d.entry.name + (input ? ":capture_" : ":playback_")
                        + std::to_string(i + 1));
    setError(Error::Ok);
    return names;
}

namespace {
std::mutex gUseLock;
// The map is created on first use and is touched only under gUseLock.
std::map<std::pair<int, int>, int> &uses()
{
    static std::map<std::pair<int, int>, int> m;
    return m;
}
} // namespace

bool deviceAcquire(Method m, int device)
{
    // Only None and negative numbers are refused; the device is not checked to exist. Each call
    // adds one reference.
    if (m == Method::None || device < 0)
        return fail(Error::Device, false);
    std::lock_guard<std::mutex> lock(gUseLock);
    ++uses()[{int(m), device}];
    setError(Error::Ok);
    return true;
}

bool deviceRelease(Method m, int device)
{
    std::lock_guard<std::mutex> lock(gUseLock);
    auto it = uses().find({int(m), device});
    if (it == uses().end())
        return fail(Error::Init, false); // was never acquired: nothing is released twice
    // The entry is erased at zero, so deviceUseCount reports 0 and one more release fails.
    if (--it->second == 0)
        uses().erase(it);
    setError(Error::Ok);
    return true;
}

int deviceUseCount(Method m, int device)
{
    std::lock_guard<std::mutex> lock(gUseLock);
    auto it = uses().find({int(m), device});
    return it == uses().end() ? 0 : it->second;
}

} // namespace sl
