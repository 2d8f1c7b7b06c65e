#pragma once

// What the main window does after the settings dialog closed with OK: it re-applies every setting the
// dialog may have changed, in a fixed order, with the microphone off meanwhile. The window carries out the
// steps (ISettingsReapply); the order and the conditions live here, so they are tested headless.

#include "mainwindow/shell/shell_commands.h"
#include "services/settingsui/settings_windows.h"

#include <QList>
#include <QString>

class QObject;

namespace orvanta {

enum class TReapplyStep {
    MicOff,               // switched off as by a click on the microphone button
    InitInputs,           // microphone and line inputs created again
    RestartDtmf,          // DTMF decoder stopped and started from the settings
    ResampleQuality,      // the audio library's sample-rate conversion quality
    Proxy,
    Caption,
    BackColor,            // the profile's window colour
    NowPlayingVis,        // the now-playing bar's visualisation mode
    VisThread,            // visualisation thread started or stopped (meters reset when stopped)
    Filters,              // the main chain's low-pass, then high-pass filter
    PushToTalk,           // push-to-talk icon and microphone button display
    BroadcastSource,
    Outputs,              // under the broadcast settings lock: feeds, reconnect timers, encoders
    CastTitle,
    RemoteControl,        // remote-control server started or stopped
    SaveSettings,         // the player settings (under the broadcast lock), then the system settings
    InterfaceFromProfile,
    SilenceDetector,
    SaveProfile,          // into the current profile file, no schedule options, no menu update
    TimeZone,
    DeviceControls,
    MicOn,                // the microphone switched on again
    ReloadPlaylistInfo,   // information of every zone-1 playlist page's items read again
    ButtonStyles,         // transport-button pictures
    TabHeights,           // then the window repainted
    EncoderTitleTimer,
    Sidechain,            // the microphone menu's sidechain item shows the setting
    Weather,              // the next time-label update refreshes the weather
    MainVolume,           // the volume slider applied to every output; run by the dialog's OK itself
};

class ISettingsReapply
{
public:
    virtual ~ISettingsReapply();
    virtual bool MicIsOn() = 0;
    virtual int DtmfSource() = 0;
    virtual QString ButtonStyle() = 0;
    virtual bool HasProfileFile() = 0;
    // AChanges: what the dialog changed (the Outputs step needs whether the encoder source did).
    virtual void Run(TReapplyStep AStep, const TSettingsDialogRun &AChanges) = 0;
};

// The steps after OK; AButtonStyleBefore: the profile's button style when the dialog opened.
void ReapplySettings(const TSettingsDialogRun &AChanges, const QString &AButtonStyleBefore, ISettingsReapply &A);

// "Settings...": asks ucSettings (showing the refusal), shows the dialog at the page (ACatIdx, ACatSubIdx)
// and re-applies after OK. Unavailable without an installed settings dialog.
TShellResult OpenSettingsCommand(const TShellEnv &AEnv, int ACatIdx, int ACatSubIdx, ISettingsReapply &A,
                                 QObject *AParent);

// Which streaming outputs the Outputs step rebuilds and starts: every feed when the source changed; with
// broadcasting on, every output that has no running encoder, or every output when the source changed.
struct TOutputRestart
{
    QList<int> ResetFeed;
    QList<int> Start;
};
TOutputRestart PlanOutputRestart(bool AEnableBroadcast, bool AEncoderSrcChanged, const QList<bool> &ARunning);

} // namespace orvanta
