#pragma once

// Touch-tone recognition on 16 kHz mono audio: the 512-point magnitude spectrum of one 32 ms frame, the
// tone-pair test with its noise floor, strength and twist limits, and the received digits of the last
// 1.5 s. Pure code: the decoder thread feeds it, the scheduler reads the digits.

#include "core/util/real_fft.h"

#include <QString>

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace orvanta::dtmf {

inline constexpr int kRate = 16000;
inline constexpr int kFftSize = 512;
inline constexpr int kBins = kFftSize / 2;
inline constexpr qint64 kDigitLifeMs = 1500;
// Indexed by column * 4 + row.
inline constexpr char kDigitTable[] = "147*2580369#ABCD";

// Magnitudes of a Hann-windowed 512-point real FFT: a sine of amplitude A centred on a bin gives A / 2
// there. AIn: 512 samples; AOut: 256 magnitudes.
class TFft512 : public TRealFft
{
public:
    TFft512() : TRealFft(kFftSize) {}
};

// The tone pair of one frame: -1/-1 when none. AThreshold: the least magnitude a tone needs.
struct TTonePair
{
    int Col = -1;
    int Row = -1;
};
TTonePair DetectTonePair(const float *AMagnitudes, double AThreshold);

// One received digit: when (tick count, ms) and where in the analysed audio (s) it was recognised.
struct TDet
{
    qint64 TS = 0;
    double Pos = 0;
    char c = 0;
};

// The received digits, oldest first, shared by the decoder thread and the main thread.
class TDigitBuffer
{
public:
    void Add(const TDet &ADet);
    // The digits not older than 1500 ms at ANowMs (older ones are dropped); AClear empties the list after.
    QString Digits(qint64 ANowMs, bool AClear);
    // The last digits received since the last Clear (at most kHistoryMax), with times.
    std::vector<TDet> All() const;
    void Clear();

    static constexpr std::size_t kHistoryMax = 256;

private:
    mutable std::mutex FLock;
    std::deque<TDet> FDigits;
    std::vector<TDet> FHistory;
};

// The frame-by-frame detector: a held tone yields one digit, a pause between two presses two.
class TToneDetector
{
public:
    explicit TToneDetector(double AThreshold) : FThreshold(AThreshold) {}
    // One 512-sample frame; returns the recognised digit when a new pair starts, else 0.
    char Frame(const float *ASamples);

private:
    TFft512 FFft;
    std::array<float, kBins> FMag{};
    double FThreshold;
    int FCol = -1, FRow = -1;
};

// The delay line: the analysed audio is the source as it was AMs earlier. Resizing zeroes it.
class TDelayLine
{
public:
    // ASamples: the line's length in samples; a length of 0 keeps the old length (zeroed).
    void Resize(std::size_t ASamples);
    void Process(float *ASamples, std::size_t ACount);
    std::size_t Length() const;

private:
    mutable std::mutex FLock;
    std::vector<float> FLine;
    std::size_t FPos = 0;
};

} // namespace orvanta::dtmf
