/*
 * Moves a file type's settings into the editor's values and back, and appends new numbered types.
 * The two directions mirror each other: a colour of clNone loads as the playlist's colour and a
 * colour equal to the playlist's stores as clNone. The two title flags collapse into one three-way
 * choice on loading and expand again on storing.
 */
#include "settingsui/filetypes/file_type_editor.h"

#include "core/settings/com_filetypes.h"

TFileTypeEditorValues LoadFileTypeEditor(const TPlFileType &AType, const TPlaylistColors &APlaylist)
{
    TFileTypeEditorValues v;
    v.Name = AType.Name;
    v.Id = AType.Id;
    v.SampleFont = AType.Color == clNone ? APlaylist.Font : AType.Color;
    v.SampleBackground = AType.BackColor == clNone ? APlaylist.Background : AType.BackColor;
    v.Amp = AType.Amp;
    // No title wins over a custom title, so a type with both flags set loads as ftNoTitle; storing
    // it back then clears CustomTitleFormat.
    v.Title = AType.DoNotSendTitle ? ftNoTitle : AType.CustomTitleFormat ? ftCustomTitle : ftTrackTitle;
    // The format text is kept whatever the choice, so switching back to a custom title restores
    // it.
    v.TitleFormat = AType.CustomTitleFormatStr;
    v.IncludeInReport = AType.IncludeInReport;
    v.VoiceTrack = AType.VoiceTrack;
    v.UseBed = AType.UseBed;
    v.SkipAfterScheduled = AType.SkipAfterScheduled;
    v.SkipAfterFileTypes = AType.SkipAfterFileTypes;
    v.SkipBeforeFileTypes = AType.SkipBeforeFileTypes;
    v.DoNotUpdatePlaycount = AType.DoNotUpdatePlaycount;
    v.IdentSearch = AType.IdentSearch;
    v.Folders = AType.FileTypeFolders;
    return v;
}

void StoreFileTypeEditor(const TFileTypeEditorValues &AValues, const TPlaylistColors &APlaylist, TPlFileType &AType)
{
    AType.Name = AValues.Name;
    AType.Id = AValues.Id;
    AType.IdentSearch = AValues.IdentSearch;
    AType.FileTypeFolders = AValues.Folders;
    AType.Color = AValues.SampleFont == APlaylist.Font ? clNone : AValues.SampleFont;
    AType.BackColor = AValues.SampleBackground == APlaylist.Background ? clNone : AValues.SampleBackground;
    AType.Amp = AValues.Amp;
    AType.DoNotSendTitle = AValues.Title == ftNoTitle;
    AType.IncludeInReport = AValues.IncludeInReport;
    AType.CustomTitleFormat = AValues.Title == ftCustomTitle;
    AType.CustomTitleFormatStr = AValues.TitleFormat;
    AType.VoiceTrack = AValues.VoiceTrack;
    AType.UseBed = AValues.UseBed;
    AType.DoNotUpdatePlaycount = AValues.DoNotUpdatePlaycount;
    AType.SkipAfterScheduled = AValues.SkipAfterScheduled;
    AType.SkipAfterFileTypes = AValues.SkipAfterFileTypes;
    AType.SkipBeforeFileTypes = AValues.SkipBeforeFileTypes;
}

int AddNumberedFileType(TFileTypesArray &ATypes)
{
    TPlFileType *t = ATypes.Add();
    const int n = ATypes.Count();
    t->Name = QStringLiteral("Type %1").arg(n);
    // Example: with four types before the call, n is 5, giving "Type 5", ":FType05" and index 4;
    // from 100 on, the identifier has three digits.
    t->Id = QStringLiteral(":FType%1").arg(n, 2, 10, QLatin1Char('0'));
    return n - 1;
}
