#pragma once

// The pre-listen window "Monitor": a tool window that stays on top, showing and driving the pre-listen
// player's state (title, position bar that seeks, time, volume 0..200 with its number, Stop, previous and
// next, "Next track after:", "Mute playlist", "Mute monitor").

#include "audio/prelisten/prelisten.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;

class TPrelistenForm : public QWidget
{
    Q_OBJECT
public:
    explicit TPrelistenForm(TPrelistenFrm *AState, QWidget *AParent = nullptr);
    TPrelistenFrm *State() const { return FState; }

    QLabel *lbTitle;
    QProgressBar *pbPos;
    QLabel *lbTime;
    QSlider *tbVolume;
    QLabel *lbVolume;
    QPushButton *btnStop, *btnPrev, *btnNext;
    QCheckBox *chNextTrack;
    QSpinBox *edNextSec;
    QCheckBox *chMutePlaylist, *chMuteMonitor;

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;
    void closeEvent(QCloseEvent *AEvent) override;
    void moveEvent(QMoveEvent *AEvent) override;

private:
    void Refresh();
    QPointer<TPrelistenFrm> FState;
};

// Makes every pre-listen player show in a window of its own.
void InstallPrelistenWindow();
