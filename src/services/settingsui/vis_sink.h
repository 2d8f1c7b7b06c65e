#pragma once

// Where the visualisation thread hands its numbers: the main window's level meters and spectrum. The main
// window installs it; with none, the hand-overs do nothing. Main thread only.

#include "core/items/basetype.h"
#include "core/util/service_slot.h"

class IVisSink
{
public:
    virtual ~IVisSink() = default;

    // Linear levels, 1 = full scale.
    virtual void SetVisLevels(float ALeft, float ARight) = 0;
    // Magnitudes, at most 512 of them, each capped at 5.
    virtual void SetVisSpectrum(const float *AValues, int ACount) = 0;
    virtual TNPVisMode VisMode() const = 0;
    // The meters show RMS instead of peak levels.
    virtual bool VisRms() const = 0;
};

namespace orvanta {
// Not owned; nullptr removes it.
inline void SetVisSink(IVisSink *ASink)
{
    ServiceSlot<IVisSink>() = ASink;
}
inline IVisSink *VisSink()
{
    return ServiceSlot<IVisSink>();
}
} // namespace orvanta
