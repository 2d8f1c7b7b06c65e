#pragma once

// "Input device": the driver, device and channels of the microphone or a line input. Showing loads the
// controls; OK writes them back, Cancel leaves the device as it was.

#include "settingsui/devices/device_choices.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TInputDevice;

class TInputDevicesFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TInputDevicesFrm(QWidget *AParent = nullptr);

    // Not owned; the controls load from it when the dialog is shown.
    void SetD(TInputDevice *AD) { D = AD; }
    // OK: the controls into the device.
    void SaveInputDeviceControls();

    QRadioButton *cbAsio;
    QRadioButton *cbWasapi;
    QRadioButton *cbDirectSound;
    QRadioButton *cbNoDevice;
    QComboBox *cbDevice;
    QStackedWidget *pcDev;
    QCheckBox *chEventDriven;
    QCheckBox *chMicStereo;
    QComboBox *cbLineAsio0;
    QComboBox *cbLineAsio1;
    QCheckBox *chKeepInitialized;
    QPushButton *btOK;
    QPushButton *btCancel;

    // The driver whose list is shown: -1 none, 0 ALSA, 1 PulseAudio, 2 JACK.
    int API = orvanta::settingsui::kMethodNone;

protected:
    void showEvent(QShowEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void DriverChosen();
    void DeviceChanged();
    void LoadInputDeviceControls();

    TInputDevice *D = nullptr;
    orvanta::settingsui::TDeviceChoices FChoices;
    bool FLoaded = false;
    bool FGone = false;
    int FLoadedApi = -2;
};

// The settings page's "Change..." for an input; true after OK (the device written).
bool ShowInputDevice(TInputDevice &ADevice, QWidget *AOwner);
