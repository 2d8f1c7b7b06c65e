// The file-type editor's values: numbered new types, colours equal to the playlist's stored as none, the
// broadcast title choice both ways.

#include "core/settings/com_filetypes.h"
#include "settingsui/filetypes/file_type_editor.h"

#include <gtest/gtest.h>

namespace {
// The playlist's reference colours, font first and background second, as the Font and Background
// members used below show.
constexpr TPlaylistColors kPlaylist{0x202020, 0xF0F0F0};
}

// AddNumberedFileType appends one type and numbers it by the count after adding. With 7 types
// before, it returns index 7 and names the type "Type 8" with id ":FType08", the number padded to
// two digits.
TEST(FileTypeEditor, NewTypesAreNumberedByTheCountAfterAdding)
{
    struct Case
    {
        int Before;
        const char *Name, *Id;
    };
    for (const Case &c : {Case{7, "Type 8", ":FType08"}, Case{2, "Type 3", ":FType03"}, Case{11, "Type 12", ":FType12"}}) {
        TFileTypesArray types;
        AppendDefaultFileTypes(types, 0, 1);
        // Blank types are added until the array holds Before entries, so each case starts from a
        // known count.
        while (types.Count() < c.Before)
            types.Add();
        const int index = AddNumberedFileType(types);
        EXPECT_EQ(index, c.Before);
        EXPECT_EQ(types.Items(index)->Name, QString::fromLatin1(c.Name));
        EXPECT_EQ(types.Items(index)->Id, QString::fromLatin1(c.Id));
    }
}

TEST(FileTypeEditor, ColoursAndTitleChoiceGoBothWays)
{
    struct Case
    {
        TColor Font, Back;         // what the sample shows
        TColor StoredFont, StoredBack;
    };
    // A sample colour equal to the playlist's is stored as clNone, so the type keeps following the
    // playlist. A different colour is stored as it is.
    const Case cases[] = {{kPlaylist.Font, kPlaylist.Background, clNone, clNone},
                          {0x0000FF, kPlaylist.Background, 0x0000FF, clNone},
                          {kPlaylist.Font, 0x00FF00, clNone, 0x00FF00}};
    for (const Case &c : cases) {
        TPlFileType t;
        t.Color = 0x123456;
        // The type's own font colour is shown as set. With BackColor left at its default, the
        // sample background shows the playlist's background.
        TFileTypeEditorValues v = LoadFileTypeEditor(t, kPlaylist);
        EXPECT_EQ(v.SampleFont, 0x123456);
        EXPECT_EQ(v.SampleBackground, kPlaylist.Background);
        v.SampleFont = c.Font;
        v.SampleBackground = c.Back;
        StoreFileTypeEditor(v, kPlaylist, t);
        EXPECT_EQ(t.Color, c.StoredFont);
        EXPECT_EQ(t.BackColor, c.StoredBack);
    }

    struct Title
    {
        bool NoTitle, Custom;
        int Shown;
    };
    // When both flags are set, DoNotSendTitle wins and the editor shows ftNoTitle. Storing that
    // choice then clears CustomTitleFormat, so this case does not come back with both flags set.
    for (const Title &c : {Title{false, false, ftTrackTitle}, Title{false, true, ftCustomTitle},
                           Title{true, true, ftNoTitle}}) {
        TPlFileType t;
        t.DoNotSendTitle = c.NoTitle;
        t.CustomTitleFormat = c.Custom;
        TFileTypeEditorValues v = LoadFileTypeEditor(t, kPlaylist);
        EXPECT_EQ(v.Title, c.Shown);
        StoreFileTypeEditor(v, kPlaylist, t);
        EXPECT_EQ(t.DoNotSendTitle, c.Shown == ftNoTitle);
        EXPECT_EQ(t.CustomTitleFormat, c.Shown == ftCustomTitle);
    }
}
