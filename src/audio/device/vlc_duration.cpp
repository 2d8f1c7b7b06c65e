// Video durations through libVLC, loaded at run time: a station without it is a normal case.

#include "audio/device/audio_devlists.h"
#include "audio/video/vlc_library.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>
#include <QThread>

#include <atomic>

namespace {

const TLibVlc *vlcApi() { return LoadLibVLC(GetVideoPluginFolder()) ? LibVlc() : nullptr; }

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
    const TLibVlc *api = vlcApi();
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
