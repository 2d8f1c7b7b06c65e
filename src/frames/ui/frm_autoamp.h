#pragma once

// The AutoAmp window "AutoAmp AGC": the automatic gain control's switch, its four parameters, the
// pre-scan option and presets of the parameters. Every change reaches the players at once.

#include "frames/ui/dsp_window_parts.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class TLBar;
class TPresetManager;

class TAutoAmpFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TAutoAmpFrm(QWidget *AParent = nullptr);
    ~TAutoAmpFrm() override;

    TLBar *datarg;  // target level, dB
    TLBar *daquiet; // silence level, dB
    TLBar *darate;  // change amount
    TLBar *dadelay; // change delay, s
    QCheckBox *chOn;
    QCheckBox *chAutoAmpPrescan;
    QPushButton *btReset;
    QPushButton *btOK;
    QPushButton *btPreset;
    TDspPresetMenu Preset; // pmPreset with Load1, Save1 and Delete1

    void LoadControls();
    void Apply();
    void Reset();
    bool LoadPresetFile(const QString &AFileName);
    bool SavePreset(const QString &AName);

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void Save1Click();

    bool FPresetLoaded = false;
    TPresetManager *FPresetManager = nullptr;
};

// Creates the window once and shows it; while it is open a call only shows it again.
void ShowAutoAmp();
TAutoAmpFrm *AutoAmpWindow();
