#pragma once

// libVLC 3, loaded at run time: the program runs without it (video items then fail with "loading the
// video library failed"). Only the entry points below are relied on; on Linux the picture goes to an X11
// window (libvlc_media_player_set_xwindow stands where a Windows build hands over a window handle).

#include <QString>

#include <cstdint>

struct TLibVlc {
    using Callback = void (*)(const void *event, void *data);
    using AudioPlay = void (*)(void *data, const void *samples, unsigned count, std::int64_t pts);
    using AudioCb = void (*)(void *data, std::int64_t pts);
    using AudioDrain = void (*)(void *data);

    void *(*new_)(int argc, const char *const *argv);
    void (*release)(void *inst);
    std::int64_t (*clock)();
    int (*event_attach)(void *em, int type, Callback cb, void *data);
    void (*event_detach)(void *em, int type, Callback cb, void *data);
    void *(*media_new_path)(void *inst, const char *path);
    void *(*media_new_location)(void *inst, const char *mrl);
    void (*media_release)(void *media);
    void *(*media_event_manager)(void *media);
    std::int64_t (*media_get_duration)(void *media);
    int (*media_get_state)(void *media);
    int (*media_parse_with_options)(void *media, int flags, int timeout);
    void (*media_parse)(void *media);
    int (*media_get_parsed_status)(void *media);
    void *(*media_player_new_from_media)(void *media);
    void (*media_player_set_xwindow)(void *mp, std::uint32_t drawable);
    int (*media_player_play)(void *mp);
    void (*media_player_stop)(void *mp);
    void (*media_player_release)(void *mp);
    int (*media_player_is_playing)(void *mp);
    void (*audio_set_format)(void *mp, const char *format, unsigned rate, unsigned channels);
    void (*audio_set_callbacks)(void *mp, AudioPlay play, AudioCb pause, AudioCb resume, AudioCb flush,
                                AudioDrain drain, void *opaque);
    int (*audio_set_delay)(void *mp, std::int64_t delay);
    std::int64_t (*audio_get_delay)(void *mp);
    float (*media_player_get_position)(void *mp);
    void (*media_player_set_position)(void *mp, float pos);
    int (*media_player_get_state)(void *mp);
    std::int64_t (*media_player_get_length)(void *mp);
    std::int64_t (*media_player_get_time)(void *mp);
    void (*media_player_set_pause)(void *mp, int pause);
    void *(*media_player_event_manager)(void *mp);
    void (*video_set_mouse_input)(void *mp, unsigned on);
    void (*video_set_key_input)(void *mp, unsigned on);
    // Optional (nullptr when absent): per-media options such as ":no-video".
    void (*media_add_option)(void *media, const char *option);
};

// libVLC player states.
enum TVlcState { vlcPlaying = 3, vlcStopped = 5, vlcEnded = 6, vlcError = 7 };

// Loads libvlccore and libvlc from AFolder (files "libvlccore.so*", "libvlc.so*"), or the system's
// libvlc.so.5 (the environment's ORVANTA_LIBVLC names another file) when the folder has none, and binds
// every entry point. True when none was ever missing;
// a folder or library others may write is refused. Loaded once for the life of the process.
bool LoadLibVLC(const QString &AFolder);
// The video plug-in is there: AFolder holds a libvlc library, or the system's library opens. True also for
// a library that then fails to bind: its videos end with "unable to load video playback plugin".
bool IsLibVLCPresent(const QString &AFolder);
// The bound library; nullptr until LoadLibVLC succeeded.
const TLibVlc *LibVlc();
