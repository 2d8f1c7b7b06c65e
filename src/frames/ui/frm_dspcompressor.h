#pragma once

// The compressor window "Compressor": the five parameters of one built-in compressor item, applied at
// once to the running compressor. Non-modal and single.

#include "frames/ui/dsp_window_parts.h"

#include <QDialog>

#include <array>
#include <functional>

class QPushButton;
class TDSPItemC;
class TLBar;
class TPresetManager;

class TCompressorDSPFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TCompressorDSPFrm(QWidget *AParent = nullptr);
    ~TCompressorDSPFrm() override;

    TLBar *cpGain;
    TLBar *cpThres;
    TLBar *cpRatio;
    TLBar *cpAttack;
    TLBar *cpRelease;
    QPushButton *btReset;
    QPushButton *btOK;
    QPushButton *btPreset;
    TDspPresetMenu Preset; // pmPreset with Load1, Save1 and Delete1

    TDSPItemC *D = nullptr;

    void Reset();
    bool LoadPresetFile(const QString &AFileName);
    bool SavePreset(const QString &AName);

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void ValueChange();
    void SetValues(const std::array<double, 5> &AValues);
    void Save1Click();

    bool FInitFinished = false;
    TPresetManager *FPresetManager = nullptr;
};

extern std::function<void(QWidget *)> CompressorShowHook;

void ShowCompressorWindow(TDSPItemC *AItem);
void CloseCompressorWindow();
TCompressorDSPFrm *CompressorWindow();
