/*
 * Implements the sink the visualisation thread writes into. The constructor registers this object
 * as the global sink. Start and Stop switch the settings windows' vis timer. The callbacks copy
 * the levels into both meters and the spectrum into the bar.
 */
#include "mainwindow/ui/level_meter_feed.h"

#include "controls/mz_level_graph.h"
#include "controls/now_playing_bar.h"
#include "services/settingsui/settings_windows.h"

TLevelMeterFeed::TLevelMeterFeed(TMzLevelGraph2 *AMeter1, TMzLevelGraph2 *AMeter2, TNowPlayingBar *ABar,
                                 std::function<bool()> ARms, QObject *AParent)
    : QObject(AParent), FMeters{AMeter1, AMeter2}, FBar(ABar), FRms(std::move(ARms))
{
    orvanta::SetVisSink(this);
}

TLevelMeterFeed::~TLevelMeterFeed()
{
    // The timer is stopped only if this feed is running, and the global sink is cleared only if it
    // still points here, so a newer sink is kept.
    if (FRunning)
        if (ISettingsWindows *w = orvanta::SettingsWindows())
            w->StopVisTimer();
    if (orvanta::VisSink() == this)
        orvanta::SetVisSink(nullptr);
}

void TLevelMeterFeed::Start()
{
    FRunning = true;
    if (ISettingsWindows *w = orvanta::SettingsWindows())
        w->StartVisTimer();
}

void TLevelMeterFeed::Stop()
{
    FRunning = false;
    if (ISettingsWindows *w = orvanta::SettingsWindows())
        w->StopVisTimer();
    // Resetting leaves the meters empty instead of frozen at their last levels.
    for (TMzLevelGraph2 *m : FMeters)
        m->Reset();
}

void TLevelMeterFeed::SetVisLevels(float ALeft, float ARight)
{
    for (TMzLevelGraph2 *m : FMeters) {
        m->SetLevelL(ALeft);
        m->SetLevelR(ARight);
    }
}

void TLevelMeterFeed::SetVisSpectrum(const float *AValues, int ACount)
{
    if (!FBar)
        return;
    // The peak arrays keep their values: they are the bar's business.
    FBar->FFT.resize(ACount);
    // All four arrays get length ACount, but only FFT is overwritten below.
    FBar->FFTPeaks.resize(ACount);
    FBar->FFTFallOff.resize(ACount);
    FBar->FFTPeakStay.resize(ACount);
    for (int i = 0; i < ACount; ++i)
        FBar->FFT[i] = AValues[i];
    FBar->NeedRedraw();
    FBar->update();
}

TNPVisMode TLevelMeterFeed::VisMode() const
{
    return FBar ? FBar->VisMode() : visNone;
}

bool TLevelMeterFeed::VisRms() const
{
    // Gives false when no function was given.
    return FRms && FRms();
}
