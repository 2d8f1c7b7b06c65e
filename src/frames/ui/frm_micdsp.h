#pragma once

// The microphone's DSP window "DSP": the chain named "Mic" on the microphone mixer, edited in its own DSP
// chain frame "MicDSPManagerFrame". Created at start-up, shown modally by the "DSP..." command.

#include <QDialog>

#include <memory>

class QPushButton;
class TDSPItemsC;
class TDSPManager;
class TDSPManagerFr;

class TMicDSPFrm : public QDialog
{
    Q_OBJECT
public:
    // AList: the stored items (not owned); AChannel: the microphone mixer.
    TMicDSPFrm(TDSPItemsC *AList, quint32 AChannel, QWidget *AParent = nullptr);
    ~TMicDSPFrm() override;

    TDSPManager *DSPManager() const { return FDSPManager.get(); }
    TDSPManagerFr *DSPManagerFr;
    QPushButton *Button1; // OK

    // Every close, also by the close box, puts the main chain back on its mixer.
    void done(int AResult) override;

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    std::unique_ptr<TDSPManager> FDSPManager;
};

// Start-up: creates the window and starts the chain's active items. FreeMicDSPWindow takes them off the
// channel (before the audio device goes).
void CreateMicDSPWindow(TDSPItemsC *AList, quint32 AChannel);
void FreeMicDSPWindow();
TMicDSPFrm *MicDSPWindow();
// Shows the window modally when it exists.
void ShowMicDSP();
