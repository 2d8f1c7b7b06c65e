// Video durations through libVLC, loaded at run time: a station without it is a normal case.

#include "audio/device/audio_devlists.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>
#include <QThread>

#include <dlfcn.h>

#include <atomic>

namespace {

struct VlcApi {
    void *lib = nullptr;
    void *(*new_)(int, const char *const *) = nullptr;
    void (*release)(void *) = nullptr;
    void *(*media_new_path)(void *, const char *) = nullptr;
    void (*media_release)(void *) = nullptr;
    int (*media_parse_with_options)(void *, int, int) = nullptr;
    int (*media_get_parsed_status)(void *) = nullptr;
    qint64 (*media_get_duration)(void *) = nullptr;
};

template <typename F>
bool bind(void *lib, const char *name, F &f)
{
    f = reinterpret_cast<F>(dlsym(lib, name));
    return f != nullptr;
}

// Loaded once per process; never unloaded (its threads may outlive any one caller).
const VlcApi *vlcApi()
{
    static QMutex lock;
    static VlcApi api;
    static bool tried = false;
    QMutexLocker guard(&lock);
    if (tried)
        return api.lib ? &api : nullptr;
    tried = true;
    QStringList candidates;
    const QDir folder(GetVideoPluginFolder());
    for (const QString &f : folder.entryList({QStringLiteral("libvlc.so*")}, QDir::Files))
        candidates << folder.filePath(f);
    candidates << QStringLiteral("libvlc.so.5");
    for (const QString &c : candidates) {
        void *lib = dlopen(c.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            continue;
        VlcApi a;
        a.lib = lib;
        if (bind(lib, "libvlc_new", a.new_) && bind(lib, "libvlc_release", a.release) &&
            bind(lib, "libvlc_media_new_path", a.media_new_path) &&
            bind(lib, "libvlc_media_release", a.media_release) &&
            bind(lib, "libvlc_media_parse_with_options", a.media_parse_with_options) &&
            bind(lib, "libvlc_media_get_parsed_status", a.media_get_parsed_status) &&
            bind(lib, "libvlc_media_get_duration", a.media_get_duration)) {
            api = a;
            return &api;
        }
        dlclose(lib);
    }
    return nullptr;
}

// One libVLC instance per thread, released when the thread ends.
struct ThreadInstance {
    void *inst = nullptr;
    bool tried = false;
    ~ThreadInstance()
    {
        if (inst)
            vlcApi()->release(inst);
    }
};
thread_local ThreadInstance t_vlc;

std::atomic<quintptr> g_probeWindow{0};

constexpr int kParsedDone = 4;
constexpr int kWaitMs = 4000;

} // namespace

bool IsVideoPluginInstalled() { return vlcApi() != nullptr; }

void SetVideoProbeWindow(quintptr Wnd) { g_probeWindow = Wnd; }

qint64 GetDurationVlc(const QString &FileName, bool UsePlayer)
{
    // Measuring by playing would open a video window of its own; the parsed length serves both cases.
    Q_UNUSED(UsePlayer);
    const VlcApi *api = vlcApi();
    if (!api)
        return 0;
    if (!t_vlc.tried) {
        t_vlc.tried = true;
        t_vlc.inst = api->new_(0, nullptr);
    }
    if (!t_vlc.inst)
        return 0;
    void *media = api->media_new_path(t_vlc.inst, QFileInfo(FileName).absoluteFilePath().toUtf8().constData());
    if (!media)
        return 0;
    qint64 result = 0;
    if (api->media_parse_with_options(media, 0, 0) == 0) {
        QElapsedTimer t;
        t.start();
        while (api->media_get_parsed_status(media) != kParsedDone && t.elapsed() < kWaitMs)
            QThread::msleep(20);
        if (api->media_get_parsed_status(media) == kParsedDone)
            result = qMax<qint64>(0, api->media_get_duration(media));
    }
    api->media_release(media);
    return result;
}
