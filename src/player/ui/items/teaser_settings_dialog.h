#pragma once

// "Global Teaser Settings": the fades, the length limits, the file-type filter and the minimum rating that
// every teaser uses, written to the player settings on OK only.

#include <QDialog>

class QCheckBox;
class QDoubleSpinBox;
class QSpinBox;
class TPlayerIni;

class TTeaserSettingsFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TTeaserSettingsFrm(TPlayerIni &AIni, QWidget *AParent = nullptr);
    // Writes the controls to the settings (the OK button's work).
    void Save();

    QDoubleSpinBox *uFadeIn, *uMix, *uFadeOut, *uShort, *uLong;
    QCheckBox *chExcludeFT;
    QSpinBox *nbMinRating;

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    TPlayerIni &FIni;
};

// Modal; true when OK stored the values.
bool ShowTeaserSettingsDialog();
