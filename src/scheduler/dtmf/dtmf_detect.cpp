/*
 * Turns one frame's magnitude spectrum into a DTMF digit, keeps decoded digits with their times,
 * and delays the decoder's audio. Frame reports a digit only when the tone pair changes. The digit
 * buffer and the delay line each lock their own mutex, because the reader thread writes to them
 * while other threads read.
 */
#include "scheduler/dtmf/dtmf_detect.h"

#include <cmath>
#include <numbers>

namespace orvanta::dtmf {

namespace {

constexpr int kRowBins[4] = {22, 25, 27, 30};   // 697, 770, 852, 941 Hz at 31.25 Hz per bin
constexpr int kColBins[4] = {39, 43, 47, 52};   // 1209, 1336, 1477, 1633 Hz
constexpr double kTwist = 2.2;

// The strongest of four (the first of equal values), when it exceeds three times each other and the floor.
int strongest(const float (&AMag)[4], float AFloor)
{
    int best = 0;
    for (int i = 1; i < 4; ++i)
        if (AMag[i] > AMag[best])
            best = i;
    // The best value must exceed the floor and be more than three times each other value. For
    // example, {0.1, 0.5, 0.1, 0.2} fails because 0.5 is not above 0.6.
    if (!(AMag[best] > AFloor))
        return -1;
    for (int i = 0; i < 4; ++i)
        if (i != best && !(AMag[best] > 3 * AMag[i]))
            return -1;
    return best;
}

} // namespace

TTonePair DetectTonePair(const float *AMagnitudes, double AThreshold)
{
    float sum = 0;
    for (int k = 8; k <= kBins - 11; ++k)
        sum += AMagnitudes[k];
    float floor = sum / float(kBins - 1);
    if (AThreshold > floor)
        floor = float(AThreshold);
    float col[4], row[4];
    for (int i = 0; i < 4; ++i) {
        col[i] = AMagnitudes[kColBins[i]];
        row[i] = AMagnitudes[kRowBins[i]];
    }
    const int c = strongest(col, floor);
    if (c < 0)
        return {};
    const int r = strongest(row, floor);
    if (r < 0 || col[c] == 0 || row[r] == 0)
        return {};
    // Each tone must be under 2.2 times the other: 0.3 and 0.2 pass (1.5), while 0.5 and 0.2 fail
    // (2.5).
    if (!(col[c] / row[r] < kTwist) || !(row[r] / col[c] < kTwist))
        return {};
    return {c, r};
}

char TToneDetector::Frame(const float *ASamples)
{
    FFft.Magnitudes(ASamples, FMag.data());
    const TTonePair p = DetectTonePair(FMag.data(), FThreshold);
    if (p.Col < 0) {
        // A frame with no tone pair resets the state, so the same key pressed again after a gap is
        // reported again.
        FCol = FRow = -1;
        return 0;
    }
    if (p.Col == FCol && p.Row == FRow)
        return 0;
    FCol = p.Col;
    FRow = p.Row;
    return kDigitTable[FCol * 4 + FRow];
}

void TDigitBuffer::Add(const TDet &ADet)
{
    std::lock_guard<std::mutex> g(FLock);
    FDigits.push_back(ADet);
    // Bounded: the decoder runs for months.
    if (FHistory.size() >= kHistoryMax)
        FHistory.erase(FHistory.begin());
    FHistory.push_back(ADet);
}

QString TDigitBuffer::Digits(qint64 ANowMs, bool AClear)
{
    std::lock_guard<std::mutex> g(FLock);
    // Only FDigits ages out here; FHistory keeps the entries.
    while (!FDigits.empty() && ANowMs - FDigits.front().TS > kDigitLifeMs)
        FDigits.pop_front();
    QString s;
    for (const TDet &d : FDigits)
        s += QLatin1Char(d.c);
    if (AClear)
        FDigits.clear();
    return s;
}

std::vector<TDet> TDigitBuffer::All() const
{
    std::lock_guard<std::mutex> g(FLock);
    return FHistory;
}

void TDigitBuffer::Clear()
{
    std::lock_guard<std::mutex> g(FLock);
    FDigits.clear();
    FHistory.clear();
}

void TDelayLine::Resize(std::size_t ASamples)
{
    std::lock_guard<std::mutex> g(FLock);
    if (ASamples > 0)
        FLine.assign(ASamples, 0.0f);
    else
        std::fill(FLine.begin(), FLine.end(), 0.0f);
    FPos = 0;
}

void TDelayLine::Process(float *ASamples, std::size_t ACount)
{
    std::lock_guard<std::mutex> g(FLock);
    const std::size_t n = FLine.size();
    if (n == 0)
        return;
    for (std::size_t i = 0; i < ACount; ++i) {
        // Each sample trades places with the one stored n samples earlier. With n = 3 and a silent
        // line, the input 1, 2, 3, 4 comes out as 0, 0, 0, 1.
        std::swap(ASamples[i], FLine[FPos]);
        if (++FPos == n)
            FPos = 0;
    }
}

std::size_t TDelayLine::Length() const
{
    std::lock_guard<std::mutex> g(FLock);
    return FLine.size();
}

} // namespace orvanta::dtmf
