#include "mainwindow/ui/level_meter_feed.h"

#include "audio/device/audio_device.h"
#include "audio/device/level_tap.h"
#include "controls/mz_level_graph.h"
#include "player/core/player_globals.h"

#include <QTimer>

TLevelMeterFeed::TLevelMeterFeed(TMzLevelGraph2 *AMeter1, TMzLevelGraph2 *AMeter2, std::function<bool()> ARms,
                                 QObject *AParent)
    : QObject(AParent), FMeters{AMeter1, AMeter2}, FRms(std::move(ARms)), FTimer(new QTimer(this))
{
    FTimer->setInterval(66);
    connect(FTimer, &QTimer::timeout, this, &TLevelMeterFeed::Tick);
}

TLevelMeterFeed::~TLevelMeterFeed() = default;

void TLevelMeterFeed::Start()
{
    FTap.reset();
    FTimer->start();
}

void TLevelMeterFeed::Stop()
{
    FTimer->stop();
    FTap.reset();
    for (TMzLevelGraph2 *m : FMeters)
        m->Reset();
}

bool TLevelMeterFeed::Running() const { return FTimer->isActive(); }

void TLevelMeterFeed::Tick()
{
    const quint32 mixer = Audio ? Audio->MainMixer() : 0;
    if (!FTap || FTap->Channel() != mixer)
        FTap = std::make_unique<TLevelTap>(mixer);
    const TLevelTap::TLevels levels = FTap->Take(FRms && FRms());
    for (TMzLevelGraph2 *m : FMeters) {
        m->SetLevelL(levels.Left);
        m->SetLevelR(levels.Right);
    }
}
