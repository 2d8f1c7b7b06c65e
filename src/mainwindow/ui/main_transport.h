#pragma once

// The main window's transport row: play, pause, stop, next and previous; the repeat, break, shuffle and
// repeat-list options with their menus; the microphone buttons and push-to-talk icons; the volume slider,
// its mute and the monitor's mute; the centre level meter and the meters' menu. Its widgets live in the
// window's tree; the window places the row. Main thread only.

#include "mainwindow/main_volume.h"

#include <QObject>

class QAction;
class QLabel;
class QMenu;
class QToolButton;
class QWidget;
class TForm1;
class TMzButton;
class TMzButton2;
class TMzLevelGraph2;
class TMzTrack;

class TMainTransport : public QObject
{
    Q_OBJECT
public:
    explicit TMainTransport(TForm1 &AForm);

    QWidget *Panel1 = nullptr;
    TMzButton *SpeedButton2 = nullptr; // Play
    TMzButton *SpeedButton3 = nullptr; // Pause
    TMzButton *SpeedButton4 = nullptr; // Stop
    TMzButton *SpeedButton8 = nullptr; // Next track
    TMzButton *btPrevTrack = nullptr;
    TMzButton *btRepeat = nullptr;
    TMzButton *btBreak = nullptr;
    TMzButton *btShuffle = nullptr;
    TMzButton *btRepeatList = nullptr;
    TMzButton2 *MicBtn = nullptr;
    TMzButton2 *MicBtn2 = nullptr;
    QLabel *lbPTT1 = nullptr;
    QLabel *lbPTT2 = nullptr;
    QWidget *pnlCenterLevel = nullptr;
    TMzLevelGraph2 *MzLevelGraph22 = nullptr;
    QLabel *imgVolume = nullptr;
    QLabel *pnVolHint = nullptr;
    TMzTrack *tbVol = nullptr;
    QToolButton *btMute = nullptr;
    QMenu *mRepeat = nullptr;
    QAction *miDisableRptOnNext = nullptr;
    QMenu *mBreak = nullptr;
    QAction *brOneTrack = nullptr;
    QAction *miSyncManualBreak = nullptr;
    QMenu *MICPopup = nullptr;
    QAction *UseBed1 = nullptr;
    QAction *Sidechaincompressor1 = nullptr;
    QAction *NextAfterMicOff = nullptr;
    QMenu *LevelPopup = nullptr;
    QAction *N0dB1 = nullptr;
    QAction *N3dB1 = nullptr;
    QAction *Peak1 = nullptr;
    QAction *RMS1 = nullptr;

    // State.
    bool FPrelistenMute = false;
    bool FPrelistenMuteMonitor = false;
    bool FMuting = false;
    bool FSkipUpdateOptions = false;

    // The row goes at the end of AParent's box layout.
    void BuildTransport(QWidget *AParent);
    // The row's buttons, menus, slider and meters to their handlers (after the window's controls exist).
    void ConnectTransport();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton4DblClick();
    void SpeedButton8Click();
    void btPrevTrackClick();
    void btRepeatClick(TMzButton *ASender);
    void btShuffleClick(TMzButton *ASender);
    void btBreakDownChange(TMzButton *ASender);
    void btBreakMouseUp(TMzButton *ASender, Qt::MouseButton AButton);
    void brOneTrackClick();
    void UpdatePlaybackOptions();
    void LoadOptionButtons();
    bool GetMicButtonState() const;
    void SetMicButtonState(bool AState);
    void MicBtnClick();
    void UpdateMicButtonDisplay();
    void UpdatePTTLabels();
    void tbVolPosChange();
    void CustomSliderChanged(double AValue);
    void SlideMainVol(int AToValue, int ATimeMS);
    void ToggleMainMute();
    void btMuteClick();
    void UpdateMonitorVolume();
    void WMPrelistenMute(qint64 AWParam);
    bool GetPrelistenMute() const { return FPrelistenMute; }
    bool GetPrelistenMuteMonitor() const { return FPrelistenMuteMonitor; }
    void TogglePrelistenMute();
    void TogglePrelistenMuteMonitor();

private:
    void BuildLevelPopup();
    void LevelMaxClick(QAction *AItem);
    void SetOptionDown(TMzButton *AButton, bool ADown);
    TMuteState Mutes() const;
    void ApplyVolume(int ASlot);

    TForm1 &FForm;
    bool FSliderChangeSuppressed = false;
};
