#pragma once

#include "core/components/classes.h"

#include <QString>
#include <QVector>

// One device as the audio layer enumerates it. Method is the driver family the stored settings name:
// 0 the plain device API (ALSA here), 1 the shared-mode API (PulseAudio here), 2 the low-latency API (JACK
// here). Index is the number the audio layer opens the device by.
struct TSoundDeviceInfo
{
    int Method = 0;
    int Index = -1;
    QString Id;       // driver text or device identity
    QString Name;
    bool IsInput = false;
    bool IsLoopback = false;
    bool Enabled = true;
    bool IsDefault = false;
};
using TSoundDeviceList = QVector<TSoundDeviceInfo>;

// The audio layer installs the provider of the current device list; without one, nothing is enumerated.
using TSoundDeviceListProvider = TSoundDeviceList (*)();
void SetSoundDeviceListProvider(TSoundDeviceListProvider provider);
TSoundDeviceList CurrentSoundDevices();

// Reserved identities: the driver's default device, no device at all, and the system default output that
// start-up replaces by a real identity.
inline constexpr char kDeviceDefault[] = ":default";
inline constexpr char kDeviceDecode[] = ":decode";
inline constexpr char kDeviceAuto[] = ":auto";

class TSoundDevice : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(TOutputDevType DevType MEMBER DevType)
    Q_PROPERTY(int Method MEMBER Method)
    Q_PROPERTY(QString DeviceID MEMBER DeviceID)
    Q_PROPERTY(QString DeviceName2 MEMBER DeviceName2)
    Q_PROPERTY(int Chan1 MEMBER Chan1)
    Q_PROPERTY(int Chan2 MEMBER Chan2)
    Q_PROPERTY(QString Chan1Name MEMBER Chan1Name)
    Q_PROPERTY(QString Chan2Name MEMBER Chan2Name)
    Q_PROPERTY(bool EventDriven MEMBER EventDriven)
public:
    enum TOutputDevType { odMixer, odRegular, odNotUsed };
    Q_ENUM(TOutputDevType)

    Q_INVOKABLE explicit TSoundDevice(TCollection *Collection = nullptr);

    virtual bool IsInputDevice() const { return false; }

    // Bit 0: the stored identity matches, bit 1: the stored name matches (both case-insensitive).
    int MatchDevice(const TSoundDeviceInfo &dev) const;
    // The device number resolved against the given enumeration; DeviceIdx() uses the current one.
    int ResolveDeviceIdx(const TSoundDeviceList &devices) const;
    int DeviceIdx() const { return ResolveDeviceIdx(CurrentSoundDevices()); }

    TOutputDevType DevType = odMixer;
    int Method = 0;
    QString DeviceID;
    QString DeviceName2;
    int Chan1 = 0;
    int Chan2 = 0;
    QString Chan1Name;
    QString Chan2Name;
    bool EventDriven = false;

    // Run-time only: the name shown.
    QString DisplayName;

private:
    int FindPlainDevice(const TSoundDeviceList &devices) const;
    int FindSharedDevice(const TSoundDeviceList &devices) const;
    int FindLowLatencyDevice(const TSoundDeviceList &devices) const;
    template <typename Accept>
    int BestMatch(const TSoundDeviceList &devices, Accept accept) const;
};
using TOutputDevType = TSoundDevice::TOutputDevType;

class TOutputDevice : public TSoundDevice
{
    Q_OBJECT
    Q_PROPERTY(int SampleFreq MEMBER SampleFreq)
    Q_PROPERTY(qint64 Speakers MEMBER Speakers)
    Q_PROPERTY(int BufSize MEMBER BufSize)
    Q_PROPERTY(bool Exclusive MEMBER Exclusive)
public:
    Q_INVOKABLE explicit TOutputDevice(TCollection *Collection = nullptr);

    int SampleFreq = 48000;
    qint64 Speakers = 0;
    int BufSize = 500;
    bool Exclusive = false;

    // Run-time only: the values of the device's last initialisation, compared by the audio layer to decide
    // whether the device must be opened again.
    int PrvMethod = -1;
    int PrvDeviceIdx = -1;
    int PrvChan1 = -1;
    int PrvChan2 = -1;
};

// An output stored as ":auto" takes the identity and name of the system's default enabled shared-mode
// output device; without one it becomes the plain API's default device (Method 0, ":default").
// Other outputs are left alone.
void ResolveAutoOutputDevice(TOutputDevice &dev, const TSoundDeviceList &devices);

class TInputDevice : public TSoundDevice
{
    Q_OBJECT
    Q_PROPERTY(int MixerSrc MEMBER MixerSrc)
    Q_PROPERTY(bool Stereo MEMBER Stereo)
    Q_PROPERTY(bool KeepAlive MEMBER KeepAlive)
public:
    Q_INVOKABLE explicit TInputDevice(TCollection *Collection = nullptr);
    bool IsInputDevice() const override { return true; }

    int MixerSrc = 0;
    bool Stereo = false;
    bool KeepAlive = false;
};

class TOutputDevicesList : public TCollection
{
    Q_OBJECT
public:
    explicit TOutputDevicesList(QObject *parent = nullptr);
    ORVANTA_TYPED_COLLECTION(TOutputDevice)
};

class TInputDevicesList : public TCollection
{
    Q_OBJECT
public:
    explicit TInputDevicesList(QObject *parent = nullptr);
    ORVANTA_TYPED_COLLECTION(TInputDevice)
};
