/*
 * Starts, stops and feeds the scheduler's DTMF decoder. Update scans the events and either stops
 * the decoder or starts one on a line-input channel or the configured URL. Start replaces any
 * running TDTMFChecker with a new one over the shared digit buffer and delay line. Digits,
 * SourceStatus and SetDelay work on that shared state whether or not a decoder runs.
 */
#include "scheduler/dtmf/dtmf_service.h"

#include "audio/device/audio_device.h"
#include "audio/device/mz_input.h"
#include "core/schedule/schedule.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/util/mz_datetime.h"
#include "player/core/player_globals.h"
#include "platform/soundlib/soundlib.h"
#include "scheduler/events/schedule_list.h"

#include <cmath>

namespace orvanta::dtmf {

TDtmfService::TDtmfService()
    : CreateLineChannel([](int ALine) -> std::uint32_t {
          TMzInput *in = ::Audio ? ::Audio->GetLine(ALine - 1) : nullptr;
          return in ? in->CreateChan(sl::StreamFlag::Decode | sl::StreamFlag::Float) : 0;
      }),
      NowMs([] { return TickCount64(); })
{
}

TDtmfService::~TDtmfService()
{
    Stop();
}

void TDtmfService::Update(const orvanta::scheduler::TScheduleList &AEvents)
{
    bool used = false;
    for (int i = 0; i < AEvents.Count() && !used; ++i)
        used = AEvents.At(i).DTMFOn;
    if (!used) {
        Stop();
    } else if (!FChecker && PlayerIni) {
        switch (PlayerIni->DTMFSource) {
        case 0:
        case 2:
        case 3:
            Start(CreateLineChannel ? CreateLineChannel(PlayerIni->DTMFSource == 0 ? 1 : PlayerIni->DTMFSource) : 0,
                  QString());
            break;
        case 1:
            Start(0, PlayerIni->DTMFUrl);
            break;
        default:
            break;
        }
    }
    FInUse = used;
}

void TDtmfService::Start(std::uint32_t ASourceChan, const QString &ASourceURL)
{
    Stop();
    TDtmfSettings s;
    if (PlayerIni) {
        s.ChannelMode = PlayerIni->DTMFChannelMode;
        s.Threshold = PlayerIni->DTMFThreshold;
    }
    FChecker = std::make_unique<TDTMFChecker>(ASourceChan, ASourceURL, s, FDigits, FDelay);
    // Seconds to samples: a delay of 0.25 gives 250 ms, and 250 * 16000 / 1000 gives 4000 samples.
    FDelay.Resize(PlayerIni ? std::size_t(std::lround(PlayerIni->DTMFDelay * 1000)) * kRate / 1000 : 0);
    FChecker->Start();
}

void TDtmfService::Stop()
{
    FChecker.reset();
}

QString TDtmfService::Digits(bool AClear)
{
    return FDigits.Digits(NowMs ? NowMs() : TickCount64(), AClear);
}

QString TDtmfService::SourceStatus() const
{
    return FChecker ? FChecker->SourceStatus() : QStringLiteral("undefined");
}

void TDtmfService::SetDelay(int AMs)
{
    // Without a decoder 0 is passed, which keeps the line's old length but zeroes it.
    FDelay.Resize(FChecker && AMs > 0 ? std::size_t(AMs) * kRate / 1000 : 0);
}

} // namespace orvanta::dtmf
