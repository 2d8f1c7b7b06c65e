// Behaviour of the settings value types: device resolution, default file types, copies, lists, column
// layouts and the automatic-gain record.
#include "core/settings/com_filetypes.h"
#include "core/settings/com_fxparams.h"
#include "core/settings/com_lists.h"
#include "core/settings/com_playlisttab.h"
#include "core/settings/com_profileitems.h"
#include "core/settings/com_sounddevice.h"
#include "core/settings/com_treecolumns.h"

#include <gtest/gtest.h>

#include <QVariant>

#include <cmath>
#include <vector>

namespace {

// Builds one device record; input defaults to false, so plain calls describe output devices.
TSoundDeviceInfo dev(int method, int index, const char *id, const char *name, bool input = false)
{
    TSoundDeviceInfo d;
    d.Method = method;
    d.Index = index;
    d.Id = QString::fromLatin1(id);
    d.Name = QString::fromLatin1(name);
    d.IsInput = input;
    return d;
}

// With an empty list, the reserved identities still resolve to fixed results: ":default" gives 1
// and ":decode" gives 0 under method 0, and an input's ":default" gives 0. No list lookup can be
// behind these answers.
TEST(SoundDevice, ReservedIdentitiesResolveWithoutEnumerating)
{
    const TSoundDeviceList none;
    TOutputDevice out;
    out.Method = 0;
    out.DeviceID = QStringLiteral(":default");
    EXPECT_EQ(out.ResolveDeviceIdx(none), 1);
    out.DeviceID = QStringLiteral(":decode");
    EXPECT_EQ(out.ResolveDeviceIdx(none), 0);
    out.Method = 1;
    out.DevType = TSoundDevice::odNotUsed; // a shared-mode slot not mixed goes through the plain API
    EXPECT_EQ(out.ResolveDeviceIdx(none), 0);
    TInputDevice in;
    in.Method = 0;
    in.DeviceID = QStringLiteral(":default");
    EXPECT_EQ(in.ResolveDeviceIdx(none), 0);
}

TEST(SoundDevice, MatchingRules)
{
    // Each case pairs a device list with the index ResolveDeviceIdx must return for the output
    // configured below (method 0, id "hw:1", name "Card").
    const struct
    {
        const char *what;
        std::vector<TSoundDeviceInfo> devices;
        int expected;
    } cases[] = {
        {"full match wins over an earlier name match",
         {dev(0, 1, "x", "Card"), dev(0, 2, "hw:1", "Card"), dev(0, 3, "y", "Card")},
         2},
        {"last name-only match", {dev(0, 1, "a", "CARD"), dev(0, 2, "b", "card")}, 2},
        {"name-only match beats an earlier identity-only match", {dev(0, 1, "HW:1", "Other"), dev(0, 2, "b", "Card")}, 2},
        {"first identity-only match", {dev(0, 4, "hw:1", "A"), dev(0, 5, "hw:1", "B")}, 4},
        {"nothing matches", {dev(0, 1, "a", "b")}, -1},
        {"other driver families are not considered", {dev(1, 7, "hw:1", "Card"), dev(2, 8, "hw:1", "Card")}, -1},
        {"capture devices are not outputs", {dev(0, 1, "hw:1", "Card", true)}, -1},
    };
    // The cases pin this precedence: a device matching both id and name wins; otherwise the last
    // name-only match wins; otherwise the first id-only match; otherwise -1. Name comparison
    // ignores case, since "card" matches "Card". The result is the device's Index field, not its
    // list position, as the 4 in the fourth case shows.
    TOutputDevice out;
    out.Method = 0;
    out.DeviceID = QStringLiteral("hw:1");
    out.DeviceName2 = QStringLiteral("Card");
    for (const auto &c : cases) {
        // Copies the case's vector into the list type through its iterator-range constructor.
        const TSoundDeviceList list(c.devices.begin(), c.devices.end());
        EXPECT_EQ(out.ResolveDeviceIdx(list), c.expected) << c.what;
    }
}

TEST(SoundDevice, SharedModeSkipsDisabledLoopbackAndOtherDirection)
{
    TSoundDeviceInfo capture = dev(1, 1, "sink", "Speakers", true);
    TSoundDeviceInfo loop = dev(1, 2, "sink", "Speakers");
    loop.IsLoopback = true;
    TSoundDeviceInfo off = dev(1, 3, "sink", "Speakers");
    off.Enabled = false;
    const TSoundDeviceInfo good = dev(1, 4, "sink", "Speakers");

    TOutputDevice out;
    out.Method = 1;
    out.DeviceID = QStringLiteral("sink");
    out.DeviceName2 = QStringLiteral("Speakers");
    // The capture, loopback and disabled entries are all passed over, so only the second list,
    // which adds an enabled output, finds index 4.
    EXPECT_EQ(out.ResolveDeviceIdx({capture, loop, off}), -1);
    EXPECT_EQ(out.ResolveDeviceIdx({capture, loop, off, good}), 4);

    TInputDevice in;
    in.Method = 1;
    in.DeviceID = QStringLiteral("sink");
    in.DeviceName2 = QStringLiteral("Speakers");
    // Inputs report other negative codes, which the test pins: -3 when the only id and name
    // matches are a loopback and an output under method 1, and -2 below under method 0.
    EXPECT_EQ(in.ResolveDeviceIdx({loop, good}), -3);
    // The capture entry is found at index 1 even though an output with the same id and name comes
    // before it.
    EXPECT_EQ(in.ResolveDeviceIdx({good, capture}), 1);
    in.Method = 0;
    EXPECT_EQ(in.ResolveDeviceIdx({good}), -2);
}

// Under method 2, ids are compared ignoring case ("jack" finds "JACK"), and only method-2 devices
// are considered.
TEST(SoundDevice, LowLatencyAndUnknownMethods)
{
    TOutputDevice out;
    out.Method = 2;
    out.DeviceID = QStringLiteral("jack");
    EXPECT_EQ(out.ResolveDeviceIdx({dev(2, 0, "JACK", "system")}), 0);
    EXPECT_EQ(out.ResolveDeviceIdx({dev(0, 0, "jack", "system")}), -1);
    // Values just outside 0 to 2 on both sides always give -1, even for a device that would
    // otherwise match.
    for (int m : {-2, -1, 3}) {
        out.Method = m;
        EXPECT_EQ(out.ResolveDeviceIdx({dev(0, 0, "jack", "system")}), -1) << m;
    }
}

TEST(SoundDevice, AutoOutputTakesTheDefaultSharedDevice)
{
    TSoundDeviceInfo monitor = dev(1, 1, "sink.monitor", "Monitor of Speakers");
    monitor.IsLoopback = true;
    monitor.IsDefault = true;
    TSoundDeviceInfo mic = dev(1, 2, "source", "Mic", true);
    mic.IsDefault = true;
    TSoundDeviceInfo speakers = dev(1, 3, "sink", "Speakers");
    speakers.IsDefault = true;

    TOutputDevice out;
    out.Method = 1;
    out.DeviceID = QStringLiteral(":auto");
    // The monitor and the mic are also flagged default, but only the enabled, non-loopback output
    // flagged default is taken, and its id and name are copied into the output slot.
    ResolveAutoOutputDevice(out, {monitor, mic, speakers});
    EXPECT_EQ(out.Method, 1);
    EXPECT_EQ(out.DeviceID, QStringLiteral("sink"));
    EXPECT_EQ(out.DeviceName2, QStringLiteral("Speakers"));
    EXPECT_EQ(out.ResolveDeviceIdx({monitor, mic, speakers}), 3);

    TOutputDevice fallback;
    fallback.Method = 1;
    fallback.DeviceID = QStringLiteral(":auto");
    // When no usable default shared output exists, the slot falls back to method 0 and ":default",
    // which resolves to 1 without any list.
    ResolveAutoOutputDevice(fallback, {monitor, mic});
    EXPECT_EQ(fallback.Method, 0);
    EXPECT_EQ(fallback.DeviceID, QStringLiteral(":default"));
    EXPECT_EQ(fallback.ResolveDeviceIdx({}), 1);

    ResolveAutoOutputDevice(out, {dev(1, 9, "other", "Other")});
    EXPECT_EQ(out.DeviceID, QStringLiteral("sink")); // only ":auto" is replaced
}

// Whatever this global holds when DeviceIdx asks is what the provider returns; the global persists
// for the rest of the test binary.
TSoundDeviceList g_devices;
TSoundDeviceList currentDevices() { return g_devices; }

TEST(SoundDevice, DeviceIdxUsesTheInstalledList)
{
    TOutputDevice out;
    out.Method = 0;
    out.DeviceName2 = QStringLiteral("USB");
    // Before a provider is installed, DeviceIdx finds nothing and returns -1.
    EXPECT_EQ(out.DeviceIdx(), -1);
    g_devices = {dev(0, 3, "hw:2", "USB")};
    SetSoundDeviceListProvider(currentDevices);
    EXPECT_EQ(out.DeviceIdx(), 3);
    // Clearing the provider keeps later tests from resolving against this global.
    SetSoundDeviceListProvider(nullptr);
}

TEST(FileTypes, DefaultRows)
{
    TFileTypesArray list;
    // Appending with 0 and 9 must yield ten rows, one for each entry of the table below, in order.
    AppendDefaultFileTypes(list, 0, 9);
    const struct
    {
        const char *name, *id;
        TColor color, back;
        bool rules;
        double mix, fadeOut, fadeIn;
    } rows[] = {
        {"Reserve", "", clNone, clNone, false, 0, 0, 0},
        {"General", "", clNone, clNone, true, 2.5, 2.5, 2.5},
        {"Commercial", "commercial", 592290, clNone, true, 0, 0, 0},
        {"Station ID", "stationid", 0x800000, clNone, true, 0.5, 0.3, 0.3},
        {"Time Announcement", "saytime", 0x408000, clNone, true, 0.5, 0.3, 0.3},
        {"Network Stream", "://", clNone, clNone, false, 0, 0, 0},
        {"Command", ".command", 0xFF00FF, clNone, false, 0, 0, 0},
        {"Text to Speech", "tts=", clNone, clNone, false, 0, 0, 0},
        {"Teaser", "teaser=", clNone, clNone, false, 0, 0, 0},
        {"Comment", ".comment", 0, 14544639, false, 0, 0, 0},
    };
    ASSERT_EQ(list.Count(), 10);
    for (int i = 0; i < 10; ++i) {
        const TPlFileType *t = list.Items(i);
        EXPECT_EQ(t->Name, QLatin1String(rows[i].name)) << i;
        EXPECT_EQ(t->Id, QLatin1String(rows[i].id)) << i;
        EXPECT_EQ(t->Color, rows[i].color) << i;
        EXPECT_EQ(t->BackColor, rows[i].back) << i;
        // Taken together, the AND and OR checks force IsMix, IsFadeOut and IsFadeIn to be all set
        // or all clear, as the rules column says.
        EXPECT_EQ(t->IsMix && t->IsFadeOut && t->IsFadeIn, rows[i].rules) << i;
        EXPECT_EQ(t->IsMix || t->IsFadeOut || t->IsFadeIn, rows[i].rules) << i;
        EXPECT_DOUBLE_EQ(t->Mix, rows[i].mix) << i;
        EXPECT_DOUBLE_EQ(t->FadeOut, rows[i].fadeOut) << i;
        EXPECT_DOUBLE_EQ(t->FadeIn, rows[i].fadeIn) << i;
        // Only row 1, "General", has mix-point detection and fade-out-on-mix turned on.
        EXPECT_EQ(t->MixPointDetect, i == 1) << i;
        EXPECT_EQ(t->StartFadeoutOnMix, i == 1) << i;
        EXPECT_TRUE(t->IncludeInReport) << i;
    }
}

TEST(FileTypes, AssignToCopiesRulesNotIdentity)
{
    TPlFileType src;
    src.Name = QStringLiteral("src");
    src.Id = QStringLiteral("sid");
    src.Color = 1;
    src.MixPointThreshold = 0.5;
    src.Amp = 3;
    src.Mix = 1.5;
    src.IsFadeIn = true;
    src.CustomTitleFormatStr = QStringLiteral("%title");
    src.SkipFTList = QStringList{QStringLiteral("Jingle")};
    src.SkipBeforeFileTypes = true;
    src.SkipBeforeFTList = QStringList{QStringLiteral("Ad")};
    src.DoNotUpdatePlaycount = true;
    src.FileTypeFolders = QStringLiteral("/music/ads");
    TPlFileType dst;
    // AssignTo copies playback rules, the title format, the skip list and folders. It leaves name,
    // id, color, MixPointThreshold, the skip-before settings and the playcount flag at dst's
    // defaults.
    src.AssignTo(dst);
    EXPECT_EQ(dst.Amp, 3);
    EXPECT_EQ(dst.Mix, 1.5);
    EXPECT_TRUE(dst.IsFadeIn);
    EXPECT_EQ(dst.CustomTitleFormatStr, QStringLiteral("%title"));
    EXPECT_EQ(dst.SkipFTList, src.SkipFTList);
    EXPECT_EQ(dst.FileTypeFolders, src.FileTypeFolders);
    EXPECT_EQ(dst.Name, QString());
    EXPECT_EQ(dst.Id, QString());
    EXPECT_EQ(dst.Color, clNone);
    // Checked with NE because only the point that the source value was not copied matters, not the
    // default itself.
    EXPECT_NE(dst.MixPointThreshold, 0.5);
    EXPECT_FALSE(dst.SkipBeforeFileTypes);
    EXPECT_TRUE(dst.SkipBeforeFTList.isEmpty());
    EXPECT_FALSE(dst.DoNotUpdatePlaycount);
}

TEST(Lists, IntegerInsertAndColumnArrays)
{
    TIntegerArr a;
    for (int v : {10, 20, 30})
        a.Add()->Value = v;
    // Insert(1) shifts 20 and 30 right, and Insert(99), far past the end, appends, giving 10, 15,
    // 20, 30, 40.
    a.Insert(1)->Value = 15;
    a.Insert(99)->Value = 40;
    ASSERT_EQ(a.Count(), 5);
    const int expected[] = {10, 15, 20, 30, 40};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(a.Items(i)->Value, expected[i]);

    TMyColumns cols;
    for (int i = 0; i < 3; ++i) {
        TMyColumn *c = cols.Add();
        c->Pos = 2 - i;
        c->Width = 100 + i;
    }
    // Both arrays follow item order: Pos values 2, 1, 0 and widths 100, 101, 102.
    EXPECT_EQ(cols.GetOrderArray(), (TIntArr{2, 1, 0}));
    EXPECT_EQ(cols.GetWidthArray(), (TIntArr{100, 101, 102}));
}

// Records header calls: updates counts BeginUpdate calls and depth tracks nesting, so a test can
// see that every BeginUpdate was matched by an EndUpdate.
struct FakeHeader : ITreeColumnsHeader
{
    struct Col
    {
        int width = 50, pos = 0;
        bool visible = true;
    };
    std::vector<Col> cols;
    int main = -1, updates = 0, depth = 0;

    int ColumnCount() const override { return int(cols.size()); }
    int ColumnWidth(int c) const override { return cols[c].width; }
    int ColumnPosition(int c) const override { return cols[c].pos; }
    bool ColumnVisible(int c) const override { return cols[c].visible; }
    void SetColumnWidth(int c, int w) override { cols[c].width = w; }
    void SetColumnPosition(int c, int p) override { cols[c].pos = p; }
    void SetColumnVisible(int c, bool v) override { cols[c].visible = v; }
    void SetMainColumn(int c) override { main = c; }
    void BeginUpdate() override { ++depth, ++updates; }
    void EndUpdate() override { --depth; }
};

TEST(TreeColumns, SaveAndLoadLayouts)
{
    FakeHeader tree;
    // Each entry is {width, pos, visible}; only column 2 is visible.
    tree.cols = {{80, 2, false}, {60, 0, false}, {40, 1, true}};
    TMyColumns stored;
    SaveTreeColumns(tree, stored);
    ASSERT_EQ(stored.Count(), 3);
    EXPECT_EQ(stored.Items(0)->Width, 80);
    EXPECT_EQ(stored.Items(1)->Pos, 0);
    EXPECT_FALSE(stored.Items(1)->Visible);

    FakeHeader fresh;
    fresh.cols.resize(3);
    fresh.cols[1].pos = 1;
    fresh.cols[2].pos = 2;
    // Loading applies the stored widths and positions, so column 2 moves to position 1. The main
    // column becomes 2, the one visible column in the saved layout; once every saved column is
    // hidden, it becomes 0.
    EXPECT_TRUE(LoadTreeColumns(fresh, stored));
    EXPECT_EQ(fresh.cols[0].width, 80);
    EXPECT_EQ(fresh.cols[2].pos, 1);
    EXPECT_EQ(fresh.main, 2);
    // The whole load happens inside a single BeginUpdate/EndUpdate pair.
    EXPECT_EQ(fresh.updates, 1);
    EXPECT_EQ(fresh.depth, 0);

    for (auto &c : tree.cols)
        c.visible = false;
    SaveTreeColumns(tree, stored);
    EXPECT_TRUE(LoadTreeColumns(fresh, stored));
    EXPECT_EQ(fresh.main, 0);
}

// Duplicate, out-of-range, negative and too-short position lists are all rejected before any
// BeginUpdate, so the header's update count and main column stay untouched.
TEST(TreeColumns, UnfittingLayoutsChangeNothing)
{
    const std::vector<std::vector<int>> badPositions = {{0, 2, 2}, {0, 1, 3}, {-1, 0, 1}, {0, 1}};
    for (const auto &positions : badPositions) {
        TMyColumns stored;
        for (int p : positions)
            stored.Add()->Pos = p;
        FakeHeader tree;
        tree.cols.resize(3);
        EXPECT_FALSE(LoadTreeColumns(tree, stored));
        EXPECT_EQ(tree.updates, 0);
        EXPECT_EQ(tree.main, -1);
    }
}

// Overrides one setter and one getter to show that AssignTo and the property system call the
// virtual accessors rather than writing fields directly.
class OwnCartItem : public TCartItem
{
public:
    using TCartItem::TCartItem;
    void SetTitle(const QString &Value) override { TCartItem::SetTitle(Value.toUpper()); }
    TColor GetColor() const override { return 0x0000FF; }
};

TEST(CartItems, DefaultsAndCopiesThroughSetters)
{
    TCartItem src;
    EXPECT_EQ(src.GetColor(), 0xC0DCC0);
    EXPECT_EQ(src.Volume(), 100);
    src.SetTitle(QStringLiteral("news"));
    src.SetFN(QStringLiteral("/n.wav"));
    src.SetLen(1200);
    src.SetLoop(true);
    OwnCartItem dst;
    src.AssignTo(dst);
    // The title arrives uppercased, so AssignTo went through dst's SetTitle override.
    EXPECT_EQ(dst.Title(), QStringLiteral("NEWS"));
    EXPECT_EQ(dst.FN(), QStringLiteral("/n.wav"));
    EXPECT_EQ(dst.Len(), 1200);
    EXPECT_TRUE(dst.Loop());
    // The property system reaches the overridden accessors too.
    EXPECT_EQ(dst.property("Color").toInt(), 0x0000FF);
    ASSERT_TRUE(dst.setProperty("Title", QStringLiteral("late")));
    EXPECT_EQ(dst.Title(), QStringLiteral("LATE"));
}

TEST(PlaylistTabs, CaptionPrefixesAndCopy)
{
    const char *prefixes[] = {"PL", "WEB", "CART", "SEARCH", "SCHEDULER", "FILE", "AUX", "NOTE", "STATS", "REQ", "QUEUE"};
    // The prefix table is indexed by tab type from ttPlaylist through ttPlaybackQueue, so its
    // order must match the enum; 11, one past the end, gives an empty string.
    for (int i = ttPlaylist; i <= ttPlaybackQueue; ++i)
        EXPECT_EQ(ZoneTabCaptionPrefix(i), QLatin1String(prefixes[i])) << i;
    EXPECT_EQ(ZoneTabCaptionPrefix(11), QString());
    TPlaylistTab src;
    src.Caption = QStringLiteral("News");
    src.FileName = QStringLiteral("/p.m3u8");
    src.TabType = ttNotepad;
    src.NotepadContents = QStringLiteral("text");
    TPlaylistTab dst;
    src.AssignTo(dst);
    EXPECT_EQ(dst.Caption, src.Caption);
    EXPECT_EQ(dst.FileName, src.FileName);
    EXPECT_EQ(dst.TabType, int(ttNotepad));
    // AssignTo copies caption, file name and type but not notepad contents.
    EXPECT_EQ(dst.NotepadContents, QString());
}

TEST(FXParams, LayoutAndReset)
{
    // The size is pinned at 68 bytes, so any change to a field's size or to the struct's layout
    // fails here.
    EXPECT_EQ(sizeof(TFXParams), 68u);
    TFXParams p{};
    p.AutoAmpOn = true;
    p.AutoAmpPrs.Assign(QStringLiteral("Speech"));
    // p{} zeroed the preset record, so the nonzero values checked below were filled in by Reset,
    // which keeps the on flag and the preset name.
    p.Reset();
    EXPECT_TRUE(p.AutoAmpOn);
    EXPECT_EQ(p.AutoAmpPrs.ToString(), QStringLiteral("Speech"));
    EXPECT_FLOAT_EQ(p.AutoAmpPreset.target_lev, 1.0f);
    EXPECT_NEAR(p.AutoAmpPreset.quiet_lev, 0.0354813, 1e-6);
    EXPECT_FLOAT_EQ(p.AutoAmpPreset.rate, 0.1f);
    EXPECT_FLOAT_EQ(p.AutoAmpPreset.delay, 1.0f);
    // Assigning 60 characters keeps only 50, so the preset name is cut to a fixed capacity.
    p.AutoAmpPrs.Assign(QString(60, QLatin1Char('x')));
    EXPECT_EQ(p.AutoAmpPrs.ToString().size(), 50);
}

} // namespace
