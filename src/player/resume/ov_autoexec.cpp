/*
 * Runs start-up playback from "autoexec.ini" in the data folder. The file is read line by line,
 * and only the first line that matches a command, as a whole and in any case, acts:
 * "startplaylist" plays the main playlist from its first item, and "resumeplaylist" calls the
 * given resume procedure. ResumeFromLastFile loads the saved resume point and plays from that item
 * and position.
 */
#include "player/resume/ov_autoexec.h"

#include "audio/playback/audio_playback.h"
#include "audio/playback/eventlog_hook.h"
#include "core/settings/com_datafolder.h"
#include "core/util/ini_file.h"
#include "player/control/ov_mainplayer.h"
#include "player/core/player_globals.h"
#include "player/resume/resume_point.h"

#include <QFile>

void RunAutoexec(const std::function<void()> &AResumeProc)
{
    QFile f(DataFolder + QStringLiteral("autoexec.ini"));
    // A missing or unreadable file does nothing.
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return;
    const QString text = orvanta::decodeTextFile(f.readAll());
    // Splits on LF and drops a trailing CR, so CRLF files match too; spaces are not trimmed.
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.compare(QLatin1String("startplaylist"), Qt::CaseInsensitive) == 0) {
            if (MainPlayer && MainPlayer->CurrentPlaylist() && MainPlayer->CurrentPlaylist()->Count() > 0)
                MainPlayer->CurrentPlaylist()->SetCurrentTrack(MainPlayer->CurrentPlaylist()->GetPlaylistItem(0));
            if (PlaybackControl)
                PlaybackControl->DoPlay();
            // Only the first command acts; later lines are ignored.
            return;
        }
        if (line.compare(QLatin1String("resumeplaylist"), Qt::CaseInsensitive) == 0) {
            if (AResumeProc)
                AResumeProc();
            return;
        }
    }
}

void ResumeFromLastFile()
{
    if (ResumeActive)
        return;
    // The guard is set before loading, so a resume that fails still counts as done.
    ResumeActive = true;
    const TResumePoint point = LoadResumePoint(ResumePlaybackIniFileName);
    if (point.FileName.isEmpty() || !MainPlayer || !MainPlayer->CurrentPlaylist())
        return;
    TPlaylist *p = MainPlayer->CurrentPlaylist();
    int idx = -1;
    // The stored index is trusted only if that item has the saved file name; otherwise the first
    // item with that name is used. Example: Idx 4 now holds another file, while item 7 matches, so
    // 7 is resumed.
    if (point.Idx >= 0 && point.Idx < p->Count() && p->GetPlaylistItem(point.Idx)->FN == point.FileName)
        idx = point.Idx;
    for (int i = 0; idx < 0 && i < p->Count(); ++i)
        if (p->GetPlaylistItem(i)->FN == point.FileName)
            idx = i;
    if (idx >= 0) {
        p->SetCurrentTrack(p->GetPlaylistItem(idx));
    } else if (p->Count() == 0) {
        WriteLog(QStringLiteral("Resume playback failed: the playlist is empty"), rtError);
    } else {
        WriteLog(QStringLiteral("Resume playback: unable to resume from the last playback point. Starting the first track."),
                 rtError);
        p->SetCurrentTrack(p->GetPlaylistItem(0));
    }
    if (p->CurrentTrack())
        MainPlayer->Play(0, false);
    // The saved position applies only to the item that was found, not to the first-track fallback.
    if (idx >= 0)
        MainPlayer->SetPlaybackPos(point.Pos);
}
