#pragma once

#include "core/settings/com_colors.h"
#include "core/components/classes.h"

#include <QStringList>

// A track category: items belong to it by identifier text or folder, and it carries the category's
// playback rules. Times are seconds. The skip lists hold type names compared case-insensitively
// (Qt::CaseInsensitive in every lookup).
class TPlFileType : public TCollectionItem
{
    Q_OBJECT
    Q_CLASSINFO("IdentKeys", "Color:TColor,BackColor:TColor")
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(QString Id MEMBER Id)
    Q_PROPERTY(TColor Color MEMBER Color)
    Q_PROPERTY(TColor BackColor MEMBER BackColor)
    Q_PROPERTY(int Amp MEMBER Amp)
    Q_PROPERTY(double Mix MEMBER Mix)
    Q_PROPERTY(double FadeOut MEMBER FadeOut)
    Q_PROPERTY(double FadeIn MEMBER FadeIn)
    Q_PROPERTY(bool IsMix MEMBER IsMix)
    Q_PROPERTY(bool IsFadeOut MEMBER IsFadeOut)
    Q_PROPERTY(bool IsFadeIn MEMBER IsFadeIn)
    Q_PROPERTY(bool DoNotSendTitle MEMBER DoNotSendTitle)
    Q_PROPERTY(bool IncludeInReport MEMBER IncludeInReport)
    Q_PROPERTY(bool MixPointDetect MEMBER MixPointDetect)
    Q_PROPERTY(double MixPointThreshold MEMBER MixPointThreshold)
    Q_PROPERTY(bool StartFadeoutOnMix MEMBER StartFadeoutOnMix)
    Q_PROPERTY(bool DoNotMix MEMBER DoNotMix)
    Q_PROPERTY(double OverrideMix MEMBER OverrideMix)
    Q_PROPERTY(bool CustomTitleFormat MEMBER CustomTitleFormat)
    Q_PROPERTY(QString CustomTitleFormatStr MEMBER CustomTitleFormatStr)
    Q_PROPERTY(bool VoiceTrack MEMBER VoiceTrack)
    Q_PROPERTY(bool UseBed MEMBER UseBed)
    Q_PROPERTY(QString BedFilename MEMBER BedFilename)
    Q_PROPERTY(int BedLevel MEMBER BedLevel)
    Q_PROPERTY(bool SkipAfterScheduled MEMBER SkipAfterScheduled)
    Q_PROPERTY(bool SkipAfterFileTypes MEMBER SkipAfterFileTypes)
    Q_PROPERTY(QStringList SkipFTList MEMBER SkipFTList)
    Q_PROPERTY(bool SkipBeforeFileTypes MEMBER SkipBeforeFileTypes)
    Q_PROPERTY(QStringList SkipBeforeFTList MEMBER SkipBeforeFTList)
    Q_PROPERTY(bool DoNotUpdatePlaycount MEMBER DoNotUpdatePlaycount)
    Q_PROPERTY(int IdentSearch MEMBER IdentSearch)
    Q_PROPERTY(QString FileTypeFolders MEMBER FileTypeFolders)public:
    Q_INVOKABLE explicit TPlFileType(TCollection *Collection = nullptr);

    // Copies the playback rules, not the identity, colours, threshold or the skip-before rule.
    void AssignTo(TPlFileType &dest) const;

    QString Name;
    QString Id;
    TColor Color = clNone;
    TColor BackColor = clNone;
    int Amp = 0;
    double Mix = 0.0;
    double FadeOut = 0.0;
    double FadeIn = 0.0;
    bool IsMix = false;
    bool IsFadeOut = false;
    bool IsFadeIn = false;
    bool DoNotSendTitle = false;
    bool IncludeInReport = true;
    bool MixPointDetect = false;
    double MixPointThreshold = 0.199526231496888; // -14 dB, as many digits as the file keeps
    bool StartFadeoutOnMix = false;
    bool DoNotMix = false;
    double OverrideMix = 0.0;
    bool CustomTitleFormat = false;
    QString CustomTitleFormatStr;
    bool VoiceTrack = false;
    bool UseBed = false;
    QString BedFilename;
    int BedLevel = 0;
    bool SkipAfterScheduled = false;
    bool SkipAfterFileTypes = false;
    QStringList SkipFTList;
    bool SkipBeforeFileTypes = false;
    QStringList SkipBeforeFTList;
    bool DoNotUpdatePlaycount = false;
    int IdentSearch = 0;
    QString FileTypeFolders;
    // Run-time only.
    bool ICMix = false;
    bool ICFadeOut = false;
};

class TFileTypesArray : public TCollection
{
    Q_OBJECT
public:
    explicit TFileTypesArray(QObject *parent = nullptr);
    ORVANTA_TYPED_COLLECTION(TPlFileType)
};

// Rows [first, last] of the ten default file types appended in order; 0 and 1 are the reserve slot and the
// general type.
void AppendDefaultFileTypes(TFileTypesArray &list, int first, int last);
