#pragma once

// What the output and input device dialogs share: the driver button of a stored method, the device list
// and its "Error!" for a device that has gone, the JACK channel pickers.

#include "settingsui/devices/device_choices.h"

class QComboBox;
class QEvent;
class QObject;
class QRadioButton;

namespace orvanta::settingsui {

// Order: none, ALSA, PulseAudio, JACK; nullptr for an unknown method.
QRadioButton *DriverButton(int AMethod, QRadioButton *const (&AButtons)[4]);
// Checks the stored method's button; its handler runs, ARerun instead when it was checked already.
template <typename Rerun>
void CheckDriver(int AMethod, QRadioButton *const (&AButtons)[4], Rerun ARerun);

// The list without a selection (and without signals).
void FillDeviceList(QComboBox *ABox, const TDeviceChoices &AChoices);
// Selects AAt without signals; true, with "Error!" shown, when the stored device is not listed.
bool SelectStoredDevice(QComboBox *ABox, int AAt, const TSoundDevice &ADevice);
// The selected identity and names into ADevice; a gone device left unselected stays as stored.
void SaveDeviceIdentity(TSoundDevice &ADevice, const QComboBox *ABox, const TDeviceChoices &AChoices, bool AKeepGone);

// The channel pickers' stored selection, and back into ADevice.
void SelectStoredChannels(QComboBox *ALeft, QComboBox *ARight, int AChan1, int AChan2);
void SaveChannels(TSoundDevice &ADevice, const QComboBox *ALeft, const QComboBox *ARight);
// The Delete key released in the right channel list clears its selection: no right channel.
void ClearOnDeleteRelease(QComboBox *ARight, QObject *AWatched, QEvent *AEvent);

} // namespace orvanta::settingsui

#include <QRadioButton>

template <typename Rerun>
void orvanta::settingsui::CheckDriver(int AMethod, QRadioButton *const (&AButtons)[4], Rerun ARerun)
{
    QRadioButton *button = DriverButton(AMethod, AButtons);
    if (!button)
        return;
    if (button->isChecked())
        ARerun();
    else
        button->setChecked(true);
}
