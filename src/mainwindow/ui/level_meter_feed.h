#pragma once

// The main window's end of the visualisation thread: its two level meters and the now-playing bar's
// spectrum take the values the thread hands over. Started when the window's start-up ends (unless the
// system settings switch the meters off), restarted for another meter source, stopped at the close.

#include "services/settingsui/vis_sink.h"

#include <QObject>

#include <functional>

class TMzLevelGraph2;
class TNowPlayingBar;

class TLevelMeterFeed : public QObject, public IVisSink
{
    Q_OBJECT
public:
    // ARms tells whether the meters show RMS instead of peak levels.
    TLevelMeterFeed(TMzLevelGraph2 *AMeter1, TMzLevelGraph2 *AMeter2, TNowPlayingBar *ABar, std::function<bool()> ARms,
                    QObject *AParent);
    ~TLevelMeterFeed() override;

    // (Re)starts the thread, which re-reads the meter source.
    void Start();
    // Stops the thread and resets both meters.
    void Stop();
    bool Running() const { return FRunning; }

    // IVisSink
    void SetVisLevels(float ALeft, float ARight) override;
    void SetVisSpectrum(const float *AValues, int ACount) override;
    TNPVisMode VisMode() const override;
    bool VisRms() const override;

private:
    TMzLevelGraph2 *FMeters[2];
    TNowPlayingBar *FBar;
    std::function<bool()> FRms;
    bool FRunning = false;
};
