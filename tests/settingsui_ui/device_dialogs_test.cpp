// The output, input and virtual sound card dialogs, driven offscreen through the seam the settings dialog
// calls: device lists come from a fixed enumeration at the audio layer's seam, the virtual cards from a
// PulseAudio server of the test's own.

#include "sub_dialogs_util.h"

#include "audio_server.h"
#include "modal_dialogs.h"
#include "screenshots.h"
#include "settingsui/devices/device_choices.h"
#include "settingsui/devices/sound_properties.h"
#include "settingsui/devices/virtual_cards.h"
#include "settingsui/ui/frm_devices.h"
#include "settingsui/ui/frm_inputdevices.h"
#include "settingsui/ui/frm_settings.h"
#include "settingsui/ui/frm_vac.h"
#include "require_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>

using namespace sdtest;
using namespace orvanta::settingsui;
using orvanta::test::whenModal;

namespace {

// Builds one entry of the fixed enumeration. Id and name are taken as Latin-1, and the defaults
// make the entry a plain output unless AInput or ALoopback is passed.
TSoundDeviceInfo dev(int AMethod, int AIndex, const char *AId, const char *AName, bool AInput = false,
                     bool ALoopback = false)
{
    TSoundDeviceInfo d;
    d.Method = AMethod;
    d.Index = AIndex;
    d.Id = QString::fromLatin1(AId);
    d.Name = QString::fromLatin1(AName);
    d.IsInput = AInput;
    d.IsLoopback = ALoopback;
    return d;
}

// SetUp installs this as the device list provider. Each method numbers its devices separately, and
// outputs and inputs reuse the same indexes: method 0 has both an output and an input at index 0.
// The loopback monitor under method 1 is an input, yet the tests expect it to appear in neither
// the input choices nor the mixer output choices.
TSoundDeviceList fixedDevices()
{
    return {dev(0, 0, "null", "No sound"),
            dev(0, 1, "default", "Default output"),
            dev(0, 2, "hw:1,0", "USB Audio"),
            dev(0, 0, "default", "Default capture", true),
            dev(0, 1, "hw:1,0c", "USB Microphone", true),
            dev(1, 0, "sink_a", "Studio sink"),
            dev(1, 1, "sink_a.monitor", "Monitor of Studio sink", true, true),
            dev(1, 2, "mic_b", "Desk microphone", true),
            dev(2, 0, "system", "JACK system")};
}

// Channel-name source for every device. The first argument is ignored, and each of the six names
// carries its own index plus a one-based port number. For example, output index 2 becomes "[2]:
// system:playback_3", the name the JACK test expects to be saved with Chan1.
QStringList sixChannels(int, bool AInput)
{
    QStringList names;
    for (int i = 0; i < 6; ++i)
        names << QStringLiteral("[%1]: system:%2_%3")
                     .arg(i)
                     .arg(AInput ? QStringLiteral("capture") : QStringLiteral("playback"))
                     .arg(i + 1);
    return names;
}

// Every stored property and the run-time fields, one line each.
QString serialised(const TSoundDevice &ADevice)
{
    // Walks the meta-object so that a write to any property the dialog touches changes the result.
    // A cancelled dialog can then be checked with one string comparison.
    QStringList lines;
    const QMetaObject *mo = ADevice.metaObject();
    for (int i = 0; i < mo->propertyCount(); ++i)
        lines << QStringLiteral("%1=%2").arg(QLatin1String(mo->property(i).name()),
                                              mo->property(i).read(&ADevice).toString());
    // DisplayName is appended on its own line next to the property lines, so a change to it also
    // shows in the comparison.
    lines << QStringLiteral("DisplayName=") + ADevice.DisplayName;
    // Only output devices carry the Prv fields. qobject_cast returns null for an input device, so
    // those fields are skipped for it.
    if (const auto *o = qobject_cast<const TOutputDevice *>(&ADevice))
        lines << QStringLiteral("Prv=%1,%2,%3,%4")
                     .arg(o->PrvMethod)
                     .arg(o->PrvDeviceIdx)
                     .arg(o->PrvChan1)
                     .arg(o->PrvChan2);
    // Joining the lines into one string lets a failing EXPECT_EQ print every field at once.
    return lines.join(QLatin1Char('\n'));
}

// Every dialog opened by these tests reads its devices and channel names from the fixed sources.
// TearDown clears them in reverse order, before the base fixture's teardown, so they never outlive
// a test.
class DeviceDialogs : public SubDialogFixture
{
protected:
    void SetUp() override
    {
        SubDialogFixture::SetUp();
        SetSoundDeviceListProvider(&fixedDevices);
        SetChannelNamesSource(&sixChannels);
    }
    void TearDown() override
    {
        SetChannelNamesSource(nullptr);
        SetSoundDeviceListProvider(nullptr);
        SubDialogFixture::TearDown();
    }
    // The handler is registered before the call because ShowOutputDevice runs the dialog modally
    // and only returns once it closes. AAct therefore has to press OK or Cancel. In these tests
    // the result is true after OK and false after Cancel. The dialog's owner is a local QDialog
    // that is destroyed when the call returns.
    static bool showOutput(TOutputDevice &ADevice, const std::function<void(TDevicesFrm &)> &AAct)
    {
        whenModal<TDevicesFrm>(AAct);
        QDialog owner;
        return orvanta::SettingsSubDialogs()->ShowOutputDevice(ADevice, true, true, &owner);
    }
    // Same pattern for the input dialog: register the handler, then run the dialog modally under a
    // local owner.
    static bool showInput(TInputDevice &ADevice, const std::function<void(TInputDevicesFrm &)> &AAct)
    {
        whenModal<TInputDevicesFrm>(AAct);
        QDialog owner;
        return orvanta::SettingsSubDialogs()->ShowInputDevice(ADevice, &owner);
    }
};

} // namespace

// Exercises the pure helpers behind the dialogs without opening any window.
TEST(DeviceValues, ListsConversionsAndNames)
{
    const TSoundDeviceList all = fixedDevices();
    // With method 0 the list holds only method 0's outputs, in enumeration order; its inputs are
    // dropped.
    EXPECT_EQ(OutputDeviceChoices(0, TSoundDevice::odMixer, all).Names,
              QStringList({"No sound", "Default output", "USB Audio"}));
    // A regular player on PulseAudio is opened through the plain list.
    EXPECT_EQ(OutputDeviceChoices(1, TSoundDevice::odRegular, all).Ids, QStringList({"null", "default", "hw:1,0"}));
    // A mixer on method 1 gets only sink_a. The monitor entry is left out although it shares the
    // method.
    EXPECT_EQ(OutputDeviceChoices(1, TSoundDevice::odMixer, all).Ids, QStringList({"sink_a"}));
    EXPECT_EQ(InputDeviceChoices(1, all).Ids, QStringList({"mic_b"}));
    // IndexOfId ignores a leading colon and letter case. ":default" matches the first input, and
    // "HW:1,0C" matches the second.
    EXPECT_EQ(InputDeviceChoices(0, all).IndexOfId(QStringLiteral(":default")), 0);
    EXPECT_EQ(InputDeviceChoices(0, all).IndexOfId(QStringLiteral("HW:1,0C")), 1);

    const struct {
        const char *text;
        int hz;
    } rates[] = {{"44100", 44100}, {" 96000 ", 96000}, {"fast", 48000}, {"", 48000}, {"4.5", 48000}};
    for (const auto &r : rates)
        EXPECT_EQ(SampleFreqFromText(QString::fromLatin1(r.text)), r.hz) << r.text;
    const struct {
        qint64 speakers;
        int button;
    } speakers[] = {{0, 0},         {0x1000000, 1}, {0x2000000, 2}, {0x4000000, 3},
                    {0x3000000, 4}, {0x1234, 0},    {-1, 0}};
    for (const auto &s : speakers) {
        EXPECT_EQ(SpeakerButton(s.speakers), s.button) << s.speakers;
        EXPECT_EQ(SpeakerFlag(SpeakerButton(s.speakers)), s.button ? s.speakers : 0) << s.speakers;
    }
    // As the rows show, an even left channel takes the next channel as its right one: 0 gives 1
    // and 2 gives 3. An odd or unset left keeps the right as given: 3 with 0 stays 0, and -1 with
    // 4 stays 4.
    const struct { int left, right, paired; } pairs[] = {{0, -1, 1}, {2, 0, 3}, {3, 0, 0}, {-1, 4, 4}};
    for (const auto &p : pairs)
        EXPECT_EQ(PairedRightChannel(p.left, p.right), p.paired) << p.left;

    // A stored id missing from the enumeration resolves to "Error!". Once the id matches, the
    // label prefixes the resolved name with "[ALSA]" for method 0.
    TOutputDevice gone;
    gone.Method = 0;
    gone.DeviceID = QStringLiteral("hw:9,0");
    gone.DeviceName2 = QStringLiteral("Unplugged");
    EXPECT_EQ(ResolvedDeviceName(gone, all), QStringLiteral("Error!"));
    gone.DeviceID = QStringLiteral("hw:1,0");
    gone.DeviceName2 = QStringLiteral("USB Audio");
    EXPECT_EQ(DeviceLabelText(gone, ResolvedDeviceName(gone, all)), QStringLiteral("[ALSA] USB Audio"));
}

TEST(DeviceValues, VirtualCardsAreOurNullSinksInLoadOrder)
{
    // Each line is tab-separated: module id, module name, arguments. Only null sinks whose
    // sink_name is exactly orvanta_virtual_ followed by a number count. test_null, the unix
    // protocol module and orvanta_virtual_1x are skipped, and the ids keep load order, 12 before
    // 15.
    const QString modules = QStringLiteral("7\tmodule-null-sink\tsink_name=test_null\t\n"
                                           "12\tmodule-null-sink\tsink_name=orvanta_virtual_2 "
                                           "sink_properties=device.description=orvanta_virtual_2\t\n"
                                           "13\tmodule-native-protocol-unix\t\t\n"
                                           "15\tmodule-null-sink\tsink_name=orvanta_virtual_1\t\n"
                                           "16\tmodule-null-sink\tsink_name=orvanta_virtual_1x\t\n");
    EXPECT_EQ(VirtualCardModules(modules), QStringList({"12", "15"}));
    // With numbers 1 and 2 taken the next name uses 3. With no modules at all it starts at 1.
    EXPECT_EQ(NextVirtualCardName(modules), QStringLiteral("orvanta_virtual_3"));
    EXPECT_EQ(NextVirtualCardName(QString()), QStringLiteral("orvanta_virtual_1"));
}

TEST_F(DeviceDialogs, DriverSwitchResetsTheBufferAndLoadingKeepsIt)
{
    // {stored method, driver clicked (nullptr: none), buffer shown and saved}
    const struct {
        int method;
        // A pointer to member lets each row name the radio button to press on whichever dialog
        // instance is open.
        QRadioButton *TDevicesFrm::*click;
        int shown;
    } cases[] = {{0, nullptr, 300}, {1, nullptr, 300}, {0, &TDevicesFrm::cbWasapi, 50},
                 {1, &TDevicesFrm::cbDirectSound, 500}, {2, &TDevicesFrm::cbDirectSound, 500}};
    for (const auto &c : cases) {
        TOutputDevice d;
        d.Method = c.method;
        // The JACK row needs the "system" id so the device resolves against the method 2 entry of
        // the fixed list.
        d.DeviceID = c.method == 2 ? QStringLiteral("system") : QStringLiteral("hw:1,0");
        d.DeviceName2 = c.method == 2 ? QStringLiteral("JACK system") : QStringLiteral("USB Audio");
        d.DevType = TSoundDevice::odRegular;
        d.BufSize = 300;
        const bool ok = showOutput(d, [&](TDevicesFrm &f) {
            if (c.click)
                QTest::mouseClick(f.*c.click, Qt::LeftButton, {}, QPoint(8, (f.*c.click)->height() / 2));
            EXPECT_EQ(f.uBuffer->value(), c.shown) << c.method;
            // The buffer box stays visible for every driver in the table.
            EXPECT_TRUE(f.uBuffer->isVisible()) << c.method;
            f.btOK->click();
        });
        ASSERT_TRUE(ok);
        EXPECT_EQ(d.BufSize, c.shown) << c.method;
    }
}

TEST_F(DeviceDialogs, SpeakersDeviceAndSharedOptionsAreSaved)
{
    // {stored speakers, speaker button to click (-1 none), saved}
    const struct { qint64 stored; int click; qint64 saved; } cases[] = {
        {0x1234, -1, 0}, {0x4000000, -1, 0x4000000}, {0, 4, 0x3000000}, {0x2000000, 0, 0}};
    for (const auto &c : cases) {
        TOutputDevice d;
        d.Method = 1;
        d.DevType = TSoundDevice::odMixer;
        d.DeviceID = QStringLiteral("sink_a");
        d.DeviceName2 = QStringLiteral("Studio sink");
        d.Speakers = c.stored;
        d.SampleFreq = 44100;
        ASSERT_TRUE(showOutput(d, [&](TDevicesFrm &f) {
            // The stored id sink_a selects its display name in the device box, and the mixer
            // device shows the event-driven option.
            EXPECT_EQ(f.cbDevice->currentText(), QStringLiteral("Studio sink"));
            EXPECT_TRUE(f.chEventDriven->isVisible());
            if (c.click >= 0)
                f.rbSpeakers[c.click]->click();
            f.chExclusive->click();
            f.cbFreq->setFocus();
            f.cbFreq->lineEdit()->selectAll();
            // Select-all followed by typing replaces the stored 44100 with "96k". That text does
            // not parse, so the saved rate falls to 48000 rather than keeping the old one.
            QTest::keyClicks(f.cbFreq, QStringLiteral("96k"));
            f.btOK->click();
        }));
        EXPECT_EQ(d.Speakers, c.saved) << c.stored;
        EXPECT_TRUE(d.Exclusive);
        EXPECT_EQ(d.SampleFreq, 48000); // not a number
        // Neither the device nor the driver was touched, so both keep their stored values.
        EXPECT_EQ(d.DeviceID, QStringLiteral("sink_a"));
        EXPECT_EQ(d.Method, 1);
    }
}

TEST_F(DeviceDialogs, JackChannelsAndDeletingTheRightOne)
{
    TOutputDevice d;
    d.Method = 2;
    d.DeviceID = QStringLiteral("system");
    d.DeviceName2 = QStringLiteral("JACK system");
    d.Chan1 = 2;
    d.Chan2 = 3;
    ASSERT_TRUE(showOutput(d, [](TDevicesFrm &f) {
        // Method 2 opens the channel page. Chan1 2 and Chan2 3 appear directly as combo indexes.
        EXPECT_EQ(f.pcDev->currentIndex(), 1);
        EXPECT_EQ(f.cbAsioChan0->currentIndex(), 2);
        EXPECT_EQ(f.cbAsioChan1->currentIndex(), 3);
        f.cbAsioChan1->setFocus();
        // Delete on the focused right-channel box clears it. The save then writes -1 and an empty
        // name for Chan2, while Chan1 keeps its index and its name from sixChannels.
        QTest::keyClick(f.cbAsioChan1, Qt::Key_Delete);
        f.btOK->click();
    }));
    EXPECT_EQ(d.Chan1, 2);
    EXPECT_EQ(d.Chan1Name, QStringLiteral("[2]: system:playback_3"));
    EXPECT_EQ(d.Chan2, -1);
    EXPECT_TRUE(d.Chan2Name.isEmpty());
}

TEST_F(DeviceDialogs, CancelAfterEveryChangeLeavesTheDeviceIdentical)
{
    TOutputDevice out;
    out.Method = 1;
    out.DevType = TSoundDevice::odMixer;
    out.DeviceID = QStringLiteral("sink_a");
    out.DeviceName2 = QStringLiteral("Studio sink");
    out.Speakers = 0x1000000;
    out.BufSize = 120;
    // Every control below is changed, including driver, device and the no-device option. Comparing
    // the full serialisation catches any field written before Cancel.
    const QString before = serialised(out);
    EXPECT_FALSE(showOutput(out, [](TDevicesFrm &f) {
        f.rbSpeakers[2]->click();
        f.chEventDriven->click();
        f.chExclusive->click();
        f.uBuffer->setValue(900);
        f.cbFreq->setEditText(QStringLiteral("22050"));
        f.cbAsio->click();
        f.cbDevice->setCurrentIndex(0);
        f.cbAsioChan1->setCurrentIndex(5);
        f.cbNoDevice->click();
        f.btCancel->click();
    }));
    EXPECT_EQ(serialised(out), before);

    TInputDevice in;
    in.Method = 0;
    in.DeviceID = QStringLiteral("hw:1,0c");
    in.Stereo = true;
    const QString inBefore = serialised(in);
    EXPECT_FALSE(showInput(in, [](TInputDevicesFrm &f) {
        // The stored "hw:1,0c" selects USB Microphone, the second method 0 input.
        EXPECT_EQ(f.cbDevice->currentText(), QStringLiteral("USB Microphone"));
        f.chMicStereo->click();
        f.chKeepInitialized->click();
        f.cbAsio->click();
        f.cbDevice->setCurrentIndex(0);
        f.cbLineAsio0->setCurrentIndex(4);
        // Escape closes the input dialog as a cancel, so showInput returns false and nothing is
        // written.
        QTest::keyClick(&f, Qt::Key_Escape);
    }));
    EXPECT_EQ(serialised(in), inBefore);
}

TEST_F(DeviceDialogs, FromTheSettingsDialogOkQueuesTheSlotEachTimeAndCancelKeepsTheDevice)
{
    // Grows the lists before the settings dialog is built. Items(1) is then the device edited
    // through Button22.
    while (Sys.OutputDevice->Count() < 7)
        Sys.OutputDevice->Add();
    while (Sys.Inputs->Count() < 4)
        Sys.Inputs->Add();
    TOutputDevice &monitor = *Sys.OutputDevice->Items(1);
    monitor.Method = 1;
    monitor.DevType = TSoundDevice::odMixer;
    monitor.DeviceID = QStringLiteral("sink_a");
    monitor.DeviceName2 = QStringLiteral("Studio sink");
    TfrmSettings dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // Controls are looked up by object name, so renaming them in the form breaks this test.
    auto *tree = dlg.findChild<QTreeWidget *>(QStringLiteral("TreeView1"));
    // Clicks at the item's visual centre so selection goes through the tree's mouse handling, as a
    // user's click would.
    const auto clickNode = [tree](QTreeWidgetItem *AItem) {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(AItem).center());
    };
    // Top-level item 2 shows the page holding Button22. The later mouse clicks need that page to
    // be showing.
    clickNode(tree->topLevelItem(2));
    auto *change = dlg.findChild<QPushButton *>(QStringLiteral("Button22"));
    // The monitor dialog is opened and confirmed twice. Each OK appends index 1 again, giving {1,
    // 1}, because repeats are not merged.
    for (int i = 0; i < 2; ++i) {
        bool seen = false;
        whenModal<TDevicesFrm>([&](TDevicesFrm &f) {
            seen = true;
            // The monitor may have no device and the low-latency driver.
            EXPECT_TRUE(f.cbNoDevice->isEnabled());
            EXPECT_TRUE(f.cbAsio->isEnabled());
            f.btOK->click();
        });
        QTest::mouseClick(change, Qt::LeftButton);
        EXPECT_TRUE(seen);
    }
    EXPECT_EQ(dlg.RestartDevicesIdx, QList<int>({1, 1}));
    EXPECT_TRUE(dlg.findChild<QLabel *>(QStringLiteral("lbMonitorDev"))->text().contains(QStringLiteral("Studio sink")));

    // Cancel after changes leaves the monitor's fields unchanged and appends nothing to
    // RestartDevicesIdx.
    const QString before = serialised(monitor);
    whenModal<TDevicesFrm>([](TDevicesFrm &f) {
        f.rbSpeakers[2]->click();
        f.uBuffer->setValue(900);
        f.cbDirectSound->click();
        f.btCancel->click();
    });
    QTest::mouseClick(change, Qt::LeftButton);
    EXPECT_EQ(serialised(monitor), before);
    EXPECT_EQ(dlg.RestartDevicesIdx, QList<int>({1, 1}));

    // The pre-listen output is opened on demand: OK queues nothing.
    whenModal<TDevicesFrm>([](TDevicesFrm &f) {
        // The pre-listen dialog offers no low-latency driver, unlike the monitor's dialog.
        EXPECT_FALSE(f.cbAsio->isEnabled());
        f.btOK->click();
    });
    QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("Button21")), Qt::LeftButton);
    EXPECT_EQ(dlg.RestartDevicesIdx, QList<int>({1, 1}));

    // Item 3 shows the page with btMicInput. OK in the input dialog marks the input as changed for
    // this run.
    clickNode(tree->topLevelItem(3));
    whenModal<TInputDevicesFrm>([](TInputDevicesFrm &f) { f.btOK->click(); });
    QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("btMicInput")), Qt::LeftButton);
    EXPECT_TRUE(dlg.Run.FInputChanged);
}

TEST_F(DeviceDialogs, InputChannelPairingDefaultDeviceAndDeletedRightChannel)
{
    TInputDevice d;
    d.Method = 2;
    d.DeviceID = QStringLiteral(":default");
    d.Chan1 = 0;
    d.Chan2 = 1;
    ASSERT_TRUE(showInput(d, [](TInputDevicesFrm &f) {
        // Before the channel steps, the dialog must show the stored ":default" selecting the first
        // device and method 2 opening the channel page.
        EXPECT_EQ(f.cbDevice->currentIndex(), 0); // ":default" is the first listed device
        EXPECT_EQ(f.pcDev->currentIndex(), 1);
        // {left chosen, right before, right after}
        const struct { int left, right, after; } steps[] = {{2, 0, 3}, {3, 1, 1}, {4, 0, 5}};
        for (const auto &s : steps) {
            f.cbLineAsio1->setCurrentIndex(s.right);
            f.cbLineAsio0->setCurrentIndex(s.left);
            EXPECT_EQ(f.cbLineAsio1->currentIndex(), s.after) << s.left;
        }
        f.cbLineAsio0->setCurrentIndex(2);
        f.cbLineAsio1->setFocus();
        // With left 2 chosen, clearing the right box saves Chan2 as -1 with no name. The saved
        // device id on this method becomes "system".
        QTest::keyClick(f.cbLineAsio1, Qt::Key_Delete);
        f.btOK->click();
    }));
    EXPECT_EQ(d.Method, 2);
    EXPECT_EQ(d.DeviceID, QStringLiteral("system"));
    EXPECT_EQ(d.Chan1, 2);
    EXPECT_EQ(d.Chan2, -1);
    EXPECT_TRUE(d.Chan2Name.isEmpty());
}

TEST_F(DeviceDialogs, AGoneDeviceShowsErrorAndIsKeptUnlessAnotherIsPicked)
{
    // {pick another device}
    for (const bool pick : {false, true}) {
        TOutputDevice d;
        d.Method = 0;
        d.DeviceID = QStringLiteral("hw:9,0");
        d.DeviceName2 = QStringLiteral("Unplugged card");
        ASSERT_TRUE(showOutput(d, [pick](TDevicesFrm &f) {
            // A stored device missing from the list leaves the box without a selection and shows
            // "Error!" as placeholder text.
            EXPECT_EQ(f.cbDevice->currentIndex(), -1);
            EXPECT_EQ(f.cbDevice->placeholderText(), QStringLiteral("Error!"));
            if (pick)
                f.cbDevice->setCurrentIndex(2);
            f.btOK->click();
        }));
        // OK without a pick keeps the missing id and its stored name. Picking index 2 stores
        // hw:1,0 and its listed name.
        EXPECT_EQ(d.DeviceID, pick ? QStringLiteral("hw:1,0") : QStringLiteral("hw:9,0")) << pick;
        EXPECT_EQ(d.DeviceName2, pick ? QStringLiteral("USB Audio") : QStringLiteral("Unplugged card")) << pick;
    }
}

TEST_F(DeviceDialogs, Grabs)
{
    TOutputDevice out;
    out.Method = 1;
    out.DevType = TSoundDevice::odMixer;
    out.DeviceID = QStringLiteral("sink_a");
    out.DeviceName2 = QStringLiteral("Studio sink");
    // The dialogs are built and filled with SetD directly, without a modal run, so they can be
    // captured. The no-device option is enabled by hand here, which the settings dialog does for
    // the monitor.
    TDevicesFrm devices;
    devices.cbNoDevice->setEnabled(true);
    devices.SetD(&out);
    TOutputDevice jack;
    jack.Method = 2;
    jack.DeviceID = QStringLiteral("system");
    TDevicesFrm jackDevices;
    jackDevices.SetD(&jack);
    TInputDevice in;
    in.Method = 1;
    in.DeviceID = QStringLiteral("mic_b");
    TInputDevicesFrm inputs;
    inputs.SetD(&in);
    // No sound server here: the count reads 0 and pactl must not start one of its own.
    const QByteArray oldServer = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/pulse-native");
    TVacFrm vac;
    const QList<QPair<QWidget *, const char *>> dialogs{{&devices, "settings_output_device"},
                                                        {&jackDevices, "settings_output_device_jack"},
                                                        {&inputs, "settings_input_device"},
                                                        {&vac, "settings_virtual_cards"}};
    ASSERT_NO_FATAL_FAILURE(grabEach(dialogs));
    // With no server reachable, the virtual card count reads 0.
    EXPECT_EQ(vac.Label1->text(), QStringLiteral("Virtual sound cards installed: 0"));
    if (oldServer.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", oldServer);
}

namespace {

// Lists the sink names of the current server through pactl. The name is the second tab-separated
// field of each line. If pactl fails or takes over 5000 ms, the list comes back shorter or empty.
QStringList sinkNames()
{
    QProcess p;
    p.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
    p.waitForFinished(5000);
    QStringList names;
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        names << line.section(QLatin1Char('\t'), 1, 1);
    return names;
}

// Each test gets its own PulseAudio server, started in SetUp. The requirement check is given the
// server's error text when it cannot start.
class VirtualCards : public SubDialogFixture
{
protected:
    void SetUp() override
    {
        SubDialogFixture::SetUp();
        ORVANTA_REQUIRE_SERVICE(server.start(), "PulseAudio cannot start: " + server.error());
    }
    sltest::PulseServer server;
};

} // namespace

TEST_F(VirtualCards, AddListsANewSinkAndRemoveDropsIt)
{
    const QStringList before = sinkNames();
    // test_null is the server's own sink. Its presence shows pactl is talking to the test's
    // server.
    ASSERT_TRUE(before.contains(QStringLiteral("test_null")));
    QStringList added;
    whenModal<TVacFrm>([&](TVacFrm &f) {
        EXPECT_EQ(f.Label1->text(), QStringLiteral("Virtual sound cards installed: 0"));
        QTest::mouseClick(f.btAdd, Qt::LeftButton);
        EXPECT_EQ(f.Label1->text(), QStringLiteral("Virtual sound cards installed: 1"));
        // Taken while the new card exists: the sinks from before plus orvanta_virtual_1 at the
        // end.
        added = sinkNames();
        QTest::mouseClick(f.btRemove, Qt::LeftButton);
        EXPECT_EQ(f.Label1->text(), QStringLiteral("Virtual sound cards installed: 0"));
        // Nothing left to remove: said, and the count stays.
        QTest::mouseClick(f.btRemove, Qt::LeftButton);
        // A remove with nothing left keeps the count at 0 and adds a message after a newline.
        EXPECT_TRUE(f.Label1->text().startsWith(QStringLiteral("Virtual sound cards installed: 0\n")))
            << f.Label1->text().toStdString();
        f.btClose->click();
    });
    QDialog owner;
    orvanta::SettingsSubDialogs()->ShowVirtualCards(&owner);
    EXPECT_EQ(added, before + QStringList{QStringLiteral("orvanta_virtual_1")});
    // After Close the sink list matches the starting one again, so the added card did not survive.
    EXPECT_EQ(sinkNames(), before);
}

TEST(DeviceValues, SoundPropertiesIsFoundOnThePathAndStartedWithoutAShell)
{
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("bin"));
    const QByteArray oldPath = qgetenv("PATH");
    // PATH is narrowed to an empty scratch directory. The program is not found, and starting it
    // fails with an error message.
    qputenv("PATH", dir.toLocal8Bit());
    QString error;
    EXPECT_TRUE(SoundPropertiesProgram().isEmpty());
    EXPECT_FALSE(StartSoundProperties(&error));
    EXPECT_FALSE(error.isEmpty());

    const QString marker = dir + QStringLiteral("/started");
    QFile script(dir + QStringLiteral("/pavucontrol"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Renamed into place: the marker must not be seen before its text is written.
    script.write(QStringLiteral("#!/bin/sh\necho \"$#\" > '%1.part' && /bin/mv '%1.part' '%1'\n").arg(marker).toLocal8Bit());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The lookup returns the full path of the executable found on PATH.
    EXPECT_EQ(SoundPropertiesProgram(), dir + QStringLiteral("/pavucontrol"));
    EXPECT_TRUE(StartSoundProperties(&error)) << error.toStdString();
    // The program is started without waiting for it, so the test polls for up to 5000 ms for the
    // marker.
    EXPECT_TRUE(orvanta::test::settleUntil([&] { return QFile::exists(marker); }, 5000));
    // PATH is put back before the assertions that can end the test early.
    qputenv("PATH", oldPath);
    QFile started(marker);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    EXPECT_EQ(started.readAll().trimmed(), QByteArray("0")); // no arguments
}
