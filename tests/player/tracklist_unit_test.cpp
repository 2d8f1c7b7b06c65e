/*
 * Checks that track-list names (a folder followed by '*' and flags) resolve to a real file only
 * while the unit is set up. Before InitTrackListUnit such a name comes back unchanged. After it,
 * the folder's only file is returned, and a plain file name resolves to itself.
 * FinalizeTrackListUnit clears MainTrackList again.
 */
#include "player/tracklist.h"
#include "player/tracklist_unit.h"

#include "core/util/mz_utils_msgbox.h"

#include "test_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

TEST(TrackListUnit, MainTrackListResolvesItems)
{
    const QString dir = orvanta::test::makeScratchDir("tlunit");
    QDir().mkpath(dir + "/src");
    QFile f(dir + "/src/only.mp3");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QObject reports;
    // Reports need a window to go to; a plain QObject serves for the test and is unset at the end.
    SetReportWindow(&reports);

    EXPECT_EQ(ResolveTrackListFile(dir + "/src*1"), dir + "/src*1"); // no source yet
    InitTrackListUnit();
    ASSERT_NE(MainTrackList, nullptr);
    EXPECT_EQ(ResolveTrackListFile(dir + "/src*1"), dir + "/src/only.mp3");
    EXPECT_EQ(ResolveTrackListFile(dir + "/src/only.mp3"), dir + "/src/only.mp3");
    FinalizeTrackListUnit();
    EXPECT_EQ(MainTrackList, nullptr);
    SetReportWindow(nullptr);
}
