/*
 * Builds the output device dialog and keeps its controls matched to the checked driver. Checking a
 * driver button runs DriverChosen, which rebuilds FChoices and the device list, shows only the
 * settings that driver uses and switches the stacked page between speakers/buffer and JACK
 * channels. Picking a device refills the channel combos through DeviceChanged. SetD loads a
 * TOutputDevice into the controls, and ShowOutputDevice writes them back through
 * SaveOutputDeviceControls only after OK. FChoices links the two sides: its Numbers are indexed by
 * the device combo's rows.
 */
#include "settingsui/ui/frm_devices.h"

#include "core/ui/com_translate.h"
#include "settingsui/ui/device_dialog_parts.h"
#include "settingsui/ui/frm_vac.h"
#include "settingsui/ui/sub_dialog_parts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace orvanta::settingsui;

namespace {

QGroupBox *group(const QString &ATitle, QWidget *AParent, const char *AName)
{
    return named(new QGroupBox(ATitle, AParent), AName);
}

} // namespace

TDevicesFrm::TDevicesFrm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("DevicesFrm"));
    setWindowTitle(QStringLiteral("Device"));
    auto *v = new QVBoxLayout(this);

    auto *gbDriver = group(QStringLiteral("Driver"), this, "gbDriver");
    auto *dv = new QVBoxLayout(gbDriver);
    cbNoDevice = named(new QRadioButton(QStringLiteral("No Device (may be used on computers with no sound card)"),
                                        gbDriver),
                       "cbNoDevice");
    // Starts disabled; ShowOutputDevice enables it only when the caller allows no device.
    cbNoDevice->setEnabled(false);
    cbDirectSound = named(new QRadioButton(QStringLiteral("ALSA"), gbDriver), "cbDirectSound");
    cbWasapi = named(new QRadioButton(QStringLiteral("PulseAudio"), gbDriver), "cbWasapi");
    cbAsio = named(new QRadioButton(QStringLiteral("JACK"), gbDriver), "cbAsio");
    for (QRadioButton *b : {cbNoDevice, cbDirectSound, cbWasapi, cbAsio})
        dv->addWidget(b);
    v->addWidget(gbDriver);

    auto *gbDevice = group(QStringLiteral("Device"), this, "gbDevice");
    auto *devl = new QVBoxLayout(gbDevice);
    cbDevice = named(new QComboBox(gbDevice), "cbDevice");
    cbDevice->setMaxVisibleItems(16);
    cbDevice->setAccessibleName(QStringLiteral("Device"));
    cbDevice->setMinimumWidth(320);
    devl->addWidget(cbDevice);
    v->addWidget(gbDevice);

    auto *gbSettings = group(QStringLiteral("Settings"), this, "gbSettings");
    auto *sl = new QGridLayout(gbSettings);
    sl->addWidget(named(new QLabel(QStringLiteral("Sample freq (Hz):"), gbSettings), "Label1"), 0, 0);
    cbFreq = named(new QComboBox(gbSettings), "cbFreq");
    cbFreq->setEditable(true);
    cbFreq->addItems({QStringLiteral("22050"), QStringLiteral("44100"), QStringLiteral("48000"),
                      QStringLiteral("88200"), QStringLiteral("96000"), QStringLiteral("176400"),
                      QStringLiteral("192000")});
    // The combo is editable, so any typed rate is kept as text, and SampleFreqFromText parses it
    // when saving.
    cbFreq->setEditText(QStringLiteral("48000"));
    sl->addWidget(cbFreq, 1, 0);
    chEventDriven = named(new QCheckBox(QStringLiteral("Event-driven mode"), gbSettings), "chEventDriven");
    chExclusive = named(new QCheckBox(QStringLiteral("Exclusive"), gbSettings), "chExclusive");
    sl->addWidget(chEventDriven, 2, 0);
    sl->addWidget(chExclusive, 3, 0);

    pcDev = named(new QStackedWidget(gbSettings), "pcDev");
    auto *page0 = new QWidget(pcDev);
    auto *p0 = new QVBoxLayout(page0);
    p0->setContentsMargins(0, 0, 0, 0);
    auto *gbSpeakers = group(QStringLiteral("Speakers"), page0, "gbSpeakers");
    auto *spl = new QVBoxLayout(gbSpeakers);
    static const char *const kSpeakerText[kSpeakerButtons] = {"Default", "Front speakers",
                                                              "Rear (5.1) / Side speakers (7.1)",
                                                              "Rear speakers (7.1)", "Center/LFE"};
    static const char *const kSpeakerName[kSpeakerButtons] = {"rbSpeakersDefault", "rbSpeakersFront",
                                                              "rbSpeakersRear", "rbSpeakersRear2",
                                                              "rbSpeakersCenter"};
    for (int i = 0; i < kSpeakerButtons; ++i) {
        rbSpeakers[i] = named(new QRadioButton(QString::fromLatin1(kSpeakerText[i]), gbSpeakers), kSpeakerName[i]);
        spl->addWidget(rbSpeakers[i]);
    }
    // Default choice; LoadOutputDeviceControls overrides it for ALSA and PulseAudio devices.
    rbSpeakers[0]->setChecked(true);
    p0->addWidget(gbSpeakers);
    auto *bl = new QHBoxLayout;
    lbBuffer = named(new QLabel(QStringLiteral("Buffer size (ms):"), page0), "lbBuffer");
    uBuffer = named(new QSpinBox(page0), "uBuffer");
    uBuffer->setRange(0, 10000);
    uBuffer->setValue(50);
    bl->addWidget(lbBuffer);
    bl->addWidget(uBuffer);
    bl->addStretch(1);
    p0->addLayout(bl);
    // Hidden until DriverChosen gets a non-negative default buffer for the checked driver.
    lbBuffer->hide();
    uBuffer->hide();
    pcDev->addWidget(page0);

    auto *page1 = new QWidget(pcDev);
    auto *p1 = new QGridLayout(page1);
    p1->setContentsMargins(0, 0, 0, 0);
    p1->addWidget(named(new QLabel(QStringLiteral("Output channels:"), page1), "Label3"), 0, 0, 1, 2);
    p1->addWidget(named(new QLabel(QStringLiteral("Left:"), page1), "Label4"), 1, 0);
    p1->addWidget(named(new QLabel(QStringLiteral("Right:"), page1), "Label5"), 1, 1);
    cbAsioChan0 = named(new QComboBox(page1), "cbAsioChan0");
    cbAsioChan1 = named(new QComboBox(page1), "cbAsioChan1");
    p1->addWidget(cbAsioChan0, 2, 0);
    p1->addWidget(cbAsioChan1, 2, 1);
    p1->setRowStretch(3, 1);
    pcDev->addWidget(page1);
    // The stacked pages span all four rows of the grid, to the right of the rate and the check
    // boxes.
    sl->addWidget(pcDev, 0, 1, 4, 1);
    v->addWidget(gbSettings);

    auto *row = orvanta::settingsui::dialogButtons(this, &btOK, &btCancel);
    btVirtualCards = named(new QPushButton(QStringLiteral("Virtual sound cards..."), this), "btVirtualCards");
    btVirtualCards->setAutoDefault(false);
    // Placed at index 0 of the OK/Cancel row.
    row->insertWidget(0, btVirtualCards);
    v->addLayout(row);
    setFixedSize(sizeHint());

    const std::pair<QRadioButton *, int> drivers[] = {
        {cbNoDevice, kMethodNone},
        {cbDirectSound, kMethodPlain},
        {cbWasapi, kMethodShared},
        {cbAsio, kMethodLowLatency}};
    // Only the button that turns on reacts, so switching drivers runs DriverChosen once and not
    // again for the button turning off.
    for (const auto &[button, method] : drivers)
        connect(button, &QRadioButton::toggled, this, [this, m = method](bool AOn) {
            if (AOn)
                DriverChosen(m);
        });
    connect(cbDevice, &QComboBox::currentIndexChanged, this, [this] { DeviceChanged(); });
    connect(btVirtualCards, &QPushButton::clicked, this, [this] { ShowVirtualCards(); });
    // Events for the right channel combo reach eventFilter, which hands them to
    // ClearOnDeleteRelease.
    cbAsioChan1->installEventFilter(this);
}

void TDevicesFrm::showEvent(QShowEvent *AEvent)
{
    TranslateCaptions(this, QStringLiteral("Device.Captions"), false);
    ApplyAuxFont(this);
    QDialog::showEvent(AEvent);
}

bool TDevicesFrm::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    ClearOnDeleteRelease(cbAsioChan1, AWatched, AEvent);
    return QDialog::eventFilter(AWatched, AEvent);
}

// Maps the checked button to its method constant. -2, the value FLoadedMethod starts with, means
// no button is checked.
int TDevicesFrm::CheckedMethod() const
{
    if (cbDirectSound->isChecked())
        return kMethodPlain;
    if (cbWasapi->isChecked())
        return kMethodShared;
    if (cbAsio->isChecked())
        return kMethodLowLatency;
    if (cbNoDevice->isChecked())
        return kMethodNone;
    return -2;
}

void TDevicesFrm::DriverChosen(int AMethod)
{
    // Without a loaded device, the list is built as for a mixer output.
    const TOutputDevType type = FD ? FD->DevType : TSoundDevice::odMixer;
    FChoices = OutputDeviceChoices(AMethod, type, CurrentSoundDevices());
    FillDeviceList(cbDevice, FChoices);
    // Event-driven and exclusive apply only to a PulseAudio mixer output; for other device types
    // they stay hidden even with PulseAudio checked.
    const bool mixerShared = AMethod == kMethodShared && type == TSoundDevice::odMixer;
    chEventDriven->setVisible(mixerShared);
    chExclusive->setVisible(mixerShared);
    pcDev->setVisible(AMethod != kMethodNone);
    // Page 1 holds the JACK channel combos, and page 0 holds the speakers and buffer.
    pcDev->setCurrentIndex(AMethod == kMethodLowLatency ? 1 : 0);
    // A negative default means the driver has no buffer setting, so the spin box is hidden and
    // keeps its old value. A default of 50 shows the spin box and sets it to 50.
    const int buffer = DriverDefaultBufferMs(AMethod);
    lbBuffer->setVisible(buffer >= 0);
    uBuffer->setVisible(buffer >= 0);
    if (buffer >= 0)
        uBuffer->setValue(buffer);
}

// Acts only with JACK checked; for other drivers the channel combos keep whatever items they had.
void TDevicesFrm::DeviceChanged()
{
    if (!cbAsio->isChecked())
        return;
    cbAsioChan0->clear();
    cbAsioChan1->clear();
    const int at = cbDevice->currentIndex();
    // No selected row, or a row past FChoices.Numbers, leaves both combos empty.
    if (at < 0 || at >= FChoices.Numbers.size())
        return;
    const QStringList names = LowLatencyChannelNames(FChoices.Numbers.at(at), false);
    cbAsioChan0->addItems(names);
    cbAsioChan1->addItems(names);
    cbAsioChan0->setCurrentIndex(names.isEmpty() ? -1 : 0);
    // With two or more channels, left takes the first and right the second. A single channel, e.g.
    // names {a}, gives left 0 and right -1, so right is unselected.
    cbAsioChan1->setCurrentIndex(names.size() > 1 ? 1 : -1);
}

void TDevicesFrm::SetD(TOutputDevice *AD)
{
    FD = AD;
    LoadOutputDeviceControls();
}

void TDevicesFrm::LoadOutputDeviceControls()
{
    if (!FD)
        return;
    const TOutputDevice &d = *FD;
    // Checking the stored method's button runs DriverChosen, so FChoices and the device list are
    // filled before the stored device is looked up.
    CheckDriver(d.Method, {cbNoDevice, cbDirectSound, cbWasapi, cbAsio}, [this, &d] { DriverChosen(d.Method); });
    // Kept so that saving can tell whether the user switched driver.
    FLoadedMethod = CheckedMethod();
    // The stored device is resolved against the devices present now, and its row is looked up in
    // FChoices; the outcome sets FGone.
    FGone = SelectStoredDevice(cbDevice, FChoices.IndexOfNumber(d.ResolveDeviceIdx(CurrentSoundDevices())), d);
    // Called directly because selecting a row that is already current emits no
    // currentIndexChanged.
    DeviceChanged();
    cbFreq->setEditText(QString::number(d.SampleFreq));
    if (d.Method == kMethodPlain || d.Method == kMethodShared) {
        rbSpeakers[SpeakerButton(d.Speakers)]->setChecked(true);
        uBuffer->setValue(d.BufSize);
        if (d.Method == kMethodShared) {
            chEventDriven->setChecked(d.EventDriven);
            chExclusive->setChecked(d.Exclusive);
        }
    } else if (d.Method == kMethodLowLatency) {
        SelectStoredChannels(cbAsioChan0, cbAsioChan1, d.Chan1, d.Chan2);
    }
}

void TDevicesFrm::SaveOutputDeviceControls()
{
    if (!FD)
        return;
    TOutputDevice &d = *FD;
    d.SampleFreq = SampleFreqFromText(cbFreq->currentText());
    // The missing stored identity is kept only while it was missing at load and the loaded driver
    // is still checked; switching driver drops it.
    SaveDeviceIdentity(d, cbDevice, FChoices, FGone && CheckedMethod() == FLoadedMethod);
    if (cbDirectSound->isChecked() || cbWasapi->isChecked()) {
        d.Method = cbWasapi->isChecked() ? kMethodShared : kMethodPlain;
        // Reset first, so that with no speaker button checked the flags stay zero.
        d.Speakers = 0;
        for (int i = 0; i < kSpeakerButtons; ++i)
            if (rbSpeakers[i]->isChecked())
                d.Speakers = SpeakerFlag(i);
        d.BufSize = uBuffer->value();
        if (d.Method == kMethodShared) {
            d.EventDriven = chEventDriven->isChecked();
            d.Exclusive = chExclusive->isChecked();
        }
    } else if (cbAsio->isChecked()) {
        SaveChannels(d, cbAsioChan0, cbAsioChan1);
    } else if (cbNoDevice->isChecked()) {
        d.Method = kMethodNone;
        d.DeviceID.clear();
    }
}

// Once the virtual cards window returns, the device list is rebuilt for the checked driver so it
// lists the devices present then. Only a method number of kMethodNone or more triggers the
// rebuild.
void TDevicesFrm::ShowVirtualCards()
{
    ::ShowVirtualCards(this);
    const int method = CheckedMethod();
    if (method >= kMethodNone)
        DriverChosen(method);
}

bool ShowOutputDevice(TOutputDevice &ADevice, bool AAllowNone, bool AAllowLowLatency, QWidget *AOwner)
{
    TDevicesFrm f(AOwner);
    f.cbNoDevice->setEnabled(AAllowNone);
    f.cbAsio->setEnabled(AAllowLowLatency);
    f.SetD(&ADevice);
    // Cancel returns before saving, so ADevice changes only after OK.
    if (f.exec() != QDialog::Accepted)
        return false;
    f.SaveOutputDeviceControls();
    return true;
}
