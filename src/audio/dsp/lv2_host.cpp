/*
 * Hosts LV2 effects through lilv as DSPs on sound channels. ListPlugins and ChannelSetDSP share
 * one World that loads each bundle once. It accepts only plugins with no required features, audio
 * and control ports alone, mono or stereo audio and a library under a trusted path. ChannelSetDSP
 * starts a Runner sized to the channel, attaches a DSP that calls it on each pull, and registers
 * it by handle for the parameter functions. Parameters cross threads through atomics, and a
 * removed Runner is freed by a later sweep on this thread.
 */
#include "audio/dsp/lv2_host.h"

#include "audio/dsp/trusted_path.h"
#include "platform/soundlib/soundlib.h"

#include <QDir>
#include <QFileInfo>

#include <lilv/lilv.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace lv2 {
namespace {

// Frames per plugin run. The planar buffers hold kChunk frames per channel, so a block of any
// length runs in slices; 1200 frames run as 512, 512 and 176.
constexpr std::uint32_t kChunk = 512;

// One input control port. Undeclared range values fall back to 0..1, and toggled or integer
// decides how SetParam rounds a value.
struct Control {
    std::uint32_t port = 0;
    float min = 0, max = 1, def = 0;
    bool toggled = false, integer = false;
    QString name;
};

// What a usable plug-in looks like to this host.
struct Layout {
    // Port indices by role; audioIn[a] pairs with audioOut[a] of the same instance.
    std::vector<std::uint32_t> audioIn, audioOut, controlOut;
    std::vector<Control> controls;
};

struct NodeFree {
    void operator()(LilvNode *n) const { lilv_node_free(n); }
};
using Node = std::unique_ptr<LilvNode, NodeFree>;

QString nodeText(const LilvNode *n) { return n ? QString::fromUtf8(lilv_node_as_string(n)) : QString(); }

// The one lilv world of the process (lilv is not thread-safe: main thread only).
struct World {
    // These URI nodes are built once and reused to classify every port.
    LilvWorld *w = lilv_world_new();
    Node audio{lilv_new_uri(w, LILV_URI_AUDIO_PORT)};
    Node control{lilv_new_uri(w, LILV_URI_CONTROL_PORT)};
    Node input{lilv_new_uri(w, LILV_URI_INPUT_PORT)};
    Node output{lilv_new_uri(w, LILV_URI_OUTPUT_PORT)};
    Node toggled{lilv_new_uri(w, LILV_NS_LV2 "toggled")};
    Node integer{lilv_new_uri(w, LILV_NS_LV2 "integer")};
    // Bundle paths already loaded into the world. Both callers pass canonical paths, so one folder
    // has one key and loads once.
    std::set<QString> loaded;

    const LilvPlugin *loadBundleAndFind(const QString &bundle, const QString &uri);
    QList<const LilvPlugin *> pluginsOf(const QString &bundle);
    bool layout(const LilvPlugin *p, Layout &l, QString *why) const;
};

World &world()
{
    // Kept for the life of the process: instances refer to its libraries.
    static World *w = new World;
    return *w;
}

Node bundleUri(LilvWorld *w, const QString &bundle)
{
    QString dir = QDir::cleanPath(bundle);
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    // The result is compared with lilv_plugin_get_bundle_uri by exact node equality, so the form
    // must match a directory URI with a trailing slash.
    return Node(lilv_new_file_uri(w, nullptr, QFile::encodeName(dir).constData()));
}

QList<const LilvPlugin *> World::pluginsOf(const QString &bundle)
{
    QList<const LilvPlugin *> out;
    Node b = bundleUri(w, bundle);
    if (!loaded.count(bundle)) {
        lilv_world_load_bundle(w, b.get());
        loaded.insert(bundle);
    }
    // Every plugin the world knows is scanned, and only those whose bundle URI matches this bundle
    // are kept.
    const LilvPlugins *all = lilv_world_get_all_plugins(w);
    LILV_FOREACH (plugins, i, all) {
        const LilvPlugin *p = lilv_plugins_get(all, i);
        if (lilv_node_equals(lilv_plugin_get_bundle_uri(p), b.get()))
            out << p;
    }
    return out;
}

// Matches on the URI text and returns nullptr when the bundle does not contain it.
const LilvPlugin *World::loadBundleAndFind(const QString &bundle, const QString &uri)
{
    for (const LilvPlugin *p : pluginsOf(bundle))
        if (nodeText(lilv_plugin_get_uri(p)) == uri)
            return p;
    return nullptr;
}

// Appends to l, so callers pass a fresh Layout; after a refusal l may be partly filled and is not
// used.
bool World::layout(const LilvPlugin *p, Layout &l, QString *why) const
{
    auto refuse = [why](const QString &t) {
        if (why)
            *why = t;
        return false;
    };
    if (!lilv_plugin_verify(p))
        return refuse(QStringLiteral("its description is incomplete"));
    LilvNodes *req = lilv_plugin_get_required_features(p);
    const unsigned nreq = lilv_nodes_size(req);
    lilv_nodes_free(req);
    // Any required feature refuses the plugin, because it is instantiated with no features.
    if (nreq)
        return refuse(QStringLiteral("it needs host features this program does not offer"));
    const std::uint32_t n = lilv_plugin_get_num_ports(p);
    std::vector<float> mins(n), maxs(n), defs(n);
    // Each array gets NaN where the plugin declares no value.
    lilv_plugin_get_port_ranges_float(p, mins.data(), maxs.data(), defs.data());
    for (std::uint32_t i = 0; i < n; ++i) {
        const LilvPort *port = lilv_plugin_get_port_by_index(p, i);
        const bool in = lilv_port_is_a(p, port, input.get());
        const bool out = lilv_port_is_a(p, port, output.get());
        if (lilv_port_is_a(p, port, audio.get()) && (in || out)) {
            (in ? l.audioIn : l.audioOut).push_back(i);
        } else if (lilv_port_is_a(p, port, control.get()) && out) {
            l.controlOut.push_back(i);
        } else if (lilv_port_is_a(p, port, control.get()) && in) {
            Control c;
            c.port = i;
            c.min = std::isnan(mins[i]) ? 0.0f : mins[i];
            c.max = std::isnan(maxs[i]) ? 1.0f : maxs[i];
            // min and max are ordered first because std::clamp needs lo <= hi. Examples: a port
            // with nothing declared becomes 0..1 with default 0, and a default of 5 in 0..1
            // becomes 1.
            c.def = std::isnan(defs[i]) ? c.min : std::clamp(defs[i], std::min(c.min, c.max), std::max(c.min, c.max));
            c.toggled = lilv_port_has_property(p, port, toggled.get());
            c.integer = lilv_port_has_property(p, port, integer.get());
            LilvNode *name = lilv_port_get_name(p, port);
            c.name = nodeText(name);
            lilv_node_free(name);
            l.controls.push_back(c);
        } else {
            return refuse(QStringLiteral("it has ports other than audio and control ports"));
        }
    }
    // Two in and two out passes. One in and two out, no audio input, or three or more inputs are
    // refused.
    if (l.audioIn.empty() || l.audioIn.size() != l.audioOut.size() || l.audioIn.size() > 2)
        return refuse(QStringLiteral("it is not a mono or stereo effect"));
    return true;
}

// A started plug-in: one instance for the channel's layout, or one per channel for a mono effect.
class Runner
{
public:
    // FTarget holds values written by the main thread. FValues are the plain floats the ports
    // read, refreshed from FTarget at each pull. FIn and FOut hold one kChunk slice per channel.
    Runner(const Layout &l, std::uint32_t channels) : FLayout(l), FChannels(channels)
    {
        FTarget = std::make_unique<std::atomic<float>[]>(l.controls.size());
        FValues.resize(l.controls.size());
        for (std::size_t i = 0; i < l.controls.size(); ++i) {
            FTarget[i].store(l.controls[i].def);
            FValues[i] = l.controls[i].def;
        }
        FIn.assign(std::size_t(channels) * kChunk, 0.0f);
        FOut.assign(std::size_t(channels) * kChunk, 0.0f);
    }

    ~Runner()
    {
        for (LilvInstance *i : FInstances) {
            lilv_instance_deactivate(i);
            lilv_instance_free(i);
        }
    }

    bool start(const LilvPlugin *p, double rate, QString *why)
    {
        const std::uint32_t per = std::uint32_t(FLayout.audioIn.size());
        // Example: a stereo plugin on a mono channel (per 2, channels 1) is refused.
        if (per != 1 && per != FChannels) {
            *why = QStringLiteral("its %1 audio inputs do not fit a channel of %2").arg(per).arg(FChannels);
            return false;
        }
        // A mono plugin on a stereo channel gets two instances, and instance k uses slice k.
        const std::uint32_t count = per == 1 ? FChannels : 1;
        // Output control values are discarded; each instance gets its own slots, plus one extra so
        // the vector is never empty.
        FOutDummy.assign(std::size_t(count) * FLayout.controlOut.size() + 1, 0.0f);
        for (std::uint32_t k = 0; k < count; ++k) {
            LilvInstance *inst = lilv_plugin_instantiate(p, rate, nullptr);
            // Instances made before a failure stay in FInstances and are freed with the Runner.
            if (!inst) {
                *why = QStringLiteral("the plug-in could not be instantiated");
                return false;
            }
            FInstances.push_back(inst);
            // All instances read the same FValues, so every channel gets the same settings.
            for (std::size_t c = 0; c < FLayout.controls.size(); ++c)
                lilv_instance_connect_port(inst, FLayout.controls[c].port, &FValues[c]);
            for (std::size_t c = 0; c < FLayout.controlOut.size(); ++c)
                lilv_instance_connect_port(inst, FLayout.controlOut[c], &FOutDummy[k * FLayout.controlOut.size() + c]);
            for (std::uint32_t a = 0; a < per; ++a) {
                const std::uint32_t ch = k + a; // a mono instance per channel, or all channels in one
                lilv_instance_connect_port(inst, FLayout.audioIn[a], FIn.data() + std::size_t(ch) * kChunk);
                lilv_instance_connect_port(inst, FLayout.audioOut[a], FOut.data() + std::size_t(ch) * kChunk);
            }
        }
        // Activation comes only after every instance is connected.
        for (LilvInstance *i : FInstances)
            lilv_instance_activate(i);
        return true;
    }

    // In the pull: deinterleave, run, interleave, in chunks of the preallocated buffers.
    void process(float *s, std::uint32_t frames, std::uint32_t channels)
    {
        // A block whose channel count differs from the one at start passes through unchanged.
        if (channels != FChannels)
            return;
        // Parameter changes take effect at block boundaries and stay the same for the whole block.
        for (std::size_t i = 0; i < FValues.size(); ++i)
            FValues[i] = FTarget[i].load(std::memory_order_relaxed);
        for (std::uint32_t done = 0; done < frames;) {
            const std::uint32_t n = std::min(kChunk, frames - done);
            float *blk = s + std::size_t(done) * channels;
            for (std::uint32_t c = 0; c < channels; ++c)
                for (std::uint32_t f = 0; f < n; ++f)
                    FIn[std::size_t(c) * kChunk + f] = blk[std::size_t(f) * channels + c];
            for (LilvInstance *i : FInstances)
                lilv_instance_run(i, n);
            for (std::uint32_t c = 0; c < channels; ++c)
                for (std::uint32_t f = 0; f < n; ++f)
                    blk[std::size_t(f) * channels + c] = FOut[std::size_t(c) * kChunk + f];
            done += n;
        }
    }

    const Layout &layout() const { return FLayout; }
    // Returns the requested value, which the plugin sees from the next block on.
    float value(int i) const { return FTarget[std::size_t(i)].load(); }
    void setValue(int i, float v) { FTarget[std::size_t(i)].store(v); }

    PluginInfo Info;

private:
    Layout FLayout;
    std::uint32_t FChannels;
    std::vector<LilvInstance *> FInstances;
    std::unique_ptr<std::atomic<float>[]> FTarget;
    std::vector<float> FValues, FOutDummy, FIn, FOut;
};

// channel lets removal check that it is asked for on the same channel. removed hides the entry
// from lookups until sweep drops it.
struct Entry {
    std::shared_ptr<Runner> runner;
    quint32 channel = 0;
    bool removed = false;
};

// Started plug-ins by DSP handle. A removed one stays until the pull has let go of it, so that its
// instances are freed here on the main thread (lilv's library bookkeeping is not thread-safe).
std::map<quint32, Entry> &registry()
{
    // Never freed, like the world, because the Runners hold instances of its libraries.
    static auto *r = new std::map<quint32, Entry>;
    return *r;
}

void sweep()
{
    auto &r = registry();
    // A use_count of 1 means only the registry still holds the Runner and the DSP's copy is gone.
    // Erasing it runs ~Runner, which frees the instances here.
    for (auto it = r.begin(); it != r.end();)
        it = it->second.removed && it->second.runner.use_count() == 1 ? r.erase(it) : std::next(it);
}

Runner *find(quint32 h)
{
    auto &r = registry();
    const auto it = r.find(h);
    // A removed entry counts as absent even before sweep drops it.
    return it == r.end() || it->second.removed ? nullptr : it->second.runner.get();
}

PluginInfo infoOf(const LilvPlugin *p, const QString &bundle)
{
    PluginInfo i;
    i.Uri = nodeText(lilv_plugin_get_uri(p));
    // Path round-trips through SplitPluginPath, so the result can be passed straight to
    // ChannelSetDSP.
    i.Path = MakePluginPath(bundle, i.Uri);
    Node name(lilv_plugin_get_name(p));
    i.Name = nodeText(name.get());
    Node author(lilv_plugin_get_author_name(p));
    i.Vendor = nodeText(author.get());
    return i;
}

bool libraryTrusted(const LilvPlugin *p, QString *why)
{
    char *file = lilv_file_uri_parse(lilv_node_as_uri(lilv_plugin_get_library_uri(p)), nullptr);
    const QString path = file ? QFile::decodeName(file) : QString();
    lilv_free(file);
    // A library URI that is not a file gives an empty path and is refused.
    if (path.isEmpty()) {
        *why = QStringLiteral("its code is not a local file");
        return false;
    }
    return IsTrustedPath(path, why);
}

} // namespace

QString MakePluginPath(const QString &ABundle, const QString &AUri)
{
    return ABundle + QLatin1Char('|') + AUri;
}

bool SplitPluginPath(const QString &APath, QString *ABundle, QString *AUri)
{
    // Splits at the last bar. "/x/b.lv2|urn:p" gives "/x/b.lv2" and "urn:p". A missing bar, an
    // empty bundle or an empty URI returns false.
    const qsizetype bar = APath.lastIndexOf(QLatin1Char('|'));
    if (bar <= 0 || bar == APath.size() - 1)
        return false;
    *ABundle = APath.left(bar);
    *AUri = APath.mid(bar + 1);
    return true;
}

QList<PluginInfo> ListPlugins(const QString &AFolder, QStringList *ARefused)
{
    sweep();
    QList<PluginInfo> out;
    QString why;
    if (!IsTrustedPath(AFolder, &why)) {
        if (ARefused)
            *ARefused << why;
        return out;
    }
    World &w = world();
    const QDir dir(AFolder);
    // Only subfolders with a manifest.ttl are treated as bundles.
    for (const QString &sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // The canonical path keeps the world's loaded key the same as in ChannelSetDSP.
        const QString bundle = QFileInfo(dir.filePath(sub)).canonicalFilePath();
        if (!QFileInfo::exists(bundle + QStringLiteral("/manifest.ttl")))
            continue;
        if (!IsTrustedPath(bundle, &why)) {
            if (ARefused)
                *ARefused << why;
            continue;
        }
        for (const LilvPlugin *p : w.pluginsOf(bundle)) {
            Layout l;
            // Plugins refused for their layout are skipped without a reason; only trust refusals
            // reach ARefused.
            if (!w.layout(p, l, &why))
                continue;
            if (libraryTrusted(p, &why))
                out << infoOf(p, bundle);
            else if (ARefused)
                *ARefused << why;
        }
    }
    return out;
}

// Returns 0 with AError set on every failure, or a handle that the parameter functions and
// ChannelRemoveDSP accept.
quint32 ChannelSetDSP(quint32 AChannel, const QString &APath, int APriority, QString *AError)
{
    sweep();
    QString why;
    auto fail = [&](const QString &t) {
        if (AError)
            *AError = t;
        return quint32(0);
    };
    QString bundle, uri;
    if (!SplitPluginPath(APath, &bundle, &uri))
        return fail(QStringLiteral("not a plug-in path"));
    if (!IsTrustedPath(bundle, &why))
        return fail(why);
    bundle = QFileInfo(bundle).canonicalFilePath();
    sl::ChannelInfo ci;
    if (!sl::channelInfo(AChannel, ci))
        return fail(QStringLiteral("no such channel"));
    World &w = world();
    const LilvPlugin *p = w.loadBundleAndFind(bundle, uri);
    if (!p)
        return fail(QStringLiteral("the plug-in is not in its folder"));
    Layout l;
    if (!w.layout(p, l, &why) || !libraryTrusted(p, &why))
        return fail(why);
    // The Runner is sized from the channel's own count and rate, so process() matches the blocks
    // the channel delivers.
    auto runner = std::make_shared<Runner>(l, ci.channels);
    if (!runner->start(p, ci.rate, &why))
        return fail(why);
    runner->Info = infoOf(p, bundle);
    // The DSP lambda holds its own copy of runner, which keeps it alive while the pull can still
    // call it.
    const quint32 h = sl::channelSetDsp(
        AChannel,
        [runner](sl::Handle, sl::Handle, float *s, std::uint32_t frames, std::uint32_t ch) {
            runner->process(s, frames, ch);
        },
        APriority);
    if (!h)
        return fail(QStringLiteral("the channel refused the effect (%1)").arg(sl::errorName(sl::lastError())));
    // The registry's copy is the one sweep later checks.
    registry()[h] = Entry{runner, AChannel, false};
    return h;
}

bool ChannelRemoveDSP(quint32 AChannel, quint32 AHandle)
{
    auto &r = registry();
    const auto it = r.find(AHandle);
    // The call fails when the handle is unknown, already removed or attached to another channel.
    if (it == r.end() || it->second.removed || it->second.channel != AChannel)
        return false;
    sl::channelRemoveDsp(AChannel, AHandle);
    it->second.removed = true;
    // The Runner is freed now only if the pull has already let go; otherwise a later sweep frees
    // it.
    sweep();
    return true;
}

bool GetInfo(quint32 AHandle, PluginInfo &AInfo)
{
    const Runner *r = find(AHandle);
    if (r)
        AInfo = r->Info;
    return r != nullptr;
}

int GetParamCount(quint32 AHandle)
{
    const Runner *r = find(AHandle);
    return r ? int(r->layout().controls.size()) : -1;
}

float GetParam(quint32 AHandle, int AIndex)
{
    const Runner *r = find(AHandle);
    if (!r || AIndex < 0 || AIndex >= int(r->layout().controls.size()))
        return 0.0f;
    const Control &c = r->layout().controls[std::size_t(AIndex)];
    // Maps to 0..1; with range -12..12, a value of 6 gives 0.75, and an empty range gives 0.
    return c.max == c.min ? 0.0f : std::clamp((r->value(AIndex) - c.min) / (c.max - c.min), 0.0f, 1.0f);
}

bool SetParam(quint32 AHandle, int AIndex, float AValue)
{
    Runner *r = find(AHandle);
    if (!r || AIndex < 0 || AIndex >= int(r->layout().controls.size()) || !std::isfinite(AValue))
        return false;
    const Control &c = r->layout().controls[std::size_t(AIndex)];
    // The reverse map: 0.75 on -12..12 gives 6. Toggled ports take max from 0.5 up and min below
    // it, and integer ports round the result.
    float v = c.min + std::clamp(AValue, 0.0f, 1.0f) * (c.max - c.min);
    if (c.toggled)
        v = AValue >= 0.5f ? c.max : c.min;
    else if (c.integer)
        v = std::round(v);
    r->setValue(AIndex, v);
    return true;
}

bool GetParamInfo(quint32 AHandle, int AIndex, ParamInfo &AInfo)
{
    const Runner *r = find(AHandle);
    if (!r || AIndex < 0 || AIndex >= int(r->layout().controls.size()))
        return false;
    const Control &c = r->layout().controls[std::size_t(AIndex)];
    const float v = r->value(AIndex);
    AInfo.Name = c.name;
    // A toggled port shows "on" whenever its value is above min.
    if (c.toggled)
        AInfo.Display = v > c.min ? QStringLiteral("on") : QStringLiteral("off");
    else if (c.integer)
        AInfo.Display = QString::number(qint64(std::lround(v)));
    else
        AInfo.Display = QString::number(double(v), 'g', 5);
    // Text is cut to 16 characters; a plain value such as 0.123456 shows as "0.12346".
    AInfo.Display.truncate(16);
    return true;
}

} // namespace lv2
