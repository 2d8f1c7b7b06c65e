#pragma once

#include <QString>
#include <QVector>

#include <cstdint>

enum TTrackSelectorAlgo { stRandom, stWeighted, stExclude };

class TTrackSelector;

// Plain callbacks; the owner's context travels in UserData.
using TCheckTrackCallback = void (*)(TTrackSelector *ASender, int AIndex, bool &AResult);
using TTrackSelectorNotify = void (*)(TTrackSelector *ASender, const QString &AMessage);
using TTrackSelectorCheckTerminate = void (*)(TTrackSelector *ASender, bool &ATerminate);

// Picks indexes 0..TrackCount-1 at random: an owner's rule admits tracks, weights make recently chosen
// tracks unlikely until the others had their turn, and fall-backs always yield a track with a warning.
// Not thread-safe: one owner uses it from one thread at a time.
class TTrackSelector
{
public:
    struct TTrack
    {
        int64_t Weight = 0;
        bool UseTrack = false;
        int N = 0; // how many more times this track was chosen than the least chosen one
    };
    using TTrackArray = QVector<TTrack>;

    explicit TTrackSelector(TTrackSelectorAlgo ASelectionAlgo);

    int TrackCount() const { return FTrackCount; }
    void SetTrackCount(int Value);

    // Throws std::runtime_error when TrackCount was never set; -1 when it is 0.
    int SelectTrack(double ATimestamp);
    void ResetSelected();
    void CloneTo(TTrackSelector &ATarget) const;

    double Timestamp() const { return FTimestamp; }
    int LastSelected() const { return FLastSelected; }
    const QString &LastSelectedWarning() const { return FLastSelectedWarning; }
    TTrackSelectorAlgo SelectionAlgo() const { return FSelectionAlgo; }
    const TTrackArray &Tracks() const { return FTracks; }
    int64_t WeightSum() const { return FWeightSum; }
    int64_t BaseWeight() const { return FBaseWeight; }

    TCheckTrackCallback OnCheckTrack = nullptr;
    TTrackSelectorNotify OnWarning = nullptr;
    TTrackSelectorCheckTerminate OnCheckTerminate = nullptr;
    void *UserData = nullptr; // not owned

private:
    int RandomPick();
    void CheckAllTracks();
    bool CheckTerminate();
    void RecalcWeightSum();
    void RecalcWeights();
    void DecayWeight(int i);
    void MarkSelected(int i);
    void UseAllTracks();
    void SetWarning(const QString &AMessage);
    bool CheckTrack(int AIndex);

    // Weights and their sum are 64-bit: a base weight of 4 x TrackCount summed over a large folder
    // would overflow 32 bits from about 23,000 tracks.
    int64_t FBaseWeight = 0;
    double FTimestamp = 0;
    int64_t FWeightSum = 0;
    TTrackArray FTracks;
    int FTrackCount = -1;
    int FLastSelected = -1;
    QString FLastSelectedWarning;
    bool FIsFirst = false;
    TTrackSelectorAlgo FSelectionAlgo;
    bool FAborted = false;
};
