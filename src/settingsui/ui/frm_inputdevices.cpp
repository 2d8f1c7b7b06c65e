/*
 * Builds and drives the input-device dialog: driver radio buttons, a device combo and a stacked
 * page of per-driver options. Choosing a driver (DriverChosen) rebuilds FChoices and the device
 * list and switches the option page; a new device under the low-latency driver (DeviceChanged)
 * refills the two channel combos. The first show loads the controls from the device given to SetD,
 * and ShowInputDevice writes them back only after OK. FChoices is shared by filling, loading and
 * saving, which all index it by cbDevice's row, so it must always match that combo's items.
 */
#include "settingsui/ui/frm_inputdevices.h"

#include "core/ui/com_translate.h"
#include "settingsui/ui/device_dialog_parts.h"
#include "settingsui/ui/sub_dialog_parts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace orvanta::settingsui;

TInputDevicesFrm::TInputDevicesFrm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("InputDevicesFrm"));
    setWindowTitle(QStringLiteral("Input device"));
    auto *v = new QVBoxLayout(this);

    auto *gbDriver = named(new QGroupBox(QStringLiteral("Driver"), this), "gbDriver");
    auto *dv = new QVBoxLayout(gbDriver);
    cbAsio = named(new QRadioButton(QStringLiteral("JACK"), gbDriver), "cbAsio");
    cbWasapi = named(new QRadioButton(QStringLiteral("PulseAudio"), gbDriver), "cbWasapi");
    cbDirectSound = named(new QRadioButton(QStringLiteral("ALSA"), gbDriver), "cbDirectSound");
    cbNoDevice = named(new QRadioButton(QStringLiteral("Not used"), gbDriver), "cbNoDevice");
    // Disabled here; ShowInputDevice enables it, so "Not used" can be picked only in dialogs
    // opened that way.
    cbNoDevice->setEnabled(false);
    for (QRadioButton *b : {cbAsio, cbWasapi, cbDirectSound, cbNoDevice}) {
        dv->addWidget(b);
        // toggled fires for the button turning off as well as the one turning on; the check makes
        // DriverChosen run once per change.
        connect(b, &QRadioButton::toggled, this, [this](bool AOn) {
            if (AOn)
                DriverChosen();
        });
    }
    v->addWidget(gbDriver);

    auto *gbDevice = named(new QGroupBox(QStringLiteral("Device"), this), "gbDevice");
    auto *devl = new QVBoxLayout(gbDevice);
    cbDevice = named(new QComboBox(gbDevice), "cbDevice");
    cbDevice->setMaxVisibleItems(16);
    cbDevice->setAccessibleName(QStringLiteral("Device"));
    cbDevice->setMinimumWidth(320);
    devl->addWidget(cbDevice);

    // Page order matters to DriverChosen: 0 holds the options for the plain and shared drivers, 1
    // the channel pair for low latency, 2 is empty.
    pcDev = named(new QStackedWidget(gbDevice), "pcDev");
    auto *tsdswasapi = named(new QWidget(pcDev), "tsdswasapi");
    auto *p0 = new QVBoxLayout(tsdswasapi);
    p0->setContentsMargins(0, 0, 0, 0);
    chEventDriven = named(new QCheckBox(QStringLiteral("Event-driven mode"), tsdswasapi), "chEventDriven");
    chMicStereo = named(new QCheckBox(QStringLiteral("Stereo"), tsdswasapi), "chMicStereo");
    p0->addWidget(chEventDriven);
    p0->addWidget(chMicStereo);
    p0->addStretch(1);
    pcDev->addWidget(tsdswasapi);

    auto *tsasio = named(new QWidget(pcDev), "tsasio");
    auto *p1 = new QGridLayout(tsasio);
    p1->setContentsMargins(0, 0, 0, 0);
    p1->addWidget(named(new QLabel(QStringLiteral("Left:"), tsasio), "Label1"), 0, 0);
    p1->addWidget(named(new QLabel(QStringLiteral("Right:"), tsasio), "Label2"), 0, 1);
    cbLineAsio0 = named(new QComboBox(tsasio), "cbLineAsio0");
    cbLineAsio1 = named(new QComboBox(tsasio), "cbLineAsio1");
    p1->addWidget(cbLineAsio0, 1, 0);
    p1->addWidget(cbLineAsio1, 1, 1);
    chKeepInitialized = named(new QCheckBox(QStringLiteral("Keep channels initialized"), tsasio),
                              "chKeepInitialized");
    p1->addWidget(chKeepInitialized, 2, 0, 1, 2);
    pcDev->addWidget(tsasio);
    pcDev->addWidget(named(new QWidget(pcDev), "tsempty"));
    devl->addWidget(pcDev);
    v->addWidget(gbDevice);
    v->addLayout(dialogButtons(this, &btOK, &btCancel));
    // Fixed after all pages are added, so the stacked widget's size hint already covers its
    // largest page.
    setFixedSize(sizeHint());

    connect(cbDevice, &QComboBox::currentIndexChanged, this, [this] { DeviceChanged(); });
    connect(cbLineAsio0, &QComboBox::currentIndexChanged, this, [this](int ALeft) {
        // The right combo's current index is passed along so PairedRightChannel can weigh it
        // against the new left choice.
        cbLineAsio1->setCurrentIndex(PairedRightChannel(ALeft, cbLineAsio1->currentIndex()));
    });
    // Watched so that eventFilter can hand this combo's events to ClearOnDeleteRelease.
    cbLineAsio1->installEventFilter(this);
}

void TInputDevicesFrm::showEvent(QShowEvent *AEvent)
{
    // Captions and font are applied on every show, but the controls load only once, so showing
    // again does not undo the user's edits.
    TranslateCaptions(this, QStringLiteral("Device.Captions"), false);
    ApplyAuxFont(this);
    if (!FLoaded) {
        FLoaded = true;
        LoadInputDeviceControls();
    }
    QDialog::showEvent(AEvent);
}

bool TInputDevicesFrm::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    ClearOnDeleteRelease(cbLineAsio1, AWatched, AEvent);
    // The filter never consumes an event itself; the base class decides.
    return QDialog::eventFilter(AWatched, AEvent);
}

void TInputDevicesFrm::DriverChosen()
{
    // With no button checked (before the first load), API falls through to kMethodNone.
    API = cbDirectSound->isChecked() ? kMethodPlain
          : cbWasapi->isChecked()    ? kMethodShared
          : cbAsio->isChecked()      ? kMethodLowLatency
                                     : kMethodNone;
    // FChoices is replaced before the combo is refilled, so a row index read in DeviceChanged or
    // when saving points into the matching list.
    FChoices = InputDeviceChoices(API, CurrentSoundDevices());
    FillDeviceList(cbDevice, FChoices);
    switch (API) {
    case kMethodPlain:
    case kMethodShared:
        pcDev->setCurrentIndex(0);
        chMicStereo->setVisible(true);
        // Stereo is offered for both drivers; event-driven mode only for the shared one.
        chEventDriven->setVisible(API == kMethodShared);
        break;
    case kMethodLowLatency:
        pcDev->setCurrentIndex(1);
        break;
    default:
        pcDev->setCurrentIndex(2);
        chMicStereo->setVisible(false);
        chEventDriven->setVisible(false);
        break;
    }
}

void TInputDevicesFrm::DeviceChanged()
{
    // Only the low-latency page has channel combos; other drivers leave them as they are.
    if (API != kMethodLowLatency)
        return;
    // Blocks the left combo so clearing and refilling it does not run the pairing lambda and move
    // the right channel.
    const QSignalBlocker block(cbLineAsio0);
    cbLineAsio0->clear();
    cbLineAsio1->clear();
    const int at = cbDevice->currentIndex();
    // No selection (-1) or an empty list leaves both channel combos empty.
    if (at < 0 || at >= FChoices.Numbers.size())
        return;
    // The device number stored at the same row as the combo's selection.
    const QStringList names = LowLatencyChannelNames(FChoices.Numbers.at(at), true);
    cbLineAsio0->addItems(names);
    cbLineAsio1->addItems(names);
    // addItems selects the first item of an empty combo; resetting to -1 leaves no channel chosen
    // until a stored or user choice is made.
    cbLineAsio0->setCurrentIndex(-1);
    cbLineAsio1->setCurrentIndex(-1);
}

void TInputDevicesFrm::LoadInputDeviceControls()
{
    // Without a device from SetD the controls keep their constructor defaults.
    if (!D)
        return;
    const TInputDevice &d = *D;
    // The buttons are listed in the order of the method values given in the API field's comment,
    // -1 through 2.
    CheckDriver(d.Method, {cbNoDevice, cbDirectSound, cbWasapi, cbAsio}, [this] { DriverChosen(); });
    // Remembers the driver the stored device was loaded under; saving compares it with the driver
    // chosen by then.
    FLoadedApi = API;
    FGone = SelectStoredDevice(cbDevice, FChoices.IndexOfId(d.DeviceID), d);
    // Called directly so the channel lists belong to the selected device before the stored
    // channels are picked, even if the combo's index did not change.
    DeviceChanged();
    if (d.Method == kMethodLowLatency) {
        SelectStoredChannels(cbLineAsio0, cbLineAsio1, d.Chan1, d.Chan2);
    }
    chMicStereo->setChecked(d.Stereo);
    chEventDriven->setChecked(d.EventDriven);
    chKeepInitialized->setChecked(d.KeepAlive);
}

void TInputDevicesFrm::SaveInputDeviceControls()
{
    if (!D)
        return;
    TInputDevice &d = *D;
    // The FGone flag only counts when the driver is unchanged; another driver means cbDevice shows
    // a different list.
    SaveDeviceIdentity(d, cbDevice, FChoices, FGone && API == FLoadedApi);
    if (cbWasapi->isChecked()) {
        d.Method = kMethodShared;
    } else if (cbDirectSound->isChecked()) {
        d.Method = kMethodPlain;
    } else if (cbAsio->isChecked()) {
        SaveChannels(d, cbLineAsio0, cbLineAsio1);
    } else if (cbNoDevice->isChecked()) {
        // "Not used" also drops the stored device ID.
        d.Method = kMethodNone;
        d.DeviceID.clear();
    }
    // The options are saved whatever the driver, including ones hidden on the current page.
    d.Stereo = chMicStereo->isChecked();
    d.EventDriven = chEventDriven->isChecked();
    d.KeepAlive = chKeepInitialized->isChecked();
}

bool ShowInputDevice(TInputDevice &ADevice, QWidget *AOwner)
{
    TInputDevicesFrm f(AOwner);
    f.cbNoDevice->setEnabled(true);
    f.SetD(&ADevice);
    // Cancel returns before any saving, so the device keeps its values.
    if (f.exec() != QDialog::Accepted)
        return false;
    f.SaveInputDeviceControls();
    return true;
}
