#pragma once

// Broadcast outputs and user-defined encoders as stored in the broadcast settings, with the run-time state
// of a running output, and the one lock over all of it.

#include "core/settings/bo_listeners.h"
#include "core/components/classes.h"
#include "core/util/mz_queue.h"

#include <QString>

#include <cstdint>
#include <memory>

class QThread;

struct TEncoderNotifyData
{
    int FiOutIdx = 0; // index of the output whose encoder reports
};

class TBroadcastOutput : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(bool bEnabled MEMBER bEnabled)
    Q_PROPERTY(bool bPublic MEMBER bPublic)
    Q_PROPERTY(QString sServer MEMBER sServer)
    Q_PROPERTY(QString sPassword MEMBER sPassword)
    Q_PROPERTY(QString sAdminPassword MEMBER sAdminPassword)
    Q_PROPERTY(int iFormat MEMBER iFormat)
    Q_PROPERTY(int iBitrate MEMBER iBitrate)
    Q_PROPERTY(int iEncoding MEMBER iEncoding)
    Q_PROPERTY(int iSampleRate MEMBER iSampleRate)
    Q_PROPERTY(int iChannels MEMBER iChannels)
    Q_PROPERTY(int ReconnectMS MEMBER ReconnectMS)
    Q_PROPERTY(bool OverrideInfo MEMBER OverrideInfo)
    Q_PROPERTY(QString sStreamTitle MEMBER sStreamTitle)
    Q_PROPERTY(QString sStreamUrl MEMBER sStreamUrl)
    Q_PROPERTY(QString sStreamGenre MEMBER sStreamGenre)
    Q_PROPERTY(QString sStreamDescription MEMBER sStreamDescription)
    Q_PROPERTY(QString sBroadcastICQ MEMBER sBroadcastICQ)
    Q_PROPERTY(QString sBroadcastAIM MEMBER sBroadcastAIM)
    Q_PROPERTY(QString sBroadcastIRC MEMBER sBroadcastIRC)
    Q_PROPERTY(QString sDisplayName MEMBER sDisplayName)
    Q_PROPERTY(bool bDoNotSendMetadata MEMBER bDoNotSendMetadata)
    Q_PROPERTY(bool bUseCustomTitleFormat MEMBER bUseCustomTitleFormat)
    Q_PROPERTY(QString sCustomTitleFormat MEMBER sCustomTitleFormat)
    Q_PROPERTY(QString sRelayAddress MEMBER sRelayAddress)
    Q_PROPERTY(int iRelayType MEMBER iRelayType)
    Q_PROPERTY(bool bUseRelay MEMBER bUseRelay)
    Q_PROPERTY(QString sRelayMount MEMBER sRelayMount)
    Q_PROPERTY(bool bRelaySSL MEMBER bRelaySSL)
    Q_PROPERTY(QString EncoderID MEMBER EncoderID)

public:
    // With a collection, draws an EncoderID no other item of it has; without one, EncoderID stays empty.
    Q_INVOKABLE explicit TBroadcastOutput(TCollection *Collection = nullptr);
    ~TBroadcastOutput() override;

    bool IsWMA() const;     // sServer starts with "WMA"
    bool StatsOnly() const; // no server: the output only collects listener statistics

    int Listeners() const { return FListeners; }
    void SetListeners(int Value) { FListeners = Value; }
    int PeakListeners() const { return FPeakListeners; }
    void SetPeakListeners(int Value) { FPeakListeners = Value; }

    // Stored keys
    bool bEnabled = false;
    bool bPublic = false;
    QString sServer;
    QString sPassword;
    QString sAdminPassword;
    int iFormat = 0;
    int iBitrate = 128;
    int iEncoding = 0;
    int iSampleRate = 44100;
    int iChannels = 2;
    int ReconnectMS = 5000;
    bool OverrideInfo = false;
    QString sStreamTitle;
    QString sStreamUrl;
    QString sStreamGenre;
    QString sStreamDescription;
    QString sBroadcastICQ;
    QString sBroadcastAIM;
    QString sBroadcastIRC;
    QString sDisplayName;
    bool bDoNotSendMetadata = false;
    bool bUseCustomTitleFormat = false;
    QString sCustomTitleFormat;
    QString sRelayAddress;
    int iRelayType = 0;
    bool bUseRelay = false;
    QString sRelayMount;
    bool bRelaySSL = false;
    QString EncoderID;

    // Run-time state, guarded by TBroadcastSettingsCS::EnterCS
    std::uint32_t SplitChan = 0;
    std::uint32_t MixChan = 0;
    std::uint32_t hEncoder = 0;
    std::unique_ptr<TEncoderNotifyData> EncNotifyObj;
    QString StatsError;
    QString ConnectError;
    std::unique_ptr<TMzQueue<TBOListeners>> Q; // last hour of listener counts, 60 samples
    int LastQMinute = -1;
    QThread *ReaderThrd = nullptr; // set while the output runs
    bool StationLogoSent = false;
    QString LastCastTitle;
    QString NewTitle;
    QString Status; // "off", "active" or "idle"
    qint64 FConnectedTS = 0;

private:
    int FListeners = 0;
    int FPeakListeners = 0;
};

class TBroadcastOutputs : public TCollection
{
    Q_OBJECT
public:
    explicit TBroadcastOutputs(QObject *parent = nullptr);
    ORVANTA_TYPED_COLLECTION(TBroadcastOutput)
};

// A command-line encoder defined by the user.
class TCustomEncoder : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(QString CommandLine MEMBER CommandLine)
    Q_PROPERTY(QString ContentType MEMBER ContentType)

public:
    Q_INVOKABLE explicit TCustomEncoder(TCollection *Collection = nullptr);

    QString Name;
    QString CommandLine;
    QString ContentType;
};

class TCustomEncoders : public TCollection
{
    Q_OBJECT
public:
    explicit TCustomEncoders(QObject *parent = nullptr);
    ORVANTA_TYPED_COLLECTION(TCustomEncoder)
};

// Base of TBroadcastSettings (settings unit): the one re-entrant lock over every broadcast output of every
// settings object, and the status derivation. TBroadcastSettings declares
//   void UpdateEncoderStatus() { UpdateEncoderStatusOf(BOutputs(), bEnableBroadcast); }
class TBroadcastSettingsCS : public TComponent
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TBroadcastSettingsCS(QObject *parent = nullptr);

    static void EnterCS();
    static void LeaveCS();

protected:
    // Under the lock: "off" when the output is disabled or broadcasting is off, else "active" while its
    // reader thread is assigned, else "idle".
    static void UpdateEncoderStatusOf(TBroadcastOutputs *Outputs, bool EnableBroadcast);
};

namespace orvanta {
// Holds the broadcast lock for a scope.
class BroadcastLocker
{
public:
    BroadcastLocker() { TBroadcastSettingsCS::EnterCS(); }
    ~BroadcastLocker() { TBroadcastSettingsCS::LeaveCS(); }
    BroadcastLocker(const BroadcastLocker &) = delete;
    BroadcastLocker &operator=(const BroadcastLocker &) = delete;
};
} // namespace orvanta
