#pragma once

// "Sidechain compressor": the microphone's sidechain threshold and times. Owned by the settings dialog,
// which stores the bars through UpdateSettings only when it is itself confirmed.

#include <QDialog>

class QPushButton;
class TLBar;
struct TSidechainValues;

class TSidechainFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TSidechainFrm(QWidget *AParent = nullptr);
    void UpdateControls();
    void UpdateSettings();
    // The bars at the defaults; stored only by UpdateSettings.
    void Reset();

    TLBar *cpThres = nullptr;
    TLBar *cpAttack = nullptr;
    TLBar *cpRelease = nullptr;
    TLBar *cpFadein = nullptr;
    TLBar *cpFadeout = nullptr;
    QPushButton *btReset;
    QPushButton *btOK;

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void Show(const TSidechainValues &AValues);
};
