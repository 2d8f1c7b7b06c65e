#pragma once

// Feeds the main window's two level meters from the programme: a tap on the main mixer, read on the main
// thread about every 66 ms. Started when the window's start-up ends (unless the system settings switch
// the meters off), stopped at the close; a re-initialised sound layer gets a new tap.

#include <QObject>

#include <functional>
#include <memory>

class QTimer;
class TLevelTap;
class TMzLevelGraph2;

class TLevelMeterFeed : public QObject
{
    Q_OBJECT
public:
    // ARms tells, at every read, whether the meters show RMS instead of peak levels.
    TLevelMeterFeed(TMzLevelGraph2 *AMeter1, TMzLevelGraph2 *AMeter2, std::function<bool()> ARms, QObject *AParent);
    ~TLevelMeterFeed() override;

    void Start();
    // Stops and resets both meters.
    void Stop();
    bool Running() const;
    // One read, as the timer does it.
    void Tick();

private:
    TMzLevelGraph2 *FMeters[2];
    std::function<bool()> FRms;
    QTimer *FTimer;
    std::unique_ptr<TLevelTap> FTap;
};
