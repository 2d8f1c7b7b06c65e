/*
 * Turns audio error codes into text, converts between amplitude and decibels, reads replay-gain
 * tag text and reports the state of the output devices. Two callbacks, the output-result provider
 * and the audio configuration handler, are installed through the setters in orvanta and guarded by
 * HookLock. ReportDeviceInitErrors and ApplyProxySettings take a copy under that lock and do
 * nothing while the callback is unset. GetEntryReplayGain hands the entry's two tag texts to
 * replayGainFromTexts, which picks one by mode and parses it with ParseReplayGainText.
 */
#include "core/items/ov_audiohelpers.h"

#include "core/items/basetype.h"
#include "core/settings/com_settingsglobals.h"
#include "core/settings/com_sounddevice.h"
#include "core/settings/com_systemini.h"
#include "core/util/mz_utils_msgbox.h"
#include "core/items/ov_macros.h"

#include <QMutex>

#include <algorithm>
#include <cmath>

namespace {

struct ErrorText
{
    int Code;
    const char *Text;
};

// 2..48 are the audio library's codes, 1002 and 2100 those of its media and casting add-ons, the rest the
// special engines' own codes.
constexpr ErrorText ErrorTexts[] = {
    {2, "unable to open the file/invalid server address"},
    {3, "unable to find a free sound driver"},
    {5, "invalid handle"},
    {6, "unsupported sample format"},
    {17, "no audio track present"},
    {19, "illegal type"},
    {20, "illegal parameter, please check settings"},
    {23, "wrong device selected, please check settings"},
    {25, "illegal sample rate"},
    {27, "the stream is not a file stream"},
    {37, "data not available"},
    {39, "a sufficient DirectX version is not installed"},
    {40, "network timeout"},
    {41, "unsupported file format"},
    {42, "unavailable speaker"},
    {44, "codec is not available/supported"},
    {46, "the device is busy"},
    {48, "unsupported protocol"},
    {900, "teaser error"},
    {901, "teaser syntax invalid"},
    {902, "too few upcoming tracks"},
    {1002, "invalid user name/password"},
    {2100, "invalid password"},
    {3002, "hour file not found"},
    {3003, "minute file not found"},
    {4001, "unable to load video playback plugin"},
    {4002, "unable to initialize video playback"},
    {4003, "unable to initialize video media"},
    {4004, "unable to initialize video player"},
};

// Indexed by output slot; deviceInitErrorLines names any slot past the end of this list by its
// number.
const char *const OutputSlotNames[] = {"Main", "Monitor", "Prelisten", "Jingles", "Cart", "Aux1", "Aux2"};

// Bound in dB for a parsed gain: "150 dB" gives 100, "-250" gives -100.
constexpr double ReplayGainLimit = 100.0;

QMutex HookLock;
std::function<QList<int>()> OutputInitResults;
std::function<void(int, const QByteArray *)> AudioConfigHandler;

// Copies the callback while HookLock is held, so the caller invokes its copy after the lock is
// released and a concurrent setter cannot replace it mid-call.
template <typename T>
T hook(const T &Value)
{
    QMutexLocker lock(&HookLock);
    return Value;
}

// A slot beyond the list counts as no device. The device index is passed only for the
// audio-library method; other methods get -1 and are judged by method alone.
bool slotHasNoDevice(const TOutputDevicesList &Outputs, int Slot)
{
    if (Slot >= Outputs.Count())
        return true;
    const auto *d = static_cast<const TOutputDevice *>(Outputs.Items(Slot));
    return orvanta::isNoRealOutDevice(d->Method, d->Method == orvanta::omAudioLibrary ? d->DeviceIdx() : -1);
}

} // namespace

// Linear search of ErrorTexts: code 40 with AppendCode gives "network timeout (40)", an unlisted 7
// gives "No description (7)".
QString GetAudioErrorText(int Code, bool AppendCode)
{
    const auto it = std::find_if(std::begin(ErrorTexts), std::end(ErrorTexts),
                                 [Code](const ErrorText &e) { return e.Code == Code; });
    QString text = QString::fromLatin1(it != std::end(ErrorTexts) ? it->Text : "No description");
    if (AppendCode)
        text += QStringLiteral(" (%1)").arg(Code);
    return text;
}

// Value 0.5 against Reference 1 gives about -6.02 dB; a zero or negative Value, where the
// logarithm is undefined, gives -101.
double AmpToDB(double Value, double Reference)
{
    if (Value <= 0)
        return -101;
    return 20 * std::log10(Value / Reference);
}

// Inverse of AmpToDB with reference 1: -6 dB gives about 0.501, 20 dB gives 10.
double DBToAmp(double dB)
{
    return std::pow(10.0, dB / 20);
}

double ParseReplayGainText(const QString &Text)
{
    // Trace: "+3.1 dB" loses "dB", then the blank, then "+", leaving "3.1"; a leading minus is
    // kept, so "-6.52 dB" reads -6.52.
    QString s = Text;
    s.remove(QLatin1StringView("db"), Qt::CaseInsensitive);
    s.remove(u' ');
    s.remove(u'+');
    s = TrimAtNull(s);
    bool ok = false;
    // The C locale: "." is the only decimal separator, whatever the user's locale.
    const double v = s.toDouble(&ok);
    // Text that does not parse, or parses to a non-finite value, counts as no gain.
    if (!ok || !std::isfinite(v))
        return 0;
    return std::clamp(v, -ReplayGainLimit, ReplayGainLimit);
}

bool GetEntryReplayGain(const TPlaylistEntry &Entry, int Mode, int Preamp, int Default, double &Gain)
{
    return orvanta::replayGainFromTexts(Entry.ReplayGain_T, Entry.ReplayGain_A, Mode, Preamp, Default, Gain);
}

void ReportDeviceInitErrors(int OutputIndex)
{
    const auto provider = hook(OutputInitResults);
    if (!provider)
        return;
    for (const QString &line : orvanta::deviceInitErrorLines(provider(), OutputIndex))
        ReportPlaybackText(line);
}

void ApplyProxySettings()
{
    const auto handler = hook(AudioConfigHandler);
    // Without a handler or system settings nothing is passed on.
    if (!handler || !SystemIni)
        return;
    const auto pass = [&handler](int Option, const QString &Proxy) {
        // The audio layer takes 8-bit text; an empty setting is no value at all (a direct connection).
        const QByteArray value = Proxy.toLatin1();
        handler(Option, Proxy.isEmpty() ? nullptr : &value);
    };
    pass(orvanta::acNetProxy, SystemIni->InetStreamProxy);
    pass(orvanta::acCastProxy, SystemIni->BroadcastProxy);
}

bool NoRealOutDevices()
{
    if (!SystemIni)
        return true;
    // Without system settings no output can be real.
    return slotHasNoDevice(*SystemIni->OutputDevice, 0) && slotHasNoDevice(*SystemIni->OutputDevice, 1);
}

namespace orvanta {

void setOutputInitResultsProvider(std::function<QList<int>()> Provider)
{
    // Passing an empty function switches the report off again.
    QMutexLocker lock(&HookLock);
    OutputInitResults = std::move(Provider);
}

void setAudioConfigHandler(std::function<void(int Option, const QByteArray *Value)> Handler)
{
    QMutexLocker lock(&HookLock);
    AudioConfigHandler = std::move(Handler);
}

bool replayGainFromTexts(const QString &TrackGain, const QString &AlbumGain, int Mode, int Preamp, int Default,
                         double &Gain)
{
    const QString track = TrimAtNull(TrackGain);
    const QString album = TrimAtNull(AlbumGain);
    QString text;
    // Any mode other than 1 or 2 leaves the text empty and so yields Default. Example: mode 1, no
    // track gain, album "-3 dB", Preamp 2 gives Gain -1 and true.
    if (Mode == 1)
        text = track.isEmpty() ? album : track;
    else if (Mode == 2)
        text = album.isEmpty() ? track : album;
    if (text.isEmpty()) {
        Gain = Default;
        return false;
    }
    Gain = ParseReplayGainText(text) + Preamp;
    return true;
}

QStringList deviceInitErrorLines(const QList<int> &InitResults, int OutputIndex)
{
    QStringList lines;
    for (int i = 0; i < InitResults.size(); ++i) {
        // Example: results {0, 46, 0} with OutputIndex -1 give one line, "'Monitor' Device init
        // error: the device is busy (46)"; with OutputIndex 0 they give none.
        if ((OutputIndex != -1 && i != OutputIndex) || InitResults[i] == 0)
            continue;
        const QString name = i < int(std::size(OutputSlotNames)) ? QString::fromLatin1(OutputSlotNames[i])
                                                                  : QString::number(i);
        lines << QStringLiteral("'%1' Device init error: %2 (%3)")
                     .arg(name, GetAudioErrorText(InitResults[i], false))
                     .arg(InitResults[i]);
    }
    return lines;
}

bool isNoRealOutDevice(int Method, int DeviceIdx)
{
    // Not configured (-1), or the audio library with device 0.
    return Method == omNotConfigured || (Method == omAudioLibrary && DeviceIdx == NoSoundDeviceIdx);
}

} // namespace orvanta
