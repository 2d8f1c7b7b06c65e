#pragma once

#include "core/settings/basetype_settings.h"
#include "core/settings/com_sounddevice.h"
#include "core/settings/settings_file.h"

// The machine's settings, "system.ini" in the data folder: sound devices, inputs and the microphone path,
// language, proxies, the track database and tag handling.
class TSystemIni : public TSystemIniBase, public orvanta::TSettingsFile
{
    Q_OBJECT
    Q_CLASSINFO("SecretKeys", "MySqlPass,Settings,InetStreamProxy,BroadcastProxy")
    Q_PROPERTY(int Priority READ GetPriority WRITE SetPriority)
    Q_PROPERTY(bool Lg MEMBER Lg)
    Q_PROPERTY(QString LangDir READ GetLangDir WRITE SetLangDir)
    Q_PROPERTY(TOutputDevicesList * OutputDevice MEMBER OutputDevice CONSTANT)
    Q_PROPERTY(int MixerFreq MEMBER MixerFreq)
    Q_PROPERTY(bool ProduceSilence MEMBER ProduceSilence)
    Q_PROPERTY(bool DisableMFCodecs MEMBER DisableMFCodecs)
    Q_PROPERTY(bool DeviceStallCheck MEMBER DeviceStallCheck)
    Q_PROPERTY(int InputWasapiBufSize MEMBER InputWasapiBufSize)
    Q_PROPERTY(int InputAsioBufSize MEMBER InputAsioBufSize)
    Q_PROPERTY(TInputDevicesList * Inputs MEMBER Inputs CONSTANT)
    Q_PROPERTY(bool SeparateMicAndMusicDSP MEMBER SeparateMicAndMusicDSP)
    Q_PROPERTY(int MicMusicVol MEMBER MicMusicVol)
    Q_PROPERTY(int MicMusicFade MEMBER MicMusicFade)
    Q_PROPERTY(int MicMusicFadeOut MEMBER MicMusicFadeOut)
    Q_PROPERTY(int MicPreamp MEMBER MicPreamp)
    Q_PROPERTY(bool MicLocalMute MEMBER MicLocalMute)
    Q_PROPERTY(bool MicSidechain MEMBER MicSidechain)
    Q_PROPERTY(double MicSidechainThreshold MEMBER MicSidechainThreshold)
    Q_PROPERTY(int MicSidechainAttack MEMBER MicSidechainAttack)
    Q_PROPERTY(int MicSidechainRelease MEMBER MicSidechainRelease)
    Q_PROPERTY(int MicSidechainFadeIn MEMBER MicSidechainFadeIn)
    Q_PROPERTY(int MicSidechainFadeOut MEMBER MicSidechainFadeOut)
    Q_PROPERTY(bool MicUseBed MEMBER MicUseBed)
    Q_PROPERTY(QString MicBedFN MEMBER MicBedFN)
    Q_PROPERTY(bool MicBedWhenNoMusicOnly MEMBER MicBedWhenNoMusicOnly)
    Q_PROPERTY(int MicBedLevel MEMBER MicBedLevel)
    Q_PROPERTY(int MicBedFadeIn MEMBER MicBedFadeIn)
    Q_PROPERTY(int MicBedFadeOut MEMBER MicBedFadeOut)
    Q_PROPERTY(bool RequireLogin MEMBER RequireLogin)
    Q_PROPERTY(bool DisableVisThread MEMBER DisableVisThread)
    Q_PROPERTY(bool FirstRun MEMBER FirstRun)
    Q_PROPERTY(QString InetStreamProxy MEMBER InetStreamProxy)
    Q_PROPERTY(QString BroadcastProxy MEMBER BroadcastProxy)
    Q_PROPERTY(QString Settings MEMBER Settings)
    Q_PROPERTY(bool ScreenReaderMode MEMBER ScreenReaderMode)
    Q_PROPERTY(bool ScreenReaderVSTTextUI MEMBER ScreenReaderVSTTextUI)
    Q_PROPERTY(bool DisableScreensaver MEMBER DisableScreensaver)
    Q_PROPERTY(QString StreamUserAgent MEMBER StreamUserAgent)
    Q_PROPERTY(BaseType::TAddInfoStorageType AdditionalInfoStorage MEMBER AdditionalInfoStorage)
    Q_PROPERTY(QString MySqlHost MEMBER MySqlHost)
    Q_PROPERTY(QString MySqlUser MEMBER MySqlUser)
    Q_PROPERTY(QString MySqlPass MEMBER MySqlPass)
    Q_PROPERTY(QString MySqlDatabase MEMBER MySqlDatabase)
    Q_PROPERTY(bool SQLitePathDedicated MEMBER SQLitePathDedicated)
    Q_PROPERTY(bool IsWatchdog MEMBER IsWatchdog)
    Q_PROPERTY(bool EnableVideo MEMBER EnableVideo)
    Q_PROPERTY(bool DisableTags MEMBER DisableTags)
    Q_PROPERTY(bool SkipCacheValidation MEMBER SkipCacheValidation)
    Q_PROPERTY(bool TagReadHelper MEMBER TagReadHelper)
    Q_PROPERTY(qint64 AnsiCodePage MEMBER AnsiCodePage)
    Q_PROPERTY(bool UseAPEv2TagForFlac MEMBER UseAPEv2TagForFlac)
    Q_PROPERTY(bool ReadCoverArtFromFolder MEMBER ReadCoverArtFromFolder)
    Q_PROPERTY(int WaveformPaintAlgo MEMBER WaveformPaintAlgo)
public:
    // The output slots: 0 Main, 1 Monitor, 2 Prelisten, 3 Jingles, 4 Cart, 5 Aux1, 6 Aux2.
    static constexpr int kOutputSlots = 7;
    static constexpr int kMinInputs = 4;

    Q_INVOKABLE explicit TSystemIni(QObject *parent = nullptr);

    static QString DefaultFileName();

    // Reads the data folder's system.ini (or fileName), then completes the output slots and inputs.
    void Read(const QString &fileName = QString());
    // Writes the file and its ".bak", readable by the owner only; errors go to the settings error reporter.
    bool Save(const QString &fileName = QString()) const;

    // 0 idle, 1 normal, 2 high; anything above reads as 2.
    int GetPriority() const { return FPriority > 2 ? 2 : FPriority; }
    void SetPriority(int Value) { FPriority = Value; }
    // "/" means not decided yet: the first read decides from the program folder's setup.ini and keeps it.
    QString GetLangDir() const;
    void SetLangDir(const QString &Value) { FLangDir = Value; }

    // Adds the Aux slots and unconfigured inputs a file from an older version lacks.
    void PadDeviceLists();

    bool Lg = false;
    TOutputDevicesList *const OutputDevice = new TOutputDevicesList(this);
    int MixerFreq = 48000;
    bool ProduceSilence = false;
    bool DisableMFCodecs = true;
    bool DeviceStallCheck = false;
    int InputWasapiBufSize = 20;
    int InputAsioBufSize = 0;
    TInputDevicesList *const Inputs = new TInputDevicesList(this);
    bool SeparateMicAndMusicDSP = true;
    int MicMusicVol = -15;
    int MicMusicFade = 400;
    int MicMusicFadeOut = 400;
    int MicPreamp = 0;
    bool MicLocalMute = false;
    bool MicSidechain = false;
    double MicSidechainThreshold = -10.0;
    int MicSidechainAttack = 50;
    int MicSidechainRelease = 300;
    int MicSidechainFadeIn = 50;
    int MicSidechainFadeOut = 75;
    bool MicUseBed = false;
    QString MicBedFN;
    bool MicBedWhenNoMusicOnly = true;
    int MicBedLevel = 0;
    int MicBedFadeIn = 400;
    int MicBedFadeOut = 200;
    bool RequireLogin = false;
    bool DisableVisThread = false;
    bool FirstRun = true;
    QString InetStreamProxy;
    QString BroadcastProxy;
    QString Settings;
    bool ScreenReaderMode = false;
    bool ScreenReaderVSTTextUI = false;
    bool DisableScreensaver = true;
    QString StreamUserAgent = QStringLiteral("Orvanta");
    TAddInfoStorageType AdditionalInfoStorage = aiSQLite;
    QString MySqlHost;
    QString MySqlUser;
    QString MySqlPass;
    QString MySqlDatabase = QStringLiteral("orvanta");
    bool SQLitePathDedicated = false;
    bool IsWatchdog = false;
    bool EnableVideo = true;
    bool DisableTags = false;
    bool SkipCacheValidation = false;
    bool TagReadHelper = false;
    qint64 AnsiCodePage = 0;
    bool UseAPEv2TagForFlac = false;
    bool ReadCoverArtFromFolder = false;
    int WaveformPaintAlgo = 0;

private:
    int FPriority = 2;
    mutable QString FLangDir = QStringLiteral("/");
};

struct TDatabaseParams;

// Fills the track database parameters from the system settings and opens the track database through the
// handler the library layer installed.
void ConfigureTrackDatabase(const TSystemIni &ini);
