#pragma once

// Line and microphone inputs. Each logical input (TMzInput) is bound to an entry of the system settings'
// Inputs list; entries with the same device configuration share one recording source (TInputSrc), which
// opens the device with its first consumer stream and closes it with its last (unless kept alive). Every
// consumer gets its own push stream of the recorded sound, which it pulls like any stream.
//
// Main thread only. Device errors are never raised to consumers: they get 0 and the text goes to the
// error callback.

#include <QObject>
#include <QString>
#include <QVector>

#include <atomic>
#include <functional>
#include <stdexcept>

class TSystemIni;
class TMzInput;

class EInputAudioException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Identity of an input entry: Chan1, Chan2, DeviceIdx, Method, Stereo, EventDriven, KeepAlive, each "%8d".
QString InputDeviceHash(TSystemIni &AIni, int AInputIdx);

class TInputSrcBase : public QObject
{
    Q_OBJECT
public:
    virtual quint32 GetNewChan(TMzInput *S, quint32 Flags, bool Dummy) = 0;
    virtual void StopChan(quint32 C, bool DelOnly) = 0;
    virtual void StopChanDelayed(quint32 C) = 0;
    virtual void StopAllChans(TMzInput *AInput) = 0;

    int Amp() const { return FAmp.load(); }
    virtual void SetAmp(int AValue) { FAmp = AValue; }
    int InputIdx() const { return FInputIdx; }
    virtual void SetInputIdx(int AValue) { FInputIdx = AValue; }
    QString Hash() const { return FHash; }

protected:
    std::atomic<int> FAmp{0};
    int FInputIdx = -1;
    QString FHash;
};

class TInputSrc : public TInputSrcBase
{
    Q_OBJECT
public:
    explicit TInputSrc(TSystemIni *AIni);
    ~TInputSrc() override;

    quint32 GetNewChan(TMzInput *S, quint32 Flags, bool Dummy) override;
    void StopChan(quint32 C, bool DelOnly) override;
    void StopChanDelayed(quint32 C) override;
    void StopAllChans(TMzInput *AInput) override;
    void SetAmp(int AValue) override;
    void SetInputIdx(int AValue) override;

    bool KeepAlive() const;
    bool DeviceOpen() const { return FDeviceInitialized; }
    int ChanCount() const { return FChanList.size(); }
    int Channels() const { return FChannels; }
    int Rate() const { return FRate; }

private:
    struct TChan {
        quint32 Chan = 0;
        quint32 Sync = 0;
        TMzInput *Obj = nullptr;
        bool Dummy = false;
        bool StopFlag = false;
    };

    void OpenDevice();
    void CloseDevice();
    void WaitPrebuffer(quint32 AStream);

    TSystemIni *FIni;
    quint32 FIn = 0; // the recording on the device
    int FChannels = 2;
    int FRate = 48000;
    qint64 FPrebufferBytes = 0;
    bool FDeviceInitialized = false;
    int FRecDev = -1;
    int FRecApi = -1;
    QVector<TChan> FChanList;
};

class TMzInput
{
public:
    explicit TMzInput(TSystemIni *AIni);
    ~TMzInput();
    TMzInput(const TMzInput &) = delete;
    TMzInput &operator=(const TMzInput &) = delete;

    // Receives every input device error text (main thread).
    static void SetErrorReportCallback(std::function<void(const QString &)> ACallback);

    // A stream of the input's sound (Flags: sl::StreamFlag bits; Decode to feed a mixer); 0 on failure.
    quint32 CreateChan(quint32 Flags);
    // A channel that plays nowhere: every recorded block runs through its DSPs and effects in place, in
    // the order the channels of the source were made, so channels made after it receive the changed
    // block and channels made before it do not.
    quint32 CreateDummyChan(quint32 Flags);
    // Delayed: the stream plays what it holds, then ends; the consumer frees it.
    void FreeChan(quint32 C, bool Delayed);
    void StopAll();

    TInputSrcBase *Input() const { return FInput; }
    int InputIdx() const { return FInputIdx; }
    void SetInputIdx(int Value);
    void SetAmp(int ADb);

private:
    TSystemIni *FIni;
    TInputSrcBase *FInput = nullptr;
    QString FInputHash;
    int FInputIdx = -1;
};

namespace orvanta {
// Sources alive now (shared ones count once).
int inputSourceCount();
} // namespace orvanta
