// The search page's window-free texts: the order clause and limit, the status count and the cells.
#include "library/search/search_columns.h"

#include <gtest/gtest.h>

using namespace orvanta::library;

TEST(SearchTexts, OrderClauseAndLimit)
{
    // Column 1 sorts by title. SQLite and APE add the MyNoCase collation, while MySQL and aiNotSet
    // use the plain column. The double space before COLLATE is part of the expected text.
    EXPECT_EQ(GetOrderByClause(1, true, aiSQLite), "ORDER BY title  COLLATE MyNoCase ASC");
    EXPECT_EQ(GetOrderByClause(1, true, aiAPE), "ORDER BY title  COLLATE MyNoCase ASC");
    EXPECT_EQ(GetOrderByClause(1, true, aiMySQL), "ORDER BY title ASC");
    EXPECT_EQ(GetOrderByClause(1, false, aiNotSet), "ORDER BY title DESC");
    // Column 3 sorts by the quoted file-name column and column 2 by the computed len2 length.
    EXPECT_EQ(GetOrderByClause(3, true, aiMySQL), "ORDER BY `T`.`fn` ASC");
    EXPECT_EQ(GetOrderByClause(2, false, aiMySQL), "ORDER BY len2 DESC");
    // The prelisten column and a negative column give no order clause at all.
    EXPECT_EQ(GetOrderByClause(kPrelistenColumn, true, aiSQLite), "");
    EXPECT_EQ(GetOrderByClause(-1, true, aiSQLite), "");
    EXPECT_EQ(SearchQueryText("SELECT x", "ORDER BY title ASC", 1000), "SELECT x ORDER BY title ASC LIMIT 1000");
    // An empty order clause still leaves two spaces before LIMIT; an empty select gives empty text
    // even when an order clause is given.
    EXPECT_EQ(SearchQueryText("SELECT x", "", 5), "SELECT x  LIMIT 5");
    EXPECT_EQ(SearchQueryText("", "ORDER BY title ASC", 5), "");
}

TEST(SearchTexts, StatusAndTimes)
{
    // A count equal to the limit gets a plus sign, because the search may have stopped there.
    EXPECT_EQ(SearchStatusText(1000, 1000, "tracks"), "1000+ tracks");
    EXPECT_EQ(SearchStatusText(999, 1000, "tracks"), "999 tracks");
    EXPECT_EQ(SearchStatusText(0, 1000, "tracks"), "0 tracks");
    EXPECT_EQ(FolderLoadStatusText("Reading folder...", 125, "tracks"), "Reading folder... 125 tracks");
    // 65999 ms shows as 01:05, with the leftover milliseconds dropped; 3725000 ms is 1 h 2 min 5 s
    // and switches to the hour form.
    EXPECT_EQ(FormatSearchTime(65999), "01:05");
    EXPECT_EQ(FormatSearchTime(3725000), "1:02:05");
}

TEST(SearchTexts, Cells)
{
    TPlaylistEntry e;
    e.Filename = "/music/Artist Name - Song Title.mp3";
    e.Duration = 70000;
    e.CueIn = 5000;
    e.CueOut = 65000;
    // The length cell shows CueOut minus CueIn (65000 − 5000 = 60000, shown as 01:00), not
    // Duration.
    EXPECT_EQ(SearchCellText(e, 2, 0), "01:00");
    e.CueIn = -1;
    e.CueOut = -1;
    e.Duration = 3725000;
    EXPECT_EQ(SearchCellText(e, 2, 0), "1:02:05");
    e.Duration = 0;
    EXPECT_EQ(SearchCellText(e, 2, 0), QString::fromUtf8("––:––"));
    // With artist and title both blank, the file name is split at " - " into artist and title.
    EXPECT_EQ(SearchCellText(e, 0, 0), "Artist Name") << "blank tags: split from the file name";
    EXPECT_EQ(SearchCellText(e, 1, 0), "Song Title");
    e.Artist = "Tagged";
    EXPECT_EQ(SearchCellText(e, 0, 0), "Tagged");
    // Once the artist is tagged, the title is no longer taken from the file name and stays empty.
    EXPECT_EQ(SearchCellText(e, 1, 0), "");
    EXPECT_EQ(SearchCellText(e, 3, 0), "/music/Artist Name - Song Title.mp3");
    // The third argument picks the file-name form: 0 gives the full path, 2 the name only, 1 the
    // name followed by the path in parentheses.
    EXPECT_EQ(SearchCellText(e, 3, 2), "Artist Name - Song Title.mp3");
    EXPECT_EQ(SearchCellText(e, 3, 1), "Artist Name - Song Title.mp3  (/music/Artist Name - Song Title.mp3)");
    e.Intro = -1;
    e.Outro = 0;
    // An intro of -1 gives an empty cell, while an outro of 0 gives the dash placeholder.
    EXPECT_EQ(SearchCellText(e, 10, 0), "");
    EXPECT_EQ(SearchCellText(e, 11, 0), QString::fromUtf8("––:––"));
    e.Intro = 12500;
    EXPECT_EQ(SearchCellText(e, 10, 0), "00:12");
    e.PlayCount = 7;
    EXPECT_EQ(SearchCellText(e, 4, 0), "7");
}
