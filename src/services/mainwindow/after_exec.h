#pragma once

// What the main window does after the command executor ran a command: the reaction is read from the
// command's kind and its arguments as the parse found them. Pure logic; the window applies it.

#include "core/items/ov_commands.h"

#include <QString>

namespace orvanta {

enum class TAfterExecKind {
    None,
    LoadProfile,        // Text: the profile file
    SetVolume,          // Value: slider position, at once
    SlideVolume,        // Value: slider position, TimeMs: the ramp's length
    ShowOptions,        // the option buttons show the main player's options
    AddRecentPlaylist,  // Text: the playlist as written in the command
    LoadSchedule,       // Text: the schedule file that replaces the event list
    NotepadCommand,     // Text: the whole command, for the notepad command
    BroadcastDown,      // the broadcast button is shown down
    BroadcastUp,        // the broadcast button is shown up
    StreamArchiveButton,
    UpdateCaption,
    ActivatePlaylist,   // Text: the caption of the playlist page that becomes current
    RepaintPlaying,     // the list of the playlist being played repaints
    Refused,            // Text: why the command's file was not taken (it lies outside its folder)
};

struct TAfterExecReaction
{
    TAfterExecKind Kind = TAfterExecKind::None;
    QString Text = {};
    int Value = 0;
    int TimeMs = 0;
};

// ADataFolder ends with a slash.
TAfterExecReaction AfterExecReaction(const TCommandLine &ACmd, const QString &ADataFolder);

} // namespace orvanta
