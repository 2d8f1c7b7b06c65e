#pragma once

// The crossfade window: the mix, fade-out and fade-in points of music (file type 1), written when the window
// closes, and of the other file types, written at once as each control changes. Not modal; one at a time.

#include "settingsui/crossfades/crossfade_values.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TProfile;

class TCrossfadeFrm : public QDialog
{
    Q_OBJECT
public:
    TCrossfadeFrm(TProfile &AProfile, QWidget *AParent);

    // Opens the settings dialog at a category and child page (the main window's command).
    std::function<void(int ACategory, int AChild)> OpenSettings;

    struct TGroup
    {
        QCheckBox *IsMix, *IsFadeOut, *IsFadeIn, *Detect, *FadeOutOnMix;
        QDoubleSpinBox *Mix, *FadeOut, *FadeIn, *Threshold;
        QLabel *MixSec, *FadeOutSec, *FadeInSec, *Db;
    };
    TGroup Music{};
    TGroup Types{};
    QGroupBox *gbMusic, *gbTypes;
    QComboBox *cbFileType;
    QCheckBox *chFileTypeOverrideMix;
    QDoubleSpinBox *flOverrideMix;
    QLabel *OverrideSec;
    QPushButton *btnEditTypes, *btnOK, *btnFading;

    // The file-type list again, with the first type loaded (after the file types were edited).
    void RebuildTypes();
    // After translation: the file-type group takes the music group's captions.
    void CopyCaptions();

    void done(int AResult) override;

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    TGroup MakeGroup(QGroupBox *ABox, const QString &APrefix, bool AMusic);
    void LoadSelectedType();
    orvanta::TCrossfadeValues GroupValues(const TGroup &AGroup) const;
    void SetGroupValues(const TGroup &AGroup, const orvanta::TCrossfadeValues &AValues);
    void UpdateEnabled();
    void TypeControlChanged(orvanta::TCrossfadeField AField, double AValue);
    int SelectedType() const;

    TProfile &FProfile;
    orvanta::TCrossfadeModel FModel;
    bool SkipFTUpdate = false;
    bool FProfileGone = false;
};

// Opens the window, or brings the open one up. AOpenSettings opens the settings dialog at a page.
void ShowCrossfades(QWidget *AParent, const std::function<void(int, int)> &AOpenSettings);
TCrossfadeFrm *OpenCrossfadesWindow();
