// The rows of a playlist view after a change of the playlist: a block pasted or deleted reaches the view as
// rows inserted or removed, so that it keeps the rest; anything else as before.

#include "audio/playlist/playlist.h"
#include "frames/ui/playlist_item_model.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Adds ACount tracks at consecutive positions from APosition, or appends them when the position is
// negative: addRows(p, 4, 3) fills rows 4, 5 and 6. The static counter keeps every name unique
// across all calls in the process.
void addRows(TPlaylist &APlaylist, int APosition, int ACount)
{
    static int next = 0;
    for (int i = 0; i < ACount; ++i) {
        TPlaylistAddParams a;
        a.Position = APosition < 0 ? -1 : APosition + i;
        APlaylist.AddTrack(QStringLiteral("row%1.mp3").arg(next++), a);
    }
}

} // namespace

TEST(PlaylistItemModel, RefreshTellsTheViewWhatChanged)
{
    // Inserted and Removed hold the first and last row that the rowsInserted or rowsRemoved signal
    // carries.
    struct Case
    {
        const char *Name;
        std::function<void(TPlaylist &)> Change;
        bool Force;
        int Inserted[2]; // first and last row, -1: none
        int Removed[2];
        bool Reset;
    };
    // Compares b with a, so file names sort descending; the rows are reordered but their count
    // does not change.
    const auto byName = [](int, const TPlaylistItem &a, const TPlaylistItem &b) { return b.FN.compare(a.FN); };
    // Every case starts from ten rows: pasting two at the end reports rows 10 to 11, and deleting
    // row 2 three times reports rows 2 to 4. Two separate blocks, a delete followed by an insert,
    // or a forced refresh can only be reported as a reset.
    const Case cases[] = {
        {"paste in the middle", [](TPlaylist &p) { addRows(p, 4, 3); }, false, {4, 6}, {-1, -1}, false},
        {"paste at the end", [](TPlaylist &p) { addRows(p, -1, 2); }, false, {10, 11}, {-1, -1}, false},
        {"paste at the top", [](TPlaylist &p) { addRows(p, 0, 1); }, false, {0, 0}, {-1, -1}, false},
        {"delete a block",
         [](TPlaylist &p) {
             for (int i = 0; i < 3; ++i)
                 p.DelTrack(2);
         },
         false, {-1, -1}, {2, 4}, false},
        {"delete the last row", [](TPlaylist &p) { p.DelTrack(p.Count() - 1); }, false, {-1, -1}, {9, 9}, false},
        {"sort", [&](TPlaylist &p) { p.SortList(0, 1, byName); }, false, {-1, -1}, {-1, -1}, false},
        {"rows added in two places",
         [](TPlaylist &p) {
             addRows(p, 1, 1);
             addRows(p, 8, 1);
         },
         false, {-1, -1}, {-1, -1}, true},
        {"one row replaced by two", [](TPlaylist &p) {
             p.DelTrack(5);
             addRows(p, 5, 2);
         },
         false, {-1, -1}, {-1, -1}, true},
        {"forced", [](TPlaylist &) {}, true, {-1, -1}, {-1, -1}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TPlaylist pl;
        // The model is created after the ten rows exist, so they are its baseline and only the
        // change made by c.Change is compared.
        addRows(pl, -1, 10);
        TPlaylistItemModel model(pl, nullptr);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        c.Change(pl);
        model.Refresh(c.Force);
        // Whichever signal is chosen, the row count afterwards must match the playlist.
        EXPECT_EQ(model.rowCount(), pl.Count());
        EXPECT_EQ(resets.count(), c.Reset ? 1 : 0);
        ASSERT_EQ(inserted.count(), c.Inserted[0] >= 0 ? 1 : 0);
        if (c.Inserted[0] >= 0) {
            // Argument 0 is the parent index; arguments 1 and 2 are the first and last row.
            EXPECT_EQ(inserted[0][1].toInt(), c.Inserted[0]);
            EXPECT_EQ(inserted[0][2].toInt(), c.Inserted[1]);
        }
        ASSERT_EQ(removed.count(), c.Removed[0] >= 0 ? 1 : 0);
        if (c.Removed[0] >= 0) {
            EXPECT_EQ(removed[0][1].toInt(), c.Removed[0]);
            EXPECT_EQ(removed[0][2].toInt(), c.Removed[1]);
        }
    }
}
