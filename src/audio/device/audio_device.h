#pragma once

// The audio device object: the one sound-card layer of the program. It builds the mixer graph every
// sound passes through, opens the output slots on sound devices, anchors the main DSP chain, applies the
// low-pass and high-pass filters and owns the microphone and line inputs.
//
// Graph (all decoding float streams at SystemIni->MixerFreq, stereo):
//   engines -> music mixer ------------------> main mixer -> a split per output slot -> sound card
//   microphone -> mic mixer -> mic split ----^       +-> encoders, the no-device pump (own splits)
// The main DSP chain is set on MainMixerDSPChan; a DSP on the music mixer (or on the main mixer) runs
// every block through it in place.
//
// Main thread only, except the DSP (mixing thread) and GetLastOutputRequestTick (any thread).

#include "core/items/basetype.h"

#include <QObject>
#include <QReadWriteLock>
#include <QString>
#include <QVector>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

class TSystemIni;
class TPlayerIni;
class TMzInput;
class TReinitThread;

namespace sl {
struct DeviceEvent;
}

// Output slots: the index into the system settings' output list and into TAudio::Outputs.
enum TOutputSlot { osMain = 0, osMonitor = 1, osPrelisten = 2, osJingles = 3, osCart = 4, osAux1 = 5, osAux2 = 6 };

// "Main", "Monitor", ... ; "Device %d" for any other index.
QString OutputSlotName(int ASlot);

// Live state of one output slot.
struct TSplitter {
    quint32 Handle = 0;    // the sound-card output playing the slot (0 = closed)
    quint32 Splitter = 0;  // the split of the source mixer that the output pulls
    quint32 VolFX = 0;     // kept for callers; the output carries its own ramped volume
    int InitResult = 0;    // 0 when the last opening succeeded, else the library's error code
    int Volume = 100;      // last volume set on the slot, 0..100 (kept across re-openings)
    // The device reference the slot holds (released when the slot closes): method, device number.
    int DevMethod = -1;
    int DevIdx = -1;
    quint32 Source = 0;    // the mixer the slot plays

    // Restarts the output from an emptied buffer.
    void BufferReset() const;
    // Closed again; Volume stays.
    void Clear();
};
using TSplitterArray = QVector<TSplitter>;

using TAudioErrorCallback = std::function<void(const QString &)>;

class TAudio : public QObject, public TInputManager
{
    Q_OBJECT
public:
    // ASystemIni: the system settings (nullptr: a default object owned here). AReportErrorCb receives
    // every device message on the main thread. APlayerIni: the filter settings (nullptr: the global).
    TAudio(TSystemIni *ASystemIni, TAudioErrorCallback AReportErrorCb, TPlayerIni *APlayerIni = nullptr);
    ~TAudio() override;
    TAudio(const TAudio &) = delete;
    TAudio &operator=(const TAudio &) = delete;

    // Inputs: microphone 0 on input entry 0, line inputs 0..2 on entries 1..3.
    void InitInputs();
    void InitMic(int AIdx, int AInputIdx);
    void InitLine(int AIdx, int AInputIdx);
    void FreeMic(int AMicIdx);
    TMzInput *GetMic(int Idx) const;
    TMzInput *GetLine(int Idx) const;
    TMzInput *GetLineInput(int AInputIdx) override { return GetLine(AInputIdx); }
    TMzInput *GetMicInput(int AInputIdx) override { return GetMic(AInputIdx); }

    // Builds the mixer graph; once, before any output opens.
    void InitMixer();
    // The main DSP on the music mixer with SeparateMicAndMusicDSP, else on the main mixer.
    void SetMainDSP();
    void AddLPF();
    void AddHPF();
    void UpdateMixerFlags();

    // Opens the main-mix slots (odMixer); AOutDev -1 for all, else only that slot.
    void InitMainOutputs(int AOutDev);
    // Opens slot AOutDev on AMixer (0 = the main mixer); errors land in the slot's InitResult.
    void InitOutput(int AOutDev, quint32 AMixer);
    void FreeOutput(int AOutDev);
    void SetVolume(int AOutDev, int AVolume);
    TSplitterArray Outputs() const;
    void ResetDeviceBuffer();
    QString OutputDeviceName(int ASlot) const;

    quint32 MainMixer() const { return FMainMixer; }
    quint32 MicMixerSplit() const { return FMicMixerSplit; }
    quint32 MusicMixer() const { return FMusicMixer; }
    quint32 MicMixer() const { return FMicMixer; }
    quint32 MainMixerDSPChan() const { return FMainMixerDSPChan; }
    qint64 MixerStart() const { return FMixerStart; }
    TSystemIni *SystemIni() const { return FSystemIni; }

    // Monotonic ms when the mixer graph last delivered a block (0 before the first).
    static qint64 GetLastOutputRequestTick();

    // Loads decoder add-ons: FFmpeg decodes every format here, so this only records the folder's
    // add-on list (none) and keeps the start-up order.
    void LoadBassPlugins(const QString &Folder, bool KeepList);

    // The re-initialisation of a lost Main or Monitor device (main thread). Empty when it opened.
    QString DoReinit(int ASlot);
    // "Unable to reinit device: %s" for AErr, or the note that the slot plays again when AErr is empty.
    void ReportReinitResult(int ASlot, const QString &AErr);
    // A device event of an open slot (main thread; the library's watcher queues them here). A lost Main or
    // Monitor device is re-opened on its own thread; a device that changed its rate is opened again at once.
    void HandleDeviceEvent(const sl::DeviceEvent &AEvent);
    // Delay before a re-opening after a device went away, and between attempts (tests shorten it).
    void SetReinitDelays(int ADisabledMs, int AFailedMs);

private:
    void AttachMainDSP(quint32 AChannel);
    void SizeOutputs();
    void OpenCardOutput(int ASlot, quint32 ASource, int AMethod, int ADeviceIdx);
    void StartReinit(int ASlot, int ADelayMs);
    void ReportError(const QString &AText) const;
    void FreeMixers();
    void StopReinitThreads();
    static void DeviceEventHook(const sl::DeviceEvent &AEvent);
    void AddFilter(quint32 &AHandle, bool AUse, int ACutOff, bool ALowPass);

    quint32 FMainMixer = 0;
    quint32 FMicMixerSplit = 0;
    quint32 FMusicMixer = 0;
    quint32 FMicMixer = 0;
    TSystemIni *FSystemIni = nullptr;
    TPlayerIni *FPlayerIni = nullptr;
    quint32 FMainDSP = 0;
    quint32 FMainDSPChan = 0;
    quint32 FMainMixerDSPChan = 0;
    qint64 FMixerStart = 0;
    quint32 FLPF = 0;
    quint32 FHPF = 0;
    bool FDefaultSystemIni = false;
    QVector<TMzInput *> FMics;
    QVector<TMzInput *> FLineIns;
    TSplitterArray FOutputs;
    mutable QReadWriteLock FSplitterLock;
    std::atomic<bool> FDestroying{false};
    TAudioErrorCallback FReportError;
    std::array<std::unique_ptr<TReinitThread>, 2> FReinit;
    int FDisabledDelayMs = 5000;
    int FFailedDelayMs = 10;
};
