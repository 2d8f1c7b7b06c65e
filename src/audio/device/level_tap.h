#pragma once

// The level meters' tap on a channel (the main mixer: the programme as it leaves for the outputs). A DSP
// after every other one measures each block on the mixing thread into atomics only; the reader takes the
// peak or the RMS of what arrived since its previous read.

#include <QtGlobal>

#include <memory>

class TLevelTap
{
public:
    explicit TLevelTap(quint32 AChannel);
    ~TLevelTap();
    TLevelTap(const TLevelTap &) = delete;
    TLevelTap &operator=(const TLevelTap &) = delete;

    quint32 Channel() const { return FChannel; }
    bool Attached() const { return FDsp != 0; }

    struct TLevels
    {
        float Left = 0;
        float Right = 0;
    };
    // Linear levels (1 = full scale) since the last call; zeros when no block arrived.
    TLevels Take(bool ARms);

    struct TShared;

private:
    quint32 FChannel;
    quint32 FDsp = 0;
    std::shared_ptr<TShared> FShared;
};
