#pragma once

// The equaliser window "Equalizer": one vertical slider per band of the shared band layout, editing the
// gains of one built-in equaliser item. Non-modal and single.

#include "frames/ui/dsp_window_parts.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <functional>

class QLabel;
class QPushButton;
class QSlider;
class TDSPItemC;
class TPresetManager;

class TEqDSPFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TEqDSPFrm(QWidget *AParent = nullptr);
    ~TEqDSPFrm() override;

    std::array<QSlider *, 12> TrackBar{};
    std::array<QLabel *, 12> leq{};  // gain read-outs
    std::array<QLabel *, 12> l_eq{}; // centre frequencies
    QPushButton *SpeedButton2; // Reset
    QPushButton *SpeedButton1; // Bands
    QPushButton *Button1;      // OK
    QPushButton *btPreset;
    TDspPresetMenu Preset; // pmPreset with Load1, Save1 and Delete1

    TDSPItemC *D = nullptr;

    void LayoutBands();
    void LoadFromItem();
    // True when every shown slider holds the item's gain.
    bool SlidersMatchItem() const;
    void Reset();
    // Loads a preset file (the preset menu's choice); false with a message naming the file when it is
    // unreadable, and then nothing changes.
    bool LoadPresetFile(const QString &AFileName);
    // Writes the gains as the named preset; false with a message when it cannot.
    bool SavePreset(const QString &AName);
    void ShowBandsDialog();

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void TrackBarChange(QSlider *ASender);
    void Save1Click();

    bool FInitFinished = false;
    TPresetManager *FPresetManager = nullptr;
};

// The main window's dialog preparation, called when the window shows.
extern std::function<void(QWidget *)> EqualizerShowHook;

void ShowEqualizerWindow(TDSPItemC *AItem);
void RefreshEqualizerWindow(TDSPItemC *AItem);
void CloseEqualizerWindow();
// The open window, or nullptr.
TEqDSPFrm *EqualizerWindow();
