#pragma once

// The main window's event log and status bar: the log list with its columns, menus and double click; the
// status panels, their drawing and double clicks; the relay strip over the now-playing bar; the broadcast,
// stream-archive and statistics commands. Its widgets live in the window's tree; the window places them.
// Main thread only.

#include "controls/mz_virtual_trees.h"

#include <QObject>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPainter;
class QRect;
class QTimer;
class QToolButton;
class QWidget;
class TForm1;
class TLogListModel;
class TMainLog;
struct TMainLogEntry;
class TpbhStatusBar;
class TpbhStatusPanel;
struct TDtmfPanelInput;

class TMainStatusBar : public QObject
{
    Q_OBJECT
public:
    explicit TMainStatusBar(TForm1 &AForm);

    TpbhStatusBar *StatusBar1 = nullptr; // panel 0 is lbStatus0
    QLabel *lbStatus0 = nullptr;          // the hint panel
    TVirtualTreeLog *lvReport = nullptr;
    TLogListModel *LogModel = nullptr;
    QMenu *LogMenu = nullptr;
    QAction *Copy1 = nullptr;
    QMenu *Showlogentries1 = nullptr;
    QAction *LogFilterActions[4] = {}; // All, Tracks, Errors, Scheduler
    QAction *Openfilelocation1 = nullptr;
    QAction *CueBench1 = nullptr;
    QMenu *pmReportHeader = nullptr;
    QAction *Columns1 = nullptr;
    QLabel *lbRelayStatus = nullptr;
    QTimer *tmrRelayStatus = nullptr;
    QMenu *pmRelay = nullptr;
    QAction *Stoprelaying1 = nullptr;
    QToolButton *btn1 = nullptr;
    QAction *Broadcastingstatistics1 = nullptr;
    QAction *Streamarchive1 = nullptr;
    // Replace the shell's "open", the pre-listen window and the stream-archive dialog (tests).
    std::function<void(const QString &AFileName)> PrelistenFile;
    std::function<bool(bool AOverride)> RunStreamArchiveDialog;
    // The DTMF decoder's state for its panel; the panel stays hidden without it.
    std::function<TDtmfPanelInput()> DtmfPanelSource;

    void BuildStatusBar();
    void BuildEventLog(QWidget *AParent);
    // The relay strip and the broadcast commands; the window's tool bar and Tools menu exist by then.
    void BuildStatusCommands();
    // Shows ALog (nullptr: none) in lvReport with the initial columns.
    void AttachEventLog(TMainLog *ALog);
    // The entry of the first selected row; nullptr without a selection.
    const TMainLogEntry *SelectedLogEntry() const;
    void LogMenuPopup();
    void LogCopyClick();
    void LogOpenFileLocationClick();
    void LogCueBenchClick();
    void lvReportDblClick();
    void ShowReportColumns();
    void StatusBar1DblClick(int APanel);
    // The silence-detector, scheduler and listener panels after a switch changed (from UpdateCaption).
    void UpdateSwitchPanels();
    // The listener, recording and DTMF panels (from UpdateTimeLabels).
    void UpdateTimedPanels();
    void tmrRelayStatusTimer();
    void tbBroadcastOnClick();
    void tbStreamArchiveClick();
    void Streamarchive1Click();
    void ShowBroadcastStatsClick();

private:
    void DrawStatusPanel(TpbhStatusPanel *APanel, QPainter &APainter, const QRect &ARect);
    bool StreamArchiveDialog(bool AOverride);

    TForm1 &FForm;
};
