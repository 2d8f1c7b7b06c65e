/*
 * Loads libVLC at most once per process and resolves its entry points into one TLibVlc table, kept
 * in a function-local Loader under its mutex. LoadLibVLC prefers a copy in the given folder,
 * opening its libvlccore before libvlc and each only when IsTrustedPath accepts it; otherwise it
 * opens the system library by bare name. LibVlc hands out the table only after a load that bound
 * every required entry point. IsLibVLCPresent reports whether any library file opened, even when
 * binding then failed.
 */
#include "audio/video/vlc_library.h"

#include "audio/dsp/trusted_path.h"

#include <QDir>
#include <QMutex>

#include <dlfcn.h>

namespace {

// Shared load state. Once loaded or missing is set, later LoadLibVLC calls return at once; a
// failed open sets neither, so the next call tries again.
struct Loader {
    QMutex lock;
    TLibVlc api{};
    bool loaded = false;
    bool opened = false;  // a library file was found and opened, whether or not it bound
    bool missing = false; // an entry point was missing once: never cleared
};

Loader &loader()
{
    static Loader l;
    return l;
}

// An absent symbol leaves the pointer null and raises the missing flag, which keeps LibVlc
// returning nullptr from then on.
template <typename F>
void bind(void *lib, const char *name, F &f, bool &missing)
{
    f = reinterpret_cast<F>(dlsym(lib, name));
    if (!f)
        missing = true;
}

// The newest matching library of the folder; empty when none.
QString libraryIn(const QString &AFolder, const QString &AMask)
{
    // Names sort in descending lexical order, so of libvlc.so, libvlc.so.5 and libvlc.so.5.6.0 the
    // last is taken; the mask libvlc.so* does not match libvlccore files.
    const QStringList found = QDir(AFolder).entryList({AMask}, QDir::Files, QDir::Name | QDir::Reversed);
    return found.isEmpty() ? QString() : QDir(AFolder).filePath(found.first());
}

void *openTrusted(const QString &APath)
{
    // RTLD_NOW makes dlopen fail at once when any symbol of the library cannot be resolved;
    // RTLD_LOCAL keeps its symbols out of the global scope.
    if (!IsTrustedPath(APath))
        return nullptr;
    return dlopen(QFile::encodeName(APath).constData(), RTLD_NOW | RTLD_LOCAL);
}

// The system library's file name: ORVANTA_LIBVLC names another one (found through the loader's own trusted
// paths; a name with a path is refused), so a station or a test can run as one without libVLC.
QByteArray systemLibraryName()
{
    const QByteArray name = qgetenv("ORVANTA_LIBVLC");
    // Unset or empty gives libvlc.so.5; a value holding a slash yields an empty name, which
    // LoadLibVLC treats as no system library.
    if (name.isEmpty())
        return QByteArrayLiteral("libvlc.so.5");
    return name.contains('/') ? QByteArray() : name;
}

} // namespace

bool LoadLibVLC(const QString &AFolder)
{
    Loader &l = loader();
    QMutexLocker guard(&l.lock);
    if (l.loaded || l.missing)
        return l.loaded && !l.missing;
    void *lib = nullptr;
    const QString own = libraryIn(AFolder, QStringLiteral("libvlc.so*"));
    if (!own.isEmpty()) {
        // A folder with its own libvlc needs its libvlccore too, opened first; without it the load
        // fails and the system library is not tried.
        const QString core = libraryIn(AFolder, QStringLiteral("libvlccore.so*"));
        if (core.isEmpty() || !openTrusted(core))
            return false;
        lib = openTrusted(own);
    } else if (const QByteArray name = systemLibraryName(); !name.isEmpty()) {
        // The system's copy, found through the loader's own trusted paths.
        lib = dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL);
    }
    // Nothing opened, so no flag changes and a later call may retry.
    if (!lib)
        return false;
    // Set before binding, so IsLibVLCPresent answers true even when an entry point then turns out
    // to be missing.
    l.opened = true;
    TLibVlc &a = l.api;
    bool &m = l.missing;
    bind(lib, "libvlc_new", a.new_, m);
    bind(lib, "libvlc_release", a.release, m);
    bind(lib, "libvlc_clock", a.clock, m);
    bind(lib, "libvlc_event_attach", a.event_attach, m);
    bind(lib, "libvlc_event_detach", a.event_detach, m);
    bind(lib, "libvlc_media_new_path", a.media_new_path, m);
    bind(lib, "libvlc_media_new_location", a.media_new_location, m);
    bind(lib, "libvlc_media_release", a.media_release, m);
    bind(lib, "libvlc_media_event_manager", a.media_event_manager, m);
    bind(lib, "libvlc_media_get_duration", a.media_get_duration, m);
    bind(lib, "libvlc_media_get_state", a.media_get_state, m);
    bind(lib, "libvlc_media_parse_with_options", a.media_parse_with_options, m);
    bind(lib, "libvlc_media_parse", a.media_parse, m);
    bind(lib, "libvlc_media_get_parsed_status", a.media_get_parsed_status, m);
    bind(lib, "libvlc_media_player_new_from_media", a.media_player_new_from_media, m);
    bind(lib, "libvlc_media_player_set_xwindow", a.media_player_set_xwindow, m);
    bind(lib, "libvlc_media_player_play", a.media_player_play, m);
    bind(lib, "libvlc_media_player_stop", a.media_player_stop, m);
    bind(lib, "libvlc_media_player_release", a.media_player_release, m);
    bind(lib, "libvlc_media_player_is_playing", a.media_player_is_playing, m);
    bind(lib, "libvlc_audio_set_format", a.audio_set_format, m);
    bind(lib, "libvlc_audio_set_callbacks", a.audio_set_callbacks, m);
    bind(lib, "libvlc_audio_set_delay", a.audio_set_delay, m);
    bind(lib, "libvlc_audio_get_delay", a.audio_get_delay, m);
    bind(lib, "libvlc_media_player_get_position", a.media_player_get_position, m);
    bind(lib, "libvlc_media_player_set_position", a.media_player_set_position, m);
    bind(lib, "libvlc_media_player_get_state", a.media_player_get_state, m);
    bind(lib, "libvlc_media_player_get_length", a.media_player_get_length, m);
    bind(lib, "libvlc_media_player_get_time", a.media_player_get_time, m);
    bind(lib, "libvlc_media_player_set_pause", a.media_player_set_pause, m);
    bind(lib, "libvlc_media_player_event_manager", a.media_player_event_manager, m);
    bind(lib, "libvlc_video_set_mouse_input", a.video_set_mouse_input, m);
    bind(lib, "libvlc_video_set_key_input", a.video_set_key_input, m);
    // Looked up without bind, so its absence leaves the pointer null without marking the load as
    // missing.
    a.media_add_option = reinterpret_cast<decltype(a.media_add_option)>(dlsym(lib, "libvlc_media_add_option"));
    // The library stays loaded: its threads may outlive any one caller.
    l.loaded = true;
    return !m;
}

bool IsLibVLCPresent(const QString &AFolder)
{
    if (!libraryIn(AFolder, QStringLiteral("libvlc.so*")).isEmpty())
        return true;
    // LoadLibVLC takes and releases the lock itself, so it runs before the lock is taken here;
    // QMutex is not recursive.
    LoadLibVLC(AFolder);
    Loader &l = loader();
    QMutexLocker guard(&l.lock);
    return l.opened;
}

const TLibVlc *LibVlc()
{
    Loader &l = loader();
    QMutexLocker guard(&l.lock);
    // nullptr both before any load and after a load that found an entry point missing.
    return l.loaded && !l.missing ? &l.api : nullptr;
}
