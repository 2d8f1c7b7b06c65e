#pragma once

// The played-track history as the repeat rules read it (random track-list picks, sweepers): entries newest
// first, read under the history's shared lock between BeginRead and EndRead.

#include "audio/playlist/tracklist_repeat.h"

class TPlayedHistory;

class TPlayedHistoryRules : public orvanta::TPlayedHistoryReader
{
public:
    // AHistory outlives this object.
    explicit TPlayedHistoryRules(TPlayedHistory &AHistory) : FHistory(AHistory) {}

    void BeginRead() const override;
    void EndRead() const override;
    int Count() const override;
    void Entry(int AIndex, orvanta::TRepeatTrack &ATrack, TDateTime &ATS) const override;

private:
    TPlayedHistory &FHistory;
};
