/*
 * Runs the audio engine's mixer graph, inputs and output devices on the sound library. TAudio
 * builds a main mixer fed by a music mixer and by a split of the mic mixer. A DSP on the main or
 * music mixer fills the samples in place from a dummy chain channel, and optional low- and
 * high-pass filters sit on the main mixer. Each output slot in the system settings gets a splitter
 * of a source mixer and a library output. Slot records live in FOutputs under FSplitterLock, and
 * library calls on their handles are made from copies outside the lock. Device events arrive from
 * the library's watcher thread, reach the registered instance on the main thread, and either
 * reopen a slot or start a delayed reinit thread.
 */
#include "audio/device/audio_device.h"

#include "audio/device/audio_devlists.h"
#include "audio/device/audio_reinit.h"
#include "audio/device/mz_input.h"
#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_sounddevice.h"
#include "core/settings/com_systemini.h"
#include "core/util/mz_utils_thread.h"
#include "core/items/ov_audiohelpers.h"
#include "platform/soundlib/soundlib.h"

#include <QDateTime>
#include <QDir>
#include <QMutex>

#include <chrono>
#include <cmath>

namespace {

// Used by every mixer, split and the dummy chain channel. The music mixer also adds MixerNonStop
// when the settings ask for silence to be produced.
constexpr quint32 kFloatDecode = sl::StreamFlag::Float | sl::StreamFlag::Decode;

// The one instance the device-event hook hands events to.
QMutex g_instanceLock;
// Guarded by g_instanceLock. The constructor sets it, and the destructor clears it only if it
// still points at that object.
TAudio *g_instance = nullptr;

// Written by the mixing thread on every main DSP call. Relaxed ordering is enough because only the
// latest value is read.
std::atomic<qint64> g_lastOutputRequestTick{0};

// A steady clock, so changes to the wall clock never move the tick.
qint64 monotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Settings methods 0 plain (ALSA), 1 shared (PulseAudio; a secondary player's slot on the plain path),
// 2 low-latency (JACK).
sl::Method slMethodOf(const TOutputDevice &d)
{
    // For example, Method 1 on an odRegular slot gives Alsa, and on any other slot type gives
    // Pulse. Unknown methods give None, which leaves the slot closed.
    switch (d.Method) {
    case 0:
        return sl::Method::Alsa;
    case 1:
        return d.DevType == TSoundDevice::odRegular ? sl::Method::Alsa : sl::Method::Pulse;
    case 2:
        return sl::Method::Jack;
    default:
        return sl::Method::None;
    }
}

int libError()
{
    // A last error of 0 becomes Unknown. Otherwise a failure would be stored as InitResult 0,
    // which means success.
    const int e = int(sl::lastError());
    return e == 0 ? int(sl::Error::Unknown) : e;
}

template <typename T>
T check(T AValue)
{
    // A zero handle or false result throws with the library's error code. This covers created
    // handles and outputPlay's result.
    if (!AValue)
        throw EAudioException(libError());
    return AValue;
}

// Two octaves of bandwidth as a filter quality.
constexpr double kFilterQ = 0.6667;

} // namespace

QString OutputSlotName(int ASlot)
{
    // Slots past the named ones get a number, for example slot 9 gives "Device 9".
    static const char *const names[] = {"Main", "Monitor", "Prelisten", "Jingles", "Cart", "Aux1", "Aux2"};
    if (ASlot >= 0 && ASlot < int(std::size(names)))
        return QString::fromLatin1(names[ASlot]);
    return QStringLiteral("Device %1").arg(ASlot);
}

void TSplitter::BufferReset() const
{
    // Each handle is checked because a cleared slot holds 0 in both.
    if (Splitter)
        sl::splitReset(Splitter);
    if (Handle)
        sl::outputReset(Handle);
}

void TSplitter::Clear()
{
    // DevMethod and DevIdx at -1 mark that no device is held, so FreeOutput skips the release.
    // Volume is kept, so a reopened slot returns at its previous level.
    Handle = 0;
    Splitter = 0;
    VolFX = 0;
    InitResult = 0;
    DevMethod = -1;
    DevIdx = -1;
    Source = 0;
}

TAudio::TAudio(TSystemIni *ASystemIni, TAudioErrorCallback AReportErrorCb, TPlayerIni *APlayerIni)
    : FSystemIni(ASystemIni), FPlayerIni(APlayerIni), FReportError(std::move(AReportErrorCb))
{
    // A settings object created here is owned and deleted by the destructor.
    if (!FSystemIni) {
        FSystemIni = new TSystemIni;
        FDefaultSystemIni = true;
    }
    SetSoundDeviceListProvider(&orvanta::AudioDeviceList);
    // Starts the library on the no-sound device at the mixer rate; real devices are opened per
    // slot later.
    sl::deviceInit(sl::kNoSoundDevice, std::uint32_t(FSystemIni->MixerFreq));
    sl::setConfig(sl::Option::VolumeCurveLog, FSystemIni->Lg ? 1 : 0);
    sl::setConfig(sl::Option::AsyncFileBuffer, 131072);
    sl::setConfig(sl::Option::FloatDsp, 1);
    sl::setConfig(sl::Option::UpdatePeriod, 20);
    sl::setConfig(sl::Option::UpdateThreads, 2);
    if (FReportError)
        TMzInput::SetErrorReportCallback(FReportError);
    {
        // Registered before the event handler is set, so the first event already finds this
        // instance.
        QMutexLocker lock(&g_instanceLock);
        g_instance = this;
    }
    sl::setDeviceEventHandler(&TAudio::DeviceEventHook);
    // Both providers capture this object; the destructor withdraws them before anything is freed.
    orvanta::setOutputInitResultsProvider([this] {
        QList<int> results;
        for (const TSplitter &s : Outputs())
            results.append(s.InitResult);
        return results;
    });
    orvanta::setAudioConfigHandler([](int Option, const QByteArray *Value) {
        if (Option == orvanta::acNetProxy)
            sl::setConfigText(sl::TextOption::Proxy, Value ? Value->toStdString() : std::string());
    });
}

TAudio::~TAudio()
{
    // Events already queued and reinit calls still in flight see this flag and return early.
    FDestroying = true;
    sl::setDeviceEventHandler({});
    orvanta::setOutputInitResultsProvider({});
    orvanta::setAudioConfigHandler({});
    {
        QMutexLocker lock(&g_instanceLock);
        if (g_instance == this)
            g_instance = nullptr;
    }
    // The reinit threads call back into this object, so they stop before any output or mixer is
    // freed.
    StopReinitThreads();
    qDeleteAll(FMics);
    FMics.clear();
    qDeleteAll(FLineIns);
    FLineIns.clear();
    // The reporter given here may not outlive this object.
    if (FReportError)
        TMzInput::SetErrorReportCallback(nullptr);
    // Outputs go before the mixers because each splitter reads from a mixer.
    for (int i = 0; i < FOutputs.size(); ++i)
        FreeOutput(i);
    FreeMixers();
    if (FDefaultSystemIni)
        delete FSystemIni;
}

void TAudio::StopReinitThreads()
{
    for (auto &t : FReinit) {
        if (t) {
            orvanta::StopThread(t.get(), -1);
            t.reset();
        }
    }
}

void TAudio::ReportError(const QString &AText) const
{
    if (FReportError)
        FReportError(AText);
}

// ---- inputs ----

void TAudio::InitInputs()
{
    // Mic 0 takes input 0, and line-ins 0 to 2 take inputs 1 to 3.
    InitMic(0, 0);
    InitLine(0, 1);
    InitLine(1, 2);
    InitLine(2, 3);
}

namespace {
void initInputAt(QVector<TMzInput *> &AList, int AIdx, int AInputIdx, TSystemIni *AIni)
{
    // A negative index is ignored. The list grows with null gaps, and an existing input is reused
    // with only its input index changed.
    if (AIdx < 0)
        return;
    if (AList.size() <= AIdx)
        AList.resize(AIdx + 1);
    if (!AList[AIdx])
        AList[AIdx] = new TMzInput(AIni);
    AList[AIdx]->SetInputIdx(AInputIdx);
}
} // namespace

void TAudio::InitMic(int AIdx, int AInputIdx) { initInputAt(FMics, AIdx, AInputIdx, FSystemIni); }
void TAudio::InitLine(int AIdx, int AInputIdx) { initInputAt(FLineIns, AIdx, AInputIdx, FSystemIni); }

void TAudio::FreeMic(int AMicIdx)
{
    // An out-of-range index is ignored. The freed entry stays null, so GetMic returns nullptr for
    // it.
    if (AMicIdx < 0 || AMicIdx >= FMics.size())
        return;
    delete FMics[AMicIdx];
    FMics[AMicIdx] = nullptr;
}

TMzInput *TAudio::GetMic(int Idx) const { return Idx >= 0 && Idx < FMics.size() ? FMics[Idx] : nullptr; }
TMzInput *TAudio::GetLine(int Idx) const { return Idx >= 0 && Idx < FLineIns.size() ? FLineIns[Idx] : nullptr; }

// ---- mixer graph ----

void TAudio::InitMixer()
{
    const auto rate = std::uint32_t(FSystemIni->MixerFreq);
    const quint32 musicFlags = kFloatDecode | (FSystemIni->ProduceSilence ? sl::StreamFlag::MixerNonStop : 0);
    // Any failed creation throws and leaves the handles already made for FreeMixers.
    FMainMixer = check(sl::mixerCreate(rate, 2, kFloatDecode));
    FMusicMixer = check(sl::mixerCreate(rate, 2, musicFlags));
    FMicMixer = check(sl::mixerCreate(rate, 2, kFloatDecode));
    FMicMixerSplit = check(sl::splitCreate(FMicMixer, kFloatDecode));
    // The mic reaches the main mixer only through this split, so its volume alone silences the mic
    // in the local mix.
    if (FSystemIni->MicLocalMute)
        sl::channelSetAttribute(FMicMixerSplit, sl::Attribute::Volume, 0.0f);
    sl::mixerAddChannel(FMainMixer, FMicMixerSplit);
    sl::mixerAddChannel(FMainMixer, FMusicMixer);
    // The dummy stream is the chain whose data the main DSP copies into the mixed samples.
    FMainMixerDSPChan = check(sl::streamCreateDummy(rate, 2, musicFlags));
    SetMainDSP();
    FMixerStart = monotonicMs();
    // Zeroed so AddFilter creates fresh filters from the current settings.
    FLPF = 0;
    AddLPF();
    FHPF = 0;
    AddHPF();
}

void TAudio::FreeMixers()
{
    // Zero handles are skipped, so this also cleans up after a partial InitMixer.
    for (quint32 *h : {&FMainMixer, &FMicMixerSplit, &FMicMixer, &FMusicMixer, &FMainMixerDSPChan}) {
        if (*h)
            sl::channelFree(*h);
        *h = 0;
    }
    // These handles belong to the freed channels, so they are only zeroed.
    FMainDSP = FMainDSPChan = FLPF = FHPF = 0;
}

void TAudio::SetMainDSP()
{
    // With SeparateMicAndMusicDSP the DSP runs on the music mixer alone and the mic bypasses it;
    // otherwise it runs on the whole main mix.
    AttachMainDSP(FSystemIni->SeparateMicAndMusicDSP ? FMusicMixer : FMainMixer);
}

void TAudio::AttachMainDSP(quint32 AChannel)
{
    // The previous DSP is removed from the channel it was set on, so repeated calls leave only one
    // DSP.
    if (FMainDSP)
        sl::channelRemoveDsp(FMainDSPChan, FMainDSP);
    const quint32 chain = FMainMixerDSPChan;
    // Mixing thread: one atomic store and the chain run in place; no lock, no allocation.
    FMainDSP = sl::channelSetDsp(
        AChannel,
        [chain](sl::Handle, sl::Handle, float *samples, std::uint32_t frames, std::uint32_t channels) {
            g_lastOutputRequestTick.store(monotonicMs(), std::memory_order_relaxed);
            sl::channelGetData(chain, samples, frames * channels * std::uint32_t(sizeof(float)));
        },
        2);
    // The channel is remembered only when setting the DSP succeeded, so a later removal targets
    // the right channel.
    FMainDSPChan = FMainDSP ? AChannel : 0;
}

qint64 TAudio::GetLastOutputRequestTick() { return g_lastOutputRequestTick.load(std::memory_order_relaxed); }

void TAudio::AddFilter(quint32 &AHandle, bool AUse, int ACutOff, bool ALowPass)
{
    // Nothing happens before InitMixer has made the main mixer.
    if (!FMainMixer)
        return;
    // A filter is created when wanted and absent, and removed when present and unwanted. A filter
    // that is present and wanted only has its parameters updated.
    if (!AHandle && AUse)
        AHandle = sl::channelSetFx(FMainMixer, ALowPass ? sl::FxType::LowPass : sl::FxType::HighPass, 1000);
    else if (AHandle && !AUse) {
        sl::channelRemoveFx(FMainMixer, AHandle);
        AHandle = 0;
    }
    if (!AHandle)
        return;
    // A cut-off at 0 Hz or beyond the Nyquist frequency would make the filter unstable.
    const double nyquist = FSystemIni->MixerFreq / 2.0;
    sl::FilterParams p;
    // At 44100 Hz the Nyquist frequency is 22050, so the range is 10 to 21609 Hz. A cut-off of 0
    // becomes 10, and one of 30000 becomes 21609.
    p.centerHz = float(std::clamp(double(ACutOff), 10.0, nyquist * 0.98));
    p.q = float(kFilterQ);
    p.gainDb = 0;
    p.channel = -1;
    sl::fxSetParams(AHandle, p);
}

void TAudio::AddLPF()
{
    // This object's own player settings win over the global ones. With neither, the filter is
    // switched off.
    const TPlayerIni *pi = FPlayerIni ? FPlayerIni : PlayerIni;
    AddFilter(FLPF, pi && pi->UseLPF, pi ? pi->LPFCutOffFreq : 0, true);
}

void TAudio::AddHPF()
{
    const TPlayerIni *pi = FPlayerIni ? FPlayerIni : PlayerIni;
    AddFilter(FHPF, pi && pi->UseHPF, pi ? pi->HPFCutOffFreq : 0, false);
}

// The library's mixers always run on (silence without sources), so both settings play the same: nothing
// to change at run time.
void TAudio::UpdateMixerFlags() {}

// ---- outputs ----

void TAudio::SizeOutputs()
{
    // The list only grows. Slots beyond a reduced device count keep their records until they are
    // freed.
    QWriteLocker lock(&FSplitterLock);
    const int n = FSystemIni->OutputDevice->Count();
    if (FOutputs.size() < n)
        FOutputs.resize(n);
}

void TAudio::InitMainOutputs(int AOutDev)
{
    sl::deviceInit(sl::kNoSoundDevice, std::uint32_t(FSystemIni->MixerFreq));
    SizeOutputs();
    const TOutputDevicesList &list = *FSystemIni->OutputDevice;
    for (int i = 0; i < list.Count(); ++i) {
        // AOutDev -1 reopens every mixer-type slot; otherwise only that slot. A Method of -1 frees
        // the slot without reopening it.
        if (AOutDev != -1 && AOutDev != i)
            continue;
        const TOutputDevice *d = list.Items(i);
        if (d->DevType != TSoundDevice::odMixer)
            continue;
        FreeOutput(i);
        if (d->Method != -1)
            InitOutput(i, 0);
    }
}

void TAudio::InitOutput(int AOutDev, quint32 AMixer)
{
    SizeOutputs();
    // An out-of-range slot returns without touching any InitResult.
    if (AOutDev < 0 || AOutDev >= FSystemIni->OutputDevice->Count())
        return;
    TOutputDevice *d = FSystemIni->OutputDevice->Items(AOutDev);
    const int idx = orvanta::ResolveSoundDeviceIdx(*d);
    // The previous values are recorded before the attempt, even if opening then fails.
    d->PrvMethod = d->Method;
    d->PrvDeviceIdx = idx;
    d->PrvChan1 = d->Chan1;
    d->PrvChan2 = d->Chan2;
    const quint32 source = AMixer ? AMixer : FMainMixer;
    int result = 0;
    try {
        const sl::Method m = slMethodOf(*d);
        // The plain path's device 0 is "no sound": the slot stays closed and that is no error.
        if (m != sl::Method::None && !(m == sl::Method::Alsa && idx == sl::kNoSoundDevice))
            OpenCardOutput(AOutDev, source, int(m), idx);
    } catch (const EAudioException &e) {
        result = e.ErrCode();
    }
    QWriteLocker lock(&FSplitterLock);
    FOutputs[AOutDev].InitResult = result;
}

void TAudio::OpenCardOutput(int ASlot, quint32 ASource, int AMethod, int ADeviceIdx)
{
    const TOutputDevice *d = FSystemIni->OutputDevice->Items(ASlot);
    if (ADeviceIdx < 0)
        throw EAudioException(int(sl::Error::Device));
    // The split and the device are taken before the output exists.
    const quint32 split = check(sl::splitCreate(ASource, kFloatDecode));
    const auto method = sl::Method(AMethod);
    sl::deviceAcquire(method, ADeviceIdx);
    int volume;
    {
        // They are stored first so that, if outputCreate or outputPlay throws, FreeOutput can
        // still release them.
        QWriteLocker lock(&FSplitterLock);
        FOutputs[ASlot].Splitter = split;
        FOutputs[ASlot].Source = ASource;
        FOutputs[ASlot].DevMethod = AMethod;
        FOutputs[ASlot].DevIdx = ADeviceIdx;
        // The stored volume is read here, so a level set while the slot was closed applies when it
        // opens.
        volume = FOutputs[ASlot].Volume;
    }
    sl::OutputOptions o;
    o.method = method;
    o.device = ADeviceIdx;
    // Non-positive rate or buffer settings pass 0 to the library.
    o.rate = d->SampleFreq > 0 ? std::uint32_t(d->SampleFreq) : 0;
    o.bufferMs = d->BufSize > 0 ? std::uint32_t(d->BufSize) : 0;
    o.chan1 = d->Chan1;
    o.chan2 = d->Chan2;
    const sl::OutputHandle out = check(sl::outputCreate(split, o));
    {
        QWriteLocker lock(&FSplitterLock);
        FOutputs[ASlot].Handle = out;
    }
    // Volume is a percentage, for example 80 becomes 0.8.
    sl::outputSetVolume(out, float(volume) / 100.0f);
    check(sl::outputPlay(out));
}

void TAudio::FreeOutput(int AOutDev)
{
    // The record is copied and cleared under the lock, and the library frees the handles outside
    // it.
    TSplitter old;
    {
        QWriteLocker lock(&FSplitterLock);
        if (AOutDev < 0 || AOutDev >= FOutputs.size())
            return;
        old = FOutputs[AOutDev];
        FOutputs[AOutDev].Clear();
    }
    if (old.Handle)
        sl::outputFree(old.Handle);
    if (old.Splitter)
        sl::channelFree(old.Splitter);
    // The device closes only when no other slot uses it any more.
    if (old.DevMethod >= 0 && old.DevIdx >= 0)
        sl::deviceRelease(sl::Method(old.DevMethod), old.DevIdx);
}

void TAudio::SetVolume(int AOutDev, int AVolume)
{
    // The handle is read under the read lock and used outside it. The volume is stored even
    // without a handle, so it applies when the slot opens.
    quint32 out = 0;
    {
        QReadLocker lock(&FSplitterLock);
        if (AOutDev < 0 || AOutDev >= FOutputs.size())
            return;
        out = FOutputs[AOutDev].Handle;
    }
    if (out)
        sl::outputSetVolume(out, float(AVolume) / 100.0f);
    QWriteLocker lock(&FSplitterLock);
    FOutputs[AOutDev].Volume = AVolume;
}

TSplitterArray TAudio::Outputs() const
{
    QReadLocker lock(&FSplitterLock);
    // Returns a copy, so callers iterate without holding the lock.
    return FOutputs;
}

void TAudio::ResetDeviceBuffer()
{
    TSplitter s;
    {
        QReadLocker lock(&FSplitterLock);
        // Without a prelisten slot there is nothing to reset.
        if (FOutputs.size() <= osPrelisten)
            return;
        s = FOutputs[osPrelisten];
    }
    s.BufferReset();
}

QString TAudio::OutputDeviceName(int ASlot) const { return OutputSlotName(ASlot); }

void TAudio::LoadBassPlugins(const QString &Folder, bool KeepList)
{
    Q_UNUSED(Folder);
    Q_UNUSED(KeepList);
}

// ---- device loss ----

void TAudio::SetReinitDelays(int ADisabledMs, int AFailedMs)
{
    // The disabled delay applies to Disabled events; the failed delay applies to every other loss.
    FDisabledDelayMs = ADisabledMs;
    FFailedDelayMs = AFailedMs;
}

void TAudio::DeviceEventHook(const sl::DeviceEvent &AEvent)
{
    // Watcher thread: hand the event to the main thread, never wait for it.
    QMutexLocker lock(&g_instanceLock);
    // Once the instance is gone, events are dropped.
    if (!g_instance)
        return;
    // The event is copied into a queued call, so the watcher thread never waits on the main
    // thread.
    QMetaObject::invokeMethod(
        g_instance, [audio = g_instance, ev = AEvent] { audio->HandleDeviceEvent(ev); }, Qt::QueuedConnection);
}

void TAudio::HandleDeviceEvent(const sl::DeviceEvent &AEvent)
{
    if (FDestroying)
        return;
    int slot = -1;
    {
        QReadLocker lock(&FSplitterLock);
        // The slot is found by its output handle. Events for closed or unknown outputs are
        // ignored.
        for (int i = 0; i < FOutputs.size() && slot < 0; ++i)
            if (FOutputs[i].Handle != 0 && FOutputs[i].Handle == AEvent.output)
                slot = i;
    }
    if (slot < 0)
        return;
    const QString devName = QString::fromStdString(AEvent.deviceName);
    if (AEvent.kind == sl::DeviceEventKind::RateChanged) {
        // Playing on at a rate the output was not made for would sound wrong: open it again.
        ReportError(QStringLiteral("Device sample rate changed (%1). Reopening device (%2).")
                        .arg(OutputSlotName(slot), devName));
        quint32 source;
        {
            QReadLocker lock(&FSplitterLock);
            // The source is re-read so that a slot on another mixer reopens on it. The main mixer
            // is passed as 0.
            source = FOutputs[slot].Source;
        }
        FreeOutput(slot);
        InitOutput(slot, source == FMainMixer ? 0 : source);
        return;
    }
    QString text =
        QStringLiteral("Playback device disconnected (%1). Sound processing stopped. ").arg(OutputSlotName(slot));
    // Only the main and monitor slots are retried; a loss on any other slot is just reported.
    const bool reinit = slot == osMain || slot == osMonitor;
    if (reinit)
        text += QStringLiteral("Attempt to reinit device (%1).").arg(devName);
    ReportError(text);
    if (reinit)
        StartReinit(slot,
                    AEvent.kind == sl::DeviceEventKind::Disabled ? FDisabledDelayMs : FFailedDelayMs);
}

void TAudio::StartReinit(int ASlot, int ADelayMs)
{
    auto &t = FReinit[std::size_t(ASlot)];
    // Each slot has at most one reinit thread; a running one is not replaced.
    if (t && t->isRunning())
        return;
    t = std::make_unique<TReinitThread>(this, ASlot, ADelayMs, qMax(FDisabledDelayMs, 10));
    t->start();
}

QString TAudio::DoReinit(int ASlot)
{
    if (FDestroying)
        return QString();
    // Reopens only this slot, and only if it is a mixer-type slot.
    InitMainOutputs(ASlot);
    TSplitter s;
    {
        QReadLocker lock(&FSplitterLock);
        if (ASlot >= FOutputs.size())
            return QString();
        s = FOutputs[ASlot];
    }
    // The error text goes back to the caller for ReportReinitResult. An empty string means
    // success.
    if (s.InitResult != 0)
        return GetAudioErrorText(s.InitResult, true);
    // Reapplies the level the slot had before the loss.
    SetVolume(ASlot, s.Volume);
    return QString();
}

void TAudio::ReportReinitResult(int ASlot, const QString &AErr)
{
    // An empty error reports success; any other text reports the failure.
    if (AErr.isEmpty())
        ReportError(QStringLiteral("Playback device reinitialised (%1).").arg(OutputSlotName(ASlot)));
    else
        ReportError(QStringLiteral("Unable to reinit device: %1").arg(AErr));
}
