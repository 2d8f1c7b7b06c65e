/*
 * Answers requests from the sibling programs by working on the playlist frames. It finds and
 * selects the neighbouring audio track for the track editor, writes the playing playlist to a file
 * for the playlist tool, and marks edited tracks for reloading. Each function reads the frame's
 * playlist directly and changes selection or item state only after its own checks pass.
 */
#include "mainwindow/sibling_requests.h"

#include "audio/engine/audio_engine.h"
#include "audio/engine/audio_preamp.h"
#include "audio/playback/audio_playback.h"
#include "audio/playlist/playlist.h"
#include "audio/playlist/playlist_m3u.h"
#include "services/frames/playlist_frame.h"
#include "services/mainwindow/sibling_msgs.h"

#include <algorithm>

namespace orvanta {

bool AnswerNeighbourTrack(IPlaylistFrame *AFrame, int ADirection, const std::function<void(const QString &)> &AAnswer)
{
    if (!AFrame || ADirection == 0 || !AFrame->Playlist())
        return false;
    const QVector<int> selected = AFrame->SelectedRows();
    if (selected.isEmpty())
        return false;
    TPlaylist &pl = *AFrame->Playlist();
    // The search starts from the lowest selected row, whatever order SelectedRows returns.
    const int first = *std::min_element(selected.begin(), selected.end());
    QStringList rows;
    // One file name per playlist row; a missing item becomes an empty string so that the indices
    // still match the rows.
    for (int i = 0; i < pl.Count(); ++i)
        rows << (pl.GetPlaylistItem(i) ? pl.GetPlaylistItem(i)->FN : QString());
    // A selected row past the playlist's end gives false before anything is recorded.
    if (first >= rows.size())
        return false;
    // The starting file joins the edited-files list even when no neighbour is found afterwards.
    AddCueBenchEditedFile(rows.at(first));
    const int row = NeighbourTrackRow(rows, first, ADirection);
    // A negative row from NeighbourTrackRow means no suitable row in that direction: the answer is
    // not called and the selection is kept.
    if (row < 0)
        return false;
    AddCueBenchEditedFile(rows.at(row));
    if (AAnswer)
        AAnswer(rows.at(row));
    AFrame->SelectOnly(row);
    AFrame->RepaintTree();
    return true;
}

QString SaveForGenerator(IPlaylistFrame *ACurFrame, const QString &AFileName)
{
    if (!ACurFrame || !ACurFrame->Playlist())
        return {};
    QString error;
    try {
        // A false return and a thrown std::exception both end in the report text, with the reason
        // taken from error or from what().
        if (SavePlaylistM3U(*ACurFrame->Playlist(), AFileName, true, false, true, false, error))
            return {};
    } catch (const std::exception &E) {
        error = QString::fromUtf8(E.what());
    }
    return QStringLiteral("Error loading playlist to List Weaver: ") + error;
}

namespace {

// Only an item that is its player's current track, in that player's current playlist, with a main
// stream and a read callback, takes the stored values at once; it returns false in every other
// case.
bool applyStoredMarks(TPlaylist &APlaylist, TPlaylistItem &AItem, const QString &AFile, const TEditedTracksReload &AHow)
{
    auto *player = dynamic_cast<TPlayback *>(APlaylist.Playback());
    if (!player || !player->MainStream() || player->CurrentPlaylist() != &APlaylist
        || player->CurrentTrack() != &AItem || !AHow.ReadStoredInfo)
        return false;
    TPlaylistEntry e;
    if (!AHow.ReadStoredInfo(AFile, e))
        return false;
    // The preamp's tag level is set from the stored level before the entry's fields are copied
    // into the item.
    if (TPreampValues *preamp = player->MainStream()->Preamp())
        preamp->SetByIndex(TPreampValues::TagLevel, e.Level);
    // Copies only the cue, fade, mix, level, intro, outro and voice-insert fields; the item's
    // other fields stay as they were.
    TPlaylistEntry &t = AItem.T;
    t.CueIn = e.CueIn;
    t.CueOut = e.CueOut;
    t.FadeIn = e.FadeIn;
    t.FadeOut = e.FadeOut;
    t.MixPoint = e.MixPoint;
    t.Level = e.Level;
    t.Intro = e.Intro;
    t.Outro = e.Outro;
    t.VoiceIns = e.VoiceIns;
    t.VoiceInsParams = e.VoiceInsParams;
    // Called after the copy so that it works with the new marks.
    player->UpdateCurrentTrackMixFade(false);
    // Only the main player triggers the now-playing bar's refresh.
    if (player == AHow.MainPlayer && AHow.MainMarksChanged)
        AHow.MainMarksChanged();
    return true;
}

} // namespace

int ReloadEditedTracks(const QList<IPlaylistFrame *> &AFrames, const QStringList &AFiles,
                       const TEditedTracksReload &AHow)
{
    int marked = 0;
    for (IPlaylistFrame *frame : AFrames) {
        TPlaylist *pl = frame ? frame->Playlist() : nullptr;
        if (!pl)
            continue;
        for (int i = 0; i < pl->Count(); ++i) {
            TPlaylistItem *item = pl->GetPlaylistItem(i);
            if (!item)
                continue;
            // An item is counted once for each listed file equal to its name ignoring case, so a
            // file listed twice counts, and applies its marks, twice.
            for (const QString &f : AFiles) {
                if (f.compare(item->FN, Qt::CaseInsensitive) != 0)
                    continue;
                // The loaded flag is cleared before the frame's single LoadTrackInfo call, which
                // follows the check of all its items.
                item->InfoLoaded = false;
                ++marked;
                applyStoredMarks(*pl, *item, f, AHow);
            }
        }
        // Runs for every frame with a playlist, even when none of its items matched.
        pl->LoadTrackInfo();
    }
    return marked;
}

} // namespace orvanta
