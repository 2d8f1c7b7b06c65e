/*
 * Chooses a track index for an owner, either uniformly at random or by weight. SelectTrack first
 * asks the owner's OnCheckTrack callback about every track and sums the weights of the admitted
 * ones. When that sum is zero it rebuilds the weights from each track's count N, and as a last
 * resort admits every track with a warning. A random number below the sum is walked down the
 * admitted tracks to find the pick. MarkSelected then evens out the counts and DecayWeight lowers
 * the pick's weight, so it stays unlikely until others have had their turn. OnCheckTerminate can
 * cut the scan short, and then a plain random pick is made instead.
 */
#include "audio/playlist/trackselector.h"

#include "core/util/mt19937.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <stdexcept>

TTrackSelector::TTrackSelector(TTrackSelectorAlgo ASelectionAlgo)
    : FSelectionAlgo(ASelectionAlgo)
{
}

// Clears all per-track state, so the first SelectTrack afterwards is a plain random pick. Weights
// stay 0 until a weighted pass finds the sum empty and calls RecalcWeights. A value of -1 makes
// SelectTrack throw again.
void TTrackSelector::SetTrackCount(int Value)
{
    FTrackCount = Value;
    FWeightSum = 0;
    FBaseWeight = 0;
    FIsFirst = true;
    FTracks = TTrackArray(std::max(Value, 0));
}

int TTrackSelector::SelectTrack(double ATimestamp)
{
    if (FTrackCount == -1)
        throw std::runtime_error("Track count is not initialized.");
    if (FTrackCount == 0)
        return -1;
    FTimestamp = ATimestamp;
    FLastSelectedWarning.clear();

    // In random mode, and on the first call after SetTrackCount, only the drawn candidates are
    // checked, not every track.
    if (FSelectionAlgo == stRandom || FIsFirst) {
        FIsFirst = false;
        return RandomPick();
    }

    // CheckTerminate sets FAborted during the scan. An aborted scan leaves UseTrack only partly
    // updated, so a random pick is made instead.
    FAborted = false;
    CheckAllTracks();
    if (FAborted)
        return RandomPick();

    RecalcWeightSum();
    // In exclude mode DecayWeight zeroes each pick, so the sum empties once all admitted tracks
    // were chosen. RecalcWeights gives every track at least 1, so a second zero means the check
    // admitted no track at all.
    if (FWeightSum == 0) {
        RecalcWeights();
        if (FWeightSum == 0) {
            SetWarning(QStringLiteral("Unable to find suitable track; selecting a random track"));
            UseAllTracks();
        }
    }
    if (FWeightSum == 0)
        throw std::runtime_error("Total count is not valid (0).");

    // Example: admitted weights 5, 3 and 2 (sum 10) with first = 6 go 6-5=1, then 1-3=-2 < 0, so
    // index 1 wins. Each track wins with probability weight / sum.
    const int64_t first = MTRandomInt(FWeightSum);
    int64_t r = first;
    int i = 0;
    for (; i < FTrackCount; ++i) {
        if (!FTracks[i].UseTrack)
            continue;
        r -= FTracks[i].Weight;
        if (r < 0)
            break;
    }
    if (i >= FTrackCount)
        throw std::runtime_error(QStringLiteral("Incorrect index in the tracks list [%1/%2 ws: %3 a: %4 a2: %5].")
                                     .arg(i).arg(FTrackCount).arg(FWeightSum).arg(r).arg(first)
                                     .toStdString());
    MarkSelected(i);
    DecayWeight(i);
    return i;
}

void TTrackSelector::ResetSelected()
{
    FLastSelected = -1;
    FLastSelectedWarning.clear();
}

// Copies the selection state but not the algorithm, the callbacks or UserData, so the target keeps
// its own owner hooks.
void TTrackSelector::CloneTo(TTrackSelector &ATarget) const
{
    ATarget.FBaseWeight = FBaseWeight;
    ATarget.FTimestamp = FTimestamp;
    ATarget.FWeightSum = FWeightSum;
    ATarget.FTracks = FTracks;
    ATarget.FTrackCount = FTrackCount;
    ATarget.FLastSelected = FLastSelected;
    ATarget.FLastSelectedWarning = FLastSelectedWarning;
    ATarget.FIsFirst = FIsFirst;
}

// With no callback set, every track is admitted.
bool TTrackSelector::CheckTrack(int AIndex)
{
    bool result = true;
    if (OnCheckTrack)
        OnCheckTrack(this, AIndex, result);
    return result;
}

int TTrackSelector::RandomPick()
{
    // Tries 500 candidates, or one per track on larger lists, and stops after one second of
    // checking; the first candidate is always tried. If none passes, the last one drawn is kept
    // with a warning, so a track is always returned.
    const int tries = std::max(500, FTrackCount);
    QElapsedTimer clock;
    clock.start();
    int b = 0;
    bool found = false;
    for (int t = 0; t < tries && !found; ++t) {
        if (t > 0 && clock.elapsed() > 1000)
            break;
        b = int(MTRandomInt(FTrackCount));
        found = CheckTrack(b);
    }
    if (!found)
        SetWarning(QStringLiteral("Unadbe to find suitable track [fts]; selecting a random track"));
    MarkSelected(b);
    return b;
}

void TTrackSelector::CheckAllTracks()
{
    for (int i = 0; i < FTrackCount; ++i) {
        FTracks[i].UseTrack = CheckTrack(i);
        if (CheckTerminate())
            return;
    }
}

bool TTrackSelector::CheckTerminate()
{
    // Cleared before asking, so only the callback's current answer counts.
    FAborted = false;
    if (OnCheckTerminate)
        OnCheckTerminate(this, FAborted);
    return FAborted;
}

void TTrackSelector::RecalcWeightSum()
{
    FWeightSum = 0;
    for (const TTrack &t : std::as_const(FTracks))
        if (t.UseTrack)
            FWeightSum += t.Weight;
}

// In weighted mode an unchosen track (N 0) gets the base weight, and the others get base/200
// divided by 10^(N-1). With 1000 tracks the base is 4000: N=1 gives 20, N=2 gives 2, and N=3 gives
// 0.2, which truncates to 0 and is raised to 1. Exclude mode gives every track 1.
void TTrackSelector::RecalcWeights()
{
    if (FBaseWeight == 0)
        FBaseWeight = std::max<int64_t>(4 * int64_t(FTrackCount), 1000);
    for (TTrack &t : FTracks) {
        if (FSelectionAlgo == stWeighted) {
            if (t.N < 1) {
                t.Weight = FBaseWeight;
            } else {
                const float power = std::pow(10.0f, float(t.N - 1));
                t.Weight = int64_t(std::trunc(double(FBaseWeight / 200) / double(power)));
            }
            if (t.Weight == 0)
                t.Weight = 1;
        } else {
            t.Weight = 1;
        }
    }
    RecalcWeightSum();
}

// In weighted mode a weight of at least half the base is divided by 200 and a smaller one by 10;
// for example 4000 becomes 20, and 20 becomes 2. Other modes zero the weight, which leaves the
// track out until weights are rebuilt.
void TTrackSelector::DecayWeight(int i)
{
    TTrack &t = FTracks[i];
    if (FSelectionAlgo == stWeighted)
        t.Weight = t.Weight >= FBaseWeight / 2 ? t.Weight / 200 : t.Weight / 10;
    else
        t.Weight = 0;
}

// After counting the pick, every N is lowered by the smallest N, so the least chosen track sits at
// 0; for example, counts 2, 1, 1 become 1, 0, 0.
void TTrackSelector::MarkSelected(int i)
{
    FLastSelected = i;
    ++FTracks[i].N;
    int least = FTracks[0].N;
    for (const TTrack &t : std::as_const(FTracks))
        least = std::min(least, t.N);
    for (TTrack &t : FTracks)
        t.N -= least;
}

void TTrackSelector::UseAllTracks()
{
    for (TTrack &t : FTracks)
        t.UseTrack = true;
    RecalcWeightSum();
}

// Owners read this later through LastSelectedWarning; SelectTrack clears it at each call.
void TTrackSelector::SetWarning(const QString &AMessage)
{
    FLastSelectedWarning = AMessage;
    if (OnWarning)
        OnWarning(this, AMessage);
}
