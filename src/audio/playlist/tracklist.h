#pragma once

#include "audio/playlist/tracklist_repeat.h"
#include "audio/playlist/tracklistbase.h"

#include <functional>

// Reads a track's tags and stored additional information into the entry (the track library installs it).
using TReadTrackInfoProc = std::function<void(TPlaylistEntry &AEntry)>;

// The track-list source: yields one file of a folder or playlist each time a player reaches its item, in
// order, as a weighted random pick under the repeat-protection rules, or as a series.
class TTrackList : public TTrackListCommon
{
public:
    TTrackList();
    ~TTrackList() override;

    QString GetNextTrack(const QString &FN, bool Del, bool NoMsg) override;
    QString PeekNextTrack(const QString &FN) override;
    QString GetAnyTrack(const QString &FN) override;
    // Chooses on a "SelectTL" thread, then posts TTrackListSelected to AReceiver.
    void GetNextTrackThrd(QObject *AReceiver, const QString &AFN, bool ARemoveFromList, bool ANoErrMsg) override;

    void AdvanceSeries(const QString &FN);
    int GetPositionInList(const QString &FN);
    bool SetPositionInList(const QString &FN, int APosition);
    void PurgeTrackList(const QString &FN);

    // Seams to the track library and the played history; without them no tags are read and the history
    // is empty. Set before selections start.
    void SetReadTrackInfo(TReadTrackInfoProc AProc) { FReadTrackInfo = std::move(AProc); }
    // The history the repeat rules read; none: the program's installed one.
    void SetPlayedHistory(orvanta::TPlayedHistoryReader *AHistory) { FHistory = AHistory; }

    // Waits until every selection thread started by this object has ended.
    void WaitForSelections();

private:
    struct TSelectorUserData;
    static void CheckTrackRepeat(TTrackSelector *ASender, int AIndex, bool &AResult);
    static void StoreSelectorWarning(TTrackSelector *ASender, const QString &AMessage);
    static void CheckSelectionTerminate(TTrackSelector *ASender, bool &ATerminate);

    void ScanTrackList(const QString &FN, bool NoMsg);
    void AdvanceListCursor(TTrackListItem &AItem);
    bool CheckTrack(TPlaylistEntry &AEntry, bool AIgnoreRepeat);

    TReadTrackInfoProc FReadTrackInfo;
    orvanta::TPlayedHistoryReader *FHistory = nullptr;
    std::atomic<int> FRunningThreads{0};
};

// FN itself, or for a track-list item the file the source yields for it (taken, with reports).
QString ResolveTrackListFile(TTrackListBase &ASource, const QString &FN);
