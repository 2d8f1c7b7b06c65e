/*
 * Declares the settings objects that lower layers receive. Each field is a Qt property, so it can
 * be read and written by name through QObject::property. TBroadcastSettings sits on
 * TBroadcastSettingsCS and owns, as QObject children, one collection of broadcast outputs and one
 * of custom encoders. TPlayerSettings extends it, so a single player object carries both the
 * engine keys and a whole broadcast setup. TProfileSettings and TSystemIniBase stand alone on
 * TComponent; TSystemIniBase owns the equaliser band collection its constructor fills. Field
 * initialisers are the values in force until something writes the properties.
 */
#pragma once

// The settings base classes that lower layers are handed, so that audio and broadcasting code can read
// settings without knowing the concrete file classes.
#include "core/settings/broadcast_outputs.h"
#include "core/settings/eq_bands.h"
#include "core/items/basetype.h"

#include <QStringList>

// Station-wide stream metadata, the broadcast outputs and the custom encoders.
class TBroadcastSettings : public TBroadcastSettingsCS
{
    Q_OBJECT
    Q_PROPERTY(bool bEnableBroadcast MEMBER bEnableBroadcast)
    Q_PROPERTY(TBroadcastOutputs * BOutputs MEMBER BOutputs CONSTANT)
    Q_PROPERTY(QString sStreamTitle MEMBER sStreamTitle)
    Q_PROPERTY(QString sStreamUrl MEMBER sStreamUrl)
    Q_PROPERTY(QString sStreamGenre MEMBER sStreamGenre)
    Q_PROPERTY(QString sStreamDescription MEMBER sStreamDescription)
    Q_PROPERTY(QString sBroadcastICQ MEMBER sBroadcastICQ)
    Q_PROPERTY(QString sBroadcastAIM MEMBER sBroadcastAIM)
    Q_PROPERTY(QString sBroadcastIRC MEMBER sBroadcastIRC)
    Q_PROPERTY(QString StationLogo MEMBER StationLogo)
    Q_PROPERTY(bool SendTrackArtwork MEMBER SendTrackArtwork)
    Q_PROPERTY(bool PlayIntro MEMBER PlayIntro)
    Q_PROPERTY(QString IntroFile MEMBER IntroFile)
    Q_PROPERTY(bool ReconnectImmediatelyFirstTime READ GetReconnectImmediatelyFirstTime WRITE SetReconnectImmediatelyFirstTime)
    Q_PROPERTY(int InternalServerBufferSizeMs MEMBER InternalServerBufferSizeMs)
    Q_PROPERTY(QString EncLame MEMBER EncLame)
    Q_PROPERTY(QString EncAacp MEMBER EncAacp)
    Q_PROPERTY(TCustomEncoders * CustomEncoders MEMBER CustomEncoders CONSTANT)
public:
    // Q_INVOKABLE lets the meta-object system construct the class by its type through
    // QMetaObject::newInstance.
    Q_INVOKABLE explicit TBroadcastSettings(QObject *parent = nullptr);

    // Sets each output's Status from its own bEnabled and this object's bEnableBroadcast. The work
    // happens in UpdateEncoderStatusOf while it holds the broadcast lock.
    void UpdateEncoderStatus() { UpdateEncoderStatusOf(BOutputs, bEnableBroadcast); }

    // Kept behind a getter and setter rather than MEMBER, so the property goes through these two
    // functions.
    bool GetReconnectImmediatelyFirstTime() const { return FReconnectImmediatelyFirstTime; }
    void SetReconnectImmediatelyFirstTime(bool Value) { FReconnectImmediatelyFirstTime = Value; }

    // Master switch: while it is false, UpdateEncoderStatus marks every output "off", whatever the
    // output's own bEnabled says.
    bool bEnableBroadcast = false;
    // The pointer is const and the collection is a QObject child of this object, so the CONSTANT
    // property always yields the same collection. Callers change its items; they cannot replace
    // it.
    TBroadcastOutputs *const BOutputs = new TBroadcastOutputs(this);
    QString sStreamTitle = QStringLiteral("Orvanta Stream");
    QString sStreamUrl = QStringLiteral("https://example.com/");
    QString sStreamGenre = QStringLiteral("Other");
    QString sStreamDescription;
    QString sBroadcastICQ;
    QString sBroadcastAIM;
    QString sBroadcastIRC;
    QString StationLogo;
    bool SendTrackArtwork = false;
    bool PlayIntro = false;
    QString IntroFile;
    int InternalServerBufferSizeMs = 2000;
    QString EncLame = QStringLiteral("--cbr --flush -h");
    QString EncAacp = QStringLiteral("--he");
    // Owned the same way as BOutputs: created with this object as parent and never reassigned.
    TCustomEncoders *const CustomEncoders = new TCustomEncoders(this);

private:
    // Defaults to true until the property setter writes it.
    bool FReconnectImmediatelyFirstTime = true;
};

// What the audio engine reads: network streams, preloading, voice tracks, silence thresholds (linear
// amplitudes), replay gain and the cross-fade curve.
class TPlayerSettings : public TBroadcastSettings
{
    Q_OBJECT
    Q_PROPERTY(int NetBuffer MEMBER NetBuffer)
    Q_PROPERTY(int NetReadTimeout MEMBER NetReadTimeout)
    Q_PROPERTY(int StreamRestartAttempts MEMBER StreamRestartAttempts)
    Q_PROPERTY(int StreamRestartTimeoutMS MEMBER StreamRestartTimeoutMS)
    Q_PROPERTY(int StreamStallTimeout MEMBER StreamStallTimeout)
    Q_PROPERTY(bool DisableTitleSync MEMBER DisableTitleSync)
    Q_PROPERTY(bool Preload MEMBER Preload)
    Q_PROPERTY(int PreloadTime MEMBER PreloadTime)
    Q_PROPERTY(bool PreloadNetworkOnly MEMBER PreloadNetworkOnly)
    Q_PROPERTY(int MusicAttForVT MEMBER MusicAttForVT)
    Q_PROPERTY(int MusicAttForVTFade MEMBER MusicAttForVTFade)
    Q_PROPERTY(int AutoIntroFadeIn MEMBER AutoIntroFadeIn)
    Q_PROPERTY(int AutoIntroFadeOut MEMBER AutoIntroFadeOut)
    Q_PROPERTY(int VTMargin MEMBER VTMargin)
    Q_PROPERTY(QString VTBed MEMBER VTBed)
    Q_PROPERTY(int VTBedLevel MEMBER VTBedLevel)
    Q_PROPERTY(double Threshold MEMBER Threshold)
    Q_PROPERTY(double ThresholdEnd MEMBER ThresholdEnd)
    Q_PROPERTY(int ReplayGainType MEMBER ReplayGainType)
    Q_PROPERTY(int ReplayGainPreampRG MEMBER ReplayGainPreampRG)
    Q_PROPERTY(int ReplayGainPreampNoRG MEMBER ReplayGainPreampNoRG)
    Q_PROPERTY(bool VOExFileTypes MEMBER VOExFileTypes)
    Q_PROPERTY(int VOMinTrackRating MEMBER VOMinTrackRating)
    Q_PROPERTY(bool PrescanMP3 MEMBER PrescanMP3)
    Q_PROPERTY(int CountStartTimeFor MEMBER CountStartTimeFor)
    Q_PROPERTY(bool ArtworkExport MEMBER ArtworkExport)
    Q_PROPERTY(int ArtworkSize MEMBER ArtworkSize)
    Q_PROPERTY(bool SmoothSeek MEMBER SmoothSeek)
    Q_PROPERTY(BaseType::TCrossfadeCurveShape CrossfadeCurve MEMBER CrossfadeCurve)
    Q_PROPERTY(QString StrStreamHideURL MEMBER StrStreamHideURL)
public:
    // Inherits every broadcast key and both owned collections, so a player settings object also
    // answers the TBroadcastSettings properties.
    Q_INVOKABLE explicit TPlayerSettings(QObject *parent = nullptr);

    int NetBuffer = 5000;
    int NetReadTimeout = 10000;
    int StreamRestartAttempts = 2;
    int StreamRestartTimeoutMS = 2500;
    int StreamStallTimeout = 10000;
    bool DisableTitleSync = false;
    bool Preload = true;
    int PreloadTime = 5000;
    bool PreloadNetworkOnly = false;
    int MusicAttForVT = -4;
    int MusicAttForVTFade = 600;
    int AutoIntroFadeIn = 150;
    int AutoIntroFadeOut = 200;
    int VTMargin = 0;
    QString VTBed;
    int VTBedLevel = -10;
    // The linear value is 10 raised to dB divided by 20, here 10^(-35/20) = 10^(-1.75).
    double Threshold = 0.01778279410038923; // -35 dB, as many digits as the file keeps
    // Likewise 10^(-43/20) = 10^(-2.15). This threshold sits lower than Threshold.
    double ThresholdEnd = 0.00707945784384138; // -43 dB
    int ReplayGainType = 1;
    int ReplayGainPreampRG = 6;
    int ReplayGainPreampNoRG = 0;
    bool VOExFileTypes = true;
    int VOMinTrackRating = 0;
    bool PrescanMP3 = false;
    int CountStartTimeFor = 450;
    bool ArtworkExport = false;
    int ArtworkSize = 350;
    bool SmoothSeek = true;
    // Stored through the BaseType::TCrossfadeCurveShape enum property, with parabola-down as the
    // default shape.
    TCrossfadeCurveShape CrossfadeCurve = csParabolaDown;
    QString StrStreamHideURL = QStringLiteral("Network Stream");
};

// The profile keys the player itself reads.
class TProfileSettings : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(bool DoNotCrossfadeShortTracks MEMBER DoNotCrossfadeShortTracks)
    Q_PROPERTY(int ShortTrackDuration MEMBER ShortTrackDuration)
    Q_PROPERTY(bool CutSilence MEMBER CutSilence)
    Q_PROPERTY(bool HideStreamURL READ GetHideStreamURL WRITE SetHideStreamURL)
    Q_PROPERTY(bool IncludeStreamNameInTitle MEMBER IncludeStreamNameInTitle)
    Q_PROPERTY(bool AutoRemoveStop MEMBER AutoRemoveStop)
    Q_PROPERTY(bool Break1 MEMBER Break1)
public:
    // Q_INVOKABLE so the meta-object system can create an instance by type.
    Q_INVOKABLE explicit TProfileSettings(QObject *parent = nullptr);

    // Getter and setter for the private FHideStreamURL; the HideStreamURL property reads and
    // writes only through these.
    bool GetHideStreamURL() const { return FHideStreamURL; }
    void SetHideStreamURL(bool Value) { FHideStreamURL = Value; }

    bool DoNotCrossfadeShortTracks = false;
    int ShortTrackDuration = 45;
    bool CutSilence = true;
    bool IncludeStreamNameInTitle = false;
    bool AutoRemoveStop = false;
    bool Break1 = false;

private:
    // Defaults to true until the setter is called.
    bool FHideStreamURL = true;
};

// Plug-in switches and the equaliser bands of the system settings.
class TSystemIniBase : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(bool AllowWinampPlugins MEMBER AllowWinampPlugins)
    Q_PROPERTY(bool AllowVstPlugins MEMBER AllowVstPlugins)
    Q_PROPERTY(QStringList VSTFolder MEMBER VSTFolder)
    Q_PROPERTY(int BandsNum MEMBER BandsNum)
    Q_PROPERTY(TEQBands * EQBands MEMBER EQBands CONSTANT)
    Q_PROPERTY(double Bandwidth MEMBER Bandwidth)
    Q_PROPERTY(int EQRange MEMBER EQRange)
public:
    // The constructor fills EQBands and may add the system plug-in folder to VSTFolder.
    Q_INVOKABLE explicit TSystemIniBase(QObject *parent = nullptr);

    bool AllowWinampPlugins = false;
    bool AllowVstPlugins = false;
    // Starts empty. The constructor appends the system plug-in folder only when that folder exists
    // on disk.
    QStringList VSTFolder;
    int BandsNum = 10;
    // A QObject child of this object, already holding the constructor's twelve bands when
    // construction ends.
    TEQBands *const EQBands = new TEQBands(this);
    double Bandwidth = 2.5;
    int EQRange = 10;
};
