/*
 * Covers saving per-item playlist state to a ".state" file next to the playlist, reading it back
 * for a range of inserted items, and copying saved fields onto live items under load flags. The
 * saved file is compared byte for byte, so any change to field names, field order or value
 * encoding shows up here. Loading needs the saved item count to equal the requested count and the
 * target range to fit in the playlist. Otherwise it returns no value at all.
 */
#include "core/items/ov_playliststate.h"
#include "test_files.h"

#include "qstring_print.h"
#include "test_env.h"

#include <QFile>

#include <gtest/gtest.h>

using orvanta::PlaylistItemState;

namespace {

QByteArray shortString(const char *S)
{
    // A length byte taken from qstrlen, followed by the text itself.
    return QByteArray(1, char(qstrlen(S))) + S;
}

// Three saved items: one at defaults, one with its own cue-in, one already played.
QList<PlaylistItemState> threeItems()
{
    PlaylistItemState cued;
    cued.CueIn = 1500;
    PlaylistItemState played;
    played.Played = true;
    return {PlaylistItemState{}, cued, played};
}

} // namespace

TEST(PlaylistState, FileLayout)
{
    // An empty returned string means success. The state is written to the playlist path with
    // ".state" appended.
    const QString playlist = orvanta::test::makeScratchDir(QStringLiteral("state")) + QStringLiteral("/morning.m3u8");
    ASSERT_EQ(orvanta::savePlaylistState(playlist, threeItems()), QString());

    // A fixed header names the state class and a collection, then comes one record per item
    // holding only the fields that differ from the defaults, then closing zero bytes.
    QByteArray expected = "TPF0" + shortString("TPlaylistState") + QByteArray(1, 0) + shortString("C") + char(14);
    expected += QByteArray("\x01\x00", 2);                                                         // defaults
    expected += char(1) + shortString("CueIn") + QByteArray("\x03\xDC\x05", 3) + char(0);            // 1500
    expected += char(1) + shortString("Played") + char(9) + char(0);                                 // True
    expected += QByteArray(3, 0);
    EXPECT_EQ(readAll(playlist + QStringLiteral(".state")).toHex(' '), expected.toHex(' '));

    // Marks and levels in every width.
    PlaylistItemState wide;
    wide.Scheduled = true;
    wide.FadeIn = 100;
    wide.Mix = 70000;
    wide.Level = 0.5;
    ASSERT_EQ(orvanta::savePlaylistState(playlist, {wide}), QString());
    // One record lists its fields back to back between a single leading byte and a closing zero
    // byte.
    QByteArray item = char(1) + shortString("Scheduled") + char(9) + shortString("FadeIn") + char(2) + char(100)
                      + shortString("Mix") + char(4) + QByteArray("\x70\x11\x01\x00", 4) + shortString("Level")
                      + char(5) + QByteArray::fromHex("0000000000000080fe3f") + char(0);
    EXPECT_EQ(readAll(playlist + QStringLiteral(".state")).toHex(' '),
              ("TPF0" + shortString("TPlaylistState") + QByteArray(1, 0) + shortString("C") + char(14) + item
               + QByteArray(3, 0))
                  .toHex(' '));
}

TEST(PlaylistState, RestoresByPositionAndFlags)
{
    const QString playlist = orvanta::test::makeScratchDir(QStringLiteral("restore")) + QStringLiteral("/a.m3u8");
    ASSERT_EQ(orvanta::savePlaylistState(playlist, threeItems()), QString());

    // Two items were already in the playlist; the three entries were inserted after them.
    const auto states = orvanta::loadPlaylistStateFor(playlist, 5, 2, 3);
    ASSERT_TRUE(states.has_value());
    ASSERT_EQ(states->size(), 3);

    PlaylistItemState item;
    item.CueIn = 200;
    item.Mix = 300;
    // Flags 0 still copy the marks, but Played and Scheduled are copied only when their flag bit
    // is passed.
    orvanta::applyPlaylistItemState((*states)[0], 0, item);
    EXPECT_EQ(item.CueIn, -1); // the marks are always copied, unset ones too
    EXPECT_EQ(item.Mix, -1);

    PlaylistItemState second;
    orvanta::applyPlaylistItemState((*states)[1], 0, second);
    EXPECT_EQ(second.CueIn, 1500);

    PlaylistItemState third;
    orvanta::applyPlaylistItemState((*states)[2], 0, third);
    EXPECT_FALSE(third.Played);
    orvanta::applyPlaylistItemState((*states)[2], orvanta::lfPlayed, third);
    EXPECT_TRUE(third.Played);

    PlaylistItemState scheduled;
    scheduled.Scheduled = true;
    // With lfScheduled, the saved false overwrites the live true.
    orvanta::applyPlaylistItemState((*states)[2], orvanta::lfScheduled, scheduled);
    EXPECT_FALSE(scheduled.Scheduled);
}

TEST(PlaylistState, NothingAppliesOnMismatchOrDamage)
{
    const QString dir = orvanta::test::makeScratchDir(QStringLiteral("mismatch"));
    const QString playlist = dir + QStringLiteral("/a.m3u8");
    EXPECT_FALSE(orvanta::loadPlaylistStateFor(playlist, 3, 0, 3).has_value()); // no state file

    // Four records are saved, so a request for three fails. The first position plus the count must
    // fit the playlist: 2 + 4 is too much for 5 but fits 6.
    ASSERT_EQ(orvanta::savePlaylistState(playlist, threeItems() + QList<PlaylistItemState>{{}}), QString());
    EXPECT_FALSE(orvanta::loadPlaylistStateFor(playlist, 3, 0, 3).has_value()); // four saved, three read
    EXPECT_FALSE(orvanta::loadPlaylistStateFor(playlist, 5, 2, 4).has_value()); // playlist too short
    EXPECT_TRUE(orvanta::loadPlaylistStateFor(playlist, 6, 2, 4).has_value());

    const QByteArray good = readAll(playlist + QStringLiteral(".state"));
    QFile f(playlist + QStringLiteral(".state"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Cutting off the last five bytes leaves the file incomplete, and the load then returns
    // nothing instead of the records it could read.
    f.write(good.left(good.size() - 5));
    f.close();
    EXPECT_FALSE(orvanta::loadPlaylistStateFor(playlist, 6, 2, 4).has_value()); // truncated
}
