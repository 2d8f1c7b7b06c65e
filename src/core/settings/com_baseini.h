#pragma once

#include "core/components/classes.h"
#include "core/settings/com_colors.h"
#include "core/settings/com_font.h"
#include "core/settings/com_lists.h"
#include "core/settings/settings_file.h"

// The library builder's own settings, "base.ini" in the data folder; each user keeps its own instance.
class TBaseIni : public TComponent, public orvanta::TSettingsFile
{
    Q_OBJECT
    Q_CLASSINFO("IdentKeys", "ListColor:TColor")
    Q_PROPERTY(TFont * ListViewFont MEMBER ListViewFont CONSTANT)
    Q_PROPERTY(TColor ListColor MEMBER ListColor)
    Q_PROPERTY(TMyColumns * ListColumns MEMBER ListColumns CONSTANT)
    Q_PROPERTY(int ItemSpacing MEMBER ItemSpacing)
    Q_PROPERTY(bool OverwriteCopy MEMBER OverwriteCopy)
    Q_PROPERTY(int LastVolume MEMBER LastVolume)
    Q_PROPERTY(int LastBaseId MEMBER LastBaseId)
    Q_PROPERTY(QString LastDir MEMBER LastDir)
    Q_PROPERTY(bool IncludeAudio MEMBER IncludeAudio)
    Q_PROPERTY(bool IncludeVideo MEMBER IncludeVideo)
    Q_PROPERTY(int SPPos MEMBER SPPos)
    Q_PROPERTY(int FnPlaylistColType MEMBER FnPlaylistColType)
    Q_PROPERTY(bool MarkEmptyTags MEMBER MarkEmptyTags)
    Q_PROPERTY(QString LastRptTestFolder MEMBER LastRptTestFolder)
    Q_PROPERTY(QString AUFolders MEMBER AUFolders)
    Q_PROPERTY(double AUTime MEMBER AUTime)
    Q_PROPERTY(QString AUDays MEMBER AUDays)
    Q_PROPERTY(bool AUNormalize MEMBER AUNormalize)
    Q_PROPERTY(bool AUSilence MEMBER AUSilence)
    Q_PROPERTY(bool AUMix MEMBER AUMix)
    Q_PROPERTY(bool AUBPM MEMBER AUBPM)
    Q_PROPERTY(double MixThreshold MEMBER MixThreshold)
    Q_PROPERTY(double TargetLufs MEMBER TargetLufs)
    Q_PROPERTY(bool NormalizeSkipNonZero MEMBER NormalizeSkipNonZero)
    Q_PROPERTY(bool BpmSkip MEMBER BpmSkip)
    Q_PROPERTY(bool SilenceSkipNonZero MEMBER SilenceSkipNonZero)
    Q_PROPERTY(bool MixSkipNonZero MEMBER MixSkipNonZero)
    Q_PROPERTY(QString BatchProcessChecked MEMBER BatchProcessChecked)
    Q_PROPERTY(QString Style MEMBER Style)
    Q_PROPERTY(int SavedDPI MEMBER SavedDPI)
public:
    // Defaults, with the list font scaled to the current resolution.
    Q_INVOKABLE explicit TBaseIni(QObject *parent = nullptr);

    static QString DefaultFileName();

    // Loads base.ini (restored from its ".bak" when missing or empty) and rescales the font. A missing or
    // broken file keeps the defaults; the result says what happened.
    bool Read(bool Silent, const QString &fileName = QString());
    // Records the resolution and writes base.ini and its ".bak"; errors go to the settings error reporter.
    bool Save(const QString &fileName = QString());

    void RescaleFont();

    TFont *const ListViewFont = new TFont(this);
    TColor ListColor = clWindow;
    TMyColumns *const ListColumns = new TMyColumns(this);
    int ItemSpacing = 0;
    bool OverwriteCopy = false;
    int LastVolume = 100;
    int LastBaseId = -1;
    QString LastDir;
    bool IncludeAudio = true;
    bool IncludeVideo = false;
    int SPPos = 1;
    int FnPlaylistColType = 0;
    bool MarkEmptyTags = true;
    QString LastRptTestFolder;
    QString AUFolders;
    double AUTime = 0.125;
    QString AUDays;
    bool AUNormalize = false;
    bool AUSilence = false;
    bool AUMix = false;
    bool AUBPM = false;
    double MixThreshold = -14.0;
    double TargetLufs = -9.0;
    bool NormalizeSkipNonZero = true;
    bool BpmSkip = false;
    bool SilenceSkipNonZero = true;
    bool MixSkipNonZero = true;
    QString BatchProcessChecked = QStringLiteral("1111");
    QString Style;
    int SavedDPI = 96;
};
