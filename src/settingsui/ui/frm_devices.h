#pragma once

// "Device": the driver, device, sample rate, speakers, buffer and JACK channels of one output slot.
// Assigning the device loads the controls; OK writes them back, Cancel leaves the device as it was.

#include "settingsui/devices/device_choices.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class TOutputDevice;

class TDevicesFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TDevicesFrm(QWidget *AParent = nullptr);

    // Not owned; loads every control from it.
    void SetD(TOutputDevice *AD);
    // OK: the controls into the device.
    void SaveOutputDeviceControls();

    QRadioButton *cbNoDevice;
    QRadioButton *cbDirectSound;
    QRadioButton *cbWasapi;
    QRadioButton *cbAsio;
    QComboBox *cbDevice;
    QComboBox *cbFreq;
    QCheckBox *chEventDriven;
    QCheckBox *chExclusive;
    QStackedWidget *pcDev;
    QRadioButton *rbSpeakers[orvanta::settingsui::kSpeakerButtons];
    QLabel *lbBuffer;
    QSpinBox *uBuffer;
    QComboBox *cbAsioChan0;
    QComboBox *cbAsioChan1;
    QPushButton *btVirtualCards;
    QPushButton *btOK;
    QPushButton *btCancel;

protected:
    void showEvent(QShowEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    int CheckedMethod() const;
    void DriverChosen(int AMethod);
    void DeviceChanged();
    void LoadOutputDeviceControls();
    void ShowVirtualCards();

    TOutputDevice *FD = nullptr;
    orvanta::settingsui::TDeviceChoices FChoices;
    // The stored device was not listed when loaded: OK keeps it unless another one is picked.
    bool FGone = false;
    int FLoadedMethod = -2;
};

// The settings page's "Change..." for an output slot; true after OK (the device written).
bool ShowOutputDevice(TOutputDevice &ADevice, bool AAllowNone, bool AAllowLowLatency, QWidget *AOwner);
