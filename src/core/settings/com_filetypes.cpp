/*
 * Implements the file-type item, its collection, and a table of ten default types that
 * AppendDefaultFileTypes turns into items. AssignTo writes field by field into an existing item,
 * so the destination keeps its own name, id, colours and run-time flags. The defaults table is
 * read only by AppendDefaultFileTypes, which builds each new item from one row.
 */
#include "core/settings/com_filetypes.h"

#include <iterator>

TPlFileType::TPlFileType(TCollection *Collection) : TCollectionItem(Collection) {}

void TPlFileType::AssignTo(TPlFileType &dest) const
{
    dest.Amp = Amp;
    dest.Mix = Mix;
    dest.FadeOut = FadeOut;
    dest.FadeIn = FadeIn;
    dest.IsMix = IsMix;
    dest.IsFadeOut = IsFadeOut;
    dest.IsFadeIn = IsFadeIn;
    dest.DoNotSendTitle = DoNotSendTitle;
    dest.IncludeInReport = IncludeInReport;
    dest.MixPointDetect = MixPointDetect;
    dest.StartFadeoutOnMix = StartFadeoutOnMix;
    dest.DoNotMix = DoNotMix;
    dest.OverrideMix = OverrideMix;
    dest.CustomTitleFormat = CustomTitleFormat;
    dest.CustomTitleFormatStr = CustomTitleFormatStr;
    dest.VoiceTrack = VoiceTrack;
    dest.UseBed = UseBed;
    dest.BedFilename = BedFilename;
    dest.BedLevel = BedLevel;
    dest.SkipAfterScheduled = SkipAfterScheduled;
    dest.SkipAfterFileTypes = SkipAfterFileTypes;
    dest.SkipFTList = SkipFTList;
    dest.IdentSearch = IdentSearch;
    dest.FileTypeFolders = FileTypeFolders;
}

TFileTypesArray::TFileTypesArray(QObject *parent) : TCollection(&TPlFileType::staticMetaObject, parent) {}

namespace {

// One row of the defaults table. The single rules flag covers all three times, and mixPointDetect
// also sets StartFadeoutOnMix.
struct DefaultFileType
{
    const char *name;
    const char *id;
    TColor color;
    TColor backColor;
    bool rules;
    double mix, fadeOut, fadeIn;
    bool mixPointDetect;
};

// Times in seconds; "rules" switches the type's own mix, fade-out and fade-in times on.
const DefaultFileType kDefaults[] = {
    {"Reserve", "", clNone, clNone, false, 0, 0, 0, false},
    {"General", "", clNone, clNone, true, 2.5, 2.5, 2.5, true},
    {"Commercial", "commercial", 0x0909A2, clNone, true, 0, 0, 0, false},
    {"Station ID", "stationid", clNavy, clNone, true, 0.5, 0.3, 0.3, false},
    {"Time Announcement", "saytime", 0x408000, clNone, true, 0.5, 0.3, 0.3, false},
    {"Network Stream", "://", clNone, clNone, false, 0, 0, 0, false},
    {"Command", ".command", clFuchsia, clNone, false, 0, 0, 0, false},
    {"Text to Speech", "tts=", clNone, clNone, false, 0, 0, 0, false},
    {"Teaser", "teaser=", clNone, clNone, false, 0, 0, 0, false},
    {"Comment", ".comment", clBlack, 0xDDEEFF, false, 0, 0, 0, false},
};

} // namespace

void AppendDefaultFileTypes(TFileTypesArray &list, int first, int last)
{
    // The range is clamped to the table. A first below 0 starts at row 0, and a last beyond row 9
    // stops at row 9, so (list, -3, 20) adds all ten rows and first > last adds none.
    for (int i = qMax(first, 0); i <= last && i < int(std::size(kDefaults)); ++i) {
        const DefaultFileType &d = kDefaults[i];
        TPlFileType *t = list.Add();
        t->Name = QString::fromLatin1(d.name);
        t->Id = QString::fromLatin1(d.id);
        t->Color = d.color;
        t->BackColor = d.backColor;
        // One flag switches on all three timings of the type; for example, "General" gets IsMix,
        // IsFadeOut and IsFadeIn true, each with 2.5 s.
        t->IsMix = t->IsFadeOut = t->IsFadeIn = d.rules;
        t->Mix = d.mix;
        t->FadeOut = d.fadeOut;
        t->FadeIn = d.fadeIn;
        t->MixPointDetect = t->StartFadeoutOnMix = d.mixPointDetect;
    }
}
