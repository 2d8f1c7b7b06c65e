#pragma once

// The file-type editor's logic: the list shows the profile's file types from index 2 (0 and 1 are built
// in), a new type gets a numbered name and identifier, and the editor's values go to and from a type. A
// colour equal to the playlist's own stores none, so the type follows later changes of the playlist.

#include "core/settings/com_colors.h"

#include <QString>

class TFileTypesArray;
class TPlFileType;

inline constexpr int kFirstListedFileType = 2;

// The playlist's own colours, which a type without colours shows.
struct TPlaylistColors
{
    TColor Font = clNone;
    TColor Background = clNone;
};

// The broadcast title choice: 0 the track title, 1 a custom title, 2 no title.
enum TFileTypeTitle { ftTrackTitle = 0, ftCustomTitle = 1, ftNoTitle = 2 };

struct TFileTypeEditorValues
{
    QString Name;
    QString Id;
    TColor SampleFont = clNone;       // always a colour: the playlist's when the type has none
    TColor SampleBackground = clNone; // likewise
    int Amp = 0;
    int Title = ftTrackTitle;
    QString TitleFormat;
    bool IncludeInReport = false;
    bool VoiceTrack = false;
    bool UseBed = false;
    bool SkipAfterScheduled = false;
    bool SkipAfterFileTypes = false;
    bool SkipBeforeFileTypes = false;
    bool DoNotUpdatePlaycount = false;
    int IdentSearch = 0;
    QString Folders;
};

TFileTypeEditorValues LoadFileTypeEditor(const TPlFileType &AType, const TPlaylistColors &APlaylist);
void StoreFileTypeEditor(const TFileTypeEditorValues &AValues, const TPlaylistColors &APlaylist, TPlFileType &AType);

// Appends a type named "Type N" with the identifier ":FTypeNN", N the count after adding; returns its index.
int AddNumberedFileType(TFileTypesArray &ATypes);
