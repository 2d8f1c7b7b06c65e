/*
 * Shares capture devices among inputs. Each TMzInput finds a TInputSrc by a key built from its
 * input entry's device settings, so inputs with equal settings use one source. A source opens the
 * device with its first channel and closes it when the last goes, unless the entry asks to keep it
 * alive. Channels are library streams on the device, and each carries a free-sync that queues its
 * removal to the main thread. g_allInputs and g_inputSources are process-wide and let sources that
 * no input points at be deleted.
 */
#include "audio/device/mz_input.h"

#include "audio/device/audio_devlists.h"

#include "core/settings/com_playerini.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_sounddevice.h"
#include "core/settings/com_systemini.h"
#include "core/items/ov_audiohelpers.h"
#include "platform/soundlib/soundlib.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

// Every live TMzInput, added by its constructor and removed by its destructor.
QVector<TMzInput *> g_allInputs;
QVector<TInputSrc *> g_inputSources;
std::function<void(const QString &)> g_errorCallback;

// Appends the library's last error code and its text. With no callback set, it throws instead of
// reporting.
void reportInputError(const QString &AText)
{
    const int code = int(sl::lastError());
    const QString msg = QStringLiteral("%1: %2 (%3)").arg(AText).arg(code).arg(GetAudioErrorText(code, true));
    if (!g_errorCallback)
        throw EInputAudioException("Error callback not set (input).");
    g_errorCallback(msg);
}

// Null for any index outside the entry list, negative ones included.
TInputDevice *entryOf(TSystemIni &AIni, int AIdx)
{
    return AIdx >= 0 && AIdx < AIni.Inputs->Count() ? AIni.Inputs->Items(AIdx) : nullptr;
}

sl::Method slMethod(int AMethod)
{
    switch (AMethod) {
    case 0:
        return sl::Method::Alsa;
    case 1:
        return sl::Method::Pulse;
    case 2:
        return sl::Method::Jack;
    default:
        return sl::Method::None;
    }
}

void freeOrphanSources()
{
    for (int i = g_inputSources.size() - 1; i >= 0; --i) {
        TInputSrc *src = g_inputSources[i];
        const bool used = std::any_of(g_allInputs.begin(), g_allInputs.end(),
                                      [src](const TMzInput *in) { return in->Input() == src; });
        if (!used) {
            g_inputSources.remove(i);
            delete src;
        }
    }
}

} // namespace

// Seven values, each right-aligned in 8 characters, give a 56-character key. A missing entry gives
// an empty key, so all inputs on missing entries match the same source.
QString InputDeviceHash(TSystemIni &AIni, int AInputIdx)
{
    const TInputDevice *d = entryOf(AIni, AInputIdx);
    if (!d)
        return QString();
    QString key;
    for (const int v : {d->Chan1, d->Chan2, orvanta::ResolveSoundDeviceIdx(*d), d->Method, int(d->Stereo), int(d->EventDriven),
                        int(d->KeepAlive)})
        key += QStringLiteral("%1").arg(v, 8);
    return key;
}

int orvanta::inputSourceCount() { return g_inputSources.size(); }

// ---- source ----

TInputSrc::TInputSrc(TSystemIni *AIni) : FIni(AIni) {}

// A channel is freed only when its sync could be removed; the wait lets a queued free notice drain
// first.
TInputSrc::~TInputSrc()
{
    CloseDevice();
    for (const TChan &c : std::as_const(FChanList))
        if (sl::channelRemoveSync(c.Chan, c.Sync))
            sl::channelFree(c.Chan);
    // A freed-channel notice already on its way must not reach a gone source.
    sl::waitSyncDelivery(1000);
}

void TInputSrc::SetInputIdx(int AValue)
{
    TInputSrcBase::SetInputIdx(AValue);
    FHash = InputDeviceHash(*FIni, AValue);
}

// The library gets the value clamped to -50..50.
void TInputSrc::SetAmp(int AValue)
{
    TInputSrcBase::SetAmp(AValue);
    if (FIn)
        sl::inputSetAmp(FIn, float(std::clamp(AValue, -50, 50)));
}

// Only low-latency (method 2) entries honour KeepAlive.
bool TInputSrc::KeepAlive() const
{
    const TInputDevice *d = entryOf(*FIni, FInputIdx);
    return d && d->Method == 2 && d->KeepAlive;
}

// Failures are reported rather than thrown and leave FDeviceInitialized false. An unknown method
// returns silently after FRecDev and FRecApi are recorded.
void TInputSrc::OpenDevice()
{
    if (KeepAlive() && FDeviceInitialized)
        return;
    const TInputDevice *d = entryOf(*FIni, FInputIdx);
    FDeviceInitialized = false;
    FRecDev = d ? orvanta::ResolveSoundDeviceIdx(*d) : -1;
    FRecApi = d ? d->Method : -1;
    try {
        if (FRecDev < 0)
            throw EInputAudioException("Input device error: No input device selected");
        const sl::Method m = slMethod(FRecApi);
        if (m == sl::Method::None)
            return;
        sl::InputOptions o;
        o.method = m;
        o.device = FRecDev;
        // Only the plain API is given a rate, the mixer frequency; 0 leaves the rate to the
        // device.
        o.rate = m == sl::Method::Alsa ? std::uint32_t(FIni->MixerFreq) : 0;
        if (m == sl::Method::Jack) {
            o.chan1 = d->Chan1;
            o.chan2 = d->Chan2;
        } else {
            o.chan1 = 0;
            o.chan2 = d->Stereo || m == sl::Method::Pulse ? 1 : -1;
            // A mono entry on a stereo shared device carries its left channel on both sides.
            o.leftOnBoth = !d->Stereo && m == sl::Method::Pulse;
        }
        FIn = sl::inputCreate(o);
        if (!FIn) {
            static const char *const texts[] = {"Recording device init error", "WASAPI input device init error",
                                                "ASIO input device init error"};
            throw EInputAudioException(texts[FRecApi]);
        }
        sl::InputFormat f;
        if (!sl::inputFormat(FIn, f)) {
            sl::inputFree(FIn);
            FIn = 0;
            throw EInputAudioException("Unable to use the device");
        }
        FRate = int(f.rate);
        FChannels = int(f.channels);
        sl::inputSetAmp(FIn, float(std::clamp(Amp(), -50, 50)));
        const TPlayerIni *pi = PlayerIni;
        // MicPrebuffer × rate counts frames, each channels × 4 bytes: 4800 frames of stereo give
        // 38400 bytes. Low-latency devices do not prebuffer.
        FPrebufferBytes = m == sl::Method::Jack || !pi
                              ? 0
                              : qint64(pi->MicPrebuffer * FRate) * FChannels * qint64(sizeof(float));
        FDeviceInitialized = true;
    } catch (const EInputAudioException &e) {
        reportInputError(QStringLiteral("Input: %1").arg(QString::fromUtf8(e.what())));
    }
}

void TInputSrc::CloseDevice()
{
    if (FIn)
        sl::inputFree(FIn);
    FIn = 0;
    FDeviceInitialized = false;
}

// Caps the target at one second of the stream, then polls at most 301 times, 1 ms apart, until
// more than the target is queued or the queue reports an error.
void TInputSrc::WaitPrebuffer(quint32 AStream)
{
    FPrebufferBytes = std::clamp<qint64>(FPrebufferBytes, 0, sl::channelSecondsToBytes(AStream, 1.0));
    for (int i = 0; i <= 300; ++i) {
        const qint64 queued = sl::streamQueued(AStream);
        if (queued < 0 || queued > FPrebufferBytes)
            return;
        QThread::msleep(1);
    }
}

// The first channel opens the device. If that left no stream, 0 is returned silently since
// OpenDevice already reported; a failure on a later channel is reported.
quint32 TInputSrc::GetNewChan(TMzInput *S, quint32 Flags, bool Dummy)
{
    if (FChanList.isEmpty())
        OpenDevice();
    try {
        quint32 stream = 0;
        if (FDeviceInitialized) {
            // A dummy channel takes its place in the input's chain: its effects change the block in place
            // for the channels made after it.
            stream = Dummy ? sl::inputAddDummyStream(FIn, Flags | sl::StreamFlag::Float)
                           : sl::inputAddStream(FIn, Flags | sl::StreamFlag::Float);
        }
        if (!stream) {
            if (!FChanList.isEmpty())
                throw EInputAudioException("Unable to init channel");
            return 0;
        }
        TChan c;
        c.Chan = stream;
        c.Obj = S;
        c.Dummy = Dummy;
        // The consumer freeing its stream reaches the list on the main thread; dropped once we are gone.
        c.Sync = sl::channelSetSync(stream, sl::SyncType::Free, 0, 0, [this](sl::Handle, sl::Handle ch, std::uint32_t) {
            QMetaObject::invokeMethod(this, [this, ch] { StopChan(ch, true); }, Qt::QueuedConnection);
        });
        FChanList.append(c);
        if (!Dummy)
            WaitPrebuffer(stream);
        return stream;
    } catch (const EInputAudioException &e) {
        reportInputError(QStringLiteral("Input %1").arg(QString::fromUtf8(e.what())));
        return 0;
    }
}

// DelOnly drops the entry without touching the stream, which its consumer already freed. The
// device closes once the list is empty, even when C was not found.
void TInputSrc::StopChan(quint32 C, bool DelOnly)
{
    const auto it = std::find_if(FChanList.begin(), FChanList.end(), [C](const TChan &c) { return c.Chan == C; });
    if (it != FChanList.end()) {
        if (!DelOnly) {
            sl::channelRemoveSync(C, it->Sync);
            if (FIn)
                sl::inputRemoveStream(FIn, C);
            sl::channelFree(C);
        }
        FChanList.erase(it);
    }
    if (FChanList.isEmpty() && !KeepAlive())
        CloseDevice();
}

// The stream leaves the device, and a non-dummy one gets its end mark so the consumer can drain
// what is queued. The entry stays until the free-sync removes it.
void TInputSrc::StopChanDelayed(quint32 C)
{
    for (TChan &c : FChanList) {
        if (c.Chan != C)
            continue;
        c.StopFlag = true;
        if (FIn)
            sl::inputRemoveStream(FIn, C);
        if (!c.Dummy)
            sl::streamPutData(C, nullptr, 0, true);
        return;
    }
}

// Handles are collected first because StopChan erases from FChanList.
void TInputSrc::StopAllChans(TMzInput *AInput)
{
    QVector<quint32> chans;
    for (const TChan &c : std::as_const(FChanList))
        if (c.Obj == AInput)
            chans.append(c.Chan);
    for (const quint32 c : chans)
        StopChan(c, false);
}

// ---- input ----

TMzInput::TMzInput(TSystemIni *AIni) : FIni(AIni) { g_allInputs.append(this); }

// Unregisters before the orphan sweep, so this input's source can be deleted when no other input
// uses it.
TMzInput::~TMzInput()
{
    StopAll();
    g_allInputs.removeAll(this);
    FInput = nullptr;
    freeOrphanSources();
}

void TMzInput::SetErrorReportCallback(std::function<void(const QString &)> ACallback)
{
    g_errorCallback = std::move(ACallback);
}

void TMzInput::StopAll()
{
    if (FInput)
        FInput->StopAllChans(this);
}

// An unchanged key on a bound source does nothing. Otherwise this input's channels stop, an
// existing source with the key is reused or a new one is made, and the old source is deleted if it
// became an orphan.
void TMzInput::SetInputIdx(int Value)
{
    FInputIdx = Value;
    const QString key = InputDeviceHash(*FIni, Value);
    if (key == FInputHash && FInput)
        return;
    StopAll();
    FInputHash = key;
    FInput = nullptr;
    for (TInputSrc *src : std::as_const(g_inputSources)) {
        if (src->Hash() == key) {
            FInput = src;
            break;
        }
    }
    if (!FInput) {
        auto *src = new TInputSrc(FIni);
        src->SetInputIdx(Value);
        g_inputSources.append(src);
        FInput = src;
    }
    freeOrphanSources();
}

void TMzInput::SetAmp(int ADb)
{
    if (FInput)
        FInput->SetAmp(ADb);
}

quint32 TMzInput::CreateChan(quint32 Flags) { return FInput ? FInput->GetNewChan(this, Flags, false) : 0; }
quint32 TMzInput::CreateDummyChan(quint32 Flags) { return FInput ? FInput->GetNewChan(this, Flags, true) : 0; }

// Delayed leaves the entry for the free-sync to remove; otherwise the stream is freed now.
void TMzInput::FreeChan(quint32 C, bool Delayed)
{
    if (!FInput)
        return;
    if (Delayed)
        FInput->StopChanDelayed(C);
    else
        FInput->StopChan(C, false);
}
