#pragma once

// The main window's left panel: the page control with the explorer, search, scheduler and effects pages,
// the file-information panel under it; the effects page's level meter, master gain, music level, gain and
// cue figures with the timers that refresh the music level and the file information. Its widgets live in
// the window's tree; the window places the panel beside the work zones. Main thread only.

#include <QObject>

class QLabel;
class QTabWidget;
class QTimer;
class QWidget;
class TForm1;
class TMzLevelGraph2;
class TTBar;

class TMainLeftPanel : public QObject
{
    Q_OBJECT
public:
    explicit TMainLeftPanel(TForm1 &AForm);

    QWidget *pnLeft = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *qvSmartTabs2 = nullptr; // PageControl1's tab bar, styled by the look
    QWidget *TabSheet1 = nullptr;    // explorer
    QWidget *TabSheet2 = nullptr;    // search
    QWidget *TabSheet4 = nullptr;    // scheduler
    QWidget *TabSheet5 = nullptr;    // effects
    QWidget *pnFileInfo = nullptr;
    QWidget *pnDSP = nullptr;
    TMzLevelGraph2 *MzLevelGraph21 = nullptr;
    TTBar *Gain = nullptr;
    QLabel *lbcmgain = nullptr;
    QLabel *Label14 = nullptr; // AutoAmp or ReplayGain
    QLabel *Label10 = nullptr; // the silence cut of the current track
    QTimer *tmrSliders = nullptr;
    // Started at every selection change; the file-information frame reads the selected file when it fires.
    QTimer *tmrUpdateTagInfo = nullptr;

    // Builds the panel as a child of AParent (the splitter that places it) and returns it.
    QWidget *BuildLeftPanel(QWidget *AParent);
    // The gain slider and the music-level timer to their handlers.
    void ConnectLeftPanel();
    // The effects panel's gain to the main player and every overlay page.
    void GainChange();
    void tmrSlidersTimer();

private:
    void BuildDSPPanel();

    TForm1 &FForm;
};
