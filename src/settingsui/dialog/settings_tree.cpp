/*
 * Describes the settings dialog's category tree and converts between flat node numbers and
 * category keys. Nodes are numbered in tree order with each category followed by its children:
 * General 0, File Types 1, Playback 2, Misc 3, Fading 4, Recording 5, and so on up to Relay at 17,
 * 18 nodes in all.
 */
#include "settingsui/dialog/settings_tree.h"

const QList<TSettingsCategory> &SettingsCategories()
{
    static const QList<TSettingsCategory> cats = {
        {0, QStringLiteral("General"), {}},
        {1, QStringLiteral("File Types"), {}},
        {2, QStringLiteral("Playback"), {QStringLiteral("Misc"), QStringLiteral("Fading")}},
        {4, QStringLiteral("Recording"), {}},
        {5, QStringLiteral("View"), {QStringLiteral("Style")}},
        {6, QStringLiteral("Silence Detector"), {}},
        {7, QStringLiteral("Broadcast"), {QStringLiteral("Metadata")}},
        {8, QStringLiteral("Log Files"), {}},
        {9, QStringLiteral("Video"), {}},
        {10, QStringLiteral("Controls"), {}},
        {11, QStringLiteral("DTMF"), {}},
        {12, QStringLiteral("API"), {}},
        {13, QStringLiteral("Scheduler"), {}},
        {14, QStringLiteral("Relay"), {}},
    };
    return cats;
}

int SettingsNodeCount()
{
    int n = 0;
    for (const TSettingsCategory &c : SettingsCategories())
        n += 1 + int(c.Children.size());
    return n;
}

// The result holds the category key, the inner page (0 for a category, child index + 1 for a
// child) and the flat node. For example, (3, 0) gives Playback with inner 1 at node 3, and (2, 1)
// gives Playback with inner 2 at node 4. A node past 17 or an invalid child gives nothing.
std::optional<TSettingsNode> SelectSettingsNode(int AItemSel, int AItemSelSub)
{
    int node = 0;
    for (const TSettingsCategory &c : SettingsCategories()) {
        const int span = 1 + int(c.Children.size());
        if (AItemSel >= node && AItemSel < node + span) {
            // A child node named directly has no children of its own.
            const bool isChild = AItemSel > node;
            if (AItemSelSub == 0)
                return TSettingsNode{c.K, isChild ? AItemSel - node : 0, AItemSel};
            // The child index counts from 0, so the first child cannot be named this way.
            if (isChild || AItemSelSub < 0 || AItemSelSub >= c.Children.size())
                return std::nullopt;
            return TSettingsNode{c.K, AItemSelSub + 1, node + 1 + AItemSelSub};
        }
        node += span;
    }
    return std::nullopt;
}

// AChild -1 names the category node itself and 0 its first child; key 5 with AChild 0 gives inner
// 1 at node 7. An unknown key gives a default-constructed node.
TSettingsNode SettingsNodeOf(int AK, int AChild)
{
    int node = 0;
    for (const TSettingsCategory &c : SettingsCategories()) {
        if (c.K == AK)
            return TSettingsNode{AK, AChild + 1, node + AChild + 1};
        node += 1 + int(c.Children.size());
    }
    return {};
}

QString SettingsHelpTopic(int AK, int AInner)
{
    static const char *const topics[] = {"general.htm",
                                         "file_types.htm",
                                         "playback.htm",
                                         "fx.htm",
                                         "microphone___line-in.htm",
                                         "view.htm",
                                         "silence_detector.htm",
                                         "broadcast.htm",
                                         "log_files___reports.htm",
                                         "video.htm",
                                         "controls.htm",
                                         "dtmf.htm",
                                         "remote_control_api.htm",
                                         "schedule_settings.htm",
                                         "relay.htm"};
    // The topic array is indexed by the category key, not by the category's position in the list.
    // Only Broadcast's inner page 1 has a topic of its own, and a key outside the array gives an
    // empty string.
    if (AK == 7 && AInner == 1)
        return QStringLiteral("metadata.htm");
    if (AK < 0 || AK >= int(std::size(topics)))
        return {};
    return QString::fromLatin1(topics[AK]);
}
