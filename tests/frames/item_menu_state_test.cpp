// Which item commands of the playlist view's menu may be used, over the kinds of rows and selections.

#include "audio/playlist/playlist.h"
#include "frames/playlist/item_menu_state.h"

#include <gtest/gtest.h>

using namespace orvanta::playlistview;

namespace {

// One letter per usable command: P prelisten, C track tool, V convert, S segue, 3 segue of three, R rating
// and file type, O open location, X remove crossfade shown, Q queue add, E expand shown, T start time.
std::string letters(const TItemMenuState &S)
{
    // One character is added per flag that is on, in the fixed order below. The test sorts both
    // strings, so only the set of letters matters.
    std::string out;
    // Each pair links a flag of the state to the letter listed in the key above letters.
    const std::pair<bool, char> flags[] = {
        {S.PrelistenEnabled, 'P'}, {S.CueBenchEnabled, 'C'}, {S.ConvertEnabled, 'V'}, {S.SegueEnabled, 'S'},
        {S.Segue3Enabled, '3'},    {S.RatingEnabled, 'R'},   {S.OpenLocationEnabled, 'O'},
        {S.RemoveCrossfadeVisible, 'X'}, {S.QueueAddEnabled, 'Q'}, {S.ExpandVisible, 'E'}, {S.StartTimeEnabled, 'T'},
    };
    // Structured bindings take the flag and its letter from each pair.
    for (const auto &[on, c] : flags)
        if (on)
            out += c;
    // These flags must always equal another flag, so they are checked here instead of getting
    // letters of their own.
    EXPECT_EQ(S.FileTypeEnabled, S.RatingEnabled);
    EXPECT_EQ(S.RenameEnabled, S.StartTimeEnabled);
    EXPECT_EQ(S.MoveUnderEnabled, S.StartTimeEnabled);
    return out;
}

} // namespace

TEST(ItemMenuState, AvailabilityOverRowsAndSelections)
{
    TPlaylist pl;
    // The rows are a file, a stream, a pause, a line input, a track list, a playlist file and a
    // video. Two more files follow so the last two rows can be tested.
    for (const char *n : {"/music/a.mp3", "http://radio.example/live", "pause 5", "/dev/line.in", "/music/rock*01",
                          "/music/show.m3u8", "/music/clip.mp4", "/music/b.mp3", "/music/c.mp3"})
        pl.AddTrack(QString::fromLatin1(n), TPlaylistAddParams());
    TPlaylist empty;
    struct Case
    {
        const char *name;
        const TPlaylist *list;
        int focused;
        int selected;
        bool trackListPicked;
        std::string expect;
    };
    // Segue needs one following row and segue of three needs two. So the last row loses S and 3,
    // the second last keeps S only, and a single-row empty list offers nothing.
    const Case cases[] = {
        {"empty list", &empty, -1, 0, false, ""},
        {"first file", &pl, 0, 1, false, "PCVS3RQOT"},
        {"last row", &pl, 8, 1, false, "PCVRQOT"},
        {"second last row", &pl, 7, 1, false, "PCVSRQOT"},
        {"last two rows selected", &pl, 8, 2, false, "PCVRQOXT"},
        {"stream", &pl, 1, 1, false, "PQT"},
        {"pause", &pl, 2, 1, false, "QT"},
        {"line input", &pl, 3, 1, false, "PQT"},
        {"track list without a pick", &pl, 4, 1, false, "PCOQT"},
        {"track list with a pick", &pl, 4, 1, true, "PCROQT"},
        {"playlist file", &pl, 5, 1, false, "CVS3RQOET"},
        {"video file", &pl, 6, 1, false, "CVS3RQOT"},
    };
    for (const Case &c : cases) {
        // The facts come from the list, the focused row and the selection count. The track-list
        // pick is then set by hand on the result.
        TItemMenuFacts f = ItemMenuFacts(*c.list, c.focused, c.selected);
        f.TrackListSelected = c.trackListPicked;
        std::string got = letters(ItemMenuState(f, TItemMenuState()));
        std::string want = c.expect;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << c.name;
    }
}

// Remove crossfade shows once the focused item has a level. With no focused row, visibilities are
// carried over from the previous state while enabled flags stay off.
TEST(ItemMenuState, OverridesShowRemoveCrossfadeAndNoFocusKeepsVisibilities)
{
    TPlaylist pl;
    pl.AddTrack(QStringLiteral("/music/a.mp3"), TPlaylistAddParams());
    pl.AddTrack(QStringLiteral("/music/list.m3u"), TPlaylistAddParams());
    EXPECT_FALSE(ItemMenuState(ItemMenuFacts(pl, 0, 1), {}).RemoveCrossfadeVisible);
    // Giving row 0 a level of -3 makes remove crossfade visible for it.
    pl.GetPlaylistItem(0)->Level = -3;
    EXPECT_TRUE(ItemMenuState(ItemMenuFacts(pl, 0, 1), {}).RemoveCrossfadeVisible);

    TItemMenuState before = ItemMenuState(ItemMenuFacts(pl, 1, 1), {});
    before.QueueRemoveVisible = true;
    ASSERT_TRUE(before.ExpandVisible);
    // The state from the focused playlist file is passed in as the previous one. Expand and
    // queue-remove visibility survive from it, but remove crossfade and queue-remove enabled come
    // out false.
    const TItemMenuState none = ItemMenuState(ItemMenuFacts(pl, -1, 0), before);
    EXPECT_TRUE(none.ExpandVisible);
    EXPECT_TRUE(none.QueueRemoveVisible);
    EXPECT_FALSE(none.RemoveCrossfadeVisible);
    EXPECT_FALSE(none.QueueRemoveEnabled);

    TItemMenuFacts playing = ItemMenuFacts(pl, 0, 1);
    // Start time is hidden once the player is on this list.
    playing.PlayerOnThisList = true;
    EXPECT_FALSE(ItemMenuState(playing, {}).StartTimeVisible);
}
