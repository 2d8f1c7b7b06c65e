/*
 * Helpers shared by the output and input device dialogs. Lists are filled with no selection and
 * under a signal blocker, so change handlers do not run while loading. The stored device is then
 * selected, and a stored device missing from the list is flagged with the "Error!" placeholder.
 * The Save functions read the selection back into a TSoundDevice.
 */
#include "settingsui/ui/device_dialog_parts.h"

#include <QComboBox>
#include <QKeyEvent>

namespace orvanta::settingsui {

QRadioButton *DriverButton(int AMethod, QRadioButton *const (&AButtons)[4])
{
    // Methods outside kMethodNone..kMethodLowLatency give nullptr; the button index is AMethod +
    // 1.
    return AMethod >= kMethodNone && AMethod <= kMethodLowLatency ? AButtons[AMethod + 1] : nullptr;
}

void FillDeviceList(QComboBox *ABox, const TDeviceChoices &AChoices)
{
    const QSignalBlocker block(ABox);
    // Clears any "Error!" left from an earlier fill.
    ABox->setPlaceholderText(QString());
    ABox->clear();
    ABox->addItems(AChoices.Names);
    ABox->setCurrentIndex(-1);
}

bool SelectStoredDevice(QComboBox *ABox, int AAt, const TSoundDevice &ADevice)
{
    {
        const QSignalBlocker block(ABox);
        ABox->setCurrentIndex(AAt);
    }
    // Gone means a method is stored, a device ID is stored, and yet nothing got selected, e.g. AAt
    // of -1.
    const bool gone = ADevice.Method >= 0 && ABox->currentIndex() < 0 && !ADevice.DeviceID.isEmpty();
    if (gone)
        ABox->setPlaceholderText(QStringLiteral("Error!"));
    return gone;
}

void SaveDeviceIdentity(TSoundDevice &ADevice, const QComboBox *ABox, const TDeviceChoices &AChoices, bool AKeepGone)
{
    const int at = ABox->currentIndex();
    // A device that has gone may come back: untouched, it stays stored.
    if (AKeepGone && at < 0)
        return;
    // An index past the end of Ids, or no selection, stores an empty ID.
    ADevice.DeviceID = at >= 0 && at < AChoices.Ids.size() ? AChoices.Ids.at(at) : QString();
    ADevice.DisplayName = ABox->currentText();
    ADevice.DeviceName2 = ADevice.DisplayName;
}

void SelectStoredChannels(QComboBox *ALeft, QComboBox *ARight, int AChan1, int AChan2)
{
    // A stored channel beyond the list's count becomes no selection (-1).
    ALeft->setCurrentIndex(AChan1 < ALeft->count() ? AChan1 : -1);
    ARight->setCurrentIndex(AChan2 < ARight->count() ? AChan2 : -1);
}

void SaveChannels(TSoundDevice &ADevice, const QComboBox *ALeft, const QComboBox *ARight)
{
    // Saving channels also sets the method to the low-latency one.
    ADevice.Method = kMethodLowLatency;
    ADevice.Chan1 = ALeft->currentIndex();
    ADevice.Chan2 = ARight->currentIndex();
    ADevice.Chan1Name = ALeft->currentText();
    ADevice.Chan2Name = ARight->currentText();
}

void ClearOnDeleteRelease(QComboBox *ARight, QObject *AWatched, QEvent *AEvent)
{
    // Only a released Delete key on the right channel box counts; every other event passes
    // untouched.
    if (AWatched == ARight && AEvent->type() == QEvent::KeyRelease
        && static_cast<QKeyEvent *>(AEvent)->key() == Qt::Key_Delete)
        ARight->setCurrentIndex(-1);
}

} // namespace orvanta::settingsui
