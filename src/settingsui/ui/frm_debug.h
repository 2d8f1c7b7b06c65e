#pragma once

// The debug window (Ctrl+F4 on the main window): ten times a second the main player's engines, the
// streaming outputs' queued audio and the mixer clock's drift. Stays on top; one at a time; it frees
// itself when closed.

#include <QWidget>

#include <memory>

namespace orvanta {
class IDebugFigures;
}

class QLabel;
class QTimer;
class TPlayback;

class TfrmDebug : public QWidget
{
    Q_OBJECT
public:
    // AFigures: where the handles, DTMF and load figures come from; none: the running program's.
    TfrmDebug(QWidget *AOwner, TPlayback *APlayback, std::unique_ptr<orvanta::IDebugFigures> AFigures = {});
    ~TfrmDebug() override;

    QLabel *lbStreams, *Label15, *Label17, *Label27, *Label16, *Label26, *Label28;
    QTimer *Timer1;

    // One refresh, as the timer runs it.
    void Timer1Timer();

protected:
    void keyPressEvent(QKeyEvent *AEvent) override;

private:
    TPlayback *FPlayback;
    std::unique_ptr<orvanta::IDebugFigures> FFigures;
};

// Closes the open debug window, else opens one over AOwner for APlayback.
void ToggleDebugWindow(QWidget *AOwner, TPlayback *APlayback);
void CloseDebugWindow();
TfrmDebug *DebugWindow();
