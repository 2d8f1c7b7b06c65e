#pragma once

// The main window as far as the start-up and lifecycle subsystem needs it: it receives the window
// messages of this subsystem (the hand-over of a second start, the guard's query), serves the
// application's events, runs the guard step and the periodic save, and offers the About box and the
// bug-report sending. The window's own controls and stages are added by the main-window subsystem.

#include <QMainWindow>

#include <memory>

class QTimer;
class TProfileStd;
class TSinglePlaylistPage;

namespace orvanta {
class TApplicationEvents;
class TMainWndProc;
} // namespace orvanta

class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    // AWndProc: the window procedure that already receives messages from other processes.
    TForm1(orvanta::TMainWndProc *AWndProc, const QStringList &AArgs, QWidget *AParent = nullptr);
    ~TForm1() override;

    QTimer *WatchdogTimer;
    orvanta::TApplicationEvents *ApplicationEvents1;

    // The guard step of the deferred start-up.
    void StartWatchdog();
    void WatchdogTimerTimer();
    // Brings the window back and to the front (the hand-over of a second start).
    void WMActivateInstance();
    void DoResumePlayback();

protected:
    void showEvent(QShowEvent *AEvent) override;
    void closeEvent(QCloseEvent *AEvent) override;

private:
    orvanta::TMainWndProc *FWndProc;
    QStringList FArgs;
    bool FShown = false;
    // The current profile until the main window loads profiles itself.
    std::unique_ptr<TProfileStd> FProfile;
    std::unique_ptr<TSinglePlaylistPage> FPage;
};
