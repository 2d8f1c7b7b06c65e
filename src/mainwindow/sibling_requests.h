#pragma once

// The main window's answers to the requests of the sibling programs, over the playlist frames: the track
// editor's neighbouring track, the playlist tool's copy of the playing playlist, and the re-read of tracks
// the track editor changed. Main thread only.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class IPlaylistFrame;
class TPlayback;
struct TPlaylistEntry;

namespace orvanta {

// WM_APP+0xD4 on the displayed playlist frame: from the first selected row one row at a time in ADirection
// (-1, 1) to the first plain audio file. Both files join the edited-files list, the found file goes to
// AAnswer, then that row becomes the only selected and focused one and the list repaints. False (AAnswer
// not called, selection kept) without a frame, with direction 0, without a selection or without such a row.
bool AnswerNeighbourTrack(IPlaylistFrame *AFrame, int ADirection, const std::function<void(const QString &)> &AAnswer);

// WM_APP+0xDE: the playlist being played, its items after the current track (all when it has none), saved
// to AFileName as UTF-8. Empty on success or without a frame (nothing written); else the report text
// "Error loading playlist to List Weaver: <reason>".
QString SaveForGenerator(IPlaylistFrame *ACurFrame, const QString &AFileName);

struct TEditedTracksReload
{
    // ReadTrackInfo with the stored additional information; true when that information was read.
    std::function<bool(const QString &AFileName, TPlaylistEntry &AEntry)> ReadStoredInfo;
    // The main player: a change to its playing track refreshes the now-playing bar's marks.
    TPlayback *MainPlayer = nullptr;
    std::function<void()> MainMarksChanged;
};

// WM_APP+0x85: every item of every frame whose file is one of AFiles (without regard to case) reloads its
// track information; the playing copy in its player's current playlist also takes the stored marks and
// level at once. Returns the number of items marked for reloading.
int ReloadEditedTracks(const QList<IPlaylistFrame *> &AFrames, const QStringList &AFiles,
                       const TEditedTracksReload &AHow);

} // namespace orvanta
