#pragma once

// The debug window (Ctrl+F4 on the main window): ten times a second the main player's engines, the
// streaming outputs' queued audio and the mixer clock's drift. Stays on top; one at a time; it frees
// itself when closed.

#include <QWidget>

class QLabel;
class QTimer;
class TPlayback;

class TfrmDebug : public QWidget
{
    Q_OBJECT
public:
    TfrmDebug(QWidget *AOwner, TPlayback *APlayback);

    QLabel *lbStreams, *Label17, *Label26;
    QTimer *Timer1;

    // One refresh, as the timer runs it.
    void Timer1Timer();

protected:
    void keyPressEvent(QKeyEvent *AEvent) override;

private:
    TPlayback *FPlayback;
};

// Closes the open debug window, else opens one over AOwner for APlayback.
void ToggleDebugWindow(QWidget *AOwner, TPlayback *APlayback);
void CloseDebugWindow();
TfrmDebug *DebugWindow();
