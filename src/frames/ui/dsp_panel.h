#pragma once

// The main window's DSP panel: the main chain's frame "MainDSPManagerFrame" and the "AutoAmp:" button,
// placed on the panel by the start-up stage; the DSP windows get the main window's dialog preparation.

class QWidget;
class TDSPManager;
class TDSPManagerFr;

// Adds the frame and the button to APanel (which has a box layout) and returns the frame, owned by the
// panel. AChain is not owned.
TDSPManagerFr *InstallMainDSPPanel(QWidget *APanel, TDSPManager *AChain);

// A chain frame as the program sets it up: the DSP permission is asked, the text parameter window in
// screen-reader mode, hints as captions there.
void SetUpChainFrame(TDSPManagerFr *AFrame, TDSPManager *AChain);

// Connects the main window's "DSP..." command (the action "DSP1") to the microphone's DSP window.
void ConnectMicDSPCommand(QWidget *AMainWindow);

// The dialog preparation of the DSP windows: hints as captions in screen-reader mode, the dialog font.
void PrepareDSPDialog(QWidget *AForm);
