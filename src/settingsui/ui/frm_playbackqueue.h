#pragma once

// The playback-queue window: the main player's queue in a free-floating window above the main window,
// hosting the same frame as a queue tab of the work zone. One at a time; it frees itself when closed.

#include <QDialog>

class QPushButton;
class TMzPosSave;
class TPlaybackQueueFr;

class TPlaybackQueueFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TPlaybackQueueFrm(QWidget *AMainWindow);
    ~TPlaybackQueueFrm() override;

    TPlaybackQueueFr *PlaybackQueueFr1;
    QPushButton *btClose;
    TMzPosSave *MzPosSave1;

    void done(int AResult) override;

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    bool FInitialised = false;
};

// Creates the window over AMainWindow when there is none, then shows it and brings it to the front.
void ShowPlaybackQueueWindow(QWidget *AMainWindow);
// The open window, if any.
TPlaybackQueueFrm *PlaybackQueueWindow();
