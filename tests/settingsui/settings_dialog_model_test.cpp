// The settings dialog without its window: which node an opener's category selects, the binding table's
// conversions and its rule that untouched controls are not written, the start-up command file and the
// autostart entry.

#include "core/settings/com_playerini.h"
#include "player/core/guard_process.h"
#include "core/settings/com_profile.h"
#include "core/settings/com_sounddevice.h"
#include "core/settings/com_systemini.h"
#include "core/settings/com_filetypes.h"
#include "settingsui/dialog/device_labels.h"
#include "settingsui/dialog/settings_bindings.h"
#include "settingsui/dialog/settings_checks.h"
#include "settingsui/dialog/settings_tree.h"
#include "settingsui/dialog/startup_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

// The three objects a binding can target. The constructor adds output devices until there are at
// least seven, so rows that index devices, such as 3 and 4 in the jingle test, find an entry.
struct World
{
    TPlayerIni Player;
    TSystemIni System;
    TProfileStd Profile;
    World()
    {
        while (System.OutputDevice->Count() < 7)
            System.OutputDevice->Add();
    }
    // Pointers in Player, System, Profile order. The World must outlive any session built from
    // them.
    TSettingsTargets Targets() { return {&Player, &System, &Profile}; }
};

// An unreadable file returns "<missing>" rather than an empty string, so it never matches an
// expected empty content.
QString ReadAll(const QString &AFile)
{
    QFile f(AFile);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    return QString::fromUtf8(f.readAll());
}

// An ASSERT inside this void helper only leaves the helper; the calling test carries on.
void WriteAll(const QString &AFile, const QByteArray &AText)
{
    QFile f(AFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(AText);
}

} // namespace

// SelectSettingsNode maps an opener's two indices to K, InnerPage and Node among 18 nodes. A
// second index other than 0 is accepted only where a case lists it, and (2, 1) reaches the same
// node as (4, 0). Anything out of range, negative included, gives no value.
TEST(SettingsDialogModel, ItemSelAndItemSelSubSelectTheirNode)
{
    struct Case
    {
        int Sel, Sub;
        bool Found;
        int K, Inner, Node;
    };
    const Case cases[] = {
        {0, 0, true, 0, 0, 0},    {1, 0, true, 1, 0, 1},    {2, 0, true, 2, 0, 2},   {2, 1, true, 2, 2, 4},
        {2, 2, false, 0, 0, 0},   {3, 0, true, 2, 1, 3},    {4, 0, true, 2, 2, 4},   {5, 0, true, 4, 0, 5},
        {7, 0, true, 5, 1, 7},    {6, 0, true, 5, 0, 6},    {10, 0, true, 7, 1, 10}, {11, 0, true, 8, 0, 11},
        {16, 0, true, 13, 0, 16}, {17, 0, true, 14, 0, 17}, {18, 0, false, 0, 0, 0}, {-1, 0, false, 0, 0, 0},
        {0, 1, false, 0, 0, 0},   {3, 1, false, 0, 0, 0},   {9, -1, false, 0, 0, 0},
    };
    EXPECT_EQ(SettingsNodeCount(), 18);
    for (const Case &c : cases) {
        const auto node = SelectSettingsNode(c.Sel, c.Sub);
        ASSERT_EQ(node.has_value(), c.Found) << c.Sel << "/" << c.Sub;
        if (!node)
            continue;
        EXPECT_EQ(node->K, c.K) << c.Sel << "/" << c.Sub;
        EXPECT_EQ(node->InnerPage, c.Inner) << c.Sel << "/" << c.Sub;
        EXPECT_EQ(node->Node, c.Node) << c.Sel << "/" << c.Sub;
    }
    // The help topic is a page file name chosen from the same two indices.
    EXPECT_EQ(SettingsHelpTopic(7, 1), QStringLiteral("metadata.htm"));
    EXPECT_EQ(SettingsHelpTopic(4, 0), QStringLiteral("microphone___line-in.htm"));
}

TEST(SettingsDialogModel, EveryRowNamesAPropertyItsObjectHas)
{
    World w;
    QStringList seen;
    // Each binding row must have a unique Control name and load to a valid QVariant.
    for (const TBinding &b : SettingsBindings()) {
        EXPECT_FALSE(seen.contains(b.Control)) << b.Control.toStdString();
        seen << b.Control;
        EXPECT_TRUE(LoadBinding(b, w.Targets()).isValid()) << b.Control.toStdString();
        // NotUsedSlot and DelayAfter rows are left out of the property check below.
        if (b.Kind == TBindKind::NotUsedSlot || b.Kind == TBindKind::DelayAfter)
            continue;
        // Any target other than Player or Profile is looked up on the System object.
        QObject *obj = b.Target == TBindTarget::Player   ? static_cast<QObject *>(&w.Player)
                       : b.Target == TBindTarget::Profile ? static_cast<QObject *>(&w.Profile)
                                                          : static_cast<QObject *>(&w.System);
        // indexOfProperty returns -1 for a name the object's class does not declare.
        EXPECT_GE(obj->metaObject()->indexOfProperty(b.Property.toLatin1().constData()), 0)
            << b.Property.toStdString();
    }
}

TEST(SettingsDialogModel, ConversionsOfThePlaybackRows)
{
    struct Case
    {
        const char *Control;
        QVariant Shown;
        const char *Property;
        // Each case's object is picked by a capture-less lambda converted to a function pointer,
        // applied to the new World of that case.
        QObject *(*Object)(World &);
        QVariant Stored;
    };
    const auto profile = [](World &w) -> QObject * { return &w.Profile; };
    const auto player = [](World &w) -> QObject * { return &w.Player; };
    // Controls show seconds and the profile stores ms. 2.01 is expected to become exactly 2010
    // even though 2.01 * 1000 is not exact in floating point, so the conversion rounds.
    // MusicAttForVT and CPGapKiller are stored unchanged.
    const Case cases[] = {
        {"uStopFadeOut", 2.35, "StopFadeDuration", profile, 2350},
        {"uStopFadeOut", 2.01, "StopFadeDuration", profile, 2010},
        {"uNextFadeOut", 0.1, "NextTrackFadeOut", profile, 100},
        {"uFlashFinishingTrack", 12, "FlashFinishingTrackMs", profile, 12000},
        {"uVTAtt", -12, "MusicAttForVT", player, -12},
        {"chCPRemoveSilence", true, "CPGapKiller", profile, true},
    };
    for (const Case &c : cases) {
        World w;
        TBindingSession session(w.Targets());
        TControlValues values = session.Load();
        values[QString::fromLatin1(c.Control)] = c.Shown;
        // Write returns the names of the controls it wrote, here only the edited one.
        EXPECT_EQ(session.Write(values), QStringList{QString::fromLatin1(c.Control)}) << c.Control;
        EXPECT_EQ(c.Object(w)->property(c.Property), c.Stored) << c.Control;
    }
}

// Load itself changes the Player threshold from 0 to 0.0001, before any Write, and its control
// shows -60.
TEST(SettingsDialogModel, AZeroThresholdIsMendedWhenLoaded)
{
    World w;
    w.Player.Threshold = 0;
    TBindingSession session(w.Targets());
    const TControlValues values = session.Load();
    EXPECT_DOUBLE_EQ(w.Player.Threshold, 0.0001);
    EXPECT_DOUBLE_EQ(values.value(QStringLiteral("uThreshold")).toDouble(), -60.0);
}

TEST(SettingsDialogModel, ALevelOutsideItsRangeIsLimitedWhenLoaded)
{
    const struct
    {
        double Stored, Kept, Shown;
    } cases[] = {{2000, 1000, 60}, {0.00001, 0.0001, -80}, {-1, 0.0001, -80}, {0.01, 0.01, -40}};
    for (const auto &c : cases) {
        World w;
        w.Profile.QThreshold = c.Stored;
        TBindingSession session(w.Targets());
        const TControlValues values = session.Load();
        EXPECT_DOUBLE_EQ(w.Profile.QThreshold, c.Kept) << c.Stored;
        EXPECT_NEAR(values.value(QStringLiteral("uQThreshold")).toDouble(), c.Shown, 1e-9) << c.Stored;
        EXPECT_TRUE(session.Write(values).isEmpty()) << c.Stored;
    }
}

// Write compares each control with what Load returned and writes only the changed ones. A change
// made to the object between Load and Write therefore survives an unchanged dialog.
TEST(SettingsDialogModel, UntouchedControlsAreNotWritten)
{
    World w;
    w.Profile.StopFadeDuration = 1234;
    w.Player.Threshold = 0.0123;
    TBindingSession session(w.Targets());
    const TControlValues values = session.Load();
    w.Profile.StopFadeDuration = 777; // changed behind the dialog: OK must not overwrite it
    EXPECT_TRUE(session.Write(values).isEmpty());
    EXPECT_EQ(w.Profile.StopFadeDuration, 777);
    EXPECT_DOUBLE_EQ(w.Player.Threshold, 0.0123);
}

// Checking chJinMixer sets output device 3 to odNotUsed and leaves device 4 alone. A new session
// loads the box as checked from that state, and unchecking it sets device 3 back to odRegular.
TEST(SettingsDialogModel, JinglesOnTheMainCardAndBack)
{
    World w;
    w.System.OutputDevice->Items(3)->DevType = TSoundDevice::odRegular;
    w.System.OutputDevice->Items(4)->DevType = TSoundDevice::odMixer;
    TBindingSession session(w.Targets());
    TControlValues values = session.Load();
    EXPECT_FALSE(values.value(QStringLiteral("chJinMixer")).toBool());
    values[QStringLiteral("chJinMixer")] = true;
    session.Write(values);
    EXPECT_EQ(w.System.OutputDevice->Items(3)->DevType, TSoundDevice::odNotUsed);
    EXPECT_EQ(w.System.OutputDevice->Items(4)->DevType, TSoundDevice::odMixer); // untouched
    TBindingSession again(w.Targets());
    values = again.Load();
    EXPECT_TRUE(values.value(QStringLiteral("chJinMixer")).toBool());
    values[QStringLiteral("chJinMixer")] = false;
    again.Write(values);
    EXPECT_EQ(w.System.OutputDevice->Items(3)->DevType, TSoundDevice::odRegular);
}

// With the delay box checked, CPDelayStart takes the playlist fade-out in ms (1.5 s becomes 1500)
// rather than a plain on value.
TEST(SettingsDialogModel, CartDelayTakesThePlaylistFadeOut)
{
    World w;
    w.Profile.CPDelayStart = 0;
    TBindingSession session(w.Targets());
    TControlValues values = session.Load();
    values[QStringLiteral("chCPDelayStart")] = true;
    values[QStringLiteral("uCPPlFO")] = 1.5;
    session.Write(values);
    EXPECT_EQ(w.Profile.CPPlaylistFadeOut, 1500);
    EXPECT_EQ(w.Profile.CPDelayStart, 1500);
}

TEST(SettingsDialogModel, AutoexecKeepsOtherLinesAndResumingWins)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("autoexec.ini"));
    // The flag is read from a line spelled "StartPlaylist" here; writing later removes that line
    // and spells any new line in lower case.
    WriteAll(file, "volume 50\nStartPlaylist\nplay\n");
    EXPECT_TRUE(ReadAutoexecFlags(file).StartPlaylist);
    EXPECT_FALSE(ReadAutoexecFlags(file).ResumePlaylist);
    // With both flags set only "resumeplaylist" is written, after the other lines. With both
    // cleared, neither line is left.
    EXPECT_TRUE(WriteAutoexecFile(file, {true, true}).isEmpty());
    EXPECT_EQ(ReadAll(file), QStringLiteral("volume 50\nplay\nresumeplaylist\n"));
    EXPECT_TRUE(WriteAutoexecFile(file, {false, false}).isEmpty());
    EXPECT_EQ(ReadAll(file), QStringLiteral("volume 50\nplay\n"));

    const QString missing = dir.filePath(QStringLiteral("none.ini"));
    EXPECT_FALSE(ReadAutoexecFlags(missing).StartPlaylist);
    // A file that does not exist reads as no flags and is created on write.
    EXPECT_TRUE(WriteAutoexecFile(missing, {true, false}).isEmpty());
    EXPECT_EQ(ReadAll(missing), QStringLiteral("startplaylist\n"));
    // A folder in the way: the error is returned.
    EXPECT_FALSE(WriteAutoexecFile(dir.path(), {true, false}).isEmpty());
}

TEST(SettingsDialogModel, AutostartEntryIsWrittenAndRemoved)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("autostart"));
    const QString program = QStringLiteral("/opt/orvanta/orvanta");
    QDir().mkpath(folder);
    WriteAll(QDir(folder).filePath(QStringLiteral("old.desktop")),
             "[Desktop Entry]\nExec=\"/opt/orvanta/orvanta\" --delay=3\n");
    WriteAll(QDir(folder).filePath(QStringLiteral("other.desktop")), "[Desktop Entry]\nExec=other\n");

    // WriteAutostart writes orvanta_<id>.desktop with the program quoted in Exec and the delay as
    // --delay. It removes another .desktop file whose Exec starts with the same quoted program
    // (old.desktop), but keeps files that run something else.
    EXPECT_TRUE(WriteAutostart(folder, QStringLiteral("abc"), true, program, 7).isEmpty());
    const QString own = AutostartFileName(folder, QStringLiteral("abc"));
    EXPECT_TRUE(own.endsWith(QStringLiteral("/orvanta_abc.desktop")));
    EXPECT_EQ(ReadAll(own), QStringLiteral("[Desktop Entry]\nType=Application\nName=Orvanta\n"
                                           "Exec=\"/opt/orvanta/orvanta\" --delay=7\nX-GNOME-Autostart-enabled=true\n"));
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QStringLiteral("old.desktop"))));
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("other.desktop"))));
    EXPECT_TRUE(AutostartEnabled(folder, QStringLiteral("abc")));

    // Disabling deletes the entry, and AutostartEnabled then reports false.
    EXPECT_TRUE(WriteAutostart(folder, QStringLiteral("abc"), false, program, 7).isEmpty());
    EXPECT_FALSE(QFile::exists(own));
    EXPECT_FALSE(AutostartEnabled(folder, QStringLiteral("abc")));

    // The guard arguments are "--restart", the number as decimal text, then the program path.
    EXPECT_EQ(RestartGuardArgs(42, program),
              (QStringList{QStringLiteral("--restart"), QStringLiteral("42"), program}));
}

TEST(SettingsDialogModel, BlankFileTypeIdsAndPriorities)
{
    TFileTypesArray types;
    AppendDefaultFileTypes(types, 0, 1);
    // An id cleared in row 0 is not reported by FirstBlankFileTypeId.
    types.Items(0)->Id.clear(); // the built-in rows are not checked
    EXPECT_EQ(FirstBlankFileTypeId(types), -1);
    AppendDefaultFileTypes(types, 2, 9);
    EXPECT_EQ(FirstBlankFileTypeId(types), -1);
    types.Items(6)->Id = QStringLiteral(" \t");
    types.Items(8)->Id.clear();
    // An id of only whitespace counts as blank, and the first blank row is returned: 6, not 8.
    // When no row is blank, the result is -1.
    EXPECT_EQ(FirstBlankFileTypeId(types), 6);
    // Niceness falls as the priority rises: 0 is above 0, 1 maps to 0, 2 is negative, and values
    // above 2 give the same as 2.
    EXPECT_GT(NiceForPriority(0), NiceForPriority(1));
    EXPECT_EQ(NiceForPriority(1), 0);
    EXPECT_LT(NiceForPriority(2), 0);
    EXPECT_EQ(NiceForPriority(5), NiceForPriority(2));
}

TEST(SettingsDialogModel, DeviceLabels)
{
    TSoundDeviceList devices;
    // The two entries differ in the first flag, and only the second matches when the device is an
    // input.
    devices.append({1, 3, QStringLiteral("null_sink"), QStringLiteral("Null Output"), false, false, true, true});
    devices.append({1, 4, QStringLiteral("mic_src"), QStringLiteral("Microphone"), true, false, true, true});
    struct Case
    {
        int Method;
        const char *Id, *Name;
        bool Input;
        const char *Label;
    };
    // Method -1 and the ":decode" id show "No device", and method 0 with ":default" shows the ALSA
    // default. Method 1 looks the id up in the list and, failing that, falls back to DeviceName2.
    // A miss shows "Error!", and so does an entry found for the wrong direction.
    const Case cases[] = {
        {-1, "null_sink", "", false, "No device"},
        {0, ":decode", "", false, "No device"},
        {0, ":default", "", false, "[ALSA] Default"},
        {1, "null_sink", "", false, "[PulseAudio] Null Output"},
        {1, "gone", "Null Output", false, "[PulseAudio] Null Output"},
        {1, "gone", "gone too", false, "[PulseAudio] Error!"},
        {1, "mic_src", "", true, "[PulseAudio] Microphone"},
        {1, "mic_src", "", false, "[PulseAudio] Error!"},
    };
    for (const Case &c : cases) {
        TOutputDevice out;
        TInputDevice in;
        // Input and output devices are used through a TSoundDevice reference, so one loop covers
        // both.
        TSoundDevice &dev = c.Input ? static_cast<TSoundDevice &>(in) : out;
        dev.Method = c.Method;
        dev.DeviceID = QString::fromLatin1(c.Id);
        dev.DeviceName2 = QString::fromLatin1(c.Name);
        EXPECT_EQ(DeviceLabelText(dev, devices), QString::fromLatin1(c.Label)) << c.Id;
    }
}
