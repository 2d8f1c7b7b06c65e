/*
 * Runs the operator microphone. Start makes a decoding float channel from the custom source or
 * from microphone input 0 and adds it to the microphone mixer. With the sidechain setting it also
 * hooks GateBlock on as a DSP; Stop and the destructor take the channel out again. A music bed
 * file plays in the same mixer, started and faded out as UpdateBedState decides. GateBlock runs on
 * the mixing thread, flips the shared FActive and posts voice notices to the window set by SetWnd.
 */
#include "player/mic/ov_mic.h"

#include "audio/device/audio_device.h"
#include "audio/device/mz_input.h"
#include "audio/engine/audio_msgthread.h"
#include "audio/engine/audio_streammanager.h"
#include "audio/playback/audio_playback.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_systemini.h"
#include "platform/soundlib/soundlib.h"
#include "player/core/player_globals.h"
#include "player/core/player_notices.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

TMicrophone::TMicrophone()
{
    setObjectName(QStringLiteral("Microphone"));
}

TMicrophone::~TMicrophone()
{
    // The channels belong to the mixer; only the gate's callback must not outlive this object.
    if (FMicChan)
        sl::mixerRemoveChannel(FMicChan);
    if (FBedChan)
        sl::mixerRemoveChannel(FBedChan);
}

void TMicrophone::SetChannelSource(TChannelSource ASource, TChannelRelease ARelease)
{
    FSource = std::move(ASource);
    FRelease = std::move(ARelease);
}

bool TMicrophone::HasInput() const
{
    return FSource || (Audio && Audio->GetMic(0));
}

quint32 TMicrophone::NewChannel(quint32 AFlags)
{
    if (FSource)
        return FSource(AFlags);
    return Audio && Audio->GetMic(0) ? Audio->GetMic(0)->CreateChan(AFlags) : 0;
}

void TMicrophone::ReleaseChannel(quint32 AChannel)
{
    // The custom release is used whenever one is set; otherwise the channel goes back to
    // microphone input 0.
    if (FRelease)
        FRelease(AChannel);
    else if (Audio && Audio->GetMic(0))
        Audio->GetMic(0)->FreeChan(AChannel, true);
}

bool TMicrophone::Start()
{
    // Closing first lets a repeated Start replace the running channel.
    CloseMic();
    if (!HasInput() || !Audio || !SystemIni)
        return false;
    // The preamp setting applies to microphone input 0 only, never to a custom source.
    if (!FSource)
        Audio->GetMic(0)->SetAmp(SystemIni->MicPreamp);
    FGateFrames = 0;
    FSoundStart = -1;
    FSilenceStart = -1;
    FMicChan = NewChannel(sl::StreamFlag::Decode | sl::StreamFlag::Float);
    bool result = false;
    if (FMicChan) {
        sl::ChannelInfo info;
        // If the rate cannot be read, the previous rate stays (48000 at first), and the gate's
        // millisecond clock is measured with it.
        if (sl::channelInfo(FMicChan, info) && info.rate > 0)
            FRate = info.rate;
        // The microphone starts open; with the gate on, it closes once silence has lasted longer
        // than the release time.
        FActive = true;
        if (SystemIni->MicSidechain)
            sl::channelSetDsp(
                FMicChan,
                [this](sl::Handle, sl::Handle AChan, float *ASamples, std::uint32_t AFrames, std::uint32_t AChannels) {
                    GateBlock(AChan, ASamples, AFrames, AChannels);
                },
                0);
        sl::splitReset(Audio->MicMixer());
        sl::SourceOptions opts;
        opts.flags = sl::SourceFlag::AutoFree;
        sl::mixerAddChannel(Audio->MicMixer(), FMicChan, opts);
        if (StateCallback)
            StateCallback(1);
        result = true;
    }
    // A channel that could not be made leaves the microphone inactive.
    UpdateBedState(MainPlayer && MainPlayer->StreamManager() && MainPlayer->StreamManager()->IsMusic());
    if (result && FBedState && FActive)
        StartBed();
    return result;
}

void TMicrophone::Stop()
{
    CloseMic();
    StopBed();
}

void TMicrophone::CloseMic()
{
    if (StateCallback)
        StateCallback(0);
    FActive = false;
    if (FMicChan) {
        sl::mixerRemoveChannel(FMicChan);
        ReleaseChannel(FMicChan);
    }
    FMicChan = 0;
}

void TMicrophone::UpdateBedState(bool AMusicPlaying)
{
    // The bed is wanted unless music plays and the bed is set to play only without music. With
    // that setting on, music starting stops the bed, and music stopping starts it again while the
    // microphone is open.
    FBedState = !(AMusicPlaying && SystemIni && SystemIni->MicBedWhenNoMusicOnly);
    if (FBedState && FActive)
        StartBed();
    else
        StopBed();
}

float TMicrophone::BedLevelFactor(int ALevelDb)
{
    // Converts decibels to an amplitude factor, 10^(dB/20): -6 gives about 0.50, 0 gives 1, and 60
    // is clamped to 50, about 316.
    return float(std::pow(10.0, std::clamp(ALevelDb, -50, 50) / 20.0));
}

void TMicrophone::StartBed()
{
    StopBed();
    if (!SystemIni || !SystemIni->MicUseBed || !Audio)
        return;
    const sl::Handle bed = sl::streamCreateFile(SystemIni->MicBedFN.toStdString(), 0, 0,
                                                sl::StreamFlag::Decode | sl::StreamFlag::Float);
    if (!bed)
        return;
    FBedChan = bed;
    // The bed starts silent and slides to full volume over MicBedFadeIn ms, with a negative value
    // counting as 0. The DSP below applies the level as a factor captured now, so a changed
    // MicBedLevel only takes effect at the next StartBed.
    sl::channelSetAttribute(bed, sl::Attribute::Volume, 0.0f);
    sl::channelSlideAttribute(bed, sl::Attribute::Volume, 1.0f, std::uint32_t(qMax(0, SystemIni->MicBedFadeIn)));
    const float factor = BedLevelFactor(SystemIni->MicBedLevel);
    sl::channelSetDsp(
        bed,
        [factor](sl::Handle, sl::Handle, float *ASamples, std::uint32_t AFrames, std::uint32_t AChannels) {
            for (std::uint32_t i = 0; i < AFrames * AChannels; ++i)
                ASamples[i] *= factor;
        },
        0);
    sl::SourceOptions opts;
    opts.flags = sl::SourceFlag::AutoFree;
    sl::mixerAddChannel(Audio->MicMixer(), bed, opts);
}

void TMicrophone::StopBed()
{
    if (!FBedChan)
        return;
    const sl::Handle bed = FBedChan;
    // FBedChan is cleared at once so that a new bed can start while this one fades out.
    FBedChan = 0;
    const int fade = SystemIni ? qMax(0, SystemIni->MicBedFadeOut) : 0;
    sl::channelSlideAttribute(bed, sl::Attribute::Volume, 0.0f, std::uint32_t(fade));
    // Faded to silence, the bed leaves the mixer.
    QTimer::singleShot(fade + 50, this, [bed] {
        sl::mixerRemoveChannel(bed);
        sl::channelFree(bed);
    });
}

void TMicrophone::GateBlock(quint32 AChan, const float *ASamples, std::uint32_t AFrames, std::uint32_t AChannels)
{
    float peak = 0.0f;
    for (std::uint32_t i = 0; i < AFrames * AChannels; ++i)
        peak = std::max(peak, std::fabs(ASamples[i]));
    const TSystemIni &ini = *SystemIni;
    // Converts the threshold from dB to amplitude: -40 dB gives 0.01.
    const float threshold = float(std::pow(10.0, ini.MicSidechainThreshold / 20.0));
    // now is the start of this block in ms of microphone samples: at 48000 Hz, after 96000 frames
    // it is 2000.
    const std::int64_t now = FGateFrames * 1000 / FRate;
    FGateFrames += AFrames;
    int v = -1;
    if (FActive.load(std::memory_order_relaxed)) {
        // While open, the first block below the threshold starts the silence timer and any louder
        // block clears it; a peak exactly at the threshold does neither. With a 500 ms release, a
        // silence starting at 2000 closes the microphone at the first block that starts after
        // 2500.
        if (threshold > peak && FSilenceStart < 0)
            FSilenceStart = now;
        if (peak > threshold)
            FSilenceStart = -1;
        if (FSilenceStart >= 0 && now - FSilenceStart > ini.MicSidechainRelease)
            v = 0;
    } else {
        // While closed, the first loud block starts the sound timer and later quiet blocks do not
        // clear it. The microphone opens at the first block that starts more than the attack time
        // after that loud block.
        if (peak > threshold && FSoundStart < 0)
            FSoundStart = now;
        if (FSoundStart >= 0 && now - FSoundStart > ini.MicSidechainAttack)
            v = 1;
    }
    if (v < 0)
        return;
    FSoundStart = -1;
    FSilenceStart = -1;
    FActive.store(v == 1, std::memory_order_relaxed);
    if (const quintptr wnd = FWnd.load())
        orvanta::PostEngineNotice(wnd, orvanta::player::TMicVoice{v != 0});
    const int fade = v == 1 ? ini.MicSidechainFadeIn : ini.MicSidechainFadeOut;
    // The volume slides to 1 over the sidechain fade-in when opening, or to 0 over the fade-out
    // when closing; negative fades count as 0.
    sl::channelSlideAttribute(AChan, sl::Attribute::Volume, float(v), std::uint32_t(qMax(0, fade)));
}
