/*
 * Starts and stops each streaming output's encoder and routes the broadcast source into it. A DSP
 * on the source channel passes every sample block to FeedTaps. Each output has its own mixer
 * (MixChan), fed by a push stream (SplitChan) in the source's format, and an external encoder
 * program reading that mixer. StartEncoder always stops the output first, then builds the mixer,
 * feed and a paused encoder, and leaves the connection to a TBroadcastInitThrd. StopEncoder tears
 * these down: notification, feed thread, encoder, then the channels.
 */
#include "broadcast/outputs/bo_encoders.h"

#include "audio/device/audio_device.h"
#include "audio/device/mz_input.h"
#include "broadcast/outputs/bo_connect.h"
#include "broadcast/outputs/bo_feed.h"
#include "broadcast/outputs/bo_formats.h"
#include "broadcast/outputs/bo_module.h"
#include "core/settings/basetype_settings.h"
#include "core/util/mz_datetime.h"
#include "core/util/mz_utils_thread.h"
#include "platform/soundlib/soundlib.h"

#include <QFileInfo>

#include <sys/resource.h>

using namespace orvanta::broadcast;

namespace {

constexpr std::uint32_t kDecodeFloat = sl::StreamFlag::Decode | sl::StreamFlag::Float;

// The encoder program: the program folder's "Plugins/" copy when there is one, else the system's.
std::vector<std::string> EncoderArgv(const orvanta::TEncoderFormat &AFormat)
{
    std::vector<std::string> argv;
    if (AFormat.Program.isEmpty())
        return argv;
    QString program = AFormat.Program;
    if (!program.contains(QLatin1Char('/'))) {
        const QFileInfo local(Module().ProgramFolder + QStringLiteral("Plugins/") + program);
        if (local.isFile() && local.isExecutable())
            program = local.filePath();
    }
    argv.push_back(program.toStdString());
    for (const QString &a : AFormat.Args)
        argv.push_back(a.toStdString());
    return argv;
}

} // namespace

void RefreshBroadcastEnabled()
{
    orvanta::BroadcastLocker lock;
    const TBroadcastSettings *s = Module().Settings;
    // Samples stop flowing to the rings while broadcasting is off or its settings are gone.
    SetTapsEnabled(s && s->bEnableBroadcast);
}

// Removes the DSP from the previous channel before moving it. A zero AChannel leaves no DSP
// installed. The lambda forwards every float block to FeedTaps on the audio thread.
void SetBroadcastSourceDSP(quint32 AChannel, quint32 AMicMixer)
{
    orvanta::BroadcastLocker lock;
    TModule &m = Module();
    if (m.SourceChan && m.SourceDSP)
        sl::channelRemoveDsp(m.SourceChan, m.SourceDSP);
    m.SourceDSP = 0;
    m.SourceChan = AChannel;
    m.MicMixer = AMicMixer;
    if (AChannel) {
        m.SourceDSP = sl::channelSetDsp(
            AChannel,
            [](sl::Handle, sl::Handle, float *samples, std::uint32_t frames, std::uint32_t channels) {
                FeedTaps(samples, frames, channels);
            },
            0);
    }
}

void RemoveBroadcastSourceDSP()
{
    orvanta::BroadcastLocker lock;
    TModule &m = Module();
    if (m.SourceChan && m.SourceDSP)
        sl::channelRemoveDsp(m.SourceChan, m.SourceDSP);
    m.SourceDSP = 0;
}

// Source 0 is the main mixer; 1 to 3 select input line ABroadcastSource-1 through a decode-only
// dummy channel. A previous line channel is freed here because this module created it; the main
// mixer never is. A missing line gives channel 0, so no DSP is installed.
void ApplyBroadcastSource(TAudio *AAudio, int ABroadcastSource)
{
    if (!AAudio || ABroadcastSource < 0 || ABroadcastSource > 3)
        return;
    orvanta::BroadcastLocker lock;
    TModule &m = Module();
    if (m.SourceChan && m.SourceIsLine) {
        RemoveBroadcastSourceDSP();
        sl::channelFree(m.SourceChan);
        m.SourceChan = 0;
    }
    m.SourceIsLine = false;
    quint32 chan = AAudio->MainMixer();
    if (ABroadcastSource > 0) {
        TMzInput *line = AAudio->GetLine(ABroadcastSource - 1);
        chan = line ? line->CreateDummyChan(sl::StreamFlag::Decode) : 0;
        m.SourceIsLine = chan != 0;
    }
    SetBroadcastSourceDSP(chan, AAudio->MicMixer());
}

// Replaces the output's push stream. The new one uses the source's rate and channel count, or
// 44100 Hz stereo when no source is known. It is added with downmixing when the mixer's channel
// count differs.
void ResetEncoderFeed(int AIndex)
{
    orvanta::BroadcastLocker lock;
    TBroadcastOutput *o = OutputAt(AIndex);
    if (!o || !o->bEnabled || !o->MixChan)
        return;
    if (o->SplitChan)
        sl::channelFree(o->SplitChan);
    sl::ChannelInfo info;
    if (!sl::channelInfo(Module().SourceChan, info)) {
        info.rate = 44100;
        info.channels = 2;
    }
    o->SplitChan = sl::streamCreatePush(info.rate, info.channels, kDecodeFloat);
    sl::ChannelInfo mix;
    sl::channelInfo(o->MixChan, mix);
    sl::SourceOptions opts;
    if (mix.channels != info.channels)
        opts.flags = sl::SourceFlag::Downmix;
    sl::mixerAddChannel(o->MixChan, o->SplitChan, opts);
    if (auto *t = static_cast<TBroadcastFeedEncoderThrd *>(o->ReaderThrd))
        t->SetSrcChan(o->SplitChan);
}

namespace orvanta::broadcast {

void StopFeedThreadOf(int AIndex)
{
    BroadcastLocker lock;
    TBroadcastOutput *o = OutputAt(AIndex);
    if (!o || !o->ReaderThrd)
        return;
    auto *t = static_cast<TBroadcastFeedEncoderThrd *>(o->ReaderThrd);
    // Clearing the pointer before Stop means only the first caller stops a given thread.
    o->ReaderThrd = nullptr;
    t->Stop();
}

} // namespace orvanta::broadcast

// Order: detach the notification, stop the feed thread, stop the encoder, then free the push
// stream and mixer. All handles end at 0, so the init thread and EncoderNotify treat the output as
// stopped.
void StopEncoder(int AIndex)
{
    orvanta::BroadcastLocker lock;
    TBroadcastOutput *o = OutputAt(AIndex);
    if (!o)
        return;
    RefreshBroadcastEnabled();
    const sl::Handle enc = o->hEncoder;
    if (enc)
        sl::encodeSetNotify(enc, {}); // stopping must raise no reconnect
    StopFeedThreadOf(AIndex);
    // The encoder ends before its channels go: its program is not left writing into a freed mixer.
    if (enc)
        sl::encodeStop(enc);
    if (o->SplitChan)
        sl::channelFree(o->SplitChan);
    if (o->MixChan)
        sl::channelFree(o->MixChan);
    o->SplitChan = 0;
    o->MixChan = 0;
    o->hEncoder = 0;
    o->SetListeners(0);
    o->SetPeakListeners(0);
    o->LastCastTitle.clear();
}

void StartEncoder(int AIndex)
{
    // Stopping happens before this lock is taken; StopEncoder takes its own lock.
    StopEncoder(AIndex);
    orvanta::BroadcastLocker lock;
    TBroadcastOutput *o = OutputAt(AIndex);
    if (!o || !o->bEnabled)
        return;
    TModule &m = Module();
    const orvanta::TEncoderFormat f = orvanta::EncoderFormat(*o, m.Settings->EncLame, m.Settings->CustomEncoders);
    o->LastCastTitle.clear();
    o->EncNotifyObj->FiOutIdx = AIndex;
    // A statistics-only output gets a fixed 44100 Hz stereo mixer and a paused encoder with no
    // program, and no push stream.
    if (o->StatsOnly()) {
        o->MixChan = sl::mixerCreate(44100, 2, kDecodeFloat | sl::StreamFlag::MixerNonStop);
        o->SplitChan = 0;
        o->hEncoder = sl::encodeStart(o->MixChan, {}, sl::EncodeFlag::Pause);
    } else {
        o->MixChan = sl::mixerCreate(std::uint32_t(o->iSampleRate), std::uint32_t(orvanta::MixerChannels(*o)),
                                     kDecodeFloat | sl::StreamFlag::MixerNonStop);
        ResetEncoderFeed(AIndex);
        // When MicLocalMute reports true, a split of the microphone mixer is mixed into the
        // output, and the mixer frees it automatically.
        if (m.MicLocalMute && m.MicMixer && m.MicLocalMute()) {
            const sl::Handle split = sl::splitCreate(m.MicMixer, kDecodeFloat);
            sl::SourceOptions opts;
            opts.flags = sl::SourceFlag::AutoFree;
            if (split)
                sl::mixerAddChannel(o->MixChan, split, opts);
        }
        o->StationLogoSent = false;
        if (!o->IsWMA()) {
            const std::vector<std::string> argv = EncoderArgv(f);
            o->hEncoder = argv.empty() ? 0 : sl::encodeStart(o->MixChan, argv, sl::EncodeFlag::Pause);
            if (!o->hEncoder) {
                // A missing program is reported as a file-open error; any other failure uses
                // soundlib's code. The reconnect timer retries later, and no init thread starts.
                const int code = argv.empty() ? int(sl::Error::FileOpen) : int(sl::lastError());
                o->ConnectError = QStringLiteral("Cannot start encoder for broadcasting (output %1). Error code: %2")
                                      .arg(AIndex + 1)
                                      .arg(code);
                Report(o->ConnectError);
                StartReconnectTimer(o->ReconnectMS, OutputId(o));
                return;
            }
            o->FConnectedTS = TickCount64();
            const int pid = sl::encodeProcessId(o->hEncoder);
            // errno is cleared first because getpriority can legitimately return -1. The encoder
            // process then gets this process's priority.
            errno = 0;
            const int prio = getpriority(PRIO_PROCESS, 0);
            if (pid > 0 && errno == 0)
                setpriority(PRIO_PROCESS, id_t(pid), prio);
            if (f.StandIn)
                Report(QStringLiteral("AAC+ (output %1): no HE-AAC encoder is installed, the AAC encoder is used instead")
                           .arg(AIndex + 1));
        }
    }
    // The init thread picks up the encoder handle set above as the one its attempt belongs to.
    auto *t = new TBroadcastInitThrd(f.ContentType.toLatin1(), AIndex, m.PlayerWindow);
    t->start();
}
